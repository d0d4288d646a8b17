// The user's settings file as a user meets it: a link into a synced folder, a
// file that is not a settings file, a place where nothing can be written.
// Real files in a temporary folder; what the user is told through the
// scripted prompter.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt_settings_store.h"
#include "platform/scripted_prompter.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Every test uses the current-user hive.
constexpr SettingsHive kUser = SettingsHive::kCurrentUser;
// TheFileKeepsItsLayout shows how this key is stored: the first part becomes the [Software]
// section and spaces become %20.
constexpr const char* kGeneralKey =
    "Software\\Orvelle Records2010\\Orvelle Recorder7\\Settings\\General";

// 25 lines as /etc/passwd holds them: none is a setting.
std::string PasswdLines() {
  // None of these lines holds an '=', so the store can read none of them and counts all 25.
  std::string text;
  for (int i = 0; i < 25; ++i) {
    text += "user" + std::to_string(i) + ":x:" + std::to_string(1000 + i) + ":" +
            std::to_string(1000 + i) + ":User " + std::to_string(i) + ":/home/user" +
            std::to_string(i) + ":/bin/sh\n";
  }
  return text;
}

std::string ReadWholeFile(const fs::path& path) {
  // Binary mode keeps CR and LF bytes as they are; a missing file reads as an empty string because
  // nothing is inserted.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const fs::path& path, const std::string& text) {
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next line reads it.
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted because directory order is unspecified; a fixed list then also catches leftover
  // temporary or lock files.
  std::sort(names.begin(), names.end());
  return names;
}

std::string NotSavedText(const std::string& path, const std::string& reason) {
  // The exact warning for a failed save; the reason is strerror text or, for a device, "Not a
  // regular file".
  return "The settings could not be saved in '" + path + "': " + reason +
         ". Changed settings will not be kept.";
}

std::string KeptAsideText(const std::string& lines, const std::string& file,
                          const std::string& kept) {
  // `lines` carries its own unit, as "1 line" or "25 lines".
  return lines + " of the settings file '" + file +
         "' could not be read as settings and will be left out when settings are saved. The "
         "file as it was has been kept as '" +
         kept + "'.";
}

class SettingsFileAsUserMeetsIt : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path().string() + "/orv-settings-file-XXXXXX";
    // mkdtemp fills in the X's in place, which is why the string's own buffer is passed.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    config_ = folder_ / "config" / "orvelle";
    fs::create_directories(config_);
    settings_ = config_ / "settings.ini";
  }
  void TearDown() override {
    // A test may leave a folder read-only.
    for (const auto& entry :
         fs::recursive_directory_iterator(folder_, fs::directory_options::skip_permission_denied)) {
      if (entry.symlink_status().type() == fs::file_type::directory) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::remove_all(folder_);
  }

  SettingsFilePaths Paths() const {
    // The second path lies under an etc folder that no test creates.
    return {settings_.string(), (folder_ / "etc" / "settings.ini").string()};
  }

  // A folder elsewhere, as a synced folder would be.
  fs::path SyncedFolder() {
    // Outside config_, so a link from the settings file leads into another folder.
    const fs::path synced = folder_ / "Sync" / "orvelle";
    fs::create_directories(synced);
    return synced;
  }

  fs::path folder_;
  fs::path config_;
  fs::path settings_;
  ScriptedPrompter prompter_;
};

// The report: a window that started on a link to a copy of /etc/passwd wrote
// its settings over the 25 lines there without a word.
TEST_F(SettingsFileAsUserMeetsIt, AFileThatIsNoSettingsFileIsKeptAsideBeforeTheFirstWrite) {
  const fs::path passwd = folder_ / "passwd";
  const std::string original = PasswdLines();
  WriteWholeFile(passwd, original);
  fs::create_symlink(passwd, settings_);

  QtSettingsStore store(Paths(), &prompter_);
  // An unreadable file reads as empty, and reading alone copies nothing and warns no one.
  EXPECT_FALSE(store.ReadDword(kUser, kGeneralKey, "KindOfView"));
  EXPECT_TRUE(prompter_.Asked().empty()) << "reading tells nothing";

  // The first write copies the old file aside and warns; the three writes after it say nothing.
  ASSERT_TRUE(store.WriteDword(kUser, kGeneralKey, "KindOfView", 3));
  ASSERT_TRUE(store.WriteDword(kUser, kGeneralKey, "NightMode", 1));
  ASSERT_TRUE(store.WriteText(kUser, kGeneralKey, "EmRescueSMSNumber1", "+49 170 1234567"));
  ASSERT_TRUE(store.WriteBinary(kUser, kGeneralKey, "Address", {1, 2, 3}));

  const fs::path kept = config_ / "settings-unread-lines.ini";
  EXPECT_EQ(ReadWholeFile(kept), original);
  const std::vector<Prompt> asked = prompter_.Asked();
  ASSERT_EQ(asked.size(), 1u) << "told once, not for every write";
  EXPECT_EQ(asked[0].text, KeptAsideText("25 lines", settings_.string(), kept.string()));
  EXPECT_EQ(asked[0].caption, "Warning");
  EXPECT_EQ(asked[0].icon, PromptIcon::kExclamation);
  EXPECT_EQ(asked[0].buttons, PromptButtons::kOk);

  // The link stays a link; its target holds the settings.
  EXPECT_TRUE(fs::is_symlink(settings_));
  EXPECT_EQ(fs::read_symlink(settings_), passwd);
  EXPECT_EQ(store.ReadDword(kUser, kGeneralKey, "KindOfView"), 3u);
  EXPECT_EQ(store.ReadText(kUser, kGeneralKey, "EmRescueSMSNumber1"), "+49 170 1234567");
  // Only two names: the copy and the link, with no temporary file left.
  EXPECT_EQ(NamesIn(config_),
            (std::vector<std::string>{"settings-unread-lines.ini", "settings.ini"}));
}

TEST_F(SettingsFileAsUserMeetsIt, OnlyTheLinesTheStoreCannotReadAreCounted) {
  // Of these lines the comment, section, value and blank line are read; "this line means nothing",
  // the '#' line and the unclosed "[Broken" make the three counted.
  WriteWholeFile(settings_,
                 "; written by hand\n"
                 "[Software]\n"
                 "Orvelle%20Records2010\\Orvelle%20Recorder7\\Settings\\General\\KindOfView="
                 "dword:00000003\n"
                 "\n"
                 "this line means nothing\n"
                 "# nor does this one\n"
                 "[Broken\n");
  const std::string original = ReadWholeFile(settings_);
  QtSettingsStore store(Paths(), &prompter_);
  EXPECT_EQ(store.ReadDword(kUser, kGeneralKey, "KindOfView"), 3u);
  ASSERT_TRUE(store.WriteDword(kUser, kGeneralKey, "NightMode", 1));

  const fs::path kept = config_ / "settings-unread-lines.ini";
  EXPECT_EQ(ReadWholeFile(kept), original);
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text, KeptAsideText("3 lines", settings_.string(), kept.string()));
  // What could be read is kept in the new file.
  EXPECT_EQ(store.ReadDword(kUser, kGeneralKey, "KindOfView"), 3u);
  EXPECT_EQ(store.ReadDword(kUser, kGeneralKey, "NightMode"), 1u);
}

TEST_F(SettingsFileAsUserMeetsIt, OneUnreadableLineIsOneLine) {
  // "A=sz:x" is read and only "stray" is counted, which gives the singular "1 line".
  WriteWholeFile(settings_, "[Software]\nA=sz:x\nstray\n");
  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "B", 1));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text,
            KeptAsideText("1 line", settings_.string(),
                          (config_ / "settings-unread-lines.ini").string()));
}

TEST_F(SettingsFileAsUserMeetsIt, TheCopyNeverTakesTheNameOfAnotherFileOrLink) {
  WriteWholeFile(settings_, "not a setting\n");
  // The base name holds an earlier copy, -2 is a dangling link and -3 a folder; the store skips
  // all three and takes -4.
  WriteWholeFile(config_ / "settings-unread-lines.ini", "an earlier copy\n");
  fs::create_symlink(folder_ / "nowhere", config_ / "settings-unread-lines-2.ini");
  fs::create_directory(config_ / "settings-unread-lines-3.ini");

  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "V", 1));

  EXPECT_EQ(ReadWholeFile(config_ / "settings-unread-lines.ini"), "an earlier copy\n");
  EXPECT_TRUE(fs::is_symlink(config_ / "settings-unread-lines-2.ini"));
  // The dangling link was not followed, so nothing was created where it points.
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
  EXPECT_TRUE(fs::is_empty(config_ / "settings-unread-lines-3.ini"));
  const fs::path kept = config_ / "settings-unread-lines-4.ini";
  EXPECT_EQ(ReadWholeFile(kept), "not a setting\n");
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_NE(prompter_.Asked()[0].text.find("'" + kept.string() + "'"), std::string::npos);
}

// The copy is a second name for the old file's inode, and the settings file gets a new inode; if
// the store rewrote the file in place, the copy would change with it.
TEST_F(SettingsFileAsUserMeetsIt, TheCopyIsAHardLinkToTheOldFileWhereTheDiskAllowsIt) {
  WriteWholeFile(settings_, "not a setting\n");
  struct stat before {};
  ASSERT_EQ(::stat(settings_.c_str(), &before), 0);
  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "V", 1));
  struct stat kept {};
  ASSERT_EQ(::stat((config_ / "settings-unread-lines.ini").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino, before.st_ino);
  struct stat after {};
  ASSERT_EQ(::stat(settings_.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "the settings file was replaced, not rewritten";
}

TEST_F(SettingsFileAsUserMeetsIt, OnAnotherDiskTheCopyIsACopy) {
  // /dev/shm is a memory file system on most machines: no hard link from there.
  std::string pattern = "/dev/shm/orv-settings-other-disk-XXXXXX";
  // mkdtemp fails when /dev/shm cannot be written, and the test is skipped then too.
  if (!fs::is_directory("/dev/shm") || mkdtemp(pattern.data()) == nullptr) {
    GTEST_SKIP() << "no /dev/shm";
  }
  const fs::path other = pattern;
  struct stat here {};
  struct stat there {};
  ASSERT_EQ(::stat(config_.c_str(), &here), 0);
  ASSERT_EQ(::stat(other.c_str(), &there), 0);
  // Equal st_dev means one file system, where a hard link would work and nothing would be tested.
  if (here.st_dev == there.st_dev) {
    fs::remove_all(other);
    GTEST_SKIP() << "the temporary folder and /dev/shm are one file system";
  }
  WriteWholeFile(other / "foreign.txt", PasswdLines());
  fs::create_symlink(other / "foreign.txt", settings_);

  // The results are taken before the /dev/shm folder is removed, because TearDown only cleans
  // folder_.
  QtSettingsStore store(Paths(), &prompter_);
  const bool written = store.WriteDword(kUser, "Software", "V", 1);
  const std::string kept = ReadWholeFile(config_ / "settings-unread-lines.ini");
  const auto keptMode = fs::status(config_ / "settings-unread-lines.ini").permissions();
  const bool stillLink = fs::is_symlink(settings_);
  fs::remove_all(other);

  EXPECT_TRUE(written);
  EXPECT_EQ(kept, PasswdLines());
  // The copied file gets owner read and write only, whatever the foreign file's rights were.
  EXPECT_EQ(keptMode, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(stillLink);
  EXPECT_EQ(prompter_.Asked().size(), 1u);
}

TEST_F(SettingsFileAsUserMeetsIt, AFileTheProgramWroteIsNeverKeptAside) {
  {
    QtSettingsStore first(Paths(), &prompter_);
    ASSERT_TRUE(first.WriteDword(kUser, kGeneralKey, "KindOfView", 3));
    // Quotes, a semicolon, a backslash, a newline and a tab in one value must all come back
    // unchanged, and so must a leading '@'.
    ASSERT_TRUE(first.WriteText(kUser, kGeneralKey, "Text", " a, \"b\"; c\\d\n\te "));
    ASSERT_TRUE(first.WriteText(kUser, "Software\\Other", "Value", "@start"));
    ASSERT_TRUE(first.WriteBinary(kUser, "System\\Bytes", "Value", {0, 255}));
  }
  // Blank lines and comments, as a person editing it adds them.
  WriteWholeFile(settings_, "; my settings\n\n" + ReadWholeFile(settings_) + "\n;end\n");
  // Blank lines and ';' comments count as readable, so nothing is kept aside and no one is warned.
  QtSettingsStore second(Paths(), &prompter_);
  ASSERT_TRUE(second.WriteDword(kUser, kGeneralKey, "NightMode", 1));
  EXPECT_EQ(second.ReadText(kUser, kGeneralKey, "Text"), " a, \"b\"; c\\d\n\te ");
  EXPECT_EQ(second.ReadText(kUser, "Software\\Other", "Value"), "@start");
  EXPECT_TRUE(prompter_.Asked().empty());
  EXPECT_EQ(NamesIn(config_), std::vector<std::string>{"settings.ini"});
}

// Files written before this change read the same, and the store still
// writes the layout of docs/settings-file.md (QSettings orders the values of
// a new file by name).
TEST_F(SettingsFileAsUserMeetsIt, TheFileKeepsItsLayout) {
  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, kGeneralKey, "KindOfView", 3));
  ASSERT_TRUE(store.WriteText(kUser, kGeneralKey, "EmRescueSMSNumber1", "+49 170 1234567"));
  // Written last but listed first in the file, because values are ordered by name; bytes are
  // lowercase hex, dwords eight hex digits.
  ASSERT_TRUE(store.WriteBinary(kUser,
                                "Software\\Orvelle Records2010\\Orvelle Recorder7\\Settings"
                                "\\Communication\\Source",
                                "RemoteDeviceAddress", {0x5a, 0x12, 0x9f, 0, 0xc4, 0, 0, 0}));
  EXPECT_EQ(ReadWholeFile(settings_),
            "[Software]\n"
            "Orvelle%20Records2010\\Orvelle%20Recorder7\\Settings\\Communication\\Source\\"
            "RemoteDeviceAddress=hex:5a129f00c4000000\n"
            "Orvelle%20Records2010\\Orvelle%20Recorder7\\Settings\\General\\EmRescueSMSNumber1="
            "sz:+49 170 1234567\n"
            "Orvelle%20Records2010\\Orvelle%20Recorder7\\Settings\\General\\KindOfView="
            "dword:00000003\n");
}

TEST_F(SettingsFileAsUserMeetsIt, ALinkIsWrittenThroughAndStaysALink) {
  const fs::path synced = SyncedFolder();
  const fs::path target = synced / "settings.ini";
  WriteWholeFile(target, "[Software]\nKept=dword:00000007\n");
  fs::create_symlink(target, settings_);

  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "New", 8));
  // Deleting a key that is not there still succeeds.
  ASSERT_TRUE(store.DeleteKey(kUser, "Software\\Gone"));

  EXPECT_TRUE(fs::is_symlink(settings_));
  EXPECT_EQ(fs::read_symlink(settings_), target);
  EXPECT_EQ(ReadWholeFile(target), "[Software]\nKept=dword:00000007\nNew=dword:00000008\n");
  // No temporary or lock file is left on either side of the link.
  EXPECT_EQ(NamesIn(config_), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(NamesIn(synced), std::vector<std::string>{"settings.ini"});
  EXPECT_TRUE(prompter_.Asked().empty());
  // Another run reads what this one wrote through the link.
  QtSettingsStore next(Paths());
  EXPECT_EQ(next.ReadDword(kUser, "Software", "Kept"), 7u);
  EXPECT_EQ(next.ReadDword(kUser, "Software", "New"), 8u);
}

TEST_F(SettingsFileAsUserMeetsIt, ARelativeLinkCountsFromItsOwnFolder) {
  const fs::path synced = SyncedFolder();
  WriteWholeFile(synced / "mine.ini", "");
  // The target is taken relative to config/orvelle: two levels up is folder_, then
  // Sync/orvelle/mine.ini.
  fs::create_symlink("../../Sync/orvelle/mine.ini", settings_);
  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "V", 1));
  EXPECT_EQ(fs::read_symlink(settings_), "../../Sync/orvelle/mine.ini");
  EXPECT_EQ(ReadWholeFile(synced / "mine.ini"), "[Software]\nV=dword:00000001\n");
}

TEST_F(SettingsFileAsUserMeetsIt, AChainOfLinksIsFollowedToItsEnd) {
  const fs::path synced = SyncedFolder();
  fs::create_directories(folder_ / "links");
  WriteWholeFile(synced / "end.ini", "[Software]\nOld=dword:00000001\n");
  // This link is relative to the links folder, not to the settings folder, and it must resolve
  // from there.
  fs::create_symlink("../Sync/orvelle/end.ini", folder_ / "links" / "second");
  fs::create_symlink(folder_ / "links" / "second", folder_ / "links" / "first");
  fs::create_symlink(folder_ / "links" / "first", settings_);

  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "New", 2));

  EXPECT_EQ(fs::read_symlink(settings_), folder_ / "links" / "first");
  EXPECT_EQ(fs::read_symlink(folder_ / "links" / "first"), folder_ / "links" / "second");
  EXPECT_EQ(fs::read_symlink(folder_ / "links" / "second"), "../Sync/orvelle/end.ini");
  // The existing value and the new one are rewritten in name order, New before Old.
  EXPECT_EQ(ReadWholeFile(synced / "end.ini"),
            "[Software]\nNew=dword:00000002\nOld=dword:00000001\n");
  EXPECT_EQ(NamesIn(synced), std::vector<std::string>{"end.ini"});
}

TEST_F(SettingsFileAsUserMeetsIt, ADanglingLinkGetsItsTargetCreated) {
  const fs::path synced = SyncedFolder();
  fs::create_symlink(synced / "settings.ini", settings_);
  QtSettingsStore store(Paths(), &prompter_);
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "V", 1));
  EXPECT_TRUE(fs::is_symlink(settings_));
  // The target becomes a regular file; the link itself is not replaced by a file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(synced / "settings.ini")));
  EXPECT_EQ(ReadWholeFile(synced / "settings.ini"), "[Software]\nV=dword:00000001\n");
  EXPECT_TRUE(prompter_.Asked().empty());
}

TEST_F(SettingsFileAsUserMeetsIt, ALinkIntoAMissingFolderIsToldAndMakesNoFolder) {
  const fs::path missing = folder_ / "Unmounted" / "orvelle";
  fs::create_symlink(missing / "settings.ini", settings_);
  QtSettingsStore store(Paths(), &prompter_);
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 1));
  EXPECT_FALSE(fs::exists(folder_ / "Unmounted"));
  EXPECT_TRUE(fs::is_symlink(settings_));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  // The warning names the missing folder, not the link, with ENOENT.
  EXPECT_EQ(prompter_.Asked()[0].text, NotSavedText(missing.string(), std::strerror(ENOENT)));
}

TEST_F(SettingsFileAsUserMeetsIt, ALoopOfLinksIsToldOnce) {
  fs::create_symlink(settings_, settings_);
  QtSettingsStore store(Paths(), &prompter_);
  // Across the read and both writes there is a single ELOOP warning.
  EXPECT_FALSE(store.ReadDword(kUser, "Software", "V"));
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 1));
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 2));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text, NotSavedText(settings_.string(), std::strerror(ELOOP)));
  EXPECT_TRUE(fs::is_symlink(settings_));
}

TEST_F(SettingsFileAsUserMeetsIt, AFolderWhereTheFileBelongsIsToldOncePerRun) {
  fs::create_directory(settings_);
  {
    QtSettingsStore store(Paths(), &prompter_);
    // Every write kind fails against a folder, and with the read there is still only one warning
    // for this store.
    EXPECT_FALSE(store.WriteDword(kUser, kGeneralKey, "KindOfView", 3));
    EXPECT_FALSE(store.WriteText(kUser, kGeneralKey, "Name", "x"));
    EXPECT_FALSE(store.WriteBinary(kUser, kGeneralKey, "Bytes", {1}));
    EXPECT_FALSE(store.ReadDword(kUser, kGeneralKey, "KindOfView"));
    const std::vector<Prompt> asked = prompter_.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, NotSavedText(settings_.string(), std::strerror(EISDIR)));
    EXPECT_EQ(asked[0].caption, "Warning");
    EXPECT_EQ(asked[0].icon, PromptIcon::kExclamation);
  }
  // The next run says it again.
  QtSettingsStore nextRun(Paths(), &prompter_);
  // A new store warns again, and the folder is left empty and in place.
  EXPECT_FALSE(nextRun.WriteDword(kUser, kGeneralKey, "KindOfView", 3));
  EXPECT_EQ(prompter_.Asked().size(), 2u);
  EXPECT_TRUE(fs::is_directory(settings_));
  EXPECT_TRUE(fs::is_empty(settings_));
}

TEST_F(SettingsFileAsUserMeetsIt, AFolderThatCannotBeMadeIsTold) {
  // The settings folder's parent is a plain file.
  fs::remove_all(folder_ / "config");
  WriteWholeFile(folder_ / "config", "not a folder");
  QtSettingsStore store(Paths(), &prompter_);
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 1));
  EXPECT_TRUE(store.DeleteKey(kUser, "Software"));  // nothing there to delete: no write
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 2));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  // The warning names the settings folder the store could not make, with ENOTDIR.
  EXPECT_EQ(prompter_.Asked()[0].text, NotSavedText(config_.string(), std::strerror(ENOTDIR)));
  EXPECT_EQ(ReadWholeFile(folder_ / "config"), "not a folder");
}

TEST_F(SettingsFileAsUserMeetsIt, AReadOnlyFolderIsTold) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // Read and execute only: the folder can be listed but nothing can be created in it.
  fs::permissions(config_, fs::perms::owner_read | fs::perms::owner_exec);
  QtSettingsStore store(Paths(), &prompter_);
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 1));
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 2));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text, NotSavedText(config_.string(), std::strerror(EACCES)));
}

TEST_F(SettingsFileAsUserMeetsIt, ADeviceWhereTheFileBelongsIsNeitherReadNorReplaced) {
  // A link to /dev/null would otherwise have the device replaced as root.
  fs::create_symlink("/dev/null", settings_);
  QtSettingsStore store(Paths(), &prompter_);
  EXPECT_FALSE(store.ReadDword(kUser, "Software", "V"));
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 1));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  // /dev/null is refused as not a regular file, neither read nor replaced.
  EXPECT_EQ(prompter_.Asked()[0].text, NotSavedText("/dev/null", "Not a regular file"));
}

TEST_F(SettingsFileAsUserMeetsIt, AKeptAsideFileThatCannotBeMadeStopsTheWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // The link's folder is read-only; its target's is not.
  const fs::path synced = SyncedFolder();
  WriteWholeFile(synced / "settings.ini", "not a setting\n");
  fs::create_symlink(synced / "settings.ini", settings_);
  // The copy has to be made beside the link in the read-only config_, while the target's folder
  // stays writable.
  fs::permissions(config_, fs::perms::owner_read | fs::perms::owner_exec);
  QtSettingsStore store(Paths(), &prompter_);
  EXPECT_FALSE(store.WriteDword(kUser, "Software", "V", 1));
  // Because the copy could not be made, the target is left untouched.
  EXPECT_EQ(ReadWholeFile(synced / "settings.ini"), "not a setting\n");
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text,
            NotSavedText((config_ / "settings-unread-lines.ini").string(), std::strerror(EACCES)));
}

TEST_F(SettingsFileAsUserMeetsIt, WithoutAPrompterNothingIsShownAndNothingIsLost) {
  WriteWholeFile(settings_, PasswdLines());
  QtSettingsStore store(Paths());
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "V", 1));
  // With no prompter the copy is still made; only the warning is dropped.
  EXPECT_EQ(ReadWholeFile(config_ / "settings-unread-lines.ini"), PasswdLines());
}

// The prompter is asked once the store's lock is let go: a message box on the
// GUI thread lets the window's timers read settings meanwhile.
class ReadingPrompter : public Prompter {
 public:
  PromptAnswer Ask(const Prompt& prompt) override {
    asked.push_back(prompt);
    // readDuringPrompt of 5 shows that the write had finished and the store answered a read before
    // the prompt returned.
    if (store != nullptr) readDuringPrompt = store->ReadDword(kUser, "Software", "V");
    return PromptAnswer::kOk;
  }
  SettingsStore* store = nullptr;
  std::vector<Prompt> asked;
  std::optional<std::uint32_t> readDuringPrompt;
};

TEST_F(SettingsFileAsUserMeetsIt, ThePrompterMayUseTheStoreWhileItIsAsked) {
  // The stray line makes the write keep the file aside and call Ask once.
  WriteWholeFile(settings_, "stray line\n");
  ReadingPrompter prompter;
  QtSettingsStore store(Paths(), &prompter);
  prompter.store = &store;
  ASSERT_TRUE(store.WriteDword(kUser, "Software", "V", 5));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.readDuringPrompt, 5u);
}

}  // namespace
}  // namespace orv
