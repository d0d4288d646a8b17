#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/track.h"
#include "exchange/kml_track_save.h"

namespace orv {

class Prompter;
struct DatabaseContents;

inline constexpr std::string_view kGpxNamespace = "http://www.topografix.com/GPX/1/1";
inline constexpr std::string_view kGpxSchemaLocation =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
// GPX 1.1 has no speed or course of its own: a track point carries them in
// this extension, which other programs read too.
inline constexpr std::string_view kTrackPointExtensionNamespace =
    "http://www.garmin.com/xmlschemas/TrackPointExtension/v2";
inline constexpr std::string_view kTrackPointExtensionSchemaLocation =
    "http://www.garmin.com/xmlschemas/TrackPointExtension/v2 "
    "https://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd";
// What only this program records of a track point: the seconds of motion
// folded into it (TrackPoint::FoldedMovingSeconds), without which a track
// read back would have a shorter moving time.
inline constexpr std::string_view kOrvelleExtensionNamespace =
    "https://orvelle.example.org/xmlschemas/gpx/v1";
// Fixed decimals, so that a document read back and written again is the same
// file: nine decimals of a degree are a tenth of a millimetre.
inline constexpr int kGpxCoordinateDecimals = 9;
// Elevations are written with the digits they have (the receiver's "278.161"
// stays so), but never more decimals than these: beyond them lies noise.
inline constexpr int kGpxMaxElevationDecimals = 9;
// The text gathered before it is handed on: large enough that a day's track
// is a few hundred writes, small enough to stay in the cache.
inline constexpr size_t kGpxBufferBytes = size_t{256} << 10;

// What one GPX 1.1 document holds; either part may be missing.
struct GpxWriteContent {
  // One trk named after the track (its name without any folder) with one
  // trkseg of every stored point: lat/lon, ele when the altitude is known
  // (the shortest text that reads back as the same value), time (UTC, "Z")
  // when the date is known, sat when the satellites in use are known, and
  // the speed (metres a second) and course the point knows in the track
  // point extension, written so that a reader takes back the very same
  // knots; and the folded seconds of motion, when there are any, in our own.
  // The extensions are declared on the root only with a track.
  const Track* track = nullptr;
  // Every waypoint as a wpt with name and desc (when it has one), then every
  // route as a rte of rtept in route order; entries whose waypoint is gone
  // are left out.
  const DatabaseContents* database = nullptr;
  std::string_view creator = kProgramTitle;
};

// Writes the document a piece at a time: `drain` gets the text gathered so far
// whenever it passes kGpxBufferBytes and once at the end, and returns 0 or the
// errno of its failure, which ends the writing with that errno. Texts of the
// track and the database are taken as UTF-8 where they are, else as 8-bit
// characters, as the database reads them. The track is read a batch of points
// at a time, so that its lock is never held while the text is handed on.
int WriteGpx(const GpxWriteContent& content, const std::function<int(std::string_view)>& drain);

// The whole document in memory.
std::string GpxDocumentOf(const Track* track, const DatabaseContents* contents,
                          std::string_view creator = kProgramTitle);

// Writes the document to a temporary file beside `path`, renamed over it once
// complete and synced, so that a failure leaves an existing file intact and
// nothing behind. A failure is reported as a system error naming the system's
// reason (kFileFailed); on success the confirmation of the KML save is shown
// when `confirm` is set.
TrackSaveOutcome SaveGpx(const std::string& path, const GpxWriteContent& content,
                         Prompter& prompter, bool confirm = true);

}  // namespace orv
