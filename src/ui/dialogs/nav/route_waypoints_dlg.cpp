/*
 * Shows the entries of one route with their leg figures and edits them. The route is remembered by
 * index and name; RouteIndex re-resolves it on every use because indexes can shift while the
 * window is open. Commands change the database and may leave the next row in pendingSelection_.
 * ReloadList consumes that row, rebuilds the view with BuildRouteWaypointsView and refills the
 * header lines. Go To and the Add picker can close this window with kGuidanceShownResult.
 */
#include "ui/dialogs/nav/route_waypoints_dlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>

#include "nav/list_column_layout.h"
#include "nav/navigation_database.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"
#include "ui/frame/application.h"

namespace orv::ui {

// Prefers the route that is the active target. Otherwise it uses the last used route. Each
// candidate counts only if RouteAt finds it, and the result is -1 when neither exists.
int CurrentRouteForWindow(const NavigationDatabase& database) {
  const ActiveTarget target = database.Target();
  if (target.kind == TargetKind::kRoute && database.RouteAt(target.index)) return target.index;
  const int lastUsed = database.LastUsedRoute();
  return database.RouteAt(lastUsed) ? lastUsed : -1;
}

CRouteWaypointsDlg::CRouteWaypointsDlg(Application& app, NavigationListHooks hooks, int routeIndex,
                                       int scale, QWidget* parent)
    : CNavigationListWindow(app, std::move(hooks), scale, parent), routeIndex_(routeIndex) {
  setObjectName(QStringLiteral("routeWaypointsDlg"));
  const std::optional<Route> route = app_.database().RouteAt(routeIndex);
  // The name is taken only when the index names a route, and RouteIndex later relies on it.
  if (route) routeName_ = route->Name();

  up_ = AddCommand("&Up", [this] { Move(true); });
  down_ = AddCommand("&Down", [this] { Move(false); });
  invert_ = AddCommand("&Invert", [this] { Invert(); });
  add_ = AddCommand("&Add...", [this] { AddWaypoint(); });
  edit_ = AddCommand("&Edit...", [this] {
    // Edit and Description act on the row's waypoint by database index. TouchRoute marks the route
    // as last used only when the command reports a change.
    TouchRoute(EditWaypointCommand(app_, SelectedWaypoint(), scale_, this));
  });
  goTo_ = AddCommand("Go &To", [this] { GoTo(); });
  description_ = AddCommand("Des&cription...", [this] {
    TouchRoute(DescribeWaypointCommand(app_, SelectedWaypoint(), scale_, this));
  });
  delete_ = AddCommand("De&lete", [this] { DeleteEntry(); });

  title_ = AddHeaderLine(QStringLiteral("titleLabel"));
  beginToEnd_ = AddHeaderLine(QStringLiteral("beginToEndLabel"));
  total_ = AddHeaderLine(QStringLiteral("totalDistanceLabel"));
  model_ = new RouteWaypointsModel(this);
  BuildWindow(
      model_, QStringLiteral("routeWaypointTable"),
      {SettingId::kRouteWPListNumberWidth, SettingId::kRouteWPListWaypointNameWidth,
       SettingId::kRouteWPListDesiredTrackOfLegWidth, SettingId::kRouteWPListLegDistanceWidth,
       SettingId::kRouteWPListDistanceFromTheBeginWidth,
       SettingId::kRouteWPListDistanceToTheEndWidth},
      QDialogButtonBox::Close);
  // The entry guidance heads for, when the route is being followed.
  pendingSelection_ =
      route && route->CurrentWaypointIndex() >= 0 ? route->CurrentWaypointIndex() : 0;
  // Before this, pendingSelection_ is set to the entry guidance heads for, or to row 0, so the
  // first reload selects it.
  Open();
}

// If the stored index still names the same route, it is used directly. Otherwise the route is
// looked up by name: after an earlier route is deleted, stored index 3 may now name another route
// while this one sits at 2.
int CRouteWaypointsDlg::RouteIndex() const {
  const NavigationDatabase& database = app_.database();
  const std::optional<Route> route = database.RouteAt(routeIndex_);
  if (route && route->Name() == routeName_) return routeIndex_;
  return database.FindRoute(routeName_);
}

int CRouteWaypointsDlg::SelectedWaypoint() const {
  const int row = SelectedRow();
  if (row < 0 || row >= model_->rowCount()) return -1;
  // Entries hold names, so the row's waypoint is found by name in the database. A name that no
  // longer resolves disables the waypoint commands.
  return app_.database().FindWaypoint(model_->View().rows[static_cast<size_t>(row)].waypointName);
}

void CRouteWaypointsDlg::Move(bool up) {
  const int row = SelectedRow();
  NavigationDatabase& database = app_.database();
  const bool moved = up ? database.MoveRouteEntryUp(RouteIndex(), row)
                        : database.MoveRouteEntryDown(RouteIndex(), row);
  // The selection follows the moved entry. A move the database refused leaves the selection alone.
  if (moved) pendingSelection_ = up ? row - 1 : row + 1;
}

void CRouteWaypointsDlg::Invert() {
  const int row = SelectedRow();
  // The selected entry stays selected at its new place.
  if (app_.database().InvertRoute(RouteIndex()) && row >= 0) {
    // rowCount still holds the entry count from before the reload. Entry r of n lands at n - 1 -
    // r, so row 1 of 5 becomes row 3.
    pendingSelection_ = model_->rowCount() - 1 - row;
  }
}

void CRouteWaypointsDlg::AddWaypoint() {
  if (RouteIndex() < 0) return;
  CWaypointListDlg picker(app_, hooks_, scale_, this, routeName_);
  const int result = picker.exec();
  // Guidance shown from inside the picker closes this window as well.
  if (result == kGuidanceShownResult) {
    done(kGuidanceShownResult);
    return;
  }
  if (result != QDialog::Accepted || !picker.PickedWaypoint()) return;
  if (app_.database().AddWaypointToRoute(RouteIndex(), *picker.PickedWaypoint())) {
    // The row count before the reload is the index of the entry just appended.
    pendingSelection_ = model_->rowCount();  // the new last entry
  }
}

void CRouteWaypointsDlg::GoTo() {
  NavigationDatabase& database = app_.database();
  const int route = RouteIndex();
  const ActiveTarget target = database.Target();
  // When this route is being followed, Go To moves guidance to the selected entry and closes the
  // window. If the database refuses, nothing happens. Otherwise the selected waypoint becomes a
  // target of its own.
  if (route >= 0 && target.kind == TargetKind::kRoute && target.index == route) {
    if (!database.SetCurrentRouteWaypoint(route, SelectedRow())) return;
    if (hooks_.showGuidance) hooks_.showGuidance();
    done(kGuidanceShownResult);
    return;
  }
  GoToWaypoint(SelectedWaypoint());
}

void CRouteWaypointsDlg::DeleteEntry() {
  if (const std::optional<int> selection =
          app_.database().DeleteRouteEntry(RouteIndex(), SelectedRow())) {
    // The database returns the row to select after the deletion. Without it, the current selection
    // is kept.
    pendingSelection_ = *selection;
  }
}

void CRouteWaypointsDlg::TouchRoute(bool changed) {
  if (changed && RouteIndex() >= 0) app_.database().SetLastUsedRoute(RouteIndex(), true);
}

void CRouteWaypointsDlg::ReloadList() {
  const int row = pendingSelection_.value_or(SelectedRow());
  pendingSelection_.reset();
  const NavigationDatabase& database = app_.database();
  const int index = RouteIndex();
  // Storing the resolved index lets the next RouteIndex call take the fast path.
  routeIndex_ = index;
  const std::optional<Route> route = database.RouteAt(index);
  RouteWaypointsView view;
  // A route that no longer exists leaves the view empty, which clears the title lines, the window
  // title and the rows.
  if (route) {
    view = BuildRouteWaypointsView(
        *route, [&database](std::string_view name) { return database.WaypointPosition(name); },
        UserLegUnit(app_.settings()));
  }
  title_->setText(ToQt(view.title));
  beginToEnd_->setText(ToQt(view.beginToEnd));
  total_->setText(ToQt(view.totalDistance));
  setWindowTitle(ToQt(view.title));
  model_->SetView(std::move(view));
  SelectRow(row);
  // The status message appears only for a route that exists but has no entries.
  SetStatusText(route && route->Size() == 0 ? RouteWithoutWaypointsText(routeName_)
                                            : std::string());
}

void CRouteWaypointsDlg::UpdateCommands() {
  const int row = SelectedRow();
  const int count = model_->rowCount();
  const bool selected = row >= 0;
  const bool waypoint = SelectedWaypoint() >= 0;
  up_->setEnabled(row > 0);
  down_->setEnabled(selected && row < count - 1);
  // Inverting needs at least two entries. Add needs the route to still exist.
  invert_->setEnabled(count >= 2);
  add_->setEnabled(RouteIndex() >= 0);
  for (QAction* action : {edit_, goTo_, description_}) action->setEnabled(waypoint);
  delete_->setEnabled(selected);
}

}  // namespace orv::ui
