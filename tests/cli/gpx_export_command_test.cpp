// `export FILE -o OUT.gpx` and `db export-gpx OUT`.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "gpx_document_heads.h"
#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;
using namespace testing;

using test::kHead;
using test::kTrackHead;

// Counts matches of part in text, overlapping ones included, because each search restarts one byte
// past the previous match: "aaa" holds "aa" twice. An empty part matches at every position, so it
// counts text.size() + 1.
size_t Occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each test gets a folder from FreshTestFolder, and TearDown deletes it with everything in it. In
// builds a path inside that folder.
class GpxExport : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::FreshTestFolder("orv_gpx_cli"); }
  void TearDown() override { fs::remove_all(folder_); }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

// Exports an NMEA drive to GPX and checks the text. The document has one trk named after the input
// file and one trkseg, and each trkpt carries ele, time, sat and a TrackPointExtension with speed
// and course.
TEST_F(GpxExport, TrackFileBecomesOneTrackOfEveryPoint) {
  const TempFile track("trip.txt", Drive(kFourPointTrip));
  // The extension is upper case, yet the summary line still says GPX, so the output format is
  // picked without regard to case.
  const std::string out = In("trip.GPX");
  const Result r = RunCli({"export", track.path(), "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, out + ": 4 track points as GPX\n");
  EXPECT_EQ(r.err, "");

  // Speed is written in metres per second: 10 kn × 1852 m / 3600 s = 5.144444444444445. The
  // latitude 48.116666667 is 48 + 7/60, written with nine decimals.
  const std::string text = test::ReadWholeFile(out);
  // The first fix: GGA and RMC of 12:00:00 on 2024-03-23, 8 satellites, 100 m,
  // 10 kn due north.
  EXPECT_TRUE(text.starts_with(std::string(kTrackHead) +
                               "  <trk>\n"
                               "    <name>trip.txt</name>\n"
                               "    <trkseg>\n"
                               "      <trkpt lat=\"48.116666667\" lon=\"11.516666667\">\n"
                               "        <ele>100</ele>\n"
                               "        <time>2024-03-23T12:00:00Z</time>\n"
                               "        <sat>8</sat>\n"
                               "        <extensions>\n"
                               "          <gpxtpx:TrackPointExtension>\n"
                               "            <gpxtpx:speed>5.144444444444445</gpxtpx:speed>\n"
                               "            <gpxtpx:course>0</gpxtpx:course>\n"
                               "          </gpxtpx:TrackPointExtension>\n"
                               "        </extensions>\n"
                               "      </trkpt>\n"
                               "      <trkpt lat=\"48.116833333\" lon=\"11.516666667\">\n"
                               "        <ele>300</ele>\n"
                               "        <time>2024-03-23T12:00:01Z</time>\n"))
      << text;
  // The number of opened trkpt elements must equal the 4 that the summary line reported.
  EXPECT_EQ(Occurrences(text, "<trkpt "), 4u);
  // The last point has speed 0 and still 8 satellites. The document closes segment, track and gpx
  // in that order and ends with a newline.
  EXPECT_TRUE(
      text.ends_with("        <sat>8</sat>\n"
                     "        <extensions>\n"
                     "          <gpxtpx:TrackPointExtension>\n"
                     "            <gpxtpx:speed>0</gpxtpx:speed>\n"
                     "            <gpxtpx:course>0</gpxtpx:course>\n"
                     "          </gpxtpx:TrackPointExtension>\n"
                     "        </extensions>\n"
                     "      </trkpt>\n    </trkseg>\n  </trk>\n"
                     "</gpx>\n"))
      << text;
  // No line styles, and no temporary file beside it.
  EXPECT_EQ(text.find("kml"), std::string::npos);
  // directory_iterator does not descend into subfolders, so this counts only the entries directly
  // in folder_.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  // When the output path lies under a folder that does not exist, the export fails with status 1.
  // The error names the system call that failed.
  const Result unwritable = RunCli({"export", track.path(), "-o", In("no/such/trip.gpx")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("CreateFile failed"), std::string::npos) << unwritable.err;
}

// Builds a database through the db subcommands, then exports its waypoints and routes to GPX. It
// checks the exact text, the replacement of an existing output file and the usage errors.
TEST_F(GpxExport, DatabaseBecomesWaypointsAndRoutes) {
  const std::string db = In("NaviStor7.ovr");
  // Turns every call into `db ARGS... --db PATH`, so that each subcommand works on the same
  // database file in the test folder.
  const auto run = [&db](Args args) {
    args.insert(args.begin(), "db");
    args.insert(args.end(), {"--db", db});
    return RunCli(args);
  };
  const std::string out = In("places.gpx");
  // Reading commands need a database.
  const Result missing = run({"export-gpx", out});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("there is no navigation database at"), std::string::npos);
  // A failed export leaves no output file behind.
  EXPECT_FALSE(fs::exists(out));

  // The description holds a comma and angle brackets. The export shows the comma turned into a
  // semicolon and the brackets escaped as &lt; and &gt;.
  ASSERT_EQ(run({"add-waypoint", "ALPHA", "48.1173", "11.5166666667", "--description",
                 "harbour, <north> pier"})
                .status,
            0);
  // A negative longitude checks the sign in the lon attribute: -11.5 comes back as -11.500000000.
  ASSERT_EQ(run({"add-waypoint", "BRAVO", "48.1333333333", "-11.5"}).status, 0);
  // A route may visit the same waypoint twice. Each visit becomes its own rtept carrying that
  // waypoint's name and position.
  ASSERT_EQ(run({"add-route", "TRIP", "ALPHA", "BRAVO", "ALPHA"}).status, 0);

  // Worked numbers: 48.1173 is 48° 7.038', which four decimals of minutes keep exactly, so it
  // returns as 48.117300000. 11.5166666667 gives 31.000000002', which rounds to 31.0000' and
  // returns as 11.516666667.
  const Result r = run({"export-gpx", out});
  ASSERT_EQ(r.status, 0) << r.err;
  // Waypoints are written in the order they were added, and all of them come before the routes.
  EXPECT_EQ(r.out, "written: " + out + "\nwaypoints: 2\nroutes: 1\n");
  // Positions as the database file keeps them: minutes to four decimals.
  EXPECT_EQ(test::ReadWholeFile(out), std::string(kHead) +
                                          "  <wpt lat=\"48.117300000\" lon=\"11.516666667\">\n"
                                          "    <name>ALPHA</name>\n"
                                          "    <desc>harbour; &lt;north&gt; pier</desc>\n"
                                          "  </wpt>\n"
                                          "  <wpt lat=\"48.133333333\" lon=\"-11.500000000\">\n"
                                          "    <name>BRAVO</name>\n"
                                          "  </wpt>\n"
                                          "  <rte>\n"
                                          "    <name>TRIP</name>\n"
                                          "    <rtept lat=\"48.117300000\" lon=\"11.516666667\">\n"
                                          "      <name>ALPHA</name>\n"
                                          "    </rtept>\n"
                                          "    <rtept lat=\"48.133333333\" lon=\"-11.500000000\">\n"
                                          "      <name>BRAVO</name>\n"
                                          "    </rtept>\n"
                                          "    <rtept lat=\"48.117300000\" lon=\"11.516666667\">\n"
                                          "      <name>ALPHA</name>\n"
                                          "    </rtept>\n"
                                          "  </rte>\n"
                                          "</gpx>\n");

  // An existing file is replaced whole; a folder that is not there is said.
  ASSERT_EQ(run({"add-waypoint", "CHARLIE", "-1", "-2"}).status, 0);
  // After the third waypoint is added, the same path is written again and the summary now counts 3
  // waypoints.
  EXPECT_EQ(run({"export-gpx", out}).out, "written: " + out + "\nwaypoints: 3\nroutes: 1\n");
  const std::string replaced = test::ReadWholeFile(out);
  // CHARLIE's wpt is followed directly by the rte element: the new waypoint is last among the
  // waypoints and still comes before any route.
  EXPECT_NE(replaced.find("  <wpt lat=\"-1.000000000\" lon=\"-2.000000000\">\n"
                          "    <name>CHARLIE</name>\n"
                          "  </wpt>\n"
                          "  <rte>\n"),
            std::string::npos)
      << replaced;
  // The rewritten file still ends with the single route and the closing gpx tag.
  EXPECT_TRUE(replaced.ends_with("  </rte>\n</gpx>\n"));
  // As with the track export, a missing folder makes the export fail with status 1 and a
  // CreateFile message.
  const Result unwritable = run({"export-gpx", In("no/such/places.gpx")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("CreateFile failed"), std::string::npos) << unwritable.err;

  // Status 2 marks usage errors: here, either no output path or one argument too many.
  EXPECT_EQ(run({"export-gpx"}).status, 2);
  EXPECT_EQ(run({"export-gpx", out, "extra"}).status, 2);
}

}  // namespace
}  // namespace orv::cli
