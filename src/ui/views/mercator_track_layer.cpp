#include "ui/views/mercator_track_layer.h"

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/map_projection.h"
#include "app/speed_class.h"
#include "app/track.h"
#include "nmea/track_point.h"

namespace orv::ui {
namespace {

// Short enough that a screenful at a deep zoom draws few points beyond its edges, long
// enough that the pieces of a day at a shallow zoom stay few.
constexpr int kPieceVertices = 256;

bool SamePixel(const QPointF& a, const QPointF& b) {
  return std::floor(a.x()) == std::floor(b.x()) && std::floor(a.y()) == std::floor(b.y());
}

// QRectF's own union drops a rectangle of no size, which a single vertex is.
void Include(QRectF& bounds, const QPointF& vertex) {
  bounds.setCoords(std::min(bounds.left(), vertex.x()), std::min(bounds.top(), vertex.y()),
                   std::max(bounds.right(), vertex.x()), std::max(bounds.bottom(), vertex.y()));
}

// QRectF's own test finds nothing in a rectangle of no width or height.
bool Overlaps(const QRectF& a, const QRectF& b) {
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
         b.top() <= a.bottom();
}

QPointF WorldAtZoom0(const GeoPoint& point) {
  const WorldPixel pixel = LatLonToWorldPixel(point, 0.0);
  return QPointF(pixel.x, pixel.y);
}

}  // namespace

QColor SpeedColor(std::uint32_t rgb) {
  return QColor(static_cast<int>(rgb & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                static_cast<int>((rgb >> 16) & 0xff));
}

std::uint32_t SpeedRgb(const TrackPoint& point) {
  return SpeedClasses()[SpeedClassForMap(point.SpeedKnots())].rgb;
}

void MercatorTrackLayer::Invalidate() {
  *this = MercatorTrackLayer();
}

void MercatorTrackLayer::Sync(const Track& track) {
  const std::int32_t count = track.PointCount();
  if (track_ != &track || count < taken_) {
    Invalidate();
    track_ = &track;
  }
  if (count == taken_) return;
  track.ForEachPoint(taken_, count, [this](std::int32_t, const TrackPoint& point) {
    const LatLong& position = point.Position();
    if (!position.IsValid()) return;
    double longitude = position.LongitudeDegrees();
    // A step of more than half the world is the short way over the antimeridian.
    if (!places_.empty()) {
      const double step = longitude + unwrap_ - lastLongitude_;
      if (step > 180.0) unwrap_ -= 360.0;
      if (step < -180.0) unwrap_ += 360.0;
    }
    longitude += unwrap_;
    lastLongitude_ = longitude;
    places_.push_back(WorldAtZoom0({position.LatitudeDegrees(), longitude}));
    colours_.push_back(SpeedRgb(point));
  });
  taken_ = count;
}

QPointF MercatorTrackLayer::PlaceNearTrack(const GeoPoint& point) const {
  QPointF place = WorldAtZoom0(point);
  if (places_.empty()) return place;
  const double world = kMapTileSize;
  place.rx() += world * std::round((places_.back().x() - place.x()) / world);
  return place;
}

void MercatorTrackLayer::BuildPieces(double zoom) {
  if (builtZoom_ != zoom) {
    pieces_.clear();
    built_ = 0;
    builtZoom_ = zoom;
  }
  const double factor = std::exp2(zoom);
  for (; built_ < places_.size(); ++built_) {
    AddVertex(places_[built_] * factor, colours_[built_]);
  }
}

void MercatorTrackLayer::AddVertex(const QPointF& vertex, std::uint32_t rgb) {
  // A segment takes the colour of the point it starts from, so a run ends on the first
  // point of the next class and neighbouring runs meet.
  if (!pieces_.empty()) {
    Piece& piece = pieces_.back();
    if (tailIsExtra_) {
      piece.points.back() = vertex;
    } else {
      piece.points.append(vertex);
    }
    Include(piece.bounds, vertex);
    tailIsExtra_ = SamePixel(vertex, lastVertex_);
    if (!tailIsExtra_) lastVertex_ = vertex;
  }
  const bool full = !pieces_.empty() && pieces_.back().points.size() >= kPieceVertices;
  if (pieces_.empty() || pieces_.back().rgb != rgb || full) {
    pieces_.push_back(Piece{rgb, QPolygonF{vertex}, QRectF(vertex, QSizeF(0, 0))});
    lastVertex_ = vertex;
    tailIsExtra_ = false;
  }
}

void MercatorTrackLayer::Draw(QPainter& painter, double zoom, const QTransform& worldToPainter,
                              const QRectF& clip, const QColor& casing, double casingWidth,
                              double lineWidth) {
  BuildPieces(zoom);
  if (pieces_.empty()) return;
  const QRectF visible = worldToPainter.inverted().mapRect(clip).adjusted(
      -casingWidth, -casingWidth, casingWidth, casingWidth);
  painter.save();
  painter.setTransform(worldToPainter, true);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(casing, casingWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const Piece& piece : pieces_) {
    if (piece.points.size() >= 2 && Overlaps(piece.bounds, visible)) {
      painter.drawPolyline(piece.points);
    }
  }
  QPen pen(Qt::SolidPattern, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (const Piece& piece : pieces_) {
    if (piece.points.size() < 2 || !Overlaps(piece.bounds, visible)) continue;
    pen.setColor(SpeedColor(piece.rgb));
    painter.setPen(pen);
    painter.drawPolyline(piece.points);
  }
  painter.restore();
}

}  // namespace orv::ui
