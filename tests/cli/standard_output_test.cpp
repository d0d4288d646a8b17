// The program's standard output as a real process has it: whatever the command, a write
// that fails (a full disk, a closed descriptor) is an error with the system's reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_folder.h"
#include "track_fixture.h"

extern char** environ;

namespace orv::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::string_view kNoSpace =
    "orvelle-cli: cannot write the output: No space left on device\n";

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string err;
};

// Runs orvelle-cli with ARGS, its standard output opened on `out` (closed when empty) and
// its standard error collected, in the C locale so that the system's reasons are in English.
Outcome RunProgram(const Args& args, const std::string& out, const fs::path& folder) {
  std::vector<std::string> argStrings = {ORV_CLI_PATH};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("LC_") || entry.starts_with("LANG=") || entry.starts_with("LANGUAGE=") ||
        entry.starts_with("XDG_CONFIG_HOME=")) {
      continue;
    }
    envStrings.emplace_back(entry);
  }
  envStrings.push_back("LC_ALL=C");
  envStrings.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
  std::vector<char*> envp;
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string errPath = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out.empty()) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, ORV_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome;
  if (spawned != 0) {
    outcome.err = std::string("posix_spawn failed: ") + std::strerror(spawned);
    return outcome;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  outcome.err = test::ReadWholeFile(errPath);
  return outcome;
}

class StandardOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-stdout");
    fs::create_directories(folder_ / "config");
    fs::create_directories(folder_ / "db");
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    std::ofstream(Path("trip.txt"), std::ios::binary) << Drive(kFourPointTrip);
    ASSERT_EQ(RunCli({"db", "add-waypoint", "HOME", "48.1", "11.5", "--db", Db()}).status, 0);
    ASSERT_EQ(RunCli({"db", "add-waypoint", "HUT", "48.2", "11.6", "--db", Db()}).status, 0);
  }
  void TearDown() override {
    if (oldConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Db() const { return Path("db"); }
  // The command lines of the table, with TRIP and DB filled in.
  Args Resolve(const Args& args) const {
    Args resolved;
    for (const std::string& arg : args) {
      resolved.push_back(arg == "TRIP" ? Path("trip.txt") : arg == "DB" ? Db() : arg);
    }
    return resolved;
  }

  fs::path folder_;
  std::optional<std::string> oldConfig_;
};

struct OutputCase {
  const char* legend;
  Args args;
};

const OutputCase kCommands[] = {
    {"version", {"version"}},
    {"the tool's help", {"--help"}},
    {"a command's help", {"stats", "--help"}},
    {"geo", {"geo", "distance", "48", "11", "48.1", "11.1"}},
    {"stats", {"stats", "TRIP"}},
    {"stats --json", {"stats", "--json", "TRIP"}},
    {"points", {"points", "TRIP"}},
    {"check", {"check", "TRIP"}},
    {"play", {"play", "TRIP", "--steps", "2"}},
    // Output that outgrows any buffer: the write fails while the command runs, not only
    // when it ends.
    {"play of many steps", {"play", "TRIP", "--steps", "400"}},
    {"db list", {"db", "list", "waypoints", "--json", "--db", "DB"}},
    {"db nearest", {"db", "nearest", "48", "11.4", "--db", "DB"}},
};

TEST_F(StandardOutput, AFullDiskFailsEveryCommandWithTheReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const OutputCase& c : kCommands) {
    SCOPED_TRACE(c.legend);
    const Outcome full = RunProgram(Resolve(c.args), "/dev/full", folder_);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find(kNoSpace), std::string::npos) << full.err;
  }
}

TEST_F(StandardOutput, WrittenWholeItIsWhatTheCommandPrintedAndTheRunSucceeds) {
  for (const OutputCase& c : kCommands) {
    SCOPED_TRACE(c.legend);
    const Args args = Resolve(c.args);
    const Outcome run = RunProgram(args, Path("out.txt"), folder_);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Result expected = RunCli(args);
    EXPECT_EQ(test::ReadWholeFile(Path("out.txt")), expected.out);
  }
  // The long play is what makes the write fail before the end.
  EXPECT_GT(RunCli(Resolve({"play", "TRIP", "--steps", "400"})).out.size(), 65536u);
}

TEST_F(StandardOutput, AClosedOutputIsReportedWithItsReason) {
  const Outcome closed = RunProgram({"version"}, "", folder_);
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "orvelle-cli: cannot write the output: Bad file descriptor\n");
}

TEST_F(StandardOutput, AFailedCommandKeepsItsOwnStatus) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Nothing for standard output: no write fails.
  const Outcome usage = RunProgram({"geo"}, "/dev/full", folder_);
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.find("cannot write the output"), std::string::npos) << usage.err;
  // The import's own failure, after the lines it could not print.
  const Outcome missing =
      RunProgram({"import", Path("missing.kml"), "--db", Db()}, "/dev/full", folder_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Unable to open file"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find(kNoSpace), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace orv::cli
