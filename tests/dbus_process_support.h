#pragma once

// Child processes for the tests that stand up D-Bus services of their own: a private
// dbus-daemon and python3-dbusmock stand-ins, with the bus addresses they are to use.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace orv::test {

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

}  // namespace orv::test
