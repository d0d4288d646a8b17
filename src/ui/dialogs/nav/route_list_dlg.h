#pragma once

#include <optional>

#include "ui/dialogs/nav/navigation_list_support.h"
#include "ui/dialogs/nav/route_list_model.h"

class QAction;
class QMenu;

namespace orv::ui {

inline constexpr std::string_view kSaveRouteTitle = "Save Route";
inline constexpr std::string_view kRouteFileFilter = "NMEA-0183 Files (*.txt)";
inline constexpr std::string_view kUploadTimedOutText = "Upload of a Route failed with time-out";

// The Route List: every route with where it came from. Commands of
// "&Menu", in order: "Go &Along", "&Show Waypoints...", the submenu
// "&Nearest Waypoints" ("&10 Waypoints..." .. "1&00 Waypoints...",
// "&All..."), "N&ew...", "Rena&me...", "&Delete", "&Refresh",
// "Sa&ve (NMEA)...", "&Upload (NMEA)..." (object names "action_Go_Along",
// "action_Show_Waypoints", "action_10_Waypoints" .. "action_All",
// "action_New", "action_Rename", "action_Delete", "action_Refresh",
// "action_Save_(NMEA)", "action_Upload_(NMEA)"). A double tap on a row
// shows its waypoints. The list opens on the last used route; an empty list
// says "There are not Routes". The table is "routeTable".
class CRouteListDlg : public CNavigationListWindow {
  Q_OBJECT

 public:
  CRouteListDlg(Application& app, NavigationListHooks hooks, int scale, QWidget* parent = nullptr);

  RouteListModel& Model() const { return *model_; }

 protected:
  void UpdateCommands() override;
  void ReloadList() override;

 private:
  void ShowWaypoints();
  void NewRoute();
  void RenameRoute();
  void DeleteRoute();
  void SaveRoute();
  void UploadRoute();

  RouteListModel* model_ = nullptr;
  std::optional<int> pendingSelection_;
  QAction* goAlong_ = nullptr;
  QAction* showWaypoints_ = nullptr;
  QMenu* nearest_ = nullptr;
  QAction* rename_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* save_ = nullptr;
  QAction* upload_ = nullptr;
};

}  // namespace orv::ui
