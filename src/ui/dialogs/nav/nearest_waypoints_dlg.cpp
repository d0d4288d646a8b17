/*
 * Lists the waypoints nearest to the current position, optionally only those of one route, in a
 * three-column table of name, distance and bearing, with an arrow icon and colour for rows marked
 * ahead or behind. NearestRowsFor turns a fix and the database into row texts plus raw
 * nautical-mile distances, and NearestWaypointTableModel formats those distances only when a cell
 * is drawn. CNearestWaypointsDlg owns the model and table and rebuilds the listing on every
 * Refresh, keeping the selection by waypoint name. Its commands go through the
 * NearestWaypointCommands hooks and refresh or close afterwards. On close, only the column widths
 * the user dragged are stored.
 */
#include "ui/dialogs/nav/nearest_waypoints_dlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "app/settings_model.h"
#include "nav/navigation_database.h"
#include "nav/nearest_waypoints.h"
#include "ui/dialogs/nav/man_overboard.h"
#include "ui/dialogs/nav/navigation_list_support.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/qt_platform/vector_state.h"

namespace orv::ui {
namespace {

// A finger-sized row, doubled at scale 2.
constexpr int kRowHeight = 36;
// Side of the arrow icons in pixels at scale 1; ArrowIcon and the table's icon size both multiply
// it by the scale, so the two always match.
constexpr int kArrowSize = 16;

// One stored width per column, in the model's column order; the array's size is kColumnCount, so
// adding a column without a setting fails to compile.
constexpr std::array<SettingId, NearestWaypointTableModel::kColumnCount> kWidthSettings = {
    SettingId::kNearestWaypointListNameWidth, SettingId::kNearestWaypointListDSTWidth,
    SettingId::kNearestWaypointListBRGWidth};

// Passes the length explicitly, so views that are not null-terminated convert correctly.
QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A filled triangle pointing up (ahead) or down (behind), so the two differ in shape as
// well as colour.
QIcon ArrowIcon(const QColor& color, bool up, int scale) {
  // At scale 2 the image is 32 px and the margin 4.8 px: an up arrow has its apex at (16, 4.8) and
  // its base along y = 27.2 from x = 4.8 to 27.2; a down arrow swaps the two y values.
  const int size = kArrowSize * scale;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // The image starts fully transparent, so only the triangle shows over the row's background.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal margin = size * 0.15;
  const qreal top = up ? margin : size - margin;
  const qreal base = up ? size - margin : margin;
  QPainterPath path;
  path.moveTo(size / 2.0, top);
  path.lineTo(size - margin, base);
  path.lineTo(margin, base);
  path.closeSubpath();
  painter.fillPath(path, color);
  painter.end();
  return QIcon(QPixmap::fromImage(image));
}

// Only the stored values 1 to 3 are valid units; any other value, zero or negative included, falls
// back to kDefaultDistanceUnits.
DistanceUnits UnitsOf(std::int32_t value) {
  return value >= 1 && value <= 3 ? static_cast<DistanceUnits>(value) : kDefaultDistanceUnits;
}

// A bearing too wide for its column keeps its figure: "Behind - 229.3Â°" gives
// up its beginning, which the row's arrow and colour tell already.
class FigureKeepingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Eliding on the left drops leading characters, so the trailing figure stays visible.
    option->textElideMode = Qt::ElideLeft;
  }
};

}  // namespace

// The icons are drawn once per model from the theme: accent for ahead, dimmed text for behind, the
// same colours the bearing text uses.
NearestWaypointTableModel::NearestWaypointTableModel(const Theme& theme, QObject* parent)
    : QAbstractTableModel(parent),
      aheadIcon_(ArrowIcon(theme.Colors().accent, true, theme.Scale())),
      behindIcon_(ArrowIcon(theme.Colors().dimText, false, theme.Scale())),
      aheadColor_(theme.Colors().accent),
      behindColor_(theme.Colors().dimText) {}

// A full reset, so views drop their selection. `distancesNm` should run parallel to `rows`; where
// it is shorter, data() falls back to the row's preformatted distance text.
void NearestWaypointTableModel::SetRows(std::vector<NearestRowText> rows,
                                        std::vector<double> distancesNm, DistanceUnits units) {
  beginResetModel();
  rows_ = std::move(rows);
  distancesNm_ = std::move(distancesNm);
  units_ = units;
  endResetModel();
}

int NearestWaypointTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NearestWaypointTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant NearestWaypointTableModel::data(const QModelIndex& index, int role) const {
  // Out-of-range rows give an empty QVariant rather than indexing past rows_.
  if (!index.isValid() || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= rows_.size()) {
    return {};
  }
  const NearestRowText& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:  // the whole text of a cell too narrow for it
      switch (index.column()) {
        case kNameColumn:
          return Qs(row.name);
        case kDistanceColumn:
          // Formatted when shown: "All" may list a hundred thousand rows.
          return static_cast<std::size_t>(index.row()) < distancesNm_.size()
                     ? Qs(DistanceText(distancesNm_[static_cast<std::size_t>(index.row())], units_))
                     : Qs(row.distance);
        case kBearingColumn:
          return Qs(row.bearing);
        default:
          return {};
      }
    case Qt::DecorationRole:
      if (index.column() != kNameColumn) return {};
      // Ahead is checked first, so a row flagged both ways shows the ahead icon.
      if (row.ahead) return aheadIcon_;
      if (row.behind) return behindIcon_;
      return {};
    case Qt::ForegroundRole:
      // Only the bearing text is coloured; the name column carries the icon instead.
      if (index.column() != kBearingColumn) return {};
      if (row.ahead) return aheadColor_;
      if (row.behind) return behindColor_;
      return {};
    case Qt::TextAlignmentRole:
      // Names keep the default alignment, while distance and bearing are right-aligned so figures
      // line up.
      if (index.column() == kNameColumn) return {};
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case kMarkRole:
      // The same ahead/behind decision as the icon and colour, exposed as the integer value of
      // BearingMark, with ahead taking precedence.
      return static_cast<int>(row.ahead    ? BearingMark::kAhead
                              : row.behind ? BearingMark::kBehind
                                           : BearingMark::kNone);
    default:
      return {};
  }
}

QVariant NearestWaypointTableModel::headerData(int section, Qt::Orientation orientation,
                                               int role) const {
  // Only horizontal headers have text, and the tooltip repeats the label.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  switch (section) {
    case kNameColumn:
      return QStringLiteral("Waypoint name");
    case kDistanceColumn:
      return QStringLiteral("DST");
    case kBearingColumn:
      return QStringLiteral("BRG");
    default:
      return {};
  }
}

// No known position gives no fix, and with it an empty listing; otherwise the fix carries the
// point's speed and course.
std::optional<GuidanceFix> NearestFixOf(const std::optional<TrackPoint>& point) {
  const std::optional<GeoPoint> position = KnownPosition(point);
  if (!position) return std::nullopt;
  return GuidanceFix{*position, point->SpeedKnots(), point->CourseDegrees()};
}

NearestListing NearestRowsFor(const NavigationDatabase& database,
                              const std::optional<GuidanceFix>& fix, int requested, int routeIndex,
                              DistanceUnits units) {
  // Without a fix the listing is empty, which the dialog reports through kNearestEmptyStatus.
  if (!fix) return {};
  // A non-negative route index restricts candidates to that route's waypoints; -1 searches the
  // whole database.
  const NearestCandidates candidates = routeIndex >= 0
                                           ? RouteWaypointCandidates(database, routeIndex)
                                           : AllWaypointCandidates(database);
  const std::vector<NearestRow> rows = FindNearestWaypoints(fix, candidates.positions, requested);
  // The distances start empty and are filled below in the same order as the rows, keeping the two
  // vectors parallel.
  NearestListing listing{MakeNearestRowTexts(rows, candidates.names, units), {}};
  listing.distancesNm.reserve(rows.size());
  for (const NearestRow& row : rows) listing.distancesNm.push_back(row.distance_nm);
  return listing;
}

std::optional<int> NearestCountOfCommand(int commandId) {
  constexpr int kCounts = static_cast<int>(std::size(kNearestCounts));
  // The command range holds one ID more than kNearestCounts has entries; that last ID is "All".
  static_assert(cmd::kNearestLast - cmd::kNearestFirst == kCounts);
  if (commandId < cmd::kNearestFirst || commandId > cmd::kNearestLast) return std::nullopt;
  const int position = commandId - cmd::kNearestFirst;
  // kNearestFirst maps to kNearestCounts[0], and so on; kNearestLast, at position kCounts, maps to
  // kAllNearest. IDs outside the range give nullopt.
  return position < kCounts ? kNearestCounts[position] : kAllNearest;
}

CNearestWaypointsDlg::CNearestWaypointsDlg(Application& app, CurrentPoint currentPoint,
                                           int requested, int routeIndex, const Theme& theme,
                                           NearestWaypointCommands commands, QWidget* parent)
    : QDialog(parent),
      app_(app),
      currentPoint_(std::move(currentPoint)),
      requested_(requested),
      commands_(std::move(commands)) {
  // A theme scale of 0 or less is treated as 1, so sizes never collapse to zero.
  const int scale = std::max(theme.Scale(), 1);
  const int rowHeight = kRowHeight * scale;
  if (routeIndex >= 0) {
    // A route that is gone already lists nothing, rather than every waypoint.
    const std::optional<Route> route = app_.database().RouteAt(routeIndex);
    // routeName_ is set whenever a route index was given, so the window stays in route mode;
    // Refresh looks the route up again by this name each time instead of trusting the index.
    routeName_ = route ? route->Name() : std::string();
  }
  setObjectName(QStringLiteral("nearestWaypointsDlg"));
  setWindowTitle(Qs(NearestTitle(requested_)));
  setFont(theme.LabelFont());

  titleLabel_ = new QLabel(TitleText(), this);
  titleLabel_->setObjectName(QStringLiteral("titleLabel"));
  // Plain text, so a route or waypoint name is never read as markup.
  titleLabel_->setTextFormat(Qt::PlainText);
  titleLabel_->setFont(theme.TitleFont());

  model_ = new NearestWaypointTableModel(theme, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("nearestTable"));
  table_->setModel(model_);
  table_->setWordWrap(false);
  // The delegate is parented to the table, which owns it; only the bearing column elides from the
  // left.
  table_->setItemDelegateForColumn(NearestWaypointTableModel::kBearingColumn,
                                   new FigureKeepingDelegate(table_));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);
  table_->setIconSize(QSize(kArrowSize * scale, kArrowSize * scale));
  // Every action added to the table below also becomes its tap-and-hold menu.
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The list in the colours of the screen, so night mode does not dazzle here either.
  QPalette colors = table_->palette();
  colors.setColor(QPalette::Base, theme.Colors().background);
  colors.setColor(QPalette::AlternateBase, theme.Colors().panelBackground);
  colors.setColor(QPalette::Text, theme.Colors().text);
  colors.setColor(QPalette::Highlight, theme.Colors().accent);
  colors.setColor(QPalette::HighlightedText, theme.Colors().background);
  table_->setPalette(colors);
  QHeaderView* rows = table_->verticalHeader();
  rows->hide();
  // Fixed heights: "All" over a large database lists many rows, none of which is measured.
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Row height never drops below the style's default, even at small scales.
  rows->setDefaultSectionSize(std::max(rowHeight, rows->defaultSectionSize()));
  table_->horizontalHeader()->setHighlightSections(false);

  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  statusLabel_->setWordWrap(true);
  statusLabel_->setTextFormat(Qt::PlainText);

  // Each command is one QAction shared by the context menu and its tool button, so enabling or
  // checking the action updates both at once.
  const auto addCommand = [&](const QString& text, const QString& name,
                              void (CNearestWaypointsDlg::*run)()) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, run);
    table_->addAction(action);
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumHeight(rowHeight);
    return std::pair{action, button};
  };
  auto [goTo, goToButton] = addCommand(QStringLiteral("Go &To"), QStringLiteral("goToButton"),
                                       &CNearestWaypointsDlg::GoTo);
  auto [describe, describeButton] =
      addCommand(QStringLiteral("Des&cription..."), QStringLiteral("descriptionButton"),
                 &CNearestWaypointsDlg::Describe);
  auto [edit, editButton] = addCommand(QStringLiteral("&Edit..."), QStringLiteral("editButton"),
                                       &CNearestWaypointsDlg::Edit);
  auto [remove, deleteButton] = addCommand(
      QStringLiteral("&Delete"), QStringLiteral("deleteButton"), &CNearestWaypointsDlg::Delete);
  // Refresh keeps no member action because it is always enabled.
  QToolButton* refreshButton =
      addCommand(QStringLiteral("&Refresh"), QStringLiteral("refreshButton"),
                 &CNearestWaypointsDlg::Refresh)
          .second;
  auto [play, playButton] = addCommand(QStringLiteral("&Play"), QStringLiteral("playButton"),
                                       &CNearestWaypointsDlg::Play);
  // Its check mark is not toggled by clicks alone; UpdateCommands sets it from the playing hook.
  play->setCheckable(true);
  goToAction_ = goTo;
  describeAction_ = describe;
  editAction_ = edit;
  deleteAction_ = remove;
  playAction_ = play;

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons_->buttons()) button->setMinimumHeight(rowHeight);
  // Close goes through reject() and so through done(), where the widths are stored.
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* commandRow = new QHBoxLayout;
  for (QToolButton* button :
       {goToButton, describeButton, editButton, deleteButton, refreshButton, playButton}) {
    commandRow->addWidget(button);
  }
  commandRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleLabel_);
  layout->addWidget(table_, 1);
  layout->addWidget(statusLabel_);
  layout->addLayout(commandRow);
  layout->addWidget(buttons_);

  // A model reset clears the selection without emitting this signal reliably, so both signals
  // re-evaluate the commands.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CNearestWaypointsDlg::UpdateCommands);
  connect(model_, &QAbstractItemModel::modelReset, this, &CNearestWaypointsDlg::UpdateCommands);
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // Double-clicking an empty area of the view gives an invalid index and does nothing.
    if (index.isValid()) GoTo();
  });

  // The list is filled before the columns are fitted, so FitColumns can measure real cells.
  Refresh();
  openedWidths_ = FitColumns(*table_, app_.settings(), kWidthSettings);
  // As large as the list windows, so that more than a handful of rows show.
  resize(ListWindowSize(*this, *table_, openedWidths_,
                        QSize(std::max(sizeHint().width(), 480 * scale), 400 * scale)));
}

QString CNearestWaypointsDlg::TitleText() const {
  QString text = Qs(NearestTitle(requested_));
  // In route mode the route line goes on a second title line.
  if (routeName_) text += QLatin1Char('\n') + Qs(NearestRouteLine(*routeName_));
  return text;
}

void CNearestWaypointsDlg::Refresh() {
  std::string selected;
  if (const QModelIndexList rows = table_->selectionModel()->selectedRows(); !rows.isEmpty()) {
    // The selection is remembered by name, because the reset below drops it and the new ordering
    // may move the row.
    selected = model_->Rows()[static_cast<std::size_t>(rows.front().row())].name;
  }
  int routeIndex = -1;
  if (routeName_) {
    routeIndex = app_.database().FindRoute(*routeName_);
  }
  const DistanceUnits units = UnitsOf(app_.settings().Int(SettingId::kDistanceUnits));
  NearestListing listing;
  // A route deleted meanwhile lists nothing, rather than every waypoint.
  if (!routeName_ || routeIndex >= 0) {
    // An empty position callback counts as no position, which gives an empty listing.
    const std::optional<TrackPoint> point = currentPoint_ ? currentPoint_() : std::nullopt;
    ClearUpperVectorState();
    listing = NearestRowsFor(app_.database(), NearestFixOf(point), requested_, routeIndex, units);
  }
  model_->SetRows(std::move(listing.rows), std::move(listing.distancesNm), units);
  // The status line is shown only when nothing is listed.
  statusLabel_->setText(model_->rowCount() == 0 ? Qs(kNearestEmptyStatus) : QString());
  statusLabel_->setVisible(model_->rowCount() == 0);
  // With duplicate names, SelectName picks the first matching row.
  if (!selected.empty()) SelectName(selected);
  UpdateCommands();
}

void CNearestWaypointsDlg::SelectName(const std::string& name) {
  const std::vector<NearestRowText>& rows = model_->Rows();
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const NearestRowText& row) { return row.name == name; });
  if (found == rows.end()) return;
  table_->selectRow(static_cast<int>(found - rows.begin()));
}

// Maps the selected row back to a database index by name, since rows hold no index; -1 when
// nothing is selected.
int CNearestWaypointsDlg::SelectedWaypoint() const {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  const int row = rows.front().row();
  if (row < 0 || row >= model_->rowCount()) return -1;
  return app_.database().FindWaypoint(model_->Rows()[static_cast<std::size_t>(row)].name);
}

void CNearestWaypointsDlg::UpdateCommands() {
  const bool selected = !table_->selectionModel()->selectedRows().isEmpty();
  goToAction_->setEnabled(selected);
  // Description and Edit need both a selection and their hook; Go To and Delete need only a
  // selection.
  describeAction_->setEnabled(selected && commands_.describe);
  editAction_->setEnabled(selected && commands_.edit);
  deleteAction_->setEnabled(selected);
  // Play needs the play hook, a destinationActive hook that reports true, and a waypoint as the
  // current target.
  playAction_->setEnabled(commands_.play && commands_.destinationActive &&
                          commands_.destinationActive() &&
                          app_.database().Target().kind == TargetKind::kWaypoint);
  playAction_->setChecked(commands_.playing && commands_.playing());
}

void CNearestWaypointsDlg::GoTo() {
  const int index = SelectedWaypoint();
  if (index < 0) return;
  const ActiveTarget target = app_.database().GoTo(index);
  // A second Go To on the target clears it; only a new target is worth showing.
  if (target == ActiveTarget{TargetKind::kWaypoint, index} && commands_.showGuidance) {
    commands_.showGuidance();
    done(kNearestGuidanceShownResult);
    return;
  }
  UpdateCommands();
}

void CNearestWaypointsDlg::Describe() {
  const int index = SelectedWaypoint();
  if (index < 0 || !commands_.describe) return;
  commands_.describe(index, this);
  // The description dialog may change the database, so the list is rebuilt.
  Refresh();
}

void CNearestWaypointsDlg::Edit() {
  const int index = SelectedWaypoint();
  if (index < 0 || !commands_.edit) return;
  commands_.edit(index, this);
  // A moved or renamed waypoint takes its new place in the list.
  Refresh();
}

void CNearestWaypointsDlg::Delete() {
  const int index = SelectedWaypoint();
  if (index < 0) return;
  // The list is rebuilt only when the database reports that the waypoint was deleted.
  if (app_.database().DeleteWaypoint(index)) Refresh();
}

void CNearestWaypointsDlg::Play() {
  if (!playAction_->isEnabled() || !commands_.play) return;
  // Asks for the opposite of the current state; a missing playing hook counts as not playing, so
  // Play then sets the event.
  commands_.play(!(commands_.playing && commands_.playing()));
  UpdateCommands();
}

void CNearestWaypointsDlg::done(int result) {
  // Only widths the user dragged are written, so a window merely opened leaves the
  // settings alone.
  StoreDraggedColumnWidths(*table_, app_.settings(), kWidthSettings, openedWidths_);
  // Storing happens before QDialog::done, whichever way the dialog closes.
  QDialog::done(result);
}

bool ShowNearestWaypoints(Application& app, CNearestWaypointsDlg::CurrentPoint currentPoint,
                          int requested, int routeIndex, const Theme& theme,
                          NearestWaypointCommands commands, QWidget* parent) {
  // Listing everything of a large database takes long enough to ask first.
  if (requested == kAllNearest && !ConfirmNearestAll(app.prompter())) return false;
  CNearestWaypointsDlg dialog(app, std::move(currentPoint), requested, routeIndex, theme,
                              std::move(commands), parent);
  dialog.exec();
  return true;
}

}  // namespace orv::ui
