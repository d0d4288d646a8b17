#include "setup/user_data_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
  UserDataLocations Locations() const { return UserDataLocationsFrom(home_.c_str(), nullptr); }
};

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
  EXPECT_EQ(Locations().documentsFolder, "");
  EXPECT_FALSE(fs::exists(documents_));

  const UserDataLocations homeless = UserDataLocationsFrom(nullptr, nullptr);
  EXPECT_EQ(homeless.documentsFolder, "");
  EXPECT_EQ(homeless.settingsFolder, "");
}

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
    ASSERT_EQ(prompter.Asked().size(), c.asked ? 1u : 0u);
    // Without a question, and after No, everything stays.
    ExpectSettingsKept();
    ExpectOthersKept();
    EXPECT_EQ(fs::exists(Database()), c.database);
    EXPECT_EQ(fs::exists(Backup()), c.backup);
    if (!c.asked) continue;
    const Prompt asked = prompter.Asked().front();
    EXPECT_EQ(asked.text,
              "'Yes' for completed removal,\r\n'No' for Update ( the navigation date base will be "
              "kept for the new version ).");
    EXPECT_EQ(asked.caption, "Uninstall Process Question");
    EXPECT_EQ(asked.icon, PromptIcon::kQuestion);
    EXPECT_EQ(asked.buttons, PromptButtons::kYesNo);
    EXPECT_EQ(asked.defaultButton, 0);
  }
}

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
  for (PromptAnswer answer : {PromptAnswer::kYes, PromptAnswer::kCancel, PromptAnswer::kOk}) {
    SCOPED_TRACE(static_cast<int>(answer));
    test::WriteFile(settingsFolder_ / "settings.ini", "[Software]\n");
    test::WriteFile(settingsFolder_ / "settings.ini.lock", "");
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
  EXPECT_EQ(RemoveUserData(locations, prompter).removed, Removed{Database().string()});
  ExpectSettingsKept();
  ExpectOthersKept();
}

}  // namespace
}  // namespace orv::setup
