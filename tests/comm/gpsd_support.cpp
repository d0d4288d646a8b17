/*
 * Finds free loopback ports and runs a real gpsd for the tests. ListenOnLoopback binds port 0 and
 * reads back the port the kernel picked; GpsdProcess uses it to choose gpsd's port, spawns gpsd on
 * that port with its output discarded, and signals and reaps it when destroyed. WaitUntilListening
 * polls GpsdStream::Open until gpsd takes a connection.
 */
#include "gpsd_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "comm/gpsd_stream.h"
#include "pty_support.h"

extern char** environ;

namespace orv::test {
namespace {

constexpr const char* kGpsd = "/usr/sbin/gpsd";

}  // namespace

int ListenOnLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed port asks the kernel for a free one; getsockname then reads the chosen port back.
  // Any failing step closes the socket, returns -1 and leaves `port` unchanged.
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(fd, 1) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool GpsdProcess::Installed() {
  return access(kGpsd, X_OK) == 0;
}

GpsdProcess::GpsdProcess(const std::string& receiverPath, const std::string& controlSocket) {
  int port = 0;
  // A probe listener finds a free port and is closed again so gpsd can bind it.
  const int probe = ListenOnLoopback(port);
  if (probe < 0) return;
  close(probe);
  const std::string portText = std::to_string(port);
  // -S passes the probed port and -F the control socket; the receiver path comes last.
  std::vector<std::string> arguments = {kGpsd,    "-N", "-n",          "-b",        "-S",
                                        portText, "-F", controlSocket, receiverPath};
  std::vector<char*> argv;
  // argv points into the strings of `arguments`, which must live until posix_spawn returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // pid_ is set only when the spawn succeeds, so Started() is false otherwise and the destructor
  // does nothing.
  if (posix_spawn(&pid, kGpsd, &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  address_ = "gpsd://127.0.0.1:" + portText;
}

GpsdProcess::~GpsdProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waiting reaps the ended gpsd so it leaves no zombie.
  waitpid(pid_, nullptr, 0);
}

bool GpsdProcess::WaitUntilListening() const {
  if (!Started()) return false;
  // Succeeds on the first Open that returns a stream within twenty seconds.
  return WaitFor(std::chrono::steady_clock::now() + std::chrono::seconds(20), [&] {
    int error = 0;
    return GpsdStream::Open(address_, error) != nullptr;
  });
}

}  // namespace orv::test
