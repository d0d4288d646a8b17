/*
 * Runs `orvelle-cli record geoclue:` as a separate process against a GeoClue mock served on a
 * private bus, and checks its output, its exit status and the calls the mock logged.
 * RecordOverBusTest provides the bus, the test folder and Run/Out/Err. This fixture only adds the
 * mock, which is created after the bus and destroyed before it. One test covers a successful
 * recording; the other covers three ways GeoClue can fail, run in sequence against the same
 * fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "comm/geoclue_mock.h"
#include "record_over_bus.h"

namespace orv::cli::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `orvelle-cli record geoclue:` with GeoClue's stand-in on the private bus.
class RecordGeoclueTest : public RecordOverBusTest {
 protected:
  void SetUp() override {
    RecordOverBusTest::SetUp();
    // When the base skips or fails, bus_ may be unset, so the mock must not be built from it.
    if (IsSkipped() || HasFatalFailure()) return;
    mock_ = std::make_unique<test::GeoclueMock>(bus_->Address(), folder_ / "mock");
  }
  void TearDown() override {
    // The mock goes first, while the bus and the folder it writes to still exist.
    mock_.reset();
    RecordOverBusTest::TearDown();
  }

  std::unique_ptr<test::GeoclueMock> mock_;
};

TEST_F(RecordGeoclueTest, RecordsTheDesktopsLocationAndStopsGeoclueAfterwards) {
  // Ten seconds of a drive north at 40 km/h, one a second from 2010-03-15 10:00:00 UTC.
  std::string positions;
  for (int i = 0; i < 10; ++i) {
    // Only the latitude changes: i = 0 gives "48.1100" and i = 9 gives "48.1109". The first entry
    // has no leading comma, so the list is valid inside the JSON array.
    positions += std::string(i == 0 ? "" : ", ") + "{\"time\": " + std::to_string(1268647200 + i) +
                 ", \"lat\": 48.1" + std::to_string(100 + i) +
                 ", \"lon\": 11.5, \"alt\": 545.4, \"speed\": 11.1, \"heading\": 0.5}";
  }
  // The mock reports a start failure as non-empty text, which the assertion then prints.
  ASSERT_EQ(mock_->Start("\"positions\": [" + positions + "], \"interval\": 0.1"), "");
  EXPECT_EQ(
      Run({"record", "geoclue:", "-o", (folder_ / "tracks").string(), "--keep", "--seconds", "3"},
          bus_->Address()),
      0)
      << Err();
  EXPECT_NE(Err().find("recording from geoclue: into "), std::string::npos) << Err();
  // Every location but the last, whose RMC waits for a sentence after it, as from a port.
  EXPECT_NE(Out().find("points recorded: 9\n"), std::string::npos) << Out();
  // The leading newline makes this match only a line that begins with "points:".
  EXPECT_NE(Out().find("\npoints: 9\n"), std::string::npos) << Out();
  // The mock logs in call order: the client's properties are set, the client is started, and at
  // the end it is stopped and deleted.
  EXPECT_EQ(mock_->Events(),
            "set DesktopId orvelle\nset RequestedAccuracyLevel 8\nset DistanceThreshold 0\n"
            "set TimeThreshold 0\nstart\nstop\ndelete\n");
}

TEST_F(RecordGeoclueTest, AGeoclueThatCannotGiveTheLocationFailsAtOnceSayingWhy) {
  struct Case {
    const char* legend;
    std::string busAddress;
    const char* mock;  // null: no GeoClue
    const char* reason;
  };
  const Case cases[] = {
      {"no system bus", NoBus(), nullptr, "no D-Bus system bus: GeoClue cannot be reached"},
      {"no GeoClue", bus_->Address(), nullptr, "GeoClue is not running on the system bus"},
      {"location services off", bus_->Address(), "\"refuse\": true",
       "location services are off, or this program is not allowed to use them"},
  };
  // The same mock and tracks folder serve every case, so each case must leave both as it found
  // them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    if (c.mock != nullptr) {
      ASSERT_EQ(mock_->Start(c.mock), "");
    }
    const auto start = Clock::now();
    EXPECT_EQ(Run({"record", "geoclue:", "-o", (folder_ / "tracks").string()}, c.busAddress), 1);
    // The limit is far below Run's own 20-second deadline, so a command that waits for a location
    // fails this check rather than the run.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(Err().find("Irreparable Error: CreateFile failed"), std::string::npos) << Err();
    EXPECT_NE(Err().find(std::string("Context:geoclue:\n") + c.reason), std::string::npos) << Err();
    EXPECT_EQ(Out(), "");
    // A failed start must leave no track file behind.
    EXPECT_TRUE(fs::is_empty(folder_ / "tracks"));
    // Stop runs after every case, so a mock started by one case is not running for the next.
    mock_->Stop();
  }
}

}  // namespace
}  // namespace orv::cli::testing
