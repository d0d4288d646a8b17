#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/import_progress.h"
#include "exchange/text_encoding.h"
#include "nmea/track_point.h"

// What the KML and the GPX imports share. The importer (file_import.h) picks the format, the
// format's reader parses, and these store: one direction, no way back into the importer.
namespace orv {

class Navigator;
class Prompter;
class TrackFileReader;

inline constexpr std::string_view kUnableToOpenFileText = "Unable to open file";
inline constexpr std::string_view kImportOutOfMemoryText = "Out of memory";
inline constexpr std::string_view kBinaryContentText =
    "Error converting file to string (may contain binary data)";
inline constexpr std::string_view kXmlParseFailedText = "Xml parse failed or empty document";

// Which reader a chosen file goes to, by its extension (after the last ".",
// any case): KML, KMZ and GPX are documents, everything else a track file.
enum class ImportFormat { kKml, kKmz, kGpx, kTrackFile };
ImportFormat ImportFormatOfPath(std::string_view path);

// The part of a path after its last "/".
std::string_view FileNameOfPath(std::string_view path);

// The least distance between two waypoints made from one file, in nautical
// miles, by "KindOfRouteGuidance": 1 Walk 20 m, 3 Flight 300 m, anything
// else Drive 50 m.
double ImportWaypointSpacing(int kindOfRouteGuidance);

// First 12 characters of the file name up to its first "."; the waypoint
// prefix is the first 6 of the same text.
std::string ImportRouteName(std::string_view fileName);
std::string ImportWaypointPrefix(std::string_view fileName);
// "<prefix>_0042" for index 42; 12 random letters from index 10000 on.
inline constexpr size_t kNumberedImportNames = 10000;
std::string ImportWaypointName(std::string_view prefix, size_t index);

// The day the points of an imported line are dated: 2008-01-01 12:00:00,
// one second apart.
inline constexpr int64_t kImportedLineFirstSecond = 1199188800;

// One point of an imported line as the Recorded track stores it: the
// position as a GGA and an RMC sentence of that second would carry it, no
// speed, twelve satellites.
TrackPoint ImportedLinePoint(const LatLong& position, int64_t secondsSinceEpoch);

struct ImportReport;

// Where an imported track goes: the Recorded track of `navigator`, after
// `reader` (when given) has stopped loading into it; the track is named
// after the file at `path`. `progress` (when given) counts the points and
// may stop the load between batches.
struct RecordedTrackTarget {
  Navigator& navigator;
  TrackFileReader* reader;
  Prompter& prompter;
  const std::string& path;
  ImportProgress* progress;
};

// Replaces the Recorded track with `count` points made by make(0), make(1),
// ... in that order, a batch at a time, and notes in `report` how many it
// kept. When a point cannot be stored, "Out of memory" is shown and the
// track keeps what it had stored by then; so it does when the import is
// cancelled.
void ReplaceRecordedTrack(const RecordedTrackTarget& target, size_t count,
                          const std::function<TrackPoint(size_t)>& make, ImportReport& report);

// How an import went.
struct ImportReport {
  enum class Failure {
    kNone,
    kArchive,          // the KMZ could not be read: no message
    kArchiveTooLarge,  // its document inflates beyond kMaxKmzEntryBytes: no message
    kOpen,             // "Unable to open file"
    kOutOfMemory,      // "Out of memory"
    kBinary,           // "Error converting file to string (may contain binary data)"
    kParse,            // "Xml parse failed or empty document"; for GPX the file, line and cause
    kNotGpx,           // the file, the line and the top element that is not gpx
    // Cancelled by the caller; stopped between two records. What was merged
    // before stays: no message.
    kCancelled,
  };
  Failure failure = Failure::kNone;
  size_t pointCandidates = 0;
  std::vector<std::string> waypoints;  // the names stored, in route order
  std::string routeName;
  bool routeStored = false;
  size_t linePoints = 0;    // tuples read from LineStrings
  int32_t trackPoints = 0;  // points the Recorded track kept of them
  bool trackOutOfMemory = false;
  // GPX: pointCandidates counts the wpt elements, waypoints every waypoint
  // stored (those of rtept elements without a stored waypoint after the wpt
  // ones) and linePoints the trkpt elements that passed the checks.
  size_t routeCandidates = 0;       // rte elements with a usable point
  std::vector<std::string> routes;  // the names stored
  // GPX: items stored under a name of their own because the cut to 40 bytes
  // would have made their name another item's of the file: (the file's
  // name, the name stored), in the order stored.
  std::vector<std::pair<std::string, std::string>> renamedWaypoints;
  std::vector<std::pair<std::string, std::string>> renamedRoutes;
  // Elements left out for bad content. KML: the Placemarks of Points and the
  // LineString tuples whose coordinates give no position, and LineStrings
  // without any (KmlContent::problems), none of them counted in
  // pointCandidates or linePoints.
  size_t skipped = 0;

  bool Ok() const { return failure == Failure::kNone; }
};

// Why a KMZ could not be read, for the caller to tell, since the importer
// says nothing of it: "<path>: not a readable KMZ archive" (truncated,
// damaged, not a zip at all) or "<path>: the KMZ document inflates to more
// than 512 MiB". Empty for every other outcome.
std::string UnreadableArchiveText(ImportReport::Failure failure, std::string_view path);

// The text of the document file at `path`, read a block at a time and
// decoded while the block is in the cache: the file is never held whole
// beside its text. A file that grows meanwhile, or a pipe, is read to its
// end. Nothing, with `failure` set to kOpen or kOutOfMemory, when it cannot
// be had; no message is shown.
std::optional<DecodedDocument> ReadDocumentFile(const std::string& path,
                                                ImportReport::Failure& failure);

}  // namespace orv
