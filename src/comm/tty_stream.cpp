#include "comm/tty_stream.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

std::unique_ptr<TtyStream> TtyStream::Open(const std::string& path, PortAccess access, int& error) {
  // A plain file or a pipe named as a source is a recording to read, never
  // to write into: it is opened for reading only, and its end is the end.
  struct stat info {};
  const bool plainInput =
      stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode));
  int mode = O_RDWR;
  if (access == PortAccess::kWriteOnly) {
    mode = O_WRONLY;
  } else if (plainInput) {
    mode = O_RDONLY;
  }
  const int fd = open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  termios saved{};
  const bool isTty = isatty(fd) != 0;
  if (isTty) {
    if (tcgetattr(fd, &saved) != 0) {
      error = errno;
      close(fd);
      return nullptr;
    }
    termios raw = saved;
    // cfmakeraw leaves the speeds alone: the port keeps its baud rate.
    cfmakeraw(&raw);
    raw.c_cflag |= CREAD | CLOCAL;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
      error = errno;
      close(fd);
      return nullptr;
    }
    ioctl(fd, TIOCEXCL);
  }
  std::unique_ptr<TtyStream> stream(new TtyStream(fd, isTty, plainInput, saved));
  if (!stream->IsUsable()) {
    error = errno != 0 ? errno : EMFILE;
    return nullptr;
  }
  error = 0;
  return stream;
}

TtyStream::TtyStream(int fd, bool isTty, bool plainInput, const termios& saved)
    : FdByteStream(fd, plainInput ? 0 : EIO), isTty_(isTty), saved_(saved) {}

TtyStream::~TtyStream() {
  if (!isTty_) return;
  ioctl(Descriptor(), TIOCNXCL);
  tcsetattr(Descriptor(), TCSANOW, &saved_);
}

}  // namespace orv
