// The window's database on disk: every change is saved by itself within
// moments, a crash keeps it, and the window's saves keep what the command
// line stored in the same file meanwhile.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "nav/navigation_database_file.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/main_frame.h"

extern char** environ;

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

LatLong At(double latitude, double longitude) {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  return position;
}

// Runs the event loop until `done` or the deadline; true when done.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QTest::qWait(20);
  }
  return true;
}

// orvelle-cli run to its end, without the window's event loop turning meanwhile.
int RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), ORV_CLI_PATH);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, ORV_CLI_PATH, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DatabaseAutosaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-autosave");
    database_ = (folder_ / "NaviStor7.ovr").string();
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
    frame_ = std::make_unique<CMainFrame>(app_, 1);
    frame_->show();
  }
  void TearDown() override {
    frame_.reset();
    app_.Close();
    fs::remove_all(folder_);
  }
  bool FileHolds(const std::string& name) const {
    return test::ReadWholeFile(database_).find("," + name + "*") != std::string::npos;
  }

  fs::path folder_;
  std::string database_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_;
  Application app_{prompter_, store_};
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(DatabaseAutosaveTest, AChangeReachesTheDiskWithoutExitOrSaveNow) {
  app_.database().AppendWaypoint(Waypoint("MOB", At(47.5, 8.5)));
  EXPECT_TRUE(ProcessEventsUntil([&] { return FileHolds("MOB"); }, std::chrono::seconds(20)));
  EXPECT_TRUE(
      ProcessEventsUntil([&] { return app_.database().IsSaved(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(prompter_.Asked().empty());
}

TEST_F(DatabaseAutosaveTest, TheWindowKeepsWhatTheCommandLineAddedMeanwhile) {
  // Unsaved here; the command line reads the file without it and adds its own.
  app_.database().AppendWaypoint(Waypoint("MARK", At(47.5, 8.5)));
  ASSERT_EQ(RunCli({"db", "--db", database_, "add-waypoint", "FROM_CLI", "46.5", "7.5"}), 0);
  ASSERT_TRUE(FileHolds("FROM_CLI"));
  ASSERT_FALSE(FileHolds("MARK"));

  EXPECT_TRUE(ProcessEventsUntil([&] { return FileHolds("MARK"); }, std::chrono::seconds(20)));
  EXPECT_TRUE(FileHolds("FROM_CLI"));
  EXPECT_GE(app_.database().FindWaypoint("FROM_CLI"), 0);  // and the window shows it
  EXPECT_TRUE(prompter_.Asked().empty());
}

TEST_F(DatabaseAutosaveTest, AFailedAutosaveIsToldOnceNotAtEveryTick) {
  // The database's folder replaced by a file: no save can succeed.
  app_.database().AppendWaypoint(Waypoint("LOST", At(47.5, 8.5)));
  fs::remove_all(folder_);
  { std::ofstream(folder_) << "not a folder"; }
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return !prompter_.Asked().empty(); }, std::chrono::seconds(20)));
  QTest::qWait(2000);  // four more ticks
  EXPECT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_FALSE(app_.database().IsSaved());
  fs::remove(folder_);
  fs::create_directories(folder_);  // for TearDown's closing save
}

}  // namespace
}  // namespace orv::ui
