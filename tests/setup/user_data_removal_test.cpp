/*
 * Tests the removal library in-process. UserDataLocationsFrom turns a home path and an optional
 * XDG_CONFIG_HOME into the documents and settings folders. RemoveUserData takes those locations
 * and a prompter, asks only when a database file is found, and returns a RemovalOutcome: whether
 * it asked, whether it is removing, which paths went and which failed with the system's message.
 * ScriptedPrompter answers instead of a dialog: a test scripts one answer before the call and
 * afterwards reads back the Prompt that was shown. IsUnreadLinesCopyName and IsStaleTemporaryName
 * decide which files beside the database count as the program's own.
 */
#include "setup/user_data_removal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/documents_folder.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_paths.h"
#include "setup_fixture.h"

namespace orv::setup {
namespace {

namespace fs = std::filesystem;

using Removed = std::vector<std::string>;

class UserDataRemoval : public test::UserHomeTest {
 protected:
  // Uses the fixture's home with XDG_CONFIG_HOME unset. The first test checks that this matches
  // the folders the program itself derives, which the other tests rely on when they use documents_
  // and settingsFolder_.
  UserDataLocations Locations() const { return UserDataLocationsFrom(home_.c_str(), nullptr); }
};

// Compares against the same helpers the program uses to find its documents folder and settings
// file, so the removal looks where the program writes. The relative "xdg" case only checks that
// the removal agrees with those helpers.
TEST_F(UserDataRemoval, FindsTheFoldersTheProgramUsesWithoutMakingAny) {
  const fs::path xdg = root_ / "xdg";
  test::WriteFile(xdg / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  fs::create_directories(home_ / "Papers");
  struct Case {
    const char* legend;
    std::string xdgConfigHome;  // empty: unset
  };
  const Case cases[] = {
      {"home only", ""},
      {"XDG_CONFIG_HOME with user-dirs.dirs", xdg.string()},
      {"relative XDG_CONFIG_HOME is ignored", "xdg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const char* xdgConfigHome = c.xdgConfigHome.empty() ? nullptr : c.xdgConfigHome.c_str();
    const UserDataLocations locations = UserDataLocationsFrom(home_.c_str(), xdgConfigHome);
    EXPECT_EQ(locations.documentsFolder, FindDocumentsFolder(home_.c_str(), xdgConfigHome));
    EXPECT_EQ(locations.settingsFolder,
              fs::path(SettingsFilePathsFrom(home_.c_str(), xdgConfigHome, nullptr).currentUser)
                  .parent_path());
  }

  // A documents folder that is not there stays away: no database can be in it.
  fs::remove_all(documents_);
  // A missing documents folder gives an empty path, and looking for it must not create it.
  EXPECT_EQ(Locations().documentsFolder, "");
  EXPECT_FALSE(fs::exists(documents_));

  // With no home at all, both locations are empty. The next tests show that an empty documents
  // path means nothing is looked for.
  const UserDataLocations homeless = UserDataLocationsFrom(nullptr, nullptr);
  EXPECT_EQ(homeless.documentsFolder, "");
  EXPECT_EQ(homeless.settingsFolder, "");
}

// Each case deletes both files first so that earlier cases leave nothing behind. The answer is
// always No, so the outcome shows only whether a question was asked. The backup alone is enough to
// ask.
TEST_F(UserDataRemoval, AsksOnlyWhenADatabaseFileCanBeRead) {
  struct Case {
    const char* legend;
    bool database;
    bool backup;
    bool asked;
  };
  const Case cases[] = {
      {"neither file", false, false, false},
      {"only the backup", false, true, true},
      {"only the database", true, false, true},
      {"both", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    fs::remove(Database());
    fs::remove(Backup());
    if (c.database) MakeDatabase();
    if (c.backup) MakeBackup();
    ScriptedPrompter prompter;
    prompter.Script(PromptAnswer::kNo);

    const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);

    EXPECT_EQ(outcome.asked, c.asked);
    EXPECT_FALSE(outcome.removing);
    EXPECT_EQ(outcome.removed, Removed{});
    // ASSERT rather than EXPECT, because front() below needs a non-empty list.
    ASSERT_EQ(prompter.Asked().size(), c.asked ? 1u : 0u);
    // Without a question, and after No, everything stays.
    ExpectSettingsKept();
    ExpectOthersKept();
    EXPECT_EQ(fs::exists(Database()), c.database);
    EXPECT_EQ(fs::exists(Backup()), c.backup);
    if (!c.asked) continue;
    const Prompt asked = prompter.Asked().front();
    // The question's two lines are joined by CRLF here, and the command-line tool must print them
    // with a plain newline.
    EXPECT_EQ(asked.text,
              "'Yes' for completed removal,\r\n'No' for Update ( the navigation date base will be "
              "kept for the new version ).");
    EXPECT_EQ(asked.caption, "Uninstall Process Question");
    EXPECT_EQ(asked.icon, PromptIcon::kQuestion);
    EXPECT_EQ(asked.buttons, PromptButtons::kYesNo);
    EXPECT_EQ(asked.defaultButton, 0);
  }
}

// A directory with the database's name does not count, and it is left in place. With the documents
// path cleared, even a real backup is not looked for. The same prompter serves both calls, so its
// empty Asked() covers both.
TEST_F(UserDataRemoval, AFolderOrAMissingDocumentsFolderIsNoDatabase) {
  fs::create_directories(Database());
  ScriptedPrompter prompter;
  EXPECT_FALSE(RemoveUserData(Locations(), prompter).asked);
  EXPECT_TRUE(fs::is_directory(Database()));

  fs::remove(Database());
  MakeBackup();
  UserDataLocations withoutDocuments = Locations();
  withoutDocuments.documentsFolder.clear();
  EXPECT_FALSE(RemoveUserData(withoutDocuments, prompter).asked);
  EXPECT_TRUE(prompter.Asked().empty());
  ExpectSettingsKept();
}

TEST_F(UserDataRemoval, AnyAnswerButNoRemovesTheSettingsAndBothFiles) {
  // Cancel and Ok act like Yes: only an explicit No keeps the data.
  for (PromptAnswer answer : {PromptAnswer::kYes, PromptAnswer::kCancel, PromptAnswer::kOk}) {
    SCOPED_TRACE(static_cast<int>(answer));
    test::WriteFile(settingsFolder_ / "settings.ini", "[Software]\n");
    test::WriteFile(settingsFolder_ / "settings.ini.lock", "");
    // A subfolder shows the settings folder is removed whole and reported as one path. Documents
    // and .config themselves must stay.
    test::WriteFile(settingsFolder_ / "leftover" / "settings.ini.tmp", "");
    MakeDatabase();
    MakeBackup();
    ScriptedPrompter prompter;
    prompter.Script(answer);

    const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);

    EXPECT_TRUE(outcome.asked);
    EXPECT_TRUE(outcome.removing);
    EXPECT_EQ(outcome.removed,
              (Removed{settingsFolder_.string(), Database().string(), Backup().string()}));
    EXPECT_FALSE(fs::exists(settingsFolder_));
    EXPECT_FALSE(fs::exists(Database()));
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_TRUE(fs::is_directory(documents_));
    EXPECT_TRUE(fs::is_directory(home_ / ".config"));
    ExpectOthersKept();
  }
}

// A settings folder that is already gone leaves no entry in removed, and the removal still goes on
// to the backup.
TEST_F(UserDataRemoval, AMissingFileOrSettingsFolderIsNoError) {
  MakeBackup();
  fs::remove_all(settingsFolder_);
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);
  const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);
  EXPECT_TRUE(outcome.removing);
  EXPECT_EQ(outcome.removed, Removed{Backup().string()});
  EXPECT_FALSE(fs::exists(Backup()));
}

// Symlinks are removed as links, and their targets outside the home keep their content. In the
// first case a link sits inside a real settings folder; in the second the settings folder path is
// itself a link. Either way only settingsFolder_ is reported, never the inner link.
TEST_F(UserDataRemoval, LinksAreRemovedNeverFollowed) {
  const fs::path outside = root_ / "outside";
  test::WriteFile(outside / "kept-folder" / "settings.ini", "[Software]\n");
  test::WriteFile(outside / "database.ovr", "database elsewhere");
  test::WriteFile(outside / "linked-from-settings" / "precious.txt", "keep");
  struct Case {
    const char* legend;
    bool settingsFolderIsALink;
  };
  for (const Case& c : {Case{"link inside the settings folder", false},
                        Case{"the settings folder is a link", true}}) {
    SCOPED_TRACE(c.legend);
    fs::remove_all(settingsFolder_);
    if (c.settingsFolderIsALink) {
      fs::create_directory_symlink(outside / "kept-folder", settingsFolder_);
    } else {
      test::WriteFile(settingsFolder_ / "settings.ini", "[Software]\n");
      fs::create_directory_symlink(outside / "linked-from-settings", settingsFolder_ / "link");
    }
    fs::remove(Database());
    fs::create_symlink(outside / "database.ovr", Database());
    ScriptedPrompter prompter;
    prompter.Script(PromptAnswer::kYes);

    const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);

    // The link to a readable file counts as the database.
    EXPECT_TRUE(outcome.asked);
    EXPECT_EQ(outcome.removed, (Removed{settingsFolder_.string(), Database().string()}));
    // symlink_status looks at the link itself. Plain fs::exists would follow the link to the
    // target, which is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(settingsFolder_)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Database())));
    EXPECT_EQ(test::ReadWholeFile(outside / "kept-folder" / "settings.ini"), "[Software]\n");
    EXPECT_EQ(test::ReadWholeFile(outside / "database.ovr"), "database elsewhere");
    EXPECT_EQ(test::ReadWholeFile(outside / "linked-from-settings" / "precious.txt"), "keep");
  }
}

TEST_F(UserDataRemoval, OnlyAFolderNamedLikeTheSettingsFolderIsRemoved) {
  // Should the settings ever be found elsewhere, a folder that is not the
  // program's own (here the whole configuration folder) is left alone.
  MakeDatabase();
  UserDataLocations locations = Locations();
  locations.settingsFolder = (home_ / ".config").string();
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);
  // Only the database is reported. .config is not named like the settings folder, so it and the
  // lock file inside orvelle stay.
  EXPECT_EQ(RemoveUserData(locations, prompter).removed, Removed{Database().string()});
  ExpectSettingsKept();
  ExpectOthersKept();
}

// Accepted copy names are the bare name, or a number from 2 up without leading zeros. Refused are:
// -1, -0, 02, a negative, trailing text, an empty number, other extensions, an overlong number, a
// folder part, a misspelling and the empty string. No name is accepted by both predicates.
TEST_F(UserDataRemoval, KnowsTheNamesOfTheFilesTheProgramMakesBesideTheDatabase) {
  for (const char* name : {"NaviStor7-unread-lines.ovr", "NaviStor7-unread-lines-2.ovr",
                           "NaviStor7-unread-lines-10.ovr", "NaviStor7-unread-lines-1000.ovr"}) {
    EXPECT_TRUE(IsUnreadLinesCopyName(name)) << name;
    EXPECT_FALSE(IsStaleTemporaryName(name)) << name;
  }
  for (const char* name : {"NaviStor7.ovr", "NaviStor7.ov~", "NaviStor7-unread-lines-1.ovr",
                           "NaviStor7-unread-lines-0.ovr", "NaviStor7-unread-lines-02.ovr",
                           "NaviStor7-unread-lines--2.ovr", "NaviStor7-unread-lines-2x.ovr",
                           "NaviStor7-unread-lines-.ovr", "NaviStor7-unread-lines.ov~",
                           "NaviStor7-unread-lines.ovr~", "NaviStor7-unread-lines-99999999999.ovr",
                           "x/NaviStor7-unread-lines.ovr", "NaviStor7-unread-line.ovr", ""}) {
    EXPECT_FALSE(IsUnreadLinesCopyName(name)) << name;
  }
  for (const char* name : {"~a8ZK03bQx1Yc.tmp", "~000000000000.tmp", "~zzzzzzzzzzzz.tmp"}) {
    EXPECT_TRUE(IsStaleTemporaryName(name)) << name;
    EXPECT_FALSE(IsUnreadLinesCopyName(name)) << name;
  }
  // Each refused temporary name differs from the accepted shape in one way: one character fewer or
  // more, a dash, underscore or non-ASCII byte in place of a character, an uppercase or extended
  // extension, a missing tilde, a slash, or nothing at all.
  for (const char* name :
       {"~a8ZK03bQx1Y.tmp", "~a8ZK03bQx1Yc0.tmp", "~a8ZK03bQx1Y-.tmp", "~a8ZK03bQx1Y_.tmp",
        "~a8ZK03bQx1\xc3\xa9.tmp", "~a8ZK03bQx1Yc.TMP", "~a8ZK03bQx1Yc.tmp~", "a8ZK03bQx1Yc0.tmp",
        "~a8ZK03bQx1Yc.txt", "~a8ZK03bQx/Yc.tmp", "~.tmp", ""}) {
    EXPECT_FALSE(IsStaleTemporaryName(name)) << name;
  }
}

// The report order is settings folder, database, backup, then MadeBesideTheDatabase in its order:
// copies by number, with 2 before 10, then temporaries by name. The lookalikes include folders
// carrying a valid copy name and a valid temporary name, and these stay too.
TEST_F(UserDataRemoval, TakesTheCopiesKeptAsideAndStaleTemporaryFilesButNothingLikeThem) {
  MakeDatabase();
  MakeBackup();
  MakeBesideTheDatabase();
  MakeLookalikes();
  // Beside the settings file: a copy of it kept aside and a save's leftover.
  test::WriteFile(settingsFolder_ / "settings-unread-lines.ini", "[Software]\n");
  test::WriteFile(settingsFolder_ / "~Qw3rTy6uI9oP.tmp", "[Soft");
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);

  const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);

  Removed expected = {settingsFolder_.string(), Database().string(), Backup().string()};
  for (const fs::path& path : MadeBesideTheDatabase()) expected.push_back(path.string());
  EXPECT_EQ(outcome.removed, expected);
  EXPECT_EQ(outcome.failed, std::vector<RemovalFailure>{});
  for (const std::string& path : expected) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  }
  ExpectLookalikesKept();
  ExpectOthersKept();
}

// A copy kept aside counts as a database on its own: it brings the question, and the stale
// temporary beside it goes too. The missing database and backup get no entries.
TEST_F(UserDataRemoval, ACopyKeptAsideIsADatabaseToAskAbout) {
  const fs::path copy = documents_ / "NaviStor7-unread-lines-2.ovr";
  test::WriteFile(copy, "$PFEC,GPwpl,copy\r\n");
  test::WriteFile(documents_ / "~a8ZK03bQx1Yc.tmp", "");  // a leftover alone is no database
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);

  const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);

  EXPECT_TRUE(outcome.asked);
  EXPECT_EQ(outcome.removed, (Removed{settingsFolder_.string(), copy.string(),
                                      (documents_ / "~a8ZK03bQx1Yc.tmp").string()}));

  // A leftover of a save, or a look-alike, alone: nothing to ask about.
  test::WriteFile(documents_ / "~a8ZK03bQx1Yc.tmp", "");
  MakeLookalikes();
  ScriptedPrompter unasked;
  // Without any database-like file there is no question, so the unscripted prompter is never used
  // and the temporary file stays.
  EXPECT_FALSE(RemoveUserData(Locations(), unasked).asked);
  EXPECT_TRUE(fs::exists(documents_ / "~a8ZK03bQx1Yc.tmp"));
}

// One failure does not stop the rest: the backup and the files beside the database still go.
// failed holds the path with the message std::system_category gives for EISDIR.
TEST_F(UserDataRemoval, WhatCannotBeRemovedIsNamedWithTheSystemsReason) {
  // Root may unlink in any folder; a folder where the database should be
  // stops unlink for anyone, with EISDIR.
  fs::create_directories(Database());
  test::WriteFile(Database() / "inside.txt", "kept");
  MakeBackup();
  MakeBesideTheDatabase();
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);

  const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);

  EXPECT_TRUE(outcome.asked);  // the backup is there
  Removed expected = {settingsFolder_.string(), Backup().string()};
  for (const fs::path& path : MadeBesideTheDatabase()) expected.push_back(path.string());
  EXPECT_EQ(outcome.removed, expected);
  EXPECT_EQ(
      outcome.failed,
      (std::vector<RemovalFailure>{{Database().string(), std::system_category().message(EISDIR)}}));
  EXPECT_EQ(test::ReadWholeFile(Database() / "inside.txt"), "kept");
}

// The expected order shows the settings folder is emptied depth-first. The file in the read-only
// keys folder fails with EACCES, then keys and the settings folder fail as not empty, before each
// Documents file fails with EACCES.
TEST_F(UserDataRemoval, ReadOnlyFoldersKeepTheirFilesAndEachIsNamed) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root removes files from read-only folders; the failure is covered by "
                    "WhatCannotBeRemovedIsNamedWithTheSystemsReason";
  }
  MakeDatabase();
  MakeBackup();
  MakeBesideTheDatabase();
  test::WriteFile(settingsFolder_ / "keys" / "settings.ini", "[Software]\n");
  fs::permissions(documents_, fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(settingsFolder_ / "keys", fs::perms::owner_read | fs::perms::owner_exec);
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);

  const RemovalOutcome outcome = RemoveUserData(Locations(), prompter);

  const std::string denied = std::system_category().message(EACCES);
  const std::string notEmpty = std::system_category().message(ENOTEMPTY);
  std::vector<RemovalFailure> expected = {
      {(settingsFolder_ / "keys" / "settings.ini").string(), denied},
      {(settingsFolder_ / "keys").string(), notEmpty},
      {settingsFolder_.string(), notEmpty},
      {Database().string(), denied},
      {Backup().string(), denied}};
  for (const fs::path& path : MadeBesideTheDatabase()) expected.push_back({path.string(), denied});
  // settings.ini directly in the settings folder is gone, yet removed stays empty. Files removed
  // inside a folder are only reported through that folder, which here failed.
  EXPECT_EQ(outcome.removed, Removed{});
  EXPECT_EQ(outcome.failed, expected);
  EXPECT_TRUE(fs::exists(Database()));
  EXPECT_TRUE(fs::exists(settingsFolder_ / "keys" / "settings.ini"));
  // What the read-only folder did not protect went.
  EXPECT_FALSE(fs::exists(settingsFolder_ / "settings.ini"));
}

}  // namespace
}  // namespace orv::setup
