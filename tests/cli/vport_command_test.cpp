/*
 * Exercises the `vport` commands end to end: argument checks; register, status and unregister of a
 * virtual serial port; feeding NMEA to a reader; `play --to` a port; and gpsd as a real reader.
 * The fixture points XDG_RUNTIME_DIR and XDG_CONFIG_HOME at fresh private folders for each test,
 * so the port's device link, under runtime/orvelle, and its settings stay out of the user's.
 * TearDown unregisters the port before it restores the variables. Because the port's host process
 * notices readers on its own schedule, tests check `vport status` through WaitForStatus instead of
 * expecting an immediate change. The feed tests read the device with ReadSlowly while the feed
 * runs on another thread.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "track_fixture.h"

namespace orv::cli {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

std::string PrivateFolder() {
  char pattern[] = "/tmp/orv_vport_cli_XXXXXX";
  // mkdtemp fills in the X's of `pattern` in place; an empty result signals failure to SetUp.
  if (mkdtemp(pattern) == nullptr) return {};
  chmod(pattern, 0700);
  return pattern;
}

// The command line with its own runtime and settings folders, so that the
// ports it registers and the settings it writes are private to the test.
class VportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
      const char* value = getenv(name);
      // nullopt records that the variable was unset, so TearDown can unset it instead of setting
      // it empty.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    runtime_ = PrivateFolder();
    config_ = PrivateFolder();
    ASSERT_FALSE(runtime_.empty() || config_.empty());
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    // This must run while the variables still name the private folders; otherwise it would act on
    // the user's own runtime folder.
    RunCli({"vport", "unregister"});
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(runtime_);
    std::filesystem::remove_all(config_);
  }

  bool StatusShows(const std::string& line) {
    // The appended newline requires the text to end a status line.
    return RunCli({"vport", "status"}).out.find(line + "\n") != std::string::npos;
  }

  bool WaitForStatus(const std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!StatusShows(line)) {
      if (Clock::now() >= deadline) return false;
      // A poll with no descriptors serves as a 10 ms sleep.
      poll(nullptr, 0, 10);
    }
    return true;
  }

  std::string runtime_, config_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(VportCommand, RejectsBadArgumentsWithUsage) {
  const Args cases[] = {
      {"vport"},
      {"vport", "register"},
      {"vport", "register", "10"},
      {"vport", "register", "-1"},
      {"vport", "register", "five"},
      {"vport", "unregister", "5"},
      {"vport", "status", "now"},
      {"vport", "feed"},
      {"vport", "feed", "a.nmea", "--steps", "0"},
      {"vport", "feed", "a.nmea", "--interval-ms"},
      {"vport", "feed", "a.nmea", "--fast"},
      {"vport", "plug"},
  };
  for (const Args& args : cases) {
    const testing::Result result = RunCli(args);
    // The last argument identifies which case failed.
    EXPECT_EQ(result.status, kExitUsage) << args.back();
    EXPECT_NE(result.err.find("vport"), std::string::npos) << args.back();
  }
}

TEST_F(VportCommand, RegisterShowsThePortAndUnregisterRemovesIt) {
  EXPECT_EQ(RunCli({"vport", "status"}).out, "port: none\nhandle: 0\n");

  const testing::Result registered = RunCli({"vport", "register", "5"});
  ASSERT_EQ(registered.status, kExitOk) << registered.err;
  const std::string device = runtime_ + "/orvelle/COM5";
  EXPECT_NE(registered.out.find("port: COM5:\n"), std::string::npos);
  EXPECT_NE(registered.out.find("device: " + device + "\n"), std::string::npos);
  EXPECT_NE(registered.out.find("host: running, pid "), std::string::npos);
  EXPECT_NE(registered.out.find("reader: closed\nwriter: closed\n"), std::string::npos);
  // Once a port is registered, the status no longer shows "handle: 0".
  EXPECT_EQ(registered.out.find("handle: 0\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(device));

  // A reader shows up in the status.
  const int reader = open(device.c_str(), O_RDONLY | O_NOCTTY);
  ASSERT_GE(reader, 0);
  // The host sees the open asynchronously, so the status is polled for up to two seconds.
  EXPECT_TRUE(WaitForStatus("reader: open", std::chrono::milliseconds(2000)));
  close(reader);
  // The host notices the close on its own time; compare settled states only.
  EXPECT_TRUE(WaitForStatus("reader: closed", std::chrono::milliseconds(2000)));

  // Choosing the same port again keeps the running one.
  const std::string before = RunCli({"vport", "status"}).out;
  // Registering the same number again prints exactly the status that was already there.
  EXPECT_EQ(RunCli({"vport", "register", "5"}).out, before);

  const testing::Result moved = RunCli({"vport", "register", "3"});
  EXPECT_EQ(moved.status, kExitOk);
  EXPECT_NE(moved.out.find("port: COM3:\n"), std::string::npos);
  // symlink_status also finds a dangling link, whereas exists(device) would follow the link and
  // could miss one.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(device)));

  EXPECT_EQ(RunCli({"vport", "unregister"}).out, "port: none\nhandle: 0\n");
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::symlink_status(runtime_ + "/orvelle/COM3")));
}

TEST_F(VportCommand, FeedNeedsAConfiguredRunningPort) {
  const TempFile track("drive.nmea", Drive(std::vector<Epoch>(3, Epoch{"36.0", "500.0"})));
  const testing::Result unconfigured = RunCli({"vport", "feed", track.path()});
  EXPECT_EQ(unconfigured.status, kExitFailure);
  EXPECT_NE(unconfigured.err.find("no virtual serial port is configured"), std::string::npos);

  ASSERT_EQ(RunCli({"vport", "register", "2"}).status, kExitOk);
  // Without a reader nothing is written: a reader opening the port later would drop it.
  const testing::Result unread = RunCli({"vport", "feed", track.path(), "--timeout-s", "1"});
  EXPECT_EQ(unread.status, kExitFailure);
  EXPECT_EQ(unread.err,
            "orvelle-cli vport: no program opened COM2: within 1 s; nothing was written\n");
}

// A drive of `seconds` fixes, one GGA and RMC each, every fix 0.01' (18.5 m) north of the
// last, so that every one is stored.
std::string LongDrive(int seconds) {
  std::string text;
  for (int s = 0; s < seconds; ++s) {
    char time[48], lat[48];
    // Worked example: s = 75 gives hours 10, minutes 75/60%60 = 1 and seconds 15, so "100115"; s =
    // 399 gives "100639".
    std::snprintf(time, sizeof time, "%02d%02d%02d", 10 + s / 3600, s / 60 % 60, s % 60);
    // Each second adds 0.01 minute of latitude: s = 75 gives "4000.7500", and at s = 100 the
    // minutes carry over to "4001.0000".
    std::snprintf(lat, sizeof lat, "%02d%02d.%02d00", 40 + s / 6000, s / 100 % 60, s % 100);
    const std::string t = time, la = lat;
    text += Sentence("GPGGA," + t + "," + la + ",N,01131.0000,E,1,08,0.9,500.0,M,46.9,M,,");
    text += Sentence("GPRMC," + t + ",A," + la + ",N,01131.0000,E,30.0,000.0,230324,003.1,W");
  }
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  // Searching resumes after each match, so matches are counted without overlap.
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++count;
  return count;
}

// Reads the device until `done` says so and nothing more comes, `pauseMs` between reads.
std::string ReadSlowly(int reader, int pauseMs, const std::function<bool()>& done) {
  std::string received;
  auto quietSince = Clock::now();
  // Reading goes on until `done` is true and 500 ms have passed with no data, so bytes still in
  // transit after the writer ends are collected too.
  while (!done() || Clock::now() - quietSince < std::chrono::milliseconds(500)) {
    pollfd ready{reader, POLLIN, 0};
    // The 50 ms poll keeps the loop checking `done` and the quiet time even when nothing arrives.
    if (poll(&ready, 1, 50) > 0) {
      char buffer[512];
      const ssize_t n = read(reader, buffer, sizeof buffer);
      if (n > 0) {
        received.append(buffer, static_cast<size_t>(n));
        quietSince = Clock::now();
      }
    }
    // A positive pause slows the reader on purpose so that it falls behind the writer.
    if (pauseMs > 0) poll(nullptr, 0, pauseMs);
  }
  return received;
}

TEST_F(VportCommand, AFeedWaitsForASlowReaderAndLosesNothing) {
  // Far more than the port holds for a reader that lags: the feed must wait for it.
  const TempFile track("drive.nmea", LongDrive(400));
  ASSERT_EQ(RunCli({"vport", "register", "3"}).status, kExitOk);
  const std::string device = runtime_ + "/orvelle/COM3";
  // Opened non-blocking, so a read returns instead of waiting when there is nothing to read.
  const int reader = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(WaitForStatus("reader: open", std::chrono::milliseconds(2000)));

  std::atomic<bool> finished{false};
  testing::Result fed;
  // The feed runs on its own thread so the main thread can read the device at the same time;
  // `finished` tells ReadSlowly that the feed has ended.
  std::thread feeder([&] {
    fed = RunCli({"vport", "feed", track.path(), "--timeout-s", "20"});
    finished = true;
  });
  const std::string received = ReadSlowly(reader, 2, [&] { return finished.load(); });
  feeder.join();
  close(reader);
  ASSERT_EQ(fed.status, kExitOk) << fed.err;
  // Every point once, the first included, in order; and the count says so.
  EXPECT_EQ(Count(received, "$GPGGA,"), 400u);
  // The first GGA found is the one for s = 0, so no fix was dropped from the start.
  EXPECT_EQ(received.find("$GPGGA,100000,"), received.find("$GPGGA,"));
  // s = 399, the last fix, gives time 100639.
  EXPECT_NE(received.find("$GPGGA,100639,"), std::string::npos);
  EXPECT_EQ(fed.out, "400 bursts written to COM3:\n");
}

TEST_F(VportCommand, AReaderThatTakesNothingEndsTheFeedWithATimeOut) {
  // 3000 fixes are fed to a reader that never reads, so the feed stalls on the unread reader and
  // ends on its timeout.
  const TempFile track("drive.nmea", LongDrive(3000));
  ASSERT_EQ(RunCli({"vport", "register", "5"}).status, kExitOk);
  const std::string device = runtime_ + "/orvelle/COM5";
  const int reader = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(WaitForStatus("reader: open", std::chrono::milliseconds(2000)));
  const testing::Result fed = RunCli({"vport", "feed", track.path(), "--timeout-s", "1"});
  EXPECT_EQ(fed.status, kExitFailure);
  const std::string prefix = "orvelle-cli vport: the reader of COM5: took nothing for 1 s; ";
  // rfind with position 0 tests whether the error begins with the prefix.
  ASSERT_EQ(fed.err.rfind(prefix, 0), 0u) << fed.err;
  // stol reads the digits that follow the prefix and stops at the first character that is not a
  // digit.
  const long written = std::stol(fed.err.substr(prefix.size()));
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 3000);
  // What it counts went into the port: the reader finds at least that many, once it reads.
  const std::string received = ReadSlowly(reader, 0, [] { return true; });
  close(reader);
  // The check allows one GGA fewer than the count the feed reported.
  EXPECT_GE(Count(received, "$GPGGA,"), static_cast<size_t>(written) - 1);
}

TEST_F(VportCommand, PlayToTheVirtualPortReachesItsReader) {
  const TempFile track("drive.nmea", Drive(std::vector<Epoch>(3, Epoch{"36.0", "500.0"})));
  ASSERT_EQ(RunCli({"vport", "register", "4"}).status, kExitOk);
  const std::string device = runtime_ + "/orvelle/COM4";
  const int reader = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(WaitForStatus("reader: open", std::chrono::milliseconds(2000)));

  const testing::Result played = RunCli({"play", track.path(), "--to", "COM4:", "--seconds", "2"});
  EXPECT_EQ(played.status, kExitOk) << played.err;

  std::string received;
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  // Reading stops once a GLL sentence has arrived or after three seconds, whichever comes first.
  while (received.find("$GPGLL") == std::string::npos && Clock::now() < deadline) {
    pollfd ready{reader, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
  }
  close(reader);
  EXPECT_NE(received.find("$GPGGA,"), std::string::npos) << received;
  EXPECT_NE(received.find("$GPGLL,"), std::string::npos) << received;
}

// --- gpsd as the reading program ---------------------------------------

std::string FindGpsd() {
  // The first executable gpsd found wins; an empty path makes the test skip.
  for (const char* path : {"/usr/sbin/gpsd", "/usr/bin/gpsd", "/usr/local/sbin/gpsd"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// Binding to port 0 makes the kernel pick a free loopback port, which getsockname reads back; the
// socket is then closed so gpsd can bind that port.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  close(fd);
  return ntohs(address.sin_port);
}

// gpsd may not be listening yet, so connecting is retried every 20 ms until the deadline, with a
// fresh socket each time.
int ConnectLoopback(int port, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    if (Clock::now() >= deadline) return -1;
    poll(nullptr, 0, 20);
  }
}

// The number right after `label` in `line`, read in the C number format.
std::optional<double> NamedNumber(const std::string& line, const std::string& label) {
  const size_t at = line.find(label);
  if (at == std::string::npos) return std::nullopt;
  const char* first = line.data() + at + label.size();
  double value = 0;
  if (std::from_chars(first, line.data() + line.size(), value).ec != std::errc()) {
    return std::nullopt;
  }
  return value;
}

struct Position {
  double lat, lon;
};

TEST_F(VportCommand, GpsdReadingThePortReportsTheTracksPoints) {
  const std::string gpsd = FindGpsd();
  if (gpsd.empty()) GTEST_SKIP() << "gpsd is not installed; the end-to-end run needs it";

  constexpr int kPoints = 8;
  const TempFile track("drive.nmea", Drive(std::vector<Epoch>(kPoints, Epoch{"36.0", "500.0"})));
  // The track's points as the program stores them.
  std::vector<Position> points;
  const std::string listed = RunCli({"points", track.path()}).out;
  // Advancing `at` by one moves the next search past the label just found.
  for (size_t at = 0; (at = listed.find(" latitude=", at)) != std::string::npos; ++at) {
    const size_t lineEnd = listed.find('\n', at);
    // When there is no newline after the last point, lineEnd is npos and substr takes the rest of
    // the text.
    const std::string line = listed.substr(at, lineEnd - at);
    const std::optional<double> lat = NamedNumber(line, " latitude="),
                                lon = NamedNumber(line, " longitude=");
    ASSERT_TRUE(lat && lon) << line;
    points.push_back({*lat, *lon});
  }
  ASSERT_EQ(points.size(), static_cast<size_t>(kPoints));

  ASSERT_EQ(RunCli({"vport", "register", "5"}).status, kExitOk);
  const std::string device = runtime_ + "/orvelle/COM5";
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  const std::string portText = std::to_string(port), socketPath = runtime_ + "/gpsd.sock";
  // The child sends gpsd's output to /dev/null and executes gpsd on the port's device; if exec
  // fails, it ends with status 127.
  const pid_t daemon = fork();
  ASSERT_GE(daemon, 0);
  if (daemon == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execl(gpsd.c_str(), "gpsd", "-N", "-n", "-b", "-S", portText.c_str(), "-F", socketPath.c_str(),
          device.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Its destructor runs on every exit from the test body, including a failed ASSERT, and stops and
  // reaps gpsd.
  struct StopDaemon {
    pid_t pid;
    ~StopDaemon() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } stopDaemon{daemon};

  // gpsd opens the device at start (-n): wait for the port to see it.
  ASSERT_TRUE(WaitForStatus("reader: open", std::chrono::milliseconds(5000)));
  const int client = ConnectLoopback(port, std::chrono::milliseconds(5000));
  ASSERT_GE(client, 0);
  const std::string watch = "?WATCH={\"enable\":true,\"json\":true};";
  // This request asks gpsd to send JSON reports over the client connection.
  ASSERT_EQ(write(client, watch.data(), watch.size()), static_cast<ssize_t>(watch.size()));

  // gpsd takes the first sentences to recognise the device, so the track is
  // fed again until every point has come out.
  std::atomic<bool> allSeen{false};
  testing::Result fed{};
  std::thread feeder([&] {
    // At most four feeds, stopping early once every point has been seen or when a feed fails.
    for (int round = 0; round < 4 && !allSeen; ++round) {
      fed = RunCli({"vport", "feed", track.path(), "--interval-ms", "200"});
      if (fed.status != kExitOk) break;
    }
  });

  std::vector<Position> reported;
  std::vector<bool> seen(kPoints, false);
  std::string pending;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  // Replay steps from the first point to the next before it sends, so the
  // first point never goes out.
  auto everyPointSeen = [&] {
    // Starts at the second point, since the first is never sent.
    return std::find(seen.begin() + 1, seen.end(), false) == seen.end();
  };
  while (!everyPointSeen() && Clock::now() < deadline) {
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(client, buffer, sizeof buffer);
    // A read of zero or less means gpsd closed the connection or the read failed, so reading
    // stops.
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    // Handles each complete line and keeps any unfinished line in `pending` for the next read.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (line.find("\"class\":\"TPV\"") == std::string::npos) continue;
      const std::optional<double> lat = NamedNumber(line, "\"lat\":"),
                                  lon = NamedNumber(line, "\"lon\":");
      if (!lat || !lon) continue;
      reported.push_back({*lat, *lon});
      for (int s = 0; s < kPoints; ++s) {
        // gpsd prints nine decimals of a degree.
        if (std::fabs(*lat - points[s].lat) < 1e-8 && std::fabs(*lon - points[s].lon) < 1e-8) {
          seen[s] = true;
        }
      }
    }
  }
  // Setting this stops the feeder before its next round; join then waits for the feed in progress
  // to finish.
  allSeen = true;
  feeder.join();
  close(client);

  EXPECT_EQ(fed.status, kExitOk) << fed.err;
  EXPECT_TRUE(everyPointSeen()) << reported.size() << " positions reported";
  // Besides covering every point, each position gpsd reported must match one of the track's
  // points.
  for (const Position& r : reported) {
    bool onTrack = false;
    for (const Position& p : points) {
      onTrack = onTrack || (std::fabs(r.lat - p.lat) < 1e-8 && std::fabs(r.lon - p.lon) < 1e-8);
    }
    EXPECT_TRUE(onTrack) << r.lat << " " << r.lon;
  }
}

}  // namespace
}  // namespace orv::cli
