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

#include "app/map_projection.h"
#include "app/track.h"
#include "app/trip_statistics.h"
#include "nav/geodesy.h"
#include "nmea/track_point.h"
#include "ui/views/track_marks.h"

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
// Room round the fitted track, in map pixels: the marker fits at every point.
constexpr double kFitMargin = kMarkerSide / 2.0;
// The north mark's round patch, at scale 1; the zoom buttons go below it.
constexpr int kNorthRadius = 21;

int MarkerSide(int themeScale) {
  return kMarkerSide * themeScale;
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
// Returns the patch it covers (empty when there is no bar).
QRect DrawScaleBar(QPainter& painter, const QRect& area, const ScaleBar& bar, const Theme& theme) {
  if (bar.Empty()) return {};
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
  return patch;
}

// An arrow with an N in the upper right corner, on a patch of the ground colour. It
// turns with the drawing when the screen orientation turns the view, and with the map
// when the map turns heading up (`rotation`: clockwise degrees of the screen's up).
void DrawNorthMark(QPainter& painter, const QRect& area, const Theme& theme,
                   double rotation = 0.0) {
  const int s = theme.Scale();
  const QFont font = theme.SmallFont();
  const QFontMetrics metrics(font);
  const double radius = kNorthRadius * s;
  const double half = radius / 3;
  const QPointF centre(area.right() - 8 * s - radius, area.top() + 8 * s + radius);
  QColor ground = theme.Colors().background;
  ground.setAlpha(210);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ground);
  painter.drawEllipse(centre, radius, radius);
  painter.translate(centre);
  painter.rotate(-rotation);
  painter.setPen(QPen(theme.Colors().background, s));
  painter.setBrush(theme.Colors().text);
  painter.drawPolygon(QPolygonF({QPointF(0, -2.5 * half), QPointF(half, 0.5 * half),
                                 QPointF(0, -0.5 * half), QPointF(-half, 0.5 * half)}));
  painter.setFont(font);
  painter.setPen(theme.Colors().text);
  const QString north = QStringLiteral("N");
  painter.drawText(
      QPointF(-metrics.horizontalAdvance(north) / 2.0, 0.5 * half + metrics.ascent() + s), north);
  painter.restore();
}

// The source's attribution in the lower right corner, as map licences ask, and a note
// above it while the map is shown from the cache alone. Where the whole credit does not fit
// beside the scale bar (`beside`), it goes above the bar, on as many lines as it needs.
void DrawAttribution(QPainter& painter, const QRect& area, const Theme& theme,
                     const QString& attribution, bool offline, const QRect& beside) {
  const int s = theme.Scale();
  QFont font = theme.SmallFont();
  font.setBold(false);
  const QFontMetrics metrics(font);
  QColor ground = theme.Colors().background;
  ground.setAlpha(200);
  painter.save();
  painter.setFont(font);
  int bottom = area.bottom() + 1;
  const int room = beside.isEmpty() ? area.width() : area.right() - beside.right() - 4 * s;
  if (metrics.horizontalAdvance(attribution) + 8 * s > room) bottom = beside.top();
  for (const QString& line : {attribution, offline ? QStringLiteral("Map offline") : QString()}) {
    if (line.isEmpty()) continue;
    // A credit wider than the view wraps onto more lines rather than losing its end.
    const int widest = area.width() - 8 * s;
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, widest, area.height()), Qt::TextWordWrap, line);
    const QRect patch(area.right() + 1 - needed.width() - 6 * s, bottom - needed.height() - 2 * s,
                      needed.width() + 6 * s, needed.height() + 2 * s);
    painter.fillRect(patch, ground);
    painter.setPen(theme.Colors().text);
    painter.drawText(patch, Qt::AlignCenter | Qt::TextWordWrap, line);
    bottom = patch.top();
  }
  painter.restore();
}

// A round-cornered button with its caption, drawn on the map.
void DrawControl(QPainter& painter, const QRect& box, const QString& caption, const Theme& theme) {
  QColor ground = theme.Colors().panelBackground;
  ground.setAlpha(225);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(theme.Colors().panelFrame, theme.Scale()));
  painter.setBrush(ground);
  painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4 * theme.Scale(),
                          4 * theme.Scale());
  QFont font = theme.ValueFont();
  font.setPixelSize(std::max(8, std::min(box.height() * 11 / 20, font.pixelSize())));
  painter.setFont(font);
  painter.setPen(theme.Colors().text);
  painter.drawText(box, Qt::AlignCenter, caption);
  painter.restore();
}

GeoBox GeoBoxOf(const BoundingBox& box) {
  // The box counts latitude from the north pole and longitude from 180 west.
  return GeoBox{90.0 - box.maxLatitude, box.minLongitude - 180.0, 90.0 - box.minLatitude,
                box.maxLongitude - 180.0};
}

GeoPoint GeoOf(const TrackPoint& point) {
  return {point.Position().LatitudeDegrees(), point.Position().LongitudeDegrees()};
}

// The track's first and last places with a position; looked for from either end, as
// points without one are rare.
std::optional<std::pair<TrackPoint, TrackPoint>> Ends(const Track& track) {
  const int32_t count = track.PointCount();
  int32_t first = 0;
  while (first < count && !track.PointAt(first).Position().IsValid()) ++first;
  if (first == count) return std::nullopt;
  int32_t last = count - 1;
  while (last > first && !track.PointAt(last).Position().IsValid()) --last;
  return std::pair(track.PointAt(first), track.PointAt(last));
}

// The start a square, the end a diamond: the shapes of the altitude profile, larger.
void DrawEnds(QPainter& painter, const QPointF& start, const std::optional<QPointF>& end,
              const Theme& theme) {
  const double s = theme.Scale();
  DrawTrackMark(painter, MarkShape::kSquare, start, 6 * s, theme.Colors().text, 3 * s, theme);
  if (end) {
    DrawTrackMark(painter, MarkShape::kDiamond, *end, 8.5 * s, theme.Colors().text, 3 * s, theme);
  }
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
  lastArea_ = area;
  lastScale_ = std::max(theme.Scale(), 1);
  lastLive_ = track.Kind() == TrackKind::kRecording;

  // The count first: a box read after it covers at least these points.
  const int32_t count = track.PointCount();
  if (count == 0) {
    ForgetGeometry();
    mercator_.Invalidate();
    lastBoxValid_ = false;
    DrawCentredText(painter, area, theme, QStringLiteral("No track points"));
    painter.restore();
    return;
  }

  const BoundingBox box = track.Box();
  lastBoxValid_ = !box.IsEmpty();
  if (lastBoxValid_) lastBox_ = GeoBoxOf(box);
  if (MapMode()) {
    RenderMap(painter, area, track, theme, units);
    painter.restore();
    return;
  }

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

  if (const auto ends = Ends(track); ends && !projection_.single) {
    DrawEnds(painter, projection_.Place(ends->first),
             lastLive_ ? std::nullopt : std::optional(projection_.Place(ends->second)), theme);
  }
  DrawScaleBar(painter, area, ScaleBarOf(projection_, box, area, units), theme);
  DrawNorthMark(painter, area, theme);
  // The vehicle over the scale bar and the marks: where you are matters most.
  const TrackPoint current = track.CurrentPoint();
  if (current.Position().IsValid()) {
    const bool moving = current.SpeedKnots() >= kMovingKnots;
    DrawPositionMarker(painter, projection_.Place(current), theme,
                       moving ? std::optional(current.CourseDegrees()) : std::nullopt);
  }
  DrawControls(painter, theme);
  painter.restore();
}

ViewSize TrackMapView::MapView() const {
  return ViewSize{double(lastArea_.width()) / lastScale_, double(lastArea_.height()) / lastScale_};
}

QTransform TrackMapView::MapToPainter() const {
  QTransform transform;
  transform.translate(lastArea_.left(), lastArea_.top());
  transform.scale(lastScale_, lastScale_);
  return transform;
}

QTransform TrackMapView::WorldToPainter() const {
  const ViewSize view = MapView();
  const WorldPixel centre = LatLonToWorldPixel(state_.centre(), state_.zoom());
  // The track's places are unwrapped from its first point: take the centre's copy of the
  // world nearest them.
  double centreX = centre.x;
  if (!mercator_.Empty()) {
    const double world = MapWorldSize(state_.zoom());
    const double trackX = mercator_.Last().x() * std::exp2(state_.zoom());
    centreX += world * std::round((trackX - centreX) / world);
  }
  QTransform transform;
  transform.translate(view.width / 2.0, view.height / 2.0);
  transform.rotate(-state_.rotation());
  transform.translate(-centreX, -centre.y);
  return transform * MapToPainter();
}

void TrackMapView::RenderMap(QPainter& painter, const QRect& area, const Track& track,
                             const Theme& theme, DistanceUnits units) {
  const ViewSize view = MapView();
  mercator_.Sync(track);
  const TrackPoint current = track.CurrentPoint();
  const bool hasCurrent = current.Position().IsValid();
  if (fitted_) {
    FitState();
  } else if (lastLive_ && hasCurrent) {
    // Heading up only while following: a map the user moved stays north up.
    const MapOrientation wanted = state_.following() ? orientation_ : MapOrientation::kNorthUp;
    if (state_.orientation() != wanted) state_.SetOrientation(wanted);
    state_.Follow(GeoOf(current), current.CourseDegrees(), current.SpeedKnots(), view);
    if (state_.orientation() != orientation_ && state_.following()) {
      state_.SetOrientation(orientation_);
      state_.Follow(GeoOf(current), current.CourseDegrees(), current.SpeedKnots(), view);
    }
  }

  tiles_.Draw(painter, state_, view, MapToPainter(), theme.Night(), theme.Colors().background);

  const QTransform world = WorldToPainter();
  const double zoomFactor = std::exp2(state_.zoom());
  mercator_.Draw(painter, state_.zoom(), world, QRectF(area), theme.Colors().trackCasing, 6.0, 3.0);
  if (const auto ends = Ends(track)) {
    auto place = [&](const TrackPoint& point) {
      return world.map(mercator_.PlaceNearTrack(GeoOf(point)) * zoomFactor);
    };
    DrawEnds(painter, place(ends->first),
             lastLive_ ? std::nullopt : std::optional(place(ends->second)), theme);
  }
  const QRect scaleBar = DrawScaleBar(
      painter, area, MakeScaleBar(state_.MetresPerPixel() / lastScale_, units, area.width() / 3.0),
      theme);
  DrawNorthMark(painter, area, theme, state_.rotation());
  DrawAttribution(painter, area, theme, tiles_.Attribution(), tiles_.Offline(), scaleBar);
  if (hasCurrent) {
    const bool moving = current.SpeedKnots() >= kMovingKnots;
    const QPointF at = world.map(mercator_.PlaceNearTrack(GeoOf(current)) * zoomFactor);
    DrawPositionMarker(
        painter, at, theme,
        moving ? std::optional(current.CourseDegrees() - state_.rotation()) : std::nullopt);
  }
  DrawControls(painter, theme);
}

void TrackMapView::DrawControls(QPainter& painter, const Theme& theme) const {
  for (const auto& [control, rect] : Controls(theme)) {
    QString caption;
    switch (control) {
      case MapControl::kFit:
        caption = QStringLiteral("Fit");
        break;
      case MapControl::kFollow:
        caption = QStringLiteral("Follow");
        break;
      case MapControl::kZoomIn:
        caption = QStringLiteral("+");
        break;
      case MapControl::kZoomOut:
        caption = QStringLiteral("\u2212");  // the minus sign, as wide as the plus
        break;
      case MapControl::kNone:
        break;
    }
    DrawControl(painter, rect, caption, theme);
  }
}

std::vector<std::pair<MapControl, QRect>> TrackMapView::Controls(const Theme& theme) const {
  std::vector<std::pair<MapControl, QRect>> controls;
  const QRect& area = lastArea_;
  const int s = lastScale_;
  // A finger's width even on a dense screen, never more than a fifth of the view.
  const int side =
      std::min({std::max(36 * s, theme.PixelsForMm(9.0)), area.width() / 5, area.height() / 5});
  if (side < 16) return controls;
  const int gap = 6 * s;
  // Zoom on the right edge, below the north mark; Fit and Follow at the upper left.
  const int right = area.right() + 1 - gap - side;
  const int northBottom = area.top() + 8 * s + 2 * kNorthRadius * s;
  controls.emplace_back(MapControl::kZoomIn, QRect(right, northBottom + gap, side, side));
  controls.emplace_back(MapControl::kZoomOut,
                        QRect(right, northBottom + 2 * gap + side, side, side));
  if (!fitted_) {
    QFont font = theme.ValueFont();
    const int wide =
        std::max(side, QFontMetrics(font).horizontalAdvance(QStringLiteral("Follow")) + 12 * s);
    int top = area.top() + gap;
    controls.emplace_back(MapControl::kFit, QRect(area.left() + gap, top, wide, side));
    top += side + gap;
    if (lastLive_ && !state_.following()) {
      controls.emplace_back(MapControl::kFollow, QRect(area.left() + gap, top, wide, side));
    }
  }
  return controls;
}

MapControl TrackMapView::HitTest(const QPoint& at, const Theme& theme) const {
  if (!lastArea_.contains(at) || !lastBoxValid_) return MapControl::kNone;
  for (const auto& [control, rect] : Controls(theme)) {
    if (rect.contains(at)) return control;
  }
  return MapControl::kNone;
}

MapViewState TrackMapView::ShownState() const {
  MapViewState shown = state_;
  if (fitted_ && lastBoxValid_) shown.Fit(lastBox_, MapView(), kFitMargin);
  return shown;
}

GeoBox TrackMapView::ShownArea() const {
  const MapViewState shown = ShownState();
  const int zoom = std::clamp(static_cast<int>(std::floor(shown.zoom())), 0, kMapMaxTileZoom);
  const WorldRect rect = shown.VisibleWorldRect(MapView(), zoom);
  const GeoPoint northWest = WorldPixelToLatLon({rect.left, rect.top}, zoom);
  const GeoPoint southEast = WorldPixelToLatLon({rect.right, rect.bottom}, zoom);
  return GeoBox{southEast.latitude, NormalizeLongitude(northWest.longitude), northWest.latitude,
                NormalizeLongitude(southEast.longitude)};
}

int TrackMapView::ShownTileZoom() const {
  const MapViewState shown = ShownState();
  return tiles_.HasSource() ? tiles_.TileZoomFor(shown)
                            : std::clamp(static_cast<int>(std::lround(shown.zoom())), 0, 22);
}

void TrackMapView::SetMapSource(std::shared_ptr<TileSource> source) {
  tiles_.SetSource(std::move(source));
}

void TrackMapView::SetOnTilesArrived(std::function<void()> repaint) {
  tiles_.SetOnArrived(std::move(repaint));
}

void TrackMapView::FitState() {
  if (!lastBoxValid_) return;
  if (state_.orientation() != MapOrientation::kNorthUp) {
    state_.SetOrientation(MapOrientation::kNorthUp);
  }
  state_.Fit(lastBox_, MapView(), kFitMargin);
}

void TrackMapView::Unfit() {
  if (!fitted_) return;
  FitState();
  fitted_ = false;
}

void TrackMapView::ZoomAbout(const QPointF& at, double factor) {
  if (!lastBoxValid_) return;
  const bool wasFitted = fitted_;
  Unfit();
  const QPointF inMap = MapToPainter().inverted().map(at);
  state_.ZoomAbout({inMap.x(), inMap.y()}, MapView(), factor);
  // Zooming into the live track means looking at the vehicle.
  if (wasFitted && lastLive_ && factor > 1.0) state_.ResumeFollow();
}

void TrackMapView::ZoomAboutCentre(double factor) {
  ZoomAbout(QRectF(lastArea_).center(), factor);
}

void TrackMapView::Pan(const QPointF& moved) {
  if (!lastBoxValid_) return;
  Unfit();
  state_.Pan(moved.x() / lastScale_, moved.y() / lastScale_);
}

void TrackMapView::Fit() {
  fitted_ = true;
  FitState();
}

void TrackMapView::Follow() {
  if (!lastBoxValid_) return;
  Unfit();
  state_.ResumeFollow();
}

ScaleBar TrackMapView::ScaleBarFor(const QRect& area, const Track& track, const Theme& theme,
                                   DistanceUnits units) const {
  if (MapMode() && area == lastArea_) {
    return MakeScaleBar(state_.MetresPerPixel() / lastScale_, units, area.width() / 3.0);
  }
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
  if (MapMode() && area == lastArea_ && !mercator_.Empty()) {
    return PixelOf(
        WorldToPainter().map(mercator_.PlaceNearTrack(GeoOf(point)) * std::exp2(state_.zoom())));
  }
  return PixelOf(ProjectionFor(area, track, theme).Place(point));
}

void TrackMapView::Invalidate() {
  ForgetGeometry();
  mercator_.Invalidate();
  fitted_ = true;
  state_.SetOrientation(MapOrientation::kNorthUp);
}

void TrackMapView::ForgetGeometry() {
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
  ForgetGeometry();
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
