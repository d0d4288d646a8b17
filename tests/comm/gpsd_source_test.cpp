#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "comm/gpsd_stream.h"
#include "comm/serial_link.h"
#include "gpsd_support.h"
#include "platform/scripted_prompter.h"
#include "pty_support.h"
#include "test_folder.h"

extern char** environ;

namespace orv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

class GpsdSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-gpsd");
    // The recorder asks this finder for its folder, so every recording lands in the test's own
    // folder and goes with it in TearDown.
    link_.Recorder().SetFolderFinder([this] { return std::optional(folder_.string()); });
  }
  void TearDown() override {
    // Stop comes first so the link has ended its recording before its folder is removed.
    link_.Stop();
    fs::remove_all(folder_);
  }

  fs::path folder_;
  Navigator navigator_;
  ScriptedPrompter prompter_;
  SerialLink link_{navigator_, prompter_};
};

TEST(GpsdAddressTest, ParsesHostAndPort) {
  struct Case {
    const char* name;
    bool valid;
    const char* host;
    const char* port;
  };
  // Both host and port are required, brackets around an IPv6 host are dropped, a trailing slash is
  // accepted, a port with a non-digit is refused, and a device path is not a gpsd address.
  const Case cases[] = {
      {"gpsd://127.0.0.1:2947", true, "127.0.0.1", "2947"},
      {"gpsd://localhost:2947/", true, "localhost", "2947"},
      {"gpsd://[::1]:2947", true, "::1", "2947"},
      {"gpsd://127.0.0.1", false, "", ""},
      {"gpsd://:2947", false, "", ""},
      {"gpsd://host:29x7", false, "", ""},
      {"/dev/ttyUSB0", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<GpsdAddress> address = ParseGpsdAddress(c.name);
    ASSERT_EQ(address.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

// A stand-in server speaking gpsd's protocol: the link must send the watch
// request, and only the NMEA of the answer may reach the recording.
TEST_F(GpsdSourceTest, WatchRequestThenOnlyNmeaIsRecorded) {
  int port = 0;
  // ListenOnLoopback sets `port` to the port the kernel chose, so the link can be pointed at it.
  const int listener = test::ListenOnLoopback(port);
  ASSERT_GE(listener, 0);
  const std::string name = "gpsd://127.0.0.1:" + std::to_string(port);
  link_.SetPortName(name);
  ASSERT_TRUE(link_.StartRecording());
  // StartRecording has already connected, and the listen backlog holds that connection until it is
  // accepted here; non-blocking so ReadUntil can honour its deadline.
  const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  close(listener);
  ASSERT_GE(peer, 0);
  const auto deadline = Clock::now() + seconds(10);
  std::string request;
  // The watch command is one line, so reading stops at its first newline.
  ASSERT_TRUE(test::ReadUntil(peer, request, deadline, [](const std::string& s) {
    return s.find('\n') != std::string::npos;
  }));
  EXPECT_EQ(request, kGpsdWatchCommand);

  // gpsd's JSON reports come before the NMEA, and none of them may reach the file.
  std::string answer =
      "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n"
      "{\"class\":\"DEVICES\",\"devices\":[{\"path\":\"/dev/pts/3\"}]}\r\n"
      "{\"class\":\"WATCH\",\"enable\":true,\"nmea\":true}\r\n";
  std::string expectedBody;
  for (int i = 0; i < 6; ++i) {
    for (const std::string& line : test::DriveEpoch(i)) {
      answer += line;
      // From the sixth epoch only its GGA is expected, as the link holds a sentence until the "$"
      // of the one after it arrives.
      if (i < 5 || line.find("GGA") != std::string::npos) expectedBody += line;
    }
    // gpsd may tell of a device change in the middle of the stream.
    if (i == 2) answer += "{\"class\":\"DEVICE\",\"path\":\"/dev/pts/3\",\"activated\":1}\r\n";
  }
  ASSERT_TRUE(test::WriteAll(peer, answer, deadline));
  // Five points show the NMEA has passed through before the connection is closed.
  ASSERT_TRUE(test::WaitFor(deadline, [&] { return navigator_.Recording().PointCount() >= 5; }));
  // A gpsd that goes away ends the receiving thread with a report.
  close(peer);
  ASSERT_TRUE(test::WaitFor(deadline, [&] { return link_.ReceiveEnded(); }));
  // The read failure is the only report; the JSON lines caused none.
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_NE(prompter_.Asked()[0].text.find("ReadFile failed"), std::string::npos);

  // Stop asks whether to keep the recording; answered Yes, it returns the kept file's path.
  prompter_.Script(PromptAnswer::kYes);
  const std::string kept = link_.Stop();
  const std::string text = test::ReadWholeFile(kept);
  // No "{" anywhere in the file means no JSON line was recorded.
  EXPECT_EQ(text.find('{'), std::string::npos);
  std::string body;
  for (const std::string& line : test::TrackFileBody(text)) body += line;
  EXPECT_EQ(body, expectedBody);
}

TEST_F(GpsdSourceTest, NoGpsdListeningIsACreateFileReport) {
  int port = 0;
  const int listener = test::ListenOnLoopback(port);
  ASSERT_GE(listener, 0);
  close(listener);  // nobody listens on that port now
  link_.SetPortName("gpsd://127.0.0.1:" + std::to_string(port));
  // With the port freed, the connect is refused and the link reports it once, as a CreateFile
  // failure.
  EXPECT_FALSE(link_.StartRecording());
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text.rfind("CreateFile failed", 0), 0u);
}

// The real gpsd, reading a pty as its receiver.
TEST_F(GpsdSourceTest, RecordsFromRealGpsd) {
  if (!test::GpsdProcess::Installed()) GTEST_SKIP() << "gpsd is not installed";
  test::PtyPair receiver;
  ASSERT_TRUE(receiver.IsOpen()) << receiver.Error();
  // The control socket goes in the test folder so TearDown removes it.
  const test::GpsdProcess gpsd(receiver.SlavePath(), (folder_ / "gpsd.sock").string());
  ASSERT_TRUE(gpsd.WaitUntilListening()) << "gpsd did not come up";
  const auto deadline = Clock::now() + seconds(20);
  const std::string& name = gpsd.Address();

  link_.SetPortName(name);
  ASSERT_TRUE(link_.StartRecording());
  std::vector<std::string> fed;
  // Feeding ends at ten recorded points or after 600 epochs, whichever comes first; lines written
  // to the pty master reach gpsd through the slave it reads.
  for (int i = 0; i < 600 && navigator_.Recording().PointCount() < 10; ++i) {
    for (const std::string& line : test::DriveEpoch(i)) {
      ASSERT_TRUE(test::WriteAll(receiver.Master(), line, deadline));
      fed.push_back(line);
    }
    // Paced like a fast receiver so gpsd takes every line as it comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(navigator_.Recording().PointCount(), 10);

  prompter_.Script(PromptAnswer::kYes);
  const std::string kept = link_.Stop();
  ASSERT_FALSE(kept.empty());
  const std::vector<std::string> body = test::TrackFileBody(test::ReadWholeFile(kept));
  // Ten points give at least eighteen lines.
  ASSERT_GE(body.size(), 18u);
  // gpsd passes the receiver's sentences on unchanged and in order, though
  // it may begin in the middle of the stream.
  auto at = std::find(fed.begin(), fed.end(), body.front());
  ASSERT_NE(at, fed.end()) << body.front();
  for (const std::string& line : body) {
    ASSERT_NE(at, fed.end());
    EXPECT_EQ(line, *at++);
  }
}

}  // namespace
}  // namespace orv
