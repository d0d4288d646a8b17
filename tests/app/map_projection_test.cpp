#include "app/map_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nav/geodesy.h"

namespace orv {
namespace {

constexpr double kMetresPerNauticalMile = 1852.0;

TEST(MapProjectionTest, TileAtKnownPositions) {
  struct Case {
    const char* legend;
    double lat;
    double lon;
    int zoom;
    TileXY tile;
  };
  const Case cases[] = {
      {"the whole world", 0.0, 0.0, 0, {0, 0}},
      {"null island, zoom 1", 0.0, 0.0, 1, {1, 1}},
      {"Zurich", 47.3769, 8.5417, 15, {17161, 11474}},
      {"west edge on the equator", 0.0, -180.0, 2, {0, 2}},
      {"ninety east", 0.0, 90.0, 2, {3, 2}},
      // The first row boundary at zoom 2 lies at 66.5133 degrees, not at 45: a
      // linear latitude scale would put both of these in row 1.
      {"just north of the z2 row boundary", 66.6, 0.0, 2, {2, 0}},
      {"just south of the z2 row boundary", 66.4, 0.0, 2, {2, 1}},
      {"north-west corner", kMapMaxLatitude, -180.0, 3, {0, 0}},
      {"south-east corner", -kMapMaxLatitude, 179.9999, 3, {7, 7}},
      {"the north pole clips to the top row", 90.0, 10.0, 4, {8, 0}},
      {"the south pole clips to the bottom row", -90.0, 10.0, 4, {8, 15}},
      {"180 east is the antimeridian, column 0", 10.0, 180.0, 3, {0, 3}},
      {"longitude beyond 180 wraps", 0.0, 190.0, 1, {0, 1}},
      {"longitude below -180 wraps", 0.0, -190.0, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(TileAt({c.lat, c.lon}, c.zoom), c.tile);
  }
}

TEST(MapProjectionTest, WorldPixelsAndPolesClip) {
  for (const double zoom : {0.0, 1.0, 7.5, 18.0}) {
    SCOPED_TRACE(zoom);
    const double size = MapWorldSize(zoom);
    EXPECT_DOUBLE_EQ(size, 256.0 * std::exp2(zoom));
    const WorldPixel middle = LatLonToWorldPixel({0.0, 0.0}, zoom);
    EXPECT_NEAR(middle.x, size / 2.0, 1e-9 * size);
    EXPECT_NEAR(middle.y, size / 2.0, 1e-9 * size);
    // At the clipping latitude the world is square: its top and bottom edges.
    EXPECT_NEAR(LatLonToWorldPixel({kMapMaxLatitude, 0.0}, zoom).y, 0.0, 1e-7 * size);
    EXPECT_NEAR(LatLonToWorldPixel({-kMapMaxLatitude, 0.0}, zoom).y, size, 1e-7 * size);
    // Beyond it positions stay on the edge instead of running off to infinity.
    for (const double pole_lat : {86.0, 90.0, 1e6}) {
      EXPECT_EQ(LatLonToWorldPixel({pole_lat, 0.0}, zoom).y,
                LatLonToWorldPixel({kMapMaxLatitude, 0.0}, zoom).y);
      EXPECT_EQ(LatLonToWorldPixel({-pole_lat, 0.0}, zoom).y,
                LatLonToWorldPixel({-kMapMaxLatitude, 0.0}, zoom).y);
    }
    // Longitudes are not wrapped, so a track crossing the antimeridian stays continuous.
    EXPECT_NEAR(LatLonToWorldPixel({0.0, 190.0}, zoom).x, size * 370.0 / 360.0, 1e-9 * size);
  }
}

TEST(MapProjectionTest, RoundTripWithinANanodegree) {
  const GeoPoint points[] = {{0.0, 0.0},          {47.3769, 8.5417},   {-33.8688, 151.2093},
                             {85.0, -179.99999},  {-85.0, 179.99999},  {1e-7, -1e-7},
                             {64.1466, -21.9426}, {-54.8019, -68.303}, {kMapMaxLatitude, 0.0}};
  for (const double zoom : {0.0, 3.0, 12.3, 19.0, 22.0}) {
    for (const GeoPoint& point : points) {
      SCOPED_TRACE(testing::Message() << point.latitude << ", " << point.longitude << " z" << zoom);
      const GeoPoint back = WorldPixelToLatLon(LatLonToWorldPixel(point, zoom), zoom);
      EXPECT_NEAR(back.latitude, point.latitude, 1e-9);
      EXPECT_NEAR(back.longitude, point.longitude, 1e-9);
    }
  }
}

TEST(MapProjectionTest, LongitudeNormalisation) {
  EXPECT_DOUBLE_EQ(NormalizeLongitude(0.0), 0.0);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(180.0), -180.0);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(-180.0), -180.0);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(190.0), -170.0);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(-190.0), 170.0);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(725.5), 5.5);
}

TEST(MapProjectionTest, TileRowsAndColumnWrap) {
  EXPECT_EQ(TmsRow(0, 0), 0);
  EXPECT_EQ(TmsRow(0, 3), 7);
  EXPECT_EQ(TmsRow(7, 3), 0);
  EXPECT_EQ(TmsRow(11474, 15), 21293);  // Zurich's row counted from the south

  EXPECT_EQ(WrapTileX(5, 3), 5);
  EXPECT_EQ(WrapTileX(8, 3), 0);
  EXPECT_EQ(WrapTileX(-1, 3), 7);
  EXPECT_EQ(WrapTileX(-9, 3), 7);
  EXPECT_EQ(WrapTileX(17, 4), 1);
  EXPECT_EQ(WrapTileX(3, 0), 0);
}

TEST(MapProjectionTest, TilesCoveringAViewRectangle) {
  struct Case {
    const char* legend;
    WorldRect rect;
    int zoom;
    int x_first, x_last, y_first, y_last;
  };
  const Case cases[] = {
      {"inside one tile", {10, 20, 30, 40}, 3, 0, 0, 0, 0},
      {"spanning tiles", {300, 500, 1100, 700}, 3, 1, 4, 1, 2},
      // Right and bottom edges on a tile boundary do not pull in the next tile.
      {"exact tile edges", {256, 256, 768, 512}, 3, 1, 2, 1, 1},
      {"across the antimeridian west", {-300, 100, 200, 300}, 3, -2, 0, 0, 1},
      {"across the antimeridian east", {1900, 100, 2300, 300}, 3, 7, 8, 0, 1},
      {"rows clipped to the world", {0, -500, 100, 3000}, 3, 0, 0, 0, 7},
      // A huge view at zoom 0 needs the world at most once again on each side.
      {"wider than the world", {-5000, -5000, 5000, 5000}, 0, -1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const TileRange range = TilesCovering(c.rect, c.zoom);
    EXPECT_EQ(range.zoom, c.zoom);
    EXPECT_FALSE(range.Empty());
    EXPECT_EQ(range.x_first, c.x_first);
    EXPECT_EQ(range.x_last, c.x_last);
    EXPECT_EQ(range.y_first, c.y_first);
    EXPECT_EQ(range.y_last, c.y_last);
  }

  EXPECT_TRUE(TilesCovering({0, -600, 100, -10}, 3).Empty()) << "wholly north of the world";
  EXPECT_TRUE(TilesCovering({0, 2048, 100, 2100}, 3).Empty()) << "wholly south of the world";
  EXPECT_TRUE(TilesCovering({100, 100, 100, 200}, 3).Empty()) << "no width";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(TilesCovering({nan, 0, 100, 100}, 3).Empty());
}

// The resolution formula against the program's own ellipsoidal distance: 100 pixels along
// the parallel. The sphere of Web Mercator differs from the ellipsoid by up to a third of a
// per cent, so this allows half a per cent.
TEST(MapProjectionTest, GroundResolutionMatchesGeodesy) {
  EXPECT_DOUBLE_EQ(GroundResolution(0.0, 0.0), 156543.03392);
  EXPECT_NEAR(GroundResolution(60.0, 1.0), 39135.75848, 1e-6);
  EXPECT_DOUBLE_EQ(GroundResolution(90.0, 5.0), GroundResolution(kMapMaxLatitude, 5.0));

  for (const double lat : {0.0, 23.5, 47.3769, 60.0, 78.0, -41.3}) {
    for (const double zoom : {4.0, 11.5, 17.0}) {
      SCOPED_TRACE(testing::Message() << "lat " << lat << " z" << zoom);
      const WorldPixel at = LatLonToWorldPixel({lat, 8.5}, zoom);
      const GeoPoint left = WorldPixelToLatLon({at.x - 50.0, at.y}, zoom);
      const GeoPoint right = WorldPixelToLatLon({at.x + 50.0, at.y}, zoom);
      const double metres =
          GeoDistance(left.latitude, left.longitude, right.latitude, right.longitude) *
          kMetresPerNauticalMile;
      EXPECT_NEAR(GroundResolution(lat, zoom) * 100.0 / metres, 1.0, 0.005);
    }
  }
}

TEST(MapProjectionTest, ZoomForResolution) {
  const double z15_equator = GroundResolution(0.0, 15.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* legend;
    double metres_per_pixel;
    double lat;
    int min_zoom;
    int max_zoom;
    int zoom;
  };
  const Case cases[] = {
      {"exact", z15_equator, 0.0, 0, 19, 15},
      {"just under half a level coarser", z15_equator * 1.40, 0.0, 0, 19, 15},
      {"just over half a level coarser", z15_equator * 1.42, 0.0, 0, 19, 14},
      {"just under half a level finer", z15_equator / 1.40, 0.0, 0, 19, 15},
      {"just over half a level finer", z15_equator / 1.42, 0.0, 0, 19, 16},
      // Tiles at 60 degrees are twice as detailed as on the equator.
      {"latitude counts", z15_equator / 2.0, 60.0, 0, 19, 15},
      {"clamped to the deepest", 0.001, 0.0, 0, 19, 19},
      {"clamped to the shallowest", 1e9, 0.0, 3, 19, 3},
      {"zero resolution", 0.0, 0.0, 0, 18, 18},
      {"not a number", nan, 0.0, 0, 18, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(ZoomForResolution(c.metres_per_pixel, c.lat, c.min_zoom, c.max_zoom), c.zoom);
  }
}

}  // namespace
}  // namespace orv
