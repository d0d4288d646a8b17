#include "exchange/imported_waypoint_index.h"

#include "nav/navigation_database.h"
#include "nav/waypoint.h"

namespace orv {

ImportedWaypointIndex::ImportedWaypointIndex(const NavigationDatabase& database,
                                             std::string_view path) {
  const std::string databasePath = database.DatabasePath();
  const DatabaseContents contents = database.Contents();
  // At most one key per stored waypoint: no rehash while an import of many
  // points fills it.
  names_.reserve(contents.waypoints.size());
  for (const Waypoint& waypoint : contents.waypoints) {
    const std::string& place = waypoint.PlaceToStore();
    if (place != path && (databasePath.empty() || place != databasePath)) continue;
    names_[KeyOf(waypoint.Position(), waypoint.Description())].push_back(waypoint.Name());
  }
}

std::optional<std::string> ImportedWaypointIndex::Take(const LatLong& position,
                                                       std::string_view description) {
  const auto found = names_.find(KeyOf(position, Waypoint::FitDescription(description)));
  if (found == names_.end() || found->second.empty()) return std::nullopt;
  std::string name = std::move(found->second.back());
  found->second.pop_back();
  return name;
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
