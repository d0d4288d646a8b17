#include "exchange/file_import.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "app/navigator.h"
#include "app/track_file_reader.h"
#include "exchange/document_text_decoder.h"
#include "exchange/gpx_import.h"
#include "exchange/imported_waypoint_index.h"
#include "exchange/kml_reader.h"
#include "exchange/kmz_archive.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_tree.h"
#include "nav/geodesy.h"
#include "nav/item_name.h"
#include "nav/navigation_database.h"
#include "nav/utf8_text.h"
#include "nmea/track_point.h"
#include "platform/large_buffer.h"
#include "platform/prompter.h"

namespace orv {
FileImporter::FileImporter(Navigator& navigator, NavigationDatabase& database, Prompter& prompter)
    : navigator_(navigator),
      database_(database),
      prompter_(prompter),
      maxArchiveEntryBytes_(kMaxKmzEntryBytes) {}

void FileImporter::Show(std::string_view text) {
  prompter_.Ask(
      {std::string(text), kIrreparableErrorCaption, PromptIcon::kStop, PromptButtons::kOk, 0});
}

ImportReport FileImporter::Cancelled(ImportReport report) {
  report.failure = ImportReport::Failure::kCancelled;
  return report;
}

ImportReport FileImporter::ImportKml(const std::string& path) {
  progress_.Restart();
  if (ImportFormatOfPath(path) == ImportFormat::kKmz) {
    KmzReadResult archive = ReadLastKmzEntry(path, maxArchiveEntryBytes_);
    if (!archive.entry) {
      ImportReport report;
      report.failure = archive.failure == KmzReadFailure::kTooLarge
                           ? ImportReport::Failure::kArchiveTooLarge
                           : ImportReport::Failure::kArchive;
      return report;
    }
    return ImportKmlBytes(archive.entry->content, path);
  }
  ImportReport report;
  std::optional<DecodedDocument> decoded = ReadDocumentFile(path, report.failure);
  if (!decoded) {
    Show(report.failure == ImportReport::Failure::kOutOfMemory ? kImportOutOfMemoryText
                                                               : kUnableToOpenFileText);
    return report;
  }
  return ImportDecoded(std::move(*decoded), path);
}

ImportReport FileImporter::ImportGpx(const std::string& path) {
  progress_.Restart();
  GpxImport gpx(navigator_, &database_, prompter_);
  gpx.SetTrackFileReader(trackFileReader_);
  gpx.SetProgress(&progress_);
  return gpx.Import(path);
}

ImportReport FileImporter::ImportDocument(const std::string& path) {
  return ImportFormatOfPath(path) == ImportFormat::kGpx ? ImportGpx(path) : ImportKml(path);
}

ImportReport FileImporter::ImportKmlBytes(std::string_view bytes, const std::string& path) {
  progress_.Restart();
  DecodedDocument decoded;
  try {
    decoded = DecodeDocumentBytes(bytes);
  } catch (const std::bad_alloc&) {
    Show(kImportOutOfMemoryText);
    ImportReport report;
    report.failure = ImportReport::Failure::kOutOfMemory;
    return report;
  }
  return ImportDecoded(std::move(decoded), path);
}

ImportReport FileImporter::ImportDecoded(DecodedDocument decoded, const std::string& path) {
  ImportReport report;
  KmlContent content;
  try {
    if (decoded.binary) {
      Show(kBinaryContentText);
      report.failure = ImportReport::Failure::kBinary;
      return report;
    }
    XmlTree tree;
    if (!tree.ParseText(std::move(decoded.text))) {
      Show(kXmlParseFailedText);
      report.failure = ImportReport::Failure::kParse;
      return report;
    }
    content = ReadKmlContent(tree);
  } catch (const std::bad_alloc&) {
    Show(kImportOutOfMemoryText);
    report.failure = ImportReport::Failure::kOutOfMemory;
    return report;
  }

  report.pointCandidates = content.points.size();
  // Of the gx:Tracks when there are any; the LineStrings are then not read.
  report.linePoints = content.linePoints.size() + content.trackPoints.size();
  report.skipped = content.problemCount;
  // Read and checked, nothing applied yet: a cancel here changes nothing.
  if (progress_.StopHere()) return Cancelled(std::move(report));
  progress_.Begin(content.points.size() + report.linePoints);
  if (content.problemCount > 0) ShowSkipped(content.problems, content.problemCount, path);
  if (!content.points.empty()) CreateWaypoints(path, content.points, report);
  // A cancelled import leaves the Recorded track alone when it has not
  // started on it, and stores no route: a route of part of the file would
  // pass for the whole of it.
  if (!content.trackPoints.empty() && !progress_.StopHere()) {
    // Timed points are made as a GPX file's are: its times, places and speeds.
    GpxFixMaker fixes(content.trackPoints);
    ReplaceRecordedTrack(
        {navigator_, trackFileReader_, prompter_, path, &progress_}, content.trackPoints.size(),
        [&fixes](size_t i) { return fixes.Make(i); }, report);
  } else if (!content.linePoints.empty() && !progress_.StopHere()) {
    LoadLine(path, content.linePoints, report);
  }
  if (!content.points.empty() && !progress_.StopHere()) {
    report.routeName = ImportRouteName(FileNameOfPath(path));
    Route route(report.routeName, report.waypoints);
    report.routeStored =
        database_.MergeRoute(std::move(route), path, MergeMode::kAsk) != MergeOutcome::kDropped;
  }
  // The waypoints merged before the cancel stay: each merge is complete and
  // may have replaced a stored record after the user's answer, which cannot
  // be taken back; the user sees what got in and can import again.
  if (progress_.Stopped()) return Cancelled(std::move(report));
  return report;
}

// As a GPX import shows its skipped elements: the first few each on the line
// of its Placemark, the count of the rest, and that the rest is imported.
void FileImporter::ShowSkipped(const std::vector<GpxProblem>& problems, size_t count,
                               const std::string& path) {
  std::string text;
  const size_t listed = std::min(problems.size(), kGpxListedProblems);
  for (size_t i = 0; i < listed; ++i) {
    text += GpxMessage(kGpxProblemText, {path, std::to_string(problems[i].line), problems[i].text});
    text += '\n';
  }
  if (count > listed) {
    text += GpxMessage(kGpxMoreProblemsText, {std::to_string(count - listed)});
    text += '\n';
  }
  text += kGpxSkippedText;
  prompter_.Ask(
      {std::move(text), kIrreparableErrorCaption, PromptIcon::kExclamation, PromptButtons::kOk, 0});
}

void FileImporter::CreateWaypoints(const std::string& path,
                                   const std::vector<KmlPointCandidate>& points,
                                   ImportReport& report) {
  const std::string prefix = ImportWaypointPrefix(FileNameOfPath(path));
  const double spacing = ImportWaypointSpacing(kindOfRouteGuidance_);
  // Taken before this import merges anything, so that a point past the
  // 10,000th never lands on a numbered waypoint of this very import.
  std::optional<ImportedWaypointIndex> stored;
  if (points.size() > kNumberedImportNames) stored.emplace(database_, path);
  const LatLong* previous = nullptr;
  for (size_t i = 0; i < points.size(); ++i) {
    if (progress_.StopHere()) return;
    progress_.Advance();
    const LatLong& position = points[i].position;
    if (previous != nullptr &&
        !(GeoDistance(previous->LatitudeDegrees(), previous->LongitudeDegrees(),
                      position.LatitudeDegrees(), position.LongitudeDegrees()) > spacing)) {
      continue;
    }
    // Numbered names come back the same on every import; random ones would
    // not, so the waypoint an earlier import stored for this point lends
    // its name.
    std::optional<std::string> name;
    if (stored) name = stored->Take(position, points[i].name);
    Waypoint waypoint(name ? *name : ImportWaypointName(prefix, i), position, points[i].name);
    // It may be stored under another name than the one asked for.
    std::string storedName;
    if (database_.MergeWaypoint(std::move(waypoint), path, MergeMode::kAsk, &storedName) ==
        MergeOutcome::kDropped) {
      return;
    }
    report.waypoints.push_back(std::move(storedName));
    previous = &position;
  }
}

void FileImporter::LoadLine(const std::string& path, const std::vector<KmlCoordinate>& points,
                            ImportReport& report) {
  ReplaceRecordedTrack(
      {navigator_, trackFileReader_, prompter_, path, &progress_}, points.size(),
      [&points](size_t i) {
        return ImportedLinePoint(points[i].Position(),
                                 kImportedLineFirstSecond + static_cast<int64_t>(i));
      },
      report);
}

}  // namespace orv
