#pragma once

#include <atomic>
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

namespace orv {

class Navigator;
class NavigationDatabase;
class Prompter;
class TrackFileReader;

inline constexpr std::string_view kOpenDialogTitle = "Open File";
inline constexpr std::string_view kOpenDialogFilter =
    "All Files (*.txt;*.kmz;*.kml;*.gpx)|*.txt;*.kmz;*.kml;*.gpx||";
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

// Brings a KML or KMZ document into the program: its Points become
// waypoints collected in a new route of the navigation database, its lines
// the Recorded track. Messages go through the prompter with the caption
// "Irreparable Error" and the stop icon; merges ask their questions there.
// Points and tuples with bad coordinates are left out, and all of them are
// named in one message, with the exclamation icon, before the rest is
// applied, as a GPX import names its skipped elements.
//
// A KMZ is inflated in memory, never onto the disk: the names stored in an
// archive are not trusted as paths. Its last entry is the document read.
class FileImporter {
 public:
  FileImporter(Navigator& navigator, NavigationDatabase& database, Prompter& prompter);

  // Stopped before the Recorded track is replaced, when given.
  void SetTrackFileReader(TrackFileReader* reader) { trackFileReader_ = reader; }
  void SetKindOfRouteGuidance(int kind) { kindOfRouteGuidance_ = kind; }
  void SetMaxArchiveEntryBytes(uint64_t bytes) { maxArchiveEntryBytes_ = bytes; }
  // Told now and then how many records are applied of how many; called on
  // the importing thread.
  void SetProgressCallback(ImportProgress::Callback callback) {
    progress_.SetCallback(std::move(callback));
  }
  // Checked between records: once set, the import stops at the next record
  // and reports kCancelled. Not owned; may be set from any thread.
  void SetCancelFlag(const std::atomic<bool>* cancel) { progress_.SetCancelFlag(cancel); }

  // The document at `path`, KMZ when its extension says so.
  ImportReport ImportKml(const std::string& path);
  // The same from bytes already read; `path` names the source of the records.
  ImportReport ImportKmlBytes(std::string_view bytes, const std::string& path);
  // A GPX file: its track becomes the Recorded track, its wpt waypoints and
  // its rte routes of the navigation database (exchange/gpx_import.h).
  ImportReport ImportGpx(const std::string& path);
  // Whichever of the two the extension of `path` names (GPX, else KML or KMZ).
  ImportReport ImportDocument(const std::string& path);

 private:
  ImportReport ImportDecoded(DecodedDocument decoded, const std::string& path);
  void CreateWaypoints(const std::string& path, const std::vector<struct KmlPointCandidate>& points,
                       ImportReport& report);
  void LoadLine(const std::string& path, const std::vector<struct KmlCoordinate>& points,
                ImportReport& report);
  ImportReport Cancelled(ImportReport report);
  void ShowSkipped(const std::vector<struct GpxProblem>& problems, size_t count,
                   const std::string& path);
  void Show(std::string_view text);

  Navigator& navigator_;
  NavigationDatabase& database_;
  Prompter& prompter_;
  TrackFileReader* trackFileReader_ = nullptr;
  int kindOfRouteGuidance_ = 2;
  uint64_t maxArchiveEntryBytes_;
  ImportProgress progress_;
};

}  // namespace orv
