// The GPX reader and import over any bytes. Invariants: every position read
// or imported is finite and on the globe, and an import that fails leaves
// the Recorded track and the navigation database as they were.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/navigator.h"
#include "exchange/file_import.h"
#include "exchange/gpx_import.h"
#include "exchange/gpx_reader.h"
#include "exchange/text_encoding.h"
#include "fuzz_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

namespace {

using namespace orv;

using orv::fuzz::Check;

// NaN fails the finiteness test, and the bounds are inclusive, so exactly 90 or -180 degrees still
// passes.
bool OnTheGlobe(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
         std::fabs(longitude) <= 180.0;
}

// Needs both the LatLong's own validity and finite degrees on the globe; either alone does not
// satisfy it.
bool IsGoodPosition(const LatLong& position) {
  return position.IsValid() && OnTheGlobe(position.LatitudeDegrees(), position.LongitudeDegrees());
}

// Finite, or the mark of a value the file did not give.
bool IsKnownOrNotGiven(double value) {
  // The not-given mark is matched by equality before the finiteness test, so it passes whatever
  // its value.
  return value == GpxTrackPoint::kNotGiven || std::isfinite(value);
}

void CheckContent(const GpxContent& content) {
  for (const GpxTrackPoint& point : content.trackPoints) {
    Check(OnTheGlobe(point.latitude, point.longitude), "a trkpt read off the globe");
    Check(IsKnownOrNotGiven(point.elevation), "an ele that is no number");
    Check(IsKnownOrNotGiven(point.speedKnots) && point.speedKnots >= 0.0, "a bad speed");
    Check(IsKnownOrNotGiven(point.courseDegrees), "a course that is no number");
  }
  for (const GpxWaypoint& point : content.waypoints) {
    Check(OnTheGlobe(point.latitude, point.longitude), "a wpt read off the globe");
  }
  for (const GpxRoute& route : content.routes) {
    Check(!route.points.empty(), "a route without points");
    for (const GpxWaypoint& point : route.points) {
      Check(OnTheGlobe(point.latitude, point.longitude), "an rtept read off the globe");
    }
  }
  // Kept problems are capped at kMaxKeptProblems while problemCount counts every one, so the kept
  // list never outgrows either.
  Check(content.problems.size() <= content.problemCount &&
            content.problems.size() <= GpxContent::kMaxKeptProblems,
        "more problems kept than counted");
  for (const GpxProblem& problem : content.problems) Check(problem.line >= 1, "a line before 1");
  // A read that failed must hold no elements at all and still name a failure line from 1 on.
  if (content.failure != GpxContent::Failure::kNone) {
    Check(content.trackPoints.empty() && content.waypoints.empty() && content.routes.empty(),
          "a failed read kept elements");
    Check(content.failureProblem.line >= 1, "a failure before line 1");
  }
}

// What a failed import must leave alone.
struct Before {
  int32_t points;
  // Fix times as text to the second, so a track with the same count but other points still shows
  // as changed.
  std::vector<std::string> pointTimes;
  std::string trackName;
  std::string trackPath;
  int waypoints;
  int routes;
  // The database's change counter catches edits that leave the waypoint and route counts as they
  // were.
  uint64_t changes;
};

std::vector<std::string> PointTimes(const Track& track) {
  std::vector<std::string> times;
  // Visits every point from 0 up to PointCount.
  track.ForEachPoint(0, track.PointCount(), [&times](int32_t, const TrackPoint& point) {
    times.push_back(point.GetFixTime().Format("%Y-%m-%d %H:%M:%S"));
  });
  return times;
}

Before Take(const Navigator& navigator, const NavigationDatabase& database) {
  const Track& track = navigator.Recorded();
  return {track.PointCount(),       PointTimes(track),     track.Name(),          track.FilePath(),
          database.WaypointCount(), database.RouteCount(), database.ChangeCount()};
}

// Three fixes one second apart at 48.000, 48.001 and 48.002 N, 11 E, a named track, a waypoint and
// a route through it, so a failed import has state it could disturb.
void SeedProgram(Navigator& navigator, NavigationDatabase& database) {
  std::vector<TrackPoint> fixes;
  for (int i = 0; i < 3; ++i) {
    LatLong position;
    position.SetDegrees(48.0 + 0.001 * i, 11.0);
    fixes.push_back(ImportedLinePoint(position, 1700000000 + i));
  }
  int error = 0;
  navigator.Recorded().AppendPoints(fixes, error);
  navigator.Recorded().SetName("before.txt");
  navigator.Recorded().SetFilePath("/before.txt");
  LatLong home;
  home.SetDegrees(48.1, 11.5);
  database.AppendWaypoint(Waypoint("HOME", home));
  database.AppendRoute(Route("TOUR", {"HOME"}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The reader is checked on its own first, on the decoded text, apart from any import.
  CheckContent(ReadGpxText(DecodeDocumentBytes(bytes).text));

  Navigator navigator;
  NavigationDatabase database;
  ScriptedPrompter prompter;
  // With the prompter on the database, messages from either side land in prompter.Asked().
  database.SetPrompter(&prompter);
  SeedProgram(navigator, database);
  // Taken after seeding and before the import, so every later comparison is against the seeded
  // state.
  const Before before = Take(navigator, database);

  GpxImport gpx(navigator, &database, prompter);
  const ImportReport report = gpx.ImportBytes(bytes, "/fuzz/input.gpx");
  const Track& track = navigator.Recorded();
  // The track may only be replaced by an import that succeeds and brings line points; otherwise
  // count, times, name and path must all match the snapshot.
  if (!report.Ok() || report.linePoints == 0) {
    Check(track.PointCount() == before.points && PointTimes(track) == before.pointTimes &&
              track.Name() == before.trackName && track.FilePath() == before.trackPath,
          "the track changed without track points to replace it");
  }
  if (!report.Ok()) {
    // Every failed import must have shown the user at least one message.
    Check(!prompter.Asked().empty(), "a failure without a message");
    Check(database.WaypointCount() == before.waypoints && database.RouteCount() == before.routes &&
              database.ChangeCount() == before.changes,
          "a failed import changed the database");
    return 0;
  }
  // On success every point now in the track, seeded or imported, is checked; an altitude may be
  // kUnknown instead of finite.
  track.ForEachPoint(0, track.PointCount(), [](int32_t, const TrackPoint& point) {
    Check(IsGoodPosition(point.Position()), "a track point off the globe");
    Check(point.AltitudeMsl() == TrackPoint::kUnknown || std::isfinite(point.AltitudeMsl()),
          "an altitude that is no number");
    Check(std::isfinite(point.SpeedKnots()) && point.SpeedKnots() >= 0.0, "a bad speed");
  });
  for (int i = 0; i < database.WaypointCount(); ++i) {
    Check(IsGoodPosition(database.WaypointAt(i)->Position()), "a waypoint off the globe");
  }
  return 0;
}
