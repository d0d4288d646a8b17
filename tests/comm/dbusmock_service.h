#pragma once

// A private D-Bus daemon standing in for the system bus, and python3-dbusmock stand-ins of
// system services on it; for the tests of the sources read over the bus and of the command
// line recording from them.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbus_process_support.h"
#include "test_folder.h"

namespace orv::test {

// A dbus-daemon of our own; its address is empty when it did not start. With a
// `serviceDir`, it starts the services described there when they are first asked for, as
// the system bus does, and no others.
class PrivateBus {
 public:
  explicit PrivateBus(const std::filesystem::path& log,
                      const std::filesystem::path& serviceDir = {}) {
    std::vector<std::string> command{"dbus-daemon", "--session", "--nofork", "--print-address=1"};
    if (!serviceDir.empty()) {
      std::filesystem::create_directories(serviceDir);
      const std::filesystem::path config = serviceDir.parent_path() / "bus.conf";
      std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                               "Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/"
                               "busconfig.dtd\">\n"
                               "<busconfig>\n"
                               "  <type>session</type>\n"
                               "  <listen>unix:tmpdir=/tmp</listen>\n"
                               "  <auth>EXTERNAL</auth>\n"
                               "  <servicedir>"
                            << serviceDir.string()
                            << "</servicedir>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n";
      command[1] = "--config-file=" + config.string();
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = SpawnWithBus(command, log, {}, pipeFds[1]);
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

// The service of a dbusmock template on a bus, recording its events into `recordDir`: the
// template writes a line per event into "events" and an empty "ready" once it is on the bus.
class TemplateMock {
 public:
  TemplateMock(std::string templatePath, std::string busAddress, std::filesystem::path recordDir)
      : templatePath_(std::move(templatePath)),
        busAddress_(std::move(busAddress)),
        recordDir_(std::move(recordDir)) {}
  ~TemplateMock() { Stop(); }
  TemplateMock(const TemplateMock&) = delete;
  TemplateMock& operator=(const TemplateMock&) = delete;

  // Starts it with `parameters` (JSON members besides the record folder) and waits until it
  // is on the bus; empty, or what went wrong.
  std::string Start(const std::string& parameters) {
    pid_ = SpawnWithBus(Command(parameters), recordDir_ / "mock.log", busAddress_);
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

  // Lets the bus start it as `busName` with `parameters` when it is first asked for, through
  // a service file in the bus's `serviceDir`; false when the bus did not take the file.
  bool StartOnDemand(const std::filesystem::path& serviceDir, const std::string& busName,
                     const std::string& parameters) {
    std::string exec = "exec";
    for (const std::string& arg : Command(parameters)) exec += " '" + arg + "'";
    const std::filesystem::path script = recordDir_ / "start.sh";
    std::ofstream(script) << "echo $$ > '" << (recordDir_ / "started.pid").string() << "'\n"
                          << "export DBUS_SYSTEM_BUS_ADDRESS='" << busAddress_ << "'\n"
                          << exec << " >>'" << (recordDir_ / "mock.log").string() << "' 2>&1\n";
    serviceFile_ = serviceDir / (busName + ".service");
    std::ofstream(serviceFile_) << "[D-BUS Service]\nName=" << busName << "\nExec=/bin/sh "
                                << script.string() << "\n";
    return ReloadBusConfig();
  }

  // The service ends: its name leaves the bus; one the bus started is no longer offered.
  void Stop() {
    EndProcess(pid_);
    if (serviceFile_.empty()) return;
    std::filesystem::remove(serviceFile_);
    serviceFile_.clear();
    ReloadBusConfig();
    const std::filesystem::path pidFile = recordDir_ / "started.pid";
    const pid_t started = static_cast<pid_t>(std::atoi(ReadWholeFile(pidFile).c_str()));
    std::filesystem::remove(pidFile);
    if (started <= 0) return;
    // The bus's child, not ours: gone once it no longer takes a signal.
    kill(started, SIGTERM);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (kill(started, 0) == 0 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string Events() const { return ReadWholeFile(recordDir_ / "events"); }
  std::string Log() const { return ReadWholeFile(recordDir_ / "mock.log"); }

 protected:
  const std::string& BusAddress() const { return busAddress_; }

 private:
  std::vector<std::string> Command(const std::string& parameters) const {
    std::filesystem::create_directories(recordDir_);
    std::filesystem::remove(recordDir_ / "ready");
    std::filesystem::remove(recordDir_ / "events");
    std::string json = "{\"record_dir\": \"" + recordDir_.string() + "\"";
    if (!parameters.empty()) json += ", " + parameters;
    json += "}";
    return {DbusmockPython(), "-m", "dbusmock", "--template", templatePath_, "-p", json};
  }

  // Makes the bus read its service files now, rather than whenever it notices the change.
  bool ReloadBusConfig() const {
    return CommandSucceeds("dbus-send --bus='" + busAddress_ +
                           "' --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                           "org.freedesktop.DBus.ReloadConfig");
  }

  std::string templatePath_;
  std::string busAddress_;
  std::filesystem::path recordDir_;
  std::filesystem::path serviceFile_;
  pid_t pid_ = -1;
};

}  // namespace orv::test
