/*
 * Runs ModemManagerSmsSender against a private session dbus-daemon and a python3-dbusmock process
 * loaded with a ModemManager template, then checks what the template recorded on disk. SetUp
 * spawns the bus and reads back its address; a test calls StartMock with its JSON parameters
 * before building a sender on that address. The template writes into the record folder: a "ready"
 * file once it is on the bus, an "events" log of create, send and delete calls, and SMS-<n>.number
 * and SMS-<n>.text for each message. TearDown ends the mock before the bus and then removes the
 * folder.
 */
#include "platform/modem_manager_sms.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbus_process_support.h"
#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

constexpr const char* kTemplate = ORV_SOURCE_DIR "/tests/platform/modemmanager_template.py";
// Bound on the polling loop in StartMock; past it the test fails and shows the mock's log instead
// of hanging.
constexpr auto kMockStartLimit = std::chrono::seconds(20);
// The message of the rescue dialog: CR LF line ends and a UTF-8 degree sign.
constexpr const char* kText =
    "It may be emergency SMS, my location is:\r\n\r\nN 48\xC2\xB0"
    "07.0380',E 011\xC2\xB0"
    "31.0000';\r\n\r\n";
// The create options exactly as the template logs them; the refuse_options test shows the sender
// creating again without them.
constexpr const char* kCreateWithOptions = " class=int32:1 delivery-report-request=boolean:false";

// A private bus of our own with, on demand, the ModemManager stand-in on it.
class ModemManagerSmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = test::DbusmockPython();
    // A machine without dbusmock or dbus-daemon skips these tests instead of failing them.
    if (python_.empty()) GTEST_SKIP() << "python3-dbusmock is not installed";
    if (!test::CommandSucceeds("command -v dbus-daemon"))
      GTEST_SKIP() << "dbus-daemon is not installed";
    folder_ = test::FreshTestFolder("orv-modem-manager-sms");
    record_ = folder_ / "record";
    fs::create_directories(record_);
    // Runs for every test, so even the test that never starts a mock has a live bus address.
    StartBus();
  }

  void TearDown() override {
    // The mock is ended first, while the bus it is connected to still runs.
    test::EndProcess(mock_);
    test::EndProcess(bus_);
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  void StartBus() {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The write end becomes the daemon's output, where --print-address=1 makes it print the bus
    // address.
    bus_ = test::SpawnWithBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                              folder_ / "bus.log", {}, pipeFds[1]);
    // The parent's copy of the write end is closed so that the read below sees end of file if the
    // daemon dies before printing.
    close(pipeFds[1]);
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipeFds[0]);
    ASSERT_FALSE(line.empty()) << test::ReadWholeFile(folder_ / "bus.log");
    address_ = line;
  }

  // Starts the stand-in with `parameters` (JSON members besides the record folder) and
  // waits until it is on the bus.
  void StartMock(const std::string& parameters = {}) {
    // For example StartMock("\"failing_numbers\": [\"112\"]") gives {"record_dir": "<record>",
    // "failing_numbers": ["112"]}.
    std::string json = "{\"record_dir\": \"" + record_.string() + "\"";
    if (!parameters.empty()) json += ", " + parameters;
    json += "}";
    mock_ = test::SpawnWithBus({python_, "-m", "dbusmock", "--template", kTemplate, "-p", json},
                               folder_ / "mock.log", address_);
    const auto limit = steady_clock::now() + kMockStartLimit;
    while (!fs::exists(record_ / "ready")) {
      // WNOHANG returns 0 while the child still runs; anything else means the mock has exited, so
      // waiting longer is pointless.
      ASSERT_EQ(waitpid(mock_, nullptr, WNOHANG), 0)
          << "the mock ended: " << test::ReadWholeFile(folder_ / "mock.log");
      ASSERT_LT(steady_clock::now(), limit) << test::ReadWholeFile(folder_ / "mock.log");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string Events() const { return test::ReadWholeFile(record_ / "events"); }
  std::string Recorded(const std::string& name) const {
    return test::ReadWholeFile(record_ / name);
  }

  std::string python_;
  fs::path folder_;
  fs::path record_;
  std::string address_;
  pid_t bus_ = -1;
  pid_t mock_ = -1;
};

TEST_F(ModemManagerSmsTest, SendsTheTextToTheNumberAsTypedAsClassOneAndDeletesTheMessage) {
  StartMock();
  ModemManagerSmsSender sender(address_);
  EXPECT_TRUE(sender.Send("+49 170 1234567", kText));
  // Each message is created, sent and deleted in that order, and the number reaches the modem with
  // its spaces as typed.
  EXPECT_EQ(Events(), std::string("create 0") + kCreateWithOptions + "\nsend 0 sent\ndelete 0\n");
  EXPECT_EQ(Recorded("SMS-0.number"), "+49 170 1234567");
  EXPECT_EQ(Recorded("SMS-0.text"), kText);
}

TEST_F(ModemManagerSmsTest, AFailingNumberFailsAloneAndEveryMessageIsDeleted) {
  StartMock("\"failing_numbers\": [\"112\"]");
  ModemManagerSmsSender sender(address_);
  EXPECT_TRUE(sender.Send("0171 1", kText));
  EXPECT_FALSE(sender.Send("112", kText));
  EXPECT_TRUE(sender.Send("0171 3", kText));
  const std::string create = kCreateWithOptions;
  // Indexes rise per message; the failure on "112" leaves the sends before and after it alone, and
  // the failed message is still deleted.
  EXPECT_EQ(Events(), "create 0" + create + "\nsend 0 sent\ndelete 0\n" +  //
                          "create 1" + create + "\nsend 1 failed\ndelete 1\n" + "create 2" +
                          create + "\nsend 2 sent\ndelete 2\n");
  EXPECT_EQ(Recorded("SMS-1.number"), "112");
  EXPECT_EQ(Recorded("SMS-2.number"), "0171 3");
}

TEST_F(ModemManagerSmsTest, AModemWithoutClassAndReportOptionsGetsThePlainMessage) {
  StartMock("\"refuse_options\": true");
  ModemManagerSmsSender sender(address_);
  EXPECT_TRUE(sender.Send("+44 7700 900123", kText));
  // "refuse" is logged when the template rejects the options, and the second create carries none.
  EXPECT_EQ(Events(), "refuse\ncreate 0\nsend 0 sent\ndelete 0\n");
  EXPECT_EQ(Recorded("SMS-0.text"), kText);
}

TEST_F(ModemManagerSmsTest, WithoutAModemThatOffersMessagingNothingIsCreated) {
  for (const char* parameters : {"\"no_modem\": true", "\"messaging\": false"}) {
    SCOPED_TRACE(parameters);
    StartMock(parameters);
    EXPECT_FALSE(ModemManagerSmsSender(address_).Send("+49 170 1234567", kText));
    // An empty log shows the sender gave up before any create call.
    EXPECT_EQ(Events(), "");
    // The mock and its record files are cleared so that the next StartMock waits for a fresh
    // "ready" and the log starts empty.
    test::EndProcess(mock_);
    fs::remove(record_ / "ready");
    fs::remove(record_ / "events");
  }
}

TEST_F(ModemManagerSmsTest, WithoutModemManagerOrWithoutABusEverySendFailsAtOnce) {
  for (const std::string& address :
       {address_, std::string("unix:path=") + (folder_ / "no-bus-here").string()}) {
    SCOPED_TRACE(address);
    const auto start = steady_clock::now();
    EXPECT_FALSE(ModemManagerSmsSender(address).Send("+49 170 1234567", kText));
    // The three-second bound checks that the failure comes at once instead of after a D-Bus call
    // timeout.
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
  }
}

}  // namespace
}  // namespace orv
