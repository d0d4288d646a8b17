/*
 * Shared support for the navigation list windows: column fitting and width saving, window sizing,
 * command object names, the distance-unit setting, the CNavigationListWindow base, and the
 * waypoint edit and describe commands. A window is set up in three steps: the constructor makes
 * the menu bar, BuildWindow adds the table, status line and buttons and starts a watch timer, and
 * Open reloads the list, fits the columns and sizes the window. AddCommand routes each command
 * through RunCommand, which pauses the watch and refreshes afterwards. The watch reloads when a
 * stamp of the change count and record counts moves, and done saves any column widths the user
 * dragged.
 */
#include "ui/dialogs/nav/navigation_list_support.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAction>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "nav/navigation_database.h"
#include "ui/dialogs/nav/item_dialogs.h"
#include "ui/frame/application.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

// A finger-sized row: 9 mm at the handheld's 96 dpi, doubled at scale 2.
constexpr int kRowHeight = 36;
// The window's preferred size at scale 1, multiplied by the scale in Open.
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 400;

// The point size of the lists' font the default column widths were made for.
constexpr qreal kDefaultWidthsPointSize = 8.0;
// Rows measured when the columns are sized: enough to catch the long names of
// a list, few enough that ten thousand entries open at once.
constexpr int kSampledRows = 32;

// What the cell at `index` needs, as the view would draw it.
int CellWidth(const QTableView& table, const QModelIndex& index) {
  // Fills the style option as the view would for a cell, so the delegate's measurement matches
  // what is drawn.
  QStyleOptionViewItem option;
  option.initFrom(&table);
  option.widget = &table;
  option.font = table.font();
  option.fontMetrics = QFontMetrics(table.font(), &table);
  // Uses the table's icon size when set, otherwise the style's small icon size in both directions.
  option.decorationSize = table.iconSize().isValid()
                              ? table.iconSize()
                              : QSize(table.style()->pixelMetric(QStyle::PM_SmallIconSize),
                                      table.style()->pixelMetric(QStyle::PM_SmallIconSize));
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  // One extra pixel for the grid line when the grid is shown.
  const int grid = table.showGrid() ? 1 : 0;
  return table.itemDelegateForIndex(index)->sizeHint(option, index).width() + grid;
}

}  // namespace

std::vector<int> FitColumns(QTableView& table, const SettingsModel& settings,
                            std::span<const SettingId> widthIds) {
  // Polishing first makes the font and style final before anything is measured.
  table.ensurePolished();
  QHeaderView* header = table.horizontalHeader();
  // A header wider than its column would show its beginning, not a middle piece.
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const QFont font = table.font();
  QFont reference = font;
  reference.setPointSizeF(kDefaultWidthsPointSize);
  // Compares the current font with the 8-point reference, never below 1. For example, an average
  // character of 10 px against 5 px gives 2.0, so a default width of 60 becomes 120.
  const double fontScale =
      std::max(1.0, static_cast<double>(QFontMetrics(font, &table).averageCharWidth()) /
                        std::max(1, QFontMetrics(reference, &table).averageCharWidth()));
  const int dpi = table.logicalDpiX();
  const int columns = static_cast<int>(widthIds.size());
  std::vector<int> widths;
  for (int column = 0; column < columns; ++column) {
    const SettingId id = widthIds[static_cast<size_t>(column)];
    // A stored width was chosen with this font already.
    const int width =
        settings.StoredDword(id)
            ? settings.ColumnWidth(id, dpi)
            : static_cast<int>(std::lround(settings.ColumnWidth(id, dpi) * fontScale));
    // No column is narrower than its header's size hint.
    widths.push_back(std::max(width, header->sectionSizeHint(column)));
  }
  // Rows spread over the whole list, each read once for all its cells.
  const QAbstractItemModel* model = table.model();
  const int rows = model->rowCount();
  const int samples = std::min(rows, kSampledRows);
  for (int sample = 0; sample < samples; ++sample) {
    // Spreads the samples evenly from row 0 to the last row. For 100 rows and 32 samples, sample 1
    // reads row 1*99/31 = 3 and sample 31 reads row 99. A single sample reads row 0, which avoids
    // dividing by zero, and an empty model samples nothing. The 64-bit product cannot overflow.
    const int row =
        samples == 1
            ? 0
            : static_cast<int>(static_cast<std::int64_t>(sample) * (rows - 1) / (samples - 1));
    for (int column = 0; column < columns; ++column) {
      int& width = widths[static_cast<size_t>(column)];
      width = std::max(width, CellWidth(table, model->index(row, column)));
    }
  }
  for (int column = 0; column < columns; ++column) {
    table.setColumnWidth(column, widths[static_cast<size_t>(column)]);
  }
  // The window's spare width goes to the last column rather than stay empty.
  header->setStretchLastSection(true);
  // The widths returned are the ones set here; StoreDraggedColumnWidths compares later widths
  // against them.
  return widths;
}

void StoreDraggedColumnWidths(const QTableView& table, SettingsModel& settings,
                              std::span<const SettingId> widthIds, std::vector<int>& opened) {
  const size_t count = std::min(widthIds.size(), opened.size());
  // The last column is skipped because it stretches to fill the window. Only a positive width that
  // differs from `opened` is written, and `opened` is updated so a repeated call writes nothing
  // new.
  for (size_t column = 0; column + 1 < count; ++column) {
    const int width = table.columnWidth(static_cast<int>(column));
    if (width <= 0 || width == opened[column]) continue;
    settings.WriteDword(widthIds[column], static_cast<std::uint32_t>(width));
    opened[column] = width;
  }
}

QSize ListWindowSize(const QWidget& window, const QTableView& table, std::span<const int> widths,
                     QSize preferred) {
  // The width needed is both frame edges, the vertical scroll bar, every column and the layout's
  // side margins. For example, frame 1, scroll bar 16, columns 200 and 150 and margins 9 and 9
  // give 386, so a preferred width of 480 stays.
  int needed = 2 * table.frameWidth() + table.verticalScrollBar()->sizeHint().width();
  for (const int width : widths) needed += width;
  if (const QLayout* layout = window.layout()) {
    const QMargins margins = layout->contentsMargins();
    needed += margins.left() + margins.right();
  }
  // The window is widened when needed but keeps the preferred height, then is bounded by the
  // screen's available area.
  QSize size(std::max(preferred.width(), needed), preferred.height());
  if (const QScreen* screen = window.screen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  return size;
}

// Drops ampersands and dots and turns spaces into underscores: "Cop&y entire Position" becomes
// "action_Copy_entire_Position".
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
  // The menu bar sits above all the layout's widgets, apart from the header lines and the table.
  layout_->setMenuBar(menuBar_);
}

void CNavigationListWindow::BuildWindow(QAbstractItemModel* model, const QString& tableName,
                                        std::vector<SettingId> widthIds, int buttons) {
  widthIds_ = std::move(widthIds);
  table_ = new QTableView(this);
  table_->setObjectName(tableName);
  table_->setModel(model);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Single row selection: SelectedRow reads the first selected row.
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table instead of moving between its cells.
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Fixed rows: a list of thousands never measures a row it does not show.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(rowHeight_);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Commands added before BuildWindow are copied here for the context menu; AddCommand adds later
  // ones itself.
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
    // No button is auto-default, so Enter in the table does not press OK or Cancel.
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
  // The stamp taken now is the watch's baseline, so only later changes reload the list.
  seen_ = DatabaseStamp();

  // The table takes the spare height; header lines are inserted above it.
  layout_->addWidget(table_, 1);
  layout_->addWidget(status_);
  layout_->addWidget(buttons_);
}

void CNavigationListWindow::Open() {
  // Reloading first means FitColumns samples the current rows. openedWidths_ keeps the fitted
  // widths for done.
  ReloadList();
  UpdateCommands();
  openedWidths_ = FitColumns(*table_, app_.settings(), widthIds_);
  resize(ListWindowSize(*this, *table_, openedWidths_,
                        QSize(kWindowWidth * scale_, kWindowHeight * scale_)));
}

QLabel* CNavigationListWindow::AddHeaderLine(const QString& objectName) {
  auto* line = new QLabel(this);
  line->setObjectName(objectName);
  line->setTextFormat(Qt::PlainText);
  // headerLines_ counts the lines added so far, so each new line goes below the earlier ones and
  // above the table.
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
  // Before BuildWindow table_ is null; BuildWindow copies these actions onto the table later.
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
  // A fresh stamp stops the watch from reloading a second time for the command's own changes.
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
  // Command states are refreshed on every tick, changed or not, since outside state such as the
  // destination may move on its own.
  UpdateCommands();
}

int CNavigationListWindow::SelectedRow() const {
  if (table_ == nullptr) return -1;
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void CNavigationListWindow::SelectRow(int row) {
  if (table_ == nullptr) return;
  // Any row out of range, -1 included, clears the selection instead.
  if (row < 0 || row >= table_->model()->rowCount()) {
    table_->clearSelection();
    return;
  }
  table_->selectRow(row);
  table_->scrollTo(table_->model()->index(row, 0));
}

void CNavigationListWindow::SetStatusText(std::string_view text) {
  status_->setText(ToQt(text));
  // An empty status hides the label, so it takes no room.
  status_->setVisible(!text.empty());
}

QString CNavigationListWindow::StatusText() const {
  return status_->text();
}

bool CNavigationListWindow::GoToWaypoint(int waypointIndex) {
  if (waypointIndex < 0) return false;
  const ActiveTarget target = app_.database().GoTo(waypointIndex);
  // Success only if the database really made this waypoint the target. The window then closes with
  // kGuidanceShownResult, so the caller can tell that guidance was shown.
  if (target.kind != TargetKind::kWaypoint || target.index != waypointIndex) return false;
  if (hooks_.showGuidance) hooks_.showGuidance();
  done(kGuidanceShownResult);
  return true;
}

bool CNavigationListWindow::GoAlongRoute(int routeIndex) {
  if (routeIndex < 0) return false;
  const ActiveTarget target = app_.database().GoAlong(routeIndex);
  // The same check as GoToWaypoint, for a route as the target.
  if (target.kind != TargetKind::kRoute || target.index != routeIndex) return false;
  if (hooks_.showGuidance) hooks_.showGuidance();
  done(kGuidanceShownResult);
  return true;
}

void CNavigationListWindow::SyncPlayAction(QAction* action) const {
  const bool destination = hooks_.destinationActive && hooks_.destinationActive();
  action->setCheckable(true);
  // Checked only while a destination is active and playing.
  action->setChecked(destination && hooks_.playing && hooks_.playing());
  // Enabled only with an active destination, a play hook and a waypoint as the current target.
  action->setEnabled(destination && hooks_.play &&
                     app_.database().Target().kind == TargetKind::kWaypoint);
}

void CNavigationListWindow::TogglePlay() {
  if (!hooks_.play) return;
  // Asks for play when not playing; a missing playing hook counts as not playing.
  hooks_.play(!(hooks_.playing && hooks_.playing()));
}

void CNavigationListWindow::done(int result) {
  if (table_ != nullptr) {
    // Dragged widths are saved on every way of closing, including after showing guidance.
    StoreDraggedColumnWidths(*table_, app_.settings(), widthIds_, openedWidths_);
  }
  QDialog::done(result);
}

bool EditWaypointCommand(Application& app, int waypointIndex, int scale, QWidget* parent) {
  NavigationDatabase& database = app.database();
  const std::optional<Waypoint> waypoint = database.WaypointAt(waypointIndex);
  // A missing waypoint opens no dialog and reports no change.
  if (!waypoint) return false;
  CRenameItemDlg dialog(ItemKind::kWaypoint, waypoint->Name(), waypoint->Position(),
                        app.settings().Int(SettingId::kCoordinateStyles), scale, parent,
                        &app.prompter());
  bool changed = false;
  // The lambda captures locals by reference, which is fine because exec runs it before this
  // function returns.
  dialog.SetApply([&](const CItemNameDlg& values) {
    const std::optional<LatLong> position = values.Position();
    // An incomplete position keeps the dialog open.
    if (!position) return false;
    const std::string name = values.Name();
    changed = database.EditWaypoint(waypointIndex, name, *position);
    // When EditWaypoint reports no change, the dialog still closes on an accepted name and stays
    // open on a refused one.
    return changed || IsAcceptedName(name);
  });
  if (dialog.exec() != QDialog::Accepted) return false;
  // The coordinate style is saved only after OK, whether or not the waypoint changed.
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
  // False when no waypoint has that name any more, or when setting the description fails.
  return index >= 0 && app.database().SetWaypointDescription(index, dialog.Text());
}

}  // namespace orv::ui
