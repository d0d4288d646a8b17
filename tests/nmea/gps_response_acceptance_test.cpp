// Which sentences the GPS responses take at all, what a refused one leaves
// behind, and input that must never crash them.

#include <gtest/gtest.h>

#include <memory>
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

// Maps a mnemonic to a fresh parser behind the NmeaResponse base, so every test can call Parse,
// ParseToPoint and PlainEnglish the same way. Any string other than the first five falls through
// to a VtgResponse, so "VTG" and any misspelling both get one.
std::unique_ptr<NmeaResponse> MakeResponse(const std::string& mnemonic) {
  if (mnemonic == "GGA") return std::make_unique<GgaResponse>();
  if (mnemonic == "GLL") return std::make_unique<GllResponse>();
  if (mnemonic == "GSA") return std::make_unique<GsaResponse>();
  if (mnemonic == "GSV") return std::make_unique<GsvResponse>();
  if (mnemonic == "RMC") return std::make_unique<RmcResponse>();
  return std::make_unique<VtgResponse>();
}

// One row of the table: legend is printed when the row fails, mnemonic picks the parser, text is
// the whole sentence as a receiver would send it, and accepted is the result Parse must return.
struct AcceptanceCase {
  const char* legend;
  const char* mnemonic;
  std::string text;
  bool accepted;
};

class GpsAcceptance : public ::testing::TestWithParam<AcceptanceCase> {};

// Each row gets its own freshly made parser, so a row's result never depends on what an earlier
// row left in a parser.
TEST_P(GpsAcceptance, TakesOnlyTheRightFieldCountWithAGoodChecksum) {
  const AcceptanceCase& c = GetParam();
  auto response = MakeResponse(c.mnemonic);
  TrackPoint point;
  EXPECT_EQ(response->Parse(NmeaSentence(c.text)), c.accepted) << c.legend;
}

// Each legend's number counts the comma-separated fields after the address field. For example,
// "GGA 13" has 123519, 4807.038, N, 01131.000, E, 1, 08, 0.9, 545.4, M, 46.9, M and one empty
// field after the final comma. The accepted ranges are GGA 13–15, GLL 6–7, GSA 17–18, GSV 19–20
// (or shorter sentences), RMC 11–13 and VTG 8–9. A single trailing comma adds one empty field and
// can push a sentence past its range.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpsAcceptance,
    ::testing::Values(
        AcceptanceCase{"GGA 14", "GGA", Framed(kGga), true},
        // Receivers that leave out the last field or add one.
        AcceptanceCase{"GGA 13", "GGA",
                       Framed("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,"),
                       true},
        AcceptanceCase{"GGA 15", "GGA", Framed(std::string(kGga) + ","), true},
        AcceptanceCase{"GGA 12", "GGA",
                       Framed("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M"),
                       false},
        AcceptanceCase{"GGA 16", "GGA", Framed(std::string(kGga) + ",,"), false},
        AcceptanceCase{"GGA no checksum", "GGA", std::string("$") + kGga + "\r\n", false},
        AcceptanceCase{"GGA empty checksum", "GGA", std::string("$") + kGga + "*\r\n", false},
        AcceptanceCase{"GGA wrong checksum", "GGA", std::string("$") + kGga + "*00\r\n", false},
        AcceptanceCase{"GLL 6", "GLL", Framed("GPGLL,4916.45,N,12311.12,W,225444,A"), true},
        AcceptanceCase{"GLL 7", "GLL", Framed("GPGLL,4916.45,N,12311.12,W,225444,A,D"), true},
        AcceptanceCase{"GLL 5", "GLL", Framed("GPGLL,4916.45,N,12311.12,W,225444"), false},
        AcceptanceCase{"GLL 8", "GLL", Framed("GPGLL,4916.45,N,12311.12,W,225444,A,D,"), false},
        AcceptanceCase{"GSA 17", "GSA", Framed("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"),
                       true},
        AcceptanceCase{"GSA 16", "GSA", Framed("GPGSA,A,3,04,05,,09,12,,,24,,,,2.5,1.3,2.1"),
                       false},
        AcceptanceCase{"GSA 18 (system id)", "GSA",
                       Framed("GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1"), true},
        AcceptanceCase{"GSA 19", "GSA", Framed("GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1,"),
                       false},
        AcceptanceCase{"GSV 19", "GSV",
                       Framed("GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45"),
                       true},
        AcceptanceCase{"GSV 20 (signal id)", "GSV",
                       Framed("GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45,1"),
                       true},
        AcceptanceCase{
            "GSV 21", "GSV",
            Framed("GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45,1,"), false},
        AcceptanceCase{"GSV 4 (signal id only)", "GSV", Framed("GPGSV,1,1,00,1"), true},
        AcceptanceCase{"GSV short last sentence", "GSV", Framed("GPGSV,2,2,05,01,40,083,46"), true},
        AcceptanceCase{"GSV number above total", "GSV", Framed("GPGSV,2,3,08,01,40,083,46"), false},
        AcceptanceCase{"GSV number 0", "GSV", Framed("GPGSV,2,0,08,01,40,083,46"), false},
        AcceptanceCase{"GSV 4 of 4", "GSV", Framed("GPGSV,4,4,16,01,40,083,46"), true},
        AcceptanceCase{"GSV 9 of 9", "GSV", Framed("GPGSV,9,9,36,01,40,083,46"), true},
        AcceptanceCase{"GSV total 5, number 6", "GSV", Framed("GPGSV,5,6,24,01,40,083,46"), false},
        AcceptanceCase{"GSV total 10 counts as 9", "GSV", Framed("GPGSV,10,9,36,01,40,083,46"),
                       true},
        AcceptanceCase{"GSV total 10, number 10", "GSV", Framed("GPGSV,10,10,40,01,40,083,46"),
                       false},
        AcceptanceCase{"GSV total 0 counts as 9", "GSV", Framed("GPGSV,0,9,36,01,40,083,46"), true},
        AcceptanceCase{"GSV negative total", "GSV", Framed("GPGSV,-1,1,08,01,40,083,46"), false},
        AcceptanceCase{"RMC 11", "RMC", Framed(kRmc), true},
        AcceptanceCase{"RMC 12", "RMC", Framed(std::string(kRmc) + ",A"), true},
        AcceptanceCase{"RMC 13 (navigational status)", "RMC", Framed(std::string(kRmc) + ",A,S"),
                       true},
        AcceptanceCase{"RMC 14", "RMC", Framed(std::string(kRmc) + ",A,S,"), false},
        AcceptanceCase{"RMC 10", "RMC",
                       Framed("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1"),
                       false},
        AcceptanceCase{"VTG 8", "VTG", Framed("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"), true},
        AcceptanceCase{"VTG 9", "VTG", Framed("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A"), true},
        AcceptanceCase{"VTG 10", "VTG", Framed("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A,"), false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A second, refused GGA must not overwrite the earlier values: satellitesInUse stays 8 rather than
// becoming 3. Empty(2) leaves the values alone. Empty(1) clears them: the count drops to 0, the
// time keeps only a time of day, and the position becomes invalid.
TEST(GpsResponses, ARefusedSentenceKeepsAndEmptyResetsTheParsedValues) {
  GgaResponse gga;
  ASSERT_TRUE(gga.Parse(NmeaSentence(Framed(kGga))));
  EXPECT_FALSE(gga.Parse(NmeaSentence(Framed("GPGGA,000000,,,,,1,03,,,,,,,,,"))));
  EXPECT_EQ(gga.Parsed().satellitesInUse, 8);
  gga.Empty(2);
  EXPECT_EQ(gga.Parsed().satellitesInUse, 8);
  gga.Empty(1);
  EXPECT_EQ(gga.Parsed().satellitesInUse, 0);
  EXPECT_TRUE(gga.Parsed().time.IsTimeOnly());
  EXPECT_FALSE(gga.Parsed().position.IsValid());
  gga.Empty(7);  // not a value set: ignored

  // CopyFrom only succeeds between responses of the same type. An RMC response cannot be copied
  // into a GGA one, and the call reports false.
  GgaResponse copy;
  ASSERT_TRUE(gga.Parse(NmeaSentence(Framed(kGga))));
  EXPECT_TRUE(copy.CopyFrom(gga));
  EXPECT_EQ(copy.Parsed().satellitesInUse, 8);
  EXPECT_FALSE(copy.CopyFrom(RmcResponse()));
}

// The test passes as long as nothing crashes or hangs. The results of ParseToPoint, Parse and
// PlainEnglish are ignored on purpose, and every input goes to all six parsers.
TEST(GpsResponses, BadInputNeverCrashes) {
  // The length 16 is given explicitly so the embedded NUL character stays in the string. Building
  // it from the bare literal would stop at the NUL and leave only "$GPGGA,1".
  std::string nul("$GPGGA,1\0,2*00\r\n", 16);
  // A single field of 100000 digits, to test number reading on an oversized value.
  std::string longLine = "$GPGSV," + std::string(100000, '9') + "*00\r\n";
  // 5000 commas give 5001 empty fields, far more than any GSV satellite table can hold.
  std::string manyFields = "$GPGSV" + std::string(5000, ',') + "*00\r\n";
  const std::string inputs[] = {"",
                                "$",
                                "$*",
                                "$*\r\n",
                                "*",
                                nul,
                                longLine,
                                manyFields,
                                "$GPRMC,\xff\xfe\x80,A*",
                                Framed("GPGSV,3,3,99,,,,,,,,,,,,,,,,"),
                                Framed("GPGSV,-1,-1,-1"),
                                Framed("GPRMC,99999999,A,1e308,N,-1e308,E,nan,inf,999999,,W"),
                                Framed("GPGGA,,,,,,1,,,,,,,,")};
  // The same NmeaSentence is used for ParseToPoint, then Parse, then PlainEnglish. This shows that
  // the calls can follow one another on one object, whatever the first one did.
  for (const std::string& text : inputs) {
    for (const char* mnemonic : {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG"}) {
      auto response = MakeResponse(mnemonic);
      TrackPoint point;
      NmeaSentence sentence(text);
      response->ParseToPoint(sentence, point);
      response->Parse(sentence);
      response->PlainEnglish();
    }
  }
}

}  // namespace
}  // namespace orv
