/*
 * Implements the content reads, plain edits and state accessors of NavigationDatabase: each public
 * method takes mutex_ and then forwards to the waypoint or route NamedRecordList or reads a state
 * field. The *Locked templates hold the edit rules once for both lists: refuse a taken name or a
 * bad index, let the list carry the target, last used entry and cursor along, reset the route
 * generator where indices shift, then mark the change. MarkChangedLocked both clears saved_ and
 * bumps changeCount_, which MarkSavedIfUnchanged later compares with a writer's snapshot.
 */
#include "nav/navigation_database.h"

#include <type_traits>
#include <utility>

#include "platform/settings_store.h"

namespace orv {

void NavigationDatabase::SetPrompter(Prompter* prompter) {
  std::lock_guard lock(mutex_);
  prompter_ = prompter;
}

void NavigationDatabase::SetSettings(SettingsStore* settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

void NavigationDatabase::SetDatabasePath(std::string_view path) {
  std::lock_guard lock(mutex_);
  databasePath_.assign(path);
}

std::string NavigationDatabase::DatabasePath() const {
  std::lock_guard lock(mutex_);
  return databasePath_;
}

// --- Content ---------------------------------------------------------------

int NavigationDatabase::WaypointCount() const {
  std::lock_guard lock(mutex_);
  // Size() leaves out retired slots, so this is the count of records an index can reach.
  return static_cast<int>(waypoints_.Size());
}

int NavigationDatabase::RouteCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(routes_.Size());
}

std::optional<Waypoint> NavigationDatabase::WaypointAt(int index) const {
  std::lock_guard lock(mutex_);
  return waypoints_.At(index);
}

std::optional<Route> NavigationDatabase::RouteAt(int index) const {
  std::lock_guard lock(mutex_);
  return routes_.At(index);
}

int NavigationDatabase::FindWaypoint(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return waypoints_.Find(name);
}

bool NavigationDatabase::HasWaypoint(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return waypoints_.Contains(name);
}

int NavigationDatabase::FindRoute(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return routes_.Find(name);
}

std::optional<LatLong> NavigationDatabase::WaypointPosition(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const int index = waypoints_.Find(name);
  // A miss gives -1, so operator[] below only ever sees an index the list holds.
  if (index < 0) return std::nullopt;
  return waypoints_[index].Position();
}

DatabaseContents NavigationDatabase::Contents() const {
  std::lock_guard lock(mutex_);
  // Both lists and the counter are copied under one lock, so the count a writer keeps matches
  // exactly the records it writes.
  return DatabaseContents{waypoints_.Records(), routes_.Records(), changeCount_};
}

void NavigationDatabase::VisitWaypoints(const std::function<void(const Waypoint&)>& visit) const {
  std::lock_guard lock(mutex_);
  for (const Waypoint& waypoint : waypoints_.Records()) visit(waypoint);
}

// --- Plain edits -------------------------------------------------------------

void NavigationDatabase::MarkChangedLocked() {
  // Every change moves the counter, even when saved_ was already false, so any snapshot taken
  // earlier stops matching.
  saved_ = false;
  ++changeCount_;
}

template <typename Record>
void NavigationDatabase::ResetGeneratorLocked(const NamedRecordList<Record>& /*list*/) {
  if constexpr (std::is_same_v<Record, Route>) generatorRoute_ = -1;
}

template <typename Record>
bool NavigationDatabase::AppendLocked(NamedRecordList<Record>& list, Record record) {
  // A taken name is refused here, because Append requires a free name.
  if (list.Find(record.Name()) >= 0) return false;
  list.Append(std::move(record));
  MarkChangedLocked();
  return true;
}

template <typename Record>
bool NavigationDatabase::InsertLocked(NamedRecordList<Record>& list, int index, Record record) {
  // Size() itself is accepted and inserts at the end: with 3 records, indices 0 to 3 pass.
  if (index < 0 || static_cast<size_t>(index) > list.Size()) return false;
  if (list.Find(record.Name()) >= 0) return false;
  list.Insert(index, std::move(record), target_);
  // Unlike Append, which adds at the end, Insert moves later records up one, so a route index the
  // generator holds could now name another route.
  ResetGeneratorLocked(list);
  MarkChangedLocked();
  return true;
}

template <typename Record>
bool NavigationDatabase::RemoveAtLocked(NamedRecordList<Record>& list, int index) {
  if (!list.Has(index)) return false;
  // false: a plain removal does not write the moved last used entry to the settings.
  EraseLocked(list, index, false);
  MarkChangedLocked();
  return true;
}

template <typename Record>
void NavigationDatabase::EraseLocked(NamedRecordList<Record>& list, int index,
                                     bool persistLastUsed) {
  // A null store tells the list not to persist the moved last used entry.
  list.Erase(index, target_, persistLastUsed ? settings_ : nullptr);
  ResetGeneratorLocked(list);
}

// The list commands erase as well, from their own file.
template void NavigationDatabase::EraseLocked(NamedRecordList<Waypoint>&, int, bool);
template void NavigationDatabase::EraseLocked(NamedRecordList<Route>&, int, bool);

bool NavigationDatabase::AppendWaypoint(Waypoint waypoint) {
  std::lock_guard lock(mutex_);
  return AppendLocked(waypoints_, std::move(waypoint));
}

bool NavigationDatabase::InsertWaypoint(int index, Waypoint waypoint) {
  std::lock_guard lock(mutex_);
  return InsertLocked(waypoints_, index, std::move(waypoint));
}

bool NavigationDatabase::RemoveWaypointAt(int index) {
  std::lock_guard lock(mutex_);
  return RemoveAtLocked(waypoints_, index);
}

bool NavigationDatabase::AppendRoute(Route route) {
  std::lock_guard lock(mutex_);
  return AppendLocked(routes_, std::move(route));
}

bool NavigationDatabase::InsertRoute(int index, Route route) {
  std::lock_guard lock(mutex_);
  return InsertLocked(routes_, index, std::move(route));
}

bool NavigationDatabase::RemoveRouteAt(int index) {
  std::lock_guard lock(mutex_);
  return RemoveAtLocked(routes_, index);
}

void NavigationDatabase::DeleteWaypointFromSystemLocked(int index) {
  // The name is copied before the erase, since the record it comes from is gone afterwards; each
  // route then loses every entry of that name.
  const std::string name = waypoints_[index].Name();
  EraseLocked(waypoints_, index, true);
  for (Route& route : routes_) route.RemoveAll(name);
  MarkChangedLocked();
}

void NavigationDatabase::DeleteRouteLocked(int index) {
  // Unlike RemoveRouteAt, this deletion persists the last used entry.
  EraseLocked(routes_, index, true);
  MarkChangedLocked();
}

void NavigationDatabase::Clear() {
  {
    std::lock_guard lock(mutex_);
    waypoints_.Clear();
    routes_.Clear();
    // An empty database has nothing to save, yet the counter still moves so a snapshot taken
    // before the clear no longer matches.
    saved_ = true;
    ++changeCount_;
    target_ = ActiveTarget();
    importResult_ = ImportResult::kNothing;
    generatorRoute_ = -1;
  }
  // The parsers are taken after the data lock is released: a parser holds
  // its own lock while it merges, which takes the data lock.
  ResetParsers();
}

// --- State -------------------------------------------------------------------

bool NavigationDatabase::IsSaved() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

void NavigationDatabase::SetSaved(bool saved) {
  std::lock_guard lock(mutex_);
  if (!saved) {
    // Unsaved goes through MarkChangedLocked so the counter moves too; saved only sets the flag.
    MarkChangedLocked();
  } else {
    saved_ = true;
  }
}

uint64_t NavigationDatabase::ChangeCount() const {
  std::lock_guard lock(mutex_);
  return changeCount_;
}

bool NavigationDatabase::MarkSavedIfUnchanged(uint64_t changeCount) {
  std::lock_guard lock(mutex_);
  // A writer that noted 7 while an edit made it 8 gets false, and the database stays unsaved.
  if (changeCount != changeCount_) return false;
  saved_ = true;
  return true;
}

ActiveTarget NavigationDatabase::Target() const {
  std::lock_guard lock(mutex_);
  return target_;
}

void NavigationDatabase::SetActiveTarget(TargetKind kind, int index) {
  std::lock_guard lock(mutex_);
  // An index of -1, or any index outside the list, fails Has and clears the target; for kNone the
  // routes check runs but its result is not used.
  const bool exists = kind == TargetKind::kWaypoint ? waypoints_.Has(index) : routes_.Has(index);
  if (kind == TargetKind::kNone || !exists) {
    target_ = ActiveTarget();
  } else {
    target_ = ActiveTarget{kind, index};
  }
}

int NavigationDatabase::LastUsedWaypoint() const {
  std::lock_guard lock(mutex_);
  return waypoints_.LastUsed();
}

int NavigationDatabase::LastUsedRoute() const {
  std::lock_guard lock(mutex_);
  return routes_.LastUsed();
}

void NavigationDatabase::SetLastUsedWaypoint(int index, bool persist) {
  std::lock_guard lock(mutex_);
  waypoints_.SetLastUsed(index, persist ? settings_ : nullptr);
}

void NavigationDatabase::SetLastUsedRoute(int index, bool persist) {
  std::lock_guard lock(mutex_);
  routes_.SetLastUsed(index, persist ? settings_ : nullptr);
}

void NavigationDatabase::RestoreLastUsed() {
  std::lock_guard lock(mutex_);
  // Without a settings store nothing was persisted, so the last used entries stay as they are.
  if (settings_ == nullptr) return;
  routes_.RestoreLastUsed(*settings_);
  waypoints_.RestoreLastUsed(*settings_);
}

ImportResult NavigationDatabase::GetImportResult() const {
  std::lock_guard lock(mutex_);
  return importResult_;
}

void NavigationDatabase::ResetImportResult() {
  std::lock_guard lock(mutex_);
  importResult_ = ImportResult::kNothing;
}

}  // namespace orv
