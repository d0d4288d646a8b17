/*
 * Connects the Destinations menu commands to their windows. The constructor registers one handler
 * per command id with the frame, and one shared handler for the whole nearest range, which
 * receives the id to tell the counts apart. Each handler opens a modal window over the frame. The
 * windows get the current position as a callback, and reach the frame and live links only through
 * the hook bundles built in ListHooks and NearestCommands. Every handler and hook captures this,
 * so the object has to outlive the frame's handlers and every open window.
 */
#include "ui/frame/navigation_commands.h"

#include <QApplication>

#include "app/navigator.h"
#include "nav/navigation_database.h"
#include "ui/dialogs/nav/man_overboard.h"
#include "ui/dialogs/nav/mark_position_dlg.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/route_waypoints_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/live_links.h"
#include "ui/frame/main_frame.h"

namespace orv::ui {

NavigationCommands::NavigationCommands(Application& app, CMainFrame& frame, LiveLinks& links)
    : app_(app), frame_(frame), links_(links) {
  frame_.SetCommandHandler(cmd::kWaypointList, [this](int) { OpenWaypointList(); });
  frame_.SetCommandHandler(cmd::kRouteList, [this](int) { OpenRouteList(); });
  frame_.SetCommandHandler(cmd::kCurrentRoute, [this](int) { OpenCurrentRoute(); });
  frame_.SetCommandHandler(cmd::kMarkPosition, [this](int) { MarkPosition(); });
  frame_.SetCommandHandler(cmd::kManOverboard, [this](int) { ManOverboardCommand(); });
  // The range is inclusive at both ends; each id is passed through so OpenNearest can look up its
  // count.
  for (int id = cmd::kNearestFirst; id <= cmd::kNearestLast; ++id) {
    frame_.SetCommandHandler(id, [this](int command) { OpenNearest(command); });
  }
}

std::optional<TrackPoint> NavigationCommands::CurrentPoint() const {
  const Navigator& navigator = app_.navigator();
  // The source is checked on every call, so the answer follows a source starting or stopping.
  const TrackPoint point = links_.SourceActive() ? navigator.Recording().CurrentPoint()
                                                 : navigator.Recorded().CurrentPoint();
  // A point without a valid position becomes nullopt, so callers get no point at all rather than
  // an invalid one.
  if (!point.Position().IsValid()) return std::nullopt;
  return point;
}

std::string NavigationCommands::MarkSource() const {
  // A live source name wins whenever LiveSourceName returns one.
  if (std::optional<std::string> live = links_.LiveSourceName()) return *live;
  return app_.navigator().Recorded().FilePath();
}

// A fresh set is built for each window. showGuidance switches the frame to the route guidance view
// through its command id, then repaints.
NavigationListHooks NavigationCommands::ListHooks() {
  NavigationListHooks hooks;
  hooks.showGuidance = [this] {
    frame_.ShowView(cmd::kRouteGuidance);
    frame_.Refresh();
  };
  hooks.upload = [this](int routeIndex) { return links_.UploadRoute(routeIndex); };
  hooks.destinationActive = [this] { return links_.DestinationActive(); };
  hooks.playing = [this] { return links_.PlayEventSet(); };
  hooks.play = [this](bool on) { links_.SetPlayEvent(on); };
  hooks.showNearest = [this](int routeIndex, int count) { ShowNearestOfRoute(routeIndex, count); };
  return hooks;
}

NearestWaypointCommands NavigationCommands::NearestCommands() {
  NearestWaypointCommands commands;
  // The scale is captured when the bundle is built, so a later change of scale does not reach
  // these commands.
  const int scale = frame_.Scale();
  commands.describe = [this, scale](int waypointIndex, QWidget* parent) {
    DescribeWaypointCommand(app_, waypointIndex, scale, parent);
  };
  commands.edit = [this, scale](int waypointIndex, QWidget* parent) {
    EditWaypointCommand(app_, waypointIndex, scale, parent);
  };
  commands.showGuidance = [this] {
    frame_.ShowView(cmd::kRouteGuidance);
    frame_.Refresh();
  };
  commands.destinationActive = [this] { return links_.DestinationActive(); };
  commands.playing = [this] { return links_.PlayEventSet(); };
  commands.play = [this](bool on) { links_.SetPlayEvent(on); };
  return commands;
}

void NavigationCommands::OpenWaypointList() {
  CWaypointListDlg window(app_, ListHooks(), frame_.Scale(), &frame_);
  // exec blocks until the window closes; the refresh then shows anything changed in it.
  window.exec();
  frame_.Refresh();
}

void NavigationCommands::OpenRouteList() {
  CRouteListDlg window(app_, ListHooks(), frame_.Scale(), &frame_);
  window.exec();
  frame_.Refresh();
}

void NavigationCommands::OpenCurrentRoute() {
  const int route = CurrentRouteForWindow(app_.database());
  // A negative route means there is none to show, so nothing opens.
  if (route < 0) return;
  CRouteWaypointsDlg window(app_, ListHooks(), route, frame_.Scale(), &frame_);
  window.exec();
  frame_.Refresh();
}

void NavigationCommands::MarkPosition() {
  CMarkPositionDlg dialog(
      app_, [this] { return CurrentPoint(); }, MarkSource(),
      Theme(frame_.NightMode(), frame_.Scale()), &frame_);
  dialog.exec();
  frame_.Refresh();
}

void NavigationCommands::ManOverboardCommand() {
  // Only a live source counts: a replayed drive is no place to turn back to.
  const std::optional<std::string> source = links_.LiveSourceName();
  if (!source) return;
  // Unlike CurrentPoint, this takes the recording's newest point without checking its position.
  const TrackPoint point = app_.navigator().Recording().CurrentPoint();
  ManOverboard(app_, point, &frame_, *source);
}

void NavigationCommands::OpenNearest(int commandId) {
  const std::optional<int> count = NearestCountOfCommand(commandId);
  // Ids with no count do nothing.
  if (!count) return;
  ShowNearestWaypoints(
      app_, [this] { return CurrentPoint(); }, *count, -1,
      Theme(frame_.NightMode(), frame_.Scale()), NearestCommands(), &frame_);
  frame_.Refresh();
}

void NavigationCommands::ShowNearestOfRoute(int routeIndex, int count) {
  // There is no refresh here: the list windows that offer this hook refresh the frame when they
  // close.
  ShowNearestWaypoints(
      app_, [this] { return CurrentPoint(); }, count, routeIndex,
      Theme(frame_.NightMode(), frame_.Scale()), NearestCommands(),
      // Over the Route List it was asked from.
      QApplication::activeModalWidget());
}

}  // namespace orv::ui
