// Any text as the clipboard of "Paste entire Position" (ParseEntirePosition,
// the core the dialogs call). Invariants: a parsed position is finite and on
// the globe; the coordinate edit controls take it in every style, as the
// paste relies on; "Copy entire Position" of it parses back to the same
// value within the four decimals of a minute it writes, and that text is
// stable under a second copy and paste; the Mark Position form of the
// controls ("Copy shown Position") parses back to what they show.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "nav/coordinate_format.h"

namespace {

using namespace orv;

using orv::fuzz::Check;

bool OnTheGlobe(const PastedPosition& position) {
  return std::isfinite(position.latitude) && std::isfinite(position.longitude) &&
         std::fabs(position.latitude) <= 90.0 && std::fabs(position.longitude) <= 180.0;
}

bool Near(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance;
}

// Half a unit of the last written digit, and a little for the binary
// fractions on the way.
constexpr double kSlack = 1e-12;
constexpr double kCopyTolerance = 0.00005 / 60.0 + kSlack;

double StyleTolerance(const CoordinateEdit& edit) {
  switch (edit.Style()) {
    case CoordinateStyle::kTraditional:
      return ((edit.Flags() & kCoordinateDecimalSeconds) ? 0.0005 : 0.5) / 3600.0 + kSlack;
    case CoordinateStyle::kDecimalMinutes:
      return 0.00005 / 60.0 + kSlack;
    case CoordinateStyle::kDecimalDegrees:
      break;
  }
  return 0.000000005 + kSlack;
}

constexpr uint32_t kStyles[] = {kCoordinateTraditional,
                                kCoordinateTraditional | kCoordinateDecimalSeconds,
                                kCoordinateDecimalMinutes, kCoordinateDecimalDegrees};
// Every way the controls may show the hemisphere and pad their fields.
constexpr uint32_t kLooks[] = {0, kCoordinateHemisphereLetters,
                               kCoordinateHemisphereLetters | kCoordinateLeadingZeros,
                               kCoordinateHemisphereLetters | kCoordinateHemisphereLast,
                               kCoordinateLeadingZeros | kCoordinateHemisphereLast};

void CheckShownForms(const PastedPosition& position) {
  for (uint32_t style : kStyles) {
    for (uint32_t look : kLooks) {
      CoordinateEdit latitude(CoordinateAxis::kLatitude, style | look);
      CoordinateEdit longitude(CoordinateAxis::kLongitude, style | look);
      Check(latitude.SetDegrees(position.latitude), "the latitude control refuses a pasted value");
      Check(longitude.SetDegrees(position.longitude),
            "the longitude control refuses a pasted value");
      Check(Near(latitude.Degrees(), position.latitude, StyleTolerance(latitude)) &&
                Near(longitude.Degrees(), position.longitude, StyleTolerance(longitude)),
            "a control holds another value than it was given");
      const std::optional<PastedPosition> shown =
          ParseEntirePosition(EntirePositionText(latitude, longitude));
      Check(shown.has_value(), "the shown position does not parse");
      Check(Near(shown->latitude, latitude.Degrees(), kSlack) &&
                Near(shown->longitude, longitude.Degrees(), kSlack),
            "the shown position parses to another value");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<PastedPosition> position = ParseEntirePosition(text);
  if (!position) return 0;
  Check(OnTheGlobe(*position), "a pasted position off the globe");

  const std::string copied = EntirePositionText(position->latitude, position->longitude);
  const std::optional<PastedPosition> again = ParseEntirePosition(copied);
  Check(again.has_value(), "the copied position does not parse");
  Check(Near(again->latitude, position->latitude, kCopyTolerance) &&
            Near(again->longitude, position->longitude, kCopyTolerance),
        "the copied position parses to another value");
  Check(EntirePositionText(again->latitude, again->longitude) == copied,
        "copying the pasted copy changes the text");

  CheckShownForms(*position);
  return 0;
}
