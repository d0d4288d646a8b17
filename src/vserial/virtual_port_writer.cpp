/*
 * The writer's side of a virtual port. It connects a sequenced-packet Unix socket to the host's
 * writer endpoint and waits for a one-byte verdict, where '+' means accepted. It then sends data
 * as messages of at most kVirtualPortMaxMessage bytes each. Sends never block: when the socket is
 * full, the writer polls for room, so a host that has paused for a slow reader holds the caller
 * back. Reader presence is learned separately, by polling the host's state file.
 */
#include "vserial/virtual_port_writer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "vserial/virtual_port_host.h"
#include "vserial/virtual_port_paths.h"
#include "vserial/virtual_port_records.h"

namespace orv {
namespace {

// The host answers at once; this only bounds a hung one.
constexpr int kAcceptDeadlineMs = 3000;
// Added to one full message to size the send buffer, so little more than a message can wait unseen
// by the host.
constexpr int kWriterSocketBytes = 16 * 1024;
constexpr int kReaderCheckMs = 20;

// Sets errno after close, so close cannot overwrite the error the caller reads.
int Fail(int fd, int error) {
  if (fd >= 0) close(fd);
  errno = error;
  return -1;
}

}  // namespace

int OpenVirtualPortWriter(const std::string& directory, int index) {
  const std::string path = VirtualPortFilesIn(directory, index).writer;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return Fail(-1, ENAMETOOLONG);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int result;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return Fail(fd, errno);

  pollfd answer{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&answer, 1, kAcceptDeadlineMs);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return Fail(fd, ETIMEDOUT);
  char verdict = 0;
  // A poll error, or a host that closed without sending its byte, both count as refused.
  if (ready < 0 || recv(fd, &verdict, 1, 0) != 1) return Fail(fd, ECONNREFUSED);
  // Any other byte, such as the host's '-', means another writer holds the port.
  if (verdict != '+') return Fail(fd, EBUSY);
  // The program never reads its own port.
  shutdown(fd, SHUT_RD);
  // Little more than the largest message may wait in the socket: what the writer counts as
  // written is then what the host has taken for the port, give or take what is on its way.
  const int sendBuffer = static_cast<int>(kVirtualPortMaxMessage) + kWriterSocketBytes;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  return fd;
}

int OpenVirtualPortWriter(int index) {
  return OpenVirtualPortWriter(VirtualPortDirectory(), index);
}

bool WriteToVirtualPort(int fd, const void* bytes, std::size_t size, int timeoutMs) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const std::size_t piece = std::min(size, kVirtualPortMaxMessage);
    const ssize_t sent = send(fd, at, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{fd, POLLOUT, 0};
      // The timeout bounds each wait for room, not the whole write; a negative value makes poll
      // wait without limit.
      const int ready = poll(&room, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        errno = ETIMEDOUT;
        return false;
      }
      if (ready < 0) return false;
      continue;
    }
    // A whole message is sent or none, so any other count is a failure, reported as EIO when errno
    // was not set.
    if (sent != static_cast<ssize_t>(piece)) {
      if (sent >= 0) errno = EIO;
      return false;
    }
    at += piece;
    size -= piece;
  }
  return true;
}

bool WaitForVirtualPortReader(const std::string& directory, int index, int timeoutMs) {
  const std::string state = VirtualPortFilesIn(directory, index).state;
  for (int waited = 0;; waited += kReaderCheckMs) {
    const std::optional<std::string> text = ReadSmallFile(state);
    const std::optional<VirtualPortState> parsed =
        text ? ParseVirtualPortState(*text) : std::nullopt;
    if (parsed && parsed->readerOpen) return true;
    // Checked after the read, so a timeout of 0 still looks once.
    if (waited >= timeoutMs) return false;
    poll(nullptr, 0, kReaderCheckMs);
  }
}

bool WaitForVirtualPortReader(int index, int timeoutMs) {
  return WaitForVirtualPortReader(VirtualPortDirectory(), index, timeoutMs);
}

}  // namespace orv
