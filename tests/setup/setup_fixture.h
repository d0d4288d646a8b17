#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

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
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path Database() const { return documents_ / "NaviStor7.ovr"; }
  std::filesystem::path Backup() const { return documents_ / "NaviStor7.ov~"; }
  void MakeDatabase() const { WriteFile(Database(), "database"); }
  void MakeBackup() const { WriteFile(Backup(), "backup"); }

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
