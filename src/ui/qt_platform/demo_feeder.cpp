/*
 * Feeds a recorded NMEA log into a pseudo-terminal on a worker thread, paced by the sentences' fix
 * times. Start reads the whole log, opens the terminal pair, holds the device side open in raw
 * mode, then starts Feed on the thread. Stop sets the shared stop flag, joins the thread and
 * closes both descriptors; the destructor calls it.
 */
#include "ui/qt_platform/demo_feeder.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

namespace orv::ui {

// Characters 3 to 5 hold the sentence type after any talker, so "$GPGGA,123519,..." yields
// "123519"; too few commas yields empty.
std::string FixTimeOfSentence(const std::string& line) {
  if (line.size() < 7 || line[0] != '$') return {};
  const std::string mnemonic = line.substr(3, 3);
  size_t field = 0;
  if (mnemonic == "GGA" || mnemonic == "RMC") {
    field = 1;
  } else if (mnemonic == "GLL") {
    field = 5;
  } else {
    return {};
  }
  size_t at = 0;
  for (size_t i = 0; i < field; ++i) {
    at = line.find(',', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  return line.substr(at, 6);
}

DemoFeeder::~DemoFeeder() {
  Stop();
}

bool DemoFeeder::Start(const std::string& logPath, int& error, double secondsPerFix) {
  std::ifstream in(logPath, std::ios::binary);
  if (!in) {
    // A failed stream open need not set errno, so ENOENT is reported then.
    error = errno != 0 ? errno : ENOENT;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Non-blocking, so a stop never waits on a terminal nobody reads.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  char path[128];
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, path, sizeof path) != 0) {
    error = errno;
    // The thread is not running yet, so Stop only closes what was opened.
    Stop();
    return false;
  }
  portPath_ = path;
  // A failed open here is not an error; the feed still starts.
  keepOpen_ = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (keepOpen_ >= 0) {
    termios raw{};
    tcgetattr(keepOpen_, &raw);
    cfmakeraw(&raw);
    tcsetattr(keepOpen_, TCSANOW, &raw);
  }
  stop_ = false;
  finished_ = false;
  thread_ = std::thread(
      [this, log = text.str(), secondsPerFix]() mutable { Feed(std::move(log), secondsPerFix); });
  return true;
}

void DemoFeeder::Feed(std::string log, double secondsPerFix) {
  using Clock = std::chrono::steady_clock;
  const auto pause =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(secondsPerFix));
  auto next = Clock::now();
  std::string lastTime;
  std::istringstream lines(log);
  for (std::string line; !stop_.load() && std::getline(lines, line);) {
    const std::string time = FixTimeOfSentence(line);
    // Each new fix time after the first adds one pause to a running deadline, so lines sharing a
    // time go out together. With times 120000, 120000, 120001 and a 1 s pause, the third line
    // follows 1 s later. A 0 pause feeds as fast as writes go.
    if (!time.empty() && time != lastTime) {
      if (!lastTime.empty()) next += pause;
      lastTime = time;
      while (!stop_.load() && Clock::now() < next) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    line += '\n';
    std::string_view rest = line;
    // A full non-blocking master waits up to 50 ms for room, rechecking stop_; any other failure
    // ends the feed.
    while (!rest.empty() && !stop_.load()) {
      const ssize_t written = write(master_, rest.data(), rest.size());
      if (written > 0) {
        rest.remove_prefix(static_cast<size_t>(written));
      } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd wait{master_, POLLOUT, 0};
        poll(&wait, 1, 50);
      } else {
        finished_ = true;
        return;
      }
    }
  }
  finished_ = true;
}

void DemoFeeder::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (keepOpen_ >= 0) close(keepOpen_);
  if (master_ >= 0) close(master_);
  // Reset so a later Stop closes nothing twice.
  keepOpen_ = master_ = -1;
}

}  // namespace orv::ui
