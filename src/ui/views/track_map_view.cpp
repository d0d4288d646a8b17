#include "ui/views/track_map_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "app/speed_class.h"
#include "app/track.h"
#include "app/trip_statistics.h"
#include "nav/geodesy.h"
#include "nmea/track_point.h"

namespace orv::ui {
namespace {

// The marker's side at scale 1 (about 10 mm on a 96-dpi screen): seen at a glance,
// without hiding much of the track it sits on.
constexpr int kMarkerSide = 40;
constexpr double kShadowOpacity = 192.0 / 255.0;
// How far the shadow falls to the lower right, and how dark it is.
constexpr int kShadowOffset = 3;
constexpr double kShadowShade = 0.3;
// Below this speed the course is noise: the marker is a disc, not an arrow.
constexpr double kMovingKnots = 1.0;

int MarkerSide(int themeScale) {
  return kMarkerSide * themeScale;
}

// The table keeps red in the low byte.
QColor SpeedColor(uint32_t rgb) {
  return QColor(static_cast<int>(rgb & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                static_cast<int>((rgb >> 16) & 0xff));
}

uint32_t SpeedRgb(const TrackPoint& point) {
  return SpeedClasses()[SpeedClassForMap(point.SpeedKnots())].rgb;
}

bool SamePixel(const QPointF& a, const QPointF& b) {
  return std::floor(a.x()) == std::floor(b.x()) && std::floor(a.y()) == std::floor(b.y());
}

QPoint PixelOf(const QPointF& place) {
  return QPoint(static_cast<int>(std::floor(place.x())), static_cast<int>(std::floor(place.y())));
}

void DrawCentredText(QPainter& painter, const QRect& area, const Theme& theme,
                     const QString& text) {
  painter.setFont(theme.LabelFont());
  painter.setPen(theme.Colors().text);
  painter.drawText(area, Qt::AlignCenter, text);
}

// A bar with end ticks and its label above it, in the lower left corner, on a
// patch of the ground colour so the track never hides it.
void DrawScaleBar(QPainter& painter, const QRect& area, const ScaleBar& bar, const Theme& theme) {
  if (bar.Empty()) return;
  const int s = theme.Scale();
  const QFont font = theme.SmallFont();
  const QFontMetrics metrics(font);
  const QString label = QString::fromStdString(bar.label);
  const int margin = 8 * s;
  const int tick = 6 * s;
  const int width = static_cast<int>(std::lround(bar.pixels));
  const int left = area.left() + margin;
  const int baseline = area.bottom() - margin;
  const QRect patch(left - 4 * s, baseline - tick - metrics.height() - 4 * s,
                    std::max(width, metrics.horizontalAdvance(label)) + 8 * s,
                    tick + metrics.height() + 8 * s);
  QColor ground = theme.Colors().background;
  ground.setAlpha(210);
  painter.fillRect(patch, ground);
  painter.setPen(QPen(theme.Colors().text, 2 * s, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(left, baseline, left + width, baseline);
  painter.drawLine(left, baseline, left, baseline - tick);
  painter.drawLine(left + width, baseline, left + width, baseline - tick);
  painter.setFont(font);
  painter.drawText(QPoint(left + 2 * s, baseline - tick - metrics.descent()), label);
}

// An arrow with an N in the upper right corner; it turns with the drawing
// when the screen orientation turns the view.
void DrawNorthMark(QPainter& painter, const QRect& area, const Theme& theme) {
  const int s = theme.Scale();
  const QFont font = theme.SmallFont();
  const QFontMetrics metrics(font);
  const int half = 7 * s;
  const int centreX = area.right() - 8 * s - half;
  const int top = area.top() + 8 * s;
  painter.setPen(QPen(theme.Colors().background, s));
  painter.setBrush(theme.Colors().text);
  painter.drawPolygon(
      QPolygon({QPoint(centreX, top), QPoint(centreX + half, top + 3 * half),
                QPoint(centreX, top + 2 * half), QPoint(centreX - half, top + 3 * half)}));
  painter.setFont(font);
  painter.setPen(theme.Colors().text);
  const QString north = QStringLiteral("N");
  painter.drawText(QPoint(centreX - metrics.horizontalAdvance(north) / 2,
                          top + 3 * half + metrics.ascent() + 2 * s),
                   north);
}

}  // namespace

void DrawPositionMarker(QPainter& painter, const QPointF& centre, const Theme& theme,
                        std::optional<double> courseDegrees) {
  const double s = theme.Scale();
  const double half = MarkerSide(theme.Scale()) / 2.0;
  // An arrow along the course while moving, a disc while standing: in the colour of
  // the position, which no target, button or speed class uses, with a light rim that
  // parts it from the track beneath.
  QPainterPath shape;
  if (courseDegrees) {
    shape.moveTo(0, -half);
    shape.lineTo(half * 0.8, half * 0.85);
    shape.lineTo(0, half * 0.45);
    shape.lineTo(-half * 0.8, half * 0.85);
    shape.closeSubpath();
    shape = QTransform().rotate(*courseDegrees).map(shape);
  } else {
    shape.addEllipse(QPointF(0, 0), half * 0.6, half * 0.6);
  }
  shape.translate(centre);
  const QColor fill = theme.Colors().position;
  const QColor shade(static_cast<int>(fill.red() * kShadowShade),
                     static_cast<int>(fill.green() * kShadowShade),
                     static_cast<int>(fill.blue() * kShadowShade));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setOpacity(kShadowOpacity);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shade);
  painter.drawPath(shape.translated(kShadowOffset * s, kShadowOffset * s));
  painter.setOpacity(1.0);
  painter.setPen(
      QPen(theme.Colors().positionRim, 2.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(fill);
  painter.drawPath(shape);
  painter.restore();
}

QPointF TrackMapView::Projection::Place(const TrackPoint& point) const {
  const LatLong& position = point.Position();
  return QPointF(offsetX + (position.LongitudeFrom180West() - originX) * scale,
                 offsetY + (position.LatitudeFromPole() - originY) * scale);
}

TrackMapView::Projection TrackMapView::ProjectionForBox(const QRect& area, const BoundingBox& box,
                                                        int themeScale) {
  Projection projection;
  const double lonExtent = box.maxLongitude - box.minLongitude;
  const double latExtent = box.maxLatitude - box.minLatitude;
  if (box.IsEmpty() || lonExtent < 0 || (lonExtent == 0 && latExtent == 0)) {
    // One place only: it goes to the middle of the view.
    projection.single = true;
    projection.scale = 0;
    projection.originX = projection.originY = 0;
    projection.offsetX = area.left() + area.width() / 2.0;
    projection.offsetY = area.top() + area.height() / 2.0;
    return projection;
  }

  // The marker must fit around every point, so the box goes into the area
  // less the marker's size.
  const double marker = MarkerSide(themeScale);
  const double width = std::max(0.0, area.width() - marker);
  const double height = std::max(0.0, area.height() - marker);
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  const double factorX = lonExtent > 0 ? width / lonExtent : kUnbounded;
  const double factorY = latExtent > 0 ? height / latExtent : kUnbounded;

  projection.scale = std::min(factorX, factorY);
  projection.originX = box.minLongitude;
  // The pole-referenced latitude grows southward, as y does: north is up.
  projection.originY = box.minLatitude;
  projection.offsetX = area.left() + marker / 2 + (width - lonExtent * projection.scale) / 2;
  projection.offsetY = area.top() + marker / 2 + (height - latExtent * projection.scale) / 2;
  return projection;
}

TrackMapView::Projection TrackMapView::ProjectionFor(const QRect& area, const Track& track,
                                                     const Theme& theme) const {
  return ProjectionForBox(area, track.Box(), theme.Scale());
}

void TrackMapView::Render(QPainter& painter, const QRect& area, const Track& track,
                          const Theme& theme, DistanceUnits units) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, theme.Colors().background);

  // The count first: a box read after it covers at least these points.
  const int32_t count = track.PointCount();
  if (count == 0) {
    Invalidate();
    DrawCentredText(painter, area, theme, QStringLiteral("No track points"));
    painter.restore();
    return;
  }

  const BoundingBox box = track.Box();
  const bool sameBox = boxKey_[0] == box.minLongitude && boxKey_[1] == box.maxLongitude &&
                       boxKey_[2] == box.minLatitude && boxKey_[3] == box.maxLatitude;
  if (builtTrack_ != &track || builtArea_ != area || builtScale_ != theme.Scale() || !sameBox ||
      count < builtCount_) {
    Rebuild(area, track, theme);
    layerDirty_ = true;
  } else if (count > builtCount_) {
    Extend(track, builtCount_);
    layerDirty_ = true;
  }

  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize layerSize = (QSizeF(area.size()) * ratio).toSize();
  if (layerDirty_ || layer_.size() != layerSize || layer_.devicePixelRatioF() != ratio) {
    layer_ = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
    layer_.setDevicePixelRatio(ratio);
    layer_.fill(Qt::transparent);
    QPainter layerPainter(&layer_);
    layerPainter.translate(-area.topLeft());
    layerPainter.setRenderHint(QPainter::Antialiasing, true);
    // The casing first, under every run, then the speed colours on it.
    QPen casing(theme.Colors().trackCasing, 6.0 * theme.Scale(), Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
    layerPainter.setPen(casing);
    for (const Run& run : runs_) {
      if (run.points.size() >= 2) layerPainter.drawPolyline(run.points);
    }
    QPen pen(Qt::SolidPattern, 3.0 * theme.Scale(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const Run& run : runs_) {
      if (run.points.size() < 2) continue;
      pen.setColor(SpeedColor(run.rgb));
      layerPainter.setPen(pen);
      layerPainter.drawPolyline(run.points);
    }
    layerDirty_ = false;
  }
  painter.drawImage(area.topLeft(), layer_);

  const TrackPoint current = track.CurrentPoint();
  if (current.Position().IsValid()) {
    const bool moving = current.SpeedKnots() >= kMovingKnots;
    DrawPositionMarker(painter, projection_.Place(current), theme,
                       moving ? std::optional(current.CourseDegrees()) : std::nullopt);
  }
  DrawScaleBar(painter, area, ScaleBarOf(projection_, box, area, units), theme);
  DrawNorthMark(painter, area, theme);
  painter.restore();
}

ScaleBar TrackMapView::ScaleBarFor(const QRect& area, const Track& track, const Theme& theme,
                                   DistanceUnits units) const {
  return ScaleBarOf(ProjectionFor(area, track, theme), track.Box(), area, units);
}

ScaleBar TrackMapView::ScaleBarOf(const Projection& projection, const BoundingBox& box,
                                  const QRect& area, DistanceUnits units) {
  if (projection.single || !(projection.scale > 0)) return {};
  const double latitude = 90.0 - (box.minLatitude + box.maxLatitude) / 2.0;
  // One degree of longitude along that parallel, on the ellipsoid.
  const double metresPerDegree =
      GeoDistance(latitude, 0.0, latitude, 1.0) * kKilometersPerNauticalMile * 1000.0;
  return MakeScaleBar(metresPerDegree / projection.scale, units, area.width() / 3.0);
}

QPoint TrackMapView::PointPosition(const QRect& area, const Track& track, int32_t index,
                                   const Theme& theme) const {
  const TrackPoint point = track.PointAt(index);
  if (!point.Position().IsValid()) return area.topLeft() - QPoint(1, 1);
  return PixelOf(ProjectionFor(area, track, theme).Place(point));
}

void TrackMapView::Invalidate() {
  runs_.clear();
  layer_ = QImage();
  layerDirty_ = true;
  projection_ = Projection();
  builtArea_ = QRect();
  builtScale_ = 0;
  builtTrack_ = nullptr;
  builtCount_ = 0;
  std::fill(std::begin(boxKey_), std::end(boxKey_), 0.0);
  lastVertex_ = QPointF();
  tailIsExtra_ = false;
}

void TrackMapView::Rebuild(const QRect& area, const Track& track, const Theme& theme) {
  Invalidate();
  const BoundingBox box = track.Box();
  projection_ = ProjectionForBox(area, box, theme.Scale());
  builtArea_ = area;
  builtScale_ = theme.Scale();
  builtTrack_ = &track;
  boxKey_[0] = box.minLongitude;
  boxKey_[1] = box.maxLongitude;
  boxKey_[2] = box.minLatitude;
  boxKey_[3] = box.maxLatitude;
  Extend(track, 0);
}

void TrackMapView::Extend(const Track& track, int32_t from) {
  track.ForEachPoint(from, std::numeric_limits<int32_t>::max(),
                     [this](int32_t index, const TrackPoint& point) {
                       builtCount_ = index + 1;
                       if (point.Position().IsValid()) {
                         AddVertex(projection_.Place(point), SpeedRgb(point));
                       }
                     });
}

void TrackMapView::AddVertex(const QPointF& vertex, uint32_t rgb) {
  // The segment from a point to the next takes the colour of the first one,
  // so a run of one class holds its points and the first point of the next
  // class: neighbouring runs share that vertex and their colours meet.
  if (!runs_.empty()) {
    QPolygonF& points = runs_.back().points;
    // The run always ends at the newest vertex; one that shares the pixel of
    // the last kept vertex stays only until the next one replaces it.
    if (tailIsExtra_) {
      points.back() = vertex;
    } else {
      points.append(vertex);
    }
    tailIsExtra_ = SamePixel(vertex, lastVertex_);
    if (!tailIsExtra_) lastVertex_ = vertex;
  }
  if (runs_.empty() || runs_.back().rgb != rgb) {
    runs_.push_back(Run{rgb, QPolygonF{vertex}});
    lastVertex_ = vertex;
    tailIsExtra_ = false;
  }
}

}  // namespace orv::ui
