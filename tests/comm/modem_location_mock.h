#pragma once

// A private D-Bus daemon standing in for the system bus, and on it the ModemManager stand-in
// of modemmanager_location_template.py; for the tests of the modem's GPS as a source and of
// the command line recording from it.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbus_process_support.h"
#include "test_folder.h"

namespace orv::test {

inline constexpr const char* kLocationTemplate =
    ORV_SOURCE_DIR "/tests/comm/modemmanager_location_template.py";

// A dbus-daemon of our own; its address is empty when it did not start.
class PrivateBus {
 public:
  explicit PrivateBus(const std::filesystem::path& log) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = SpawnWithBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, log, {},
                        pipeFds[1]);
    close(pipeFds[1]);
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(pipeFds[0]);
  }
  ~PrivateBus() { EndProcess(pid_); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// The ModemManager stand-in on a bus, recording its events into `recordDir`.
class LocationMock {
 public:
  LocationMock(std::string busAddress, std::filesystem::path recordDir)
      : busAddress_(std::move(busAddress)), recordDir_(std::move(recordDir)) {}
  ~LocationMock() { Stop(); }
  LocationMock(const LocationMock&) = delete;
  LocationMock& operator=(const LocationMock&) = delete;

  // Starts it with `parameters` (JSON members besides the record folder) and waits until it
  // is on the bus; empty, or what went wrong.
  std::string Start(const std::string& parameters) {
    std::filesystem::create_directories(recordDir_);
    std::filesystem::remove(recordDir_ / "ready");
    std::filesystem::remove(recordDir_ / "events");
    std::string json = "{\"record_dir\": \"" + recordDir_.string() + "\"";
    if (!parameters.empty()) json += ", " + parameters;
    json += "}";
    pid_ = SpawnWithBus(
        {DbusmockPython(), "-m", "dbusmock", "--template", kLocationTemplate, "-p", json},
        recordDir_ / "mock.log", busAddress_);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(recordDir_ / "ready")) {
      if (waitpid(pid_, nullptr, WNOHANG) != 0) {
        pid_ = -1;
        return "the mock ended: " + ReadWholeFile(recordDir_ / "mock.log");
      }
      if (std::chrono::steady_clock::now() > limit) return ReadWholeFile(recordDir_ / "mock.log");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }

  // ModemManager ends: its name leaves the bus.
  void Stop() { EndProcess(pid_); }

  // The modem is unplugged.
  bool RemoveModem() const {
    return CommandSucceeds("dbus-send --bus='" + busAddress_ +
                           "' --print-reply --dest=org.freedesktop.ModemManager1 "
                           "/org/freedesktop/ModemManager1 org.freedesktop.DBus.Mock.RemoveModem");
  }

  std::string Events() const { return ReadWholeFile(recordDir_ / "events"); }
  std::string Log() const { return ReadWholeFile(recordDir_ / "mock.log"); }

 private:
  std::string busAddress_;
  std::filesystem::path recordDir_;
  pid_t pid_ = -1;
};

}  // namespace orv::test
