#include "nav/navigation_database.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "nav/navigation_database_internal.h"

// Another program (the command line, a second window) may have saved the
// database file since this one read it. Before writing, what that writer
// changed is brought in here, judged against the file as this program last
// read or wrote it, so that a save never drops someone else's records.

namespace orv {

using navigation_database_internal::kRenameRouteText;
using navigation_database_internal::kRenameWaypointText;
using navigation_database_internal::kReplaceRouteText;
using navigation_database_internal::kReplaceWaypointText;

namespace {

bool IsSame(const Waypoint& a, const Waypoint& b) {
  return a.Name() == b.Name() && a.Position() == b.Position() && a.Description() == b.Description();
}

bool IsSame(const Route& a, const Route& b) {
  return a.Name() == b.Name() && a.Type() == b.Type() && a.HasSameWaypoints(b);
}

template <typename Record>
std::unordered_map<std::string_view, const Record*> IndexByName(
    const std::vector<Record>& records) {
  std::unordered_map<std::string_view, const Record*> index;
  index.reserve(records.size());
  for (const Record& record : records) index[record.Name()] = &record;
  return index;
}

template <typename Record>
const Record* Lookup(const std::unordered_map<std::string_view, const Record*>& index,
                     std::string_view name) {
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace

template <typename Record>
void NavigationDatabase::TakeChangesLocked(std::unique_lock<std::mutex>& lock,
                                           NamedRecordList<Record>& list,
                                           const std::vector<Record>& base,
                                           const std::vector<Record>& theirs,
                                           ReconcileCounts& counts) {
  constexpr bool kIsRoute = std::is_same_v<Record, Route>;
  const auto baseIndex = IndexByName(base);
  const auto theirIndex = IndexByName(theirs);
  const auto replaceAt = [&](int index, const Record& record) {
    list[index] = record;  // same name: the name index holds
    if constexpr (kIsRoute) {
      list.DropTargetFrom(index, target_);
      generatorRoute_ = -1;
    }
    MarkChangedLocked();
  };
  const auto append = [&](Record record) {
    list.Append(std::move(record));
    MarkChangedLocked();
  };

  for (const Record& their : theirs) {
    const Record* before = Lookup(baseIndex, their.Name());
    if (before != nullptr && IsSame(*before, their)) continue;  // not theirs to say
    const int ours = list.Find(their.Name());
    if (ours < 0) {
      // New from them, or changed by them while this program deleted it:
      // keeping it loses nothing.
      append(their);
      ++counts.taken;
      continue;
    }
    if (IsSame(list[ours], their)) continue;
    if (before != nullptr && IsSame(list[ours], *before)) {
      replaceAt(ours, their);
      ++counts.taken;
      continue;
    }
    // Changed on both sides: the user decides, as for any record whose name is taken.
    ++counts.conflicts;
    const std::string name = their.Name();
    const TakenNameAnswer answer =
        prompter_ == nullptr
            ? TakenNameAnswer::kKeep
            : AskAboutTakenName(lock, kIsRoute ? kReplaceRouteText : kReplaceWaypointText,
                                kIsRoute ? kRenameRouteText : kRenameWaypointText, name);
    if (answer == TakenNameAnswer::kReplace) {
      const int stored = list.Find(name);
      if (stored >= 0) {
        replaceAt(stored, their);
      } else {
        append(their);
      }
      ++counts.taken;
    } else if (answer == TakenNameAnswer::kRename) {
      Record renamed = their;
      renamed.SetName(TakeGeneratedNameLocked(kIsRoute ? ItemKind::kRoute : ItemKind::kWaypoint));
      append(std::move(renamed));
      ++counts.taken;
    }
  }

  // Records they deleted go too, unless this program changed them since.
  for (const Record& gone : base) {
    if (Lookup(theirIndex, gone.Name()) != nullptr) continue;
    const int ours = list.Find(gone.Name());
    if (ours < 0 || !IsSame(list[ours], gone)) continue;
    EraseLocked(list, ours, true);
    MarkChangedLocked();
    ++counts.removed;
  }
}

NavigationDatabase::ReconcileCounts NavigationDatabase::TakeChangesOfOthers(
    const DatabaseContents& base, const DatabaseContents& theirs) {
  ReconcileCounts counts;
  std::unique_lock lock(mutex_);
  TakeChangesLocked(lock, waypoints_, base.waypoints, theirs.waypoints, counts);
  TakeChangesLocked(lock, routes_, base.routes, theirs.routes, counts);
  return counts;
}

}  // namespace orv
