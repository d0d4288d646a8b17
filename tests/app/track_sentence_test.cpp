/*
 * Tests how Track assembles GGA, RMC, GSA and GSV sentences into stored points. Points are built
 * from test::Fix values placed a number of seconds after noon and metres north, then fed either by
 * ProcessSentence or by the fixture's Feed and FeedEpoch. The parameterised cases check how many
 * points each sentence sequence stores. The other tests check the fields of a full point,
 * remembered satellite data, the movement filter and its folded moving seconds, rounding of
 * fractional seconds, trip statistics, storage failure, and Clear.
 */
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "app/track.h"
#include "nmea_fixture.h"

namespace orv {
namespace {

using test::Feed;
using test::FeedEpoch;
using test::Fix;
using test::Gga;
using test::Gsa;
using test::Gsv;
using test::NmeaLine;
using test::Rmc;

// 43200 seconds, which is 12:00:00 as a second of the day.
constexpr int kNoon = 12 * 3600;

Fix At(int secondsAfterNoon, double northMetres = 0.0, double knots = 0.0) {
  Fix fix;
  fix.second = kNoon + secondsAfterNoon;
  fix.northMetres = northMetres;
  fix.knots = knots;
  return fix;
}

Fix WithQuality(Fix fix, int quality, std::string hdop) {
  fix.quality = quality;
  fix.hdop = std::move(hdop);
  return fix;
}

double MetresNorth(const TrackPoint& point) {
  // LatitudeRaw is degrees times 100 plus minutes, so subtracting 4800 leaves the minutes past
  // 48°. One minute of latitude is 1852 m. For example, 4807.0300 gives 7.03 × 1852, which is
  // about 13019.56 m. This only holds below 60 minutes.
  return (point.Position().LatitudeRaw() - 4800.0) * 1852.0;
}

struct EpochCase {
  std::string legend;
  std::vector<std::string> lines;
  int storedPoints;

  // PrintTo lets gtest show the legend instead of the struct's bytes when a case fails.
  friend void PrintTo(const EpochCase& c, std::ostream* os) { *os << c.legend; }
};

class EpochAssemblyTest : public ::testing::TestWithParam<EpochCase> {};

TEST_P(EpochAssemblyTest, StoresTheExpectedPoints) {
  Track track(TrackKind::kRecording);
  for (const std::string& line : GetParam().lines) {
    int error = 0;
    track.ProcessSentence(line, error);
    // None of these sequences may set the error counter. Any point that is not stored must be
    // dropped silently.
    ASSERT_EQ(error, 0);
  }
  EXPECT_EQ(track.PointCount(), GetParam().storedPoints);
}

INSTANTIATE_TEST_SUITE_P(
    Track, EpochAssemblyTest,
    ::testing::Values(
        EpochCase{"GgaThenRmcOfOneSecond", {Gga(At(0)), Rmc(At(0))}, 1},
        EpochCase{"RmcThenGgaOfOneSecond", {Rmc(At(0)), Gga(At(0))}, 1},
        EpochCase{"GgaWithoutFix",
                  {Gga(WithQuality(At(0), 0, "0.9")), Rmc(At(0)), Gsa(),
                   Gga(WithQuality(At(1), 0, "0.9")), Rmc(At(1)), Gsa()},
                  0},
        EpochCase{
            "GgaWithHdopAboveTen", {Gga(WithQuality(At(0), 1, "10.01")), Rmc(At(0)), Gsa()}, 0},
        EpochCase{"GgaWithHdopExactlyTen", {Gga(WithQuality(At(0), 1, "10.0")), Rmc(At(0))}, 1},
        EpochCase{
            "RmcOnlyCommitsOneEpochLate", {Rmc(At(0)), Rmc(At(1, 100.0)), Rmc(At(2, 200.0))}, 2},
        EpochCase{"RmcFollowedByOtherSentencesButNoGga",
                  {Rmc(At(0)), Gsa(), Gsv(9), Rmc(At(1, 100.0)), Gsa(), Rmc(At(2, 200.0))},
                  0},
        EpochCase{"InvalidRmcDropsTheEpoch", {Gga(At(0)), Rmc(At(0), 'V'), Rmc(At(0))}, 0},
        EpochCase{"BadChecksumDropsTheEpoch",
                  {Gga(At(0)), "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*00\r\n", Rmc(At(0))},
                  0},
        EpochCase{"UnknownMnemonicChangesNothing",
                  {Gga(At(0)), NmeaLine("GPZDA,120000,15,03,2010,,"), Rmc(At(0))},
                  1},
        EpochCase{"ProprietaryLineChangesNothing",
                  {Gga(At(0)), NmeaLine("POVRPVD,Orvelle Recorder 7 Beta,v7.9.85"), Rmc(At(0))},
                  1},
        EpochCase{"FramingFailureChangesNothing",
                  {Gga(At(0)), "GPRMC,no dollar\r\n", "$GPRMC,A,no line end", Rmc(At(0))},
                  1},
        // The second dated RMC of the same second opens a new epoch: the
        // first one is committed from the pending point and the GGA completes
        // the second one at its own position, 100 m away.
        EpochCase{"SecondDatedRmcOfTheSameTimeStartsANewEpoch",
                  {Rmc(At(0)), Rmc(At(0, 100.0)), Gga(At(0, 100.0))},
                  2}),
    [](const auto& info) { return info.param.legend; });

TEST(TrackSentenceTest, GgaAndRmcOfOneSecondMakeOneFullPoint) {
  // Both orders must produce the same point, so the epoch does not depend on which sentence comes
  // first.
  for (bool rmcFirst : {false, true}) {
    SCOPED_TRACE(rmcFirst ? "RMC first" : "GGA first");
    Track track(TrackKind::kRecording);
    Fix fix = At(5, 0.0, 12.5);
    fix.course = 87.5;
    fix.satellitesInUse = 7;
    Feed(track, Gsv(11));
    Feed(track, Gsa("04,05,,09,12,,,24,,,,"));
    Feed(track, rmcFirst ? Rmc(fix) : Gga(fix));
    Feed(track, rmcFirst ? Gga(fix) : Rmc(fix));
    ASSERT_EQ(track.PointCount(), 1);
    const TrackPoint point = track.CurrentPoint();
    EXPECT_TRUE(point.Complete());
    // The date comes from the fixture's RMC and the time from the fix's second: 12:00:05.
    EXPECT_EQ(point.GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 5));
    EXPECT_DOUBLE_EQ(point.AltitudeMsl(), 545.4);
    EXPECT_DOUBLE_EQ(point.GeoidSeparation(), 46.9);
    EXPECT_EQ(point.SatellitesInUse(), 7);
    EXPECT_EQ(point.SatellitesInView(), 11);
    EXPECT_DOUBLE_EQ(point.SpeedKnots(), 12.5);
    EXPECT_DOUBLE_EQ(point.CourseDegrees(), 87.5);
    // An empty slot in the GSA PRN list is stored as 0, and all twelve positions are kept.
    EXPECT_EQ(point.SatellitePrns(), (TrackPoint::PrnList{4, 5, 0, 9, 12, 0, 0, 24, 0, 0, 0, 0}));
    EXPECT_EQ(track.Cursor(), 0);
  }
}

TEST(TrackSentenceTest, EpochWithoutGsvOrGsaCarriesRememberedSatellites) {
  Track track(TrackKind::kRecording);
  Feed(track, Gsv(9));
  FeedEpoch(track, At(0));
  Fix second = At(1, 100.0);
  second.satellitesInUse = 6;
  Feed(track, Gga(second));
  Feed(track, Rmc(second));
  ASSERT_EQ(track.PointCount(), 2);
  const TrackPoint point = track.PointAt(1);
  EXPECT_EQ(point.SatellitesInView(), 9);
  EXPECT_EQ(point.SatellitesInUse(), 6);
  // No GSA was ever fed, so the PRN list stays empty while the GSV count of 9 carries over.
  EXPECT_EQ(point.SatellitePrns(), TrackPoint::PrnList{});
  EXPECT_EQ(track.RememberedSatellitesInView(), 9);
  EXPECT_EQ(track.RememberedPrns(), TrackPoint::PrnList{});
}

TEST(TrackSentenceTest, GgaWithoutFixStillUpdatesSatellitesInUse) {
  Track track(TrackKind::kRecording);
  Fix noFix = WithQuality(At(0), 0, "0.9");
  noFix.satellitesInUse = 3;
  // Feed returns true because the GGA is accepted, even though it stores no point.
  EXPECT_TRUE(Feed(track, Gga(noFix)));
  EXPECT_EQ(track.RememberedSatellitesInUse(), 3);
  EXPECT_EQ(track.PointCount(), 0);
}

TEST(TrackSentenceTest, RejectedSentenceReturnsFalseAndIgnoredOnesToo) {
  Track track(TrackKind::kRecording);
  EXPECT_TRUE(Feed(track, Rmc(At(0))));
  // A 'V' (invalid) RMC, an unknown mnemonic and an empty line all return false.
  EXPECT_FALSE(Feed(track, Rmc(At(0), 'V')));
  EXPECT_FALSE(Feed(track, NmeaLine("GPXYZ,1")));
  EXPECT_FALSE(Feed(track, ""));
}

TEST(TrackSentenceTest, StandingReceiverKeepsOnePointWhoseTimeFollowsTheClock) {
  Track track(TrackKind::kRecording);
  for (int second = 0; second < 30; ++second) {
    // Under 2 m of jitter, no speed.
    FeedEpoch(track, At(second, (second % 3) * 0.7));
  }
  ASSERT_EQ(track.PointCount(), 1);
  // The single stored point takes on the fix time of each new epoch folded into it, ending at
  // 12:00:29.
  EXPECT_EQ(track.LastPoint().GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 29));
  const TripSummary summary = track.Summary();
  EXPECT_EQ(summary.trip, 0.0);
  // First and last stored point are the same point.
  EXPECT_EQ(summary.elapsedSeconds, 0);
}

// Epochs too close to a stored point to be stored themselves still count as
// seconds of motion; the stored point keeps them, so that a track of the
// stored points alone (as a file gives them back) has the same moving time.
TEST(TrackSentenceTest, MovingSecondsFoldedIntoAStoredPointStayWithIt) {
  Track track(TrackKind::kRecording);
  FeedEpoch(track, At(0, 0.0, 2.0));   // stored, the first: not a second of motion
  FeedEpoch(track, At(1, 1.0, 2.0));   // 1 m on, moving: folded into it
  FeedEpoch(track, At(2, 2.0, 2.0));   // folded
  FeedEpoch(track, At(3, 2.5, 0.0));   // the first stop: stored
  FeedEpoch(track, At(4, 2.6, 0.0));   // standing: folded, no motion
  FeedEpoch(track, At(5, 3.0, 1.0));   // moving off: stored
  FeedEpoch(track, At(6, 20.0, 2.0));  // stored
  FeedEpoch(track, At(7, 21.0, 2.0));  // folded
  ASSERT_EQ(track.PointCount(), 4);
  // Point 0 holds seconds 1 and 2, and point 3 holds second 7. Point 1, at second 3, holds nothing
  // because second 4 is standing.
  const int32_t folded[] = {2, 0, 0, 1};
  std::vector<TrackPoint> stored;
  for (int32_t i = 0; i < 4; ++i) {
    stored.push_back(track.PointAt(i));
    EXPECT_EQ(stored.back().FoldedMovingSeconds(), folded[i]) << i;
  }
  const TripSummary live = track.Summary();
  // The moving seconds are 1, 2 and 7, which were folded, plus 5 and 6, which were stored while
  // moving. Together that is 5.
  EXPECT_EQ(live.movingSeconds, 5);

  Track again(TrackKind::kRecorded);
  int error = 0;
  // A kRecorded track built from the stored points alone must give the same summary as the live
  // one.
  again.AppendPoints(stored, error);
  ASSERT_EQ(again.PointCount(), 4);
  const TripSummary read = again.Summary();
  EXPECT_EQ(read.movingSeconds, live.movingSeconds);
  EXPECT_EQ(read.elapsedSeconds, live.elapsedSeconds);
  EXPECT_DOUBLE_EQ(read.trip, live.trip);
  EXPECT_DOUBLE_EQ(read.maxSpeed, live.maxSpeed);
  EXPECT_DOUBLE_EQ(read.averageSpeed, live.averageSpeed);
}

// A receiver's fraction of a second goes to the nearest second: cut off, the
// fix of .99 would share its second with the one before it; rounded past
// midnight, the GGA's time of day meets the RMC's next date.
TEST(TrackSentenceTest, FractionsOfASecondKeepTheOrderOfTime) {
  Track track(TrackKind::kRecording);
  const auto epoch = [&track](const char* time, const char* date, double northMetres) {
    Feed(track, NmeaLine(std::string("GPRMC,") + time + ",A" + test::PositionFields(northMetres) +
                         ",31.00,0.0," + date + ",,"));
    Feed(track, NmeaLine(std::string("GPGGA,") + time + test::PositionFields(northMetres) +
                         ",1,08,0.9,278.161,M,46.9,M,,"));
  };
  epoch("191504.00", "311224", 0.0);
  epoch("191504.99", "311224", 16.0);
  epoch("235959.60", "311224", 40.0);
  epoch("000000.60", "010125", 60.0);
  ASSERT_EQ(track.PointCount(), 4);
  // Rounding gives .00 → 19:15:04 and .99 → 19:15:05. 23:59:59.60 rounds into 00:00:00, so the day
  // rolls to 2025-01-01 although that RMC says 31 Dec. 00:00:00.60 then gives 00:00:01.
  const FixTime expected[] = {
      FixTime::FromFields(2024, 12, 31, 19, 15, 4), FixTime::FromFields(2024, 12, 31, 19, 15, 5),
      FixTime::FromFields(2025, 1, 1, 0, 0, 0), FixTime::FromFields(2025, 1, 1, 0, 0, 1)};
  for (int32_t i = 0; i < 4; ++i) {
    const TrackPoint point = track.PointAt(i);
    EXPECT_EQ(point.GetFixTime(), expected[i]) << i;
    // Its GGA joined it: the altitude is there.
    EXPECT_EQ(point.AltitudeMsl(), 278.161) << i;
  }
}

TEST(TrackSentenceTest, TooClosePointGivesItsAltitudeToAStoredPointWithout) {
  Track track(TrackKind::kRecording);
  Feed(track, Rmc(At(0)));
  // The second RMC opens a new epoch, which commits the first, GGA-less point with an unknown
  // altitude.
  Feed(track, Rmc(At(1)));  // commits the first RMC-only point: no altitude
  ASSERT_EQ(track.PointCount(), 1);
  EXPECT_EQ(track.LastPoint().AltitudeMsl(), TrackPoint::kUnknown);
  Feed(track, Gga(At(1)));  // completes second 1 at the same place
  // Second 1 is too close to be stored, yet its altitude and time pass to the stored point.
  ASSERT_EQ(track.PointCount(), 1);
  const TrackPoint stored = track.LastPoint();
  EXPECT_DOUBLE_EQ(stored.AltitudeMsl(), 545.4);
  EXPECT_EQ(stored.GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 1));
}

TEST(TrackSentenceTest, MovingTrackStatisticsFromFixTimes) {
  Track track(TrackKind::kRecording);
  FeedEpoch(track, At(0));  // standing start
  for (int second = 1; second <= 10; ++second) {
    FeedEpoch(track, At(second, 20.0 * second, 20.0));
  }
  FeedEpoch(track, At(11, 200.5, 0.0));  // stop
  // All twelve epochs move far enough to be stored: the start, ten 20 m steps, and the stop.
  ASSERT_EQ(track.PointCount(), 12);
  const TripSummary summary = track.Summary();
  EXPECT_NEAR(summary.trip * 1852.0, 200.5, 0.5);
  EXPECT_EQ(summary.elapsedSeconds, 11);
  EXPECT_EQ(summary.movingSeconds, 10);
  EXPECT_EQ(summary.stoppedSeconds, 1);
  EXPECT_DOUBLE_EQ(summary.maxSpeed, 20.0);
  // 200/12 equals the mean of the twelve stored speeds: ten of 20 knots and two of 0.
  EXPECT_DOUBLE_EQ(summary.averageSpeed, 200.0 / 12);
  // The live track's current point is its newest one.
  EXPECT_EQ(summary.secondsFromBegin, 11);
  EXPECT_EQ(summary.secondsToEnd, 0);
  EXPECT_DOUBLE_EQ(summary.tripToEnd, 0.0);
  EXPECT_NEAR(MetresNorth(track.CurrentPoint()), 200.5, 0.01);
}

TEST(TrackSentenceTest, ReplayedTrackMeasuresFromThePointUnderTheCursor) {
  Track track(TrackKind::kRecorded);
  // The expectations below show 1 s and 100 m between these points, with 110 m altitude and 2
  // knots at index 1.
  test::FeedMovingPoints(track, 5);
  track.GoToBegin();
  track.StepNext();  // cursor 1
  const TripSummary summary = track.Summary();
  EXPECT_EQ(summary.secondsFromBegin, 1);
  EXPECT_EQ(summary.secondsToEnd, 3);
  EXPECT_NEAR(summary.tripFromBegin * 1852.0, 100.0, 0.5);
  EXPECT_NEAR(summary.tripToEnd * 1852.0, 300.0, 0.5);
  EXPECT_DOUBLE_EQ(summary.currentAltitude, 110.0);
  EXPECT_DOUBLE_EQ(summary.currentSpeed, 2.0);
}

class FailingStoreTrack : public Track {
 public:
  FailingStoreTrack() : Track(TrackKind::kRecording) {}

 protected:
  // Every attempt to store a point throws, as if memory had run out.
  void StorePoint(const TrackPoint&) override { throw std::bad_alloc(); }
};

TEST(TrackSentenceTest, OutOfMemoryIsReportedAndNothingIsStored) {
  FailingStoreTrack track;
  int error = 0;
  track.ProcessSentence(Gga(At(0)), error);
  // The GGA alone completes no epoch, so nothing is stored and no error is counted yet.
  EXPECT_EQ(error, 0);
  track.ProcessSentence(Rmc(At(0)), error);
  // The RMC completes the epoch and storing fails. ProcessSentence catches the failure and counts
  // one error instead of letting it propagate.
  EXPECT_EQ(error, 1);
  EXPECT_EQ(track.PointCount(), 0);
  EXPECT_EQ(track.Cursor(), -1);
}

TEST(TrackSentenceTest, ClearingKeepsPlaybackSettingsOnly) {
  Track track(TrackKind::kRecorded);
  test::FeedMovingPoints(track, 3);
  Feed(track, Gsv(10));
  track.SetName("/home/user/drive.txt");
  track.SetPlayback({kPlaybackPlaying, kPlaybackReverse, 20});
  track.Clear();
  EXPECT_EQ(track.PointCount(), 0);
  EXPECT_EQ(track.Cursor(), -1);
  EXPECT_EQ(track.Name(), kProgramTitle);
  // -1 marks remembered satellite counts as unknown again.
  EXPECT_EQ(track.RememberedSatellitesInView(), -1);
  EXPECT_EQ(track.RememberedSatellitesInUse(), -1);
  EXPECT_EQ(track.RememberedPrns(), TrackPoint::PrnList{});
  EXPECT_EQ(track.Statistics().AcceptedCount(), 0u);
  EXPECT_EQ(track.Statistics().MaxSpeedIndex(), -1);
  const PlaybackSettings settings = track.Playback();
  EXPECT_EQ(settings.mode, kPlaybackPlaying);
  EXPECT_EQ(settings.direction, kPlaybackReverse);
  EXPECT_EQ(settings.speedZoom, 20);
  // An epoch half assembled before the clear does not complete afterwards.
  Feed(track, Gga(At(0)));
  track.Clear();
  // A pending GGA from before the Clear would have joined this RMC. Storing nothing proves the
  // Clear dropped it.
  Feed(track, Rmc(At(0)));
  EXPECT_EQ(track.PointCount(), 0);
}

}  // namespace
}  // namespace orv
