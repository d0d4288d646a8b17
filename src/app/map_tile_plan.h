#pragma once

#include <cstdint>
#include <vector>

#include "app/map_view_state.h"
#include "nav/geo_point.h"
#include "platform/tile_source.h"

// Which tiles to store so that a map works offline: those of an area or of a corridor
// along a route, over a range of zooms. Every list is sorted by z, then y, then x, with
// each tile once. Zooms are limited to [0, kMapMaxTileZoom]; a range whose first zoom lies
// beyond its last holds nothing.
namespace orv {

// The most tiles one offline save takes unless the user raises it: a town at street level
// (zooms 10 to 17 for a few kilometres) stays well under it, a country does not.
inline constexpr std::int64_t kOfflineTileLimit = 10000;

// The number of tiles covering a box, without listing them. The box's west and north edges
// belong to it, its east and south edges do not (a box ending exactly on a tile's edge does
// not take the next tile); a box of no width or height still takes the tiles it touches.
// West > east means the box spans the antimeridian. Latitudes are clipped to the projected
// world; a box whose south lies north of its north covers nothing.
std::int64_t CountTilesForBox(const GeoBox& box, int zoomFrom, int zoomTo);

// The tiles CountTilesForBox counts; empty when there are more than `maxTiles`.
std::vector<TileKey> TilesForBox(const GeoBox& box, int zoomFrom, int zoomTo,
                                 std::int64_t maxTiles = kOfflineTileLimit);

// The tiles whose squares come within `halfWidthMetres` of a route's legs (or of its one
// point). Each leg is the straight line between its points on the projected map, taken the
// short way across the antimeridian; the width is converted at the leg's latitude nearest
// a pole, so the corridor is never narrower than asked. A negative width counts as 0.
// Empty when there are more than `maxTiles`.
std::vector<TileKey> TilesForCorridor(const std::vector<GeoPoint>& route, double halfWidthMetres,
                                      int zoomFrom, int zoomTo,
                                      std::int64_t maxTiles = kOfflineTileLimit);

// The number of tiles TilesForCorridor lists. Counting stops once it passes `stopAbove`
// (a wide corridor at a deep zoom takes millions of tiles): the result is then some
// number above it.
std::int64_t CountTilesForCorridor(const std::vector<GeoPoint>& route, double halfWidthMetres,
                                   int zoomFrom, int zoomTo,
                                   std::int64_t stopAbove = kOfflineTileLimit);

}  // namespace orv
