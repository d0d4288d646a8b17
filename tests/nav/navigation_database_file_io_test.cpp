// The database file on disk: loading and saving on the worker threads, the
// folder lock, file error reports and route export.

#include "nav/navigation_database_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "navigation_database_file_support.h"
#include "navigation_database_fixture.h"
#include "test_folder.h"

namespace orv {
namespace {

// Writes in binary mode and truncates any earlier content, so "\r\n" and lone "\n" line ends reach
// the disk exactly as the test builds them.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// Gives each test its own empty folder under the system temporary directory. On destruction it
// deletes the folder with everything the code under test left there.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "navdbXXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer in place, which is why the pattern is
    // passed as a writable buffer.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// --- Loading and saving on the worker threads --------------------------------------

TEST(DatabaseFileWorkerTest, LoadCreatesTheFileAndSaveKeepsTheOldOneAsBackup) {
  TemporaryFolder folder;
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  // Before any load has finished there is nothing that may be saved, even though the database
  // object exists.
  EXPECT_FALSE(file.CanSaveNow());
  ASSERT_TRUE(file.StartLoading(folder.Path()));
  file.WaitForLoad();
  EXPECT_TRUE(file.IsLoadComplete());
  // Loading from a folder with no database file leaves an empty file there.
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ovr")), "");
  EXPECT_FALSE(file.CanSaveNow());  // nothing changed

  fixture.database.AppendWaypoint(Waypoint("FIRST", At(1.0, 1.0)));
  ASSERT_TRUE(file.CanSaveNow());
  // StartSaveNow only starts the write on a worker, so WaitForSave is needed before the file and
  // IsSaved can be checked.
  ASSERT_TRUE(file.StartSaveNow());
  file.WaitForSave();
  EXPECT_TRUE(fixture.database.IsSaved());
  const std::string first = test::ReadWholeFile(folder.File("NaviStor7.ovr"));
  EXPECT_NE(first.find(",FIRST*"), std::string::npos);
  // The first save moved the empty file made by the load to the backup name.
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ov~")), "");

  fixture.database.AppendWaypoint(Waypoint("SECOND", At(1.0, 1.0)));
  // SaveAtExit finishes writing before it returns, so the file can be read right after. The file
  // it replaced, holding FIRST, is what the backup now contains.
  EXPECT_TRUE(file.SaveAtExit());
  EXPECT_NE(test::ReadWholeFile(folder.File("NaviStor7.ovr")).find(",SECOND*"), std::string::npos);
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ov~")), first);
  EXPECT_TRUE(file.SaveAtExit());  // saved: no write
  // Only the database and its backup remain: no temporary files left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_TRUE(fixture.prompter.Asked().empty());
}

TEST(DatabaseFileWorkerTest, LoadReadsTheFileAndRestoresTheLastUsedEntries) {
  TemporaryFolder folder;
  // The 300-character line sits between the sample text and a last sentence. The load goes past it
  // and still reads TAIL, which becomes the fifth waypoint at index 4.
  WriteFile(folder.File("NaviStor7.ovr"), DatabaseFileText(SampleContents()) +
                                              std::string(300, 'x') + "\r\n" +
                                              Sentence("$GPWPL,0100.000,N,00100.000,E,TAIL"));
  DatabaseFixture fixture;
  // Stored last-used indices are checked against the loaded lists. Waypoint index 2 is within the
  // five waypoints and is kept; route index 7 is past the three routes and comes back as 2.
  fixture.settings.WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey,
                              "WaypointLastUsedIndex", 2);
  fixture.settings.WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, "RouteLastUsedIndex",
                              7);  // out of range
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  // A folder path ending in "/" leads to the same database file as one without it.
  ASSERT_TRUE(file.StartLoading(folder.Path() + "/"));
  file.WaitForLoad();
  EXPECT_EQ(fixture.database.WaypointCount(), 5);
  EXPECT_EQ(fixture.database.FindWaypoint("TAIL"), 4);
  EXPECT_EQ(fixture.database.RouteCount(), 3);
  EXPECT_TRUE(fixture.database.IsSaved());
  EXPECT_EQ(fixture.database.LastUsedWaypoint(), 2);
  EXPECT_EQ(fixture.database.LastUsedRoute(), 2);  // the last merged route
  EXPECT_EQ(fixture.database.GetImportResult(), ImportResult::kNothing);
}

TEST(DatabaseFileWorkerTest, LoadRunsBesideReadersAndALiveSource) {
  TemporaryFolder folder;
  DatabaseContents big;
  for (int i = 0; i < 3000; ++i) big.waypoints.emplace_back("F" + std::to_string(i), At(1.0, 1.0));
  WriteFile(folder.File("NaviStor7.ovr"), DatabaseFileText(big));
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(folder.Path()));
  // Adds 500 waypoints from a live source while the file's 3000 load, so the final count is 3500
  // whichever order they arrive in.
  std::thread receiver([&] {
    for (int i = 0; i < 500; ++i) {
      fixture.database.TakeSentence(Sentence("$GPWPL,0100.000,N,00100.000,E,L" + std::to_string(i)),
                                    "/dev/ttyUSB0");
    }
  });
  // Reads the count and then the entry at count - 1 while both threads write. WaypointAt gives
  // nothing when that index is not valid, such as -1 before any waypoint exists. Any waypoint seen
  // by index must also be found by its name.
  while (file.IsLoading()) {
    const int count = fixture.database.WaypointCount();
    const std::optional<Waypoint> last = fixture.database.WaypointAt(count - 1);
    if (last) {
      EXPECT_GE(fixture.database.FindWaypoint(last->Name()), 0);
    }
  }
  receiver.join();
  file.WaitForLoad();
  EXPECT_EQ(fixture.database.WaypointCount(), 3500);
  EXPECT_FALSE(fixture.database.IsSaved());  // the receiver's waypoints are not in the file
}

TEST(DatabaseFileWorkerTest, OutOfMemoryStopsTheLoadAndBlocksWritingBack) {
  TemporaryFolder folder;
  WriteFile(folder.File("NaviStor7.ovr"), DatabaseFileText(SampleContents()));
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  int lines = 0;
  // The line handler stands in for the loader's own. Its verdict tells the loader whether the line
  // was taken, and kOutOfMemory stops the load.
  ASSERT_TRUE(file.StartLoading(folder.Path(), [&](std::string_view line) {
    if (++lines == 10) return NavigationDatabaseFile::LineVerdict::kOutOfMemory;
    return fixture.database.TakeSentence(line, file.Path())
               ? NavigationDatabaseFile::LineVerdict::kTaken
               : NavigationDatabaseFile::LineVerdict::kNotTaken;
  }));
  file.WaitForLoad();
  // Ten calls show that no line was passed on after the out-of-memory verdict.
  EXPECT_EQ(lines, 10);
  EXPECT_EQ(fixture.database.WaypointCount(), 1);
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  EXPECT_EQ(fixture.prompter.Asked()[0].text, "Out of memory");
  EXPECT_EQ(fixture.prompter.Asked()[0].caption, "Irreparable Error");
  EXPECT_EQ(fixture.prompter.Asked()[0].icon, PromptIcon::kStop);

  // What was read is a part of the file: writing it back would lose the rest.
  fixture.database.AppendWaypoint(Waypoint("NEW", At(1.0, 1.0)));
  EXPECT_FALSE(file.CanSaveNow());
  file.SaveAtExit();
  // The file on disk is still exactly the text written before the load.
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ovr")), DatabaseFileText(SampleContents()));
}

TEST(DatabaseFileWorkerTest, FailedWriteIsReportedAndLeavesTheDatabaseUnsaved) {
  TemporaryFolder folder;
  const std::string documents = folder.File("Documents");
  std::filesystem::create_directory(documents);
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(documents));
  file.WaitForLoad();
  fixture.database.AppendWaypoint(Waypoint("A", At(1.0, 1.0)));
  std::filesystem::remove_all(documents);  // the folder went away under the program
  // Save writes on the calling thread and returns false when the file cannot be created, and the
  // database keeps its unsaved mark.
  EXPECT_FALSE(file.Save());
  EXPECT_FALSE(fixture.database.IsSaved());
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  const Prompt report = fixture.prompter.Asked()[0];
  // The report names the failed call and its error number, and the context line carries the folder
  // path.
  EXPECT_TRUE(report.text.starts_with("CreateFile failed\n\nError:(2)\n\n")) << report.text;
  EXPECT_NE(report.text.find("\nContext:" + documents), std::string::npos);
  EXPECT_EQ(report.caption, "Irreparable Error");
}

// Drops the '\r' of each "\r\n". The next search starts at the '\n' that moved into its place, so
// that spot is not matched again. Example: "a\r\nb\r\n" becomes "a\nb\n".
std::string WithLfOnly(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

TEST(DatabaseFileWorkerTest, LinesEndingInLfAloneReadAsTheirSentences) {
  const std::string text = DatabaseFileText(SampleContents());
  // Each variant is loaded into its own folder and fixture, so no state carries from one to the
  // next.
  for (const std::string& variant :
       {WithLfOnly(text), WithLfOnly(text).substr(0, text.size() - 1)}) {
    TemporaryFolder folder;
    WriteFile(folder.File("NaviStor7.ovr"), variant);
    DatabaseFixture fixture;
    NavigationDatabaseFile file(fixture.database, &fixture.prompter);
    ASSERT_TRUE(file.StartLoading(folder.Path()));
    file.WaitForLoad();
    // Lines ending in "\n" alone are not counted as unread and raise no prompt.
    EXPECT_EQ(file.UnreadLines(), 0u);
    // The expected records come from reading the CRLF text line by line, so LF-only input must
    // give the same database.
    ExpectSameRecords(fixture.database.Contents(), Loaded(text));
    EXPECT_EQ(fixture.database.WaypointCount(), 4);
    EXPECT_TRUE(fixture.prompter.Asked().empty());
  }
}

TEST(DatabaseFileWorkerTest, AFileWithUnreadLinesIsKeptAsideBeforeItIsReplaced) {
  TemporaryFolder folder;
  // Appends four lines the reader does not take: plain text, a sentence with a wrong checksum, a
  // waypoint with a 70-character name and a 300-character line. The last "\r\n" adds an empty line
  // that is not counted.
  const std::string original = DatabaseFileText(SampleContents()) + "garbage\r\n" +
                               "$GPWPL,4807.0380,N,01131.0000,E,BAD*00\r\n" +
                               Sentence("$GPWPL,4807.0380,N,01131.0000,E," + std::string(70, 'L')) +
                               std::string(300, 'x') + "\n\r\n";
  WriteFile(folder.File("NaviStor7.ovr"), original);
  // The plain kept-aside name is already taken, so the new copy must get the "-2" name while the
  // older file is left untouched.
  WriteFile(folder.File("NaviStor7-unread-lines.ovr"), "an older one");
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(folder.Path()));
  file.WaitForLoad();
  // The seven head lines are not counted as unread; only the four appended lines are.
  EXPECT_EQ(file.UnreadLines(), 4u);
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  EXPECT_EQ(fixture.prompter.Asked()[0].text,
            "4 lines of the navigation database '" + folder.File("NaviStor7.ovr") +
                "' could not be read and are left out. The file as it is now will be kept "
                "aside before the database is saved.");

  fixture.database.AppendWaypoint(Waypoint("NEW", At(1.0, 1.0)));
  ASSERT_TRUE(file.Save());
  // The copy kept aside is byte for byte the file as it was before the first save.
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7-unread-lines-2.ovr")), original);
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7-unread-lines.ovr")), "an older one");
  ASSERT_EQ(fixture.prompter.Asked().size(), 2u);
  EXPECT_EQ(fixture.prompter.Asked()[1].text,
            "The navigation database with lines that could not be read has been kept as '" +
                folder.File("NaviStor7-unread-lines-2.ovr") + "'.");
  // Once kept, later saves replace the file as usual.
  fixture.database.AppendWaypoint(Waypoint("NEWER", At(2.0, 1.0)));
  ASSERT_TRUE(file.Save());
  // After one copy has been kept, a later save makes no further copy.
  EXPECT_FALSE(std::filesystem::exists(folder.File("NaviStor7-unread-lines-3.ovr")));
  // Four sample waypoints plus NEW and NEWER make six, so the long-named waypoint was never taken.
  EXPECT_EQ(fixture.database.WaypointCount(), 6);
}

TEST(DatabaseFolderLockTest, ASecondHolderWaitsThenGetsItOrIsRefused) {
  TemporaryFolder folder;
  const std::string path = folder.File("NaviStor7.ovr");
  // Held in an optional so another thread can release the lock by destroying it with reset.
  std::optional<DatabaseFolderLock> first(std::in_place, path);
  ASSERT_TRUE(first->IsHeld());
  // A second lock on the same path, given 50 ms to wait, fails while the first is held and reports
  // EWOULDBLOCK.
  const DatabaseFolderLock refused(path, std::chrono::milliseconds(50));
  EXPECT_FALSE(refused.IsHeld());
  EXPECT_EQ(refused.Error(), EWOULDBLOCK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first.reset();
  });
  // Waits up to ten seconds. The first lock goes after about 100 ms, so this one is granted well
  // within that limit.
  const DatabaseFolderLock waited(path, std::chrono::seconds(10));
  release.join();
  EXPECT_TRUE(waited.IsHeld());
}

TEST(ReportFileErrorTest, SystemErrorText) {
  ScriptedPrompter prompter;
  // Three reports: one with a context, one with an empty context and one with error number 0.
  ReportFileError(&prompter, FileError{"MoveFile", 2, "/docs/~abc.tmp"});
  ReportFileError(&prompter, FileError{"WriteFile", 28, ""});
  ReportFileError(&prompter, FileError{"WriteFile", 0, "ignored"});
  const std::vector<Prompt> asked = prompter.Asked();
  // Error number 0 shows no prompt, so three reports give two prompts.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, "MoveFile failed\n\nError:(2)\n\n" + std::string(std::strerror(2)) +
                               "\nContext:/docs/~abc.tmp");
  // An empty context leaves out the "\nContext:" line altogether.
  EXPECT_EQ(asked[1].text, "WriteFile failed\n\nError:(28)\n\n" + std::string(std::strerror(28)));
  EXPECT_EQ(asked[0].caption, "Irreparable Error");
  EXPECT_EQ(asked[0].icon, PromptIcon::kStop);
}

TEST(ExportRouteTest, WritesTheRouteFileAndConfirms) {
  TemporaryFolder folder;
  DatabaseFixture fixture;
  fixture.database.AppendWaypoint(Waypoint("A", At(1.0, 2.0)));
  fixture.database.AppendRoute(Route("R", {"A"}));
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  const std::string path = folder.File("route.txt");
  // Index 0 is route R appended above. The written file must be exactly RouteFileText for that
  // index.
  ASSERT_TRUE(file.ExportRoute(0, path));
  EXPECT_EQ(test::ReadWholeFile(path), RouteFileText(fixture.database, 0));
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  EXPECT_EQ(fixture.prompter.Asked()[0].text,
            "The file '" + path +
                "' was successfully saved. Please! Use the File Explorer to copy or move the "
                "file.");
  EXPECT_EQ(fixture.prompter.Asked()[0].icon, PromptIcon::kInformation);
}

}  // namespace
}  // namespace orv
