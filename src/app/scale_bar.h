#pragma once

#include <string>

#include "app/display_units.h"

namespace orv {

// The map's scale bar: a round length that fits the room given.
struct ScaleBar {
  double metres = 0.0;  // the ground length the bar stands for
  double pixels = 0.0;  // its width on screen
  std::string label;    // e.g. "500 m", "2 km", "2000 ft", "0.5 mi", "1 nmi"

  bool Empty() const { return pixels <= 0.0; }
};

// The longest bar not wider than max_pixels, at metres_per_pixel on the view's centre
// latitude. Lengths are 1, 2 or 5 times a power of ten of the unit in the label, with one
// exception: half a statute or nautical mile is a length of its own, so the labels step
// from feet straight to miles without a "5000 ft" almost as long as a mile.
//   kilometres:     metres below 1 km (..., 200 m, 500 m), then 1 km, 2 km, 5 km, 10 km, ...
//   statute miles:  feet below half a mile (..., 1000 ft, 2000 ft), then 0.5 mi, 1 mi, ...
//   nautical miles: feet below half a mile (..., 1000 ft, 2000 ft), then 0.5 nmi, 1 nmi, ...
// Lengths below one metre or foot keep the decimals they need ("0.5 m"). A resolution or
// width that is not a positive finite number gives an empty bar.
ScaleBar MakeScaleBar(double metres_per_pixel, DistanceUnits units, double max_pixels);

}  // namespace orv
