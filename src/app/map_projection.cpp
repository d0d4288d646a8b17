#include "app/map_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Zoom levels outside the tile range would overflow the int tile indices.
int ClampTileZoom(int zoom) {
  return std::clamp(zoom, 0, kMapMaxTileZoom);
}

// floor() into an int, saturated: a view rectangle can reach far off the world.
int FloorIndex(double value, int low, int high) {
  if (std::isnan(value)) return low;
  const double floored = std::floor(value);
  if (floored <= low) return low;
  if (floored >= high) return high;
  return static_cast<int>(floored);
}

}  // namespace

double MapWorldSize(double zoom) {
  return kMapTileSize * std::exp2(zoom);
}

double ClipMapLatitude(double latitude) {
  return std::clamp(latitude, -kMapMaxLatitude, kMapMaxLatitude);
}

double NormalizeLongitude(double longitude) {
  double wrapped = std::fmod(longitude + 180.0, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  return wrapped - 180.0;
}

WorldPixel LatLonToWorldPixel(const GeoPoint& point, double zoom) {
  const double size = MapWorldSize(zoom);
  const double phi = ClipMapLatitude(point.latitude) * kDegToRad;
  // asinh(tan phi) is ln(tan phi + sec phi) without the cancellation near the equator.
  const double mercator_y = std::asinh(std::tan(phi));
  return {(point.longitude + 180.0) / 360.0 * size,
          (1.0 - mercator_y / std::numbers::pi) / 2.0 * size};
}

GeoPoint WorldPixelToLatLon(const WorldPixel& pixel, double zoom) {
  const double size = MapWorldSize(zoom);
  const double mercator_y = std::numbers::pi * (1.0 - 2.0 * pixel.y / size);
  return {std::atan(std::sinh(mercator_y)) * kRadToDeg, pixel.x / size * 360.0 - 180.0};
}

TileXY TileAt(const GeoPoint& point, int zoom) {
  const int z = ClampTileZoom(zoom);
  const int n = 1 << z;
  const WorldPixel pixel =
      LatLonToWorldPixel({point.latitude, NormalizeLongitude(point.longitude)}, z);
  // The clipped south edge lands exactly on row n; it belongs to the last row.
  return {WrapTileX(FloorIndex(pixel.x / kMapTileSize, 0, n), z),
          FloorIndex(pixel.y / kMapTileSize, 0, n - 1)};
}

int WrapTileX(int x, int zoom) {
  const int n = 1 << ClampTileZoom(zoom);
  const int wrapped = x % n;
  return wrapped < 0 ? wrapped + n : wrapped;
}

int TmsRow(int y, int zoom) {
  return (1 << ClampTileZoom(zoom)) - 1 - y;
}

TileRange TilesCovering(const WorldRect& rect, int zoom) {
  const int z = ClampTileZoom(zoom);
  const int n = 1 << z;
  TileRange range;
  range.zoom = z;
  if (!(rect.right > rect.left) || !(rect.bottom > rect.top)) return range;
  // Columns are unwrapped, but a view wider than the world needs no more than the world
  // again on each side.
  const double tile = kMapTileSize;
  range.x_first = FloorIndex(rect.left / tile, -n, 2 * n - 1);
  range.x_last = FloorIndex(std::nextafter(rect.right, rect.left) / tile, -n, 2 * n - 1);
  // An edge exactly on a tile boundary does not pull in the next tile: the right and
  // bottom edges are exclusive.
  if (rect.bottom <= 0.0 || rect.top >= n * tile) {
    range.y_first = 0;
    range.y_last = -1;
    return range;
  }
  range.y_first = FloorIndex(rect.top / tile, 0, n - 1);
  range.y_last = FloorIndex(std::nextafter(rect.bottom, rect.top) / tile, 0, n - 1);
  return range;
}

double GroundResolution(double latitude, double zoom) {
  return kMapEquatorMetresPerPixel * std::cos(ClipMapLatitude(latitude) * kDegToRad) /
         std::exp2(zoom);
}

int ZoomForResolution(double metres_per_pixel, double latitude, int min_zoom, int max_zoom) {
  if (max_zoom < min_zoom) max_zoom = min_zoom;
  if (!(metres_per_pixel > 0.0)) return max_zoom;
  const double zoom = std::log2(GroundResolution(latitude, 0.0) / metres_per_pixel);
  if (zoom <= min_zoom) return min_zoom;
  if (zoom >= max_zoom) return max_zoom;
  return static_cast<int>(std::lround(zoom));
}

}  // namespace orv
