#include "ui/dialogs/nav/navigation_list_support.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "nav/navigation_database.h"
#include "ui/dialogs/nav/item_dialogs.h"
#include "ui/frame/application.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

// A finger-sized row: 9 mm at the handheld's 96 dpi, doubled at scale 2.
constexpr int kRowHeight = 36;
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 400;

}  // namespace

QString CommandObjectName(std::string_view text) {
  QString name = QStringLiteral("action_");
  for (const QChar c : ToQt(text)) {
    if (c == QLatin1Char('&') || c == QLatin1Char('.')) continue;
    name += c == QLatin1Char(' ') ? QLatin1Char('_') : c;
  }
  return name;
}

LegDistanceUnit UserLegUnit(const SettingsModel& settings) {
  const std::int32_t value = settings.Int(SettingId::kDistanceUnits);
  // A damaged value shows nautical miles, as the driving views do.
  return value >= 1 && value <= 3 ? static_cast<LegDistanceUnit>(value)
                                  : LegDistanceUnit::kNauticalMiles;
}

CNavigationListWindow::CNavigationListWindow(Application& app, NavigationListHooks hooks, int scale,
                                             QWidget* parent)
    : QDialog(parent),
      app_(app),
      hooks_(std::move(hooks)),
      scale_(std::max(scale, 1)),
      rowHeight_(kRowHeight * std::max(scale, 1)) {
  setFont(Theme(false, scale_).LabelFont());
  layout_ = new QVBoxLayout(this);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("menuBar"));
  menuBar_->setNativeMenuBar(false);
  menu_ = menuBar_->addMenu(QStringLiteral("&Menu"));
  menu_->setObjectName(QStringLiteral("commandMenu"));
  // External state (the target, the links) may have moved since the last look.
  connect(menu_, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
  layout_->setMenuBar(menuBar_);
}

void CNavigationListWindow::BuildWindow(QAbstractItemModel* model, const QString& tableName,
                                        std::vector<SettingId> widthIds, int buttons) {
  widthIds_ = std::move(widthIds);
  table_ = new QTableView(this);
  table_->setObjectName(tableName);
  table_->setModel(model);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Fixed rows: a list of thousands never measures a row it does not show.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(rowHeight_);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setHighlightSections(false);
  // A header wider than its column shows its beginning, not a middle piece.
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  const int dpi = logicalDpiX();
  for (size_t column = 0; column < widthIds_.size(); ++column) {
    table_->setColumnWidth(static_cast<int>(column),
                           app_.settings().ColumnWidth(widthIds_[column], dpi));
  }
  for (QAction* action : menu_->actions()) table_->addAction(action);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateCommands(); });
  // A reset drops the selection without a selectionChanged signal.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { UpdateCommands(); });

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLabel"));
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::StandardButtons(buttons), this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons_->buttons()) {
    button->setMinimumHeight(rowHeight_);
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
  }
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Records a worker adds while the window is open (the loader, an import, a
  // receiver's WPL and RTE) show up within a second; so does a destination
  // that stopped, in Play's state.
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, [this] { FollowDatabase(); });
  watch->start(kFollowPeriodMs);
  seen_ = DatabaseStamp();

  layout_->addWidget(table_, 1);
  layout_->addWidget(status_);
  layout_->addWidget(buttons_);
  // Wide enough for every column as stored, where the screen allows.
  int columns = 0;
  for (size_t column = 0; column < widthIds_.size(); ++column) {
    columns += table_->columnWidth(static_cast<int>(column));
  }
  const QMargins margins = layout_->contentsMargins();
  const int needed = columns + 2 * table_->frameWidth() +
                     table_->verticalScrollBar()->sizeHint().width() + margins.left() +
                     margins.right();
  const QScreen* screen = this->screen();
  const int available = screen != nullptr ? screen->availableGeometry().width() : needed;
  resize(std::max(kWindowWidth * scale_, std::min(needed, available)), kWindowHeight * scale_);
}

QLabel* CNavigationListWindow::AddHeaderLine(const QString& objectName) {
  auto* line = new QLabel(this);
  line->setObjectName(objectName);
  line->setTextFormat(Qt::PlainText);
  layout_->insertWidget(headerLines_++, line);
  return line;
}

QAction* CNavigationListWindow::AddCommand(std::string_view text, std::function<void()> run) {
  return AddCommand(menu_, text, std::move(run));
}

QAction* CNavigationListWindow::AddCommand(QMenu* menu, std::string_view text,
                                           std::function<void()> run) {
  QAction* action = menu->addAction(ToQt(text));
  action->setObjectName(CommandObjectName(text));
  connect(action, &QAction::triggered, this, [this, run = std::move(run)] { RunCommand(run); });
  if (table_ != nullptr) table_->addAction(action);
  return action;
}

void CNavigationListWindow::RunCommand(const std::function<void()>& command) {
  // The questions of a command run their own event loop; the watch waits.
  inCommand_ = true;
  command();
  inCommand_ = false;
  ReloadList();
  UpdateCommands();
  seen_ = DatabaseStamp();
}

std::array<std::uint64_t, 3> CNavigationListWindow::DatabaseStamp() const {
  const NavigationDatabase& database = app_.database();
  // The file's records arrive without moving the change count: the counts too.
  return {database.ChangeCount(), static_cast<std::uint64_t>(database.WaypointCount()),
          static_cast<std::uint64_t>(database.RouteCount())};
}

void CNavigationListWindow::FollowDatabase() {
  if (inCommand_) return;
  const std::array<std::uint64_t, 3> now = DatabaseStamp();
  if (now != seen_) {
    seen_ = now;
    ReloadList();
  }
  UpdateCommands();
}

int CNavigationListWindow::SelectedRow() const {
  if (table_ == nullptr) return -1;
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void CNavigationListWindow::SelectRow(int row) {
  if (table_ == nullptr) return;
  if (row < 0 || row >= table_->model()->rowCount()) {
    table_->clearSelection();
    return;
  }
  table_->selectRow(row);
  table_->scrollTo(table_->model()->index(row, 0));
}

void CNavigationListWindow::SetStatusText(std::string_view text) {
  status_->setText(ToQt(text));
  status_->setVisible(!text.empty());
}

QString CNavigationListWindow::StatusText() const {
  return status_->text();
}

bool CNavigationListWindow::GoToWaypoint(int waypointIndex) {
  if (waypointIndex < 0) return false;
  const ActiveTarget target = app_.database().GoTo(waypointIndex);
  if (target.kind != TargetKind::kWaypoint || target.index != waypointIndex) return false;
  if (hooks_.showGuidance) hooks_.showGuidance();
  done(kGuidanceShownResult);
  return true;
}

bool CNavigationListWindow::GoAlongRoute(int routeIndex) {
  if (routeIndex < 0) return false;
  const ActiveTarget target = app_.database().GoAlong(routeIndex);
  if (target.kind != TargetKind::kRoute || target.index != routeIndex) return false;
  if (hooks_.showGuidance) hooks_.showGuidance();
  done(kGuidanceShownResult);
  return true;
}

void CNavigationListWindow::SyncPlayAction(QAction* action) const {
  const bool destination = hooks_.destinationActive && hooks_.destinationActive();
  action->setCheckable(true);
  action->setChecked(destination && hooks_.playing && hooks_.playing());
  action->setEnabled(destination && hooks_.play &&
                     app_.database().Target().kind == TargetKind::kWaypoint);
}

void CNavigationListWindow::TogglePlay() {
  if (!hooks_.play) return;
  hooks_.play(!(hooks_.playing && hooks_.playing()));
}

void CNavigationListWindow::StoreColumnWidths() {
  if (table_ == nullptr) return;
  for (size_t column = 0; column < widthIds_.size(); ++column) {
    const int width = table_->columnWidth(static_cast<int>(column));
    if (width > 0) app_.settings().WriteDword(widthIds_[column], static_cast<std::uint32_t>(width));
  }
}

void CNavigationListWindow::done(int result) {
  StoreColumnWidths();
  QDialog::done(result);
}

bool EditWaypointCommand(Application& app, int waypointIndex, int scale, QWidget* parent) {
  NavigationDatabase& database = app.database();
  const std::optional<Waypoint> waypoint = database.WaypointAt(waypointIndex);
  if (!waypoint) return false;
  CRenameItemDlg dialog(ItemKind::kWaypoint, waypoint->Name(), waypoint->Position(),
                        app.settings().Int(SettingId::kCoordinateStyles), scale, parent,
                        &app.prompter());
  bool changed = false;
  dialog.SetApply([&](const CItemNameDlg& values) {
    const std::optional<LatLong> position = values.Position();
    if (!position) return false;
    const std::string name = values.Name();
    changed = database.EditWaypoint(waypointIndex, name, *position);
    return changed || IsAcceptedName(name);
  });
  if (dialog.exec() != QDialog::Accepted) return false;
  app.settings().WriteInt(SettingId::kCoordinateStyles, dialog.CoordinateStyleValue());
  return changed;
}

bool DescribeWaypointCommand(Application& app, int waypointIndex, int scale, QWidget* parent) {
  const std::optional<Waypoint> waypoint = app.database().WaypointAt(waypointIndex);
  if (!waypoint) return false;
  CWaypointDescriptionDlg dialog(waypoint->Name(), waypoint->Description(), scale, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The entry is found again by name: the list may have moved meanwhile.
  const int index = app.database().FindWaypoint(waypoint->Name());
  return index >= 0 && app.database().SetWaypointDescription(index, dialog.Text());
}

}  // namespace orv::ui
