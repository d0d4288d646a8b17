#pragma once

// The window with its live links over a pty standing in for the receiver,
// in a documents folder of the test's own; shared by the tests that record.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "comm/bluetooth_test_fakes.h"
#include "comm/pty_support.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/live_links.h"
#include "ui/frame/main_frame.h"

namespace orv::ui::test_support {

// Waits while the GUI thread keeps running, as it does in the program.
template <typename Condition>
bool SpinUntil(std::chrono::seconds limit, Condition&& condition) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class LiveWindowTest : public ::testing::Test {
 protected:
  explicit LiveWindowTest(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

  void SetUp() override {
    folder_ = test::FreshTestFolder(folderPrefix_);
    ASSERT_TRUE(pty_.IsOpen()) << pty_.Error();
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
    frame_ = std::make_unique<CMainFrame>(app_, 1);
    frame_->resize(800, 480);
    frame_->show();
    links_ = std::make_unique<LiveLinks>(app_, *frame_, discovery_);
    links_->LoadSelection();
    // Track files go to the test's folder, not the user's documents.
    const auto folder = [dir = folder_.string()] { return std::optional<std::string>(dir); };
    links_->SerialSource().Recorder().SetFolderFinder(folder);
  }
  void TearDown() override {
    links_->StopAll();
    links_.reset();
    frame_.reset();
    app_.Close();
    std::filesystem::remove_all(folder_);
  }

  std::string folderPrefix_;
  std::filesystem::path folder_;
  test::PtyPair pty_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_{/*machineHiveWritable=*/true};  // the machine's GPS is set up here
  Application app_{prompter_, store_};
  testing::FakeBluetoothDiscovery discovery_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<LiveLinks> links_;
};

}  // namespace orv::ui::test_support
