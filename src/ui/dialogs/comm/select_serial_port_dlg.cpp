#include "ui/dialogs/comm/select_serial_port_dlg.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "comm/link_selection.h"
#include "ui/qt_platform/screen_metrics.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

// A row at scale 1, doubled at scale 2; never below a finger's size on the screen.
constexpr int kRowHeight = 36;
constexpr int kDialogWidth = 480;
constexpr int kDialogHeight = 360;

QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CSelectSerialPortDlg::CSelectSerialPortDlg(LinkDirection direction, std::string_view currentPort,
                                           const BuiltInGpsSettings& builtInGps, int scale,
                                           QWidget* parent, const SerialDeviceFolders& folders)
    : QDialog(parent), rowHeight_(std::max(kRowHeight * std::max(scale, 1), TouchPixels(parent))) {
  const int sizeScale = std::max(scale, 1);
  setObjectName(QStringLiteral("selectSerialPortDialog"));
  setWindowTitle(direction == LinkDirection::kSource ? QStringLiteral("Record from Serial Port")
                                                     : QStringLiteral("Playback to Serial Port"));
  setFont(Theme(false, sizeScale).LabelFont());

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("portList"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // by-id names are long; keep their distinctive end in sight.
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("portEdit"));
  edit_->setMinimumHeight(rowHeight_);
  auto* editLabel = new QLabel(QStringLiteral("&Port or device path:"), this);
  editLabel->setBuddy(edit_);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons_->buttons()) button->setMinimumHeight(rowHeight_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &CSelectSerialPortDlg::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(editLabel);
  layout->addWidget(edit_);
  layout->addWidget(buttons_);

  const std::vector<std::string> ports =
      OfferedSerialPorts(direction, currentPort, builtInGps, PresentSerialDevices(folders));
  FillList(ports, builtInGps);

  // Selection, not the current row: the list makes its first row current
  // when it first gets the focus, which is no choice of the user's.
  connect(list_, &QListWidget::itemSelectionChanged, this,
          &CSelectSerialPortDlg::OnSelectionChanged);
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(edit_, &QLineEdit::textEdited, this, &CSelectSerialPortDlg::OnTextEdited);
  connect(edit_, &QLineEdit::textChanged, this, &CSelectSerialPortDlg::UpdateOkButton);

  // The current port is the first row whenever there is one.
  if (!ChosenPortName(currentPort).empty()) list_->setCurrentRow(0);
  UpdateOkButton();

  // Wide enough for the longest name where the screen allows it.
  int widest = 0;
  const QFontMetrics metrics(list_->font());
  for (int row = 0; row < list_->count(); ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(list_->item(row)->text()));
  }
  const int chrome =
      4 * metrics.averageCharWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int width = std::max(kDialogWidth * sizeScale, widest + chrome);
  // The list scrolls on a screen lower than the dialog would be.
  resize(QSize(width, kDialogHeight * sizeScale).boundedTo(AvailableSize(this)));
}

void CSelectSerialPortDlg::FillList(const std::vector<std::string>& ports,
                                    const BuiltInGpsSettings& builtInGps) {
  for (const std::string& port : ports) {
    QString text = Qs(port);
    if (builtInGps.enabled && port == builtInGps.driverInterface) {
      text += QStringLiteral(" (") + Qs(kBuiltInGpsMenuName) + QLatin1Char(')');
    } else if (port == kModemGpsPort) {
      text += QStringLiteral(" (Modem GPS)");
    } else if (port == kDesktopLocationPort) {
      text += QStringLiteral(" (Desktop location)");
    }
    auto* item = new QListWidgetItem(text, list_);
    item->setData(Qt::UserRole, Qs(port));
    // Width 0: a row spans the list whatever its text.
    item->setSizeHint(QSize(0, rowHeight_));
  }
}

void CSelectSerialPortDlg::OnSelectionChanged() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  const QString port = selected.front()->data(Qt::UserRole).toString();
  // Selecting the row that matches what is being typed keeps the cursor.
  if (edit_->text() != port) edit_->setText(port);
}

void CSelectSerialPortDlg::OnTextEdited(const QString& text) {
  const QString typed = text.trimmed();
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).toString() == typed) {
      list_->setCurrentRow(row);
      return;
    }
  }
  // A name of its own: no row stands for it.
  list_->setCurrentRow(-1);
  list_->clearSelection();
}

void CSelectSerialPortDlg::UpdateOkButton() {
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(!edit_->text().trimmed().isEmpty());
}

void CSelectSerialPortDlg::accept() {
  const QString port = edit_->text().trimmed();
  if (port.isEmpty()) return;
  selected_ = port.toStdString();
  QDialog::accept();
}

}  // namespace orv::ui
