#pragma once

namespace orv {

enum class TargetKind : int { kNone = 0, kWaypoint = 1, kRoute = 2 };

// What guidance heads for: a waypoint or a route, by its index in its list.
// Kept apart from the database so that the lists it points into can keep it
// on its record as entries come and go.
struct ActiveTarget {
  TargetKind kind = TargetKind::kNone;
  int index = -1;
  friend bool operator==(const ActiveTarget&, const ActiveTarget&) = default;
};

}  // namespace orv
