/*
 * Merges waypoint and route records read from a file into the database. Records with no position,
 * that are incomplete, or whose names are empty or faulty are dropped before the mutex is taken.
 * Under the lock a new name is appended; a name already stored leads to one of three things. It is
 * treated as the same item, asked about through AskAboutTakenName, which lets go of the lock while
 * the user answers, or dropped silently. Each stored record updates the last-used entry and the
 * import result, and only changes the user made mark the database changed.
 */
#include "nav/navigation_database.h"

#include <string>
#include <utility>

#include "nav/item_name.h"
#include "nav/navigation_database_internal.h"

namespace orv {

using navigation_database_internal::kRenameRouteText;
using navigation_database_internal::kRenameWaypointText;
using navigation_database_internal::kReplaceRouteText;
using navigation_database_internal::kReplaceWaypointText;

MergeOutcome NavigationDatabase::MergeWaypoint(Waypoint record, std::string_view source,
                                               MergeMode mode, std::string* storedName) {
  return MergeStoring(std::move(record), source, mode, nullptr, storedName);
}

// Works on slots: a waypoint that gives way retires its slot rather than
// moving every later one (NamedRecordList), so that merging a file's points
// again costs no more than merging them the first time.
MergeOutcome NavigationDatabase::MergeStoring(Waypoint record, std::string_view source,
                                              MergeMode mode, int* storedIndex,
                                              std::string* storedName) {
  record.SetPlaceToStore(source);
  if (!record.HasKnownPosition()) return MergeOutcome::kDropped;
  const ItemNameFault fault = CheckItemName(record.Name());
  if (fault == ItemNameFault::kEmpty) return MergeOutcome::kDropped;
  if (fault != ItemNameFault::kNone) {
    // IsDatabaseSource and ShowNameFault take mutex_ themselves, so they are called before this
    // function locks it.
    if (mode == MergeMode::kAsk && !IsDatabaseSource(source)) ShowNameFault(record.Name());
    return MergeOutcome::kDropped;
  }

  std::unique_lock lock(mutex_);
  // The same comparison as IsDatabaseSource, made inline because the lock is already held.
  const bool fromDatabase = !databasePath_.empty() && source == databasePath_;
  record.SetStoredInDatabase(fromDatabase);

  const auto stay = [&](int slot, MergeOutcome outcome) {
    waypoints_.SetLastUsedSlot(slot);
    CountImportedWaypointLocked();
    if (storedIndex != nullptr) *storedIndex = waypoints_.IndexOfSlot(slot);
    if (storedName != nullptr) *storedName = waypoints_.InSlot(slot).Name();
    return outcome;
  };
  const auto append = [&](MergeOutcome outcome) {
    const int slot = waypoints_.Append(std::move(record));
    // Records of the database file itself leave it saved, unless merging
    // them changed the list.
    if (!fromDatabase || outcome != MergeOutcome::kAppended) MarkChangedLocked();
    return stay(slot, outcome);
  };
  const auto giveWay = [&](int stored, MergeOutcome outcome) {
    const int slot = waypoints_.GiveWay(stored, std::move(record), target_);
    MarkChangedLocked();
    return stay(slot, outcome);
  };

  int stored = waypoints_.FindSlot(record.Name());
  if (stored < 0) return append(MergeOutcome::kAppended);
  const Waypoint& storedWaypoint = waypoints_.InSlot(stored);
  if (storedWaypoint.Position() == record.Position()) {
    // Only the position tells waypoints apart; a record without description
    // (from a receiver, say) must not wipe the one the user wrote.
    if (record.Description().empty()) record.SetDescription(storedWaypoint.Description());
    record.SetStoredInDatabase(true);
    if (fromDatabase) {
      // The database file holds the waypoint twice: the later line is taken
      // where the earlier one stands. Moving it to the end would cost the
      // whole list for every such line, and a doubled file would never load.
      waypoints_.InSlot(stored) = std::move(record);
      MarkChangedLocked();
      return stay(stored, MergeOutcome::kUnchanged);
    }
    return giveWay(stored, MergeOutcome::kMovedToEnd);
  }
  // Without a prompter, or in silent mode, a name taken by another position keeps the stored
  // waypoint.
  if (mode == MergeMode::kSilent || prompter_ == nullptr) return MergeOutcome::kDropped;

  const std::string name = record.Name();
  const TakenNameAnswer answer =
      AskAboutTakenName(lock, kReplaceWaypointText, kRenameWaypointText, name);
  if (answer == TakenNameAnswer::kReplace) {
    // The lock was released while the user answered, so the name is looked up again; if it has
    // gone meanwhile, the record is appended.
    stored = waypoints_.FindSlot(name);
    if (stored < 0) return append(MergeOutcome::kReplaced);
    return giveWay(stored, MergeOutcome::kReplaced);
  }
  if (answer == TakenNameAnswer::kRename) {
    record.SetName(TakeGeneratedNameLocked(ItemKind::kWaypoint));
    return append(MergeOutcome::kRenamed);
  }
  return MergeOutcome::kDropped;
}

MergeOutcome NavigationDatabase::MergeRoute(Route record, std::string_view source, MergeMode mode) {
  return MergeStoring(std::move(record), source, mode, nullptr);
}

MergeOutcome NavigationDatabase::MergeStoring(Route record, std::string_view source, MergeMode mode,
                                              int* storedIndex) {
  record.SetPlaceToStore(source);
  // An incomplete route or one with an empty name is dropped without a word, even in ask mode.
  if (!record.IsComplete()) return MergeOutcome::kDropped;
  if (CheckItemName(record.Name()) == ItemNameFault::kEmpty) return MergeOutcome::kDropped;
  if (const std::string_view unreadable = FirstUnstorableName(record); !unreadable.empty()) {
    if (mode == MergeMode::kAsk && !IsDatabaseSource(source)) ShowNameFault(unreadable);
    return MergeOutcome::kDropped;
  }

  std::unique_lock lock(mutex_);
  const bool fromDatabase = !databasePath_.empty() && source == databasePath_;
  record.SetStoredInDatabase(fromDatabase);
  const auto finish = [&](int index, MergeOutcome outcome) {
    routes_.SetLastUsed(index, nullptr);
    CountImportedRouteLocked();
    if (storedIndex != nullptr) *storedIndex = index;
    return outcome;
  };
  const auto append = [&](MergeOutcome outcome) {
    const int index = routes_.Append(std::move(record));
    if (!fromDatabase || outcome != MergeOutcome::kAppended) MarkChangedLocked();
    return finish(index, outcome);
  };

  int stored = routes_.Find(record.Name());
  if (stored < 0) return append(MergeOutcome::kAppended);
  // A route with the same waypoints counts as unchanged and does not mark the database changed.
  if (routes_[stored].HasSameWaypoints(record)) return finish(stored, MergeOutcome::kUnchanged);
  if (mode == MergeMode::kSilent || prompter_ == nullptr) return MergeOutcome::kDropped;

  const std::string name = record.Name();
  const TakenNameAnswer answer = AskAboutTakenName(lock, kReplaceRouteText, kRenameRouteText, name);
  if (answer == TakenNameAnswer::kReplace) {
    stored = routes_.Find(name);
    if (stored < 0) return append(MergeOutcome::kReplaced);
    // Same name: the name index still holds.
    routes_[stored] = std::move(record);
    routes_.DropTargetFrom(stored, target_);
    // generatorRoute_ is cleared when it pointed at the route just replaced.
    if (generatorRoute_ == stored) generatorRoute_ = -1;
    MarkChangedLocked();
    return finish(stored, MergeOutcome::kReplaced);
  }
  if (answer == TakenNameAnswer::kRename) {
    record.SetName(TakeGeneratedNameLocked(ItemKind::kRoute));
    return append(MergeOutcome::kRenamed);
  }
  return MergeOutcome::kDropped;
}

// Counts nothing → one → several waypoints; a result already about routes is left alone.
void NavigationDatabase::CountImportedWaypointLocked() {
  if (importResult_ == ImportResult::kNothing) {
    importResult_ = ImportResult::kOneWaypoint;
  } else if (importResult_ == ImportResult::kOneWaypoint) {
    importResult_ = ImportResult::kSeveralWaypoints;
  }
}

// The first route after anything other than routes gives kOneRoute, even after waypoints; any
// further route gives kSeveralRoutes.
void NavigationDatabase::CountImportedRouteLocked() {
  importResult_ =
      importResult_ == ImportResult::kOneRoute || importResult_ == ImportResult::kSeveralRoutes
          ? ImportResult::kSeveralRoutes
          : ImportResult::kOneRoute;
}

bool NavigationDatabase::IsDatabaseSource(std::string_view source) const {
  std::lock_guard lock(mutex_);
  return !databasePath_.empty() && source == databasePath_;
}

}  // namespace orv
