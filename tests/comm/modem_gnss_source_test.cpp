#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comm/modem_gnss_stream.h"
#include "link_recording.h"
#include "modem_location_mock.h"
#include "pty_support.h"
#include "shared_system_bus.h"
#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A second of the drive as the modem's GPS gives it: GGA, RMC and a GSV set of two parts,
// every sentence differing from the second before.
std::vector<std::string> GpsSecond(int index) {
  std::vector<std::string> lines = test::DriveEpoch(index);
  const std::string snr = std::to_string(30 + index % 20);
  lines.push_back(test::Checksummed("GPGSV,2,1,06,01,40,083," + snr +
                                    ",02,17,308,41,03,07,344,39,04,22,228,45"));
  lines.push_back(test::Checksummed("GPGSV,2,2,06,05,50,110," + snr + ",06,33,250,44"));
  return lines;
}

class ModemGnssSourceTest : public test::BusSourceTest<test::LocationMock> {
 protected:
  ModemGnssSourceTest() : BusSourceTest("orv-modem-gnss") {}

  // Writes a log of `seconds` seconds for the mock; returns its lines.
  std::vector<std::string> WriteLog(int seconds) {
    std::vector<std::string> lines;
    std::ofstream log(folder_ / "drive.nmea", std::ios::binary);
    for (int i = 0; i < seconds; ++i) {
      for (const std::string& line : GpsSecond(i)) {
        log << line;
        lines.push_back(line);
      }
    }
    return lines;
  }
  std::string LogParameter() const {
    return "\"log\": \"" + (folder_ / "drive.nmea").string() + "\"";
  }
};

TEST(ModemPortNameTest, ParsesTheModemAskedFor) {
  struct Case {
    const char* name;
    bool valid;
    std::optional<unsigned> index;
  };
  const Case cases[] = {
      {"modem:", true, std::nullopt}, {"modem:0", true, 0u},       {"modem:12", true, 12u},
      {"modem:x", false, {}},         {"modem:-1", false, {}},     {"modem:1a", false, {}},
      {"modem", false, {}},           {"/dev/ttyUSB0", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ModemPortName> name = ParseModemPortName(c.name);
    ASSERT_EQ(name.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(name->index, c.index);
  }
}

// The recording gets the log's sentences in order, each once, whether ModemManager signals
// each second or is only read once a second; stopping puts the sources back as they were.
TEST_F(ModemGnssSourceTest, RecordsEachSentenceOnceInOrderThenRestoresTheSources) {
  struct Case {
    const char* legend;
    const char* port;
    std::string parameters;
    int seconds;
    const char* events;
  };
  const Case cases[] = {
      {"signalled, first modem with a GPS", "modem:",
       "\"interval\": 0.1, \"enabled\": 1, \"signals_location\": false, \"refresh_rate\": 30", 12,
       "setup 5 true\nrefresh 1\nsetup 1 false\nrefresh 30\n"},
      // Each second lasts longer than the reading pace, so none is missed.
      {"read once a second, modem 3", "modem:3",
       "\"interval\": 1.25, \"signals\": false, \"modem_index\": 3, \"enabled\": 0, "
       "\"signals_location\": true, \"refresh_rate\": 1",
       3, "setup 4 true\nrefresh 1\nsetup 0 true\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::vector<std::string> log = WriteLog(c.seconds);
    ASSERT_EQ(mock_->Start(LogParameter() + ", " + c.parameters), "");
    test::LinkRecording& recording = NewRecording(c.port);
    ASSERT_TRUE(recording.link.StartRecording()) << recording.FirstReport();
    const std::string path = recording.link.Recorder().Path();
    // The last sentence waits for the "$" of one after it, as from a serial port.
    const std::vector<std::string> expected(log.begin(), log.end() - 1);
    test::WaitFor(Clock::now() + std::chrono::seconds(15), [&] {
      return test::TrackFileBody(test::ReadWholeFile(path)).size() >= expected.size();
    });
    // The trace is published again and again and adds nothing more.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(recording.FirstReport(), "");
    recording.prompter.Script(PromptAnswer::kYes);
    const std::string kept = recording.link.Stop();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(test::TrackFileBody(test::ReadWholeFile(kept)), expected);
    EXPECT_EQ(mock_->Events(), c.events) << mock_->Log();
    mock_->Stop();
  }
}

// Each reason a modem's GPS cannot be opened is told at once, under the port's name, and
// leaves the modem as it was.
TEST_F(ModemGnssSourceTest, FailsFastSayingWhy) {
  struct Case {
    const char* legend;
    std::optional<std::string> parameters;  // none: ModemManager is not running
    const char* port;
    int error;
    const char* problem;
  };
  const Case cases[] = {
      {"no ModemManager", std::nullopt, "modem:", ESRCH,
       "ModemManager is not running on the system bus"},
      {"no modem", "\"no_modem\": true", "modem:", ENODEV, "ModemManager lists no modem"},
      {"no such modem", "\"modem_index\": 1", "modem:2", ENODEV, "ModemManager has no modem 2"},
      {"no GPS giving NMEA", "\"capabilities\": 3", "modem:", EOPNOTSUPP,
       "no modem has a GPS that gives NMEA"},
      {"that modem without GPS", "\"capabilities\": 1, \"modem_index\": 4", "modem:4", EOPNOTSUPP,
       "modem 4 has no GPS that gives NMEA"},
      {"a disabled modem", "\"disabled\": true, \"modem_index\": 1", "modem:", EIO,
       "the modem is disabled; enable it with mmcli -m 1 -e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    if (c.parameters) {
      ASSERT_EQ(mock_->Start(*c.parameters), "");
    }
    test::LinkRecording& recording = NewRecording(c.port);
    const auto start = Clock::now();
    EXPECT_FALSE(recording.link.StartRecording());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    ASSERT_EQ(recording.prompter.Asked().size(), 1u);
    const std::string text = recording.FirstReport();
    EXPECT_EQ(text.rfind("CreateFile failed\n\nError:(" + std::to_string(c.error) + ")", 0), 0u)
        << text;
    EXPECT_NE(text.find(std::string("\nContext:") + c.port + "\n" + c.problem), std::string::npos)
        << text;
    EXPECT_EQ(mock_->Events(), "");
    mock_->Stop();
  }
}

// A modem unplugged, or ModemManager ending, in the middle of a recording ends the stream as
// a pulled receiver ends it: a read failure report, and the file keeps what came before.
TEST_F(ModemGnssSourceTest, AModemThatGoesAwayEndsTheRecording) {
  struct Case {
    const char* legend;
    bool unplug;  // else ModemManager ends
    const char* events;
  };
  const Case cases[] = {
      {"the modem is unplugged", true, "setup 5 true\nrefresh 1\nremoved\n"},
      {"ModemManager ends", false, "setup 5 true\nrefresh 1\n"},
  };
  WriteLog(600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    ASSERT_EQ(mock_->Start(LogParameter() + ", \"interval\": 0.05"), "");
    test::LinkRecording& recording = NewRecording("modem:");
    ASSERT_TRUE(recording.link.StartRecording()) << recording.FirstReport();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    ASSERT_TRUE(
        test::WaitFor(deadline, [&] { return recording.navigator.Recording().PointCount() >= 3; }));
    if (c.unplug) {
      ASSERT_TRUE(mock_->RemoveModem());
    } else {
      mock_->Stop();
    }
    const auto gone = Clock::now();
    ASSERT_TRUE(test::WaitFor(deadline, [&] { return recording.link.ReceiveEnded(); }));
    EXPECT_LT(Clock::now() - gone, std::chrono::seconds(2));
    EXPECT_EQ(recording.FirstReport().rfind(
                  "ReadFile failed\n\nError:(" + std::to_string(ENODEV) + ")", 0),
              0u)
        << recording.FirstReport();

    recording.prompter.Script(PromptAnswer::kYes);
    const std::string kept = recording.link.Stop();
    ASSERT_FALSE(kept.empty());
    EXPECT_GE(test::TrackFileBody(test::ReadWholeFile(kept)).size(), 8u);
    EXPECT_EQ(mock_->Events(), c.events);
    mock_->Stop();
  }
}

}  // namespace
}  // namespace orv
