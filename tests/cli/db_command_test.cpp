/*
 * These tests drive the CLI's db command from start to finish. Each test gets its own temporary
 * folder and database path, then runs subcommands through RunCli (or as spawned processes). It
 * checks the standard output, standard error, exit status and the bytes left in the database file.
 * In the cases shown, exit status 0 means done, 1 means declined, not found or failed, and 2 means
 * a usage error. A test first builds the database with add commands and then reads it back.
 * DbGuideTest also pins the time zone to UTC so that arrival times print the same everywhere.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/number_arg.h"
#include "nav/item_name.h"
#include "test_folder.h"
#include "track_fixture.h"

// The process environment, passed on to the writers that posix_spawn starts in
// CommandsChangingOneDatabaseAtOnceKeepEveryEdit.
extern char** environ;

namespace orv::cli {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Read in the C format whatever the test's locale.
double Number(const std::string& text) {
  // Starts as NaN because from_chars leaves the value untouched when nothing parses, so text that
  // is not a number gives NaN and fails any equality check.
  double value = std::nan("");
  // from_chars reads only the leading number and ignores any text after it; it skips no leading
  // blanks and accepts no '+'.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Splits output into lines for size and content checks; getline drops a final empty line, so
// "a\nb\n" gives two lines and "" gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // Strips a carriage return so CRLF text, such as a saved route file, compares like LF text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Each test gets a private folder, so tests never share a database or its backup.
class DbCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter together with the process id keeps folders distinct across tests in one run and
    // across test processes running at once.
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("orv_db_cli_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
    fs::create_directories(dir_);
    // The backup checked later, NaviStor7.ov~, is created beside this file, so both live in dir_.
    db_ = (dir_ / "NaviStor7.ovr").string();
  }
  // Removes the database, its backup and every file a test wrote.
  void TearDown() override { fs::remove_all(dir_); }

  // orvelle-cli db ARGS --db <temporary database>, with `input` as the terminal.
  Result Db(Args args, const std::string& input = "") {
    // "db" goes in front and "--db PATH" goes last, after the subcommand and its options;
    // OptionsMayComeBeforeTheSubcommand checks the other order.
    args.insert(args.begin(), "db");
    args.push_back("--db");
    args.push_back(db_);
    return RunCli(args, input);
  }

  // Binary mode keeps CRLF line ends exactly as given.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
  std::string db_;
};

// Prints the command's standard error when the status is not 0, so a failure shows the tool's own
// message.
#define EXPECT_DONE(result) EXPECT_EQ((result).status, 0) << (result).err

// One database goes through add, list, rename and delete, with the file contents checked in
// between.
TEST_F(DbCommandTest, AddListRenameAndDeleteRoundTripThroughTheFile) {
  EXPECT_EQ(Db({"add-waypoint", "ALPHA", "48.1173", "11.5166666667", "--description",
                "harbour, north pier"})
                .out,
            "stored waypoint: ALPHA\n");
  // A typed coordinate is as good as decimal degrees.
  EXPECT_DONE(Db({"add-waypoint", "BRAVO", "N 48\xC2\xB0 08.0000'", "-11.5"}));
  // The count is of route entries, so ALPHA listed twice makes 3.
  EXPECT_EQ(Db({"add-route", "TRIP", "ALPHA", "BRAVO", "ALPHA"}).out,
            "stored route: TRIP (3 waypoints)\n");

  // In the stored file, the description sentence sits directly before its waypoint sentence, and
  // the comma in the description is stored as a semicolon. Latitude 48.1173 degrees is 48 degrees
  // and 0.1173*60 = 7.038 minutes, stored as 4807.0380. Longitude 11.5166666667 gives 31.0000
  // minutes.
  const std::string file = test::ReadWholeFile(db_);
  EXPECT_NE(file.find(Sentence("POVRWPD,ALPHA,harbour; north pier") +
                      Sentence("GPWPL,4807.0380,N,01131.0000,E,ALPHA")),
            std::string::npos)
      << file;
  // One route sentence, numbered 1 of 1, of type C.
  EXPECT_NE(file.find(Sentence("GPRTE,1,1,C,TRIP,ALPHA,BRAVO,ALPHA")), std::string::npos);

  // The listing is tab separated and gives each waypoint's database path. A longitude of -11.5
  // prints as W 011° 30.0000'. A waypoint with no description ends its row with a bare tab.
  EXPECT_EQ(Db({"list", "waypoints"}).out,
            "Waypoint name\tLatitude\tLongitude\tPlace to store waypoints\tDescription\n"
            "ALPHA\tN 48\xC2\xB0"
            "07.0380'\tE 011\xC2\xB0"
            "31.0000'\t" +
                db_ +
                "\tharbour; north pier\n"
                "BRAVO\tN 48\xC2\xB0"
                "08.0000'\tW 011\xC2\xB0"
                "30.0000'\t" +
                db_ + "\t\n");

  // Renaming a waypoint also renames it inside routes: the JSON below lists ADAM where ALPHA was.
  EXPECT_DONE(Db({"rename-waypoint", "ALPHA", "ADAM"}));
  EXPECT_DONE(Db({"rename-route", "TRIP", "TOUR"}));
  // placeToStore is the database path itself.
  EXPECT_EQ(Db({"list", "routes", "--json"}).out,
            "{\"routes\":[{\"name\":\"TOUR\",\"type\":\"C\",\"placeToStore\":\"" + db_ +
                "\",\"waypoints\":[\"ADAM\",\"BRAVO\",\"ADAM\"]}]}\n");

  // Deleting a waypoint takes it out of every route, each occurrence.
  EXPECT_DONE(Db({"delete-waypoint", "ADAM", "--yes"}));
  // Both ADAM entries are gone, so TOUR keeps only BRAVO and shows a count of 1.
  EXPECT_EQ(Db({"list", "routes"}).out,
            "Route name\tPlace to store routes\tWaypoints\nTOUR\t" + db_ + "\t1\n");

  // Yes to the route, yes to its waypoints: both lists end empty.
  const Result deleted = Db({"delete-route", "TOUR", "--yes"});
  // --yes answers both questions, the route and then its waypoints, so BRAVO goes too and 1
  // waypoint is reported deleted.
  EXPECT_EQ(deleted.out, "deleted route: TOUR\ndeleted waypoints: 1\n");
  EXPECT_NE(deleted.err.find("Are you sure you want to delete the 'TOUR' route from system?"),
            std::string::npos);
  // An empty list prints this sentence in place of the heading row.
  EXPECT_EQ(Db({"list", "waypoints"}).out, "There are not Waypoints\n");
  EXPECT_EQ(Db({"list", "routes"}).out, "There are not Routes\n");
  // In JSON an empty database is an empty array, not the sentence.
  EXPECT_EQ(Db({"list", "waypoints", "--json"}).out, "{\"waypoints\":[]}\n");
  // Every save kept the previous database beside it.
  EXPECT_TRUE(fs::exists(dir_ / "NaviStor7.ov~"));
}

// The same listing must come out whether the options follow or precede the subcommand.
TEST_F(DbCommandTest, OptionsMayComeBeforeTheSubcommand) {
  EXPECT_DONE(Db({"add-waypoint", "ALPHA", "48.1", "11.5"}));
  const Result after = Db({"list", "waypoints", "--json"});
  EXPECT_DONE(after);
  // As users type it: the options first, a flag among them.
  const Result before = RunCli({"db", "--db", db_, "--json", "list", "waypoints"});
  EXPECT_DONE(before);
  EXPECT_EQ(before.out, after.out);
  // Options alone are a usage error (status 2).
  EXPECT_EQ(RunCli({"db", "--db", db_}).status, 2);  // still needs a subcommand
}

// Each case stores ALPHA at latitude 1, then adds ALPHA again at latitude 10. The answers come
// from --yes or --no, or from typed input.
TEST_F(DbCommandTest, QuestionsAreAnsweredFromTheTerminalOrTheFlags) {
  struct Case {
    const char* legend;
    std::vector<std::string> flags;
    std::string input;
    int status;
    // Written as "NAME wholeLatitude" joined by commas, e.g. "ALPHA 1,WPL_0000 10".
    std::string listed;  // names and latitudes after the command
  };
  // Declining ends with status 1. The third case answers No to replacing and Yes to the second
  // question, so the new point is stored as WPL_0000 beside the old ALPHA.
  const Case cases[] = {
      {"--yes replaces", {"--yes"}, "", 0, "ALPHA 10"},
      {"--no keeps the stored one", {"--no"}, "", 1, "ALPHA 1"},
      {"typed no, then yes stores under a new name", {}, "n\nyes\n", 0, "ALPHA 1,WPL_0000 10"},
      {"end of input takes the default No twice", {}, "", 1, "ALPHA 1"},
      {"an unclear answer is asked again", {}, "maybe\nY\n", 0, "ALPHA 10"},
      {"an empty line takes the default", {}, "\n\n", 1, "ALPHA 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    // A missing file in an existing folder is created by add-waypoint, which the assertion below
    // requires, so each case starts from a single ALPHA.
    fs::remove(db_);
    ASSERT_EQ(Db({"add-waypoint", "ALPHA", "1", "2"}).status, 0);
    Args args = {"add-waypoint", "ALPHA", "10", "2"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const Result added = Db(args, c.input);
    EXPECT_EQ(added.status, c.status) << added.err;
    // The duplicate warning is printed to standard error in every case, even when a flag answers
    // for the user.
    EXPECT_NE(added.err.find("A waypoint whit the same name 'ALPHA' exists already!"),
              std::string::npos);

    const Result json = Db({"list", "waypoints", "--json"});
    std::string listed;
    // Scans the JSON text with plain find calls rather than a parser.
    for (const std::string& line : Lines(json.out)) {
      // Names and whole latitudes from the JSON list, in order.
      for (size_t at = line.find("\"name\":\""); at != std::string::npos;
           at = line.find("\"name\":\"", at + 1)) {
        // 8 is the length of "name":", so at + 8 is the first letter of the name and nameEnd is
        // its closing quote.
        const size_t nameEnd = line.find('"', at + 8);
        // 11 is the length of "latitude":. The slice stops at the first comma or dot, so a
        // latitude written 10.0 gives "10".
        const size_t latitude = line.find("\"latitude\":", nameEnd) + 11;
        if (!listed.empty()) listed += ',';
        listed += line.substr(at + 8, nameEnd - at - 8) + " " +
                  line.substr(latitude, line.find_first_of(",.", latitude) - latitude);
      }
    }
    EXPECT_EQ(listed, c.listed);
  }

  // A deletion declined at the terminal keeps the waypoint.
  EXPECT_EQ(Db({"delete-waypoint", "ALPHA"}, "no\n").status, 1);
  EXPECT_NE(Db({"list", "waypoints", "--json"}).out.find("ALPHA"), std::string::npos);
  // The same question answered yes deletes the waypoint.
  EXPECT_EQ(Db({"delete-waypoint", "ALPHA"}, "yes\n").status, 0);
}

// Every refused command must leave standard output empty and the database unchanged.
TEST_F(DbCommandTest, UnreadableNamesAndBadArgumentsAreRefused) {
  ASSERT_EQ(Db({"add-waypoint", "ALPHA", "1", "2"}).status, 0);
  ASSERT_EQ(Db({"add-route", "R", "ALPHA"}).status, 0);
  // The expected error text is the CLI's own constant, matched as a substring.
  const std::string separator(kSeparatorInNameText);
  struct Case {
    const char* legend;
    Args args;
    int status;
    std::string err;
  };
  // Malformed or unknown input gives status 2. A well-formed request naming something absent, or
  // an unopenable file, gives status 1. A 41-letter name is refused as too long.
  const Case cases[] = {
      {"comma in a waypoint name", {"add-waypoint", "A,B", "1", "2"}, 2, separator},
      {"star in a route name", {"add-route", "R*1"}, 2, separator},
      {"comma in a new waypoint name", {"rename-waypoint", "ALPHA", "X,Y"}, 2, separator},
      {"star in a new route name", {"rename-route", "R", "*"}, 2, separator},
      {"name no line could hold", {"add-route", std::string(41, 'R')}, 2, "too long"},
      {"new name too long", {"rename-waypoint", "ALPHA", std::string(41, 'W')}, 2, "too long"},
      {"latitude beyond the pole", {"add-waypoint", "P", "90.5", "0"}, 2, "not a latitude"},
      {"longitude not a number", {"add-waypoint", "P", "1", "east"}, 2, "not a longitude"},
      {"missing coordinates", {"add-waypoint", "P"}, 2, "expects NAME LAT LON"},
      {"unknown option", {"list", "waypoints", "--all"}, 2, "unknown option '--all'"},
      {"option without value",
       {"add-waypoint", "P", "1", "2", "--description"},
       2,
       "--description needs a value"},
      {"yes and no together", {"delete-waypoint", "ALPHA", "--yes", "--no"}, 2, "exclude"},
      {"list of what", {"list", "tracks"}, 2, "expects 'waypoints' or 'routes'"},
      {"bad units", {"route", "R", "--units", "4"}, 2, "--units must be 1, 2 or 3"},
      {"unknown subcommand", {"purge"}, 2, "unknown subcommand 'purge'"},
      {"route not there", {"route", "NOPE"}, 1, "no route 'NOPE'"},
      {"waypoint not there", {"delete-waypoint", "NOPE", "--yes"}, 1, "no waypoint 'NOPE'"},
      {"route of unknown waypoints", {"add-route", "S", "ALPHA", "NOPE"}, 1, "no waypoint 'NOPE'"},
      {"unreadable import",
       {"import-nmea", (dir_ / "missing.txt").string()},
       1,
       "file open failed"},
      {"nearest count zero", {"nearest", "1", "2", "0"}, 2, "N must be a count"},
      {"nearest course 360",
       {"nearest", "1", "2", "--speed", "3", "--course", "360"},
       2,
       "--course"},
      {"guide without a target",
       {"guide", "--at", "1", "2", "--speed", "1", "--course", "0"},
       2,
       "either --waypoint NAME or --route NAME"},
      {"guide at half a position",
       {"guide", "--waypoint", "ALPHA", "--at", "1"},
       2,
       "--at needs 2 values"},
      {"guide with an impossible date",
       {"guide", "--waypoint", "ALPHA", "--at", "1", "2", "--speed", "1", "--course", "0", "--now",
        "2026-02-30T10:00:00"},
       2,
       "--now must be"},
      {"guide past the route's end",
       {"guide", "--route", "R", "--index", "1", "--at", "1", "2", "--speed", "1", "--course", "0"},
       1,
       "has 1 entries"},
      {"average of a lone number", {"average", "12"}, 2, "not a position"},
  };
  // Each case checks only that its message appears somewhere in standard error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Result result = Db(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Nothing of that changed the database.
  EXPECT_EQ(Lines(Db({"list", "waypoints"}).out).size(), 2u);
  EXPECT_EQ(Lines(Db({"list", "routes"}).out).size(), 2u);
}

// A mixed NMEA file: track sentences from Drive, waypoints with a description, a route split over
// two sentences, a name containing a star, and a line that is not a sentence.
TEST_F(DbCommandTest, ImportNmeaTakesWaypointsAndRoutesWithTheFileAsSource) {
  const testing::Epoch epochs[] = {{"10.0", "500"}, {"10.0", "501"}};
  // The route WALK comes in two parts (1 of 2 and 2 of 2), which together give HOME, PEAK, HOME.
  // BROKEN* and the stray line are not imported.
  const std::string path = WriteFile(
      "trip.txt", testing::Drive(epochs) + Sentence("POVRWPD,HOME,blue door") +
                      Sentence("GPWPL,4807.0380,N,01131.0000,E,HOME") +
                      Sentence("GPWPL,4808.0000,N,01132.0000,E,PEAK") +
                      Sentence("GPRTE,2,1,C,WALK,HOME") + Sentence("GPRTE,2,2,C,WALK,PEAK,HOME") +
                      Sentence("GPWPL,4809.0000,N,01133.0000,E,BROKEN*") + "not a sentence\r\n");
  // Only HOME, PEAK and WALK are reported, and the import succeeds despite the bad lines.
  const Result imported = Db({"import-nmea", path});
  EXPECT_DONE(imported);
  EXPECT_EQ(imported.out,
            "waypoint: HOME\nwaypoint: PEAK\nroute: WALK\n"
            "waypoints: 2\nroutes: 1\nimport state: 3\n");

  // The description sentence before HOME ends up on HOME. Every imported item is listed with this
  // database as its place.
  EXPECT_EQ(Db({"list", "waypoints"}).out,
            "Waypoint name\tLatitude\tLongitude\tPlace to store waypoints\tDescription\n"
            "HOME\tN 48\xC2\xB0"
            "07.0380'\tE 011\xC2\xB0"
            "31.0000'\t" +
                db_ +
                "\tblue door\n"
                "PEAK\tN 48\xC2\xB0"
                "08.0000'\tE 011\xC2\xB0"
                "32.0000'\t" +
                db_ + "\t\n");
  EXPECT_EQ(Db({"list", "routes", "--json"}).out,
            "{\"routes\":[{\"name\":\"WALK\",\"type\":\"C\",\"placeToStore\":\"" + db_ +
                "\",\"waypoints\":[\"HOME\",\"PEAK\",\"HOME\"]}]}\n");

  // The same file again: the waypoints give way to the file's (same names, same places)
  // without a question, the identical route stays as it is; the count starts afresh.
  const Result again = Db({"import-nmea", path});
  EXPECT_EQ(again.out,
            "waypoint: HOME\nwaypoint: PEAK\nwaypoints: 2\nroutes: 1\nimport state: 3\n");
  // Nothing at all is written to standard error: no duplicate question is asked.
  EXPECT_EQ(again.err, "");
}

// Coordinates outside the possible range are dropped during import, and the import still succeeds.
TEST_F(DbCommandTest, ImpossiblePositionsNeverBecomeWaypoints) {
  const std::string path = (dir_ / "odd.txt").string();
  // 9512 is 95 degrees of latitude, 20030 is 200 degrees of longitude, 4861 has 61 minutes, and
  // the fourth sentence has inf and nan. Only GOOD is valid.
  std::ofstream(path, std::ios::binary)
      << Sentence("GPWPL,9512.0000,N,01131.0000,E,NORTHOFPOLE")
      << Sentence("GPWPL,4807.0000,N,20030.0000,E,BEYONDDATELINE")
      << Sentence("GPWPL,4861.0000,N,01131.0000,E,MINUTES61") << Sentence("GPWPL,inf,N,nan,E,NAN")
      << Sentence("GPWPL,4807.0000,N,01131.0000,E,GOOD");
  EXPECT_EQ(Db({"import-nmea", path}).status, 0);
  const std::string json = Db({"list", "waypoints", "--json"}).out;
  // Neither nan nor inf may appear anywhere in the stored output.
  EXPECT_EQ(json.find("nan"), std::string::npos) << json;
  EXPECT_EQ(json.find("inf"), std::string::npos) << json;
  EXPECT_NE(json.find("\"GOOD\""), std::string::npos) << json;
  // The heading plus GOOD alone.
  EXPECT_EQ(Lines(Db({"list", "waypoints"}).out).size(), 2u);  // the heading and GOOD
}

// Both reading and adding refuse with status 1 when the folder itself is missing; add-waypoint
// creates only a missing file, not a missing folder.
TEST_F(DbCommandTest, AMissingDatabaseIsSaidToBeMissing) {
  const std::string missing = (dir_ / "no-such-folder").string();
  for (const Args& args : {Args{"db", "list", "waypoints", "--db", missing},
                           Args{"db", "add-waypoint", "A", "1", "2", "--db", missing + "/x.ovr"}}) {
    const Result r = RunCli(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_NE(r.err.find("there is no navigation database at"), std::string::npos) << r.err;
  }
}

// Six processes add a waypoint to the same database at the same time. Each save must keep the
// others' edits.
TEST_F(DbCommandTest, CommandsChangingOneDatabaseAtOnceKeepEveryEdit) {
  ASSERT_EQ(Db({"add-waypoint", "FIRST", "1", "1"}).status, 0);
  constexpr int kWriters = 6;
  std::vector<pid_t> writers;
  for (int i = 0; i < kWriters; ++i) {
    std::vector<std::string> args = {
        ORV_CLI_PATH,           "db", "add-waypoint", "W" + std::to_string(i),
        std::to_string(10 + i), "20", "--db",         db_};
    std::vector<char*> argv;
    // The argv pointers point into args, which stays alive until posix_spawn has returned within
    // this iteration.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output of every writer goes to /dev/null so it does not mix with the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ORV_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    writers.push_back(pid);
  }
  // Every writer must exit normally with status 0 before the list is read.
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string listed = Db({"list", "waypoints", "--json"}).out;
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_NE(listed.find("\"W" + std::to_string(i) + "\""), std::string::npos) << listed;
  }
  // Only the database and its backup: no temporary file left behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 2u);
}

// save-route writes a file: two heading lines, then warnings, then each route entry's waypoint,
// then the route sentence.
TEST_F(DbCommandTest, SaveRouteWritesItsWaypointsThenItsSentences) {
  ASSERT_EQ(Db({"add-waypoint", "HOME", "48.1173", "11.5166666667"}).status, 0);
  ASSERT_EQ(Db({"add-waypoint", "PEAK", "-48.1333333333", "-11.5333333333"}).status, 0);
  // Naming the unknown GONE refuses the whole route with status 1, so WALK can be added next
  // without a duplicate question.
  ASSERT_EQ(Db({"add-route", "WALK", "HOME", "PEAK", "GONE", "HOME"}).status, 1);
  ASSERT_EQ(Db({"add-route", "WALK", "HOME", "PEAK", "HOME"}).status, 0);
  const std::string out = (dir_ / "walk.txt").string();
  const Result saved = Db({"save-route", "WALK", out});
  EXPECT_DONE(saved);
  EXPECT_EQ(saved.out, "The file '" + out +
                           "' was successfully saved. Please! Use the File Explorer to copy or "
                           "move the file.\n");

  // 2 heading lines plus the 10 sentences listed below.
  const std::vector<std::string> lines = Lines(test::ReadWholeFile(out));
  ASSERT_EQ(lines.size(), 12u);
  // Only the start up to the star is compared; the rest of these two lines is not checked.
  EXPECT_TRUE(lines[0].starts_with("$POVRPVD,Orvelle Recorder 7 Beta,v7.9.85*"));
  EXPECT_TRUE(lines[1].starts_with("$POVRCRT,"));
  const std::vector<std::string> rest(lines.begin() + 2, lines.end());
  // Each waypoint is written once per route entry, so HOME appears twice. -48.1333333333 becomes
  // 4808.0000,S and -11.5333333333 becomes 01132.0000,W.
  const std::string expected[] = {
      "POVRWRG,WARNING!,Please!,Do NOT change or delete this file!",
      "POVRWRG,WARNING!,The file contains the waypoints-",
      "POVRWRG,WARNING!,-of a route",
      "POVRWPD,HOME,",
      "GPWPL,4807.0380,N,01131.0000,E,HOME",
      "POVRWPD,PEAK,",
      "GPWPL,4808.0000,S,01132.0000,W,PEAK",
      "POVRWPD,HOME,",
      "GPWPL,4807.0380,N,01131.0000,E,HOME",
      "GPRTE,1,1,C,WALK,HOME,PEAK,HOME",
  };
  ASSERT_EQ(rest.size(), std::size(expected));
  for (size_t i = 0; i < rest.size(); ++i) {
    // Sentence gives a complete line ending in CRLF, so the CR that Lines stripped is put back
    // before comparing.
    EXPECT_EQ(rest[i] + "\r\n", Sentence(expected[i])) << i;
  }
  // An unknown route gives status 1.
  EXPECT_EQ(Db({"save-route", "NOPE", out}).status, 1);

  // Over an existing file it asks first; No keeps the file as it was.
  const std::string saved_text = test::ReadWholeFile(out);
  ASSERT_EQ(Db({"add-route", "RUN", "PEAK", "HOME"}).status, 0);
  // The output file already exists, so the tool asks first; --no declines with status 1, and the
  // answer is echoed on standard error.
  const Result declined = Db({"save-route", "RUN", out, "--no"});
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.err.find("already exists. Do you want to replace it? no"), std::string::npos)
      << declined.err;
  // The declined save left the earlier file byte for byte.
  EXPECT_EQ(test::ReadWholeFile(out), saved_text);
  EXPECT_EQ(Db({"save-route", "RUN", out, "--yes"}).status, 0);
  EXPECT_NE(test::ReadWholeFile(out).find("GPRTE,1,1,C,RUN,PEAK,HOME"), std::string::npos);
}

// Four waypoints around 48 N 11 E, listed nearest first with distance and bearing.
TEST_F(DbCommandTest, NearestListsNearestFirstWithAheadAndBehind) {
  // Around 48 N 11 E: north 0.02 deg, south 0.01 deg, east 0.05 deg, and one on the spot.
  for (const Args& add :
       {Args{"add-waypoint", "NORTH", "48.02", "11"}, Args{"add-waypoint", "SOUTH", "47.99", "11"},
        Args{"add-waypoint", "EAST", "48", "11.05"}, Args{"add-waypoint", "HERE", "48", "11"}}) {
    ASSERT_EQ(Db(add).status, 0);
  }
  ASSERT_EQ(Db({"add-route", "LINE", "EAST", "NORTH"}).status, 0);

  // Units 1 are kilometres, the unit the guide test also shows for units 1. 0.01 degrees of
  // latitude is about 1.11 km, 0.02 is about 2.22 km, and 0.05 degrees of longitude at 48 N is
  // about 3.72 km.
  const std::vector<std::string> moving =
      Lines(Db({"nearest", "48", "11", "--speed", "5", "--course", "10", "--units", "1"}).out);
  // A title, a heading and one row for each of the four waypoints.
  ASSERT_EQ(moving.size(), 6u);
  EXPECT_EQ(moving[0], "10 Nearest Waypoints");
  EXPECT_EQ(moving[1], "Waypoint name\tDST\tBRG");
  // At zero distance the bearing cannot be computed and prints Unknown.
  EXPECT_EQ(moving[2], "HERE\t0.000\tUnknown");
  EXPECT_TRUE(moving[3].starts_with("SOUTH\t1.11")) << moving[3];
  // With a course of 10 degrees, a bearing of 180 is marked Behind, 0 is marked Ahead, and 90
  // (below) carries no mark.
  EXPECT_TRUE(moving[3].ends_with("\tBehind - 180.0\xC2\xB0")) << moving[3];
  EXPECT_TRUE(moving[4].starts_with("NORTH\t2.22")) << moving[4];
  EXPECT_TRUE(moving[4].ends_with("\tAhead - 0.0\xC2\xB0")) << moving[4];
  EXPECT_TRUE(moving[5].starts_with("EAST\t3.7")) << moving[5];
  // Either rounding of the bearing of a point due east at 48 N is accepted.
  EXPECT_TRUE(moving[5].ends_with("\t90.0\xC2\xB0") || moving[5].ends_with("\t89.9\xC2\xB0"))
      << moving[5];

  // Standing still: no marks. A count of 2 lists two rows.
  const std::vector<std::string> still = Lines(Db({"nearest", "48", "11", "2"}).out);
  ASSERT_EQ(still.size(), 4u);
  EXPECT_EQ(still[0], "2 Nearest Waypoints");
  EXPECT_TRUE(still[3].starts_with("SOUTH\t0.60")) << still[3];  // nautical miles
  EXPECT_TRUE(still[3].ends_with("\t180.0\xC2\xB0")) << still[3];

  // Route mode takes only the route's waypoints.
  const std::vector<std::string> route = Lines(Db({"nearest", "48", "11", "--route", "LINE"}).out);
  ASSERT_EQ(route.size(), 5u);
  EXPECT_EQ(route[1], "of 'LINE' route");
  EXPECT_TRUE(route[3].starts_with("NORTH\t")) << route[3];
  EXPECT_TRUE(route[4].starts_with("EAST\t")) << route[4];

  // "all" asks first; No cancels.
  EXPECT_EQ(Db({"nearest", "48", "11", "all", "--no"}).status, 1);
  const std::vector<std::string> all = Lines(Db({"nearest", "48", "11", "all", "--yes"}).out);
  // All four rows, under a title without a count.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], "Nearest Waypoints");

  // An empty database lists nothing; a missing one is said to be missing.
  ASSERT_EQ(Db({"delete-route", "LINE", "--yes"}).status, 0);  // may take its waypoints along
  for (const char* name : {"NORTH", "SOUTH", "EAST", "HERE"})
    Db({"delete-waypoint", name, "--yes"});
  ASSERT_EQ(Db({"list", "waypoints"}).out, "There are not Waypoints\n");
  EXPECT_EQ(Db({"nearest", "48", "11"}).out,
            "10 Nearest Waypoints\nEither there isn't current position or not Waypoints\n");
  fs::remove(db_);
  // Once the file is removed, nearest reports the missing database with status 1.
  const Result missing = Db({"nearest", "48", "11"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("there is no navigation database at '" + db_ + "'"), std::string::npos)
      << missing.err;
}

// Guidance reads the local clock; the expectations are in UTC.
class DbGuideTest : public DbCommandTest {
 protected:
  // Sets TZ to UTC and calls tzset so the CLI's local clock gives UTC. Then it stores ONE at 1 N
  // and TWO at 2 N, both on meridian 0, and the route NORTH through them.
  void SetUp() override {
    DbCommandTest::SetUp();
    const char* tz = std::getenv("TZ");
    // Remembers whether TZ was set at all, so TearDown can either restore the value or unset the
    // variable.
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    // One degree of latitude apart along the meridian of Greenwich.
    for (const Args& add : {Args{"add-waypoint", "ONE", "1", "0", "--description", "first"},
                            Args{"add-waypoint", "TWO", "2", "0"}}) {
      ASSERT_EQ(Db(add).status, 0);
    }
    ASSERT_EQ(Db({"add-route", "NORTH", "ONE", "TWO"}).status, 0);
  }
  void TearDown() override {
    // Restores TZ before removing the folder so later tests see the original zone.
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    DbCommandTest::TearDown();
  }
  std::optional<std::string> savedTz_;
};

// Each case compares the whole guidance text.
TEST_F(DbGuideTest, GuidanceTextsForAWaypointAndAlongARoute) {
  struct Case {
    const char* legend;
    Args args;
    std::string out;
  };
  // One degree from 0,0 to ONE is 59.7 nmi (110.6 km). At 10 knots that takes 5.97 h, printed as
  // 0, 05:58; 20:00 plus 5:58 lands on the next day at 01:58. Heading 180 away from the target
  // gives eternity. Along the route, ERD adds ONE to TWO, so 119.4 nmi takes 11:56 and arrives at
  // 07:56. At ONE with index 0, the tool reports arrived yes and moves on to index 1; the
  // remaining 59.7 nmi at 5 knots again takes 11:56.
  const Case cases[] = {
      {"heading for a waypoint 59.7 NM north at 10 knots",
       {"guide", "--waypoint", "ONE", "--at", "0", "0", "--speed", "10", "--course", "0", "--now",
        "2026-12-10T20:00:00"},
       "BRG: 0.0\xC2\xB0\nDST: 59.7 nmi\nETE: 0, 05:58\nETA: tomrw at 01:58\nERD: 59.7 nmi\n"},
      {"the same in kilometres, arriving today",
       {"guide", "--waypoint", "ONE", "--at", "0", "0", "--speed", "10", "--course", "0", "--now",
        "2026-12-10T08:00:00", "--units", "1"},
       "BRG: 0.0\xC2\xB0\nDST: 110.6 km\nETE: 0, 05:58\nETA: 13:58\nERD: 110.6 km\n"},
      {"heading away",
       {"guide", "--waypoint", "ONE", "--at", "0", "0", "--speed", "10", "--course", "180", "--now",
        "2026-12-10T20:00:00"},
       "BRG: 0.0\xC2\xB0\nDST: 59.7 nmi\nETE: eternity\nETA: remote future\nERD: 59.7 nmi\n"},
      {"on the spot",
       {"guide", "--waypoint", "ONE", "--at", "1", "0", "--speed", "0", "--course", "0", "--now",
        "2026-12-10T20:00:00"},
       "BRG: Unknown\nDST: 0 ft\nETE: aim achieved\nETA: aim achieved\nERD: aim achieved\n"},
      {"along the route: the rest of it counts",
       {"guide", "--route", "NORTH", "--at", "0", "0", "--speed", "10", "--course", "0", "--now",
        "2026-12-10T20:00:00"},
       "BRG: 0.0\xC2\xB0\nDST: 59.7 nmi\nETE: 0, 11:56\nETA: tomrw at 07:56\nERD: 119.4 nmi\n"
       "arrived: no\nnext index: 0\nONE\t59.7 nmi\tfirst\nTWO\t119.4 nmi\t\n"},
      {"at the first route waypoint: arrived, on to the next",
       {"guide", "--route", "NORTH", "--index", "0", "--at", "1", "0", "--speed", "5", "--course",
        "0", "--kind", "1", "--now", "2026-12-10T20:00:00"},
       "BRG: Unknown\nDST: 0 ft\nETE: 0, 11:56\nETA: tomrw at 07:56\nERD: 59.7 nmi\n"
       "arrived: yes\nnext index: 1\nONE\t0 ft\tfirst\nTWO\t59.7 nmi\t\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Result result = Db(c.args);
    EXPECT_DONE(result);
    EXPECT_EQ(result.out, c.out);
  }
}

// average reduces the samples by pairwise midpoints and prints a samples line and an average line.
TEST_F(DbCommandTest, AverageReducesSamplesByPairwiseMidpoints) {
  // The "average: LAT LON" line read back as numbers.
  const auto averageOf = [this](const Args& args, const std::string& samples) {
    const Result result = Db(args);
    EXPECT_DONE(result);
    const std::vector<std::string> lines = Lines(result.out);
    EXPECT_EQ(lines.size(), 2u);
    if (lines.size() != 2u || !lines[1].starts_with("average: ")) return std::pair{0.0, 0.0};
    EXPECT_EQ(lines[0], samples);
    // 9 is the length of "average: ".
    const std::string numbers = lines[1].substr(9);
    const size_t blank = numbers.find(' ');
    return std::pair{Number(numbers.substr(0, blank)), Number(numbers.substr(blank + 1))};
  };
  // A single sample comes back unchanged.
  EXPECT_EQ(averageOf({"average", "48.5,11.25"}, "samples: 1 of 1"), std::pair(48.5, 11.25));
  // Two spellings of the same point, S 1°30' W 2°15' and -1.5,-2.25. The output reports 1 of 2
  // samples and that point.
  EXPECT_EQ(averageOf({"average",
                       "S 1\xC2\xB0"
                       "30',W 2\xC2\xB0"
                       "15'",
                       "-1.5,-2.25"},
                      "samples: 1 of 2"),
            std::pair(-1.5, -2.25));

  // About 111 m apart on the equator: every sample counts.
  const auto pair = averageOf({"average", "0,0", "0,0.001"}, "samples: 2 of 2");
  EXPECT_NEAR(pair.first, 0.0, 1e-9);
  EXPECT_NEAR(pair.second, 0.0005, 1e-6);
  // An unpaired last sample is left out.
  EXPECT_EQ(averageOf({"average", "0,0", "0,0.001", "5,5"}, "samples: 3 of 3"), pair);
  // Four samples: the midpoint of the two midpoints.
  const auto second = averageOf({"average", "0,0.002", "0,0.003"}, "samples: 2 of 2");
  // The two midpoints, 0.0005 and 0.0025, are fed back as text, giving their own midpoint.
  const auto ofMidpoints =
      averageOf({"average", "0," + FormatFixed10(pair.second), "0," + FormatFixed10(second.second)},
                "samples: 2 of 2");
  const auto four =
      averageOf({"average", "0,0", "0,0.001", "0,0.002", "0,0.003"}, "samples: 4 of 4");
  EXPECT_NEAR(four.first, ofMidpoints.first, 1e-9);
  EXPECT_NEAR(four.second, ofMidpoints.second, 1e-9);
  // That midpoint is 0.0015, the middle of all four samples.
  EXPECT_NEAR(four.second, 0.0015, 1e-5);
}

}  // namespace
}  // namespace orv::cli
