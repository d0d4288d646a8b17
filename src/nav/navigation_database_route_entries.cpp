/*
 * Edits the waypoint lists of routes, each call under the database mutex: it renames or removes
 * one waypoint's name across every route, flags routes that use a waypoint, deletes, moves,
 * inverts or appends entries of one route, and steps the leg that guidance heads for. Every edit
 * of one route's entries ends in TouchRouteLocked, which keeps the route's flags, the RTE
 * generator's cached route, the last-used route and the unsaved mark in step. Leg selection
 * changes none of these. DeleteRouteEntry gives up the lock while it asks the user, then finds the
 * route and entry again before it changes anything.
 */
#include "nav/navigation_database.h"

#include <string>

#include "nav/navigation_database_internal.h"

namespace orv {

using navigation_database_internal::FillInNames;
using navigation_database_internal::InRange;
using navigation_database_internal::kDeleteEntryFromSystemText;
using navigation_database_internal::kDeleteRouteEntryText;
using navigation_database_internal::SelectionAfterRemoval;

// --- Every route's references to a waypoint -------------------------------------

size_t NavigationDatabase::RemoveWaypointFromRoutes(std::string_view name) {
  std::lock_guard lock(mutex_);
  size_t removed = 0;
  for (Route& route : routes_) removed += route.RemoveAll(name);
  // Only a real removal marks the database unsaved; a name that no route holds leaves the saved
  // state as it was.
  if (removed > 0) MarkChangedLocked();
  return removed;
}

size_t NavigationDatabase::RenameWaypointInRoutes(std::string_view oldName,
                                                  std::string_view newName) {
  std::lock_guard lock(mutex_);
  size_t renamed = 0;
  for (Route& route : routes_) renamed += route.Rename(oldName, newName);
  if (renamed > 0) MarkChangedLocked();
  return renamed;
}

// Only flags the legs of each route that holds the name; the database is not marked unsaved, and
// the count is of routes, not of entries.
size_t NavigationDatabase::MarkRoutesContaining(std::string_view waypointName) {
  std::lock_guard lock(mutex_);
  size_t marked = 0;
  for (Route& route : routes_) {
    if (route.Contains(waypointName)) {
      route.SetLegsChanged(true);
      ++marked;
    }
  }
  return marked;
}

// --- Route Waypoints: the entries of one route -----------------------------------

std::optional<int> NavigationDatabase::DeleteRouteEntry(int routeIndex, int entry) {
  // Copies of the names let both questions be asked without the mutex held, and let the entry be
  // checked again afterwards.
  std::string routeName;
  std::string waypointName;
  {
    std::lock_guard lock(mutex_);
    if (!routes_.Has(routeIndex)) return std::nullopt;
    const Route& route = routes_[routeIndex];
    if (!InRange(entry, route.Size())) return std::nullopt;
    routeName = route.Name();
    waypointName = route.WaypointNames()[static_cast<size_t>(entry)];
  }
  // No lock is held here: while the user answers, other calls may add, remove or reorder routes
  // and entries.
  if (AskYesNo(FillInNames(kDeleteRouteEntryText, waypointName, routeName),
               PromptIcon::kQuestion) != PromptAnswer::kYes) {
    return std::nullopt;
  }
  int selection = -1;
  {
    std::lock_guard lock(mutex_);
    // The route is found again from its old index and its name; a negative result means it is gone
    // and nothing is deleted.
    const int current = routes_.Resolve(routeIndex, routeName);
    if (current < 0) return std::nullopt;
    Route& route = routes_[current];
    // The entry must still name the same waypoint, or the user would have confirmed the deletion
    // of a different entry.
    if (!InRange(entry, route.Size()) ||
        route.WaypointNames()[static_cast<size_t>(entry)] != waypointName) {
      return std::nullopt;
    }
    // A negative entry was refused above, so this cast cannot wrap.
    route.RemoveAt(static_cast<size_t>(entry));
    TouchRouteLocked(current);
    selection = SelectionAfterRemoval(entry, route.Size());
  }
  // Asked only after the entry is gone, again without the lock, so a refusal still leaves the
  // entry deleted.
  if (AskYesNo(FillInNames(kDeleteEntryFromSystemText, waypointName), PromptIcon::kQuestion) ==
      PromptAnswer::kYes) {
    std::lock_guard lock(mutex_);
    const int waypoint = waypoints_.Find(waypointName);
    if (waypoint >= 0) DeleteWaypointFromSystemLocked(waypoint);
    const int current = routes_.Find(routeName);
    // The route is found by name and its size read again after the waypoint deletion, and the
    // selection is fitted to that size.
    if (current >= 0) selection = SelectionAfterRemoval(selection, routes_[current].Size());
  }
  return selection;
}

// Every change of a route's entries: the route is no longer as stored, the
// database is unsaved and the route becomes the last used one.
void NavigationDatabase::TouchRouteLocked(int routeIndex) {
  Route& route = routes_[routeIndex];
  route.SetLegsChanged(true);
  route.SetStoredInDatabase(false);
  // generatorRoute_ is the route last loaded into the RTE generator; clearing it makes
  // GenerateSentence load the edited entries.
  if (generatorRoute_ == routeIndex) generatorRoute_ = -1;
  routes_.SetLastUsed(routeIndex, settings_);
  MarkChangedLocked();
}

bool NavigationDatabase::MoveRouteEntryUp(int routeIndex, int entry) {
  std::lock_guard lock(mutex_);
  return MoveRouteEntryLocked(routeIndex, entry, &Route::MoveUp);
}

bool NavigationDatabase::MoveRouteEntryDown(int routeIndex, int entry) {
  std::lock_guard lock(mutex_);
  return MoveRouteEntryLocked(routeIndex, entry, &Route::MoveDown);
}

bool NavigationDatabase::MoveRouteEntryLocked(int routeIndex, int entry,
                                              bool (Route::*move)(size_t)) {
  // A negative entry is refused here because the cast to size_t below would turn it into a huge
  // index.
  if (!routes_.Has(routeIndex) || entry < 0) return false;
  Route& route = routes_[routeIndex];
  // Calls MoveUp or MoveDown through the member pointer; when the route refuses the move nothing
  // is touched or marked.
  if (!(route.*move)(static_cast<size_t>(entry))) return false;
  TouchRouteLocked(routeIndex);
  return true;
}

bool NavigationDatabase::InvertRoute(int routeIndex) {
  std::lock_guard lock(mutex_);
  if (!routes_.Has(routeIndex)) return false;
  routes_[routeIndex].Invert();
  TouchRouteLocked(routeIndex);
  return true;
}

bool NavigationDatabase::AddWaypointToRoute(int routeIndex, std::string_view waypointName) {
  std::lock_guard lock(mutex_);
  if (!routes_.Has(routeIndex) || waypoints_.Find(waypointName) < 0) return false;
  routes_[routeIndex].Append(waypointName);
  TouchRouteLocked(routeIndex);
  return true;
}

// --- The leg guidance heads for ----------------------------------------------------

// Guidance state, not content: the file does not keep it, so the saved state stays.
bool NavigationDatabase::SetCurrentRouteWaypoint(int routeIndex, int entry) {
  std::lock_guard lock(mutex_);
  if (!routes_.Has(routeIndex)) return false;
  // Guidance state only: no TouchRouteLocked, and whether the entry is valid is left to the route.
  return routes_[routeIndex].SetCurrentWaypointIndex(entry);
}

bool NavigationDatabase::SelectNextRouteLeg() {
  std::lock_guard lock(mutex_);
  return StepRouteLegLocked(1);
}

bool NavigationDatabase::SelectPreviousRouteLeg() {
  std::lock_guard lock(mutex_);
  return StepRouteLegLocked(-1);
}

bool NavigationDatabase::StepRouteLegLocked(int step) {
  // Works only while guidance targets a route that still exists.
  if (target_.kind != TargetKind::kRoute || !routes_.Has(target_.index)) return false;
  Route& route = routes_[target_.index];
  // The step is added to the current leg, so from index 0 a previous step asks for index -1 and
  // the route decides whether to accept it.
  return route.SetCurrentWaypointIndex(route.CurrentWaypointIndex() + step);
}

}  // namespace orv
