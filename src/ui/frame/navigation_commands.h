#pragma once

#include <optional>
#include <string>

#include "nmea/track_point.h"
#include "ui/dialogs/nav/navigation_list_support.h"
#include "ui/dialogs/nav/nearest_waypoints_dlg.h"

namespace orv::ui {

class Application;
class CMainFrame;
class LiveLinks;

// The Destinations commands of the main window: the three list windows,
// "&Marking a Position...", "Man &Overboard(MOB)" and the Nearest Waypoints
// submenu, each registered with the frame by its id. The windows reach the
// frame and the live links only through the hooks made here.
class NavigationCommands {
 public:
  NavigationCommands(Application& app, CMainFrame& frame, LiveLinks& links);
  NavigationCommands(const NavigationCommands&) = delete;
  NavigationCommands& operator=(const NavigationCommands&) = delete;

  // The live track's newest point while a source records, else the shown
  // recorded drive's current point (its playback cursor); nothing without a fix.
  std::optional<TrackPoint> CurrentPoint() const;
  // Where a mark comes from, kept as its place to store: the live source's
  // name while it records, else the recorded drive's file.
  std::string MarkSource() const;

  NavigationListHooks ListHooks();
  NearestWaypointCommands NearestCommands();

 private:
  void OpenWaypointList();
  void OpenRouteList();
  void OpenCurrentRoute();
  void MarkPosition();
  void ManOverboardCommand();
  void OpenNearest(int commandId);
  void ShowNearestOfRoute(int routeIndex, int count);

  Application& app_;
  CMainFrame& frame_;
  LiveLinks& links_;
};

}  // namespace orv::ui
