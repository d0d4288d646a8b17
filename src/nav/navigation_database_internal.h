#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// What the navigation database's source files share: the questions it asks
// and the index rules of its commands. Not for other callers.
namespace orv::navigation_database_internal {

// "%1" and "%2" stand for names.
inline constexpr std::string_view kReplaceWaypointText =
    "A waypoint whit the same name '%1' exists already!\n\nReplace?";
inline constexpr std::string_view kRenameWaypointText =
    "A waypoint whit the same name '%1' exists already!\n\nSave with an another name?";
inline constexpr std::string_view kReplaceRouteText =
    "A route whit the same name '%1' exists already!\n\nReplace?";
inline constexpr std::string_view kRenameRouteText =
    "A route whit the same name '%1' exists already!\n\nSave with an another name?";
inline constexpr std::string_view kDeleteWaypointText =
    "Are you sure you want to delete the '%1' waypoint from system?";
inline constexpr std::string_view kDeleteRouteText =
    "Are you sure you want to delete the '%1' route from system?";
inline constexpr std::string_view kDeleteRouteWaypointsText =
    "Are the waypoints of the '%1' route final to be deleted from system?";
inline constexpr std::string_view kDeleteRouteEntryText =
    "Are you sure you want to delete the '%1' waypoint from the '%2' route?";
inline constexpr std::string_view kDeleteEntryFromSystemText =
    "Are you sure you want final to delete the '%1' waypoint from system?";

// The text with "%1" replaced by `first` and "%2" by `second`.
inline std::string FillInNames(std::string_view text, std::string_view first,
                               std::string_view second = {}) {
  std::string out;
  out.reserve(text.size() + first.size() + second.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      out.append(text[i + 1] == '1' ? first : second);
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

inline bool InRange(int index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) < size;
}

// The entry to select once the entry at `removed` has gone.
inline int SelectionAfterRemoval(int removed, size_t remaining) {
  if (remaining == 0) return -1;
  return std::min(removed, static_cast<int>(remaining) - 1);
}

}  // namespace orv::navigation_database_internal
