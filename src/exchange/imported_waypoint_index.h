#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nmea/lat_long.h"

namespace orv {

class NavigationDatabase;

// The stored waypoints an import of a file may meet again, by position (as
// the database file writes it) and description. Points past the 10,000th of
// a file get random names; without this a second import of the same file
// would store every one of them again under new letters. A point that finds
// its stored waypoint takes that name, so that the merge sees the same name
// at the same position and keeps one waypoint.
//
// Only waypoints of the same file count, or those read back from the
// database file, which does not keep where a record came from. Built once
// per import: a lookup costs no scan.
class ImportedWaypointIndex {
 public:
  ImportedWaypointIndex(const NavigationDatabase& database, std::string_view path);

  // The name of a stored waypoint at `position` with `description` (the
  // file's text, fitted here as a waypoint keeps it). Each stored waypoint
  // is given out once, so that a file holding the same point twice keeps both.
  std::optional<std::string> Take(const LatLong& position, std::string_view description);

 private:
  struct Entry {
    std::string key;
    std::string name;
    bool taken = false;
  };

  static std::string KeyOf(const LatLong& position, std::string_view description);
  std::optional<std::string> TakeEntry(uint32_t at);

  // In list order: a file imported again meets its points in the order the
  // last import stored them, which `next_` follows without a hashed lookup
  // (a lookup per point into a table of a hundred thousand leaves the caches).
  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, std::vector<uint32_t>> byKey_;
  size_t next_ = 0;
};

}  // namespace orv
