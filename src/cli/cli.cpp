#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <streambuf>

#include "cli/commands.h"

namespace orv::cli {
namespace {

// The program's standard output, written with write(2) so that the reason of a failed
// write is kept from the moment it happens: the C library's buffer drops it, and the
// errno it leaves is overwritten long before the program ends. A block at a time, or
// a line at a time on a terminal, as the C library writes. After a failure the rest is
// dropped and the stream reports it as bad.
class DescriptorOutput final : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd), lineBuffered_(::isatty(fd) == 1) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // 0, or the errno of the first write that failed.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    if (lineBuffered_ && traits_type::to_char_type(c) == '\n' && !Drain()) {
      return traits_type::eof();
    }
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      if (pptr() == epptr() && !Drain()) return 0;
      const std::streamsize chunk = std::min<std::streamsize>(epptr() - pptr(), count - done);
      traits_type::copy(pptr(), text + done, static_cast<size_t>(chunk));
      pbump(static_cast<int>(chunk));
      done += chunk;
    }
    if (lineBuffered_ && std::memchr(text, '\n', static_cast<size_t>(count)) != nullptr &&
        !Drain()) {
      return 0;
    }
    return error_ == 0 ? done : 0;
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Writes what the buffer holds; false once any write has failed.
  bool Drain() {
    const char* next = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0 && error_ == 0) {
      const ssize_t n = ::write(fd_, next, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        break;
      }
      next += n;
      left -= static_cast<size_t>(n);
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }

  int fd_;
  bool lineBuffered_;
  int error_ = 0;
  char buffer_[16384];
};

// Points std::cout at `buffer` for its lifetime: whatever writes to it goes the same way.
class CoutRedirect {
 public:
  explicit CoutRedirect(std::streambuf* buffer) : previous_(std::cout.rdbuf(buffer)) {}
  ~CoutRedirect() { std::cout.rdbuf(previous_); }
  CoutRedirect(const CoutRedirect&) = delete;
  CoutRedirect& operator=(const CoutRedirect&) = delete;

 private:
  std::streambuf* previous_;
};

void PrintToolHelp(std::ostream& out) {
  out << "Usage: orvelle-cli COMMAND [ARGS...]\n"
         "GPS track recorder and navigator, command-line front end.\n\n"
         "Commands:\n";
  for (const Command& c : Commands()) {
    out << "  " << c.name;
    for (size_t i = c.name.size(); i < 12; ++i) out << ' ';
    out << c.summary << "\n";
  }
  out << "\nRun 'orvelle-cli COMMAND --help' for a command's arguments.\n";
}

}  // namespace

bool IsHelpFlag(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

int UsageError(const Command& command, std::string_view message, Io& io) {
  io.err << "orvelle-cli " << command.name << ": " << message << "\n"
         << "Run 'orvelle-cli " << command.name << " --help' for usage.\n";
  return kExitUsage;
}

int Run(const Args& args, Io& io) {
  if (args.empty()) {
    PrintToolHelp(io.err);
    return kExitUsage;
  }
  if (IsHelpFlag(args[0])) {
    PrintToolHelp(io.out);
    return kExitOk;
  }
  for (const Command& c : Commands()) {
    if (c.name != args[0]) continue;
    Args rest(args.begin() + 1, args.end());
    for (const std::string& a : rest) {
      if (IsHelpFlag(a)) {
        io.out << c.usage;
        return kExitOk;
      }
    }
    return c.run(rest, io);
  }
  io.err << "orvelle-cli: unknown command '" << args[0] << "'\n"
         << "Run 'orvelle-cli --help' for the list of commands.\n";
  return kExitUsage;
}

int RunProgram(const Args& args) {
  DescriptorOutput output(STDOUT_FILENO);
  int status = kExitOk;
  bool streamFailed = false;
  {
    const CoutRedirect redirect(&output);
    Io io{std::cin, std::cout, std::cerr};
    status = Run(args, io);
    // Whatever state the stream is in, what the buffer holds is written.
    output.pubsync();
    streamFailed = !std::cout.good();
  }
  const int error = output.Error();
  if (error != 0 || streamFailed) {
    std::cerr << "orvelle-cli: cannot write the output";
    // A stream that went bad without a failed write has no reason to give.
    if (error != 0) std::cerr << ": " << std::strerror(error);
    std::cerr << "\n";
    if (status == kExitOk) status = kExitFailure;
  }
  return status;
}

}  // namespace orv::cli
