#include "app/map_tile_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

#include "app/map_projection.h"

namespace orv {
namespace {

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

using TileSet = std::set<std::tuple<int, int, int>>;  // (z, x, y)

TileSet AsSet(const std::vector<TileKey>& tiles) {
  TileSet set;
  for (const TileKey& key : tiles) set.insert({key.z, key.x, key.y});
  return set;
}

// Sorted by z, y, x with no tile twice.
bool IsPlanOrder(const std::vector<TileKey>& tiles) {
  return std::adjacent_find(tiles.begin(), tiles.end(), [](const TileKey& a, const TileKey& b) {
           return std::tie(a.z, a.y, a.x) >= std::tie(b.z, b.y, b.x);
         }) == tiles.end();
}

TEST(MapTilePlanTest, BoxCounts) {
  struct Case {
    const char* legend;
    GeoBox box;  // south, west, north, east
    int from;
    int to;
    std::int64_t count;
  };
  const Case cases[] = {
      {"one tile at zoom 0", {-10, -10, 10, 10}, 0, 0, 1},
      {"the world, zooms 0 to 2", {-kMapMaxLatitude, -180, kMapMaxLatitude, 180}, 0, 2, 21},
      {"the poles clip to the world", {-90, -180, 90, 180}, 0, 2, 21},
      {"the world, zooms 0 to 8", {-90, -180, 90, 180}, 0, 8, 87381},
      // Two columns (the last and the first) and two rows at zooms 1 and 2.
      {"across the antimeridian", {-10, 170, 10, -170}, 0, 2, 1 + 4 + 4},
      {"the same longitudes the other way round", {-10, -170, 10, 170}, 2, 2, 4 * 2},
      {"a point takes its tile", {47.3769, 8.5417, 47.3769, 8.5417}, 15, 15, 1},
      // At zoom 2 column 2 starts at 0 E and column 3 at 90 E.
      {"the east edge on a tile edge takes no more", {1, 0, 10, 90}, 2, 2, 1},
      {"just past it does", {1, 0, 10, 90.001}, 2, 2, 2},
      {"south north of north", {10, 0, 1, 90}, 0, 5, 0},
      {"zooms the wrong way round", {1, 0, 10, 90}, 5, 4, 0},
      {"zooms beyond the grid are dropped", {1, 0, 10, 90}, -3, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(CountTilesForBox(c.box, c.from, c.to), c.count);
    const std::vector<TileKey> tiles = TilesForBox(c.box, c.from, c.to, kNoLimit);
    EXPECT_EQ(static_cast<std::int64_t>(tiles.size()), c.count);
    EXPECT_TRUE(IsPlanOrder(tiles));
  }
}

TEST(MapTilePlanTest, BoxCountMatchesTheTilesOfItsCorners) {
  const GeoBox boxes[] = {
      {47.36, 8.50, 47.40, 8.58},    // a town
      {-34.0, 150.9, -33.7, 151.3},  // south and east
      {64.0, -22.1, 64.2, -21.7},    // far north
      {-0.01, -0.01, 0.01, 0.01},    // on both zero lines
      {-54.9, -68.5, -54.7, -68.1},  // far south and west
  };
  for (const GeoBox& box : boxes) {
    for (int z = 0; z <= 18; ++z) {
      SCOPED_TRACE(testing::Message() << box.south << ", " << box.west << " z" << z);
      const TileXY north_west = TileAt({box.north, box.west}, z);
      const TileXY south_east = TileAt({box.south, box.east}, z);
      const std::int64_t expected =
          std::int64_t{south_east.x - north_west.x + 1} * (south_east.y - north_west.y + 1);
      EXPECT_EQ(CountTilesForBox(box, z, z), expected);
    }
  }
}

TEST(MapTilePlanTest, BoxListAcrossTheAntimeridian) {
  const std::vector<TileKey> tiles = TilesForBox({-10, 170, 10, -170}, 1, 1);
  const std::vector<TileKey> expected = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
  EXPECT_EQ(tiles, expected);
  // At zoom 3 the box takes the last and the first column, not the six between.
  EXPECT_EQ(AsSet(TilesForBox({-10, 170, 10, -170}, 3, 3)),
            (TileSet{{3, 0, 3}, {3, 7, 3}, {3, 0, 4}, {3, 7, 4}}));
}

TEST(MapTilePlanTest, ListsOverTheLimitAreEmpty) {
  const GeoBox world{-90, -180, 90, 180};
  EXPECT_EQ(CountTilesForBox(world, 0, 8), 87381);
  EXPECT_TRUE(TilesForBox(world, 0, 8).empty());
  EXPECT_EQ(TilesForBox(world, 0, 6).size(), 5461u);
  EXPECT_TRUE(TilesForBox(world, 0, 6, 5460).empty());

  // About 4,000 km of road, 5 km either side.
  const std::vector<GeoPoint> route = {{0.0, 0.0}, {25.0, 30.0}};
  EXPECT_GT(CountTilesForCorridor(route, 5000.0, 0, 16), kOfflineTileLimit);
  EXPECT_TRUE(TilesForCorridor(route, 5000.0, 0, 16).empty());
  EXPECT_GT(CountTilesForCorridor(route, 5000.0, 0, 16, 50), 50);
  const std::int64_t fitting = CountTilesForCorridor(route, 5000.0, 0, 11, kNoLimit);
  EXPECT_EQ(static_cast<std::int64_t>(TilesForCorridor(route, 5000.0, 0, 11, kNoLimit).size()),
            fitting);
  EXPECT_TRUE(TilesForCorridor(route, 5000.0, 0, 11, fitting - 1).empty());
}

TEST(MapTilePlanTest, CorridorAlongAParallelIsTheBoxOfItsStrip) {
  // A leg along a parallel from the middle of one zoom-14 tile to the middle of another
  // 40 columns east, 3 world pixels south of a row edge: its 50-metre corridor (7.6
  // pixels at zoom 14) takes two rows there, and its ends stay far from any column edge
  // at every zoom from 10 to 14.
  constexpr int kZ = 14;
  constexpr double kHalfWidth = 50.0;
  const double y = 5731.0 * kMapTileSize + 3.0;
  const double x0 = 8600.5 * kMapTileSize;
  const double x1 = 8640.5 * kMapTileSize;
  const GeoPoint west = WorldPixelToLatLon({x0, y}, kZ);
  const GeoPoint east = WorldPixelToLatLon({x1, y}, kZ);
  const double d = kHalfWidth / GroundResolution(west.latitude, kZ);
  const GeoPoint north_west = WorldPixelToLatLon({x0 - d, y - d}, kZ);
  const GeoPoint south_east = WorldPixelToLatLon({x1 + d, y + d}, kZ);
  const GeoBox strip{south_east.latitude, north_west.longitude, north_west.latitude,
                     south_east.longitude};

  const std::vector<TileKey> corridor = TilesForCorridor({west, east}, kHalfWidth, 10, kZ);
  EXPECT_EQ(corridor, TilesForBox(strip, 10, kZ));
  EXPECT_TRUE(IsPlanOrder(corridor));
  EXPECT_EQ(CountTilesForCorridor({west, east}, kHalfWidth, 10, kZ),
            static_cast<std::int64_t>(corridor.size()));
  const TileSet set = AsSet(corridor);
  EXPECT_TRUE(set.contains({kZ, 8600, 5730}));
  EXPECT_TRUE(set.contains({kZ, 8640, 5731}));
  EXPECT_FALSE(set.contains({kZ, 8641, 5731}));
  EXPECT_FALSE(set.contains({kZ, 8620, 5732}));

  // Back along the same road, and once more, adds nothing.
  EXPECT_EQ(TilesForCorridor({west, east, west, east}, kHalfWidth, 10, kZ), corridor);
}

TEST(MapTilePlanTest, CorridorKnownTiles) {
  struct Case {
    const char* legend;
    std::vector<GeoPoint> route;
    double half_width;
    int zoom;
    TileSet tiles;
  };
  const Case cases[] = {
      {"a leg inside one tile", {{40, -100}, {40, -80}}, 100e3, 1, {{1, 0, 0}}},
      {"a leg over the corner of four tiles takes all of them",
       {{10, -10}, {-10, 10}},
       10e3,
       1,
       {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}}},
      // 0.05 degrees is 5.5 km north of the equator, the edge of rows 3 and 4 at zoom 3.
      {"narrower than the way to the next row", {{0.05, 10}, {0.05, 20}}, 1000.0, 3, {{3, 4, 3}}},
      {"wider than the way to the next row",
       {{0.05, 10}, {0.05, 20}},
       10e3,
       3,
       {{3, 4, 3}, {3, 4, 4}}},
      {"the short way across the antimeridian",
       {{0.5, 179.9}, {0.5, -179.9}},
       1000.0,
       2,
       {{2, 3, 1}, {2, 0, 1}}},
      {"one point is a disc around it", {{0.05, 22.4}}, 10e3, 3, {{3, 4, 3}, {3, 4, 4}}},
      {"no route, no tiles", {}, 10e3, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::vector<TileKey> tiles = TilesForCorridor(c.route, c.half_width, c.zoom, c.zoom);
    EXPECT_EQ(AsSet(tiles), c.tiles);
    EXPECT_TRUE(IsPlanOrder(tiles));
  }
}

// The corridor against a sampled leg: every tile the samples come within the width of is
// in it, and none that lies farther than the width plus the sampling step.
TEST(MapTilePlanTest, CorridorAgreesWithASampledLeg) {
  struct Case {
    GeoPoint from;
    GeoPoint to;
    double half_width;
  };
  const Case cases[] = {
      {{47.30, 8.40}, {47.65, 9.30}, 0.0},      {{47.30, 8.40}, {47.65, 9.30}, 3000.0},
      {{47.65, 8.40}, {47.30, 8.45}, 1500.0},   {{-33.9, 151.0}, {-33.6, 150.2}, 800.0},
      {{60.10, 10.00}, {60.40, 10.00}, 2500.0}, {{0.2, -0.3}, {-0.2, 0.4}, 5000.0},
  };
  constexpr int kZ = 12;
  constexpr int kSamples = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from.latitude << ", " << c.from.longitude << " w " << c.half_width);
    const WorldPixel a = LatLonToWorldPixel(c.from, kZ);
    const WorldPixel b = LatLonToWorldPixel(c.to, kZ);
    // Within half a degree of latitude the width is taken at the poleward end.
    const double pole = std::max(std::abs(c.from.latitude), std::abs(c.to.latitude));
    const double d = c.half_width / GroundResolution(pole, kZ);
    const double step = std::hypot(b.x - a.x, b.y - a.y) / kSamples;
    const auto sampled_distance = [&](int x, int y) {
      double best = std::numeric_limits<double>::infinity();
      for (int i = 0; i <= kSamples; ++i) {
        const double t = static_cast<double>(i) / kSamples;
        const double px = a.x + t * (b.x - a.x);
        const double py = a.y + t * (b.y - a.y);
        const double dx = std::max({x * 256.0 - px, 0.0, px - (x + 1) * 256.0});
        const double dy = std::max({y * 256.0 - py, 0.0, py - (y + 1) * 256.0});
        best = std::min(best, std::hypot(dx, dy));
      }
      return best;
    };
    const TileSet corridor = AsSet(TilesForCorridor({c.from, c.to}, c.half_width, kZ, kZ));
    const int x_first = static_cast<int>(std::floor((std::min(a.x, b.x) - d) / 256.0)) - 1;
    const int x_last = static_cast<int>(std::floor((std::max(a.x, b.x) + d) / 256.0)) + 1;
    const int y_first = static_cast<int>(std::floor((std::min(a.y, b.y) - d) / 256.0)) - 1;
    const int y_last = static_cast<int>(std::floor((std::max(a.y, b.y) + d) / 256.0)) + 1;
    int near = 0;
    for (int y = y_first; y <= y_last; ++y) {
      for (int x = x_first; x <= x_last; ++x) {
        const double distance = sampled_distance(x, y);
        const bool listed = corridor.contains({kZ, x, y});
        if (distance <= d) {
          ++near;
          EXPECT_TRUE(listed) << x << "/" << y << " at " << distance << " of " << d;
        } else if (distance > d + step) {
          EXPECT_FALSE(listed) << x << "/" << y << " at " << distance << " of " << d;
        }
      }
    }
    EXPECT_GT(near, 3);
  }
}

}  // namespace
}  // namespace orv
