/*
 * Checks that a track turns receivers of several sentence dialects into one point per second of
 * fix, and that streams of other kinds keep their point counts. Each second's lines are built from
 * Second(i), a fix with known time, position, speed, course and altitude, so every point can be
 * checked against its source. Feed passes lines to a track, FeedToTheEnd also calls FinishInput to
 * close the pending second, and Stream joins the lines of consecutive seconds. Further tests cover
 * live recording, a damaged line, midnight, clearing and loading a file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "app/track.h"
#include "app/track_file_reader.h"
#include "nmea_fixture.h"
#include "platform/scripted_prompter.h"
#include "test_folder.h"

// Receivers that never send a GGA and an RMC of the same second: the second
// rule of the track (docs/receiver-dialects.md). Every log here is written by
// the builders below, one fix per second, each 100 m north of the last.
namespace orv {
namespace {

using test::Fix;
using test::Fixed;
using test::Gga;
using test::Gsa;
using test::Gsv;
using test::NmeaLine;
using test::PositionFields;
using test::Rmc;
using test::TimeOfDay;

constexpr int kNoon = 12 * 3600;
constexpr int kSeconds = 8;
const std::string kPrns12 = "01,02,03,04,05,06,07,08,09,10,11,12";

// Second(3), for example, is 12:00:03, 300 m north, 13 knots, course 8 and altitude "103.0".
Fix Second(int i) {
  Fix fix;
  fix.second = kNoon + i;
  fix.northMetres = 100.0 * i;
  fix.knots = 10.0 + i;
  fix.course = 5.0 + i;
  fix.altitude = Fixed(100.0 + i, 1);
  return fix;
}

// The GGA of the fixture has 14 fields, ending in two empty ones.
std::string Gga13(const Fix& fix) {
  // find('*') - 2 is the body's length less one, so the final comma is cut and one empty field
  // remains; NmeaLine recomputes the checksum.
  const std::string line = Gga(fix);
  return NmeaLine(line.substr(1, line.find('*') - 2));
}

std::string Gga15(const Fix& fix) {
  const std::string line = Gga(fix);
  // The whole body plus one more empty field.
  return NmeaLine(line.substr(1, line.find('*') - 1) + ",");
}

std::string Gsa24() {
  // 24 PRNs in one GSA; each point is expected to keep only the first twelve.
  return NmeaLine("GNGSA,A,3," + kPrns12 + ",65,66,67,68,69,70,71,72,73,74,75,76,1.8,0.9,1.5");
}

std::string Zda(int second, const std::string& date = "15,03,2010") {
  // Time with hundredths, then day, month and four-digit year as three fields, then a zero zone.
  return NmeaLine("GPZDA," + TimeOfDay(second) + ".00," + date + ",00,00");
}

std::string Vtg(const Fix& fix) {
  // True course with the magnetic one empty, then speed in knots and in km/h at 1.852 km/h per
  // knot.
  return NmeaLine("GPVTG," + Fixed(fix.course, 1) + ",T,,M," + Fixed(fix.knots, 2) + ",N," +
                  Fixed(fix.knots * 1.852, 2) + ",K,A");
}

std::string Gll(const Fix& fix) {
  // Position then time with status and mode A; GLL carries no date.
  return NmeaLine("GPGLL" + PositionFields(fix.northMetres) + "," + TimeOfDay(fix.second) + ",A,A");
}

std::string Gns(const Fix& fix, const std::string& talker) {
  // The talker prefixes "GNS", so "GN" gives GNGNS; after the position come mode, satellites,
  // HDOP, altitude and geoid separation.
  return NmeaLine(talker + "GNS," + TimeOfDay(fix.second) + ".00" +
                  PositionFields(fix.northMetres) + ",AAN,10,0.9," + fix.altitude + ",46.9,,,V");
}

double MetresNorth(const TrackPoint& point) {
  // Inverts PositionFields for points less than a degree north: ddmm.mmmmmm less 4800 is minutes,
  // one nautical mile each, e.g. 4800.269978 is about 500 m.
  return (point.Position().LatitudeRaw() - 4800.0) * 1852.0;
}

int Feed(Track& track, const std::vector<std::string>& lines) {
  // Each line's accepted result is ignored; only an error report fails the test.
  for (const std::string& line : lines) {
    int error = 0;
    track.ProcessSentence(line, error);
    EXPECT_EQ(error, 0);
  }
  return track.PointCount();
}

int FeedToTheEnd(Track& track, const std::vector<std::string>& lines) {
  Feed(track, lines);
  int error = 0;
  // Closes the second still open at the end of the input.
  track.FinishInput(error);
  EXPECT_EQ(error, 0);
  return track.PointCount();
}

std::vector<std::string> Stream(int seconds, const std::function<std::vector<std::string>(int)>& of,
                                int first = 0) {
  std::vector<std::string> lines;
  for (int i = first; i < first + seconds; ++i) {
    for (std::string& line : of(i)) lines.push_back(std::move(line));
  }
  return lines;
}

struct ShapeCase {
  std::string legend;
  // All lines of second i in the order the receiver sends them.
  std::function<std::vector<std::string>(int)> second;
  // The altitude of second i's point: its GGA's or GNS's, else the last
  // point's (as any point without altitude takes it on storing).
  std::function<double(int)> altitude;
  // Twelve PRNs per point, 0 where the GSA field was empty.
  TrackPoint::PrnList prns;

  // The legend both prints a case and names its instance, so it must be unique and an identifier.
  friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.legend; }
};

double OwnAltitude(int i) {
  return 100.0 + i;
}

constexpr TrackPoint::PrnList kFixtureGsa = {4, 5, 0, 9, 12, 0, 0, 24, 0, 0, 0, 0};
constexpr TrackPoint::PrnList kFirstTwelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

class ReceiverShape : public ::testing::TestWithParam<ShapeCase> {};

// One point per second of fix, at the receiver's own positions and times,
// with the speed and course it sent.
TEST_P(ReceiverShape, GivesOnePointPerSecondOfFix) {
  const ShapeCase& c = GetParam();
  Track track(TrackKind::kRecorded);
  // Every shape must give exactly kSeconds points once the input is finished.
  ASSERT_EQ(FeedToTheEnd(track, Stream(kSeconds, c.second)), kSeconds);
  for (int i = 0; i < kSeconds; ++i) {
    SCOPED_TRACE(i);
    const TrackPoint point = track.PointAt(i);
    const Fix fix = Second(i);
    // The date comes from RMC's 150310 or from ZDA's 15,03,2010.
    EXPECT_EQ(point.GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, i));
    // Six decimals of a minute resolve about 0.002 m, inside the 0.01 m tolerance.
    EXPECT_NEAR(MetresNorth(point), fix.northMetres, 0.01);
    // Texts such as "13.00" parse back exactly, so exact equality also holds where VTG gives the
    // speed.
    EXPECT_DOUBLE_EQ(point.SpeedKnots(), fix.knots);
    EXPECT_DOUBLE_EQ(point.CourseDegrees(), fix.course);
    EXPECT_EQ(point.AltitudeMsl(), c.altitude(i));
    EXPECT_EQ(point.SatellitePrns(), c.prns);
    EXPECT_TRUE(point.Complete());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Track, ReceiverShape,
    ::testing::Values(
        ShapeCase{"GgaOf13FieldsWithRmc",
                  [](int i) {
                    return std::vector<std::string>{Gga13(Second(i)), Gsa(), Rmc(Second(i))};
                  },
                  OwnAltitude, kFixtureGsa},
        ShapeCase{"GgaOf15FieldsWithRmc",
                  [](int i) {
                    return std::vector<std::string>{Gga15(Second(i)), Gsa(), Rmc(Second(i))};
                  },
                  OwnAltitude, kFixtureGsa},
        ShapeCase{"GsaOfTwentyFourSatellites",
                  [](int i) {
                    return std::vector<std::string>{Gga(Second(i)), Gsa24(), Rmc(Second(i))};
                  },
                  OwnAltitude, kFirstTwelve},
        ShapeCase{
            "RmcInEvenGgaInOddSeconds",
            [](int i) {
              const Fix fix = Second(i);
              // Even seconds take position, date, speed and course from RMC; odd ones have GGA,
              // dated by ZDA, with speed and course from VTG.
              if (i % 2 == 0) {
                return std::vector<std::string>{Rmc(fix), Gsa(), Vtg(fix), Zda(fix.second),
                                                Gll(fix)};
              }
              return std::vector<std::string>{Gga(fix), Gsa(), Zda(fix.second), Gll(fix), Vtg(fix)};
            },
            [](int i) {
              // RMC has no altitude, so even seconds take the previous point's: second 0 has none
              // before it, second 4 takes 103 from second 3.
              if (i == 0) return TrackPoint::kUnknown;
              return i % 2 == 1 ? 100.0 + i : 100.0 + i - 1;
            },
            kFixtureGsa},
        ShapeCase{"NoRmcGgaWithZdaVtgGll",
                  [](int i) {
                    const Fix fix = Second(i);
                    return std::vector<std::string>{Gga(fix),        Gsa(),    Gsv(9),
                                                    Zda(fix.second), Vtg(fix), Gll(fix)};
                  },
                  OwnAltitude, kFixtureGsa},
        // The date of the first ZDA carries on while the time of day goes on.
        ShapeCase{"NoRmcGgaWithOneZdaAtTheStart",
                  [](int i) {
                    const Fix fix = Second(i);
                    std::vector<std::string> lines{Gga(fix), Gsa(), Vtg(fix)};
                    // Only second 0 has a ZDA, yet every second gets 15 March.
                    if (i == 0) lines.push_back(Zda(fix.second));
                    return lines;
                  },
                  OwnAltitude, kFixtureGsa},
        ShapeCase{
            "GnsTalkerGnWithZdaAndVtg",
            [](int i) {
              const Fix fix = Second(i);
              // GNS gives position and altitude, ZDA the date, VTG speed and course.
              return std::vector<std::string>{Zda(fix.second), Gns(fix, "GN"), Gsa(), Vtg(fix)};
            },
            OwnAltitude, kFixtureGsa},
        ShapeCase{"GnsTalkerGpWithRmcOfTheSameSecond",
                  [](int i) {
                    const Fix fix = Second(i);
                    return std::vector<std::string>{Gns(fix, "GP"), Gsa(), Rmc(fix)};
                  },
                  OwnAltitude, kFixtureGsa}),
    [](const auto& info) { return info.param.legend; });

struct UnchangedCase {
  std::string legend;
  std::vector<std::string> lines;
  int storedPoints;
  int firstSecond;  // of the first stored point; -1 when none

  friend void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.legend; }
};

class StreamsOfTheCommonKind : public ::testing::TestWithParam<UnchangedCase> {};

// Streams the rule of GGA + RMC of one second already serves, or that hold
// no fix with a date: the end of the input adds nothing either.
TEST_P(StreamsOfTheCommonKind, KeepTheirPoints) {
  const UnchangedCase& c = GetParam();
  Track track(TrackKind::kRecorded);
  // FinishInput with no further lines must not add a point.
  ASSERT_EQ(Feed(track, c.lines), c.storedPoints);
  ASSERT_EQ(FeedToTheEnd(track, {}), c.storedPoints);
  if (c.firstSecond >= 0) {
    EXPECT_EQ(track.FirstPoint().GetFixTime(),
              FixTime::FromFields(2010, 3, 15, 12, 0, c.firstSecond));
  }
}

std::vector<std::string> PairedAfterTwoLostRmcs() {
  // A receiver of the common kind whose first two RMCs were lost: the GGAs
  // of those seconds, dated by ZDA, stay without points as before.
  std::vector<std::string> lines = Stream(2, [](int i) {
    // Seconds 0 and 1: GGA dated by ZDA, but no RMC.
    return std::vector<std::string>{Gga(Second(i)), Gsa(), Zda(Second(i).second)};
  });
  for (const std::string& line : Stream(
           6,
           [](int i) {
             // Seconds 2 to 7 pair GGA with RMC, giving 6 points from second 2.
             return std::vector<std::string>{Gga(Second(i)), Gsa(), Rmc(Second(i)),
                                             Zda(Second(i).second)};
           },
           2)) {
    lines.push_back(line);
  }
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Track, StreamsOfTheCommonKind,
    ::testing::Values(
        UnchangedCase{"PairedAfterTwoLostRmcs", PairedAfterTwoLostRmcs(), 6, 2},
        UnchangedCase{"RmcOnlyKeepsItsLastEpochPending",
                      Stream(4, [](int i) { return std::vector<std::string>{Rmc(Second(i))}; }), 3,
                      0},
        UnchangedCase{"RmcWithGsaButNoGga",
                      Stream(kSeconds,
                             [](int i) {
                               // Adding GSA and GSV to the RMCs leaves no points at all, while RMC
                               // alone stores all but its last second.
                               return std::vector<std::string>{Rmc(Second(i)), Gsa(), Gsv(9)};
                             }),
                      0, -1},
        UnchangedCase{"GgaWithoutFix",
                      Stream(kSeconds,
                             [](int i) {
                               Fix fix = Second(i);
                               // Quality 0 is no fix, so even a ZDA-dated second stores nothing.
                               fix.quality = 0;
                               return std::vector<std::string>{Gga(fix), Zda(fix.second)};
                             }),
                      0, -1},
        // A time is never invented: without RMC or ZDA there is no date.
        UnchangedCase{
            "GgaWithoutAnyDate",
            Stream(kSeconds,
                   [](int i) {
                     // GGA with VTG gives place, speed and course but never a date.
                     return std::vector<std::string>{Gga(Second(i)), Gsa(), Vtg(Second(i))};
                   }),
            0, -1}),
    [](const auto& info) { return info.param.legend; });

// One second of the GGA-without-RMC kind, dated by ZDA.
std::vector<std::string> GgaAndZda(int i) {
  return {Gga(Second(i)), Gsa(), Zda(Second(i).second)};
}

TEST(ReceiverDialects, LivePointsFollowOnceFiveSecondsShowTheKind) {
  Track track(TrackKind::kRecording);
  // Four seconds closed: the kind of receiver is not yet known.
  EXPECT_EQ(Feed(track, Stream(5, GgaAndZda)), 0);
  // The first line of second 5 closes the fifth second: all five are stored.
  EXPECT_EQ(Feed(track, {Gga(Second(5))}), 5);
  // The held-back seconds are stored from second 0, so none is lost while the kind was unknown.
  EXPECT_EQ(track.PointAt(0).GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 0));
  // From then on each second is stored when the next one begins.
  EXPECT_EQ(Feed(track, {Gsa(), Zda(Second(5).second), Gga(Second(6))}), 6);
  EXPECT_EQ(track.LastPoint().GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 5));
  // The 8 is the fixture's satellites-in-use field.
  EXPECT_EQ(track.RememberedSatellitesInUse(), 8);
}

TEST(ReceiverDialects, ADamagedSentenceDropsItsSecondOnly) {
  std::vector<std::string> lines;
  for (int i = 0; i < kSeconds; ++i) {
    lines.push_back(Gga(Second(i)));
    // Second 3's GSA is written by hand with checksum 00 instead of through NmeaLine; the track is
    // expected to reject it and drop that second only, so point 3 is second 4.
    lines.push_back(i == 3 ? "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*00\r\n" : Gsa());
    lines.push_back(Zda(Second(i).second));
  }
  Track track(TrackKind::kRecorded);
  ASSERT_EQ(FeedToTheEnd(track, lines), kSeconds - 1);
  EXPECT_EQ(track.PointAt(3).GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 4));
}

TEST(ReceiverDialects, TheCarriedDateStopsAtMidnight) {
  // 23:59:57 to 00:00:03; ZDA only in the first second and again at 00:00:02.
  const int start = 24 * 3600 - 3;
  std::vector<std::string> lines;
  for (int i = 0; i < 7; ++i) {
    Fix fix = Second(i);
    fix.second = start + i;
    lines.push_back(Gga(fix));
    if (i == 0) lines.push_back(Zda(fix.second));
    if (i == 5) lines.push_back(Zda(fix.second, "16,03,2010"));
  }
  Track track(TrackKind::kRecorded);
  // 23:59:57 to 23:59:59 on the 15th, 00:00:02 and 00:00:03 on the 16th; 00:00:00 and 00:00:01
  // have no date and no point.
  ASSERT_EQ(FeedToTheEnd(track, lines), 5);
  EXPECT_EQ(track.PointAt(2).GetFixTime(), FixTime::FromFields(2010, 3, 15, 23, 59, 59));
  EXPECT_EQ(track.PointAt(3).GetFixTime(), FixTime::FromFields(2010, 3, 16, 0, 0, 2));
  EXPECT_EQ(track.PointAt(4).GetFixTime(), FixTime::FromFields(2010, 3, 16, 0, 0, 3));
}

TEST(ReceiverDialects, ClearingForgetsTheKindOfReceiver) {
  Track track(TrackKind::kRecorded);
  // A paired GGA and RMC of one second store a point at once.
  Feed(track, {Gga(Second(0)), Rmc(Second(0))});
  ASSERT_EQ(track.PointCount(), 1);
  track.Clear();
  // After Clear, GGA with ZDA alone again yields a point per second, unlike the seconds before the
  // pairs in PairedAfterTwoLostRmcs.
  EXPECT_EQ(FeedToTheEnd(track, Stream(3, GgaAndZda)), 3);
}

TEST(ReceiverDialects, AFileLoadStoresItsLastSecond) {
  const std::filesystem::path folder = test::FreshTestFolder("orv-receiver-dialects");
  const std::filesystem::path path = folder / "gga-zda.nmea";
  {
    // The block closes the stream, flushing the file before it is read; binary mode keeps the CR
    // LF endings as built.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : Stream(3, GgaAndZda)) out << line;
  }
  Navigator navigator;
  ScriptedPrompter prompter;
  TrackFileReader reader(navigator, prompter);
  ASSERT_TRUE(reader.LoadNow(path.string()));
  // All three seconds are stored, the last included, so a file load finishes its input.
  EXPECT_EQ(reader.LastOutcome().points, 3);
  EXPECT_EQ(navigator.Recorded().LastPoint().GetFixTime(),
            FixTime::FromFields(2010, 3, 15, 12, 0, 2));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orv
