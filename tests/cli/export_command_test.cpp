/*
 * These tests drive the export subcommand, which turns a track file into KML, KMZ or GPX. The
 * fixture writes a 12-point drive as the input and points XDG_CONFIG_HOME at an empty folder, so
 * the stored settings start at their defaults. Parameterized cases check how options shape the KML
 * text and which arguments are refused. Other tests check that a failed export or an empty input
 * never harms an earlier file, and that the tool's own export reads back into the same document. A
 * last test reads the output with gpsbabel when it is installed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/kmz_archive.h"
#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

using namespace testing;

// Twelve epochs, so every export of this drive reports 12 track points.
constexpr Epoch kTrip[] = {{"10.0", "100.0"}, {"30.0", "300.0"}, {"20.0", "50.0"},
                           {"0.0", "200.0"},  {"5.0", "210.0"},  {"5.0", "220.0"},
                           {"5.0", "230.0"},  {"5.0", "240.0"},  {"5.0", "250.0"},
                           {"5.0", "260.0"},  {"5.0", "270.0"},  {"5.0", "280.0"}};

// Settings of an empty configuration folder: the stored defaults.
class ExportCommand : public ::testing::Test {
 protected:
  // The configuration folder sits beside the track file, so it goes away with the track's
  // temporary folder.
  void SetUp() override {
    config_ = std::filesystem::path(track_.path()).parent_path() / "config";
    std::filesystem::create_directories(config_);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The old value is kept so TearDown can restore it, or unset the variable if there was none.
    if (old != nullptr) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  // Every output file is placed in the track's folder.
  std::string Out(const std::string& name) const {
    return (std::filesystem::path(track_.path()).parent_path() / name).string();
  }

  // Created when the fixture is built, before SetUp, which needs its path.
  TempFile track_{"trip.txt", Drive(kTrip)};
  std::filesystem::path config_;
  std::optional<std::string> oldConfig_;
};

struct OptionCase {
  std::vector<std::string> options;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

class ExportOptions : public ExportCommand, public ::testing::WithParamInterface<OptionCase> {};

// Each case's strings must be present in the written KML, or absent from it.
TEST_P(ExportOptions, ShapeTheDocument) {
  Args args = {"export", track_.path(), "-o", Out("t.kml")};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const auto r = RunCli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // The document is named after the output file, and the count covers all 12 points.
  EXPECT_EQ(r.out, Out("t.kml") + ": 12 track points as KML\n");
  const std::string text = test::ReadWholeFile(Out("t.kml"));
  for (const std::string& s : GetParam().present) EXPECT_NE(text.find(s), std::string::npos) << s;
  for (const std::string& s : GetParam().absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
}

// Defaults: coloured, clamped to ground, nautical units.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportOptions,
    ::testing::Values(
        OptionCase{{},
                   {"<name>t.kml</name>", "<color>00ffffff</color>", "kn;</name>"},
                   {"<altitudeMode>"}},
        OptionCase{{"--colored", "0"}, {"<color>ffff0000</color>"}, {"#speed_0-5_kmh"}},
        OptionCase{{"--altitude-mode", "2", "--units", "1"},
                   {"<altitudeMode>absolute</altitudeMode>", "kmh, 100.0m;</name>"},
                   {}},
        OptionCase{{"--units", "2", "--altitude-mode", "2"}, {"mph, 328.1ft;</name>"}, {}}));

// A settings file whose stored GoogleTrackLineColored value makes the default export carry no
// speed style, the same result as passing --colored 0.
TEST_F(ExportCommand, StoredSettingsAreTheDefaults) {
  std::filesystem::create_directories(config_ / "orvelle");
  std::ofstream(config_ / "orvelle" / "settings.ini")
      << "[Software%5COrvelle%20Records2010%5COrvelle%20Recorder7%5CSettings%5CGeneral]\n"
         "GoogleTrackLineColored=@Variant(\\0\\0\\0\\x3\\0\\0\\0\\0)\n";
  const auto r = RunCli({"export", track_.path(), "-o", Out("s.kml")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = test::ReadWholeFile(Out("s.kml"));
  EXPECT_EQ(text.find("#speed_0-5_kmh"), std::string::npos);
}

struct UsageCase {
  std::vector<std::string> args;
  std::string message;
};

class ExportUsage : public ExportCommand, public ::testing::WithParamInterface<UsageCase> {};

// Every malformed command line gives status 2 and the given message.
TEST_P(ExportUsage, IsRefused) {
  Args args = {"export"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const auto r = RunCli(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportUsage,
    ::testing::Values(UsageCase{{}, "missing FILE"}, UsageCase{{"a.txt"}, "missing -o"},
                      UsageCase{{"a.txt", "-o", "x.kml", "--colored", "2"},
                                "--colored must be 0 or 1"},
                      UsageCase{{"a.txt", "-o", "x.kml", "--units"}, "--units needs a value"},
                      UsageCase{{"a.txt", "-o", "x.kml", "--zip"}, "unknown option '--zip'"}));

// The three failures give status 1: the input cannot be opened, the output folder is missing, or
// the .kml input does not exist.
TEST_F(ExportCommand, UnreadableInputOrUnwritableOutputFails) {
  auto r = RunCli({"export", Out("missing.txt"), "-o", Out("x.kml")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file open failed"), std::string::npos);
  r = RunCli({"export", track_.path(), "-o", Out("no/such/x.kml")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("CreateFile failed"), std::string::npos);
  r = RunCli({"export", Out("missing.kml"), "-o", Out("x.kml")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unable to open file"), std::string::npos);
}

// Files without a track point: an empty document must not replace an earlier export.
TEST_F(ExportCommand, NothingToExportLeavesTheOldFileByteForByte) {
  const std::string folder = std::filesystem::path(track_.path()).parent_path().string();
  // Inputs with nothing to export: an empty file, a waypoint only, a KML point, a KML line whose
  // coordinates do not parse, and a GPX waypoint.
  const TempFile empty("empty.txt", "");
  const TempFile waypointOnly("home.txt", Sentence("GPWPL,4807.038,N,01131.000,E,HOME"));
  const TempFile points("places.kml",
                        "<kml><Document><Placemark><name>hut</name><Point><coordinates>"
                        "11.5,48.25,0</coordinates></Point></Placemark></Document></kml>");
  const TempFile badLine("bad.kml",
                         "<kml><Document><Placemark><LineString><coordinates>0x1,2 3,4q"
                         "</coordinates></LineString></Placemark></Document></kml>");
  const TempFile gpx("places.gpx",
                     "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">"
                     "<wpt lat=\"48.25\" lon=\"11.5\"><name>hut</name></wpt></gpx>\n");
  // For each output format, a good export is written first and then each empty input is tried over
  // it.
  for (const char* name : {"trip.kml", "trip.kmz", "trip.gpx"}) {
    // The earlier export of the real track.
    const std::string out = Out(name);
    ASSERT_EQ(RunCli({"export", track_.path(), "-o", out}).status, 0);
    const std::string old = test::ReadWholeFile(out);
    ASSERT_FALSE(old.empty());
    size_t files = 0;
    // The folder's file count before the attempts, so stray temporary files would show.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    for (const TempFile* input : {&empty, &waypointOnly, &points, &badLine, &gpx}) {
      SCOPED_TRACE(std::string(name) + " from " + input->path());
      const auto r = RunCli({"export", input->path(), "-o", out});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      // The message names both the input and the output file that was not written.
      EXPECT_NE(r.err.find("orvelle-cli export: " + input->path() +
                           ": no track points to export; " + out + " was not written\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(test::ReadWholeFile(out), old);
      size_t now = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++now;
      EXPECT_EQ(now, files);  // nothing left beside it
    }
    // Nor is a new file made.
    const std::string fresh = Out(std::string("fresh-") + name);
    // With no earlier file, a failed export creates none.
    EXPECT_EQ(RunCli({"export", empty.path(), "-o", fresh}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(fresh));
  }
}

// The KML document of an export: the file, or the entry of the archive.
std::string ExportedDocument(const std::string& path) {
  // For a KMZ, the text of its last entry is used. "(no entry)" makes any later comparison fail
  // visibly.
  if (path.ends_with(".kml")) return test::ReadWholeFile(path);
  const KmzReadResult archive = ReadLastKmzEntry(path);
  return archive.entry ? archive.entry->content : "(no entry)";
}

// Its own export read back carries every point with its time, and exports as
// the very same document (the document is named after the file, so both
// files have the same name).
TEST_F(ExportCommand, ItsOwnExportExportsTheSameDocument) {
  for (const char* name : {"t.kml", "t.kmz"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(Out("first"));
    std::filesystem::create_directories(Out("second"));
    const std::string first = Out(std::string("first/") + name);
    const std::string second = Out(std::string("second/") + name);
    // The format word that the success message must end with.
    const std::string format = std::string_view(name).ends_with("kmz") ? "KMZ" : "KML";
    auto r = RunCli({"export", track_.path(), "-o", first});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, first + ": 12 track points as " + format + "\n");
    // The first export becomes the input of the second.
    r = RunCli({"export", first, "-o", second});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, second + ": 12 track points as " + format + "\n");
    const std::string document = ExportedDocument(first);
    // Point 11 of the drive carries the time 12:00:11Z, which shows that the times survive the
    // round trip.
    EXPECT_NE(document.find("<when>2024-03-23T12:00:11Z</when>"), std::string::npos);
    EXPECT_EQ(ExportedDocument(second), document);
  }
}

// The export run in a child process whose files may grow to `limit` bytes, as on a disk
// that fills up: its exit status and standard error.
std::pair<int, std::string> ExportWithFileSizeLimit(const Args& args, rlim_t limit) {
  // The pipe carries the child's standard error text back, since the child's result ends with its
  // exit.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {-1, "pipe failed"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // When SIGXFSZ is ignored, a write past the limit returns EFBIG instead of killing the child.
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit small{limit, limit};
    // RLIMIT_FSIZE caps how large any file the child writes may grow.
    setrlimit(RLIMIT_FSIZE, &small);
    const auto r = RunCli(args);
    (void)!write(pipeEnds[1], r.err.data(), r.err.size());
    // _exit leaves the child without running the parent's exit handlers or test teardown.
    _exit(r.status);
  }
  // The parent closes its copy of the write end so read sees end of file once the child has
  // exited.
  close(pipeEnds[1]);
  std::string err;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST_F(ExportCommand, AFailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  for (const char* name : {"old.kml", "old.kmz"}) {
    SCOPED_TRACE(name);
    const std::string out = Out(name);
    const std::string old = "the export of last week, which must survive";
    std::ofstream(out, std::ios::binary) << old;
    const auto files = [&] {
      size_t count = 0;
      for ([[maybe_unused]] const auto& entry :
           std::filesystem::directory_iterator(std::filesystem::path(out).parent_path())) {
        ++count;
      }
      return count;
    };
    const size_t before = files();
    // A 300-byte limit stops the export part way through its file.
    const auto [status, err] = ExportWithFileSizeLimit({"export", track_.path(), "-o", out}, 300);
    EXPECT_EQ(status, 1) << err;
    // The system's reason: EFBIG, in the words of the user's language.
    EXPECT_NE(err.find("WriteFile failed\n\nError:(" + std::to_string(EFBIG) + ")"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(out), std::string::npos) << err;
    EXPECT_EQ(test::ReadWholeFile(out), old);
    // The file count is unchanged, so no partial output remains beside the file.
    EXPECT_EQ(files(), before);  // no temporary file left behind
    // Without the limit the same export replaces the file.
    EXPECT_EQ(RunCli({"export", track_.path(), "-o", out}).status, 0);
    EXPECT_NE(test::ReadWholeFile(out), old);
  }
}

// Runs a command and returns its standard output, or nothing when the tool is missing.
std::optional<std::string> Capture(const std::string& command) {
  // pclose is the deleter, so the pipe is closed when the function returns.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
    out.append(buffer.data(), n);
  }
  return out;
}

// Runs "command -v" through the shell; it exits 0 only when the tool is found on PATH.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// gpsbabel's unicsv lists each track point as "No,Latitude,Longitude,Altitude", then
// "Date,Time" when some point has a time: the positions, and the times of the points
// that have one.
std::vector<std::string> Positions(const std::string& listing,
                                   std::vector<std::string>* times = nullptr) {
  std::vector<std::string> positions;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    // Skips the heading row, which starts with "No", and any line with fewer than four fields.
    if (fields.size() < 4 || fields[0] == "No") continue;
    positions.push_back(fields[1] + "," + fields[2]);
    // Field 4 is the date and field 5 the time, and a time is taken only when the date is present.
    if (times != nullptr && fields.size() >= 6 && !fields[4].empty()) {
      times->push_back(fields[4] + " " + fields[5]);
    }
  }
  return positions;
}

// Fix i of the drive: 48 07.00' + i hundredths of a minute north, 11 31' east.
std::string Fix(int i) {
  char text[32];
  // For i = 1, (7 + 0.01)/60 = 0.116833... degrees; times 1e6 and rounded, that gives
  // "48.116833,11.516667". For i = 0 it gives 48.116667.
  std::snprintf(text, sizeof text, "48.%06d,11.516667",
                static_cast<int>(std::lround((7.0 + 0.01 * i) / 60.0 * 1e6)));
  return text;
}

TEST_F(ExportCommand, AnIndependentReaderReadsTheTrackBack) {
  if (!HaveTool("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  ASSERT_EQ(RunCli({"export", track_.path(), "-o", Out("p.kml"), "--colored", "0"}).status, 0);
  ASSERT_EQ(RunCli({"export", track_.path(), "-o", Out("c.kmz")}).status, 0);
  // LC_ALL=C keeps gpsbabel's numbers in the C format, and 2>&1 puts its errors into the captured
  // text.
  const auto plain =
      Capture("LC_ALL=C gpsbabel -t -i kml -f '" + Out("p.kml") + "' -o unicsv -F - 2>&1");
  ASSERT_TRUE(plain);
  // The overview line: every tenth fix; then the timed track: every fix with its time.
  std::vector<std::string> timed, times, plainTimes;
  for (int i = 0; i < 12; ++i) {
    timed.push_back(Fix(i));
    // The times run 12:00:00 to 12:00:11, with a leading zero below 10.
    times.push_back("2024/03/23 12:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  }
  // The overview line holds fixes 0 and 10, and the timed track follows it.
  std::vector<std::string> expected = {Fix(0), Fix(10)};
  expected.insert(expected.end(), timed.begin(), timed.end());
  EXPECT_EQ(Positions(*plain, &plainTimes), expected) << *plain;
  EXPECT_EQ(plainTimes, times) << *plain;

  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed";
  // gpsbabel reads no archives: the document comes out of the KMZ through unzip.
  const auto coloured = Capture("unzip -p '" + Out("c.kmz") +
                                "' doc.kml | LC_ALL=C gpsbabel -t -i kml -f - -o unicsv -F - 2>&1");
  ASSERT_TRUE(coloured);
  // The overview, the segments (the first step, then the straight rest), the timed track.
  expected = {Fix(0), Fix(10), Fix(0), Fix(1), Fix(1), Fix(11)};
  expected.insert(expected.end(), timed.begin(), timed.end());
  std::vector<std::string> colouredTimes;
  EXPECT_EQ(Positions(*coloured, &colouredTimes), expected) << *coloured;
  EXPECT_EQ(colouredTimes, times) << *coloured;
}

}  // namespace
}  // namespace orv::cli
