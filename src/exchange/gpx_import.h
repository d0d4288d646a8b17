#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "exchange/gpx_reader.h"
#include "exchange/import_progress.h"
#include "exchange/import_shared.h"
#include "exchange/imported_names.h"
#include "exchange/imported_waypoint_index.h"
#include "exchange/text_encoding.h"
#include "platform/prompter.h"

namespace orv {

class Navigator;
class NavigationDatabase;
class TrackFileReader;

// A failure without a line: "%1" the file, "%2" what went wrong.
inline constexpr std::string_view kGpxFileProblemText = "%1: %2";
// After the listed problems of a file, when it has more.
inline constexpr std::string_view kGpxMoreProblemsText = "... and %1 more";
inline constexpr std::string_view kGpxSkippedText =
    "These elements were skipped; the rest of the file is imported.";
// Problems listed in the message; the rest are counted.
inline constexpr size_t kGpxListedProblems = 10;

// The Recorded track's points for the trkpt elements of a file, made one
// after the other in file order.
//
// A point keeps the file's time; a point without one takes the second after
// the point before it, points before the first timed one count back from it,
// and in a file without any time the points are dated as an imported line
// is (kImportedLineFirstSecond on, a second apart). Without a speed in the
// file a point's speed is the distance from the point before it over the
// time between them, without a course its course is the direction from that
// point; such estimates are not marked known (TrackPoint::SpeedKnown). An
// elevation the file does not give stays unknown.
class GpxFixMaker {
 public:
  explicit GpxFixMaker(const std::vector<GpxTrackPoint>& points);
  // Point i; called for 0, 1, 2, ... in turn.
  TrackPoint Make(size_t i);

 private:
  const std::vector<GpxTrackPoint>& points_;
  int64_t previousSecond_ = 0;
  double previousSpeed_ = 0.0;
  double previousCourse_ = 0.0;
};

// Brings a GPX file into the program. The whole file is read and checked
// before anything changes: a file that is not XML, or not GPX, changes
// nothing and its message names the file and the line. Elements with bad
// content (a trkpt, wpt or rtept without a usable position, a trkpt whose
// time, ele, speed, course or geoidheight cannot be read) are left out, and
// all of them are named in one message before the rest is applied.
//
// The trkpt elements of every trk and trkseg, joined in order, replace the
// Recorded track (GpxFixMaker); a file without any leaves it alone. wpt
// elements become waypoints and rte elements routes of the navigation
// database, merged with its questions (MergeMode::kAsk); a route point whose
// name no stored waypoint has becomes a waypoint first. Names that the cut
// to 40 bytes would make the same are kept apart (ImportedNames); the items
// stored under such a name are named in one message at the end. Unnamed
// points are named as KML points are (past the 10,000th the name of the waypoint an
// earlier import of the file stored at that position with that
// description, if any), unnamed routes after the file. Messages go through
// the prompter with the caption "Irreparable Error".
//
// A cancelled import (ImportProgress) stops between two records with
// kCancelled: what was applied before stays, a route cut short is not stored.
class GpxImport {
 public:
  // Without a database only the track is applied; waypoints and routes are
  // still read and checked.
  GpxImport(Navigator& navigator, NavigationDatabase* database, Prompter& prompter);

  // Stopped before the Recorded track is replaced, when given.
  void SetTrackFileReader(TrackFileReader* reader) { trackFileReader_ = reader; }
  // Counts the records applied and is asked whether to stop; not owned.
  void SetProgress(ImportProgress* progress) { progress_ = progress; }

  ImportReport Import(const std::string& path);
  // The same from bytes already read; `path` names the file in messages and
  // is the records' source.
  ImportReport ImportBytes(std::string_view bytes, const std::string& path);

 private:
  ImportReport ImportDecoded(DecodedDocument decoded, const std::string& path);
  void ShowProblems(const GpxContent& content, const std::string& path);
  void StoreWaypoints(const GpxContent& content, const std::string& path, ImportReport& report);
  void StoreRoutes(const GpxContent& content, const std::string& path, ImportReport& report);
  // The stored waypoint's name, or nothing when the merge dropped it.
  std::optional<std::string> StoreWaypoint(const GpxWaypoint& point, std::string name,
                                           const std::string& path);
  // Notes in `report` an item stored under a name of its own, once per kind.
  void NoteRenamed(const ImportedName& named, const std::string& stored, bool route,
                   ImportReport& report);
  void ShowRenamed(const ImportReport& report);
  ImportReport Fail(ImportReport::Failure failure, std::string text);
  void Show(std::string text, PromptIcon icon);

  Navigator& navigator_;
  NavigationDatabase* database_;
  Prompter& prompter_;
  TrackFileReader* trackFileReader_ = nullptr;
  ImportProgress ownProgress_;  // neither told nor cancelled
  ImportProgress* progress_ = &ownProgress_;
  // Names given to unnamed points so far, and the prefix they take.
  size_t generatedNames_ = 0;
  std::string waypointPrefix_;
  // Stored waypoints that lend their names to unnamed points past the
  // 10,000th; only made for a file with that many unnamed points.
  std::optional<ImportedWaypointIndex> storedNames_;
  // The names of the file's waypoints (wpt and rtept) and of its routes.
  ImportedNames waypointNames_;
  ImportedNames routeNames_;
  // The file's names already noted as renamed, by kind.
  std::unordered_set<std::string> renamedWaypoints_;
  std::unordered_set<std::string> renamedRoutes_;
};

}  // namespace orv
