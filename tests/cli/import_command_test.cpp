/*
 * Runs the CLI's import command on KML, NMEA and GPX files. It checks the summary on standard
 * output, the messages on standard error, the exit status and what reaches the NaviStor7.ovr
 * database. The ImportCommand fixture writes kTwoHuts to a temporary file, creates config and db
 * folders beside it, and points XDG_CONFIG_HOME at the config folder, restoring it in TearDown.
 * Tests that import twice rely on the database that stays in that db folder between the runs of
 * one test. ImportFailure reuses the fixture for parameterised argument and file errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

using namespace testing;

// Three Point Placemarks and one LineString. Near is 0.0002° of longitude east of Upper hut:
// 0.0002 × 111.32 km × cos 48.25° ≈ 14.8 m.
constexpr std::string_view kTwoHuts =
    "<kml><Document>"
    "<Placemark><name>Upper hut</name><Point><coordinates>11.5,48.25,0 </coordinates></Point>"
    "</Placemark>"
    "<Placemark><name>Near</name><Point><coordinates>11.5002,48.25,0 </coordinates></Point>"
    "</Placemark>"
    "<Placemark><name>Lower hut</name><Point><coordinates>11.6,48.2,0 </coordinates></Point>"
    "</Placemark>"
    "<Placemark><LineString><coordinates>11.5,48.25,0 11.6,48.2,0 </coordinates></LineString>"
    "</Placemark></Document></kml>";

// A private settings folder and database folder for each test.
class ImportCommand : public ::testing::Test {
 protected:
  // The same setup as GpxInput: the folders sit beside the temporary file, and the previous
  // XDG_CONFIG_HOME is kept for TearDown.
  void SetUp() override {
    root_ = std::filesystem::path(file_.path()).parent_path();
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "db");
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
  // This returns the folder, not the file. The import writes NaviStor7.ovr inside it, as the last
  // summary line shows.
  std::string Db() const { return (root_ / "db").string(); }

  TempFile file_{"huts.kml", std::string(kTwoHuts)};
  std::filesystem::path root_;
  std::optional<std::string> oldConfig_;
};

// Waypoint names are the file stem plus the four-digit index of the Placemark. Near, index 0001,
// is dropped for spacing, which leaves huts_0000 and huts_0002. The LineString gives 2 track
// points and a route named after the file.
TEST_F(ImportCommand, StoresWaypointsAndRouteAndReportsTheTrack) {
  // Near lies 15 m from Upper hut, within the 50 m that Drive (the default) keeps.
  auto r = RunCli({"import", file_.path(), "--db", Db()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "file: " + file_.path() +
                       "\n"
                       "waypoints: 2 of 3 points\n"
                       "  huts_0000\n"
                       "  huts_0002\n"
                       "route: huts (2 waypoints)\n"
                       "track points: 2 of 2 line points\n"
                       "database: " +
                       Db() + "/NaviStor7.ovr (saved)\n");
  const std::string database = test::ReadWholeFile(std::filesystem::path(Db()) / "NaviStor7.ovr");
  // The Placemark's own name also reaches the database, next to the generated name.
  EXPECT_NE(database.find("Upper hut"), std::string::npos);
  EXPECT_NE(database.find("huts_0002"), std::string::npos);
  EXPECT_NE(database.find("RTE"), std::string::npos);

  // Importing again moves the same waypoints to the end and keeps the route.
  r = RunCli({"import", file_.path(), "--db", Db(), "--kind", "2"});
  // The second import uses --kind 2 and keeps the same route of two waypoints.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("route: huts (2 waypoints)"), std::string::npos);
}

// Worked number: 0.003 × 111.32 km × cos 48.25° ≈ 222 m. With --kind 3 one of the two points is
// kept, with --kind 2 both are.
TEST_F(ImportCommand, FlightSpacingKeepsFewerWaypoints) {
  const TempFile close(
      "close.kml",
      "<kml><Document>"
      "<Placemark><Point><coordinates>11.5,48.25 </coordinates></Point></Placemark>"
      "<Placemark><Point><coordinates>11.503,48.25 </coordinates></Point></Placemark>"
      "</Document></kml>");
  // 0.003 degrees of longitude at 48.25 N are 222 m: apart for Drive, not for Flight.
  auto r = RunCli({"import", close.path(), "--db", Db(), "--kind", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("waypoints: 1 of 2 points"), std::string::npos) << r.out;
  r = RunCli({"import", close.path(), "--db", Db(), "--kind", "2"});
  EXPECT_NE(r.out.find("waypoints: 2 of 2 points"), std::string::npos) << r.out;
}

TEST_F(ImportCommand, NmeaFileLoadsAsATrackAndItsWaypointsReachTheDatabase) {
  // A GPWPL sentence appended after the drive adds a named waypoint, HOME, which must reach the
  // database.
  constexpr Epoch kTrip[] = {{"10.0", "100.0"}, {"10.0", "110.0"}, {"10.0", "120.0"}};
  const TempFile track("drive.txt", Drive(kTrip) + Sentence("GPWPL,4807.038,N,01131.000,E,HOME"));
  const auto r = RunCli({"import", track.path(), "--db", Db()});
  ASSERT_EQ(r.status, 0) << r.err;
  // For an NMEA file the track line has no "of N" part, unlike the KML summaries.
  EXPECT_NE(r.out.find("track points: 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(saved)"), std::string::npos) << r.out;
  EXPECT_NE(test::ReadWholeFile(std::filesystem::path(Db()) / "NaviStor7.ovr").find("HOME"),
            std::string::npos);
}

// Its own export comes back as its timed points, not as the overview and
// segment lines (which would give 1 + 4 line points here).
TEST_F(ImportCommand, ItsOwnExportComesBackAsTheTimedPoints) {
  constexpr Epoch kTrip[] = {{"10.0", "100.0"}, {"10.0", "110.0"}, {"10.0", "120.0"}};
  const TempFile track("drive.txt", Drive(kTrip));
  const std::string kml = (root_ / "drive.kml").string();
  // The KML written by the CLI's own export is imported back.
  ASSERT_EQ(RunCli({"export", track.path(), "-o", kml}).status, 0);
  const auto r = RunCli({"import", kml, "--db", Db()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The export holds no Point Placemarks, so there are no waypoints and no route. Only the 3 timed
  // points count as line points.
  EXPECT_NE(r.out.find("waypoints: 0 of 0 points\nroute: none\ntrack points: 3 of 3 line points\n"),
            std::string::npos)
      << r.out;
}

TEST_F(ImportCommand, AnImportThatStoresNothingFailsWithTheReason) {
  // A "," cannot stand in a name, so neither the waypoints nor the route of this file can
  // be stored under names made from it.
  const TempFile comma{"my,trip.kml", std::string(kTwoHuts)};
  // The names are made from the file stem "my,trip". Nothing is stored, so the status is 1 even
  // though the file itself parses.
  auto r = RunCli({"import", comma.path(), "--db", Db()});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("waypoints: 0 of 3 points"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("no waypoint was stored"), std::string::npos) << r.err;

  // An empty Document is an error rather than an import of nothing.
  const TempFile empty{"empty.kml", "<kml><Document></Document></kml>"};
  r = RunCli({"import", empty.path(), "--db", Db()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the document holds no points and no lines"), std::string::npos) << r.err;
}

// A Placemark of a Point on a line of its own.
std::string Place(const std::string& name, const std::string& coordinates) {
  // Name and coordinates are pasted in unescaped, so callers may pass only text that is valid
  // inside the element.
  return "<Placemark><name>" + name + "</name><Point><coordinates>" + coordinates +
         "</coordinates></Point></Placemark>\n";
}

// Thirteen Placemarks, four of them good, from line 3 on.
const std::string kBadPlaces =
    "<?xml version=\"1.0\"?>\n<kml><Document><name>places</name>\n" + Place("Hut", "11.5,48.25,0") +
    Place("Hex", "0x10,48,0") + Place("Tail", "11.6,45abc") + Place("Empty", "") +
    Place("Peak", "11.7,47.5") + Place("Pole", "11.7,-90.01") + Place("Wide", "-181,47") +
    Place("NaN", "nan,47") + Place("Lake", "11.8,47.1") + Place("Inf", "11,+inf") +
    Place("Huge", "11,1e999") + Place("Gap", "11 47") + Place("Inn", "11.9,47.3") +
    "</Document></kml>\n";

// The file's lines are: declaration on 1, Document name on 2, Hut on 3 through Inn on 15. The four
// good points are numbered places_0000 to places_0003 in the order Hut, Peak, Lake, Inn. Indexes
// are handed out only to Placemarks whose coordinates parse, unlike Near, which parsed and was
// then dropped.
TEST_F(ImportCommand, BadCoordinatesAreSkippedNamedAndCounted) {
  const TempFile places{"places.kml", kBadPlaces};
  const auto r = RunCli({"import", places.path(), "--db", Db()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "file: " + places.path() +
                       "\n"
                       "waypoints: 4 of 4 points\n"
                       "  places_0000\n"
                       "  places_0001\n"
                       "  places_0002\n"
                       "  places_0003\n"
                       "route: places (4 waypoints)\n"
                       "track points: 0 of 0 line points\n"
                       "skipped: 9 bad elements\n"
                       "database: " +
                       Db() + "/NaviStor7.ovr (saved)\n");
  const std::string& file = places.path();
  // Each line names the file and the line of the bad element. Out-of-range values are shown
  // unquoted, while text that is not a number is shown quoted.
  for (const std::string& problem :
       {file + ": line 4: <coordinates> longitude \"0x10\" is not a number\n",
        file + ": line 5: <coordinates> latitude \"45abc\" is not a number\n",
        file + ": line 6: <Point> has no coordinates\n",
        file + ": line 8: <coordinates> latitude -90.01 is out of range (-90 to 90)\n",
        file + ": line 9: <coordinates> longitude -181 is out of range (-180 to 180)\n",
        file + ": line 10: <coordinates> longitude \"nan\" is not a number\n",
        file + ": line 12: <coordinates> latitude \"+inf\" is not a number\n",
        file + ": line 13: <coordinates> latitude 1e999 is out of range (-90 to 90)\n",
        // A blank for the comma: the Placemark is left out once, for its first piece.
        file + ": line 14: <coordinates> \"11\" has no latitude\n",
        std::string("These elements were skipped; the rest of the file is imported.\n"),
        "orvelle-cli import: " + file + ": 9 bad elements were skipped\n"}) {
    EXPECT_NE(r.err.find(problem), std::string::npos) << problem << "\n" << r.err;
  }
  // No message quotes the latitude 47 that Wide, NaN and Gap all carry: each Placemark is reported
  // once, for one bad piece.
  EXPECT_EQ(r.err.find("\"47\""), std::string::npos) << r.err;
  // The good ones are stored as they were written; nothing of the bad ones is.
  const std::string database = test::ReadWholeFile(std::filesystem::path(Db()) / "NaviStor7.ovr");
  // A Placemark name reaches the database only when its point was stored.
  for (const char* name : {"Hut", "Peak", "Lake", "Inn"}) {
    EXPECT_NE(database.find(name), std::string::npos) << name;
  }
  for (const char* name : {"Hex", "Tail", "Empty", "Pole", "Wide", "NaN", "Inf", "Huge", "Gap"}) {
    EXPECT_EQ(database.find(name), std::string::npos) << name;
  }
  // The JSON listing gives Peak's position in degrees and its Placemark name as the description.
  const auto listed = RunCli({"db", "list", "waypoints", "--json", "--db", Db()});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("\"latitude\":47.5,\"longitude\":11.7,\"description\":\"Peak\""),
            std::string::npos)
      << listed.out;

  // A file of bad Placemarks only: nothing could be used.
  const TempFile bad{"bad.kml",
                     "<kml><Document><Placemark><Point><coordinates>0x10,0x20</coordinates>"
                     "</Point></Placemark></Document></kml>"};
  // An all-bad file reports "0 of 0", because skipped Placemarks are not counted as points. It
  // fails with a reason different from that of an empty document.
  const auto none = RunCli({"import", bad.path(), "--db", Db()});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("waypoints: 0 of 0 points\n"), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("skipped: 1 bad elements\n"), std::string::npos) << none.out;
  EXPECT_NE(none.err.find(": no element of the file could be used"), std::string::npos) << none.err;
}

TEST_F(ImportCommand, QuestionsAreAnsweredByYesOrNo) {
  ASSERT_EQ(RunCli({"import", file_.path(), "--db", Db()}).status, 0);
  // The same file moved: its waypoint names are taken at other positions.
  std::string moved(kTwoHuts);
  // Every "48.2" becomes "47.2", which also turns 48.25 into 47.25, so all points move. The search
  // resumes past the replaced 4 characters.
  for (size_t at = moved.find("48.2"); at != std::string::npos; at = moved.find("48.2", at + 4)) {
    moved.replace(at, 4, "47.2");
  }
  // The file name is the same, so the generated names huts_0000 and huts_0002 meet stored
  // waypoints at other positions, and the import asks whether to replace them.
  const TempFile again{"huts.kml", moved};
  // Answering no leaves status 1. Answering yes replaces them and succeeds. Giving both answers at
  // once is a usage error with status 2.
  auto r = RunCli({"import", again.path(), "--db", Db(), "--no"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists already!\n\nReplace? no"), std::string::npos) << r.err;
  r = RunCli({"import", again.path(), "--db", Db(), "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("? yes"), std::string::npos) << r.err;
  EXPECT_EQ(RunCli({"import", file_.path(), "--yes", "--no"}).status, 2);
}

// name40 is exactly 40 bytes. The two GPX names agree in those 40 bytes, so the second is stored
// as its first 38 bytes plus "~2".
TEST_F(ImportCommand, NamesAlikeInTheirFirst40BytesAreBothStored) {
  const std::string name40 = "Refuge below the north face of the Dents";
  const std::string numbered = name40.substr(0, 38) + "~2";
  const TempFile gpx("dents.gpx",
                     "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n"
                     "<wpt lat=\"46.1\" lon=\"7.1\"><name>" +
                         name40 + " Blanche</name></wpt>\n<wpt lat=\"46.2\" lon=\"7.2\"><name>" +
                         name40 + " d'Herens</name></wpt>\n</gpx>\n");
  // Either answer: the second is no re-import of the first, nothing is asked;
  // the second run meets both stored waypoints again.
  for (const char* answers : {"--no", "--yes"}) {
    SCOPED_TRACE(answers);
    const auto r = RunCli({"import", gpx.path(), "--db", Db(), answers});
    EXPECT_EQ(r.status, 0) << r.err;
    // The GPX summary lists the stored names, the shortened one included.
    EXPECT_NE(r.out.find("waypoints: 2\n  " + name40 + "\n  " + numbered + "\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("\"" + name40 + " d'Herens\" was stored as \"" + numbered +
                         "\": names are kept to 40 bytes.\n"),
              std::string::npos)
        << r.err;
    // Neither run asks to replace, even on the second import, when both names already exist.
    EXPECT_EQ(r.err.find("Replace?"), std::string::npos) << r.err;
  }
  const auto listed = RunCli({"db", "list", "waypoints", "--db", Db()});
  EXPECT_NE(listed.out.find("\n" + name40 + "\tN 46"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\n" + numbered + "\tN 46"), std::string::npos) << listed.out;
  // Three newlines mean the first line plus one line for each of the two waypoints, so neither run
  // stored a third.
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 3) << listed.out;
}

// One failing call: the arguments after "import", the expected exit status, and a substring the
// standard error must contain.
struct FailureCase {
  std::vector<std::string> args;
  int status;
  std::string message;
};

class ImportFailure : public ImportCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImportFailure, IsReported) {
  Args args = {"import"};
  // The placeholder "DB" is swapped for the fixture's folder, which is known only once SetUp has
  // run.
  for (const std::string& arg : GetParam().args) args.push_back(arg == "DB" ? Db() : arg);
  const auto r = RunCli(args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// Status 2 is for usage errors and 1 for files that cannot be opened. A .kmz path is reported as
// an archive problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFailure,
    ::testing::Values(FailureCase{{}, 2, "missing FILE"},
                      FailureCase{{"a.kml", "--kind", "4"}, 2, "--kind must be 1, 2 or 3"},
                      FailureCase{{"a.kml", "--db"}, 2, "--db needs a folder"},
                      FailureCase{{"/nonexistent/a.kml", "--db", "DB"}, 1, "Unable to open file"},
                      FailureCase{
                          {"/nonexistent/a.kmz", "--db", "DB"}, 1, "not a readable KMZ archive"}),
    // Named by the message each case expects, so the test names stay the same
    // from one run to the next.
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      // Characters that are not letters or digits become underscores. For example, "--kind must be
      // 1, 2 or 3" gives "__kind_must_be_1__2_or_3".
      std::string name;
      for (const char c : info.param.message) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

}  // namespace
}  // namespace orv::cli
