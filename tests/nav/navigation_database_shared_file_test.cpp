// One database file, several writers: what another program saved since this
// one read the file is kept when this one saves, links stay links, and the
// temporary files of a save that died are cleared.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nav/navigation_database_file.h"
#include "navigation_database_file_support.h"
#include "navigation_database_fixture.h"
#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> WaypointNames(const NavigationDatabase& database) {
  std::vector<std::string> names;
  for (const Waypoint& waypoint : database.Contents().waypoints) names.push_back(waypoint.Name());
  return names;
}

// --- Taking in what another writer changed -------------------------------------------

struct ReconcileCase {
  // Each legend becomes the instantiated test's name through the lambda passed to
  // INSTANTIATE_TEST_SUITE_P, so it has to be a valid gtest name: letters, digits and underscores
  // only.
  const char* legend;
  // Each side: the waypoint "W" at this latitude, or absent (0).
  double base;
  // ours is W in this program's memory before the merge; base is the file as this program last
  // read it; theirs is the file as another writer left it.
  double ours;
  double theirs;
  // The number of answers is also the number of questions the test expects to be asked, and a
  // non-empty list means exactly one conflict is counted.
  std::vector<PromptAnswer> answers;  // to the taken-name questions, in order
  // The database afterwards: W's latitude (0 when absent) and the name of a
  // renamed copy, if one is expected.
  double expected;
  // Only adds one to the expected waypoint count; the copy's name itself is never checked.
  bool renamedCopy;
};

// The fixture holds no state; each case builds its own DatabaseFixture and prompter.
class ReconcileTest : public ::testing::TestWithParam<ReconcileCase> {};

TEST_P(ReconcileTest, TakesTheirChangesKeepsOursAndAsksWhenBothChanged) {
  const ReconcileCase& c = GetParam();
  // Builds one side's snapshot. KEEP is on every side unchanged, and W is there only when the
  // latitude is nonzero. The longitude is fixed at 5, so the latitude alone tells versions apart,
  // and 0 can never be a real latitude for W in these cases.
  const auto contentsWith = [](double latitude) {
    DatabaseContents contents;
    contents.waypoints.emplace_back("KEEP", At(1.0, 1.0));
    if (latitude != 0) contents.waypoints.emplace_back("W", At(latitude, 5.0));
    return contents;
  };
  DatabaseFixture fixture;
  fixture.database.AppendWaypoint(Waypoint("KEEP", At(1.0, 1.0)));
  if (c.ours != 0) fixture.database.AppendWaypoint(Waypoint("W", At(c.ours, 5.0)));
  // Answers are queued in order and handed out one per question; a case with no answers expects no
  // question at all.
  for (PromptAnswer answer : c.answers) fixture.prompter.Script(answer);

  // A three-way merge: whatever differs between base and theirs is applied to the database,
  // weighed against what this program changed since base.
  const auto counts =
      fixture.database.TakeChangesOfOthers(contentsWith(c.base), contentsWith(c.theirs));

  EXPECT_EQ(fixture.prompter.Asked().size(), c.answers.size());
  EXPECT_EQ(counts.conflicts, c.answers.empty() ? 0u : 1u);
  const std::optional<LatLong> position = fixture.database.WaypointPosition("W");
  if (c.expected == 0) {
    EXPECT_FALSE(position.has_value());
  } else {
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(*position, At(c.expected, 5.0));
  }
  // The expected count is KEEP, plus W if present, plus the renamed copy. For BothChangedKeepBoth
  // that gives 1 + 1 + 1 = 3; for TheyDeletedWeDidNotChange it gives 1 + 0 + 0 = 1.
  EXPECT_EQ(fixture.database.WaypointCount(), 1 + (c.expected != 0) + c.renamedCopy);
  EXPECT_GE(fixture.database.FindWaypoint("KEEP"), 0);
}

using A = PromptAnswer;
// From the expectations: a change on one side only is taken; a delete loses to a change on the
// other side; with two different changes, Yes first takes theirs, No then No keeps ours, and No
// then Yes keeps ours and adds theirs under another name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReconcileTest,
    ::testing::Values(ReconcileCase{"TheyAdded", 0, 0, 10, {}, 10, false},
                      ReconcileCase{"TheyChangedWeDidNot", 10, 10, 20, {}, 20, false},
                      ReconcileCase{"WeChangedTheyDidNot", 10, 20, 10, {}, 20, false},
                      ReconcileCase{"BothChangedAlike", 10, 20, 20, {}, 20, false},
                      ReconcileCase{"BothChangedReplace", 10, 20, 30, {A::kYes}, 30, false},
                      ReconcileCase{"BothChangedKeepOurs", 10, 20, 30, {A::kNo, A::kNo}, 20, false},
                      ReconcileCase{"BothChangedKeepBoth", 10, 20, 30, {A::kNo, A::kYes}, 20, true},
                      ReconcileCase{"BothAddedTheName", 0, 20, 30, {A::kNo, A::kNo}, 20, false},
                      ReconcileCase{"TheyDeletedWeDidNotChange", 10, 10, 0, {}, 0, false},
                      ReconcileCase{"TheyDeletedWeChanged", 10, 20, 0, {}, 20, false},
                      ReconcileCase{"WeDeletedTheyDidNotChange", 10, 0, 10, {}, 0, false},
                      ReconcileCase{"WeDeletedTheyChanged", 10, 0, 20, {}, 20, false}),
    [](const auto& info) { return std::string(info.param.legend); });

// Ours equals base here. THEIRS is changed on their side only and GONE is deleted there, while NEW
// is new; so taken counts THEIRS and NEW (2) and removed counts GONE (1).
TEST(ReconcileRoutesTest, RoutesFollowTheSameRules) {
  DatabaseContents base;
  base.routes.emplace_back("THEIRS", std::vector<std::string>{"A"});
  base.routes.emplace_back("GONE", std::vector<std::string>{"A"});
  DatabaseContents theirs;
  theirs.routes.emplace_back("THEIRS", std::vector<std::string>{"A", "B"});
  theirs.routes.emplace_back("NEW", std::vector<std::string>{"C"});
  DatabaseFixture fixture;
  for (const Route& route : base.routes) fixture.database.AppendRoute(route);

  const auto counts = fixture.database.TakeChangesOfOthers(base, theirs);

  EXPECT_EQ(counts.taken, 2u);
  EXPECT_EQ(counts.removed, 1u);
  ASSERT_EQ(fixture.database.RouteCount(), 2);
  EXPECT_EQ(fixture.database.RouteAt(0)->WaypointNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(fixture.database.RouteAt(1)->Name(), "NEW");
  // The merge changed memory but wrote nothing, so the database must report unsaved changes.
  EXPECT_FALSE(fixture.database.IsSaved());
}

// --- Two writers on one file -----------------------------------------------------------

// Another program's whole read-change-write under the folder lock, as the
// command line makes it.
void AddAsAnotherProgram(const std::string& path, const Waypoint& waypoint) {
  // The lock is held for the whole read, change and write, so this program's save cannot
  // interleave with it. A failed ASSERT here only returns from this helper, not from the calling
  // test.
  DatabaseFolderLock lock(path);
  ASSERT_TRUE(lock.IsHeld());
  DatabaseContents contents = Loaded(test::ReadWholeFile(path));
  contents.waypoints.push_back(waypoint);
  // The test expects a false result, with the previous content kept at the backup path.
  ASSERT_FALSE(ReplaceFileContents(path, DatabaseFileText(contents), BackupPathOf(path)));
}

TEST(SharedDatabaseFileTest, ASaveKeepsWhatAnotherProgramStoredMeanwhile) {
  const fs::path folder = test::FreshTestFolder("shareddb");
  const std::string path = (folder / "NaviStor7.ovr").string();
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  // Loading runs in the background; WaitForLoad must come before any edit, so that the content
  // read becomes the base for later merges.
  ASSERT_TRUE(file.StartLoading(folder.string()));
  file.WaitForLoad();

  // MOB exists only in memory and FROM_CLI only on disk, so the save has to merge both.
  fixture.database.AppendWaypoint(Waypoint("MOB", At(47.0, 8.0)));  // unsaved here
  AddAsAnotherProgram(path, Waypoint("FROM_CLI", At(46.0, 7.0)));
  ASSERT_TRUE(file.Save());
  // This program's own records stay first, and what the other program stored is appended after
  // them.
  EXPECT_EQ(WaypointNames(fixture.database), (std::vector<std::string>{"MOB", "FROM_CLI"}));
  ExpectSameRecords(Loaded(test::ReadWholeFile(path)), fixture.database.Contents());

  // Again after this program's own save: the file it wrote is the new base.
  AddAsAnotherProgram(path, Waypoint("LATER", At(45.0, 6.0)));
  fixture.database.AppendWaypoint(Waypoint("MARK", At(44.0, 5.0)));
  ASSERT_TRUE(file.SaveAtExit());
  // MOB and FROM_CLI come from the first save, then MARK from here, then LATER appended from the
  // other writer.
  EXPECT_EQ(WaypointNames(fixture.database),
            (std::vector<std::string>{"MOB", "FROM_CLI", "MARK", "LATER"}));
  ExpectSameRecords(Loaded(test::ReadWholeFile(path)), fixture.database.Contents());
  // No name was taken on both sides, so no question was asked.
  EXPECT_TRUE(fixture.prompter.Asked().empty());
  fs::remove_all(folder);
}

TEST(SharedDatabaseFileTest, TwoProgramsOnOneFileBothKeepTheirRecords) {
  const fs::path folder = test::FreshTestFolder("shareddb");
  const std::string path = (folder / "NaviStor7.ovr").string();
  DatabaseFixture first;
  DatabaseFixture second;
  NavigationDatabaseFile firstFile(first.database, &first.prompter);
  NavigationDatabaseFile secondFile(second.database, &second.prompter);
  ASSERT_TRUE(firstFile.StartLoading(folder.string()));
  firstFile.WaitForLoad();
  ASSERT_TRUE(secondFile.StartLoading(folder.string()));
  secondFile.WaitForLoad();

  first.database.AppendWaypoint(Waypoint("ONE", At(1.0, 1.0)));
  second.database.AppendWaypoint(Waypoint("TWO", At(2.0, 2.0)));
  // After this save the file holds ONE, but the second program's base is still the file it loaded,
  // so to it ONE is an addition by another writer and is merged in.
  ASSERT_TRUE(firstFile.SaveAtExit());
  ASSERT_TRUE(secondFile.SaveAtExit());  // closed last: must not win alone

  const DatabaseContents onDisk = Loaded(test::ReadWholeFile(path));
  ASSERT_EQ(onDisk.waypoints.size(), 2u);
  // The last to save keeps its own first and appends what the other stored.
  EXPECT_EQ(onDisk.waypoints[0].Name(), "TWO");
  EXPECT_EQ(onDisk.waypoints[1].Name(), "ONE");
  fs::remove_all(folder);
}

// --- Links and leftovers -----------------------------------------------------------------

TEST(SharedDatabaseFileTest, ADatabaseThatIsALinkIsWrittenThroughTheLink) {
  const fs::path folder = test::FreshTestFolder("linkdb");
  fs::create_directories(folder / "documents");
  fs::create_directories(folder / "synced");
  const fs::path target = folder / "synced" / "places.ovr";
  const std::string old = Sentence("$GPWPL,4700.0000,N,00800.0000,E,OLD");
  { std::ofstream(target, std::ios::binary) << old; }
  // A relative link target is resolved from the link's own folder, documents, so the path leads to
  // synced/places.ovr.
  fs::create_symlink("../synced/places.ovr", folder / "documents" / "NaviStor7.ovr");

  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading((folder / "documents").string()));
  file.WaitForLoad();
  fixture.database.AppendWaypoint(Waypoint("NEW", At(1.0, 1.0)));
  ASSERT_TRUE(file.Save());

  // The save must replace the target's content and leave the link in place.
  EXPECT_TRUE(fs::is_symlink(folder / "documents" / "NaviStor7.ovr"));
  EXPECT_EQ(WaypointNames(fixture.database), (std::vector<std::string>{"OLD", "NEW"}));
  ExpectSameRecords(Loaded(test::ReadWholeFile(target)), fixture.database.Contents());
  // The backup is a plain file holding the previous content, not another link.
  const fs::path backup = folder / "documents" / "NaviStor7.ov~";
  EXPECT_FALSE(fs::is_symlink(backup));
  EXPECT_EQ(test::ReadWholeFile(backup), old);
  // Nothing left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "synced"), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

TEST(SharedDatabaseFileTest, ASaveClearsTemporaryFilesThatADeadSaveLeft) {
  const fs::path folder = test::FreshTestFolder("staletmp");
  // Writes a one-byte file; when old is set, both access and modification times are moved far into
  // the past, so the file looks like the leftover of a save that ended long ago.
  const auto makeFile = [&](const std::string& name, bool old) {
    const fs::path path = folder / name;
    { std::ofstream(path) << "x"; }
    if (old) {
      const struct utimbuf times { 1000000000, 1000000000 };
      ::utime(path.c_str(), &times);
    }
    return path;
  };
  // stale and running both have a tilde, twelve characters and .tmp, and differ only in age.
  // notOurs has a shorter name, and alsoNotOurs carries an extra suffix; both are expected to
  // stay.
  const fs::path stale = makeFile("~a8ZK03bQx1Yc.tmp", true);
  const fs::path running = makeFile("~Zz9ZK03bQx1Y.tmp", false);  // a save still writing
  const fs::path notOurs = makeFile("~notours.tmp", true);
  const fs::path alsoNotOurs = makeFile("~a8ZK03bQx1Yc.tmp.keep", true);

  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(folder.string()));
  file.WaitForLoad();
  fixture.database.AppendWaypoint(Waypoint("A", At(1.0, 1.0)));
  // The cleanup is checked only after Save, so Save is the step expected to do it.
  ASSERT_TRUE(file.Save());

  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(notOurs));
  EXPECT_TRUE(fs::exists(alsoNotOurs));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orv
