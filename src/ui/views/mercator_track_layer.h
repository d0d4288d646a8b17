#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

#include "nav/geo_point.h"

class QPainter;
class QTransform;

namespace orv {
class Track;
class TrackPoint;
}  // namespace orv

namespace orv::ui {

// The colour of a point's speed class, from the table's RGB (red in the low byte).
QColor SpeedColor(std::uint32_t rgb);
std::uint32_t SpeedRgb(const TrackPoint& point);

// The track over the map, in Web Mercator. Every point's place is projected once, in world
// pixels at zoom 0, with longitudes unwrapped so that a track over the antimeridian stays
// joined. For the view's zoom the runs of one speed class keep at most one vertex per
// pixel and are cut into short pieces, so a paint while panning skips what is off screen.
class MercatorTrackLayer {
 public:
  // Takes the points added since the last call; starts over for another or a shorter track.
  void Sync(const Track& track);
  void Invalidate();

  bool Empty() const { return places_.empty(); }
  // World pixels at zoom 0 of the first and last places kept.
  QPointF First() const { return places_.front(); }
  QPointF Last() const { return places_.back(); }
  // A place's world pixels at zoom 0 on the copy of the world nearest the track.
  QPointF PlaceNearTrack(const GeoPoint& point) const;

  // Draws the casing, then the speed colours, of the pieces inside `clip` (painter
  // coordinates). `worldToPainter` maps world pixels at `zoom` to the painter; pen widths
  // are in the pixels of that zoom.
  void Draw(QPainter& painter, double zoom, const QTransform& worldToPainter, const QRectF& clip,
            const QColor& casing, double casingWidth, double lineWidth);

 private:
  struct Piece {
    std::uint32_t rgb = 0;
    QPolygonF points;
    QRectF bounds;
  };

  void BuildPieces(double zoom);
  void AddVertex(const QPointF& vertex, std::uint32_t rgb);

  const Track* track_ = nullptr;
  std::int32_t taken_ = 0;  // track points looked at
  std::vector<QPointF> places_;
  std::vector<std::uint32_t> colours_;
  double lastLongitude_ = 0.0;
  double unwrap_ = 0.0;  // degrees added to keep the longitudes continuous

  std::vector<Piece> pieces_;
  std::optional<double> builtZoom_;
  std::size_t built_ = 0;  // places_ turned into pieces
  QPointF lastVertex_;
  bool tailIsExtra_ = false;
};

}  // namespace orv::ui
