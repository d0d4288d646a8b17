/*
 * Feeds each response hand-built sentences and checks what Parse accepts and what Parsed() then
 * holds. The local Framed gives every sentence a correct checksum, so only the content decides.
 * GGA is tried with 13, 14 and 15 fields and with lines run together, and GSA with more satellite
 * fields than its slots or with a trailing system id. GNS is checked for its fields and for when
 * HasFix is true, and ZDA for when its date is taken and for its local zone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "nmea/gga_response.h"
#include "nmea/gns_response.h"
#include "nmea/gsa_response.h"
#include "nmea/nmea_sentence.h"
#include "nmea/zda_response.h"

// The sentence forms of receivers that do not speak the common GGA + RMC
// dialect: GGA with a field less or more, GSA with more than twelve
// satellites, GNS and ZDA.
namespace orv {
namespace {

// "$" + body, after which Finish adds the star, checksum and CR LF.
std::string Framed(const std::string& body) {
  NmeaSentence s("$" + body);
  s.Finish();
  return s.Text();
}

// Fourteen data fields. The last, 0120, is the differential station, read as 120.
constexpr char kGga14[] = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,0120";

TEST(ReceiverDialectSentences, GgaReadsTheFieldsItHas) {
  GgaResponse full;
  ASSERT_TRUE(full.Parse(NmeaSentence(Framed(kGga14))));
  EXPECT_EQ(full.Parsed().differentialStation, 120);

  // 13 fields: the station id is missing and reads as not given.
  GgaResponse shorter;
  ASSERT_TRUE(shorter.Parse(
      NmeaSentence(Framed("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,"))));
  EXPECT_EQ(shorter.Parsed().quality, 2);
  EXPECT_DOUBLE_EQ(shorter.Parsed().altitude, 545.4);
  EXPECT_DOUBLE_EQ(shorter.Parsed().geoidalSeparation, 46.9);
  // A missing station field reads as 0.
  EXPECT_EQ(shorter.Parsed().differentialStation, 0);

  // 15 fields: the extra one is not read, the rest is as with 14.
  GgaResponse longer;
  ASSERT_TRUE(longer.Parse(NmeaSentence(Framed(std::string(kGga14) + ",9"))));
  EXPECT_EQ(longer.Parsed().differentialStation, 120);
  EXPECT_EQ(longer.Parsed().satellitesInUse, 8);
  // The 15th field changes none of the values read from the first fourteen.
  EXPECT_EQ(longer.Parsed().position, full.Parsed().position);
}

TEST(ReceiverDialectSentences, CutLinesMergedIntoAnOddFieldCountAreRefused) {
  // A GGA cut after its time and run into a GSA: 15 fields, and a checksum
  // made to match, as one in 256 such merges would by chance.
  GgaResponse gga;
  // The merged text has 15 fields. Only the second "$" makes it refused, since the same text with
  // X in its place is accepted.
  EXPECT_FALSE(gga.Parse(NmeaSentence(Framed("GPGGA,1235$GPGSA,A,3,04,05,,09,12,,,24,,,2.5,1.3"))));
  // The same text without the second "$" passes for a GGA.
  EXPECT_TRUE(gga.Parse(NmeaSentence(Framed("GPGGA,1235XGPGSA,A,3,04,05,,09,12,,,24,,,2.5,1.3"))));

  GsaResponse gsa;
  // A GSA cut into a GSV gives 19 fields with a "$" inside field 6, and it is refused too.
  EXPECT_FALSE(gsa.Parse(
      NmeaSentence(Framed("GPGSA,A,3,04,05,,09$GPGSV,3,1,12,01,48,100,29,02,79,298,29,03,30"))));
}

struct LongGsaCase {
  const char* legend;
  std::string body;
  bool accepted;
  // Expected slot contents, where an empty satellite field reads as 0.
  std::array<int32_t, GsaResponse::kPrnSlots> prns;
  double pdop, hdop, vdop;

  // Lets gtest print a case by its legend.
  friend void PrintTo(const LongGsaCase& c, std::ostream* os) { *os << c.legend; }
};

class LongGsa : public ::testing::TestWithParam<LongGsaCase> {};

TEST_P(LongGsa, TakesTheFirstTwelveAndTheLastThreeFields) {
  const LongGsaCase& c = GetParam();
  GsaResponse gsa;
  ASSERT_EQ(gsa.Parse(NmeaSentence(Framed(c.body))), c.accepted);
  // A refused sentence leaves nothing more to compare.
  if (!c.accepted) return;
  EXPECT_EQ(gsa.Parsed().prns, c.prns);
  EXPECT_DOUBLE_EQ(gsa.Parsed().pdop, c.pdop);
  EXPECT_DOUBLE_EQ(gsa.Parsed().hdop, c.hdop);
  EXPECT_DOUBLE_EQ(gsa.Parsed().vdop, c.vdop);
  // None of these cases gives a system id, and systemId reads -1.
  EXPECT_EQ(gsa.Parsed().systemId, -1);
  EXPECT_EQ(gsa.Parsed().fixType, 3);
  EXPECT_EQ(gsa.Parsed().selectionMode, GsaResponse::kAutomatic);
}

// With 24 satellite fields only the first twelve are kept, and the last three fields are the
// dilutions. A satellite field that is not a number, G13, refuses the whole sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongGsa,
    ::testing::Values(
        LongGsaCase{"TwentyFourSatellites",
                    "GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,65,66,67,68,69,70,71,72,73,74,"
                    "75,76,1.8,0.9,1.5",
                    true,
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                    1.8,
                    0.9,
                    1.5},
        // Eighteen fields, yet no system id: the last field is a dilution.
        LongGsaCase{"ThirteenSlotsSomeEmpty",
                    "GNGSA,A,3,01,,03,,05,,07,,09,,11,,13,2.5,1.3,2.1",
                    true,
                    {1, 0, 3, 0, 5, 0, 7, 0, 9, 0, 11, 0},
                    2.5,
                    1.3,
                    2.1},
        LongGsaCase{"ASatelliteFieldThatIsNoNumber",
                    "GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,G13,2.5,1.3,2.1",
                    false,
                    {},
                    0,
                    0,
                    0}),
    [](const auto& info) { return info.param.legend; });

TEST(ReceiverDialectSentences, EighteenGsaFieldsEndingInADigitKeepTheSystemId) {
  GsaResponse gsa;
  // Here 12 slot fields and three dilutions are followed by an 18th field, 3, taken as the system
  // id. In ThirteenSlotsSomeEmpty the 18th field, 2.1, is instead the VDOP.
  ASSERT_TRUE(gsa.Parse(NmeaSentence(Framed("GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,3"))));
  EXPECT_EQ(gsa.Parsed().systemId, 3);
  EXPECT_DOUBLE_EQ(gsa.Parsed().pdop, 2.5);
  EXPECT_DOUBLE_EQ(gsa.Parsed().vdop, 2.1);
}

TEST(ReceiverDialectSentences, GnsReadsItsFields) {
  GnsResponse gns;
  // The fields are time, four position fields, the mode letters, satellites, HDOP, altitude,
  // separation, two empty fields and the navigational status V.
  ASSERT_TRUE(gns.Parse(
      NmeaSentence(Framed("GNGNS,123519.00,4807.038,N,01131.000,E,AAN,10,0.9,545.4,46.9,,,V"))));
  const GnsValues& v = gns.Parsed();
  EXPECT_EQ(v.time, FixTime::TimeOfDay(12, 35, 19));
  EXPECT_DOUBLE_EQ(v.position.LatitudeRaw(), 4807.038);
  EXPECT_EQ(v.modes, "AAN");
  EXPECT_EQ(v.satellitesInUse, 10);
  EXPECT_DOUBLE_EQ(v.hdop, 0.9);
  EXPECT_DOUBLE_EQ(v.altitude, 545.4);
  EXPECT_DOUBLE_EQ(v.geoidalSeparation, 46.9);
  EXPECT_EQ(v.navigationalStatus, NavigationalStatus::kNotValid);
  EXPECT_TRUE(gns.HasFix());

  // NMEA 4.0, without the navigational status; talker GP.
  ASSERT_TRUE(gns.Parse(
      NmeaSentence(Framed("GPGNS,123520.00,4807.038,N,01131.000,E,D,08,1.0,545.0,46.9,,"))));
  // Without its last field the status is kUnset, and HasFix still holds with the single mode
  // letter D.
  EXPECT_EQ(gns.Parsed().navigationalStatus, NavigationalStatus::kUnset);
  EXPECT_TRUE(gns.HasFix());

  // Nine data fields are too few.
  EXPECT_FALSE(gns.Parse(NmeaSentence(Framed("GNGNS,123520.00,4807.038,N,01131.000,E,D,08,1.0"))));
  // The first sentence's body, with digits 00 in place of the checksum Framed would write, is
  // refused.
  EXPECT_FALSE(gns.Parse(
      NmeaSentence("$GNGNS,123519.00,4807.038,N,01131.000,E,AAN,10,0.9,545.4,46.9,,,V*00\r\n")));
}

struct GnsFixCase {
  const char* modes;
  const char* hdop;
  const char* position;
  bool fix;
};

class GnsFix : public ::testing::TestWithParam<GnsFixCase> {};

TEST_P(GnsFix, NeedsAFixLetterAUsableHdopAndAWholePosition) {
  const GnsFixCase& c = GetParam();
  GnsResponse gns;
  // The position, modes and HDOP come from the case, and the other fields are as in
  // GnsReadsItsFields.
  ASSERT_TRUE(gns.Parse(NmeaSentence(Framed(std::string("GNGNS,123519.00,") + c.position + "," +
                                            c.modes + ",10," + c.hdop + ",545.4,46.9,,,V"))));
  EXPECT_EQ(gns.HasFix(), c.fix) << c.modes << " " << c.hdop << " " << c.position;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnsFix,
    ::testing::Values(GnsFixCase{"NNNN", "0.9", "4807.038,N,01131.000,E", false},
                      GnsFixCase{"", "0.9", "4807.038,N,01131.000,E", false},
                      GnsFixCase{"NNAN", "0.9", "4807.038,N,01131.000,E", true},
                      GnsFixCase{"R", "0.9", "4807.038,N,01131.000,E", true},
                      GnsFixCase{"FN", "0.9", "4807.038,N,01131.000,E", true},
                      GnsFixCase{"EN", "0.9", "4807.038,N,01131.000,E", true},
                      GnsFixCase{"X", "0.9", "4807.038,N,01131.000,E", false},
                      GnsFixCase{"AA", "10.0", "4807.038,N,01131.000,E", true},
                      GnsFixCase{"AA", "10.01", "4807.038,N,01131.000,E", false},
                      GnsFixCase{"AA", "0.9", "4807.038,,01131.000,E", false},
                      GnsFixCase{"AA", "0.9", ",,,", false}));

struct ZdaCase {
  const char* legend;
  std::string body;
  bool accepted;
  // dated tells whether the date fields were taken. When it is false, time holds only the time of
  // day.
  bool dated;
  FixTime time;

  friend void PrintTo(const ZdaCase& c, std::ostream* os) { *os << c.legend; }
};

class Zda : public ::testing::TestWithParam<ZdaCase> {};

TEST_P(Zda, GivesTheDateWhenItHasOne) {
  const ZdaCase& c = GetParam();
  ZdaResponse zda;
  ASSERT_EQ(zda.Parse(NmeaSentence(Framed(c.body))), c.accepted);
  if (!c.accepted) return;
  EXPECT_EQ(zda.Parsed().dated, c.dated);
  EXPECT_EQ(zda.Parsed().time, c.time);
}

// No date is taken with a two-digit year or month 13, nor for 6 January 1970 or 1 January 1999 at
// midnight. Rounding of the seconds carries into the date. A missing time or a seventh field
// refuses the sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, Zda,
    ::testing::Values(ZdaCase{"Dated", "GPZDA,201530.00,04,07,2002,00,00", true, true,
                              FixTime::FromFields(2002, 7, 4, 20, 15, 30)},
                      ZdaCase{"WithoutLocalZone", "GNZDA,235959,31,12,2024", true, true,
                              FixTime::FromFields(2024, 12, 31, 23, 59, 59)},
                      ZdaCase{"RoundedPastMidnightIsTheNextDay", "GNZDA,235959.60,31,12,2024", true,
                              true, FixTime::FromFields(2025, 1, 1, 0, 0, 0)},
                      ZdaCase{"RoundedToTheNearestSecond", "GNZDA,201529.50,04,07,2002", true, true,
                              FixTime::FromFields(2002, 7, 4, 20, 15, 30)},
                      ZdaCase{"NoDateYet", "GPZDA,201530.00,,,,00,00", true, false,
                              FixTime::TimeOfDay(20, 15, 30)},
                      ZdaCase{"TwoDigitYear", "GPZDA,201530.00,04,07,02,00,00", true, false,
                              FixTime::TimeOfDay(20, 15, 30)},
                      ZdaCase{"MonthThirteen", "GPZDA,201530.00,04,13,2002,00,00", true, false,
                              FixTime::TimeOfDay(20, 15, 30)},
                      ZdaCase{"BeforeGpsTime", "GPZDA,201530.00,06,01,1970,00,00", true, false,
                              FixTime::TimeOfDay(20, 15, 30)},
                      ZdaCase{"TheDateThatMeansNoDate", "GPZDA,000000,01,01,1999,00,00", true,
                              false, FixTime::TimeOfDay(0, 0, 0)},
                      ZdaCase{"NoTime", "GPZDA,,04,07,2002,00,00", false, false, FixTime()},
                      ZdaCase{"SevenFields", "GPZDA,201530.00,04,07,2002,00,00,", false, false,
                              FixTime()}),
    [](const auto& info) { return info.param.legend; });

TEST(ReceiverDialectSentences, ZdaReadsTheLocalZoneOnlyWhenGiven) {
  ZdaResponse zda;
  // The zone hours keep their minus sign, while the minutes read as positive 30.
  ASSERT_TRUE(zda.Parse(NmeaSentence(Framed("GPZDA,201530.00,04,07,2002,-05,30"))));
  EXPECT_EQ(zda.Parsed().zoneHours, -5);
  EXPECT_EQ(zda.Parsed().zoneMinutes, 30);
  // Four fields: what follows them is the checksum, not a zone.
  ASSERT_TRUE(zda.Parse(NmeaSentence(Framed("GPZDA,201530.00,04,07,2002"))));
  EXPECT_EQ(zda.Parsed().zoneHours, 0);
  EXPECT_EQ(zda.Parsed().zoneMinutes, 0);
}

}  // namespace
}  // namespace orv
