#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/track_file_reader.h"
#include "comm/geoclue_stream.h"
#include "geoclue_mock.h"
#include "link_recording.h"
#include "pty_support.h"
#include "shared_system_bus.h"
#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 2010-03-15 10:00:00 UTC.
constexpr double kFirstSecond = 1268647200.0;

// A location as GeoClue gives it; what is missing GeoClue gives as unknown.
struct Position {
  double time;
  double latitude;
  double longitude;
  std::optional<double> altitude;
  std::optional<double> speed;  // m/s
  std::optional<double> heading;
};

std::string Number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string PositionJson(const Position& p) {
  std::string json = "{\"time\": " + Number(p.time) + ", \"lat\": " + Number(p.latitude) +
                     ", \"lon\": " + Number(p.longitude);
  if (p.altitude) json += ", \"alt\": " + Number(*p.altitude);
  if (p.speed) json += ", \"speed\": " + Number(*p.speed);
  if (p.heading) json += ", \"heading\": " + Number(*p.heading);
  return json + "}";
}

class GeoclueSourceTest : public test::BusSourceTest<test::GeoclueMock> {
 protected:
  GeoclueSourceTest() : BusSourceTest("orv-geoclue") {}

  // The mock's parameter giving `positions`, through a file.
  std::string PositionsParameter(const std::vector<Position>& positions) {
    const fs::path path = folder_ / "positions.json";
    std::ofstream file(path);
    file << "[";
    for (size_t i = 0; i < positions.size(); ++i) {
      file << (i == 0 ? "" : ",\n") << PositionJson(positions[i]);
    }
    file << "]";
    return "\"positions_file\": \"" + path.string() + "\"";
  }
};

// Each location becomes a GGA and an RMC of its second, as playback writes a point: times
// rounded to the second, a second's later locations left out, unknown altitude left empty,
// unknown speed 0 with the course kept. The file reads back as the same points. GeoClue is
// told who asks and for what accuracy, and its client is stopped (and deleted, where GeoClue
// makes a client per request) at the end.
TEST_F(GeoclueSourceTest, RecordsEachSecondsLocationAsTheProgramsOwnSentences) {
  const std::vector<Position> positions = {
      {kFirstSecond, 48.1, 11.5, 545.4, 10.2888, 12.5},
      {kFirstSecond + 1.4, 48.1003, 11.5, std::nullopt, std::nullopt, std::nullopt},
      {kFirstSecond + 1.6, 48.1006, 11.5003, std::nullopt, 5.0, 90.0},
      {kFirstSecond + 2.2, 48.2, 11.6, 300.0, 5.0, 180.0},  // the same second again
      {kFirstSecond + 3.0, 48.1009, 11.5006, 550.0, 10.2888, 45.0},
      {kFirstSecond + 4.0, 48.1012, 11.5009, 551.0, 10.2888, 45.0},
  };
  const std::vector<std::string> expected = {
      test::Checksummed("GPGGA,100000,4806.0000,N,01130.0000,E,1,12,1.0,545.4,M,,M,,"),
      test::Checksummed("GPRMC,100000,A,4806.0000,N,01130.0000,E,20.0,12.5,150310,,"),
      test::Checksummed("GPGGA,100001,4806.0180,N,01130.0000,E,1,12,1.0,,M,,M,,"),
      test::Checksummed("GPRMC,100001,A,4806.0180,N,01130.0000,E,,12.5,150310,,"),
      test::Checksummed("GPGGA,100002,4806.0360,N,01130.0180,E,1,12,1.0,,M,,M,,"),
      test::Checksummed("GPRMC,100002,A,4806.0360,N,01130.0180,E,9.7,90.0,150310,,"),
      test::Checksummed("GPGGA,100003,4806.0540,N,01130.0360,E,1,12,1.0,550.0,M,,M,,"),
      test::Checksummed("GPRMC,100003,A,4806.0540,N,01130.0360,E,20.0,45.0,150310,,"),
      // The last RMC waits for the "$" of a sentence after it, as from a serial port.
      test::Checksummed("GPGGA,100004,4806.0720,N,01130.0540,E,1,12,1.0,551.0,M,,M,,"),
  };
  struct ReadBack {
    const char* time;
    double latitude;
    double longitude;
    double knots;
    double course;
  };
  const ReadBack points[] = {
      {"2010-03-15 10:00:00", 48.1, 11.5, 20.0, 12.5},
      {"2010-03-15 10:00:01", 48.1003, 11.5, 0.0, 12.5},
      {"2010-03-15 10:00:02", 48.1006, 11.5003, 9.7, 90.0},
      {"2010-03-15 10:00:03", 48.1009, 11.5006, 20.0, 45.0},
  };
  struct Case {
    const char* legend;
    const char* parameters;
    const char* events;
  };
  const char* const kSettings =
      "set DesktopId orvelle\nset RequestedAccuracyLevel 8\nset DistanceThreshold 0\n"
      "set TimeThreshold 0\nstart\nstop\n";
  const Case cases[] = {
      {"a client made for the request", "\"interval\": 0.2", "delete\n"},
      {"a GeoClue before 2.5, one client per connection",
       "\"interval\": 0.2, \"no_create_client\": true", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    ASSERT_EQ(mock_->Start(PositionsParameter(positions) + ", " + c.parameters), "");
    test::LinkRecording& recording = NewRecording("geoclue:");
    ASSERT_TRUE(recording.link.StartRecording()) << recording.FirstReport();
    const std::string path = recording.link.Recorder().Path();
    test::WaitFor(Clock::now() + std::chrono::seconds(10), [&] {
      return test::TrackFileBody(test::ReadWholeFile(path)).size() >= expected.size();
    });
    // Long enough for anything more to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(recording.FirstReport(), "");
    recording.prompter.Script(PromptAnswer::kYes);
    const std::string kept = recording.link.Stop();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(test::TrackFileBody(test::ReadWholeFile(kept)), expected);
    EXPECT_EQ(mock_->Events(), std::string(kSettings) + c.events) << mock_->Log();

    Navigator navigator;
    ScriptedPrompter prompter;
    TrackFileReader reader(navigator, prompter);
    ASSERT_TRUE(reader.LoadNow(kept));
    ASSERT_EQ(navigator.Recorded().PointCount(), static_cast<int32_t>(std::size(points)));
    for (int32_t i = 0; i < navigator.Recorded().PointCount(); ++i) {
      SCOPED_TRACE(points[i].time);
      const TrackPoint point = navigator.Recorded().PointAt(i);
      EXPECT_EQ(point.GetFixTime().Format("%Y-%m-%d %H:%M:%S"), points[i].time);
      EXPECT_NEAR(point.Position().LatitudeDegrees(), points[i].latitude, 1e-7);
      EXPECT_NEAR(point.Position().LongitudeDegrees(), points[i].longitude, 1e-7);
      EXPECT_DOUBLE_EQ(point.SpeedKnots(), points[i].knots);
      EXPECT_DOUBLE_EQ(point.CourseDegrees(), points[i].course);
    }
    mock_->Stop();
  }
}

// GeoClue mostly waits to be started by the bus until a program asks for it: it is asked.
TEST_F(GeoclueSourceTest, AGeoclueTheBusStartsOnDemandIsAsked) {
  const std::vector<Position> positions = {
      {kFirstSecond, 48.1, 11.5, 545.4, 10.2888, 12.5},
      {kFirstSecond + 1.0, 48.1003, 11.5, 545.4, 10.2888, 12.5},
      {kFirstSecond + 2.0, 48.1006, 11.5, 545.4, 10.2888, 12.5},
  };
  ASSERT_TRUE(mock_->StartOnDemand(test::SystemBus().Services(), "org.freedesktop.GeoClue2",
                                   PositionsParameter(positions) + ", \"interval\": 0.2"));
  test::LinkRecording& recording = NewRecording("geoclue:");
  ASSERT_TRUE(recording.link.StartRecording()) << recording.FirstReport() << mock_->Log();
  const std::string path = recording.link.Recorder().Path();
  EXPECT_TRUE(test::WaitFor(Clock::now() + std::chrono::seconds(10), [&] {
    return test::TrackFileBody(test::ReadWholeFile(path)).size() >= 5;
  }));
  recording.prompter.Script(PromptAnswer::kYes);
  EXPECT_FALSE(recording.link.Stop().empty());
  EXPECT_EQ(mock_->Events(),
            "set DesktopId orvelle\nset RequestedAccuracyLevel 8\nset DistanceThreshold 0\n"
            "set TimeThreshold 0\nstart\nstop\ndelete\n");
}

// Each reason GeoClue cannot give the location is told at once, under the port's name; a
// client GeoClue made for a refused request is deleted again.
TEST_F(GeoclueSourceTest, FailsFastSayingWhy) {
  struct Case {
    const char* legend;
    std::optional<std::string> parameters;  // none: GeoClue is not running
    const char* port;
    int error;
    const char* problem;
    const char* events;
  };
  const Case cases[] = {
      {"no GeoClue", std::nullopt, "geoclue:", ESRCH, "GeoClue is not running on the system bus",
       ""},
      {"a name with more after the scheme", std::nullopt, "geoclue:1", EINVAL,
       "GeoClue's port name is geoclue:", ""},
      {"location services off", "\"refuse\": true", "geoclue:", EACCES,
       "location services are off, or this program is not allowed to use them: Geolocation "
       "disabled for UID 0",
       "set DesktopId orvelle\nset RequestedAccuracyLevel 8\nset DistanceThreshold 0\n"
       "set TimeThreshold 0\ndelete\n"},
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
    EXPECT_EQ(mock_->Events(), c.events);
    mock_->Stop();
  }
}

// GeoClue ending in the middle of a recording ends the stream as a pulled receiver ends it:
// a read failure report, and the file keeps what came before.
TEST_F(GeoclueSourceTest, GeoclueGoingAwayEndsTheRecording) {
  std::vector<Position> positions;
  for (int i = 0; i < 600; ++i) {
    positions.push_back({kFirstSecond + i, 48.1 + 0.0003 * i, 11.5, 545.0, 10.0, 0.5});
  }
  ASSERT_EQ(mock_->Start(PositionsParameter(positions) + ", \"interval\": 0.05"), "");
  test::LinkRecording& recording = NewRecording("geoclue:");
  ASSERT_TRUE(recording.link.StartRecording()) << recording.FirstReport();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  ASSERT_TRUE(
      test::WaitFor(deadline, [&] { return recording.navigator.Recording().PointCount() >= 3; }));
  mock_->Stop();
  const auto gone = Clock::now();
  ASSERT_TRUE(test::WaitFor(deadline, [&] { return recording.link.ReceiveEnded(); }));
  EXPECT_LT(Clock::now() - gone, std::chrono::seconds(2));
  EXPECT_EQ(
      recording.FirstReport().rfind("ReadFile failed\n\nError:(" + std::to_string(ENODEV) + ")", 0),
      0u)
      << recording.FirstReport();

  recording.prompter.Script(PromptAnswer::kYes);
  const std::string kept = recording.link.Stop();
  ASSERT_FALSE(kept.empty());
  EXPECT_GE(test::TrackFileBody(test::ReadWholeFile(kept)).size(), 6u);
  EXPECT_EQ(mock_->Events(),
            "set DesktopId orvelle\nset RequestedAccuracyLevel 8\nset DistanceThreshold 0\n"
            "set TimeThreshold 0\nstart\n");
}

}  // namespace
}  // namespace orv
