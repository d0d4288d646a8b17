/*
 * Carries out the user's commands on waypoints and routes: create, delete, edit or rename, set a
 * description or route type, and pick the active target. Each command holds mutex_ only while it
 * reads or writes the lists, and releases it while a yes/no question is on screen. After the
 * answer, it finds the item again by the name it had before, because the lists may have changed
 * while the question was shown. Edits mark the item as not stored in the database and call
 * MarkChangedLocked, and most commands also make the touched item the last used one.
 */
#include "nav/navigation_database.h"

#include <string>
#include <utility>
#include <vector>

#include "nav/navigation_database_internal.h"

namespace orv {

using navigation_database_internal::FillInNames;
using navigation_database_internal::kDeleteRouteText;
using navigation_database_internal::kDeleteRouteWaypointsText;
using navigation_database_internal::kDeleteWaypointText;
using navigation_database_internal::kReplaceRouteText;
using navigation_database_internal::kReplaceWaypointText;
using navigation_database_internal::SelectionAfterRemoval;

// --- New... ------------------------------------------------------------------

bool NavigationDatabase::CreateWaypoint(std::string_view name, const LatLong& position) {
  // A name that IsUsableNewName rejects stores nothing, and false is returned before the database
  // is touched.
  if (!IsUsableNewName(name)) return false;
  return StoreCreated(waypoints_, ItemKind::kWaypoint, Waypoint(name, position));
}

bool NavigationDatabase::CreateRoute(std::string_view name) {
  if (!IsUsableNewName(name)) return false;
  return StoreCreated(routes_, ItemKind::kRoute, Route(name, {}, RouteType::kComplete));
}

// Hands the record to MergeStoring in kAsk mode as a self-created place; index receives the
// position the record ended at. A dropped or unchanged merge returns false and leaves the
// last-used entry and the start number untouched.
template <typename Record>
bool NavigationDatabase::StoreCreated(NamedRecordList<Record>& list, ItemKind kind, Record record) {
  int index = -1;
  const MergeOutcome outcome =
      MergeStoring(std::move(record), Waypoint::kSelfCreatedPlace, MergeMode::kAsk, &index);
  // Unchanged: an empty route of that name is there already (only routes compare so).
  if (outcome == MergeOutcome::kDropped || outcome == MergeOutcome::kUnchanged) return false;
  // mutex_ is taken only after MergeStoring returns. list.Has guards against index still being -1.
  std::lock_guard lock(mutex_);
  if (list.Has(index)) list.SetLastUsed(index, settings_);
  // Reached only when the merge stored or changed a record.
  AdvanceStartNumberLocked(kind);
  return true;
}

// --- Delete ------------------------------------------------------------------

template <typename Record>
std::optional<std::string> NavigationDatabase::AskToDelete(const NamedRecordList<Record>& list,
                                                           int index,
                                                           std::string_view question) const {
  // The name is copied under the lock, and the lock is released before AskYesNo, so the question
  // is shown without holding mutex_. The result is nullopt for an index no longer present or for
  // any answer but yes.
  std::string name;
  {
    std::lock_guard lock(mutex_);
    if (!list.Has(index)) return std::nullopt;
    name = list[index].Name();
  }
  if (AskYesNo(FillInNames(question, name), PromptIcon::kQuestion) != PromptAnswer::kYes) {
    return std::nullopt;
  }
  return name;
}

std::optional<int> NavigationDatabase::DeleteWaypoint(int index) {
  const std::optional<std::string> name = AskToDelete(waypoints_, index, kDeleteWaypointText);
  if (!name) return std::nullopt;
  std::lock_guard lock(mutex_);
  // Between the question and this lock the list may have changed, so the item is looked up again
  // by index and name. A negative result deletes nothing.
  const int current = waypoints_.Resolve(index, *name);
  if (current < 0) return std::nullopt;
  DeleteWaypointFromSystemLocked(current);
  // The selection to show next is derived from the removed position and the list's new size.
  return SelectionAfterRemoval(current, waypoints_.Size());
}

std::optional<int> NavigationDatabase::DeleteRoute(int index) {
  const std::optional<std::string> name = AskToDelete(routes_, index, kDeleteRouteText);
  if (!name) return std::nullopt;
  // The second question is also asked without the lock; its answer is applied only once the route
  // has been found again below.
  const bool withWaypoints = AskYesNo(FillInNames(kDeleteRouteWaypointsText, *name),
                                      PromptIcon::kQuestion) == PromptAnswer::kYes;
  std::lock_guard lock(mutex_);
  const int current = routes_.Resolve(index, *name);
  if (current < 0) return std::nullopt;
  if (withWaypoints) {
    // A copy: deleting a waypoint edits every route, this one included.
    const std::vector<std::string> names = routes_[current].WaypointNames();
    for (const std::string& waypointName : names) {
      // Each waypoint is looked up by name, because every deletion shifts indexes. Names with no
      // waypoint (negative) are skipped.
      const int waypoint = waypoints_.Find(waypointName);
      if (waypoint >= 0) DeleteWaypointFromSystemLocked(waypoint);
    }
  }
  // The route is deleted after its waypoints, so current still names it at this point.
  DeleteRouteLocked(current);
  return SelectionAfterRemoval(current, routes_.Size());
}

// --- Edit... and Rename... -----------------------------------------------------

bool NavigationDatabase::EditWaypoint(int index, std::string_view newName,
                                      const LatLong& newPosition) {
  // Returns true only when the waypoint was renamed, moved or merged into another; an unchanged
  // edit only marks it as last used.
  if (!IsUsableNewName(newName)) return false;
  std::unique_lock lock(mutex_);
  if (!waypoints_.Has(index)) return false;
  const std::string oldName = waypoints_[index].Name();
  // The new name belongs to a different waypoint. The lock is dropped for the replace question,
  // then both waypoints are found again; if either has gone, nothing changes.
  if (newName != oldName && waypoints_.Find(newName) >= 0) {
    lock.unlock();
    if (AskYesNo(FillInNames(kReplaceWaypointText, newName), PromptIcon::kExclamation) !=
        PromptAnswer::kYes) {
      return false;
    }
    lock.lock();
    const int edited = waypoints_.Resolve(index, oldName);
    int other = waypoints_.Find(newName);
    if (edited < 0 || other < 0) return false;
    Waypoint& otherWaypoint = waypoints_[other];
    // The other waypoint keeps its name and takes the new position; the edited one is erased
    // instead of being renamed.
    otherWaypoint.SetPosition(newPosition);
    otherWaypoint.SetStoredInDatabase(false);
    // The edited waypoint goes; its route entries now name the other one,
    // which becomes the last used below.
    EraseLocked(waypoints_, edited, false);
    // Erasing shifts indexes, so the surviving waypoint is found again before it is marked as last
    // used.
    other = waypoints_.Find(newName);
    for (Route& route : routes_) {
      if (route.Contains(newName)) route.SetLegsChanged(true);
      route.Rename(oldName, newName);
    }
    waypoints_.SetLastUsed(other, settings_);
    MarkChangedLocked();
    return true;
  }

  Waypoint& waypoint = waypoints_[index];
  const bool renamed = newName != oldName;
  const bool moved = !(waypoint.Position() == newPosition);
  if (renamed) {
    waypoints_.Rename(index, newName);
    for (Route& route : routes_) route.Rename(oldName, newName);
  }
  if (moved) {
    waypoint.SetPosition(newPosition);
    for (Route& route : routes_) {
      if (route.Contains(newName)) route.SetLegsChanged(true);
    }
  }
  if (renamed || moved) {
    waypoint.SetStoredInDatabase(false);
    MarkChangedLocked();
  }
  // Runs even when nothing changed, so simply confirming an edit still makes the waypoint the last
  // used.
  waypoints_.SetLastUsed(index, settings_);
  return renamed || moved;
}

bool NavigationDatabase::RenameRoute(int index, std::string_view newName) {
  if (!IsUsableNewName(newName)) return false;
  std::unique_lock lock(mutex_);
  if (!routes_.Has(index)) return false;
  const std::string oldName = routes_[index].Name();
  // Renaming a route to its own name changes nothing except the last-used mark.
  if (newName == oldName) {
    routes_.SetLastUsed(index, settings_);
    return false;
  }
  if (routes_.Find(newName) >= 0) {
    lock.unlock();
    if (AskYesNo(FillInNames(kReplaceRouteText, newName), PromptIcon::kExclamation) !=
        PromptAnswer::kYes) {
      return false;
    }
    lock.lock();
    const int renamed = routes_.Resolve(index, oldName);
    int other = routes_.Find(newName);
    if (renamed < 0 || other < 0) return false;
    // The existing route of the new name takes over the renamed route's waypoint list. The renamed
    // route is then deleted, and the other route is found again by name because the deletion
    // shifts indexes.
    routes_[other].SetWaypointNames(routes_[renamed].WaypointNames());
    routes_[other].SetStoredInDatabase(false);
    DeleteRouteLocked(renamed);
    other = routes_.Find(newName);
    routes_.SetLastUsed(other, settings_);
    MarkChangedLocked();
    return true;
  }
  routes_.Rename(index, newName);
  routes_[index].SetStoredInDatabase(false);
  // A renamed route that was generatorRoute_ stops being it.
  if (generatorRoute_ == index) generatorRoute_ = -1;
  routes_.SetLastUsed(index, settings_);
  MarkChangedLocked();
  return true;
}

bool NavigationDatabase::SetWaypointDescription(int index, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!waypoints_.Has(index)) return false;
  Waypoint& waypoint = waypoints_[index];
  // The comparison uses the fitted text, so input that fits down to the present description
  // returns false and marks nothing.
  const std::string fitted = Waypoint::FitDescription(text);
  if (fitted == waypoint.Description()) return false;
  waypoint.SetDescription(fitted);
  waypoint.SetStoredInDatabase(false);
  MarkChangedLocked();
  return true;
}

bool NavigationDatabase::SetRouteType(int index, RouteType type) {
  // Choosing the type a route already has returns false without marking a change.
  std::lock_guard lock(mutex_);
  if (!routes_.Has(index)) return false;
  Route& route = routes_[index];
  if (route.Type() == type) return false;
  route.SetType(type);
  route.SetStoredInDatabase(false);
  MarkChangedLocked();
  return true;
}

// --- Go To and Go Along ----------------------------------------------------------

ActiveTarget NavigationDatabase::GoTo(int waypointIndex) {
  // An index with no waypoint leaves the target as it is. Choosing the current target again clears
  // it, so repeated calls toggle it on and off.
  std::lock_guard lock(mutex_);
  if (!waypoints_.Has(waypointIndex)) return target_;
  const ActiveTarget chosen{TargetKind::kWaypoint, waypointIndex};
  SwitchTargetLocked(target_ == chosen ? ActiveTarget() : chosen);
  waypoints_.SetLastUsed(waypointIndex, settings_);
  return target_;
}

ActiveTarget NavigationDatabase::GoAlong(int routeIndex) {
  std::lock_guard lock(mutex_);
  if (!routes_.Has(routeIndex)) return target_;
  const ActiveTarget chosen{TargetKind::kRoute, routeIndex};
  // Choosing the current route again clears the target directly, without SwitchTargetLocked.
  // Otherwise the route becomes the target and restarts from its first waypoint each time.
  if (target_ == chosen) {
    target_ = ActiveTarget();
  } else {
    SwitchTargetLocked(chosen);
    routes_[routeIndex].StartAtFirstWaypoint();
  }
  routes_.SetLastUsed(routeIndex, settings_);
  return target_;
}

void NavigationDatabase::SwitchTargetLocked(const ActiveTarget& next) {
  // Leaving a route that still exists clears its current waypoint. Switching to the same target,
  // or away from a waypoint, clears nothing.
  if (target_.kind == TargetKind::kRoute && target_ != next && routes_.Has(target_.index)) {
    routes_[target_.index].ClearCurrentWaypoint();
  }
  target_ = next;
}

}  // namespace orv
