#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nmea/track_point.h"

namespace orv {

// The texts of what can be wrong in a GPX file. Each problem is shown after
// the file and the line as "%1: line %2: %3".
inline constexpr std::string_view kGpxProblemText = "%1: line %2: %3";
inline constexpr std::string_view kGpxNotXmlText = "not well-formed XML (%1)";
inline constexpr std::string_view kGpxNotGpxText = "not a GPX document (the top element is <%1>)";
inline constexpr std::string_view kGpxMissingAttributeText = "<%1> has no %2 attribute";
inline constexpr std::string_view kGpxNotNumberText = "<%1> %2 \"%3\" is not a number";
inline constexpr std::string_view kGpxOutOfRangeText = "<%1> %2 %3 is out of range (%4 to %5)";
inline constexpr std::string_view kGpxBadTimeText =
    "<%1> time \"%2\" is not a UTC date and time such as 2024-03-23T12:00:00Z from 1970 to "
    "9999, other than on 1999-01-01";

// GPX gives speeds in metres a second, the program keeps knots.
inline constexpr double kKnotsPerMetreSecond = 3600.0 / 1852.0;

// One trkpt as read: signed decimal degrees, and what the file gave besides.
struct GpxTrackPoint {
  static constexpr double kNotGiven = TrackPoint::kUnknown;

  double latitude = 0.0;
  double longitude = 0.0;
  double elevation = kNotGiven;        // metres
  double speedKnots = kNotGiven;       // <speed> (GPX 1.0 or an extension) is metres a second
  double courseDegrees = kNotGiven;    // true
  double geoidSeparation = kNotGiven;  // metres
  int64_t secondsSinceEpoch = 0;       // UTC, when hasTime; to the nearest second
  int32_t satellites = -1;
  int32_t foldedMovingSeconds = 0;  // our own extension (TrackPoint::FoldedMovingSeconds)
  bool hasTime = false;
};

// A wpt, or an rtept of a route.
struct GpxWaypoint {
  double latitude = 0.0;
  double longitude = 0.0;
  std::string name;         // UTF-8, blanks around it trimmed; empty when the file gave none
  std::string description;  // <desc>, else <cmt>; trimmed
};

struct GpxRoute {
  std::string name;  // trimmed; may be empty
  std::vector<GpxWaypoint> points;
};

struct GpxProblem {
  int32_t line = 0;  // 1-based
  std::string text;  // what is wrong, without the file and the line
};

// What a GPX document holds once every element has been checked. Only good
// elements are kept; each one left out is a problem.
struct GpxContent {
  // At most this many problems keep their text; the rest are only counted.
  static constexpr size_t kMaxKeptProblems = 100;

  // Every trkpt of every trkseg of every trk, in document order.
  std::vector<GpxTrackPoint> trackPoints;
  std::string trackName;  // the first trk's <name>, trimmed; empty when none
  std::vector<GpxWaypoint> waypoints;
  // Routes with at least one good point, and every route point has a position.
  std::vector<GpxRoute> routes;
  std::vector<GpxProblem> problems;  // the first kMaxKeptProblems, in document order
  size_t problemCount = 0;

  // Not XML, or not GPX: nothing at all was read; failureProblem says where and why.
  enum class Failure { kNone, kNotXml, kNotGpx };
  Failure failure = Failure::kNone;
  GpxProblem failureProblem;
};

// Reads a GPX 1.0 or 1.1 document. Element names are compared without their
// namespace prefix, so "gpx:trkpt" is a trkpt; elements the import does not
// use (metadata; in extensions, everything but a speed or course, as the
// track point extension has them under any prefix, and our own
// foldedMovingSeconds) are passed over.
// A point is left out as a whole when its lat or lon is missing, no number
// or outside the globe, or when its time, ele, speed, course or geoidheight
// cannot be read.
GpxContent ReadGpxText(std::u16string text);

// An xsd:dateTime as GPX writes it, "2024-03-23T12:00:00Z", with optional
// fractions of a second (to the nearest second) and an optional offset from
// UTC ("+02:00"; none means UTC). Years 1970 to 9999.
std::optional<int64_t> ParseGpxTime(std::u16string_view text);

// A decimal number with optional blanks around it and an optional exponent,
// read in the C number format whatever the process locale is; only finite
// values.
std::optional<double> ParseGpxNumber(std::u16string_view text);

// `pattern` with "%1", "%2", ... replaced by `values` in order.
std::string GpxMessage(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace orv
