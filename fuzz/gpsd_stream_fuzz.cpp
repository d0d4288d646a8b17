// What gpsd sends, as any bytes over a real loopback connection, through
// the gpsd stream and the sentence cutter. Invariants: the watch request
// reaches gpsd byte for byte; the stream hands on exactly the input without
// its JSON lines (those that begin with "{"), whatever the read sizes, and
// then reports the closed connection; no JSON line reaches the cutter; every
// line the cutter hands on begins with "$", holds no other "$" and is at
// most kMaxLineLength long.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "comm/gpsd_stream.h"
#include "comm/sentence_cutter.h"
#include "fuzz_support.h"

// orv_comm is not among the libraries the harnesses link (it brings BlueZ
// along); the stream and the cutter need nothing else of it.
#include "comm/fd_byte_stream.cpp"
#include "comm/gpsd_stream.cpp"
#include "comm/sentence_cutter.cpp"

namespace {

using namespace orv;

using orv::fuzz::Check;

// The stand-in gpsd: a listening loopback socket for the whole run.
struct Listener {
  int fd = -1;
  std::string address;
};

const Listener& TheListener() {
  static const Listener listener = [] {
    Listener made;
    made.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    Check(made.fd >= 0 && bind(made.fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
              listen(made.fd, 4) == 0 &&
              getsockname(made.fd, reinterpret_cast<sockaddr*>(&address), &length) == 0,
          "no loopback socket to listen on");
    made.address = "gpsd://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    return made;
  }();
  return listener;
}

// The input without the lines that begin with "{", as the stream promises.
std::string WithoutJsonLines(std::string_view input) {
  std::string kept;
  bool lineStart = true;
  bool json = false;
  for (const char c : input) {
    if (lineStart) json = c == '{';
    lineStart = c == '\n';
    if (!json) kept += c;
  }
  return kept;
}

// Read sizes that vary from call to call, picked by the input.
size_t ReadSize(std::string_view input, size_t call) {
  static constexpr size_t kSizes[] = {1, 2, 3, 7, 64, 127, 4096, 65536};
  const size_t pick = input.empty() ? call : static_cast<unsigned char>(input[call % input.size()]);
  return kSizes[(pick + call) % std::size(kSizes)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Listener& listener = TheListener();

  int error = 0;
  std::unique_ptr<GpsdStream> stream = GpsdStream::Open(listener.address, error);
  Check(stream != nullptr, "the loopback gpsd cannot be reached");
  const int gpsd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
  Check(gpsd >= 0, "the connection was not taken");
  // All of the input fits in the send buffer, so it is sent before reading.
  const int sendBuffer = 1 << 20;
  setsockopt(gpsd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  // Closing with a reset leaves no connection waiting out its time: a run
  // makes far more connections than there are ports.
  const linger reset{1, 0};
  setsockopt(gpsd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);

  std::string request(kGpsdWatchCommand.size(), '\0');
  size_t got = 0;
  while (got < request.size()) {
    const ssize_t n = recv(gpsd, request.data() + got, request.size() - got, 0);
    Check(n > 0 || (n < 0 && errno == EINTR), "the watch request was cut off");
    if (n > 0) got += static_cast<size_t>(n);
  }
  Check(request == kGpsdWatchCommand, "another watch request than promised");
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(gpsd, data + sent, size - sent, MSG_NOSIGNAL);
    Check(n > 0 || (n < 0 && errno == EINTR), "the input cannot be sent");
    if (n > 0) sent += static_cast<size_t>(n);
  }
  shutdown(gpsd, SHUT_WR);

  std::string passed;
  std::string block(65536, '\0');
  IoResult result;
  for (size_t call = 0;; ++call) {
    const size_t want = ReadSize(input, call);
    result = stream->Read(block.data(), want);
    if (result.status != IoStatus::kDone) break;
    Check(result.bytes > 0 && result.bytes <= want, "a read of no byte or too many");
    passed.append(block.data(), result.bytes);
  }
  Check(result.status == IoStatus::kFailed && result.error == ECONNRESET,
        "the closed connection not reported as such");
  close(gpsd);

  Check(passed == WithoutJsonLines(input), "the stream kept other bytes than the non-JSON lines");
  Check(!passed.starts_with('{') && passed.find("\n{") == std::string::npos,
        "a JSON line reaches the cutter");

  SentenceCutter cutter;
  cutter.Feed(passed, [](std::string_view line) {
    Check(!line.empty() && line.front() == '$', "a line that does not begin with \"$\"");
    Check(line.find('$', 1) == std::string_view::npos, "a line holding another \"$\"");
    Check(line.size() <= SentenceCutter::kMaxLineLength, "a line beyond the longest");
  });
  return 0;
}
