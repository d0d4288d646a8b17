#pragma once

// A recording as the program's "Record from" makes it: a serial link of its own, recording
// into a test folder, with a prompter that keeps what the link reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/navigator.h"
#include "comm/serial_link.h"
#include "platform/scripted_prompter.h"
#include "shared_system_bus.h"
#include "test_folder.h"

namespace orv::test {

struct LinkRecording {
  Navigator navigator;
  ScriptedPrompter prompter;
  SerialLink link{navigator, prompter};

  LinkRecording(std::string_view port, const std::filesystem::path& folder) {
    link.Recorder().SetFolderFinder([folder] { return std::optional(folder.string()); });
    link.SetPortName(port);
  }

  std::string FirstReport() const {
    const std::vector<Prompt> asked = prompter.Asked();
    return asked.empty() ? std::string() : asked.front().text;
  }
};

// Tests of a source a service on the shared system bus feeds: a folder of their own, the
// service's stand-in `Mock` (started by each test), and a recording link per case.
template <typename Mock>
class BusSourceTest : public ::testing::Test {
 protected:
  explicit BusSourceTest(const char* folderPrefix) : folderPrefix_(folderPrefix) {}

  void SetUp() override {
    if (const std::string missing = MissingDbusTools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    ASSERT_FALSE(SystemBusAddress().empty()) << "the private bus did not start";
    folder_ = FreshTestFolder(folderPrefix_);
    mock_ = std::make_unique<Mock>(SystemBusAddress(), folder_ / "mock");
  }
  void TearDown() override {
    recording_.reset();
    mock_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // A recording link of its own for each case.
  LinkRecording& NewRecording(const char* port) {
    if (recording_) recording_->link.Stop();
    recording_ = std::make_unique<LinkRecording>(port, folder_);
    return *recording_;
  }

  const char* folderPrefix_;
  std::filesystem::path folder_;
  std::unique_ptr<Mock> mock_;
  std::unique_ptr<LinkRecording> recording_;
};

}  // namespace orv::test
