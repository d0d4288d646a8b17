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

#include "test_folder.h"

extern char** environ;

namespace orv::test {

inline constexpr const char* kLocationTemplate =
    ORV_SOURCE_DIR "/tests/comm/modemmanager_location_template.py";

inline bool CommandSucceeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The interpreter that has python3-dbusmock: the system's first, as the package installs
// there; empty when none has.
inline std::string DbusmockPython() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    if (CommandSucceeds(std::string(python) + " -c 'import dbusmock'")) return python;
  }
  return {};
}

// Why the stand-ins cannot run here; empty when they can.
inline std::string MissingDbusTools() {
  if (DbusmockPython().empty()) return "python3-dbusmock is not installed";
  if (!CommandSucceeds("command -v dbus-daemon")) return "dbus-daemon is not installed";
  if (!CommandSucceeds("command -v dbus-send")) return "dbus-send is not installed";
  return {};
}

// Runs `argv` with stdout into `stdoutFd` (or `log`), stderr into `log` and both bus
// addresses set to `busAddress` when not empty. Everything the child needs is made before
// the fork: D-Bus threads of the test may be running.
inline pid_t SpawnWithBus(const std::vector<std::string>& argv, const std::filesystem::path& log,
                          const std::string& busAddress, int stdoutFd = -1) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (busAddress.empty() || (entry.rfind("DBUS_SYSTEM_BUS_ADDRESS=", 0) != 0 &&
                               entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)) {
      environment.push_back(entry);
    }
  }
  if (!busAddress.empty()) {
    environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + busAddress);
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string logPath = log.string();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in >= 0) dup2(in, STDIN_FILENO);
  if (out >= 0) {
    dup2(stdoutFd >= 0 ? stdoutFd : out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

inline void EndProcess(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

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
