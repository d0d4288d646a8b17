#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nmea/lat_long.h"

namespace orv {

// A tuple's position as read, in signed decimal degrees: a quarter of the
// size of a LatLong, which counts for a day of line points.
struct KmlCoordinate {
  double latitude = 0.0;
  double longitude = 0.0;

  LatLong Position() const;
};

// What can be wrong with a tuple, shown after the file and the line of its
// Placemark as GPX problems are (kGpxProblemText). Numbers that are no
// number or out of range take kGpxNotNumberText and kGpxOutOfRangeText with
// the owner "coordinates" and the field "longitude" or "latitude".
inline constexpr std::string_view kKmlNoCoordinatesText = "<%1> has no coordinates";
inline constexpr std::string_view kKmlNoLatitudeText = "<coordinates> \"%1\" has no latitude";
inline constexpr std::string_view kKmlTrackNoLatitudeText = "<gx:coord> \"%1\" has no latitude";

// A gx:coord as read: the position in signed decimal degrees and the
// altitude in metres, when it has one.
struct KmlTrackCoordinate {
  double latitude = 0.0;
  double longitude = 0.0;
  std::optional<double> altitude;
};

// One "lon,lat[,alt]" tuple of a KML coordinates text. Each of the two
// numbers may have white space around it; the altitude is not used and not
// read. Fails unless both are plain decimal numbers (an optional sign,
// digits with an optional fraction, an optional exponent: no hexadecimal,
// no "inf" or "nan", nothing after the number) inside the globe's ranges:
// a latitude within -90 to 90, a longitude within -180 to 180. On a failure
// `problem`, when given, is set to why, without the file and the line.
std::optional<KmlCoordinate> ParseCoordinateDegrees(std::u16string_view tuple,
                                                    std::string* problem = nullptr);
// The same as a position.
std::optional<LatLong> ParseCoordinateTuple(std::u16string_view tuple,
                                            std::string* problem = nullptr);

// The "lon lat [alt]" of a gx:coord: numbers as a tuple's, separated and
// surrounded by white space, the altitude any finite number. Numbers that
// are no number or out of range take kGpxNotNumberText and
// kGpxOutOfRangeText with the owner "gx:coord" and the field "longitude",
// "latitude" or "altitude"; a text of one number takes
// kKmlTrackNoLatitudeText.
std::optional<KmlTrackCoordinate> ParseTrackCoordinate(std::u16string_view text,
                                                       std::string* problem = nullptr);

// Told why a piece of a coordinates text is no tuple.
using CoordinateProblemFn = std::function<void(std::string problem)>;

// Cuts the text at blanks, tabs and line ends, as KML separates its tuples,
// and parses every piece; empty pieces between two separators are passed
// over. Appends each parsed tuple; `problem`, when given, is called for each
// piece that is none, in text order.
void ParseCoordinateList(std::u16string_view text, std::vector<KmlCoordinate>& out,
                         const CoordinateProblemFn& problem = {});

}  // namespace orv
