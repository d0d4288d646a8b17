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
#include "exchange/import_shared.h"
#include "exchange/text_encoding.h"

namespace orv {

class Navigator;
class NavigationDatabase;
class Prompter;
class TrackFileReader;

inline constexpr std::string_view kOpenDialogTitle = "Open File";
inline constexpr std::string_view kOpenDialogFilter =
    "All Files (*.txt;*.kmz;*.kml;*.gpx)|*.txt;*.kmz;*.kml;*.gpx||";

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
