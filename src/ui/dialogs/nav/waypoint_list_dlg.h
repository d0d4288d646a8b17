#pragma once

#include <optional>
#include <string>

#include "ui/dialogs/nav/navigation_list_support.h"
#include "ui/dialogs/nav/waypoint_list_model.h"

class QAction;

namespace orv::ui {

// The Waypoint List: every waypoint of the database with its coordinates
// and where it came from. Commands of "&Menu", in order: "Go &To",
// "Des&cription...", "&New...", "&Edit...", "&Delete", "&Refresh", "&Play"
// (object names "action_Go_To", "action_Description", "action_New",
// "action_Edit", "action_Delete", "action_Refresh", "action_Play").
// The list opens on the last used waypoint; an empty list says "There are
// not Waypoints" in "statusLabel". The table is "waypointTable"; the bottom
// row "buttons" holds Close, or OK and Cancel when picking.
//
// Picking mode (Add... of Route Waypoints): titled "Add to the '%1' route";
// OK, or a double tap on a row, closes with the waypoint chosen.
class CWaypointListDlg : public CNavigationListWindow {
  Q_OBJECT

 public:
  // `addToRoute` names the route a waypoint is picked for.
  CWaypointListDlg(Application& app, NavigationListHooks hooks, int scale,
                   QWidget* parent = nullptr, std::optional<std::string> addToRoute = std::nullopt);

  WaypointListModel& Model() const { return *model_; }
  // The waypoint chosen with OK in picking mode.
  const std::optional<std::string>& PickedWaypoint() const { return picked_; }

  void done(int result) override;

 protected:
  void UpdateCommands() override;
  void ReloadList() override;

 private:
  void NewWaypoint();
  void DeleteWaypoint();

  WaypointListModel* model_ = nullptr;
  bool picking_;
  std::optional<int> pendingSelection_;
  std::optional<std::string> picked_;
  QAction* goTo_ = nullptr;
  QAction* description_ = nullptr;
  QAction* edit_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* play_ = nullptr;
};

}  // namespace orv::ui
