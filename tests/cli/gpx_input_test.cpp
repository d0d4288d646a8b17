/*
 * Runs the CLI's import, stats, points and export commands on one GPX document and checks what
 * each reports and what reaches the database. The document holds waypoints, a route and a track in
 * two segments. The GpxInput fixture writes it to a temporary file, creates config and db folders
 * beside it, and points XDG_CONFIG_HOME at the config folder for the length of each test. Broken
 * variants are made by editing that same text, so the line numbers in the expected errors follow
 * its layout.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

using namespace testing;

// Two huts and a route over a saddle that no wpt names; a track of three
// points in two segments, about 22 m apart.
constexpr std::string_view kTraverse =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"48.25\" lon=\"11.5\"><name>Upper hut</name><desc>food, beds</desc></wpt>\n"
    "<wpt lat=\"48.2\" lon=\"11.6\"><name>Lower hut</name></wpt>\n"
    "<rte><name>Traverse</name>\n"
    "<rtept lat=\"48.25\" lon=\"11.5\"><name>Upper hut</name></rtept>\n"
    "<rtept lat=\"48.22\" lon=\"11.55\"><name>Saddle</name></rtept>\n"
    "<rtept lat=\"48.2\" lon=\"11.6\"><name>Lower hut</name></rtept>\n"
    "</rte>\n"
    "<trk><trkseg>\n"
    "<trkpt lat=\"48.0\" lon=\"11.0\"><ele>500</ele><time>2024-03-23T12:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"48.0002\" lon=\"11.0\"><ele>510</ele><time>2024-03-23T12:00:02Z</time></trkpt>\n"
    "</trkseg><trkseg>\n"
    "<trkpt lat=\"48.0004\" lon=\"11.0\"><ele>505</ele><time>2024-03-23T12:00:03Z</time></trkpt>\n"
    "</trkseg></trk>\n"
    "</gpx>\n";

// Splits text with getline. A final newline yields no empty last entry, so "a\nb\n" gives two
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A private settings folder and database folder for each test.
class GpxInput : public ::testing::Test {
 protected:
  // root_ is the folder of the temporary file. The file is a member initialized at construction,
  // so it already exists when SetUp runs.
  void SetUp() override {
    root_ = std::filesystem::path(file_.path()).parent_path();
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "db");
    // The caller's value, if any, is saved so TearDown can restore it. If the variable was absent,
    // TearDown unsets it rather than leaving it pointed at the test folder.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  std::string Db() const { return (root_ / "db").string(); }
  // Reads the whole database file, so that a test can compare two reads and prove an import left
  // it unchanged.
  std::string Database() const {
    return test::ReadWholeFile(std::filesystem::path(Db()) / "NaviStor7.ovr");
  }

  TempFile file_{"traverse.gpx", std::string(kTraverse)};
  std::filesystem::path root_;
  std::optional<std::string> oldConfig_;
};

// The route's Saddle has no wpt of its own, so it is stored as a third waypoint after the two
// huts. The description's comma reaches the database as a semicolon.
TEST_F(GpxInput, ImportStoresWaypointsRoutesAndTheTrack) {
  const auto r = RunCli({"import", file_.path(), "--db", Db()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "file: " + file_.path() +
                       "\n"
                       "waypoints: 3\n"
                       "  Upper hut\n"
                       "  Lower hut\n"
                       "  Saddle\n"
                       "routes: 1 of 1\n"
                       "  Traverse (3 waypoints)\n"
                       "track points: 3 of 3 trkpt\n"
                       "database: " +
                       Db() + "/NaviStor7.ovr (saved)\n");
  const std::string database = Database();
  EXPECT_NE(database.find("Saddle"), std::string::npos);
  EXPECT_NE(database.find("food; beds"), std::string::npos);
  EXPECT_NE(database.find("Traverse"), std::string::npos);
}

TEST_F(GpxInput, ABadFileIsNamedWithItsLineAndChangesNoDatabase) {
  ASSERT_EQ(RunCli({"import", file_.path(), "--db", Db()}).status, 0);
  const std::string before = Database();
  std::string broken(kTraverse);
  // The first segment is never closed: the end of the track on line 15 does not fit.
  broken.replace(broken.find("</trkseg><trkseg>"), 9, "");
  const TempFile bad("broken.gpx", broken);
  auto r = RunCli({"import", bad.path(), "--db", Db()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(bad.path() + ": line 15: not well-formed XML"), std::string::npos) << r.err;
  // When the XML cannot be parsed, nothing is written: the database equals the copy taken after
  // the first import.
  EXPECT_EQ(Database(), before);

  // Bad elements are skipped, named, and make the import fail after the rest is stored.
  std::string partly(kTraverse);
  partly.replace(partly.find("lat=\"48.2\" lon=\"11.6\"><name>Lower"), 10, "lat=\"98.2\"");
  const TempFile skipped("partly.gpx", partly);
  r = RunCli({"import", skipped.path(), "--db", Db()});
  // The status is still 1 even though the other elements were stored. The skipped count appears
  // both in the error text and in the summary.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(skipped.path() + ": line 4: <wpt> lat 98.2 is out of range (-90 to 90)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("1 bad elements were skipped"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("skipped: 1 bad elements\n"), std::string::npos) << r.out;
}

// stats and points take the GPX track, both segments together, as their input.
TEST_F(GpxInput, StatsAndPointsTakeTheTrack) {
  const auto stats = RunCli({"stats", file_.path()});
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_EQ(stats.err, "");
  const std::vector<std::string> lines = Lines(stats.out);
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[1], "points: 3");
  EXPECT_EQ(lines[2], "first fix: 2024-03-23T12:00:00");
  EXPECT_EQ(lines[3], "last fix: 2024-03-23T12:00:03");
  // The highest elevation, 510 m, is shown in feet: 510 / 0.3048 ≈ 1673.2.
  EXPECT_NE(stats.out.find("ALT(max): 1673.2 ft\n"), std::string::npos) << stats.out;

  const auto points = RunCli({"points", file_.path()});
  ASSERT_EQ(points.status, 0) << points.err;
  // One output line per track point: 2 from the first segment plus 1 from the second.
  EXPECT_EQ(Lines(points.out).size(), 3u);
  EXPECT_NE(points.out.find("altitudeMsl=510"), std::string::npos) << points.out;

  // A file that is not GPX is refused with its line.
  const TempFile bad("bad.gpx", "<kml/>");
  const auto refused = RunCli({"stats", bad.path()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(bad.path() + ": line 1: not a GPX document"), std::string::npos)
      << refused.err;
}

// The .kml output is written from the GPX track with --colored 0, and all three points of both
// segments are counted.
TEST_F(GpxInput, ExportTakesTheTrack) {
  const std::string out = (root_ / "out.kml").string();
  const auto r = RunCli({"export", file_.path(), "-o", out, "--colored", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, out + ": 3 track points as KML\n");
}

}  // namespace
}  // namespace orv::cli
