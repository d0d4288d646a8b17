// Sentences the GPS responses write from a track point, read back by the parser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "gps_responses_support.h"
#include "nmea/gga_response.h"
#include "nmea/gll_response.h"
#include "nmea/gsa_response.h"
#include "nmea/gsv_response.h"
#include "nmea/nmea_parser.h"
#include "nmea/nmea_sentence.h"
#include "nmea/rmc_response.h"
#include "nmea/track_point.h"
#include "nmea/vtg_response.h"

namespace orv {
namespace {

// A point as a complete epoch of the GGA and RMC examples leaves it.
TrackPoint ExamplePoint() {
  // Both responses fill the one point in turn. The texts written below show 12 satellites and a
  // dilution of 1.0 rather than the example's 08 and 0.9.
  GgaResponse gga;
  RmcResponse rmc;
  TrackPoint point;
  gga.ParseToPoint(NmeaSentence(Framed(kGga)), point);
  rmc.ParseToPoint(NmeaSentence(Framed(kRmc)), point);
  return point;
}

// One sentence is rewritten by each response, and every field comes out in a fixed width: minutes
// with four decimals, longitude degrees padded to three digits, and speed, course and variation
// with one decimal, so 022.4 becomes 22.4.
TEST(GeneratedSentences, FollowTheFixedLayoutFromAPoint) {
  const TrackPoint point = ExamplePoint();
  NmeaSentence s;
  GgaResponse().WriteFromPoint(s, point);
  EXPECT_EQ(s.Text(), Framed("GPGGA,123519,4807.0380,N,01131.0000,E,1,12,1.0,545.4,M,46.9,M,,"));
  GllResponse().WriteFromPoint(s, point);
  EXPECT_EQ(s.Text(), Framed("GPGLL,4807.0380,N,01131.0000,E,123519,A"));
  GsaResponse().WriteFromPoint(s, point);
  EXPECT_EQ(s.Text(), Framed("GPGSA,A,3,1,2,3,4,5,6,7,8,9,10,11,12,1.0,1.0,1.0"));
  RmcResponse().WriteFromPoint(s, point);
  EXPECT_EQ(s.Text(), Framed("GPRMC,123519,A,4807.0380,N,01131.0000,E,22.4,84.4,230394,3.1,W"));
  VtgResponse().WriteFromPoint(s, point);
  // 22.4 knots at 1.852 km/h per knot is 41.48 km/h, written with one decimal as 41.5. The
  // magnetic course stays empty.
  EXPECT_EQ(s.Text(), Framed("GPVTG,84.4,T,,M,22.4,N,41.5,K"));
}

TEST(GeneratedSentences, GgaOfAPointWithoutAltitudeLeavesTheFieldsEmpty) {
  TrackPoint point = ExamplePoint();
  // Unknown altitude and separation are written as empty fields, while their unit letters M stay
  // in place. The line must still pass the parser's check against the write line length.
  point.SetAltitudeMsl(TrackPoint::kUnknown);
  point.SetGeoidSeparation(TrackPoint::kUnknown);
  NmeaSentence s;
  GgaResponse().WriteFromPoint(s, point);
  EXPECT_EQ(s.Text(), Framed("GPGGA,123519,4807.0380,N,01131.0000,E,1,12,1.0,,M,,M,,"));
  EXPECT_TRUE(NmeaParser::IsGoodSentence(s.View(), kMaxWriteLineLength));
}

TEST(GeneratedSentences, VtgOfTenKnotsAtFortyFiveDegrees) {
  TrackPoint point;
  point.SetSpeedKnots(10.0);
  point.SetCourseDegrees(45.0);
  VtgResponse vtg;
  NmeaSentence s;
  ASSERT_TRUE(vtg.WriteFromPoint(s, point));
  EXPECT_EQ(s.Text(), "$GPVTG,45.0,T,,M,10.0,N,18.5,K*5C\r\n");
  // 10 knots times 1.852 is 18.52 km/h. Generated() keeps that full value, while the text carries
  // 18.5.
  EXPECT_DOUBLE_EQ(vtg.Generated().speedKmh, 18.52);
  EXPECT_EQ(vtg.Parsed().speedKnots, 0.0);  // writing leaves the parsed set alone
}

TEST(GeneratedSentences, ReadBackIntoTheSamePoint) {
  const TrackPoint point = ExamplePoint();
  GgaResponse gga;
  RmcResponse rmc;
  NmeaParser parser;
  parser.AddResponse(gga);
  parser.AddResponse(rmc);
  // Sorting comes after every AddResponse and before the first Dispatch.
  parser.SortResponses();
  NmeaSentence s;
  TrackPoint back;
  gga.WriteFromPoint(s, point);
  ASSERT_EQ(parser.Dispatch(s.View(), back), NmeaParser::Outcome::kAccepted);
  rmc.WriteFromPoint(s, point);
  ASSERT_EQ(parser.Dispatch(s.View(), back), NmeaParser::Outcome::kAccepted);
  // The point read back is expected to be complete only once both the GGA and the RMC have been
  // dispatched.
  EXPECT_TRUE(back.Complete());
  EXPECT_EQ(back.GetFixTime(), point.GetFixTime());
  EXPECT_EQ(back.Position(), point.Position());
  EXPECT_EQ(back.SpeedKnots(), point.SpeedKnots());
  EXPECT_EQ(back.AltitudeMsl(), point.AltitudeMsl());
  EXPECT_EQ(back.SatellitesInUse(), 12);
}

// Elevation and azimuth offset of the first satellite, read back from the
// first of the three generated lines.
struct Sky {
  int elevation;
  int azimuth;
};

// Writes one whole GSV cycle for an empty point and checks each of its lines. The returned values
// come from Generated(), not from the text.
Sky NextSky(GsvResponse& gsv) {
  NmeaSentence text;
  gsv.WriteFromPoint(text, TrackPoint());
  NmeaParser parser;
  EXPECT_TRUE(parser.IsGoodLines(text.View(), kMaxWriteLineLength));
  const std::string& all = text.Text();
  size_t start = 0;
  int lines = 0;
  // Each pass takes one line including its CR LF. start then moves past the LF, and lines counts
  // the lines found.
  for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    NmeaSentence line(all.substr(start, end + 1 - start));
    EXPECT_TRUE(NmeaParser::IsGoodSentence(line.View(), kMaxWriteLineLength));
    EXPECT_EQ(line.IsChecksumBad(), NmeaBoolean::kFalse);
    // 19 data fields: three in the header and four for each of the four satellites on a line.
    EXPECT_EQ(line.GetDataFieldCount(), 19);
    EXPECT_EQ(line.GetInteger(2), lines + 1);
    // Field 7 is the fourth field of the first satellite group, 40 on every line.
    EXPECT_EQ(line.GetField(7), "40");
  }
  // Twelve satellites at four per line give three lines.
  EXPECT_EQ(lines, 3);
  return Sky{gsv.Generated().satellites[0].elevation, gsv.Generated().satellites[0].azimuth};
}

TEST(GeneratedSentences, GsvShowsASkyThatBouncesBetweenItsBounds) {
  GsvResponse gsv;
  NmeaSentence first;
  gsv.WriteFromPoint(first, TrackPoint());
  // Both counters start at 0 going down, so the first cycle only turns them.
  EXPECT_EQ(first.View().substr(0, first.View().find('\r')),
            "$GPGSV,3,1,12,1,,,40,2,,30,40,3,,60,40,4,,90,40*70");
  // Azimuths lie 30 apart from one satellite to the next, so the twelfth starts at 11 × 30 = 330.
  EXPECT_EQ(gsv.Generated().satellites[11].azimuth, 330);

  int lowestElevation = 100, highestElevation = -1, highestAzimuth = -1;
  // The first cycle above left satellite 0 at elevation 0 and offset 0, as its empty fields show,
  // so the first step is measured from there.
  Sky previous{0, 0};
  for (int cycle = 0; cycle < 400; ++cycle) {
    const Sky sky = NextSky(gsv);
    EXPECT_LE(std::abs(sky.elevation - previous.elevation), 1);
    lowestElevation = std::min(lowestElevation, sky.elevation);
    highestElevation = std::max(highestElevation, sky.elevation);
    highestAzimuth = std::max(highestAzimuth, sky.azimuth);
    previous = sky;
  }
  // Over 400 cycles the elevation moves one step at a time between 1 and 89, and the azimuth
  // offset never passes 29.
  EXPECT_EQ(highestElevation, 89);
  EXPECT_EQ(lowestElevation, 1);
  EXPECT_EQ(highestAzimuth, 29);
}

}  // namespace
}  // namespace orv
