#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_model.h"
#include "nav/route_waypoint_rows.h"

class QAbstractItemModel;
class QAction;
class QDialogButtonBox;
class QLabel;
class QMenu;
class QMenuBar;
class QTableView;
class QVBoxLayout;

namespace orv::ui {

class Application;

// What the list windows need from the rest of the program. Every member may
// be empty: the command it serves is then disabled or does nothing more.
struct NavigationListHooks {
  // Switches the main window to its Route Guidance view (Go To, Go Along).
  std::function<void()> showGuidance;
  // Sends the route's WPL and RTE sentences to the destination; false when
  // the transfer did not finish in time.
  std::function<bool(int routeIndex)> upload;
  // Whether a destination link is sending.
  std::function<bool()> destinationActive;
  // Whether the play event of an active destination is set (Play's check mark).
  std::function<bool()> playing;
  // Sets (true) or clears (false) the play event of every active destination.
  std::function<void(bool on)> play;
  // Opens the Nearest Waypoints window over the waypoints of a route; count
  // 10, 20, 30, 40, 50, 100, or -1 for all.
  std::function<void(int routeIndex, int count)> showNearest;
};

// The result a list window closes with after Go To or Go Along set a target:
// the main window shows guidance now, so the windows over it step aside.
inline constexpr int kGuidanceShownResult = 2;

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQt(const QString& text) {
  return text.toUtf8().toStdString();
}

// "action_" + the command text without '&' and dots, blanks as '_':
// "Save (NMEA)..." gives "action_Save_(NMEA)".
QString CommandObjectName(std::string_view text);

// The distance unit the user chose for the lists' leg figures.
LegDistanceUnit UserLegUnit(const SettingsModel& settings);

// Sizes the columns of a list for a driver's glance: each column opens at its
// stored width (`widthIds`, in column order), or at its default scaled with
// the list's font, widened to its header and to the widest of a bounded
// sample of its cells; the last column takes the width left over. Returns the
// widths set, for StoreDraggedColumnWidths.
std::vector<int> FitColumns(QTableView& table, const SettingsModel& settings,
                            std::span<const SettingId> widthIds);
// Writes back the widths the user dragged away from `opened` (and makes them
// the new `opened`). The last column stretches with the window, so it is not
// the user's choice and stays unwritten.
void StoreDraggedColumnWidths(const QTableView& table, SettingsModel& settings,
                              std::span<const SettingId> widthIds, std::vector<int>& opened);
// The size of `window`: `preferred`, widened to show `table` with columns of
// `widths` without scrolling sideways, and both within the screen.
QSize ListWindowSize(const QWidget& window, const QTableView& table, std::span<const int> widths,
                     QSize preferred);

// The frame shared by the three list windows: the menu bar with the
// window's "&Menu", optional header lines, the table, the status line and
// the button row. Column widths come from the settings on opening and go
// back to them whenever the window closes.
class CNavigationListWindow : public QDialog {
  Q_OBJECT

 public:
  // The menu holding the window's commands in their order.
  QMenu* CommandMenu() const { return menu_; }
  QTableView* Table() const { return table_; }
  // The selected row, or -1.
  int SelectedRow() const;
  void SelectRow(int row);
  QString StatusText() const;

  void done(int result) override;

 protected:
  CNavigationListWindow(Application& app, NavigationListHooks hooks, int scale, QWidget* parent);

  // Builds the window around `model`; `widthIds` name the stored width of
  // each column in order; `buttons` are the buttons of the bottom row.
  void BuildWindow(QAbstractItemModel* model, const QString& tableName,
                   std::vector<SettingId> widthIds, int buttons);
  // A label line above the table (the header lines of Route Waypoints).
  QLabel* AddHeaderLine(const QString& objectName);
  // A menu command, also offered by tap-and-hold on the table.
  QAction* AddCommand(std::string_view text, std::function<void()> run);
  QAction* AddCommand(QMenu* menu, std::string_view text, std::function<void()> run);
  void SetStatusText(std::string_view text);
  // Shows the first contents: loads the list, enables the commands and fits
  // the columns and the window to what is listed.
  void Open();
  QDialogButtonBox* Buttons() const { return buttons_; }
  // Called on every selection change, after each command and before the
  // menu opens: enables the commands that fit the selection.
  virtual void UpdateCommands() {}
  // Runs a command of the window, then brings the list and the commands up
  // to date (the command may have asked questions and changed anything).
  void RunCommand(const std::function<void()>& command);
  virtual void ReloadList() {}

  // Go To for a waypoint of the database: toggles the target; true when the
  // window closed because guidance is shown now.
  bool GoToWaypoint(int waypointIndex);
  // Go Along for a route.
  bool GoAlongRoute(int routeIndex);
  // Play: the toggle of the destinations' play event; enabled only while a
  // destination is active and the target is a waypoint.
  void SyncPlayAction(QAction* action) const;
  void TogglePlay();

  Application& app_;
  NavigationListHooks hooks_;
  int scale_;
  int rowHeight_;

 private:
  static constexpr int kFollowPeriodMs = 1000;

  // What tells that the database changed: its change count and record counts.
  std::array<std::uint64_t, 3> DatabaseStamp() const;
  // The watch timer: reloads the list when the database changed meanwhile.
  void FollowDatabase();

  QVBoxLayout* layout_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QMenu* menu_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* status_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  std::vector<SettingId> widthIds_;
  std::vector<int> openedWidths_;
  int headerLines_ = 0;
  std::array<std::uint64_t, 3> seen_{};
  bool inCommand_ = false;
};

// The waypoint commands that every list showing waypoints offers. Each
// opens its dialog over `parent` and hands the result to the database;
// true when something changed.
// Edit...: the Rename dialog with name and coordinates; the chosen
// coordinate style is stored after OK.
bool EditWaypointCommand(Application& app, int waypointIndex, int scale, QWidget* parent);
// Description...: the Waypoint Description window.
bool DescribeWaypointCommand(Application& app, int waypointIndex, int scale, QWidget* parent);

}  // namespace orv::ui
