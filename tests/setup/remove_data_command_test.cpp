// orvelle-remove-data as users and scripts run it, on a terminal-less
// standard input and without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "setup_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// What one run of the command left behind. status holds the exit code, or stays -1 when the
// process did not exit normally, for example when a signal killed it. out and err are the whole
// contents of the files that standard output and standard error were redirected to.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built command as its own process against the fixture's temporary home, so each test
// checks the exact text and exit codes a user or a script would get.
class RemoveDataCommand : public UserHomeTest {
 protected:
  // Standard input comes from a file, so the command never has a terminal. env removes DISPLAY,
  // WAYLAND_DISPLAY and XDG_CONFIG_HOME, so the run does not depend on the caller's display or
  // configuration folder. The arguments are pasted in unquoted, so "--yes --no" arrives as two
  // words. The paths are single-quoted, which only works while they contain no single quote.
  Result Run(const std::string& arguments, const std::string& input) const {
    WriteFile(root_ / "input", input);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME='" +
                                home_.string() + "' '" + ORV_REMOVE_DATA_PATH + "' " + arguments +
                                " <'" + (root_ / "input").string() + "' >'" +
                                (root_ / "out").string() + "' 2>'" + (root_ / "err").string() + "'";
    const int status = std::system(command.c_str());
    Result result;
    // std::system returns a wait status, and WEXITSTATUS is read only after WIFEXITED. Otherwise
    // status stays -1 and every expectation on it fails.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = ReadWholeFile(root_ / "out");
    result.err = ReadWholeFile(root_ / "err");
    return result;
  }

  // The standard output of a full removal, in the order the command prints it: settings folder,
  // database, backup. Tests with more files append the MadeBesideTheDatabase lines after these.
  std::string RemovedReport() const {
    return "Removed " + settingsFolder_.string() + "\nRemoved " + Database().string() +
           "\nRemoved " + Backup().string() + "\n";
  }
};

// A flag answers without a question, and --no wins over a "y" waiting on standard input. Without a
// flag, a line is read: " YES " with spaces counts as Yes, while "maybe" then "no" ends with the
// data kept. The exit code is 0 whether or not the data goes.
TEST_F(RemoveDataCommand, AnswersFromFlagsOrStandardInput) {
  const std::string kept = "Kept your settings and your navigation database.\n";
  struct Case {
    const char* arguments;
    const char* input;
    bool removes;
    bool asks;  // the question goes to standard error
  };
  const Case cases[] = {
      {"--yes", "", true, false},  {"--no", "y\n", false, false}, {"", "y\n", true, true},
      {"", " YES \n", true, true}, {"", "n\n", false, true},      {"", "maybe\nno\n", false, true},
      {"", "", false, true},  // end of input: nobody said Yes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " with input '" + c.input + "'");
    // Rewritten in every case because a removing case deletes the whole settings folder. The lock
    // file from SetUp is not restored, so only the first case has it.
    WriteFile(settingsFolder_ / "settings.ini", "[Software]\n");
    MakeDatabase();
    MakeBackup();

    const Result result = Run(c.arguments, c.input);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.removes ? RemovedReport() : kept);
    EXPECT_EQ(fs::exists(settingsFolder_), !c.removes);
    EXPECT_EQ(fs::exists(Database()), !c.removes);
    EXPECT_EQ(fs::exists(Backup()), !c.removes);
    ExpectOthersKept();
    // A flag means no question at all, so standard error must be empty.
    if (!c.asks) {
      EXPECT_EQ(result.err, "");
      continue;
    }
    // The caption, then the question's two lines with the line break a terminal shows.
    EXPECT_EQ(result.err.rfind(
                  "Uninstall Process Question\n'Yes' for completed removal,\n'No' for Update ( "
                  "the navigation date base will be kept for the new version ).\n",
                  0),
              0u)
        << result.err;
    // The library's prompt text has CRLF between its lines, as user_data_removal_test shows. The
    // command must print a plain newline instead.
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
  }
}

// The fixture makes no database by default. The "y" on standard input is then never asked for,
// nothing reaches standard error, the settings stay and the exit code is still 0.
TEST_F(RemoveDataCommand, WithoutADatabaseItAsksNothingAndRemovesNothing) {
  const Result result = Run("", "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "No navigation database in " + documents_.string() + ": nothing removed.\n");
  EXPECT_EQ(result.err, "");
  ExpectSettingsKept();
}

// Only the exact names in MadeBesideTheDatabase go, reported after the backup in that list's
// order. The two extra files in the settings folder go with the folder and get no lines of their
// own.
TEST_F(RemoveDataCommand, RemovesEveryFileTheProgramMadeAndNothingLikeThem) {
  MakeDatabase();
  MakeBackup();
  MakeBesideTheDatabase();
  MakeLookalikes();
  test::WriteFile(settingsFolder_ / "settings-unread-lines.ini", "[Software]\n");
  test::WriteFile(settingsFolder_ / "~Qw3rTy6uI9oP.tmp", "[Soft");

  const Result result = Run("--yes", "");

  std::string report = RemovedReport();
  for (const fs::path& path : MadeBesideTheDatabase()) report += "Removed " + path.string() + "\n";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, report);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(settingsFolder_));
  EXPECT_FALSE(fs::exists(Database()));
  EXPECT_FALSE(fs::exists(Backup()));
  for (const fs::path& path : MadeBesideTheDatabase()) EXPECT_FALSE(fs::exists(path)) << path;
  ExpectLookalikesKept();
  ExpectOthersKept();
}

TEST_F(RemoveDataCommand, NamesWhatItCouldNotRemoveAndFails) {
  // Root may unlink in any folder; a folder in the database's place stops
  // unlink for anyone (EISDIR).
  fs::create_directories(Database());
  WriteFile(Database() / "inside.txt", "kept");
  MakeBackup();
  MakeBesideTheDatabase();

  const Result result = Run("--yes", "");

  // Exit code 1 marks a partial removal. Everything else is still removed and listed on standard
  // output. Standard error gets one heading line, then one line per path with the system's message
  // for its errno.
  EXPECT_EQ(result.status, 1);
  std::string removed =
      "Removed " + settingsFolder_.string() + "\nRemoved " + Backup().string() + "\n";
  for (const fs::path& path : MadeBesideTheDatabase()) removed += "Removed " + path.string() + "\n";
  EXPECT_EQ(result.out, removed);
  EXPECT_EQ(result.err,
            "orvelle-remove-data: some of your data is still there.\nCould not remove " +
                Database().string() + ": " + std::system_category().message(EISDIR) + "\n");
  // The content of the folder shows that the command does not descend into a folder standing at
  // the database's path.
  EXPECT_EQ(ReadWholeFile(Database() / "inside.txt"), "kept");
  ExpectOthersKept();
}

TEST_F(RemoveDataCommand, AReadOnlyDocumentsFolderIsNoSuccess) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root removes files from a read-only folder; the failure is covered by "
                    "NamesWhatItCouldNotRemoveAndFails";
  }
  MakeDatabase();
  MakeBackup();
  MakeBesideTheDatabase();
  // With read and execute but no write, the files in Documents can be read but not unlinked, while
  // the settings folder elsewhere still goes. TearDown adds write permission back so root_ can be
  // deleted.
  fs::permissions(documents_, fs::perms::owner_read | fs::perms::owner_exec);

  const Result result = Run("--yes", "");

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Removed " + settingsFolder_.string() + "\n");
  const std::string denied = ": " + std::system_category().message(EACCES) + "\n";
  std::string expected =
      "orvelle-remove-data: some of your data is still there.\nCould not remove " +
      Database().string() + denied + "Could not remove " + Backup().string() + denied;
  // Each refused file gets its own EACCES line, in the order a successful run would have listed
  // it.
  for (const fs::path& path : MadeBesideTheDatabase()) {
    expected += "Could not remove " + path.string() + denied;
  }
  EXPECT_EQ(result.err, expected);
  EXPECT_TRUE(fs::exists(Database()));
  for (const fs::path& path : MadeBesideTheDatabase()) EXPECT_TRUE(fs::exists(path)) << path;
}

// Both flags in either order, an unknown flag and a bare word all give exit code 2 and the usage
// on standard error. Nothing is printed on standard output and nothing is removed, even with "y"
// waiting. --help prints the usage on standard output with exit code 0.
TEST_F(RemoveDataCommand, RefusesUnknownOrContradictoryArguments) {
  MakeDatabase();
  for (const char* arguments : {"--yes --no", "--no --yes", "--force", "yes"}) {
    SCOPED_TRACE(arguments);
    const Result result = Run(arguments, "y\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Usage: orvelle-remove-data"), std::string::npos);
    EXPECT_TRUE(fs::exists(Database()));
    ExpectSettingsKept();
  }
  const Result help = Run("--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: orvelle-remove-data [--yes | --no]\n", 0), 0u);
  EXPECT_TRUE(fs::exists(Database()));
}

}  // namespace
}  // namespace orv::test
