#include "app/scale_bar.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orv {
namespace {

constexpr double kMetresPerNauticalMile = kKilometersPerNauticalMile * 1000.0;
constexpr double kMetresPerStatuteMile = kMetresPerNauticalMile / kStatuteMilesPerNauticalMile;
constexpr double kMetresPerFoot = 1.0 / kFeetPerMetre;
// A room of exactly 200 m must give the 200 m bar, not 100 m after rounding error.
constexpr double kRoundingSlack = 1e-9;

struct RoundLength {
  double value;  // in the unit
  int decimals;  // for the label
};

// The largest 1, 2 or 5 times 10^n not above `limit` (a positive number).
RoundLength LargestRoundBelow(double limit) {
  const double slack_limit = limit * (1.0 + kRoundingSlack);
  const int exponent = static_cast<int>(std::floor(std::log10(slack_limit)));
  const double power = std::pow(10.0, exponent);
  const double mantissa = slack_limit / power;
  const double step = mantissa >= 5.0 ? 5.0 : mantissa >= 2.0 ? 2.0 : 1.0;
  return {step * power, std::max(0, -exponent)};
}

ScaleBar Bar(RoundLength length, double metres_per_unit, std::string_view unit,
             double metres_per_pixel, double max_pixels) {
  ScaleBar bar;
  bar.metres = length.value * metres_per_unit;
  // The slack can put the bar a hair over the room; never draw past it.
  bar.pixels = std::min(bar.metres / metres_per_pixel, max_pixels);
  bar.label = FixedText(length.value, length.decimals);
  bar.label += ' ';
  bar.label += unit;
  return bar;
}

}  // namespace

ScaleBar MakeScaleBar(double metres_per_pixel, DistanceUnits units, double max_pixels) {
  if (!(metres_per_pixel > 0.0) || !(max_pixels > 0.0) || !std::isfinite(metres_per_pixel) ||
      !std::isfinite(max_pixels)) {
    return {};
  }
  const double room_metres = metres_per_pixel * max_pixels;
  if (!std::isfinite(room_metres)) return {};

  if (units == DistanceUnits::kKilometers) {
    const double room_km = room_metres / 1000.0;
    if (room_km * (1.0 + kRoundingSlack) >= 1.0) {
      return Bar(LargestRoundBelow(room_km), 1000.0, "km", metres_per_pixel, max_pixels);
    }
    return Bar(LargestRoundBelow(room_metres), 1.0, "m", metres_per_pixel, max_pixels);
  }

  // An unknown enumerator value (a damaged setting) shows nautical miles, as the other
  // unit texts do.
  const bool statute = units == DistanceUnits::kStatuteMiles;
  const double metres_per_mile = statute ? kMetresPerStatuteMile : kMetresPerNauticalMile;
  const std::string_view mile_unit = statute ? "mi" : "nmi";
  const double room_miles = room_metres / metres_per_mile;
  const double slack_miles = room_miles * (1.0 + kRoundingSlack);
  if (slack_miles >= 1.0) {
    return Bar(LargestRoundBelow(room_miles), metres_per_mile, mile_unit, metres_per_pixel,
               max_pixels);
  }
  if (slack_miles >= 0.5) {
    return Bar({0.5, 1}, metres_per_mile, mile_unit, metres_per_pixel, max_pixels);
  }
  return Bar(LargestRoundBelow(room_metres / kMetresPerFoot), kMetresPerFoot, "ft",
             metres_per_pixel, max_pixels);
}

}  // namespace orv
