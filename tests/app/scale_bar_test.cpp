/*
 * Checks MakeScaleBar, which picks a round length in the chosen units that fits the room given in
 * pixels and returns its label, length in metres and length in pixels. Fixed cases check the round
 * lengths, the labels and the switch from feet to miles. A sweep over scales checks that the bar
 * fits its room, fills at least 40 % of it and never shrinks as the scale grows. Scales or rooms
 * that are not usable give an empty bar. A last test lays the bar on the map projection and
 * measures it with the geodesy distance.
 */
#include "app/scale_bar.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/map_projection.h"
#include "nav/geodesy.h"

namespace orv {
namespace {

// Exact conversion factors, used to state the expected metres of feet and mile labels.
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerMile = 1609.344;
constexpr double kMetresPerNauticalMile = 1852.0;

TEST(ScaleBarTest, RoundLengthsAndLabels) {
  struct Case {
    double metres_per_pixel;
    DistanceUnits units;
    double max_pixels;
    const char* label;
    double metres;
  };
  // Example: 4 m/px with 150 px of room allows 600 m; the largest round length not above that is
  // 500 m, drawn as 125 px. With 25 m/px and 100 px, 2500 m of room gives 2 km, 80 px.
  const Case cases[] = {
      {1.0, DistanceUnits::kKilometers, 150, "100 m", 100.0},
      // A room of exactly a round length takes it, rounding error or not.
      {1.0, DistanceUnits::kKilometers, 200, "200 m", 200.0},
      {0.1, DistanceUnits::kKilometers, 3000, "200 m", 200.0},
      // 61 px of 1000/61 m multiply out to a hair under 1000 m in doubles.
      {1000.0 / 61, DistanceUnits::kKilometers, 61, "1 km", 1000.0},
      {500.0 / 61, DistanceUnits::kKilometers, 61, "500 m", 500.0},
      {4.0, DistanceUnits::kKilometers, 150, "500 m", 500.0},
      {9.0, DistanceUnits::kKilometers, 110, "500 m", 500.0},
      {10.0, DistanceUnits::kKilometers, 150, "1 km", 1000.0},
      {25.0, DistanceUnits::kKilometers, 100, "2 km", 2000.0},
      {1000.0, DistanceUnits::kKilometers, 120, "100 km", 100000.0},
      {0.01, DistanceUnits::kKilometers, 80, "0.5 m", 0.5},
      {3.0, DistanceUnits::kStatuteMiles, 150, "1000 ft", 1000 * kMetresPerFoot},
      {5.0, DistanceUnits::kStatuteMiles, 150, "2000 ft", 2000 * kMetresPerFoot},
      {6.0, DistanceUnits::kStatuteMiles, 150, "0.5 mi", 0.5 * kMetresPerMile},
      {12.0, DistanceUnits::kStatuteMiles, 150, "1 mi", kMetresPerMile},
      {50.0, DistanceUnits::kStatuteMiles, 150, "2 mi", 2 * kMetresPerMile},
      {1.0, DistanceUnits::kStatuteMiles, 100, "200 ft", 200 * kMetresPerFoot},
      // 0.486 nmi of room: still feet.
      {6.0, DistanceUnits::kNauticalMiles, 150, "2000 ft", 2000 * kMetresPerFoot},
      {7.0, DistanceUnits::kNauticalMiles, 150, "0.5 nmi", 0.5 * kMetresPerNauticalMile},
      {13.0, DistanceUnits::kNauticalMiles, 150, "1 nmi", kMetresPerNauticalMile},
      {100.0, DistanceUnits::kNauticalMiles, 150, "5 nmi", 5 * kMetresPerNauticalMile},
      {2000.0, DistanceUnits::kNauticalMiles, 150, "100 nmi", 100 * kMetresPerNauticalMile},
      {0.001, DistanceUnits::kNauticalMiles, 100, "0.2 ft", 0.2 * kMetresPerFoot},
      // A damaged units setting shows the default, nautical miles.
      {13.0, static_cast<DistanceUnits>(7), 150, "1 nmi", kMetresPerNauticalMile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.label << " at " << c.metres_per_pixel << " m/px");
    const ScaleBar bar = MakeScaleBar(c.metres_per_pixel, c.units, c.max_pixels);
    EXPECT_EQ(bar.label, c.label);
    // Relative tolerance, so 0.2 ft and 100 nmi are held to the same precision.
    EXPECT_NEAR(bar.metres, c.metres, 1e-6 * c.metres);
    // The pixel length must be the metres divided by the scale, within a millionth of the room.
    EXPECT_NEAR(bar.pixels, c.metres / c.metres_per_pixel, 1e-6 * c.max_pixels);
    EXPECT_FALSE(bar.Empty());
  }
}

// Sweeping the scale: the bar never overflows its room, never shrinks below 40 % of it (the
// widest gap of the 1-2-5 ladder), and grows with the scale, across every unit switch.
TEST(ScaleBarTest, SweepStaysInRoomAndGrowsWithScale) {
  // Within each unit the scale grows by 7 % a step from 0.05 to 50000 m/px. previous_metres starts
  // again at zero for each unit.
  for (const DistanceUnits units :
       {DistanceUnits::kKilometers, DistanceUnits::kStatuteMiles, DistanceUnits::kNauticalMiles}) {
    SCOPED_TRACE(static_cast<int>(units));
    double previous_metres = 0.0;
    for (double mpp = 0.05; mpp < 50000.0; mpp *= 1.07) {
      SCOPED_TRACE(mpp);
      const ScaleBar bar = MakeScaleBar(mpp, units, 120.0);
      EXPECT_LE(bar.pixels, 120.0);
      // On a 1-2-5 ladder the widest gap is from 2 to 5, so a room just short of 5 takes 2, which
      // is 40 %; the epsilon absorbs rounding.
      EXPECT_GE(bar.pixels, 0.4 * 120.0 - 1e-9);
      EXPECT_GE(bar.metres, previous_metres);
      previous_metres = bar.metres;
    }
  }
}

// Zero, negative, NaN and infinite scales, and zero, negative and NaN rooms, must each give an
// empty bar with an empty label.
TEST(ScaleBarTest, NoBarWithoutAScaleOrRoom) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double metres_per_pixel;
    double max_pixels;
  } cases[] = {{0.0, 100}, {-3.0, 100}, {nan, 100}, {inf, 100}, {1.0, 0}, {1.0, -5}, {1.0, nan}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.metres_per_pixel << " m/px, " << c.max_pixels << " px");
    const ScaleBar bar = MakeScaleBar(c.metres_per_pixel, DistanceUnits::kKilometers, c.max_pixels);
    EXPECT_TRUE(bar.Empty());
    EXPECT_EQ(bar.label, "");
  }
}

// The bar laid on the map: its two ends along the centre's parallel, measured with the
// program's ellipsoidal distance, are as far apart as the bar says.
TEST(ScaleBarTest, BarLengthMatchesGeodesyOnTheMap) {
  for (const DistanceUnits units :
       {DistanceUnits::kKilometers, DistanceUnits::kStatuteMiles, DistanceUnits::kNauticalMiles}) {
    for (const double lat : {0.0, 30.0, 47.3769, 60.0, 75.0, -52.0}) {
      for (const double zoom : {5.0, 9.5, 14.0, 18.0}) {
        SCOPED_TRACE(testing::Message()
                     << "units " << static_cast<int>(units) << " lat " << lat << " z" << zoom);
        // GroundResolution gives the metres per pixel at this latitude and zoom, so the bar is
        // built for the scale the map actually shows there.
        const ScaleBar bar = MakeScaleBar(GroundResolution(lat, zoom), units, 150.0);
        ASSERT_FALSE(bar.Empty());
        const WorldPixel centre = LatLonToWorldPixel({lat, 8.5417}, zoom);
        // Both ends lie on the centre's pixel row, half a bar either side, so they share one
        // parallel.
        const GeoPoint west = WorldPixelToLatLon({centre.x - bar.pixels / 2.0, centre.y}, zoom);
        const GeoPoint east = WorldPixelToLatLon({centre.x + bar.pixels / 2.0, centre.y}, zoom);
        // GeoDistance is multiplied by the metres in a nautical mile to compare it with
        // bar.metres.
        const double ground =
            GeoDistance(west.latitude, west.longitude, east.latitude, east.longitude) *
            kMetresPerNauticalMile;
        // The bar's metres and the measured ground distance must agree to within half a per cent.
        EXPECT_NEAR(bar.metres / ground, 1.0, 0.005);
      }
    }
  }
}

}  // namespace
}  // namespace orv
