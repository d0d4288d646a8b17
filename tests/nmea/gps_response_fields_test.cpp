// The fields each GPS response reads and what it puts into the track point.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "gps_responses_support.h"
#include "nmea/gga_response.h"
#include "nmea/gll_response.h"
#include "nmea/gsa_response.h"
#include "nmea/gsv_response.h"
#include "nmea/nmea_sentence.h"
#include "nmea/rmc_response.h"
#include "nmea/track_point.h"
#include "nmea/vtg_response.h"

namespace orv {
namespace {

// The latitude 4807.038 means 48 degrees plus 7.038 minutes, which is 48 + 7.038/60 = 48.1173. The
// station field "0120" is read as the number 120. Quality 2 appears in the text as a differential
// GPS fix, and 123519 is shown as 12:35.19 PM.
TEST(GgaResponse, ReadsEveryFieldAndDescribesTheFix) {
  GgaResponse gga;
  ASSERT_TRUE(gga.Parse(NmeaSentence(
      Framed("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,3.5,0120"))));
  const GgaResponse::Values& v = gga.Parsed();
  EXPECT_EQ(v.time, FixTime::TimeOfDay(12, 35, 19));
  EXPECT_EQ(v.timeText, "123519");
  EXPECT_NEAR(v.position.LatitudeDegrees(), 48.1173, 1e-9);
  EXPECT_EQ(v.quality, 2);
  EXPECT_EQ(v.satellitesInUse, 8);
  EXPECT_DOUBLE_EQ(v.hdop, 0.9);
  EXPECT_DOUBLE_EQ(v.altitude, 545.4);
  EXPECT_DOUBLE_EQ(v.geoidalSeparation, 46.9);
  EXPECT_DOUBLE_EQ(v.differentialAge, 3.5);
  EXPECT_EQ(v.differentialStation, 120);
  EXPECT_EQ(gga.PlainEnglish(),
            "At 12:35.19 PM UTC, you were at Latitude 48  7.03800 North, Longitude 11 31.00000 "
            "East, based upon a differential GPS fix, 8 satellites are in use.");
}

// The quality, HDOP and position strings are spliced as they stand into one GGA sentence, so each
// row changes exactly one thing about an otherwise usable fix.
struct GgaPointCase {
  const char* legend;
  const char* quality;
  const char* hdop;
  const char* position;
  bool positionTaken;
};

// Four fields at once: latitude, its letter, longitude, its letter.
constexpr char kPosition[] = "4807.038,N,01131.000,E";

class GgaIntoPoint : public ::testing::TestWithParam<GgaPointCase> {};

// LastWasRmc is set first to show that any GGA clears it. ParseToPoint returns true even when the
// position is not taken. In that case the satellite count still arrives, but the position, time,
// altitude, geoid separation and the GGA-seen flag stay unset. Complete stays false because no RMC
// has been seen.
TEST_P(GgaIntoPoint, TakesThePositionOnlyFromAUsableFix) {
  const GgaPointCase& c = GetParam();
  GgaResponse gga;
  TrackPoint point;
  point.SetLastWasRmc(true);
  const std::string text = Framed(std::string("GPGGA,123519,") + c.position + "," + c.quality +
                                  ",08," + c.hdop + ",545.4,M,46.9,M,,");
  ASSERT_TRUE(gga.ParseToPoint(NmeaSentence(text), point)) << c.legend;
  EXPECT_EQ(point.SatellitesInUse(), 8);
  EXPECT_FALSE(point.LastWasRmc());
  EXPECT_EQ(point.PositionSet(), c.positionTaken) << c.legend;
  EXPECT_EQ(point.GgaSeen(), c.positionTaken) << c.legend;
  EXPECT_EQ(point.TimeSet(), c.positionTaken) << c.legend;
  EXPECT_EQ(point.AltitudeMsl(), c.positionTaken ? 545.4 : TrackPoint::kUnknown) << c.legend;
  EXPECT_EQ(point.GeoidSeparation(), c.positionTaken ? 46.9 : TrackPoint::kUnknown) << c.legend;
  EXPECT_FALSE(point.Complete());
}

// A fix is usable only with a nonzero quality, an HDOP of at most 10.0, and a whole position with
// upper-case N/S and E/W letters. 10.0 passes; 10.01 and 10.1 do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, GgaIntoPoint,
    ::testing::Values(
        GgaPointCase{"fix", "1", "0.9", kPosition, true},
        GgaPointCase{"HDOP exactly 10.0", "1", "10.0", kPosition, true},
        GgaPointCase{"HDOP 10.1", "1", "10.1", kPosition, false},
        GgaPointCase{"HDOP 10.01", "2", "10.01", kPosition, false},
        GgaPointCase{"no fix", "0", "0.9", kPosition, false},
        GgaPointCase{"fix without position", "1", "0.9", ",,,", false},
        GgaPointCase{"no longitude letter", "1", "0.9", "4807.038,N,01131.000,", false},
        GgaPointCase{"no latitude letter", "1", "0.9", "4807.038,,01131.000,E", false},
        GgaPointCase{"lower-case letter", "1", "0.9", "4807.038,n,01131.000,E", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The point holds 12:35:18 with a speed of 5.0. A GGA for 12:35:19 is a different second, so the
// point is reset before the new time goes in. The speed returns to 0.0 and the satellite count to
// -1.
TEST(GgaResponse, ANewSecondResetsThePointBeforeTheFixIsTaken) {
  GgaResponse gga;
  TrackPoint point;
  point.SetFixTime(FixTime::TimeOfDay(12, 35, 18));
  point.SetSpeedKnots(5.0);
  ASSERT_TRUE(gga.ParseToPoint(NmeaSentence(Framed(kGga)), point));
  EXPECT_EQ(point.SpeedKnots(), 0.0);
  // The count written before SetFixTime was lost with the reset.
  EXPECT_EQ(point.SatellitesInUse(), -1);
  EXPECT_EQ(point.GetFixTime(), FixTime::TimeOfDay(12, 35, 19));
}

// The date field 230394 is read as day 23, month 3, year 94, and the expected fix time puts it in
// 2094. The longitude 01131.000 becomes 11 + 31/60 ≈ 11.5166667. An RMC alone leaves the point
// incomplete. The mode stays kUnset until a sentence carries the optional mode field; with ",D" it
// becomes kDifferential.
TEST(RmcResponse, AValidRmcFillsTheDatedPoint) {
  RmcResponse rmc;
  TrackPoint point;
  ASSERT_TRUE(rmc.ParseToPoint(NmeaSentence(Framed(kRmc)), point));
  EXPECT_EQ(point.GetFixTime(), FixTime::FromFields(2094, 3, 23, 12, 35, 19));
  EXPECT_TRUE(point.RmcSeen());
  EXPECT_TRUE(point.LastWasRmc());
  EXPECT_DOUBLE_EQ(point.SpeedKnots(), 22.4);
  EXPECT_DOUBLE_EQ(point.CourseDegrees(), 84.4);
  EXPECT_DOUBLE_EQ(point.MagneticVariation(), 3.1);
  EXPECT_EQ(point.VariationDirection(), EastWest::kWest);
  EXPECT_NEAR(point.Position().LongitudeDegrees(), 11.516666666, 1e-8);
  EXPECT_FALSE(point.Complete());
  EXPECT_EQ(rmc.Parsed().mode, ModeIndicator::kUnset);
  EXPECT_EQ(rmc.PlainEnglish(),
            "At 12:35.19 PM UTC, you were at Latitude 48  7.03800 North, Longitude 11 31.00000 "
            "East, making 22.40 knots, track made good 84.40 degrees true.");

  ASSERT_TRUE(rmc.Parse(NmeaSentence(Framed(std::string(kRmc) + ",D"))));
  EXPECT_EQ(rmc.Parsed().mode, ModeIndicator::kDifferential);
}

// Status V still fills the parsed values, including the speed of 22.4. The point, however, gets
// neither time, position nor speed, and ParseToPoint returns false.
TEST(RmcResponse, AWarningRmcIsReadButRefusedForThePoint) {
  RmcResponse rmc;
  TrackPoint point;
  const std::string warning =
      Framed("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
  EXPECT_FALSE(rmc.ParseToPoint(NmeaSentence(warning), point));
  EXPECT_EQ(rmc.Parsed().status, NmeaBoolean::kFalse);
  EXPECT_DOUBLE_EQ(rmc.Parsed().speedKnots, 22.4);
  EXPECT_FALSE(point.TimeSet());
  EXPECT_FALSE(point.PositionSet());
  EXPECT_EQ(point.SpeedKnots(), 0.0);
}

// Half a position, or a lower-case hemisphere letter, refuses the RMC for the point even though
// its status is A. The RMC-seen and last-was-RMC flags stay false as well.
TEST(RmcResponse, AValidRmcWithoutAWholePositionIsRefusedLikeAWarning) {
  for (const char* position : {",,,", "4807.038,N,,", ",,01131.000,E", "4807.038,N,01131.000,w"}) {
    SCOPED_TRACE(position);
    RmcResponse rmc;
    TrackPoint point;
    const std::string text =
        Framed(std::string("GPRMC,123519,A,") + position + ",022.4,084.4,230394,003.1,W");
    EXPECT_FALSE(rmc.ParseToPoint(NmeaSentence(text), point));
    EXPECT_EQ(rmc.Parsed().status, NmeaBoolean::kTrue);  // read, but no fix
    EXPECT_FALSE(point.TimeSet());
    EXPECT_FALSE(point.PositionSet());
    EXPECT_FALSE(point.RmcSeen());
    EXPECT_FALSE(point.LastWasRmc());
  }
}

// Whichever sentence of the same second comes second, the point ends up complete with the date
// from the RMC and the altitude from the GGA. LastWasRmc only tells which of the two came last.
TEST(GgaAndRmc, BothOfOneSecondCompleteThePointInEitherOrder) {
  for (bool ggaFirst : {true, false}) {
    GgaResponse gga;
    RmcResponse rmc;
    TrackPoint point;
    const NmeaSentence ggaSentence(Framed(kGga));
    const NmeaSentence rmcSentence(Framed(kRmc));
    if (ggaFirst) {
      ASSERT_TRUE(gga.ParseToPoint(ggaSentence, point));
      ASSERT_TRUE(rmc.ParseToPoint(rmcSentence, point));
      EXPECT_TRUE(point.LastWasRmc());
    } else {
      ASSERT_TRUE(rmc.ParseToPoint(rmcSentence, point));
      ASSERT_TRUE(gga.ParseToPoint(ggaSentence, point));
      EXPECT_FALSE(point.LastWasRmc());
    }
    EXPECT_TRUE(point.Complete()) << ggaFirst;
    EXPECT_EQ(point.GetFixTime(), FixTime::FromFields(2094, 3, 23, 12, 35, 19)) << ggaFirst;
    EXPECT_DOUBLE_EQ(point.AltitudeMsl(), 545.4);
    EXPECT_DOUBLE_EQ(point.SpeedKnots(), 22.4);
    EXPECT_EQ(point.SatellitesInUse(), 8);
  }
}

// Empty PRN fields become 0, so the list always keeps twelve slots in field order. Selection
// letter M reads as kManual. A fix type outside the known values is stored as 0. vdop is the last
// of the three trailing numbers.
TEST(GsaResponse, CopiesTheTwelvePrnSlots) {
  GsaResponse gsa;
  TrackPoint point;
  point.SetLastWasRmc(true);
  ASSERT_TRUE(gsa.ParseToPoint(
      NmeaSentence(Framed("GPGSA,M,7,04,05,,09,12,,,24,,,,33,2.5,1.3,2.1")), point));
  EXPECT_EQ(point.SatellitePrns(), (TrackPoint::PrnList{4, 5, 0, 9, 12, 0, 0, 24, 0, 0, 0, 33}));
  EXPECT_FALSE(point.LastWasRmc());
  EXPECT_EQ(gsa.Parsed().selectionMode, GsaResponse::kManual);
  EXPECT_EQ(gsa.Parsed().fixType, 0);  // 7 is no fix type
  EXPECT_DOUBLE_EQ(gsa.Parsed().vdop, 2.1);
}

// The 13-field form carries mode D and navigational status V. Status V does not refuse the fix,
// and an empty course field does not refuse the sentence. West gives a negative longitude: -(122 +
// 37.61382/60).
TEST(RmcResponse, TheNmea41FormKeepsModeAndNavigationalStatus) {
  RmcResponse rmc;
  TrackPoint point;
  ASSERT_TRUE(rmc.ParseToPoint(
      NmeaSentence(Framed("GNRMC,223745.00,A,3806.62964,N,12237.61382,W,0.040,,110720,,,D,V")),
      point));
  EXPECT_EQ(rmc.Parsed().mode, ModeIndicator::kDifferential);
  EXPECT_EQ(rmc.Parsed().navigationalStatus, NavigationalStatus::kNotValid);
  // A receiver that does not assess its navigational status sends V with
  // every fix: the fix still counts.
  EXPECT_TRUE(point.RmcSeen());
  EXPECT_NEAR(point.Position().LongitudeDegrees(), -(122 + 37.61382 / 60), 1e-9);

  // C reads as caution. An unknown letter, or a missing status field, both leave kUnset.
  ASSERT_TRUE(rmc.Parse(NmeaSentence(Framed(std::string(kRmc) + ",A,C"))));
  EXPECT_EQ(rmc.Parsed().navigationalStatus, NavigationalStatus::kCaution);
  ASSERT_TRUE(rmc.Parse(NmeaSentence(Framed(std::string(kRmc) + ",A,X"))));
  EXPECT_EQ(rmc.Parsed().navigationalStatus, NavigationalStatus::kUnset);
  ASSERT_TRUE(rmc.Parse(NmeaSentence(Framed(std::string(kRmc) + ",A"))));
  EXPECT_EQ(rmc.Parsed().navigationalStatus, NavigationalStatus::kUnset);
}

// The eighteenth field is the system id. A sentence without it reads systemId as -1, not as the
// previous sentence's 2.
TEST(GsaResponse, TheNmea41FormKeepsTheSystemId) {
  GsaResponse gsa;
  TrackPoint point;
  ASSERT_TRUE(gsa.ParseToPoint(
      NmeaSentence(Framed("GNGSA,A,3,82,73,74,67,81,83,68,,,,,,0.99,0.54,0.83,2")), point));
  EXPECT_EQ(gsa.Parsed().systemId, 2);
  EXPECT_EQ(point.SatellitePrns(),
            (TrackPoint::PrnList{82, 73, 74, 67, 81, 83, 68, 0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(gsa.Parsed().vdop, 0.83);
  ASSERT_TRUE(gsa.Parse(NmeaSentence(Framed("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"))));
  EXPECT_EQ(gsa.Parsed().systemId, -1);
}

// prns and snrs list the expected contents of the four slots that belong to the sentence's number.
// A slot without a satellite keeps PRN 0 and SNR -1. signalId is -1 when the field is absent or
// empty.
struct GsvFormCase {
  const char* legend;
  const char* body;
  std::array<int32_t, 4> prns;  // the four slots of this sentence's number
  std::array<int32_t, 4> snrs;
  int32_t signalId;
};

class GsvForms : public ::testing::TestWithParam<GsvFormCase> {};

// A trailing signal id must never be read as the PRN of a further satellite.
TEST_P(GsvForms, TellTheSignalIdFromASatelliteGroup) {
  const GsvFormCase& c = GetParam();
  GsvResponse gsv;
  ASSERT_TRUE(gsv.Parse(NmeaSentence(Framed(c.body)))) << c.legend;
  const GsvResponse::Values& v = gsv.Parsed();
  // Four satellites fit in one sentence, as the slot checks in the tests below show. So sentence 3
  // begins at slot (3 - 1) * 4 = 8.
  const int first = (v.sentenceNumber - 1) * GsvResponse::kSatellitesPerSentence;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v.satellites[first + k].prn, c.prns[k]) << c.legend << " slot " << k;
    EXPECT_EQ(v.satellites[first + k].snr, c.snrs[k]) << c.legend << " slot " << k;
  }
  EXPECT_EQ(v.signalId, c.signalId) << c.legend;
}

// After the four fixed fields, a lone leftover field is a signal id, and it may be hexadecimal:
// "B" reads as 11. A leftover of two or three fields is a cut-off satellite group. Its PRN is kept
// and its SNR stays -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GsvForms,
    ::testing::Values(
        GsvFormCase{"four satellites and signal id",
                    "GPGSV,3,1,10,05,01,047,,10,29,224,,13,22,062,23,15,40,094,,1",
                    {5, 10, 13, 15},
                    {-1, -1, 23, -1},
                    1},
        GsvFormCase{"two satellites and signal id",
                    "GLGSV,3,3,10,83,52,346,29,84,05,307,,1",
                    {83, 84, 0, 0},
                    {29, -1, -1, -1},
                    1},
        GsvFormCase{"one satellite and hex signal id",
                    "GBGSV,1,1,01,27,78,059,44,B",
                    {27, 0, 0, 0},
                    {44, -1, -1, -1},
                    11},
        GsvFormCase{"no satellite, signal id", "GPGSV,1,1,03,7", {0, 0, 0, 0}, {-1, -1, -1, -1}, 7},
        GsvFormCase{
            "empty signal id", "GPGSV,1,1,01,27,78,059,44,", {27, 0, 0, 0}, {44, -1, -1, -1}, -1},
        GsvFormCase{"four satellites, no signal id",
                    "GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45",
                    {1, 2, 12, 14},
                    {46, 41, 39, 45},
                    -1},
        GsvFormCase{"group cut after the elevation",
                    "GPGSV,1,1,02,01,40,083,46,02,17",
                    {1, 2, 0, 0},
                    {46, -1, -1, -1},
                    -1},
        GsvFormCase{"group cut after the azimuth",
                    "GPGSV,1,1,02,01,40,083,46,02,17,308",
                    {1, 2, 0, 0},
                    {46, -1, -1, -1},
                    -1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Sentence 2 of 2 fills slots 4 to 7 and leaves slots 0 to 3 as they were. The point's satellites
// in view comes from the third field.
TEST(GsvResponse, StoresEachSentencesSatellitesInItsSlots) {
  GsvResponse gsv;
  TrackPoint point;
  // The table comes from Parse; the point takes only the count, from either.
  auto parse = [&](const std::string& text) {
    const NmeaSentence sentence(Framed(text));
    const bool parsed = gsv.Parse(sentence);
    EXPECT_EQ(gsv.ParseToPoint(sentence, point), parsed);
    return parsed;
  };
  ASSERT_TRUE(parse("GPGSV,2,2,08,01,40,083,46,02,17,308,,12,07,344,39,14,22,228,45"));
  const GsvResponse::Values& v = gsv.Parsed();
  EXPECT_EQ(point.SatellitesInView(), 8);
  EXPECT_EQ(v.satellites[4].prn, 1);
  EXPECT_EQ(v.satellites[4].azimuth, 83);
  EXPECT_EQ(v.satellites[5].snr, -1);  // empty SNR: not tracked
  EXPECT_EQ(v.satellites[7].snr, 45);
  EXPECT_EQ(v.satellites[0].prn, 0);  // sentence 1 not seen

  // A total of 12 is read as 9; more than 12 satellites in view show 12.
  ASSERT_TRUE(parse("GPGSV,12,3,16,31,40,083,46"));
  EXPECT_EQ(gsv.Parsed().totalSentences, 9);
  EXPECT_EQ(point.SatellitesInView(), 12);
  EXPECT_EQ(gsv.Parsed().satellites[8].prn, 31);
  EXPECT_EQ(gsv.Parsed().satellites[9].snr, -1);  // fields past the end

  // Sentence 4 is taken for its count, but its satellites have no slot.
  const auto before = gsv.Parsed().satellites;
  // Sentence 4 would begin at slot 12, past the table. Every slot's PRN must still equal the copy
  // taken before the call.
  ASSERT_TRUE(parse("GPGSV,4,4,16,29,46,133,43,44,45,171,45,46,45,191,43,51,43,156,43,1"));
  EXPECT_EQ(gsv.Parsed().sentenceNumber, 4);
  EXPECT_EQ(point.SatellitesInView(), 12);
  for (int slot = 0; slot < GsvResponse::kMaxSatellites; ++slot) {
    EXPECT_EQ(gsv.Parsed().satellites[slot].prn, before[slot].prn) << slot;
  }

  // A receiver that sees nothing says so.
  ASSERT_TRUE(parse("GPGSV,1,1,00,1"));
  EXPECT_EQ(point.SatellitesInView(), 0);

  // A refused sentence changes nothing.
  EXPECT_FALSE(parse("GPGSV,2,3,05,32,40,083,46"));
  EXPECT_EQ(gsv.Parsed().satellites[8].prn, 31);
  EXPECT_EQ(point.SatellitesInView(), 0);
}

// GLL and VTG are each preceded by LastWasRmc being set, and each clears it. The GLL position is
// not put into the point. GLL mode E reads as estimated, and VTG mode A as autonomous. VTG gives
// no plain-English text.
TEST(GllAndVtg, ReadTheirFieldsAndEndAnRmcRun) {
  GllResponse gll;
  VtgResponse vtg;
  TrackPoint point;
  point.SetLastWasRmc(true);
  ASSERT_TRUE(
      gll.ParseToPoint(NmeaSentence(Framed("GPGLL,4916.45,N,12311.12,W,225444,A,E")), point));
  EXPECT_FALSE(point.LastWasRmc());
  EXPECT_FALSE(point.PositionSet());
  EXPECT_EQ(gll.Parsed().mode, ModeIndicator::kEstimated);
  EXPECT_EQ(gll.Parsed().status, NmeaBoolean::kTrue);
  EXPECT_EQ(gll.Parsed().time, FixTime::TimeOfDay(22, 54, 44));
  EXPECT_EQ(gll.PlainEnglish(),
            "At 10:54.44 PM UTC, you were at Latitude 49 16.45000 North, Longitude 123 11.12000 "
            "West.");

  point.SetLastWasRmc(true);
  ASSERT_TRUE(
      vtg.ParseToPoint(NmeaSentence(Framed("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A")), point));
  EXPECT_FALSE(point.LastWasRmc());
  EXPECT_DOUBLE_EQ(vtg.Parsed().trackTrue, 54.7);
  EXPECT_DOUBLE_EQ(vtg.Parsed().trackMagnetic, 34.4);
  EXPECT_DOUBLE_EQ(vtg.Parsed().speedKnots, 5.5);
  EXPECT_DOUBLE_EQ(vtg.Parsed().speedKmh, 10.2);
  EXPECT_EQ(vtg.Parsed().mode, ModeIndicator::kAutonomous);
  EXPECT_EQ(vtg.PlainEnglish(), "");
}

}  // namespace
}  // namespace orv
