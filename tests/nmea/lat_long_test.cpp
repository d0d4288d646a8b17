/*
 * Checks how LatLong turns the four NMEA position fields, raw degrees and minutes with hemisphere
 * letters, into signed degrees and into degrees counted from the pole or from 180° west, and how
 * it writes them back. A position is filled either by Decode, given a sentence and the number of
 * its first position field, or by SetDegrees. Encoded then shows the fields through
 * NmeaSentence::Append. Validity limits, failed decodes, display texts and the tolerance of
 * equality are covered too.
 */
#include "nmea/lat_long.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "nmea/nmea_sentence.h"

namespace orv {
namespace {

// The address "$X" makes the appended fields start at field 1. Without Finish, no checksum
// follows.
std::string Encoded(const LatLong& position) {
  NmeaSentence s("$X");
  s.Append(position);
  return s.Text();
}

TEST(LatLong, DecodesRawMinutesIntoDecimalAndPoleReferencedDegrees) {
  LatLong p;
  // 4807.038 is 48° 7.038': 48 + 7.038/60 = 48.1173, which lies 90 − 48.1173 = 41.8827 from the
  // pole. 11 + 31/60 = 11.5167 east lies 191.5167 from 180° west.
  EXPECT_TRUE(p.Decode(NmeaSentence("$GPGLL,4807.038,N,01131.000,E*"), 1));
  EXPECT_NEAR(p.LatitudeDegrees(), 48.1173, 1e-9);
  EXPECT_NEAR(p.LatitudeFromPole(), 41.8827, 1e-9);
  EXPECT_EQ(p.LatitudeHemisphere(), NorthSouth::kNorth);
  EXPECT_NEAR(p.LongitudeDegrees(), 11.516666666, 1e-8);
  EXPECT_NEAR(p.LongitudeFrom180West(), 191.516666666, 1e-8);
  EXPECT_EQ(Encoded(p), "$X,4807.0380,N,01131.0000,E");
  EXPECT_EQ(p.LatitudeWholeDegrees(), 48);
  EXPECT_NEAR(p.LatitudeMinutes(), 7.038, 1e-9);
  // 0.038 of a minute is 0.038 × 60 = 2.28 seconds.
  EXPECT_NEAR(p.LatitudeSeconds(), 2.28, 1e-9);

  EXPECT_TRUE(p.Decode(NmeaSentence("$GPGLL,4916.45,S,12311.12,W*"), 1));
  // South and west give negative degrees. 49 + 16.45/60 = 49.2742 south is 139.2742 from the north
  // pole, and 123.1853 west is 180 − 123.1853 = 56.8147 from 180° west.
  EXPECT_NEAR(p.LatitudeDegrees(), -49.274166666, 1e-8);
  EXPECT_NEAR(p.LatitudeFromPole(), 139.274166666, 1e-8);
  EXPECT_NEAR(p.LongitudeDegrees(), -123.185333333, 1e-8);
  EXPECT_NEAR(p.LongitudeFrom180West(), 56.814666666, 1e-8);
  EXPECT_EQ(Encoded(p), "$X,4916.4500,S,12311.1200,W");
}

TEST(LatLong, AnOtherHemisphereLetterKeepsTheDerivedValues) {
  LatLong p;
  ASSERT_TRUE(p.Decode(NmeaSentence("$X,4807.038,N,01131.000,E*"), 1));
  // The empty latitude letter and the lower-case x make the decode fail. The raw numbers are still
  // taken, but the degrees keep the earlier 48.1173.
  EXPECT_FALSE(p.Decode(NmeaSentence("$X,1000.0,,2000.0,x*"), 1));
  EXPECT_DOUBLE_EQ(p.LatitudeRaw(), 1000.0);
  EXPECT_EQ(p.LatitudeHemisphere(), NorthSouth::kUnset);
  EXPECT_NEAR(p.LatitudeDegrees(), 48.1173, 1e-9);
  EXPECT_FALSE(p.IsLatitudeValid());
  EXPECT_FALSE(p.IsLongitudeValid());
  // Raw values are written even when invalid, with the longitude padded to five integer digits and
  // the hemisphere fields left empty.
  EXPECT_EQ(Encoded(p), "$X,1000.0000,,02000.0000,");
  // Only the first letter of the field counts.
  EXPECT_TRUE(p.Decode(NmeaSentence("$X,1000.0,North,2000.0,East*"), 1));
}

TEST(LatLong, EmptyEncodesAsFourEmptyFieldsAndShowsUnknown) {
  const LatLong empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(Encoded(empty), "$X,,,,");
  // UNKNOWN is followed by the UTF-8 degree sign.
  EXPECT_EQ(empty.LatitudeText(), "UNKNOWN\xC2\xB0");
  EXPECT_EQ(empty.LongitudeText(), "UNKNOWN\xC2\xB0");
}

TEST(LatLong, DisplayTextsPadDegreesAndMinutes) {
  const std::string deg = "\xC2\xB0";
  struct Case {
    const char* sentence;
    std::string latitude;
    std::string longitude;
    const char* plain;
  };
  // Latitude degrees are padded to two digits and longitude degrees to three, and minutes get two
  // digits with four decimals. The plain text drops the padding of the degrees, pads minutes with
  // a space and shows five decimals.
  const Case cases[] = {
      {"$X,4807.038,N,01131.000,E*", "N 48" + deg + "07.0380'", "E 011" + deg + "31.0000'",
       "Latitude 48  7.03800 North, Longitude 11 31.00000 East"},
      {"$X,0507.5,S,00001.25,W*", "S 05" + deg + "07.5000'", "W 000" + deg + "01.2500'",
       "Latitude 5  7.50000 South, Longitude 0  1.25000 West"},
  };
  LatLong p;  // one object for both: the second decode must replace all of the first
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    p.Decode(NmeaSentence(c.sentence), 1);
    EXPECT_EQ(p.LatitudeText(), c.latitude);
    EXPECT_EQ(p.LongitudeText(), c.longitude);
    EXPECT_EQ(p.PlainEnglish(), c.plain);
  }
}

TEST(LatLong, EqualityToleratesLessThanATenThousandthOfAMinute) {
  auto make = [](const char* text) {
    LatLong p;
    p.Decode(NmeaSentence(text), 1);
    return p;
  };
  const LatLong a = make("$X,4807.03800,N,01131.0000,E*");
  // Values 0.00009 of a minute apart are equal and 0.00012 apart are not. A changed hemisphere
  // letter, or 0.0002 of a longitude minute, also makes the positions differ.
  EXPECT_EQ(a, make("$X,4807.03809,N,01131.0000,E*"));
  EXPECT_NE(a, make("$X,4807.03812,N,01131.0000,E*"));
  EXPECT_NE(a, make("$X,4807.03800,S,01131.0000,E*"));
  EXPECT_NE(a, make("$X,4807.03800,N,01131.0000,W*"));
  EXPECT_NE(a, make("$X,4807.03800,N,01131.0002,E*"));
  EXPECT_EQ(LatLong(), LatLong());
}

TEST(LatLong, SetDegreesRoundTripsThroughTheNmeaText) {
  LatLong p;
  p.SetDegrees(-33.8568, 151.2153);
  // 0.8568° × 60 = 51.408' and 0.2153° × 60 = 12.918', so -33.8568, 151.2153 becomes 3351.4080,S
  // and 15112.9180,E.
  EXPECT_EQ(Encoded(p), "$X,3351.4080,S,15112.9180,E");
  LatLong back;
  back.Decode(NmeaSentence(Encoded(p) + "*"), 1);
  EXPECT_EQ(back, p);
  EXPECT_NEAR(back.LatitudeDegrees(), -33.8568, 1e-9);
}

TEST(LatLong, ImpossibleOrNonNumericFieldsAreNoPosition) {
  struct Case {
    const char* sentence;
    bool latitudeValid;
    bool longitudeValid;
  };
  // Latitude may reach 9000.0000 and longitude 18000.0000, and minutes must stay below 60. A field
  // counts only if it is unsigned digits with at most one point, so "." alone fails while "01131."
  // passes.
  const Case cases[] = {
      {"$X,9000.0000,N,18000.0000,W*", true, true},  // the poles and the date line
      {"$X,9512.0000,N,01131.0000,E*", false, true},
      {"$X,9000.0001,S,01131.0000,E*", false, true},
      {"$X,4807.0380,N,20030.0000,E*", true, false},
      {"$X,4861.0000,N,01160.0000,E*", false, false},  // minutes of 61 and 60
      {"$X,4859.9999,N,01159.9999,E*", true, true},
      {"$X,inf,N,nan,E*", false, false},
      {"$X,1e3,N,0x10,E*", false, false},
      {"$X,-4807.038,N,+01131.0,E*", false, false},
      {"$X,48.07.038,N, 01131.0,E*", false, false},
      {"$X,.,N,01131.,E*", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    LatLong p;
    // Each case starts from a good position, so the checks also show what a failing decode leaves
    // valid.
    ASSERT_TRUE(p.Decode(NmeaSentence("$X,4807.038,N,01131.000,E*"), 1));
    EXPECT_EQ(p.Decode(NmeaSentence(c.sentence), 1), c.latitudeValid && c.longitudeValid);
    EXPECT_EQ(p.IsLatitudeValid(), c.latitudeValid);
    EXPECT_EQ(p.IsLongitudeValid(), c.longitudeValid);
    // What is written back is either a position or an empty field, never "inf" or "nan".
    const std::string text = Encoded(p);
    // These letters catch any inf, nan, exponent or 0x text an invalid field might leave behind.
    EXPECT_EQ(text.find_first_of("aefinx"), std::string::npos) << text;
  }
}

TEST(LatLong, SetDegreesRefusesWhatCannotBeAPosition) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Degrees beyond ±90 or ±180, NaN and infinity all leave the position invalid.
  const double cases[][2] = {{95.2, 10.0}, {10.0, 200.5}, {nan, 10.0}, {10.0, -inf}};
  for (const auto& c : cases) {
    LatLong p;
    p.SetDegrees(c[0], c[1]);
    EXPECT_FALSE(p.IsValid()) << c[0] << " " << c[1];
  }
}

TEST(LatLong, MinutesThatRoundToSixtyCarryIntoTheDegrees) {
  LatLong p;
  // 0.9999999999° is 59.999999994', which rounds to 60.0000 at four decimals and is therefore
  // written as the next whole degree, 4900.0000 and 01200.0000.
  p.SetDegrees(48.9999999999, -11.99999999999);
  EXPECT_EQ(Encoded(p), "$X,4900.0000,N,01200.0000,W");
  LatLong back;
  EXPECT_TRUE(back.Decode(NmeaSentence(Encoded(p) + "*"), 1));
  // So close to the degree that the minutes themselves come out as 60.
  LatLong edge;
  edge.SetDegrees(47.99999999999999, 179.99999999999997);
  ASSERT_TRUE(edge.IsValid());
  // The raw values come out whole, 4800 and 18000, while LatitudeDegrees keeps the value as set
  // rather than one derived from the raw.
  EXPECT_EQ(edge.LatitudeRaw(), 4800.0);
  EXPECT_EQ(edge.LongitudeRaw(), 18000.0);
  EXPECT_EQ(edge.LatitudeDegrees(), 47.99999999999999);
}

}  // namespace
}  // namespace orv
