#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_folder.h"
#include "track_fixture.h"

extern char** environ;

namespace orv::cli::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <typename Condition>
bool WaitFor(Clock::time_point deadline, Condition&& condition) {
  while (!condition()) {
    if (Clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The command line run as its own process, as a user runs it, with its
// output in files and a pty standing in for the receiver.
class LiveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-cli-live");
    fs::create_directories(folder_ / "tracks");
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    char path[128];
    ASSERT_EQ(ptsname_r(master_, path, sizeof path), 0);
    slavePath_ = path;
    // Keeps the slave in raw mode and open, so the master never sees a hang-up.
    slave_ = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave_, 0);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    fs::remove_all(folder_);
  }

  // With a file size limit the command runs as on a disk that is full
  // there: a write past the limit fails with EFBIG (SIGXFSZ ignored).
  void Spawn(std::vector<std::string> args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    args.insert(args.begin(), ORV_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (fileSizeLimit != RLIM_INFINITY) {
      SpawnWithFileSizeLimit(argv, fileSizeLimit);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(posix_spawn(&pid_, ORV_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  void SpawnWithFileSizeLimit(std::vector<char*>& argv, rlim_t limit) {
    const std::string out = (folder_ / "out").string();
    const std::string err = (folder_ / "err").string();
    rlimit size{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &size), 0);
    size.rlim_cur = limit;
    pid_ = fork();
    ASSERT_GE(pid_, 0) << std::strerror(errno);
    if (pid_ == 0) {
      // Only calls that are safe between fork and exec.
      const int in = open("/dev/null", O_RDONLY);
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || outFd < 0 || errFd < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 ||
          dup2(errFd, 2) < 0) {
        _exit(126);
      }
      signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
      execve(ORV_CLI_PATH, argv.data(), environ);
      _exit(127);
    }
  }

  // The exit status, or -1 when the process did not end in time.
  int WaitForExit(Clock::time_point deadline) {
    int status = 0;
    const bool ended = WaitFor(deadline, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Feed(const std::string& bytes) {
    std::string_view rest = bytes;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!rest.empty() && Clock::now() < deadline) {
      const ssize_t count = write(master_, rest.data(), rest.size());
      if (count > 0) rest.remove_prefix(static_cast<size_t>(count));
      pollfd wait{master_, POLLOUT, 0};
      poll(&wait, 1, 100);
    }
    ASSERT_TRUE(rest.empty());
  }

  std::string Err() const { return test::ReadWholeFile(folder_ / "err"); }
  std::string Out() const { return test::ReadWholeFile(folder_ / "out"); }

  fs::path folder_;
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  pid_t pid_ = -1;
};

std::string DriveOf(int seconds) {
  std::vector<Epoch> epochs(static_cast<size_t>(seconds), Epoch{"20.0", "545.4"});
  return Drive(epochs);
}

// While it records, the command tells what the source gives each time that changes, and
// when it falls silent.
TEST_F(LiveCommandTest, TellsWhatTheSourceGivesAsItChanges) {
  Spawn({"record", slavePath_, "-o", (folder_ / "tracks").string(), "--no-keep"});
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  const auto told = [&](const std::string& text) {
    return WaitFor(deadline,
                   [&] { return Err().find("source: " + text + "\n") != std::string::npos; });
  };
  ASSERT_TRUE(told("waiting for data")) << Err();
  Feed("\x01\x7f\x13 noise at the wrong speed");
  ASSERT_TRUE(told("data but no NMEA sentences")) << Err();
  std::string broken = Sentence("GPGGA,120000,4807.0000,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,");
  broken[broken.find('*') + 1] ^= 1;
  Feed(broken + "$");
  ASSERT_TRUE(told("only bad checksums")) << Err();
  Feed(Sentence("GPGGA,120000,,,,,0,00,99.9,,M,,M,,") + "$");
  ASSERT_TRUE(told("no fix")) << Err();
  Feed(Sentence("GPGGA,120001,4807.0000,N,01131.0000,E,1,03,12.5,545.4,M,46.9,M,,") + "$");
  ASSERT_TRUE(told("fix refused (HDOP 12.5 over 10)")) << Err();
  Feed(DriveOf(3));
  ASSERT_TRUE(told("fix")) << Err();
  ASSERT_TRUE(WaitFor(deadline, [&] {
    return Err().find("source: fix, silent for 5 s\n") != std::string::npos;
  })) << Err();
  kill(pid_, SIGINT);
  EXPECT_EQ(WaitForExit(deadline), 0) << Err();
}

TEST_F(LiveCommandTest, RecordUntilSignalThenKeepOrDelete) {
  struct Case {
    const char* legend;
    const char* keepFlag;
    int signal;
    bool kept;
  };
  const Case cases[] = {
      {"kept on SIGINT", "--keep", SIGINT, true},
      {"deleted on SIGTERM", "--no-keep", SIGTERM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const fs::path tracks = folder_ / "tracks";
    Spawn({"record", slavePath_, "-o", tracks.string(), c.keepFlag});
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    ASSERT_TRUE(WaitFor(deadline, [&] {
      return Err().find("recording from") != std::string::npos;
    })) << Err();
    const std::string drive = DriveOf(30);
    Feed(drive);
    // The file grows as sentences arrive; the last one waits for its successor.
    ASSERT_TRUE(WaitFor(deadline, [&] {
      for (const auto& entry : fs::directory_iterator(tracks)) {
        if (entry.file_size() > drive.size() - 200) return true;
      }
      return false;
    }));
    kill(pid_, c.signal);
    ASSERT_EQ(WaitForExit(deadline), 0) << Err();
    const std::string out = Out();
    EXPECT_NE(out.find("points recorded: 29"), std::string::npos) << out;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(tracks)) files.push_back(entry.path());
    if (c.kept) {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_NE(out.find("track file: " + files[0].string()), std::string::npos) << out;
      // The statistics of the kept file as loaded back.
      EXPECT_NE(out.find("\npoints: 29\n"), std::string::npos) << out;
      const std::string text = test::ReadWholeFile(files[0]);
      EXPECT_EQ(text.rfind("$POVRPVD,Orvelle Recorder 7 Beta,v7.9.85*", 0), 0u);
      EXPECT_NE(text.find("$POVRSRC," + slavePath_ + "*"), std::string::npos);
      fs::remove(files[0]);
    } else {
      EXPECT_TRUE(files.empty());
      EXPECT_NE(out.find("track file: not kept"), std::string::npos) << out;
    }
  }
}

TEST_F(LiveCommandTest, RecordFromAPlainFileReadsItToItsEndAndNeverWritesIntoIt) {
  const fs::path log = folder_ / "drive.nmea";
  // The last sentence has no "$" after it to complete it.
  const std::string drive = DriveOf(30);
  { std::ofstream(log, std::ios::binary) << drive; }
  fs::permissions(log, fs::perms::owner_read);  // a log the user may only read
  Spawn({"record", log.string(), "-o", (folder_ / "tracks").string(), "--keep"});
  ASSERT_EQ(WaitForExit(Clock::now() + std::chrono::seconds(20)), 0) << Err();
  EXPECT_EQ(test::ReadWholeFile(log), drive);
  EXPECT_EQ(Err().find("failed"), std::string::npos) << Err();
  // Every fix, the last one included: the end of the file completes it.
  EXPECT_NE(Out().find("points recorded: 30"), std::string::npos) << Out();
}

TEST_F(LiveCommandTest, RecordFromAMissingPortFails) {
  Spawn({"record", (folder_ / "no-such-tty").string(), "-o", folder_.string()});
  EXPECT_EQ(WaitForExit(Clock::now() + std::chrono::seconds(20)), 1);
  EXPECT_NE(Err().find("Irreparable Error: CreateFile failed\n\nError:(2)"), std::string::npos)
      << Err();
}

// A source that fails or gives nothing is a failed recording: the reason
// on standard error and exit status 1, with nothing kept.
TEST_F(LiveCommandTest, RecordFromASourceThatFailsOrGivesNothingFails) {
  const fs::path empty = folder_ / "empty.nmea";
  { std::ofstream(empty, std::ios::binary) << ""; }
  struct Case {
    const char* legend;
    std::string port;
    std::string message;
  };
  const Case cases[] = {
      // A device whose read ends at once: the end of a device's input is a failure.
      {"a device that fails", "/dev/null",
       "Irreparable Error: ReadFile failed\n\nError:(5)\n\n" + std::string(std::strerror(EIO)) +
           "\nContext:/dev/null"},
      {"a log without sentences", empty.string(),
       "Irreparable Error: No movement sentences have been recorded from receiver"},
  };
  const fs::path tracks = folder_ / "tracks";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    Spawn({"record", c.port, "-o", tracks.string(), "--keep"});
    ASSERT_EQ(WaitForExit(Clock::now() + std::chrono::seconds(20)), 1) << Err();
    EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
    EXPECT_EQ(Out(), "points recorded: 0\ntrack file: not kept\n");
    EXPECT_TRUE(fs::is_empty(tracks));
  }
}

// The receiver goes away in the middle of a recording: what was recorded is
// kept, and the run still fails with the reason.
TEST_F(LiveCommandTest, RecordFromADeviceThatGoesAwayKeepsTheFileAndFails) {
  const fs::path tracks = folder_ / "tracks";
  // The command must not hold the pty's ends itself, or closing them here
  // would take nothing away.
  ASSERT_EQ(fcntl(master_, F_SETFD, FD_CLOEXEC), 0);
  ASSERT_EQ(fcntl(slave_, F_SETFD, FD_CLOEXEC), 0);
  Spawn({"record", slavePath_, "-o", tracks.string(), "--keep"});
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  ASSERT_TRUE(WaitFor(deadline, [&] { return Err().find("recording from") != std::string::npos; }))
      << Err();
  const std::string drive = DriveOf(10);
  Feed(drive);
  ASSERT_TRUE(WaitFor(deadline, [&] {
    for (const auto& entry : fs::directory_iterator(tracks)) {
      if (entry.file_size() > drive.size() - 200) return true;
    }
    return false;
  }));
  close(slave_);
  slave_ = -1;
  close(master_);
  master_ = -1;
  ASSERT_EQ(WaitForExit(deadline), 1) << Err();
  EXPECT_NE(Err().find("Irreparable Error: ReadFile failed"), std::string::npos) << Err();
  EXPECT_NE(Out().find("points recorded: 9\n"), std::string::npos) << Out();
  EXPECT_NE(Out().find("\npoints: 9\n"), std::string::npos) << Out();
}

// What a user sees of a recording that met a full disk: the reason on
// standard error, exit status 1, a file that ends with whole sentences, and
// "points recorded" the same count as the kept file gives when loaded.
void ExpectFullDiskOutcome(const fs::path& tracks, const std::string& out, const std::string& err,
                           const std::string& reason, size_t room) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(tracks)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string file = files[0].string();
  EXPECT_NE(err.find("Warning: The track file " + file + " could not be written: " + reason +
                     "\nIt keeps the sentences recorded until then; nothing more is written to "
                     "it.\n"),
            std::string::npos)
      << err;

  const std::string text = test::ReadWholeFile(files[0]);
  EXPECT_LE(text.size(), room);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the file ends in a cut line";
  // Every line is a whole sentence with its checksum: none cut, none glued on.
  size_t lines = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    const size_t star = line.find('*');
    ASSERT_TRUE(line.size() > 4 && line[0] == '$' && star == line.size() - 3) << line;
    EXPECT_EQ(Sentence(line.substr(1, star - 1)), line + "\r\n") << line;
    EXPECT_EQ(line.find('$', 1), std::string::npos) << line;
    ++lines;
    at = end + 2;
  }
  EXPECT_GT(lines, 3u) << "receiver sentences after the head";

  const size_t at = out.find("points recorded: ");
  ASSERT_NE(at, std::string::npos) << out;
  const int recorded = std::stoi(out.substr(at + 17));
  EXPECT_GT(recorded, 0);
  EXPECT_NE(out.find("track file: " + file + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\npoints: " + std::to_string(recorded) + "\n"), std::string::npos) << out;
  // Read back on its own, the file lists as many points.
  const Result listed = RunCli({"points", file});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), recorded);
}

TEST_F(LiveCommandTest, RecordOntoAFullDiskKeepsWholeSentencesAndFails) {
  const fs::path tracks = folder_ / "tracks";
  // Room for the head and about a dozen seconds of the drive, ending inside a sentence.
  constexpr rlim_t kRoom = 2500;
  Spawn({"record", slavePath_, "-o", tracks.string(), "--keep"}, kRoom);
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  ASSERT_TRUE(WaitFor(deadline, [&] { return Err().find("recording from") != std::string::npos; }))
      << Err();
  const std::string drive = DriveOf(30);
  ASSERT_GT(drive.size(), 2 * kRoom);
  Feed(drive);
  // The recording ends by itself at the failure.
  ASSERT_EQ(WaitForExit(deadline), 1) << Err();
  ExpectFullDiskOutcome(tracks, Out(), Err(), std::strerror(EFBIG), kRoom);
  const std::string out = Out();
  EXPECT_EQ(out.find("points recorded: 29"), std::string::npos) << out;
}

// A real full file system (a small tmpfs; root only, skipped otherwise).
TEST_F(LiveCommandTest, RecordOntoAFullFileSystemKeepsWholeSentencesAndFails) {
  const fs::path disk = folder_ / "disk";
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=160k") != 0) {
    GTEST_SKIP() << "no tmpfs to fill: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const fs::path tracks = disk / "tracks";
  fs::create_directories(tracks);
  // All but about 8 KiB taken.
  const fs::path filler = disk / "filler";
  {
    std::ofstream fill(filler, std::ios::binary);
    fill << std::string(152 * 1024, 'x');
  }
  const auto room = static_cast<size_t>(fs::space(disk).available);
  ASSERT_LT(room, 16u * 1024);

  Spawn({"record", slavePath_, "-o", tracks.string(), "--keep"});
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  ASSERT_TRUE(WaitFor(deadline, [&] { return Err().find("recording from") != std::string::npos; }))
      << Err();
  const std::string drive = DriveOf(120);
  ASSERT_GT(drive.size(), 2 * room);
  Feed(drive);
  ASSERT_EQ(WaitForExit(deadline), 1) << Err();
  ExpectFullDiskOutcome(tracks, Out(), Err(), std::strerror(ENOSPC), room);
}

TEST_F(LiveCommandTest, RecordOptionsAreChecked) {
  const std::vector<Args> bad = {
      {"record"},
      {"record", "/dev/null", "--keep", "--no-keep"},
      {"record", "/dev/null", "--seconds", "0"},
      {"record", "/dev/null", "-o"},
  };
  for (const Args& args : bad) {
    EXPECT_EQ(RunCli(args).status, kExitUsage) << args.back();
  }
}

TEST_F(LiveCommandTest, PlayToAPortSendsPacedBursts) {
  const fs::path track = folder_ / "drive.txt";
  std::ofstream(track, std::ios::binary) << DriveOf(10);
  Spawn({"play", track.string(), "--to", slavePath_, "--seconds", "2"});
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  std::string received;
  ASSERT_TRUE(WaitFor(deadline, [&] {
    char block[4096];
    const ssize_t count = read(master_, block, sizeof block);
    if (count > 0) received.append(block, static_cast<size_t>(count));
    return waitpid(pid_, nullptr, WNOHANG) == pid_ ? (pid_ = -1, true) : false;
  }));
  char block[4096];
  for (ssize_t count; (count = read(master_, block, sizeof block)) > 0;) {
    received.append(block, static_cast<size_t>(count));
  }
  size_t bursts = 0;
  for (size_t at = received.find("$GPGGA"); at != std::string::npos;
       at = received.find("$GPGGA", at + 1)) {
    ++bursts;
  }
  // Two seconds: the burst at once and one a second later (a third may
  // just make it at the two-second mark).
  EXPECT_GE(bursts, 2u);
  EXPECT_LE(bursts, 3u);
  EXPECT_NE(Out().find("bursts sent: " + std::to_string(bursts)), std::string::npos) << Out();
  EXPECT_EQ(RunCli({"play", track.string(), "--seconds", "2"}).status, kExitUsage);
}

}  // namespace
}  // namespace orv::cli::testing
