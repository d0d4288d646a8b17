/*
 * Tests GPX import end to end. Track points become the navigator's recorded track through
 * GpxFixMaker, and waypoints and routes are merged into the NavigationDatabase by FileImporter,
 * with every question or notice captured by a ScriptedPrompter. Small helpers write the GPX text.
 * A fixture seeds a three-point track, the waypoint Peak and the route Old, all marked saved, so
 * each test can see exactly what an import changed. Parameterised suites cover how points without
 * a time are stamped, failures that must leave everything as it was, and how names are fitted. The
 * last test checks the reader against gpsbabel's GPX of a generated NMEA log and skips itself when
 * either tool is absent.
 */
#include "exchange/gpx_import.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "app/trip_statistics.h"
#include "exchange/file_import.h"
#include "exchange/gpx_reader.h"
#include "exchange/text_encoding.h"
#include "kml_test_support.h"
#include "nav/geodesy.h"
#include "nav/navigation_database.h"
#include "nmea/fix_time.h"
#include "platform/scripted_prompter.h"

namespace orv {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Callers pass only the children of the root, such as wpt, rte or trk elements. The declaration
// always names UTF-8, even where a test re-encodes the whole text as UTF-16, so that test shows
// that the byte order mark decides the encoding.
std::string Gpx(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
         std::string(body) + "</gpx>\n";
}

std::string Number(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Point("wpt", 1, 2) yields <wpt lat="1" lon="2"></wpt> and a newline. The newline puts each
// element on a line of its own, which the line numbers in the failure and skipped-element messages
// rely on.
std::string Point(std::string_view element, double lat, double lon, std::string_view inside = {}) {
  return "<" + std::string(element) + " lat=\"" + Number(lat) + "\" lon=\"" + Number(lon) + "\">" +
         std::string(inside) + "</" + std::string(element) + ">\n";
}

int64_t Seconds(int year, int month, int day, int hour, int minute, int second) {
  // Expected times go through the same FixTime conversion the importer uses, so UTC dates compare
  // as plain second counts.
  return FixTime::FromFields(year, month, day, hour, minute, second).SecondsSinceEpoch();
}

LatLong Degrees(double lat, double lon) {
  // Lets tests write positions as signed decimal degrees.
  LatLong position;
  position.SetDegrees(lat, lon);
  return position;
}

// An import into a program that already holds a track and a database.
struct GpxFixture {
  // Owns the recorded track, which a GPX import replaces only when the file has track points.
  Navigator navigator;
  NavigationDatabase database;
  // Records every prompt in order and answers from the scripted queue; with no scripted answer, a
  // prompt gets its default.
  ScriptedPrompter prompter;
  TempFolder folder;
  // Path of the file written by the latest Import, which the reports and messages quote.
  std::string path;

  GpxFixture() {
    // Routes the database's own questions, such as whether to replace a taken name, through the
    // same scripted prompter as the importer's notices.
    database.SetPrompter(&prompter);
    std::vector<TrackPoint> fixes;
    for (int i = 0; i < 3; ++i) {
      // Points are 0.001° of latitude (about 111 m) and one second apart, starting at 1700000000,
      // so they are easy to tell from any imported point.
      fixes.push_back(ImportedLinePoint(Degrees(10.0 + 0.001 * i, 20.0), 1700000000 + i));
    }
    int error = 0;
    navigator.Recorded().AppendPoints(fixes, error);
    // The name lets tests see whether an import replaced the track: a GPX track takes the name its
    // file gives.
    navigator.Recorded().SetName("before.txt");
    database.AppendWaypoint(Waypoint("Peak", Degrees(47.0, 8.0), "stored"));
    database.AppendRoute(Route("Old", {"Peak"}));
    // Marking the database saved lets a test prove, through IsSaved, that a track-only import left
    // the database untouched.
    database.SetSaved(true);
  }

  // The navigator and database persist across calls, so a second Import meets what the first one
  // stored; a new importer is made each time.
  ImportReport Import(const std::string& name, const std::string& bytes) {
    path = folder.File(name);
    WriteBytes(path, bytes);
    FileImporter importer(navigator, database, prompter);
    return importer.ImportGpx(path);
  }
  // Questions and notices alike, in the order they were shown.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const Prompt& p : prompter.Asked()) texts.push_back(p.text);
    return texts;
  }
  std::vector<std::string> WaypointNames() const {
    // Database order, which shows where a replaced entry ends up.
    std::vector<std::string> names;
    for (int i = 0; i < database.WaypointCount(); ++i)
      names.push_back(database.WaypointAt(i)->Name());
    return names;
  }
};

// The points sit in two trkseg elements, yet all three land in one recorded track in file order.
TEST(GpxImport, TrackPointsBecomeTheRecordedTrackWithTheFilesTimesAndElevations) {
  GpxFixture f;
  // About 22 m apart: every point is beyond the movement filter's 5 m.
  const ImportReport report = f.Import(
      "ride.gpx",
      Gpx("<trk><name>Ride</name><trkseg>" +
          Point("trkpt", 48.0, 11.0, "<ele>500.5</ele><time>2024-03-23T12:00:00Z</time>") +
          Point("trkpt", 48.0002, 11.0, "<ele>501</ele><time>2024-03-23T12:00:02Z</time>") +
          "</trkseg><trkseg>" +
          Point("trkpt", 48.0004, 11.0, "<ele>499</ele><time>2024-03-23T12:00:03Z</time>") +
          "</trkseg></trk>"));
  ASSERT_TRUE(report.Ok());
  EXPECT_EQ(report.linePoints, 3u);
  EXPECT_EQ(report.trackPoints, 3);
  EXPECT_TRUE(f.Messages().empty());
  const Track& track = f.navigator.Recorded();
  ASSERT_EQ(track.PointCount(), 3);
  // Seconds after 12:00:00 of each point, taken straight from the file's times.
  const int seconds[] = {0, 2, 3};
  const double altitudes[] = {500.5, 501, 499};
  for (int32_t i = 0; i < 3; ++i) {
    const TrackPoint point = track.PointAt(i);
    EXPECT_EQ(point.GetFixTime(), FixTime::FromFields(2024, 3, 23, 12, 0, seconds[i]));
    EXPECT_NEAR(point.Position().LatitudeDegrees(), 48.0 + 0.0002 * i, 1e-6);
    EXPECT_NEAR(point.Position().LongitudeDegrees(), 11.0, 1e-6);
    EXPECT_EQ(point.AltitudeMsl(), altitudes[i]);
    EXPECT_TRUE(point.Complete());
  }
  EXPECT_EQ(track.Name(), "Ride");  // the name the file gives its track
  EXPECT_EQ(track.FilePath(), f.path);
  EXPECT_EQ(track.Statistics().MaxAltitude(), 501.0);
  EXPECT_EQ(track.Statistics().MinAltitude(), 499.0);
  // Nothing of it went to the database.
  EXPECT_EQ(f.database.WaypointCount(), 1);
  EXPECT_TRUE(f.database.IsSaved());
}

// Without speeds in the file the statistics, the movement filter and the
// speed colours still need them: distance over time.
TEST(GpxImport, SpeedIsDistanceOverTimeUnlessTheFileGivesIt) {
  // Without speeds in the file, speed comes from the step to the point before, and the first point
  // has no step, so its speed is 0.
  GpxFixture f;
  const ImportReport report = f.Import(
      "walk.gpx",
      Gpx("<trk><trkseg>" + Point("trkpt", 48.0, 11.0, "<time>2024-03-23T12:00:00Z</time>") +
          Point("trkpt", 48.001, 11.0, "<time>2024-03-23T12:00:10Z</time>") +
          Point("trkpt", 48.001, 11.002, "<time>2024-03-23T12:00:30Z</time>") +
          Point("trkpt", 48.002, 11.002, "<time>2024-03-23T12:00:40Z</time><speed>3</speed>") +
          "</trkseg></trk>"));
  ASSERT_TRUE(report.Ok());
  const Track& track = f.navigator.Recorded();
  ASSERT_EQ(track.PointCount(), 4);
  EXPECT_EQ(track.PointAt(0).SpeedKnots(), 0.0);
  // GeoDistance is in nautical miles here: over a 10 s step, multiplying by 3600 / 10 = 360 gives
  // knots. For example, 0.001° of latitude is about 0.06 nm, which gives about 21.6 kn.
  EXPECT_NEAR(track.PointAt(1).SpeedKnots(), GeoDistance(48.0, 11.0, 48.001, 11.0) * 360.0, 1e-9);
  EXPECT_NEAR(track.PointAt(1).CourseDegrees(), 0.0, 1e-6);
  // This step lasts 20 s, hence the factor 180; moving along a parallel gives a course of about
  // 90°.
  EXPECT_NEAR(track.PointAt(2).SpeedKnots(), GeoDistance(48.001, 11.0, 48.001, 11.002) * 180.0,
              1e-9);
  EXPECT_NEAR(track.PointAt(2).CourseDegrees(), 90.0, 0.01);
  // The file gives the speed in metres per second; 3 m/s is stored as knots and used in place of
  // the derived speed.
  EXPECT_NEAR(track.PointAt(3).SpeedKnots(), 3 * kKnotsPerMetreSecond, 1e-9);
  EXPECT_GT(track.Statistics().MaxSpeed(), 10.0);  // 111 m in 10 s is 21.6 kn
}

// One case: the times the file gives, per point, and the second each fix must carry.
struct StampCase {
  const char* legend;
  std::vector<std::optional<int64_t>> times;  // per point; none: the file gives no time
  std::vector<int64_t> stamps;
};

class GpxStamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(GpxStamps, PointsWithoutTimeGetOneSecondSteps) {
  // Builds the reader's point records directly, skipping XML, so only the stamping rules are
  // tested; each point is 0.001° further north than the one before.
  std::vector<GpxTrackPoint> points;
  for (size_t i = 0; i < GetParam().times.size(); ++i) {
    GpxTrackPoint point;
    point.latitude = 1.0 + 0.001 * static_cast<double>(i);
    point.longitude = 2.0;
    point.hasTime = GetParam().times[i].has_value();
    point.secondsSinceEpoch = GetParam().times[i].value_or(0);
    points.push_back(point);
  }
  GpxFixMaker maker(points);
  std::vector<int64_t> stamps;
  for (size_t i = 0; i < points.size(); ++i) {
    // Make works on one index but can look at its neighbours' times, which is how gaps and leading
    // points without time get their stamps.
    stamps.push_back(maker.Make(i).GetFixTime().SecondsSinceEpoch());
  }
  EXPECT_EQ(stamps, GetParam().stamps);
}

constexpr int64_t kT = 1711195200;  // 2024-03-23 12:00:00

// Points without time step one second from the nearest earlier time. Points before the first timed
// one count back from it. With no time at all, stamps start at kImportedLineFirstSecond, as KML
// lines do. Test names use the index because the legends contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpxStamps,
    ::testing::Values(StampCase{"no time at all: dated as a KML line",
                                {std::nullopt, std::nullopt, std::nullopt},
                                {kImportedLineFirstSecond, kImportedLineFirstSecond + 1,
                                 kImportedLineFirstSecond + 2}},
                      StampCase{"the file's times", {kT, kT + 5, kT + 6}, {kT, kT + 5, kT + 6}},
                      StampCase{"a gap follows the point before it",
                                {kT, std::nullopt, kT + 10},
                                {kT, kT + 1, kT + 10}},
                      StampCase{"points before the first time count back from it",
                                {std::nullopt, std::nullopt, kT},
                                {kT - 2, kT - 1, kT}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(GpxImport, FixesCarryTheFilesExtrasAndLeaveAMissingElevationUnknown) {
  GpxTrackPoint given;
  given.latitude = -33.8650001;
  given.longitude = 151.2093;
  given.elevation = 12.5;
  given.geoidSeparation = 22.1;
  given.satellites = 9;
  given.courseDegrees = 271.5;
  given.speedKnots = 4.0;
  // Seconds a stop was folded into this point by another program; carried over as is.
  given.foldedMovingSeconds = 6;
  GpxTrackPoint bare;
  bare.latitude = 10.0;
  bare.longitude = -0.5;
  GpxTrackPoint speedOnly = bare;
  speedOnly.latitude = 10.001;
  // A speed of 0 that the file gives is known. Its course still has to come from the step north of
  // the point before, so the course is not known.
  speedOnly.speedKnots = 0.0;
  const std::vector<GpxTrackPoint> points{given, bare, speedOnly};
  GpxFixMaker maker(points);
  const TrackPoint first = maker.Make(0);
  EXPECT_EQ(first.AltitudeMsl(), 12.5);
  EXPECT_EQ(first.GeoidSeparation(), 22.1);
  EXPECT_EQ(first.SatellitesInUse(), 9);
  EXPECT_EQ(first.CourseDegrees(), 271.5);
  EXPECT_EQ(first.SpeedKnots(), 4.0);
  EXPECT_TRUE(first.SpeedKnown() && first.CourseKnown());  // the file's are the receiver's
  EXPECT_EQ(first.FoldedMovingSeconds(), 6);
  // The file's own degrees, not rounded to what a sentence would carry.
  EXPECT_DOUBLE_EQ(first.Position().LatitudeDegrees(), -33.8650001);
  EXPECT_EQ(first.Position().LatitudeHemisphere(), NorthSouth::kSouth);
  // None of these points has a time, so they are one second apart, and the jump from Sydney's
  // longitude to near the prime meridian gives a derived speed far above 1000 kn.
  const TrackPoint second = maker.Make(1);
  EXPECT_EQ(second.AltitudeMsl(), TrackPoint::kUnknown);
  EXPECT_EQ(second.SatellitesInUse(), -1);  // not given: unknown, not invented
  EXPECT_EQ(second.Position().LongitudeHemisphere(), EastWest::kWest);
  // Estimated from positions: used, but not known, so never written as measured.
  EXPECT_GT(second.SpeedKnots(), 1000.0);
  EXPECT_FALSE(second.SpeedKnown() || second.CourseKnown());
  EXPECT_EQ(second.FoldedMovingSeconds(), 0);
  const TrackPoint third = maker.Make(2);
  EXPECT_EQ(third.SpeedKnots(), 0.0);
  EXPECT_TRUE(third.SpeedKnown());
  EXPECT_NEAR(third.CourseDegrees(), 0.0, 1e-6);  // due north of the point before
  EXPECT_FALSE(third.CourseKnown());
}

TEST(GpxImport, WaypointsAndRoutesGoThroughTheDatabasesMerge) {
  // An 80-byte description checks the cut of descriptions.
  GpxFixture f;
  const std::string longText(80, 'd');
  // The file name alpine.tour.gpx yields the prefix alpine, which names the unnamed points and
  // routes with numbered suffixes.
  const ImportReport report = f.Import(
      "alpine.tour.gpx",
      Gpx(Point("wpt", 47.5, 8.25, "<name>Hut, upper*</name><desc>" + longText + "</desc>") +
          Point("wpt", 47.6, 8.3, "<cmt>no name</cmt>") + "<rte><name>Tour</name>" +
          Point("rtept", 47.5, 8.25, "<name> Hut; upper; </name>") +
          Point("rtept", 46.0, 7.0, "<name>Peak</name>") +
          Point("rtept", 47.55, 8.2, "<name>Pass</name>") + Point("rtept", 47.56, 8.21) +
          "</rte><rte>" + Point("rtept", 47.57, 8.22, "<name>Pass</name>") + "</rte>"));
  ASSERT_TRUE(report.Ok());
  EXPECT_TRUE(f.Messages().empty());
  // Candidates count the wpt elements and rte elements in the file, whatever each became.
  EXPECT_EQ(report.pointCandidates, 2u);
  EXPECT_EQ(report.routeCandidates, 2u);
  // The first route point's name " Hut; upper; " fits to the first waypoint's fitted name, so both
  // name one waypoint. Pass and the unnamed route point are new, and the second rte is unnamed, so
  // it takes the bare prefix.
  EXPECT_EQ(report.waypoints,
            (std::vector<std::string>{"Hut; upper;", "alpine_0000", "Pass", "alpine_0001"}));
  EXPECT_EQ(report.routes, (std::vector<std::string>{"Tour", "alpine"}));
  // A route point whose name is stored is that waypoint: Peak keeps its place.
  EXPECT_EQ(f.WaypointNames(), (std::vector<std::string>{"Peak", "Hut; upper;", "alpine_0000",
                                                         "Pass", "alpine_0001"}));
  EXPECT_DOUBLE_EQ(f.database.WaypointAt(0)->Position().LatitudeDegrees(), 47.0);
  const Waypoint hut = *f.database.WaypointAt(1);
  // 47 bytes of the description and "..." make 50.
  EXPECT_EQ(hut.Description(), std::string(47, 'd') + "...");
  EXPECT_EQ(hut.PlaceToStore(), f.path);
  EXPECT_DOUBLE_EQ(hut.Position().LongitudeDegrees(), 8.25);
  EXPECT_EQ(f.database.WaypointAt(2)->Description(), "no name");
  ASSERT_EQ(f.database.RouteCount(), 3);
  EXPECT_EQ(f.database.RouteAt(1)->WaypointNames(),
            (std::vector<std::string>{"Hut; upper;", "Peak", "Pass", "alpine_0001"}));
  // The second Pass lies elsewhere, yet the route names the Pass stored by the first route.
  EXPECT_EQ(f.database.RouteAt(2)->WaypointNames(), (std::vector<std::string>{"Pass"}));
  EXPECT_EQ(f.database.GetImportResult(), ImportResult::kSeveralRoutes);
  // The track is not touched by a file without track points.
  EXPECT_EQ(f.navigator.Recorded().PointCount(), 3);
  EXPECT_EQ(f.navigator.Recorded().Name(), "before.txt");
  EXPECT_EQ(report.trackPoints, 0);
}

TEST(GpxImport, ATakenNameIsAskedAbout) {
  GpxFixture f;
  // Peak elsewhere: not replaced, stored under another name.
  f.prompter.Script(PromptAnswer::kNo);
  f.prompter.Script(PromptAnswer::kYes);
  const ImportReport report =
      f.Import("p.gpx", Gpx(Point("wpt", 46.0, 7.0, "<name>Peak</name>") + "<rte><name>Old</name>" +
                            Point("rtept", 46.0, 7.0, "<name>Peak</name>") +
                            Point("rtept", 46.0, 7.0, "<name>Peak</name>") + "</rte>"));
  ASSERT_TRUE(report.Ok());
  // Replace and another-name questions for the waypoint (entries 0 and 1), then the same pair for
  // the route (entries 2 and 3).
  ASSERT_EQ(f.prompter.Asked().size(), 4u);  // the waypoint, then the route
  EXPECT_EQ(f.prompter.Asked()[0].text,
            "A waypoint whit the same name 'Peak' exists already!\n\nReplace?");
  EXPECT_EQ(f.prompter.Asked()[2].text,
            "A route whit the same name 'Old' exists already!\n\nReplace?");
  ASSERT_EQ(report.waypoints.size(), 1u);
  EXPECT_NE(report.waypoints[0], "Peak");
  EXPECT_EQ(f.database.WaypointCount(), 2);
  // Both default answers kept the stored route.
  EXPECT_TRUE(report.routes.empty());
  EXPECT_EQ(f.database.RouteAt(0)->WaypointNames(), (std::vector<std::string>{"Peak"}));
}

// Names alike in their first 40 bytes, the most a name keeps.
const std::string kLong40 = "Refuge below the north face of the Dents";
// Two bytes shorter, leaving room for a "~N" suffix so a numbered name is still at most 40 bytes.
const std::string kLong38 = kLong40.substr(0, 38);

// The line a notice holds for each item whose cut name had to be numbered.
std::string KeptShort(const std::string& original, const std::string& stored) {
  return "\"" + original + "\" was stored as \"" + stored + "\": names are kept to 40 bytes.";
}

TEST(GpxImport, NamesTheCutWouldMakeAlikeAreKeptApart) {
  // All three waypoint names and both route names reduce to kLong40 when cut. The first waypoint
  // and the first route keep it; the later ones get ~2, ~3 in their own sequence, so waypoints and
  // routes number apart.
  GpxFixture f;
  const std::string blanche = kLong40 + " Blanche";
  const std::string herens = kLong40 + " d'Herens";
  const std::string perroc = kLong40 + " Perroc";
  const std::string gpx =
      Gpx(Point("wpt", 46.1, 7.1, "<name>" + blanche + "</name>") +
          Point("wpt", 46.2, 7.2, "<name>" + herens + "</name>") + "<rte><name>" + kLong40 +
          " tour 1</name>" + Point("rtept", 46.2, 7.2, "<name>" + herens + "</name>") +
          Point("rtept", 46.3, 7.3, "<name>" + perroc + "</name>") + "</rte><rte><name>" + kLong40 +
          " tour 2</name>" + Point("rtept", 46.1, 7.1, "<name>" + blanche + "</name>") + "</rte>");
  // Herens takes ~2 and Perroc ~3, while tour 2 is only the second route and also takes ~2.
  const std::string herensStored = kLong38 + "~2";
  const std::string perrocStored = kLong38 + "~3";
  const std::string tour2Stored = kLong38 + "~2";

  ImportReport report = f.Import("dent.gpx", gpx);
  ASSERT_TRUE(report.Ok());
  EXPECT_EQ(report.waypoints, (std::vector<std::string>{kLong40, herensStored, perrocStored}));
  EXPECT_EQ(report.routes, (std::vector<std::string>{kLong40, tour2Stored}));
  // The route points name the waypoints their file's names meant.
  EXPECT_EQ(f.database.RouteAt(f.database.FindRoute(kLong40))->WaypointNames(),
            (std::vector<std::string>{herensStored, perrocStored}));
  EXPECT_EQ(f.database.RouteAt(f.database.FindRoute(tour2Stored))->WaypointNames(),
            (std::vector<std::string>{kLong40}));
  EXPECT_DOUBLE_EQ(f.database.WaypointPosition(herensStored)->LatitudeDegrees(), 46.2);
  // No question; one message names every renamed item once.
  ASSERT_EQ(f.Messages(), (std::vector<std::string>{KeptShort(herens, herensStored) + "\n" +
                                                    KeptShort(perroc, perrocStored) + "\n" +
                                                    KeptShort(kLong40 + " tour 2", tour2Stored)}));
  // A notice with only OK, not a question.
  EXPECT_EQ(f.prompter.Asked()[0].buttons, PromptButtons::kOk);
  EXPECT_EQ(report.renamedWaypoints.size(), 2u);
  EXPECT_EQ(report.renamedRoutes.size(), 1u);

  // Imported again, the same names meet the same waypoints and routes: nothing
  // is asked and nothing is added.
  report = f.Import("dent.gpx", gpx);
  ASSERT_TRUE(report.Ok());
  // Perroc appears only as a route point, so the second import lists it as neither a waypoint nor
  // a route.
  EXPECT_EQ(report.waypoints, (std::vector<std::string>{kLong40, herensStored}));
  EXPECT_EQ(report.routes, (std::vector<std::string>{kLong40, tour2Stored}));
  // kLong40 and herensStored now come after perrocStored, where the first import put them before
  // it, while the count stays at four.
  EXPECT_EQ(f.WaypointNames(),
            (std::vector<std::string>{"Peak", perrocStored, kLong40, herensStored}));
  EXPECT_EQ(f.database.RouteCount(), 3);
  const std::vector<std::string> messages = f.Messages();
  ASSERT_EQ(messages.size(), 2u);
  // The second notice names Herens and tour 2 again but not Perroc.
  EXPECT_EQ(messages[1],
            KeptShort(herens, herensStored) + "\n" + KeptShort(kLong40 + " tour 2", tour2Stored));
}

TEST(GpxImport, AStoredNameIsAskedAboutNotNumbered) {
  GpxFixture f;
  // A stored waypoint already holds the full 40-byte name before the import.
  ASSERT_TRUE(f.database.AppendWaypoint(Waypoint(kLong40, Degrees(40.0, 5.0))));
  f.prompter.Script(PromptAnswer::kNo);  // not replaced
  f.prompter.Script(PromptAnswer::kNo);  // nor stored under another name
  const ImportReport report =
      f.Import("dent.gpx", Gpx(Point("wpt", 46.1, 7.1, "<name>" + kLong40 + " Blanche</name>") +
                               Point("wpt", 46.2, 7.2, "<name>" + kLong40 + " d'Herens</name>")));
  ASSERT_TRUE(report.Ok());
  // The first meets the stored waypoint, as any name does; the second is
  // still kept apart from it.
  EXPECT_EQ(report.waypoints, (std::vector<std::string>{kLong38 + "~2"}));
  EXPECT_DOUBLE_EQ(f.database.WaypointPosition(kLong40)->LatitudeDegrees(), 40.0);
  const std::vector<std::string> messages = f.Messages();
  // The replace question, the another-name question, then the numbering notice.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0],
            "A waypoint whit the same name '" + kLong40 + "' exists already!\n\nReplace?");
  EXPECT_EQ(messages[2], KeptShort(kLong40 + " d'Herens", kLong38 + "~2"));
}

// Unnamed points past the 10,000th are named with random letters: imported
// again, each finds the waypoint it made by its place, as a KML point does.
TEST(GpxImport, ImportingTheSameFileAgainAddsNoWaypoint) {
  // Fifty more unnamed points than the numbered names cover.
  constexpr size_t kUnnamed = kNumberedImportNames + 50;
  std::string body = Point("wpt", 1.0, 1.0, "<name>Named</name>");
  for (size_t i = 0; i < kUnnamed; ++i) {
    // Latitude steps 0.01° per point up to 1000 points, then longitude moves on by 0.01°, so every
    // unnamed point has a place of its own to be found by.
    body += Point("wpt", -60.0 + static_cast<double>(i % 1000) * 0.01,
                  -170.0 + static_cast<double>(i / 1000) * 0.01);
  }
  const std::string gpx = Gpx(body);
  GpxFixture f;
  const ImportReport first = f.Import("many.gpx", gpx);
  ASSERT_TRUE(first.Ok());
  ASSERT_EQ(first.waypoints.size(), kUnnamed + 1);
  const ImportReport second = f.Import("many.gpx", gpx);
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(second.waypoints, first.waypoints);
  // The named point, the unnamed ones and Peak from the fixture.
  EXPECT_EQ(f.database.WaypointCount(), static_cast<int>(kUnnamed + 2));  // and Peak
  EXPECT_TRUE(f.Messages().empty());
}

std::string Utf16WithBom(std::string_view utf8) {
  // Writes the byte order mark, then each UTF-16 unit little-endian, low byte first; surrogate
  // pairs come out as two units from Utf8ToUtf16.
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : Utf8ToUtf16(utf8)) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::string CrLf(std::string_view text) {
  // Adds a carriage return before each line feed, so LF becomes CR LF and nothing else changes.
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(GpxImport, EncodingsAndLineEndsReadAlike) {
  const std::string document =
      Gpx(Point("wpt", 1, 2, "<name>Gr\xC3\xBCn \xE2\x82\xAC</name>") + "<trk><trkseg>" +
          Point("trkpt", 1, 2, "<ele>5</ele>") + Point("trkpt", 1.001, 2) + "</trkseg></trk>");
  // Plain UTF-8, UTF-8 with a byte order mark and CR LF, UTF-16LE with a mark, and UTF-16LE with
  // CR LF; each must give the same non-ASCII name and both track points.
  const std::string forms[] = {document, "\xEF\xBB\xBF" + CrLf(document), Utf16WithBom(document),
                               Utf16WithBom(CrLf(document))};
  for (const std::string& bytes : forms) {
    GpxFixture f;
    const ImportReport report = f.Import("e.gpx", bytes);
    ASSERT_TRUE(report.Ok()) << ::testing::PrintToString(f.Messages());
    EXPECT_EQ(report.waypoints, std::vector<std::string>{"Gr\xC3\xBCn \xE2\x82\xAC"});
    EXPECT_EQ(report.trackPoints, 2);
    EXPECT_EQ(f.navigator.Recorded().PointAt(0).AltitudeMsl(), 5.0);
  }
}

// What an import could change; ChangeCount also catches edits that leave the counts alone, and the
// defaulted == compares every field.
struct Snapshot {
  int32_t points;
  std::string trackName;
  int waypoints;
  int routes;
  uint64_t changes;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const GpxFixture& f) {
  return {f.navigator.Recorded().PointCount(), f.navigator.Recorded().Name(),
          f.database.WaypointCount(), f.database.RouteCount(), f.database.ChangeCount()};
}

struct FailureCase {
  const char* legend;
  // Expected after the path and ": " in the single prompt.
  std::optional<std::string> bytes;  // none: the file does not exist
  ImportReport::Failure failure;
  std::string message;  // after "PATH: "
};

class GpxImportFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(GpxImportFailure, ChangesNothingAndSaysWhy) {
  // A new fixture per case, so the snapshot is taken before anything was tried.
  GpxFixture f;
  const Snapshot before = Take(f);
  const std::string path = f.folder.File("bad.gpx");
  if (GetParam().bytes) WriteBytes(path, *GetParam().bytes);
  FileImporter importer(f.navigator, f.database, f.prompter);
  // Called on the importer directly, not through the fixture's Import, so the missing-file case
  // writes no file.
  EXPECT_EQ(importer.ImportGpx(path).failure, GetParam().failure);
  EXPECT_EQ(Take(f), before);
  ASSERT_EQ(f.Messages(), std::vector<std::string>{path + ": " + GetParam().message});
  // A failure shows one stop-icon prompt; skipped elements use an exclamation icon instead.
  EXPECT_EQ(f.prompter.Asked()[0].caption, "Irreparable Error");
  EXPECT_EQ(f.prompter.Asked()[0].icon, PromptIcon::kStop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GpxImportFailure,
    ::testing::Values(
        FailureCase{"missing", std::nullopt, ImportReport::Failure::kOpen, "Unable to open file"},
        FailureCase{"not XML",
                    Gpx(Point("wpt", 1, 2) + "<trk><trkseg>\n" + Point("trkpt", 1, 2) + "</trk>\n"),
                    ImportReport::Failure::kParse,
                    "line 6: not well-formed XML (End tag does not correspond to trkseg)"},
        FailureCase{"not GPX", "<kml><Document>" + Point("Placemark", 1, 2) + "</Document></kml>",
                    ImportReport::Failure::kNotGpx,
                    "line 1: not a GPX document (the top element is <kml>)"},
        FailureCase{"binary", Gpx("\n") + std::string(200, '\0') + Gpx(Point("wpt", 1, 2)),
                    ImportReport::Failure::kBinary,
                    "line 5: Error converting file to string (may contain binary data)"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(GpxImport, BadElementsAreNamedOnceAndTheRestIsApplied) {
  GpxFixture f;
  std::string body = "<trk><trkseg>\n";
  for (int i = 0; i < 12; ++i) body += "<trkpt lat=\"1\" lon=\"181\"/>\n";
  body += Point("trkpt", 1, 2) + Point("trkpt", 1.001, 2) + "</trkseg></trk>\n";
  // Latitude 100 is out of range too, making 13 skipped elements with the twelve track points.
  body += Point("wpt", 100, 2) + Point("wpt", 1, 2, "<name>Good</name>");
  const ImportReport report = f.Import("partly.gpx", Gpx(body));
  ASSERT_TRUE(report.Ok());
  EXPECT_EQ(report.skipped, 13u);
  EXPECT_EQ(report.trackPoints, 2);
  EXPECT_EQ(report.waypoints, std::vector<std::string>{"Good"});
  std::string expected;
  for (int line = 4; line < 14; ++line) {
    expected += f.path + ": line " + std::to_string(line) +
                ": <trkpt> lon 181 is out of range (-180 to 180)\n";
  }
  expected += "... and 3 more\nThese elements were skipped; the rest of the file is imported.";
  ASSERT_EQ(f.Messages(), std::vector<std::string>{expected});
  EXPECT_EQ(f.prompter.Asked()[0].caption, "Irreparable Error");
  EXPECT_EQ(f.prompter.Asked()[0].icon, PromptIcon::kExclamation);
}

TEST(GpxImport, WithoutADatabaseOnlyTheTrackIsApplied) {
  GpxFixture f;
  const std::string path = f.folder.File("t.gpx");
  WriteBytes(path, Gpx(Point("wpt", 1, 2, "<name>W</name>") + "<trk><trkseg>" +
                       Point("trkpt", 1, 2) + "</trkseg></trk>"));
  // With no database, the importer has nowhere to merge waypoints: they are still counted as
  // candidates but none is stored.
  GpxImport gpx(f.navigator, nullptr, f.prompter);
  const ImportReport report = gpx.Import(path);
  ASSERT_TRUE(report.Ok());
  EXPECT_EQ(report.trackPoints, 1);
  EXPECT_EQ(report.pointCandidates, 1u);
  EXPECT_TRUE(report.waypoints.empty());
  EXPECT_EQ(f.database.WaypointCount(), 1);
}

TEST(GpxImport, TheExtensionChoosesTheImport) {
  // The extension is matched without regard to case and only at the end of the file's own name; a
  // folder named .gpx or a later .txt extension gives the track-file import.
  EXPECT_EQ(ImportFormatOfPath("/a/b.GPX"), ImportFormat::kGpx);
  EXPECT_EQ(ImportFormatOfPath("/a.gpx/b"), ImportFormat::kTrackFile);
  EXPECT_EQ(ImportFormatOfPath("b.gpx.txt"), ImportFormat::kTrackFile);
  EXPECT_EQ(kOpenDialogFilter, "All Files (*.txt;*.kmz;*.kml;*.gpx)|*.txt;*.kmz;*.kml;*.gpx||");

  GpxFixture f;
  const std::string gpx = f.folder.File("w.gpx");
  WriteBytes(gpx, Gpx(Point("wpt", 1, 2, "<name>W</name>")));
  const std::string kml = f.folder.File("w.kml");
  WriteBytes(kml,
             "<kml><Document><Placemark><name>K</name><Point><coordinates>2,1 "
             "</coordinates></Point></Placemark></Document></kml>");
  FileImporter importer(f.navigator, f.database, f.prompter);
  EXPECT_EQ(importer.ImportDocument(gpx).waypoints, std::vector<std::string>{"W"});
  // The KML placemark has no name, so it is named from the file name w with a numbered suffix,
  // unlike the named GPX point.
  EXPECT_EQ(importer.ImportDocument(kml).waypoints, std::vector<std::string>{"w_0000"});
}

struct NameCase {
  const char* given;
  const char* fitted;
};

class ImportedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ImportedName, IsOneTheDatabaseCanKeep) {
  EXPECT_EQ(FitImportedName(GetParam().given), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportedName,
    ::testing::Values(NameCase{"Hut", "Hut"}, NameCase{"a,b*c", "a;b;c"},
                      NameCase{"  two\twords\r\n", "two words"}, NameCase{" \n ", ""},
                      NameCase{"1234567890123456789012345678901234567890XYZ",
                               "1234567890123456789012345678901234567890"},
                      // 39 bytes and a two-byte letter: the letter does not fit.
                      NameCase{"123456789012345678901234567890123456789\xC3\xBC",
                               "123456789012345678901234567890123456789"},
                      NameCase{"123456789012345678901234567890123456789 x",
                               "123456789012345678901234567890123456789"}));

// --- gpsbabel's GPX of an NMEA log -------------------------------------------------------

struct LogFix {
  double latitude;
  double longitude;
  double altitude;
  // Speed over ground from the RMC, in knots.
  double knots;
};

double Field(const std::string& text) {
  // from_chars leaves value untouched on empty or unreadable text, so such a field reads as 0.
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Splits at each comma, keeping empty fields: n commas give n + 1 fields, and the checksum stays
// in the last one.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t begin = 0;
  for (size_t comma; (comma = line.find(',', begin)) != std::string::npos; begin = comma + 1) {
    fields.push_back(line.substr(begin, comma - begin));
  }
  fields.push_back(line.substr(begin));
  return fields;
}

double Coordinate(const std::string& value, const std::string& hemisphere, int degreeDigits) {
  // NMEA gives degrees followed by minutes: "4807.038" with two degree digits is 48 + 7.038 / 60 ≈
  // 48.1173; longitudes take three digits. South and West come out negative.
  const double degrees =
      Field(value.substr(0, degreeDigits)) + Field(value.substr(degreeDigits)) / 60;
  return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

// Each second of the log: the position and altitude of its GGA, dated and
// with the speed of the RMC that follows it.
std::map<int64_t, LogFix> ReadLog(const std::string& path) {
  std::map<int64_t, LogFix> fixes;
  std::ifstream in(path);
  std::vector<std::string> gga;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Split(line);
    // Remembers the latest GGA long enough to hold the altitude field.
    if (f[0] == "$GPGGA" && f.size() > 9) gga = f;
    // An RMC counts only when its time field matches the remembered GGA's, so the position and the
    // speed belong to the same second.
    if (f[0] != "$GPRMC" || f.size() < 10 || gga.empty() || gga[1] != f[1]) continue;
    const auto two = [](const std::string& text, size_t at) {
      return static_cast<int>(Field(text.substr(at, 2)));
    };
    // The RMC date is ddmmyy and the time hhmmss, so offsets 4, 2, 0 take the year, month and day,
    // and the years are taken as 2000 onwards.
    const int64_t second = Seconds(2000 + two(f[9], 4), two(f[9], 2), two(f[9], 0), two(f[1], 0),
                                   two(f[1], 2), two(f[1], 4));
    // A later pair for the same second overwrites the earlier one.
    fixes[second] = {Coordinate(gga[2], gga[3], 2), Coordinate(gga[4], gga[5], 3), Field(gga[9]),
                     Field(f[7])};
  }
  return fixes;
}

// Another program's GPX, of a log that crosses midnight into a leap day:
// every point carries the log's position, time, altitude and speed of that
// second.
TEST(GpxImport, ReadsWhatGpsbabelMakesOfAnNmeaLog) {
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "gpsbabel is not installed";
  }
  const std::string generator = std::string(ORV_SOURCE_DIR) + "/../shared/tools/gen_nmea.py";
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << "no NMEA generator at " << generator;
  TempFolder folder;
  const std::string log = folder.File("drive.nmea");
  const std::string gpx = folder.File("drive.gpx");
  // 240 seconds from 23:58:30 on 28 February 2024 cross midnight into the leap day.
  ASSERT_EQ(std::system(("python3 '" + generator +
                         "' 240 --seed 11 --start 2024-02-28T23:58:30 -o '" + log + "' 2>/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("gpsbabel -i nmea -f '" + log + "' -o gpx -F '" + gpx + "'").c_str()), 0);
  const std::map<int64_t, LogFix> fixes = ReadLog(log);
  // One fix for each of the 240 seconds, so no second was lost in pairing.
  ASSERT_EQ(fixes.size(), 240u);

  // Uses the reader and GpxFixMaker without FileImporter, so every point is checked before the
  // movement filter drops any.
  const GpxContent content = ReadGpxText(DecodeDocumentBytes(ReadBytes(gpx)).text);
  ASSERT_EQ(content.failure, GpxContent::Failure::kNone);
  ASSERT_EQ(content.trackPoints.size(), fixes.size());
  EXPECT_EQ(content.problemCount, 0u);
  GpxFixMaker maker(content.trackPoints);
  std::set<int64_t> seen;
  for (size_t i = 0; i < content.trackPoints.size(); ++i) {
    const TrackPoint point = maker.Make(i);
    const int64_t second = point.GetFixTime().SecondsSinceEpoch();
    const auto fix = fixes.find(second);
    ASSERT_NE(fix, fixes.end()) << point.GetFixTime().Format("%Y-%m-%d %H:%M:%S");
    seen.insert(second);
    // Both round to a few decimals of a minute.
    EXPECT_NEAR(point.Position().LatitudeDegrees(), fix->second.latitude, 2e-6) << i;
    EXPECT_NEAR(point.Position().LongitudeDegrees(), fix->second.longitude, 2e-6) << i;
    EXPECT_NEAR(point.AltitudeMsl(), fix->second.altitude, 1e-9) << i;
    EXPECT_NEAR(point.SpeedKnots(), fix->second.knots, 2e-3) << i;
  }
  EXPECT_EQ(seen.size(), fixes.size());

  // The whole import: the movement filter keeps one point of a stop, whose
  // time moves on with the clock while it stays where the stop began.
  Navigator navigator;
  NavigationDatabase database;
  ScriptedPrompter prompter;
  FileImporter importer(navigator, database, prompter);
  const ImportReport report = importer.ImportGpx(gpx);
  ASSERT_TRUE(report.Ok());
  EXPECT_TRUE(prompter.Asked().empty());
  const Track& track = navigator.Recorded();
  EXPECT_GT(track.PointCount(), 100);
  // The last of the 240 seconds: 23:58:30 plus 239 s is 00:02:29 on 29 February.
  EXPECT_EQ(track.LastPoint().GetFixTime(), FixTime::FromFields(2024, 2, 29, 0, 2, 29));
  track.ForEachPoint(0, track.PointCount(), [&](int32_t index, const TrackPoint& point) {
    const auto fix = fixes.find(point.GetFixTime().SecondsSinceEpoch());
    ASSERT_NE(fix, fixes.end()) << index;
    // A kept point may carry a later time than the place it stands at during a stop, so it must
    // only lie within one minimum step of the log's position for its time, not on it.
    EXPECT_LE(GeoDistance(point.Position().LatitudeDegrees(), point.Position().LongitudeDegrees(),
                          fix->second.latitude, fix->second.longitude),
              TripStatistics::kMinimumStepNm)
        << index;
  });
}

}  // namespace
}  // namespace orv
