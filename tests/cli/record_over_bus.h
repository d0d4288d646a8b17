#pragma once

// `orvelle-cli record` as a user runs it on a source read over the system bus, with a
// private bus standing in for the system bus.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/dbusmock_service.h"
#include "test_folder.h"

namespace orv::cli::testing {

class RecordOverBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = test::MissingDbusTools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    folder_ = test::FreshTestFolder("orv-cli-bus");
    std::filesystem::create_directories(folder_ / "tracks");
    bus_ = std::make_unique<test::PrivateBus>(folder_ / "bus.log");
    ASSERT_FALSE(bus_->Address().empty()) << test::ReadWholeFile(folder_ / "bus.log");
  }
  void TearDown() override {
    bus_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Runs the command on `busAddress`; its exit status, or -1 when it did not end in time.
  int Run(const std::vector<std::string>& args, const std::string& busAddress) {
    std::vector<std::string> argv{ORV_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::filesystem::remove(folder_ / "out");
    std::filesystem::remove(folder_ / "err");
    const int out = open((folder_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = test::SpawnWithBus(argv, folder_ / "err", busAddress, out);
    close(out);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > deadline) {
        test::EndProcess(pid);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const { return test::ReadWholeFile(folder_ / "out"); }
  std::string Err() const { return test::ReadWholeFile(folder_ / "err"); }
  // A bus address where no bus is.
  std::string NoBus() const { return "unix:path=" + (folder_ / "no-bus-here").string(); }

  std::filesystem::path folder_;
  std::unique_ptr<test::PrivateBus> bus_;
};

}  // namespace orv::cli::testing
