#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/display_units.h"
#include "app/nearest_texts.h"
#include "nav/route_guidance.h"
#include "nmea/track_point.h"
#include "ui/views/theme.h"

class QAction;
class QDialogButtonBox;
class QLabel;
class QTableView;

namespace orv {
class NavigationDatabase;
}

namespace orv::ui {

class Application;

// The rows of the Nearest Waypoints list: "Waypoint name", "DST" and "BRG" as the core
// formats them, the DST with its unit (the core's row text is the bare figure). A bearing ahead or
// behind the direction of travel decorates its row: an arrow pointing up (ahead) or down (behind)
// before the name and the BRG text in the theme's colour for it; kMarkRole gives the BearingMark of
// a row as an int.
class NearestWaypointTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn = 0, kDistanceColumn = 1, kBearingColumn = 2, kColumnCount = 3 };
  static constexpr int kMarkRole = Qt::UserRole;

  explicit NearestWaypointTableModel(const Theme& theme, QObject* parent = nullptr);

  // `distancesNm`: each row's distance in nautical miles, shown in `units`.
  void SetRows(std::vector<NearestRowText> rows, std::vector<double> distancesNm,
               DistanceUnits units);
  const std::vector<NearestRowText>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<NearestRowText> rows_;
  std::vector<double> distancesNm_;
  DistanceUnits units_ = kDefaultDistanceUnits;
  QIcon aheadIcon_;
  QIcon behindIcon_;
  QColor aheadColor_;
  QColor behindColor_;
};

// The fix the list is measured from: position, speed and course of the point; none while
// the point has no fix.
std::optional<GuidanceFix> NearestFixOf(const std::optional<TrackPoint>& point);

// What the list shows: the rows' texts and their distances in nautical miles.
struct NearestListing {
  std::vector<NearestRowText> rows;
  std::vector<double> distancesNm;
};

// The rows for `fix`: the `requested` (or kAllNearest) nearest of every waypoint, or, with
// `routeIndex` of 0 or more, of that route's waypoints; nearest first.
NearestListing NearestRowsFor(const NavigationDatabase& database,
                              const std::optional<GuidanceFix>& fix, int requested, int routeIndex,
                              DistanceUnits units);

// The count a submenu command stands for: cmd::kNearestFirst .. kNearestLast give 10, 20,
// 30, 40, 50, 100 and kAllNearest; any other id gives nothing.
std::optional<int> NearestCountOfCommand(int commandId);

// What the window's commands reach beyond the database: other windows, the main window and
// the live links. A command without its handler stays disabled (Description..., Edit...,
// Play) or does no more than its database part (Go To).
struct NearestWaypointCommands {
  // "Des&cription..." and "&Edit..." of the waypoint at this database index.
  std::function<void(int waypointIndex, QWidget* parent)> describe;
  std::function<void(int waypointIndex, QWidget* parent)> edit;
  // Go To that set a target: the main window shows route guidance, and this window closes
  // with kNearestGuidanceShownResult.
  std::function<void()> showGuidance;
  // "&Play": offered while a destination is active and the target is a waypoint; checked
  // while `playing`; sets (true) or clears (false) the destinations' play event.
  std::function<bool()> destinationActive;
  std::function<bool()> playing;
  std::function<void(bool on)> play;
};

// The result the window closes with once Go To has switched the main window to guidance.
inline constexpr int kNearestGuidanceShownResult = 2;

// The Nearest Waypoints window: the `requested` waypoints nearest to the current point
// (every waypoint, or those of one route), nearest first, computed on opening and on
// Refresh. Commands: Go To, Description..., Edit..., Delete, Refresh, Play, on the
// selected row; the columns are sized to what is listed, and widths the user dragged are
// kept in the settings when the window closes.
//
// Controls by object name: "titleLabel" (the title lines), "nearestTable", "statusLabel"
// (the text shown when nothing is listed), the command buttons "goToButton",
// "descriptionButton", "editButton", "deleteButton", "refreshButton", "playButton", and
// the button box "buttons" with Close.
class CNearestWaypointsDlg : public QDialog {
  Q_OBJECT

 public:
  using CurrentPoint = std::function<std::optional<TrackPoint>()>;

  // `requested`: 10, 20, 30, 40, 50, 100 or kAllNearest. `routeIndex` -1 lists every
  // waypoint, else the waypoints of that route. `currentPoint` as for Mark Position.
  CNearestWaypointsDlg(Application& app, CurrentPoint currentPoint, int requested, int routeIndex,
                       const Theme& theme, NearestWaypointCommands commands = {},
                       QWidget* parent = nullptr);

  // The commands, as their buttons run them.
  void Refresh();
  void GoTo();
  void Describe();
  void Edit();
  void Delete();
  void Play();

  const NearestWaypointTableModel& Model() const { return *model_; }
  // The first title line, and the second ("of '%1' route") in route mode.
  QString TitleText() const;

  void done(int result) override;

 private:
  // The database index of the selected row's waypoint, or -1.
  int SelectedWaypoint() const;
  void SelectName(const std::string& name);
  void UpdateCommands();

  Application& app_;
  CurrentPoint currentPoint_;
  int requested_;
  // The route is found again by name, since entries may move while the window is open.
  std::optional<std::string> routeName_;
  NearestWaypointCommands commands_;

  NearestWaypointTableModel* model_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QAction* goToAction_ = nullptr;
  QAction* describeAction_ = nullptr;
  QAction* editAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QAction* playAction_ = nullptr;
  std::vector<int> openedWidths_;
};

// Opens the window as the menus do: for kAllNearest the user is asked first, and No opens
// nothing. Runs it modally; false when it was not opened.
bool ShowNearestWaypoints(Application& app, CNearestWaypointsDlg::CurrentPoint currentPoint,
                          int requested, int routeIndex, const Theme& theme,
                          NearestWaypointCommands commands = {}, QWidget* parent = nullptr);

}  // namespace orv::ui
