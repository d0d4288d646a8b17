#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "test_folder.h"

namespace orv::test {

inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A home folder as the program leaves it: its settings folder with the file
// and the lock file QSettings keeps beside it, the navigation database and its
// backup, and files that are not the program's to remove: a recorded track in
// the documents folder and another program's settings.
class UserHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = FreshTestFolder("orv-setup");
    home_ = root_ / "home";
    documents_ = home_ / "Documents";
    settingsFolder_ = home_ / ".config" / "orvelle";
    WriteFile(settingsFolder_ / "settings.ini",
              "[Software]\nOrvelle%20Records2010\\Orvelle%20Recorder7\\Settings\\General\\"
              "KindOfView=dword:00000003\n");
    WriteFile(settingsFolder_ / "settings.ini.lock", "");
    WriteFile(home_ / ".config" / "other" / "settings.ini", "[General]\nx=1\n");
    WriteFile(documents_ / "Track 20240501.txt", "$GPGGA,1\r\n");
  }
  void TearDown() override {
    // A test may have made folders read-only.
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root_, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
      }
    }
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path Database() const { return documents_ / "NaviStor7.ovr"; }
  std::filesystem::path Backup() const { return documents_ / "NaviStor7.ov~"; }
  void MakeDatabase() const { WriteFile(Database(), "database"); }
  void MakeBackup() const { WriteFile(Backup(), "backup"); }

  // What the program makes beside the database besides the backup, in the
  // order the removal takes them: the copies kept aside when lines could not
  // be read, by number, then the temporary files of saves that died, by name.
  std::vector<std::filesystem::path> MadeBesideTheDatabase() const {
    return {documents_ / "NaviStor7-unread-lines.ovr", documents_ / "NaviStor7-unread-lines-2.ovr",
            documents_ / "NaviStor7-unread-lines-10.ovr", documents_ / "~0aZ9bY8cX7dW.tmp",
            documents_ / "~a8ZK03bQx1Yc.tmp"};
  }
  void MakeBesideTheDatabase() const {
    for (const auto& path : MadeBesideTheDatabase()) WriteFile(path, "$PFEC,GPwpl,copy\r\n");
  }
  // Names near those, which the program never makes; and a folder of one of
  // its names, which is not its either.
  std::vector<std::filesystem::path> Lookalikes() const {
    std::vector<std::filesystem::path> paths;
    for (const char* name : {"NaviStor7-unread-lines-1.ovr", "NaviStor7-unread-lines-02.ovr",
                             "NaviStor7-unread-lines-x.ovr", "NaviStor7-unread-lines-.ovr",
                             "NaviStor7-unread-lines.ovr.bak", "NaviStor7-unread-lines-2.ov~",
                             "NaviStor8-unread-lines.ovr", "navistor7-unread-lines.ovr",
                             "NaviStor7.ovr.bak", "NaviStor7 copy.ovr", "~a8ZK03bQx1Y.tmp",
                             "~a8ZK03bQx1Yc0.tmp", "~a8ZK03bQx1Y-.tmp", "~a8ZK03bQx1Yc.TMP",
                             "~a8ZK03bQx1Yc.tmp.part", "a8ZK03bQx1Ycd.tmp", "x~a8ZK03bQx1Yc.tmp"}) {
      paths.push_back(documents_ / name);
    }
    paths.push_back(documents_ / "NaviStor7-unread-lines-3.ovr" / "inside.txt");
    paths.push_back(documents_ / "~zzzzzzzzzzzz.tmp" / "inside.txt");
    return paths;
  }
  void MakeLookalikes() const {
    for (const auto& path : Lookalikes()) WriteFile(path, "not the program's");
  }
  void ExpectLookalikesKept() const {
    for (const auto& path : Lookalikes()) {
      EXPECT_EQ(ReadWholeFile(path), "not the program's") << path;
    }
  }

  // Everything the removal must never take.
  void ExpectOthersKept() const {
    EXPECT_TRUE(std::filesystem::exists(documents_ / "Track 20240501.txt"));
    EXPECT_TRUE(std::filesystem::exists(home_ / ".config" / "other" / "settings.ini"));
  }
  void ExpectSettingsKept() const {
    EXPECT_TRUE(std::filesystem::exists(settingsFolder_ / "settings.ini"));
    EXPECT_TRUE(std::filesystem::exists(settingsFolder_ / "settings.ini.lock"));
  }

  std::filesystem::path root_;
  std::filesystem::path home_;
  std::filesystem::path documents_;
  std::filesystem::path settingsFolder_;
};

}  // namespace orv::test
