#pragma once

#include <optional>
#include <string>

#include "ui/dialogs/nav/navigation_list_support.h"
#include "ui/dialogs/nav/route_list_model.h"

class QAction;
class QLabel;

namespace orv {
class NavigationDatabase;
}

namespace orv::ui {

// The route "&Current Route..." opens: the route being followed, else the
// last used route; -1 when there is none.
int CurrentRouteForWindow(const NavigationDatabase& database);

// The Route Waypoints window of one route: the header lines "Waypoints of
// '%1' route" ("titleLabel"), "%1 to %2" ("beginToEndLabel") and "Total
// Distance: " with the total ("totalDistanceLabel"), then the entries with
// their leg figures in the user's distance unit ("routeWaypointTable").
// Commands of "&Menu", in order: "&Up", "&Down", "&Invert", "&Add...",
// "&Edit...", "Go &To", "Des&cription...", "De&lete" (object names
// "action_Up", "action_Down", "action_Invert", "action_Add", "action_Edit",
// "action_Go_To", "action_Description", "action_Delete"). A route without
// entries says "The route '%1' does not have wps" in "statusLabel".
//
// Go To heads for the selected waypoint; on the route being followed it
// makes the selected entry the one guidance heads for instead, so the route
// stays the target.
class CRouteWaypointsDlg : public CNavigationListWindow {
  Q_OBJECT

 public:
  CRouteWaypointsDlg(Application& app, NavigationListHooks hooks, int routeIndex, int scale,
                     QWidget* parent = nullptr);

  RouteWaypointsModel& Model() const { return *model_; }
  // The route shown, found again by name; -1 once it is gone.
  int RouteIndex() const;

 protected:
  void UpdateCommands() override;
  void ReloadList() override;

 private:
  // The database index of the selected entry's waypoint, or -1.
  int SelectedWaypoint() const;
  void Move(bool up);
  void Invert();
  void AddWaypoint();
  void GoTo();
  void DeleteEntry();
  // Edits of a waypoint of the route count as changes of the route.
  void TouchRoute(bool changed);

  RouteWaypointsModel* model_ = nullptr;
  int routeIndex_;
  std::string routeName_;
  std::optional<int> pendingSelection_;
  QLabel* title_ = nullptr;
  QLabel* beginToEnd_ = nullptr;
  QLabel* total_ = nullptr;
  QAction* up_ = nullptr;
  QAction* down_ = nullptr;
  QAction* invert_ = nullptr;
  QAction* add_ = nullptr;
  QAction* edit_ = nullptr;
  QAction* goTo_ = nullptr;
  QAction* description_ = nullptr;
  QAction* delete_ = nullptr;
};

}  // namespace orv::ui
