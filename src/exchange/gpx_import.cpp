#include "exchange/gpx_import.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "app/navigator.h"
#include "app/track_file_reader.h"
#include "nav/geodesy.h"
#include "nav/navigation_database.h"
#include "platform/prompter.h"

namespace orv {
namespace {

// The line a decoded text ends on: where the decoding of a binary file stopped.
int32_t LastLine(std::u16string_view text) {
  int32_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
      ++line;
    }
  }
  return line;
}

}  // namespace

GpxFixMaker::GpxFixMaker(const std::vector<GpxTrackPoint>& points) : points_(points) {
  const auto timed = std::find_if(points.begin(), points.end(),
                                  [](const GpxTrackPoint& point) { return point.hasTime; });
  // The second the first point takes when it has no time of its own.
  previousSecond_ = timed == points.end() ? kImportedLineFirstSecond - 1
                                          : timed->secondsSinceEpoch - (timed - points.begin()) - 1;
}

TrackPoint GpxFixMaker::Make(size_t i) {
  const GpxTrackPoint& point = points_[i];
  const int64_t second = point.hasTime ? point.secondsSinceEpoch : previousSecond_ + 1;
  double speed = 0.0;
  double course = previousCourse_;
  if (i > 0) {
    const GpxTrackPoint& previous = points_[i - 1];
    const int64_t elapsed = second - previousSecond_;
    speed = elapsed > 0 ? GeoDistance(previous.latitude, previous.longitude, point.latitude,
                                      point.longitude) *
                              3600.0 / static_cast<double>(elapsed)
                        : previousSpeed_;
    const double azimuth =
        GeoAzimuth(previous.latitude, previous.longitude, point.latitude, point.longitude);
    if (azimuth >= 0.0) course = azimuth;
  }
  const bool speedGiven = point.speedKnots != GpxTrackPoint::kNotGiven;
  const bool courseGiven = point.courseDegrees != GpxTrackPoint::kNotGiven;
  if (speedGiven) speed = point.speedKnots;
  if (courseGiven) course = point.courseDegrees;

  LatLong position;
  position.SetDegrees(point.latitude, point.longitude);
  TrackPoint fix = ImportedLinePoint(position, second);
  // The file's own degrees, not the four decimals of minutes a played-in
  // sentence would carry: an exported track comes back as it was written.
  fix.SetPosition(position);
  // Unknown, not zero: the statistics carry the last known altitude on.
  fix.SetAltitudeMsl(point.elevation);
  if (point.geoidSeparation != GpxTrackPoint::kNotGiven) {
    fix.SetGeoidSeparation(point.geoidSeparation);
  }
  // A count the file does not give stays unknown rather than invented.
  fix.SetSatellitesInUse(point.satellites >= 0 ? point.satellites : -1);
  // What the file gives is the receiver's; the rest is estimated, and a
  // track written again leaves the estimates out.
  fix.SetFoldedMovingSeconds(point.foldedMovingSeconds);
  fix.SetEstimatedMotion(speed, course);
  if (speedGiven) fix.SetSpeedKnots(speed);
  if (courseGiven) fix.SetCourseDegrees(course);

  previousSecond_ = second;
  previousSpeed_ = speed;
  previousCourse_ = course;
  return fix;
}

GpxImport::GpxImport(Navigator& navigator, NavigationDatabase* database, Prompter& prompter)
    : navigator_(navigator), database_(database), prompter_(prompter) {}

void GpxImport::Show(std::string text, PromptIcon icon) {
  prompter_.Ask({std::move(text), kIrreparableErrorCaption, icon, PromptButtons::kOk, 0});
}

ImportReport GpxImport::Fail(ImportReport::Failure failure, std::string text) {
  Show(std::move(text), PromptIcon::kStop);
  ImportReport report;
  report.failure = failure;
  return report;
}

ImportReport GpxImport::Import(const std::string& path) {
  ImportReport::Failure failure = ImportReport::Failure::kNone;
  std::optional<DecodedDocument> decoded = ReadDocumentFile(path, failure);
  if (!decoded) {
    return Fail(failure, GpxMessage(kGpxFileProblemText,
                                    {path, failure == ImportReport::Failure::kOutOfMemory
                                               ? kImportOutOfMemoryText
                                               : kUnableToOpenFileText}));
  }
  return ImportDecoded(std::move(*decoded), path);
}

ImportReport GpxImport::ImportBytes(std::string_view bytes, const std::string& path) {
  DecodedDocument decoded;
  try {
    decoded = DecodeDocumentBytes(bytes);
  } catch (const std::bad_alloc&) {
    return Fail(ImportReport::Failure::kOutOfMemory,
                GpxMessage(kGpxFileProblemText, {path, kImportOutOfMemoryText}));
  }
  return ImportDecoded(std::move(decoded), path);
}

ImportReport GpxImport::ImportDecoded(DecodedDocument decoded, const std::string& path) {
  if (decoded.binary) {
    return Fail(ImportReport::Failure::kBinary,
                GpxMessage(kGpxProblemText,
                           {path, std::to_string(LastLine(decoded.text)), kBinaryContentText}));
  }
  GpxContent content;
  try {
    content = ReadGpxText(std::move(decoded.text));
  } catch (const std::bad_alloc&) {
    return Fail(ImportReport::Failure::kOutOfMemory,
                GpxMessage(kGpxFileProblemText, {path, kImportOutOfMemoryText}));
  }
  if (content.failure != GpxContent::Failure::kNone) {
    return Fail(content.failure == GpxContent::Failure::kNotXml ? ImportReport::Failure::kParse
                                                                : ImportReport::Failure::kNotGpx,
                GpxMessage(kGpxProblemText, {path, std::to_string(content.failureProblem.line),
                                             content.failureProblem.text}));
  }

  // Everything is read and checked: from here on the file is applied.
  ImportReport report;
  report.skipped = content.problemCount;
  report.pointCandidates = content.waypoints.size();
  report.routeCandidates = content.routes.size();
  report.linePoints = content.trackPoints.size();
  if (progress_->StopHere()) {
    report.failure = ImportReport::Failure::kCancelled;
    return report;
  }
  size_t points = content.waypoints.size();
  for (const GpxRoute& route : content.routes) points += route.points.size();
  progress_->Begin(content.trackPoints.size() + points);
  if (content.problemCount > 0) ShowProblems(content, path);
  if (!content.trackPoints.empty()) {
    GpxFixMaker maker(content.trackPoints);
    ReplaceRecordedTrack(
        {navigator_, trackFileReader_, prompter_, path, progress_}, content.trackPoints.size(),
        [&maker](size_t i) { return maker.Make(i); }, report);
    // The track keeps the name its file gives it, so that it is written back
    // under that name; the file it came from stays its path.
    if (!content.trackName.empty() && report.trackPoints > 0) {
      navigator_.Recorded().SetName(content.trackName);
    }
  }
  if (database_ != nullptr && !progress_->StopHere()) {
    waypointPrefix_ = ImportWaypointPrefix(FileNameOfPath(path));
    generatedNames_ = 0;
    // In the order the names are stored in.
    std::vector<std::string_view> waypointNames;
    std::vector<std::string_view> routeNames;
    waypointNames.reserve(points);
    for (const GpxWaypoint& point : content.waypoints) waypointNames.push_back(point.name);
    for (const GpxRoute& route : content.routes) {
      routeNames.push_back(route.name);
      for (const GpxWaypoint& point : route.points) waypointNames.push_back(point.name);
    }
    waypointNames_ = ImportedNames(waypointNames);
    routeNames_ = ImportedNames(routeNames);
    renamedWaypoints_.clear();
    renamedRoutes_.clear();
    // Taken before anything is merged, as a KML import does; only the
    // unnamed points past the 10,000th ask it.
    storedNames_.reset();
    if (waypointNames_.Unnamed() > kNumberedImportNames) storedNames_.emplace(*database_, path);
    StoreWaypoints(content, path, report);
    StoreRoutes(content, path, report);
    ShowRenamed(report);
  }
  // What was merged before the cancel stays, as a KML import keeps it.
  if (progress_->Stopped()) report.failure = ImportReport::Failure::kCancelled;
  return report;
}

void GpxImport::ShowProblems(const GpxContent& content, const std::string& path) {
  std::string text;
  const size_t listed = std::min(content.problems.size(), kGpxListedProblems);
  for (size_t i = 0; i < listed; ++i) {
    const GpxProblem& problem = content.problems[i];
    text += GpxMessage(kGpxProblemText, {path, std::to_string(problem.line), problem.text});
    text += '\n';
  }
  if (content.problemCount > listed) {
    text += GpxMessage(kGpxMoreProblemsText, {std::to_string(content.problemCount - listed)});
    text += '\n';
  }
  text += kGpxSkippedText;
  Show(std::move(text), PromptIcon::kExclamation);
}

std::optional<std::string> GpxImport::StoreWaypoint(const GpxWaypoint& point, std::string name,
                                                    const std::string& path) {
  LatLong position;
  position.SetDegrees(point.latitude, point.longitude);
  if (name.empty()) {
    // A random name would differ on every import of the file.
    std::optional<std::string> stored;
    if (generatedNames_ >= kNumberedImportNames && storedNames_) {
      stored = storedNames_->Take(position, point.description);
    }
    name = stored ? std::move(*stored) : ImportWaypointName(waypointPrefix_, generatedNames_);
    ++generatedNames_;
  }
  Waypoint waypoint(name, position, point.description);
  // It may be stored under another name than the one asked for.
  std::string stored;
  if (database_->MergeWaypoint(std::move(waypoint), path, MergeMode::kAsk, &stored) ==
      MergeOutcome::kDropped) {
    return std::nullopt;
  }
  return stored;
}

void GpxImport::NoteRenamed(const ImportedName& named, const std::string& stored, bool route,
                            ImportReport& report) {
  // A rename the user chose when asked about a taken name is no cut.
  if (named.original.empty() || stored != named.name) return;
  if (!(route ? renamedRoutes_ : renamedWaypoints_).insert(named.original).second) return;
  (route ? report.renamedRoutes : report.renamedWaypoints).emplace_back(named.original, stored);
}

void GpxImport::ShowRenamed(const ImportReport& report) {
  std::string text;
  size_t count = 0;
  for (const auto* renamed : {&report.renamedWaypoints, &report.renamedRoutes}) {
    for (const auto& [original, stored] : *renamed) {
      if (count++ < kGpxListedProblems) {
        text += GpxMessage(kNameKeptShortText, {original, stored});
        text += '\n';
      }
    }
  }
  if (count == 0) return;
  if (count > kGpxListedProblems) {
    text += GpxMessage(kGpxMoreProblemsText, {std::to_string(count - kGpxListedProblems)});
    text += '\n';
  }
  text.pop_back();
  prompter_.Ask({std::move(text), std::string(kNameKeptShortCaption), PromptIcon::kExclamation,
                 PromptButtons::kOk, 0});
}

void GpxImport::StoreWaypoints(const GpxContent& content, const std::string& path,
                               ImportReport& report) {
  for (const GpxWaypoint& point : content.waypoints) {
    if (progress_->StopHere()) return;
    progress_->Advance();
    const ImportedName named = waypointNames_.NameFor(point.name);
    if (std::optional<std::string> stored = StoreWaypoint(point, named.name, path)) {
      NoteRenamed(named, *stored, false, report);
      report.waypoints.push_back(std::move(*stored));
    }
  }
}

void GpxImport::StoreRoutes(const GpxContent& content, const std::string& path,
                            ImportReport& report) {
  const std::string fileRouteName = ImportRouteName(FileNameOfPath(path));
  size_t unnamedRoutes = 0;
  for (const GpxRoute& route : content.routes) {
    std::vector<std::string> names;
    for (const GpxWaypoint& point : route.points) {
      // A route cut short is not stored: it would pass for the file's.
      if (progress_->StopHere()) return;
      progress_->Advance();
      const ImportedName named = waypointNames_.NameFor(point.name);
      // A route point names a waypoint: a stored one of that name is the one meant.
      if (!named.name.empty() && database_->HasWaypoint(named.name)) {
        names.push_back(named.name);
        continue;
      }
      if (std::optional<std::string> stored = StoreWaypoint(point, named.name, path)) {
        NoteRenamed(named, *stored, false, report);
        report.waypoints.push_back(*stored);
        names.push_back(std::move(*stored));
      }
    }
    if (names.empty()) continue;
    const ImportedName named = routeNames_.NameFor(route.name);
    std::string routeName = named.name;
    if (routeName.empty()) {
      routeName = unnamedRoutes == 0 ? fileRouteName
                                     : fileRouteName + "_" + std::to_string(unnamedRoutes + 1);
      ++unnamedRoutes;
    }
    if (database_->MergeRoute(Route(routeName, std::move(names)), path, MergeMode::kAsk) ==
        MergeOutcome::kDropped) {
      continue;
    }
    if (const std::optional<Route> stored = database_->RouteAt(database_->LastUsedRoute())) {
      NoteRenamed(named, stored->Name(), true, report);
      report.routes.push_back(stored->Name());
    }
  }
}

}  // namespace orv
