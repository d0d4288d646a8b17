#pragma once

#include "nav/geo_point.h"

namespace orv {

// Web Mercator with 256-pixel tiles, the projection tile servers and MBTiles files use.
// "World pixels" at zoom z run from (0, 0) at the north-west corner of the world to
// (256 * 2^z, 256 * 2^z) at the south-east one; z may be fractional for the view, tiles
// exist at integer zooms only.

inline constexpr int kMapTileSize = 256;
// The latitude at which the projected world becomes square; beyond it there are no tiles.
inline constexpr double kMapMaxLatitude = 85.05112878;
// Metres per pixel on the equator at zoom 0.
inline constexpr double kMapEquatorMetresPerPixel = 156543.03392;
// Tile indices must fit an int with room for the unwrapped columns of a view.
inline constexpr int kMapMaxTileZoom = 29;

struct WorldPixel {
  double x = 0.0;
  double y = 0.0;
};

// A rectangle in world pixels; left may be negative and right beyond the world's width
// when a view spans the antimeridian.
struct WorldRect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

struct TileXY {
  int x = 0;
  int y = 0;

  friend bool operator==(const TileXY&, const TileXY&) = default;
};

// The tiles covering a rectangle at one zoom. Columns are unwrapped so that drawing tile
// column x at x * 256 world pixels lines up across the antimeridian; fetch the tile at
// WrapTileX(x, zoom). Rows are limited to the world; the range is empty (y_first > y_last)
// when the rectangle lies wholly north or south of it.
struct TileRange {
  int zoom = 0;
  int x_first = 0;
  int x_last = -1;
  int y_first = 0;
  int y_last = -1;

  bool Empty() const { return x_first > x_last || y_first > y_last; }
};

// The world's width (and height) in pixels at a zoom.
double MapWorldSize(double zoom);

double ClipMapLatitude(double latitude);
// Into [-180, 180).
double NormalizeLongitude(double longitude);

// The latitude is clipped first. The longitude is not wrapped: 190 degrees lands east of
// the world's right edge, so a track crossing the antimeridian stays continuous.
WorldPixel LatLonToWorldPixel(const GeoPoint& point, double zoom);
// The inverse; the longitude is not wrapped either.
GeoPoint WorldPixelToLatLon(const WorldPixel& pixel, double zoom);

// The tile holding a position (latitude clipped, longitude wrapped).
TileXY TileAt(const GeoPoint& point, int zoom);
// A column index modulo 2^zoom, into [0, 2^zoom).
int WrapTileX(int x, int zoom);
// MBTiles count rows from the south.
int TmsRow(int y, int zoom);
TileRange TilesCovering(const WorldRect& rect, int zoom);

// Metres on the ground per world pixel at a latitude and (fractional) zoom.
double GroundResolution(double latitude, double zoom);
// The integer zoom whose tiles at that latitude come nearest to the given resolution,
// nearest on a log2 scale, limited to [min_zoom, max_zoom]. A resolution that is not a
// positive number gives max_zoom.
int ZoomForResolution(double metres_per_pixel, double latitude, int min_zoom, int max_zoom);

}  // namespace orv
