#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "exchange/gpx_reader.h"
#include "exchange/text_encoding.h"
#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// The sample drive exported, read back by us and by gpsbabel.
class GpxRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-cli-gpx-round-trip");
    const auto r = RunCli(
        {"export", std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea", "-o", First()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string First() const { return (folder_ / "first.gpx").string(); }

  fs::path folder_;
};

TEST_F(GpxRoundTrip, ExportImportExportGivesTheSameFile) {
  const std::string second = (folder_ / "second.gpx").string();
  const auto r = RunCli({"export", First(), "-o", second});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string first = test::ReadWholeFile(First());
  EXPECT_GT(first.size(), 10000u);
  EXPECT_EQ(test::ReadWholeFile(second), first);
}

TEST_F(GpxRoundTrip, GpsbabelReadsExactlyOurPointsAndTimes) {
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gpsbabel";
  // gpsbabel reads our file and writes what it understood as GPX of its own.
  const fs::path theirs = folder_ / "babel.gpx";
  const std::string command = "gpsbabel -t -i gpx -f '" + First() + "' -o gpx,gpxver=1.1 -F '" +
                              theirs.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const GpxContent ours = ReadGpxText(Utf8ToUtf16(test::ReadWholeFile(First())));
  const GpxContent read = ReadGpxText(Utf8ToUtf16(test::ReadWholeFile(theirs)));
  ASSERT_GT(ours.trackPoints.size(), 100u);
  ASSERT_EQ(read.trackPoints.size(), ours.trackPoints.size());
  for (size_t i = 0; i < ours.trackPoints.size(); ++i) {
    SCOPED_TRACE(i);
    const GpxTrackPoint& a = ours.trackPoints[i];
    const GpxTrackPoint& b = read.trackPoints[i];
    EXPECT_NEAR(b.latitude, a.latitude, 1e-7);
    EXPECT_NEAR(b.longitude, a.longitude, 1e-7);
    EXPECT_NEAR(b.elevation, a.elevation, 1e-3);
    ASSERT_TRUE(a.hasTime && b.hasTime);
    EXPECT_EQ(b.secondsSinceEpoch, a.secondsSinceEpoch);
  }
}

// A slow walk as a receiver logs it: moving and standing by turns within a
// few metres, so that the movement filter stores points for their speed
// rather than their distance and folds seconds of motion into them; the
// receiver's fractions of a second and altitudes to the millimetre.
std::string SlowWalk() {
  struct Epoch {
    const char* time;
    double northMetres;
    const char* knots;
  };
  const Epoch epochs[] = {{"120000.00", 0.0, "1.50"},  {"120001.00", 2.0, "1.50"},
                          {"120002.00", 4.0, "1.50"},  {"120003.00", 4.5, "0.05"},
                          {"120004.00", 4.6, "0.00"},  {"120005.00", 5.0, "0.80"},
                          {"120006.00", 6.0, "0.80"},  {"120006.99", 16.0, "2.00"},
                          {"120008.00", 17.0, "2.00"}, {"120009.00", 17.2, "0.00"}};
  std::string text;
  int millimetres = 278161;
  for (const Epoch& e : epochs) {
    char lat[64], altitude[64];
    // Whole hundred-thousandths of a minute: no decimal point from the locale.
    const long scaled = std::lround((4807.0 + e.northMetres / 1852.0) * 100000.0);
    std::snprintf(lat, sizeof lat, "%04ld.%05ld", scaled / 100000, scaled % 100000);
    std::snprintf(altitude, sizeof altitude, "%d.%03d", millimetres / 1000, millimetres % 1000);
    millimetres += 37;
    const std::string position = std::string(lat) + ",N,01131.00000,E";
    text += testing::Sentence(std::string("GPGGA,") + e.time + "," + position + ",1,08,0.9," +
                              altitude + ",M,46.9,M,,");
    text += testing::Sentence(std::string("GPRMC,") + e.time + ",A," + position + "," + e.knots +
                              ",45.0,230324,003.1,W");
  }
  return text;
}

// Our GPX of a track reads back as the track it was: every point the
// recording kept, and the same statistics; written again it is the same file.
TEST(GpxRoundTripOfAReceiverLog, KeepsEveryPointAndTheStatistics) {
  const testing::TempFile log("walk.nmea", SlowWalk());
  const fs::path folder = fs::path(log.path()).parent_path();
  const std::string first = (folder / "walk.gpx").string();
  const std::string second = (folder / "again.gpx").string();
  ASSERT_EQ(RunCli({"export", log.path(), "-o", first}).status, 0);
  ASSERT_EQ(RunCli({"export", first, "-o", second}).status, 0);
  const std::string written = test::ReadWholeFile(first);
  EXPECT_EQ(test::ReadWholeFile(second), written);
  EXPECT_NE(written.find("<ele>278.161</ele>"), std::string::npos) << written;

  // Everything but the line naming the file.
  const auto statistics = [](const std::string& path) {
    const auto r = RunCli({"stats", path});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(r.out.find('\n') + 1);
  };
  const std::string recorded = statistics(log.path());
  EXPECT_NE(recorded.find("points: 5\n"), std::string::npos) << recorded;
  EXPECT_EQ(statistics(first), recorded);
}

// Values at the edges of what the formats allow come back as they went out:
// a degree that is all but whole, a name ending in a slash, a description of
// one control character (which the writer makes a blank).
TEST(GpxRoundTripAtTheEdges, KeepsEveryPointNameAndWaypoint) {
  const testing::TempFile input(
      "edges.gpx",
      "<?xml version=\"1.0\"?>\n"
      "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "<wpt lat=\"47.99999999999999\" lon=\"179.99999999999997\"><name>EDGE</name>"
      "<desc>&#1;</desc></wpt>\n"
      "<trk><name>abc/</name><trkseg>\n"
      "<trkpt lat=\"47.99999999999999\" lon=\"179.99999999999997\">"
      "<time>2020-05-01T10:00:00Z</time></trkpt>\n"
      "<trkpt lat=\"47.9999\" "
      "lon=\"179.99999999999997\"><time>2020-05-01T10:00:01Z</time></trkpt>\n"
      "<trkpt lat=\"47.9998\" lon=\"-179.9999\"><time>2020-05-01T10:00:02Z</time></trkpt>\n"
      "</trkseg></trk></gpx>\n");
  const fs::path folder = fs::path(input.path()).parent_path();
  const std::string first = (folder / "first.gpx").string();
  const std::string second = (folder / "second.gpx").string();
  ASSERT_EQ(RunCli({"export", input.path(), "-o", first}).status, 0);
  ASSERT_EQ(RunCli({"export", first, "-o", second}).status, 0);
  const std::string written = test::ReadWholeFile(first);
  EXPECT_EQ(test::ReadWholeFile(second), written);
  EXPECT_NE(written.find("<name>abc/</name>"), std::string::npos) << written;
  EXPECT_NE(written.find("<trkpt lat=\"48.000000000\" lon=\"-180.000000000\">"), std::string::npos)
      << written;
  size_t points = 0;
  for (size_t at = written.find("<trkpt"); at != std::string::npos;
       at = written.find("<trkpt", at + 1)) {
    ++points;
  }
  EXPECT_EQ(points, 3u);

  const std::string db = (folder / "NaviStor7.ovr").string();
  const auto stored = RunCli({"import", input.path(), "--db", folder.string(), "--no"});
  EXPECT_EQ(stored.status, 0) << stored.err;
  const std::string places = (folder / "places.gpx").string();
  ASSERT_EQ(RunCli({"db", "export-gpx", places, "--db", db}).status, 0);
  const std::string waypoints = test::ReadWholeFile(places);
  EXPECT_NE(waypoints.find("<wpt lat=\"48.000000000\" lon=\"-180.000000000\">\n"
                           "    <name>EDGE</name>\n  </wpt>"),
            std::string::npos)
      << waypoints;
}

}  // namespace
}  // namespace orv::cli
