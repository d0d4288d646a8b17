#include "app/map_tile_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "app/map_projection.h"

namespace orv {
namespace {

constexpr double kTile = kMapTileSize;
// Beyond half the equator a corridor covers the world anyway; the cap keeps the world
// pixel arithmetic finite.
constexpr double kMaxHalfWidthMetres = 2.0e7;
// A long leg is cut where its latitude changes by this much, so the width converted at
// each piece's poleward end is never much wider than asked.
constexpr double kPieceLatitudeDegrees = 0.5;
constexpr int kMaxPiecesPerLeg = 400;
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

struct ZoomRange {
  int from = 0;
  int to = -1;
};

ZoomRange ClampZooms(int zoomFrom, int zoomTo) {
  return {std::max(zoomFrom, 0), std::min(zoomTo, kMapMaxTileZoom)};
}

// Columns [first, first + count) of a box at one zoom, unwrapped from a first column inside
// the world; rows [row_first, row_last].
struct BoxSpan {
  std::int64_t column_first = 0;
  std::int64_t column_count = 0;
  std::int64_t row_first = 0;
  std::int64_t row_last = -1;

  std::int64_t Count() const {
    return row_last < row_first ? 0 : column_count * (row_last - row_first + 1);
  }
};

BoxSpan SpanOfBox(const GeoBox& box, int zoom) {
  BoxSpan span;
  if (!std::isfinite(box.west) || !std::isfinite(box.east) || !std::isfinite(box.south) ||
      !std::isfinite(box.north) || box.south > box.north) {
    return span;
  }
  const std::int64_t n = std::int64_t{1} << zoom;
  double degrees = box.east - box.west;
  if (degrees >= 360.0) {
    degrees = 360.0;
  } else {
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0) degrees += 360.0;
  }
  const double x0 = (NormalizeLongitude(box.west) + 180.0) / 360.0 * static_cast<double>(n);
  const double x1 = x0 + degrees / 360.0 * static_cast<double>(n);
  span.column_first = std::clamp(static_cast<std::int64_t>(std::floor(x0)), std::int64_t{0}, n - 1);
  const std::int64_t column_last =
      degrees > 0.0 ? static_cast<std::int64_t>(std::ceil(x1)) - 1 : span.column_first;
  span.column_count = std::clamp(column_last - span.column_first + 1, std::int64_t{1}, n);

  // North is the smaller world y.
  const double y0 = LatLonToWorldPixel({box.north, 0.0}, zoom).y / kTile;
  const double y1 = LatLonToWorldPixel({box.south, 0.0}, zoom).y / kTile;
  span.row_first = std::clamp(static_cast<std::int64_t>(std::floor(y0)), std::int64_t{0}, n - 1);
  const std::int64_t row_last =
      y1 > y0 ? static_cast<std::int64_t>(std::ceil(y1)) - 1 : span.row_first;
  span.row_last = std::clamp(row_last, span.row_first, n - 1);
  return span;
}

// A run of columns of one row, inclusive.
struct ColumnRun {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// Row → its runs of columns; after Normalize, within the world, sorted and disjoint.
using RowRuns = std::map<std::int64_t, std::vector<ColumnRun>>;

double PointRectDistance2(const WorldPixel& p, double left, double top, double right,
                          double bottom) {
  const double dx = std::max({left - p.x, 0.0, p.x - right});
  const double dy = std::max({top - p.y, 0.0, p.y - bottom});
  return dx * dx + dy * dy;
}

double PointSegmentDistance2(const WorldPixel& p, const WorldPixel& a, const WorldPixel& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x;
  const double ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// Whether segment ab meets the closed rectangle (Liang-Barsky clipping).
bool SegmentMeetsRect(const WorldPixel& a, const WorldPixel& b, double left, double top,
                      double right, double bottom) {
  double t0 = 0.0;
  double t1 = 1.0;
  const auto clip = [&](double p, double q) {  // keeps the t with p * t <= q
    if (p == 0.0) return q >= 0.0;
    const double r = q / p;
    if (p < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return clip(-dx, a.x - left) && clip(dx, right - a.x) && clip(-dy, a.y - top) &&
         clip(dy, bottom - a.y);
}

// The squared distance between segment ab and a closed rectangle. Apart, the nearest
// points are an end of the segment or a corner of the rectangle.
double SegmentRectDistance2(const WorldPixel& a, const WorldPixel& b, double left, double top,
                            double right, double bottom) {
  if (SegmentMeetsRect(a, b, left, top, right, bottom)) return 0.0;
  return std::min(
      {PointRectDistance2(a, left, top, right, bottom),
       PointRectDistance2(b, left, top, right, bottom), PointSegmentDistance2({left, top}, a, b),
       PointSegmentDistance2({right, top}, a, b), PointSegmentDistance2({left, bottom}, a, b),
       PointSegmentDistance2({right, bottom}, a, b)});
}

// Adds the tiles within `d` world pixels of segment ab, in unwrapped columns. False when
// the segment alone needs more than `budget` rows (each row it reaches holds a tile).
bool AddSegment(const WorldPixel& a, const WorldPixel& b, double d, int zoom, std::int64_t budget,
                RowRuns& rows) {
  const std::int64_t n = std::int64_t{1} << zoom;
  const double top = std::min(a.y, b.y) - d;
  const double bottom = std::max(a.y, b.y) + d;
  const std::int64_t row_first =
      std::clamp(static_cast<std::int64_t>(std::floor(top / kTile)), std::int64_t{0}, n - 1);
  const std::int64_t row_last =
      std::clamp(static_cast<std::int64_t>(std::floor(bottom / kTile)), std::int64_t{0}, n - 1);
  if (row_last - row_first + 1 > budget) return false;
  const double d2 = d * d;
  for (std::int64_t row = row_first; row <= row_last; ++row) {
    const double y0 = static_cast<double>(row) * kTile;
    const double y1 = y0 + kTile;
    // The part of the segment within d of the row vertically; only it can come near.
    double ta = 0.0;
    double tb = 1.0;
    const double dy = b.y - a.y;
    if (dy == 0.0) {
      if (a.y < y0 - d || a.y > y1 + d) continue;
    } else {
      const double t_top = (y0 - d - a.y) / dy;
      const double t_bottom = (y1 + d - a.y) / dy;
      ta = std::max(ta, std::min(t_top, t_bottom));
      tb = std::min(tb, std::max(t_top, t_bottom));
      if (ta > tb) continue;
    }
    const double xa = a.x + ta * (b.x - a.x);
    const double xb = a.x + tb * (b.x - a.x);
    const auto column_of = [](double x) {
      return static_cast<std::int64_t>(std::floor(x / kTile));
    };
    const auto near = [&](std::int64_t column) {
      const double left = static_cast<double>(column) * kTile;
      return SegmentRectDistance2(a, b, left, y0, left + kTile, y1) <= d2;
    };
    // Below the middle of that part the segment is at most d away vertically.
    const std::int64_t middle = column_of((xa + xb) / 2.0);
    if (!near(middle)) continue;  // only by rounding at the band's very edge
    // The corridor is convex, so the near columns of a row are one run around `middle`
    // within these bounds: search for its ends.
    std::int64_t low = column_of(std::min(xa, xb) - d);
    std::int64_t high = middle;
    while (low < high) {
      const std::int64_t mid = low + (high - low) / 2;
      if (near(mid)) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    const std::int64_t first = low;
    low = middle;
    high = column_of(std::max(xa, xb) + d);
    while (low < high) {
      const std::int64_t mid = low + (high - low + 1) / 2;
      if (near(mid)) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    rows[row].push_back({first, low});
  }
  return true;
}

// Wraps each row's runs into the world, then sorts and merges them; the number of tiles.
std::int64_t Normalize(RowRuns& rows, int zoom) {
  const std::int64_t n = std::int64_t{1} << zoom;
  std::int64_t count = 0;
  for (auto& [row, runs] : rows) {
    std::vector<ColumnRun> wrapped;
    for (const ColumnRun& run : runs) {
      if (run.last - run.first + 1 >= n) {
        wrapped.push_back({0, n - 1});
        continue;
      }
      const std::int64_t first = ((run.first % n) + n) % n;
      const std::int64_t last = first + (run.last - run.first);
      if (last < n) {
        wrapped.push_back({first, last});
      } else {
        wrapped.push_back({first, n - 1});
        wrapped.push_back({0, last - n});
      }
    }
    std::sort(wrapped.begin(), wrapped.end(),
              [](const ColumnRun& l, const ColumnRun& r) { return l.first < r.first; });
    runs.clear();
    for (const ColumnRun& run : wrapped) {
      if (!runs.empty() && run.first <= runs.back().last + 1) {
        runs.back().last = std::max(runs.back().last, run.last);
      } else {
        runs.push_back(run);
      }
    }
    for (const ColumnRun& run : runs) count += run.last - run.first + 1;
  }
  return count;
}

bool IsFinite(const GeoPoint& point) {
  return std::isfinite(point.latitude) && std::isfinite(point.longitude);
}

// The corridor's tiles at one zoom; false when they are more than `budget`.
bool CorridorAtZoom(const std::vector<GeoPoint>& route, double halfWidthMetres, int zoom,
                    std::int64_t budget, RowRuns& rows, std::int64_t& count) {
  const double width =
      std::isnan(halfWidthMetres) ? 0.0 : std::clamp(halfWidthMetres, 0.0, kMaxHalfWidthMetres);
  // A route of one point is a leg of no length.
  const std::size_t legs = route.size() <= 1 ? route.size() : route.size() - 1;
  for (std::size_t i = 0; i < legs; ++i) {
    const GeoPoint& from = route[i];
    const GeoPoint& to = route[std::min(i + 1, route.size() - 1)];
    if (!IsFinite(from) || !IsFinite(to)) continue;
    const GeoPoint start{ClipMapLatitude(from.latitude), NormalizeLongitude(from.longitude)};
    const GeoPoint end{ClipMapLatitude(to.latitude),
                       start.longitude + NormalizeLongitude(to.longitude - from.longitude)};
    const WorldPixel a = LatLonToWorldPixel(start, zoom);
    const WorldPixel b = LatLonToWorldPixel(end, zoom);
    const int pieces =
        std::clamp(static_cast<int>(
                       std::ceil(std::abs(end.latitude - start.latitude) / kPieceLatitudeDegrees)),
                   1, kMaxPiecesPerLeg);
    for (int k = 0; k < pieces; ++k) {
      const double t0 = static_cast<double>(k) / pieces;
      const double t1 = static_cast<double>(k + 1) / pieces;
      const WorldPixel p{a.x + t0 * (b.x - a.x), a.y + t0 * (b.y - a.y)};
      const WorldPixel q{a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y)};
      const double poleward_latitude = std::max(std::abs(WorldPixelToLatLon(p, zoom).latitude),
                                                std::abs(WorldPixelToLatLon(q, zoom).latitude));
      const double d = width / GroundResolution(poleward_latitude, zoom);
      if (!AddSegment(p, q, d, zoom, budget, rows)) return false;
    }
  }
  count = Normalize(rows, zoom);
  return count <= budget;
}

}  // namespace

std::int64_t CountTilesForBox(const GeoBox& box, int zoomFrom, int zoomTo) {
  const ZoomRange zooms = ClampZooms(zoomFrom, zoomTo);
  std::int64_t count = 0;
  for (int z = zooms.from; z <= zooms.to; ++z) count += SpanOfBox(box, z).Count();
  return count;
}

std::vector<TileKey> TilesForBox(const GeoBox& box, int zoomFrom, int zoomTo,
                                 std::int64_t maxTiles) {
  std::vector<TileKey> tiles;
  const std::int64_t count = CountTilesForBox(box, zoomFrom, zoomTo);
  if (count > maxTiles) return tiles;
  tiles.reserve(static_cast<std::size_t>(count));
  const ZoomRange zooms = ClampZooms(zoomFrom, zoomTo);
  for (int z = zooms.from; z <= zooms.to; ++z) {
    const BoxSpan span = SpanOfBox(box, z);
    if (span.Count() == 0) continue;
    std::vector<int> columns;
    for (std::int64_t i = 0; i < span.column_count; ++i) {
      columns.push_back(WrapTileX(static_cast<int>(span.column_first + i), z));
    }
    std::sort(columns.begin(), columns.end());
    for (std::int64_t row = span.row_first; row <= span.row_last; ++row) {
      for (const int column : columns) tiles.push_back({z, column, static_cast<int>(row)});
    }
  }
  return tiles;
}

std::vector<TileKey> TilesForCorridor(const std::vector<GeoPoint>& route, double halfWidthMetres,
                                      int zoomFrom, int zoomTo, std::int64_t maxTiles) {
  std::vector<TileKey> tiles;
  const ZoomRange zooms = ClampZooms(zoomFrom, zoomTo);
  for (int z = zooms.from; z <= zooms.to; ++z) {
    RowRuns rows;
    std::int64_t count = 0;
    const std::int64_t budget = maxTiles - static_cast<std::int64_t>(tiles.size());
    if (!CorridorAtZoom(route, halfWidthMetres, z, budget, rows, count)) return {};
    for (const auto& [row, runs] : rows) {
      for (const ColumnRun& run : runs) {
        for (std::int64_t column = run.first; column <= run.last; ++column) {
          tiles.push_back({z, static_cast<int>(column), static_cast<int>(row)});
        }
      }
    }
  }
  return tiles;
}

std::int64_t CountTilesForCorridor(const std::vector<GeoPoint>& route, double halfWidthMetres,
                                   int zoomFrom, int zoomTo, std::int64_t stopAbove) {
  const ZoomRange zooms = ClampZooms(zoomFrom, zoomTo);
  std::int64_t total = 0;
  for (int z = zooms.from; z <= zooms.to; ++z) {
    RowRuns rows;
    std::int64_t count = 0;
    if (!CorridorAtZoom(route, halfWidthMetres, z, stopAbove - total, rows, count)) {
      // Either this zoom's count took it past, or a leg alone did before counting.
      return std::max(total + count, stopAbove + (stopAbove < kMaxCount ? 1 : 0));
    }
    total += count;
  }
  return total;
}

}  // namespace orv
