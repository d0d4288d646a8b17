#include "ui/dialogs/comm/select_bluetooth_device_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "comm/bluetooth_address.h"
#include "comm/bluetooth_device_list.h"
#include "comm/bluetooth_device_search.h"
#include "comm/bluetooth_discovery.h"
#include "comm/bluetooth_messages.h"
#include "platform/prompter.h"
#include "ui/qt_platform/qt_prompter.h"
#include "ui/qt_platform/screen_metrics.h"

namespace orv::ui {
namespace {

constexpr int kRefreshPeriodMs = 500;
constexpr std::string_view kEmptyListHint =
    "No devices yet. Switch the receiver on and tap Refresh to search for it.";

QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Takes the search thread's messages instead of showing them: a worker must
// not wait on the GUI, and the dialog shows them on its own thread when its
// timer comes round. Every such message has the single button OK.
class FailureRecorder : public Prompter {
 public:
  PromptAnswer Ask(const Prompt& prompt) override {
    std::lock_guard lock(mutex_);
    prompts_.push_back(prompt);
    return DefaultAnswer(prompt);
  }
  std::vector<Prompt> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(prompts_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<Prompt> prompts_;
};

}  // namespace

void BluetoothDeviceTableModel::SetDevices(std::vector<BluetoothDeviceEntry> devices) {
  if (devices == devices_) return;
  const bool appended = devices.size() > devices_.size() &&
                        std::equal(devices_.begin(), devices_.end(), devices.begin());
  if (appended) {
    beginInsertRows(QModelIndex(), static_cast<int>(devices_.size()),
                    static_cast<int>(devices.size()) - 1);
    devices_ = std::move(devices);
    endInsertRows();
  } else {
    beginResetModel();
    devices_ = std::move(devices);
    endResetModel();
  }
}

int BluetoothDeviceTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(devices_.size());
}

int BluetoothDeviceTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant BluetoothDeviceTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= devices_.size()) {
    return {};
  }
  const BluetoothDeviceEntry& device = devices_[static_cast<std::size_t>(index.row())];
  switch (index.column()) {
    case kNameColumn:
      // A remembered device may have been stored without a name.
      return ToQt(device.name.empty() ? kBtUnknownDeviceName : std::string_view(device.name));
    case kAddressColumn:
      return ToQt(BluetoothAddressText(device.address));
    default:
      return {};
  }
}

QVariant BluetoothDeviceTableModel::headerData(int section, Qt::Orientation orientation,
                                               int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kNameColumn:
      return QStringLiteral("Device Name");
    case kAddressColumn:
      return QStringLiteral("Device Address");
    default:
      return {};
  }
}

// One inquiry with the list it fills and the messages it reports. Members
// are destroyed in reverse order, so the search thread is joined before the
// list and the recorder it uses go.
struct CSelectBluetoothDeviceDlg::Search {
  explicit Search(BluetoothDiscovery& discovery) : search(discovery, devices, failures) {}
  FailureRecorder failures;
  BluetoothDeviceList devices;
  BluetoothDeviceSearch search;
};

CSelectBluetoothDeviceDlg::CSelectBluetoothDeviceDlg(BluetoothDiscovery& discovery,
                                                     SettingsModel& settings, Prompter* messages,
                                                     QWidget* parent)
    : QDialog(parent), discovery_(discovery), settings_(settings), messages_(messages) {
  setObjectName(QStringLiteral("selectBluetoothDeviceDlg"));
  setWindowTitle(QStringLiteral("Select Bluetooth Device"));
  // Rows and buttons are tapped with a finger.
  const int hitArea = TouchPixels(parent);

  model_ = new BluetoothDeviceTableModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("deviceTable"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(
      std::max(hitArea, table_->verticalHeader()->defaultSectionSize()));
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setHighlightSections(false);
  const int dpi = logicalDpiX();
  // The stored width, but never narrower than the column's caption.
  auto setWidth = [this](int column, int stored) {
    table_->setColumnWidth(column,
                           std::max(stored, table_->horizontalHeader()->sectionSizeHint(column)));
  };
  setWidth(BluetoothDeviceTableModel::kNameColumn,
           settings_.ColumnWidth(SettingId::kBluetoothDeviceListDeviceNameWidth, dpi));
  setWidth(BluetoothDeviceTableModel::kAddressColumn,
           settings_.ColumnWidth(SettingId::kBluetoothDeviceListDeviceAddressWidth, dpi));
  // Wide enough for both columns as stored, so no scrolling at first sight,
  // where the screen has room for them; a narrower screen scrolls the table.
  const int bothColumns = table_->columnWidth(BluetoothDeviceTableModel::kNameColumn) +
                          table_->columnWidth(BluetoothDeviceTableModel::kAddressColumn) +
                          table_->verticalScrollBar()->sizeHint().width() +
                          2 * table_->frameWidth();
  const int dialogChrome = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  table_->setMinimumWidth(std::min(bothColumns, AvailableSize(parent).width() - dialogChrome));
  openedWidths_ = ColumnWidths();

  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  statusLabel_->setWordWrap(true);
  statusLabel_->setTextFormat(Qt::PlainText);

  refreshButton_ = new QPushButton(QStringLiteral("&Refresh"), this);
  refreshButton_->setObjectName(QStringLiteral("refreshButton"));
  refreshButton_->setAutoDefault(false);
  refreshButton_->setMinimumHeight(hitArea);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons_->buttons()) button->setMinimumHeight(hitArea);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(refreshButton_);
  bottom->addStretch(1);
  bottom->addWidget(buttons_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addWidget(statusLabel_);
  layout->addLayout(bottom);

  connect(refreshButton_, &QPushButton::clicked, this, &CSelectBluetoothDeviceDlg::Refresh);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) accept();
  });
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CSelectBluetoothDeviceDlg::UpdateOkButton);
  // A reset drops the selection without a selectionChanged signal.
  connect(model_, &QAbstractItemModel::modelReset, this,
          &CSelectBluetoothDeviceDlg::UpdateOkButton);

  timer_.setInterval(kRefreshPeriodMs);
  connect(&timer_, &QTimer::timeout, this, &CSelectBluetoothDeviceDlg::UpdateFromSearch);

  model_->SetDevices(settings_.BluetoothDevices());
  // An empty list on opening says how to fill it.
  if (model_->rowCount() == 0) statusLabel_->setText(ToQt(kEmptyListHint));
  UpdateOkButton();
}

CSelectBluetoothDeviceDlg::~CSelectBluetoothDeviceDlg() {
  timer_.stop();
  RetireSearch();
}

bool CSelectBluetoothDeviceDlg::SearchRunning() const {
  return search_ != nullptr && search_->search.IsRunning();
}

void CSelectBluetoothDeviceDlg::Refresh() {
  RetireSearch();
  failureText_.clear();
  model_->SetDevices({});
  search_ = std::make_unique<Search>(discovery_);
  // Ticking before the first look, so a search that ends at once is still
  // seen to end; the look stops the timer then.
  timer_.start();
  // A thread that cannot be started is reported like any other failure.
  search_->search.Start();
  UpdateFromSearch();
}

void CSelectBluetoothDeviceDlg::UpdateFromSearch() {
  if (search_ == nullptr) return;
  // Read before the list: once the search is over, its list is complete.
  const bool running = search_->search.IsRunning();
  model_->SetDevices(search_->devices.Snapshot());
  const std::vector<Prompt> failures = search_->failures.Take();
  for (const Prompt& failure : failures) {
    if (!failureText_.empty()) failureText_ += "\n\n";
    failureText_ += failure.text;
  }

  std::string status;
  if (running) {
    status = kBtSearchRunningText;
  } else {
    timer_.stop();
    if (model_->rowCount() == 0) status = kBtNoDevicesFoundText;
    if (!failureText_.empty()) {
      if (!status.empty()) status += "\n\n";
      status += failureText_;
    }
  }
  statusLabel_->setText(ToQt(status));
  UpdateOkButton();

  // Last, since a message box runs an event loop of its own.
  if (messages_ != nullptr) {
    for (const Prompt& failure : failures) messages_->Ask(failure);
  }
}

void CSelectBluetoothDeviceDlg::UpdateOkButton() {
  if (QPushButton* ok = buttons_->button(QDialogButtonBox::Ok)) {
    ok->setEnabled(SelectedRow().has_value());
  }
}

std::optional<int> CSelectBluetoothDeviceDlg::SelectedRow() const {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  const int row = rows.front().row();
  if (row < 0 || row >= model_->rowCount()) return std::nullopt;
  return row;
}

void CSelectBluetoothDeviceDlg::RetireSearch() {
  if (search_ == nullptr) return;
  if (!search_->search.IsRunning()) {
    search_.reset();
    return;
  }
  // A radio inquiry may take many seconds to notice it should end; the
  // GUI does not wait for it.
  try {
    std::thread([search = std::move(search_)]() mutable { search.reset(); }).detach();
  } catch (const std::system_error&) {
    // No thread: the search went with the lambda, which waited for it here.
  }
}

std::array<int, BluetoothDeviceTableModel::kColumnCount> CSelectBluetoothDeviceDlg::ColumnWidths()
    const {
  return {table_->columnWidth(BluetoothDeviceTableModel::kNameColumn),
          table_->columnWidth(BluetoothDeviceTableModel::kAddressColumn)};
}

void CSelectBluetoothDeviceDlg::StoreColumnWidths() {
  // Only widths the user dragged are written, so a dialog merely opened and
  // closed leaves the settings alone.
  const auto widths = ColumnWidths();
  if (widths == openedWidths_) return;
  settings_.WriteDword(SettingId::kBluetoothDeviceListDeviceNameWidth,
                       static_cast<std::uint32_t>(widths[BluetoothDeviceTableModel::kNameColumn]));
  settings_.WriteDword(
      SettingId::kBluetoothDeviceListDeviceAddressWidth,
      static_cast<std::uint32_t>(widths[BluetoothDeviceTableModel::kAddressColumn]));
  openedWidths_ = widths;
}

void CSelectBluetoothDeviceDlg::done(int result) {
  std::optional<int> row;
  if (result == QDialog::Accepted) {
    row = SelectedRow();
    // OK is only offered with a device selected.
    if (!row) return;
  }
  timer_.stop();
  RetireSearch();
  if (row) {
    selected_ = model_->Devices()[static_cast<std::size_t>(*row)];
    // The devices listed are the ones the program remembers from now on.
    if (settings_.BluetoothDevices() != model_->Devices()) {
      settings_.WriteBluetoothDevices(model_->Devices());
    }
  }
  StoreColumnWidths();
  QDialog::done(result);
}

}  // namespace orv::ui
