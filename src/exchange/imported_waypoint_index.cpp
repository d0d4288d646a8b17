#include "exchange/imported_waypoint_index.h"

#include "nav/navigation_database.h"
#include "nav/waypoint.h"

namespace orv {

ImportedWaypointIndex::ImportedWaypointIndex(const NavigationDatabase& database,
                                             std::string_view path) {
  const std::string databasePath = database.DatabasePath();
  database.VisitWaypoints([&](const Waypoint& waypoint) {
    const std::string& place = waypoint.PlaceToStore();
    if (place != path && (databasePath.empty() || place != databasePath)) return;
    entries_.push_back({KeyOf(waypoint.Position(), waypoint.Description()), waypoint.Name()});
  });
}

std::optional<std::string> ImportedWaypointIndex::Take(const LatLong& position,
                                                       std::string_view description) {
  const std::string key = KeyOf(position, Waypoint::FitDescription(description));
  if (next_ < entries_.size() && !entries_[next_].taken && entries_[next_].key == key) {
    return TakeEntry(static_cast<uint32_t>(next_));
  }
  if (byKey_.empty() && !entries_.empty()) {
    // Built at the first point out of order: keys point into the entries,
    // which no longer move. Each key's entries are listed last first, so
    // that the next to give out is at the back.
    byKey_.reserve(entries_.size());
    for (size_t at = entries_.size(); at-- > 0;) {
      byKey_[entries_[at].key].push_back(static_cast<uint32_t>(at));
    }
  }
  const auto found = byKey_.find(key);
  if (found == byKey_.end()) return std::nullopt;
  // Entries the cursor gave out stay listed; they are dropped as met.
  std::vector<uint32_t>& list = found->second;
  while (!list.empty() && entries_[list.back()].taken) list.pop_back();
  if (list.empty()) return std::nullopt;
  const uint32_t at = list.back();
  list.pop_back();
  return TakeEntry(at);
}

std::optional<std::string> ImportedWaypointIndex::TakeEntry(uint32_t at) {
  Entry& entry = entries_[at];
  entry.taken = true;
  next_ = at + 1;
  return std::move(entry.name);
}

std::string ImportedWaypointIndex::KeyOf(const LatLong& position, std::string_view description) {
  // The text the database file holds: a waypoint read back from it has lost
  // the digits beyond it, one imported in this run has not.
  std::string key;
  position.AppendTo(key);
  // A kept description has no control characters: the line break cannot
  // be part of it.
  key += '\n';
  key += description;
  return key;
}

}  // namespace orv
