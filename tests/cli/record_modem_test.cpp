/*
 * Runs `orvelle-cli record modem:` against a ModemManager location mock on a private bus and
 * checks the outcome. In the successful case the mock replays an NMEA log the test writes, and the
 * test then checks the modem calls the mock logged. The failure table checks, case by case, that
 * the command exits at once with a reason. The fixture creates the mock after the base has set up
 * the bus and folder, and destroys it before they go.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comm/modem_location_mock.h"
#include "record_over_bus.h"
#include "track_fixture.h"

namespace orv::cli::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `orvelle-cli record modem:` with ModemManager's stand-in on the private bus.
class RecordModemTest : public RecordOverBusTest {
 protected:
  void SetUp() override {
    RecordOverBusTest::SetUp();
    // If the base skipped or failed, there may be no bus to give the mock.
    if (IsSkipped() || HasFatalFailure()) return;
    mock_ = std::make_unique<test::LocationMock>(bus_->Address(), folder_ / "mock");
  }
  void TearDown() override {
    // Destroyed before the base closes the bus and removes the folder the mock uses.
    mock_.reset();
    RecordOverBusTest::TearDown();
  }

  std::unique_ptr<test::LocationMock> mock_;
};

TEST_F(RecordModemTest, RecordsTheModemsGpsAndPutsItsSourcesBack) {
  // Ten identical epochs; Drive turns them into the NMEA text of a drive.
  std::vector<Epoch> epochs(10, Epoch{"20.0", "545.4"});
  { std::ofstream(folder_ / "drive.nmea", std::ios::binary) << Drive(epochs); }
  // The inner block has already closed the stream, so the whole log is on disk before the mock
  // reads it.
  ASSERT_EQ(
      mock_->Start("\"log\": \"" + (folder_ / "drive.nmea").string() + "\", \"interval\": 0.1"),
      "");
  EXPECT_EQ(
      Run({"record", "modem:", "-o", (folder_ / "tracks").string(), "--keep", "--seconds", "3"},
          bus_->Address()),
      0)
      << Err();
  EXPECT_NE(Err().find("recording from modem: into "), std::string::npos) << Err();
  // Every fix but the last, whose RMC waits for a sentence after it, as from a serial port.
  EXPECT_NE(Out().find("points recorded: 9\n"), std::string::npos) << Out();
  EXPECT_NE(Out().find("\npoints: 9\n"), std::string::npos) << Out();
  // One setup/refresh pair comes as recording starts and another as it ends; the second pair
  // differs from the first, as the test name expects of putting the sources back.
  EXPECT_EQ(mock_->Events(), "setup 5 true\nrefresh 1\nsetup 1 false\nrefresh 30\n");
}

TEST_F(RecordModemTest, AModemThatCannotRecordFailsAtOnceSayingWhy) {
  struct Case {
    const char* legend;
    std::string busAddress;
    const char* mock;  // null: no ModemManager
    const char* port;
    const char* reason;
  };
  const Case cases[] = {
      {"no system bus", NoBus(), nullptr,
       "modem:", "no D-Bus system bus: ModemManager cannot be reached"},
      {"no ModemManager", bus_->Address(), nullptr,
       "modem:", "ModemManager is not running on the system bus"},
      {"a disabled modem", bus_->Address(), "\"disabled\": true", "modem:0",
       "the modem is disabled; enable it with mmcli -m 0 -e"},
  };
  // Every case shares one mock and one tracks folder; each case stops the mock at its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    if (c.mock != nullptr) {
      ASSERT_EQ(mock_->Start(c.mock), "");
    }
    const auto start = Clock::now();
    // The port argument varies: "modem:0" picks a modem by number, matching the `-m 0` in its
    // expected reason.
    EXPECT_EQ(Run({"record", c.port, "-o", (folder_ / "tracks").string()}, c.busAddress), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(Err().find("Irreparable Error: CreateFile failed"), std::string::npos) << Err();
    // The context line repeats the port exactly as it was given on the command line.
    EXPECT_NE(Err().find(std::string("Context:") + c.port + "\n" + c.reason), std::string::npos)
        << Err();
    EXPECT_EQ(Out(), "");
    EXPECT_TRUE(fs::is_empty(folder_ / "tracks"));
    mock_->Stop();
  }
}

}  // namespace
}  // namespace orv::cli::testing
