#include "ui/views/altitude_view.h"

#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>

#include "app/track.h"
#include "nmea/track_point.h"
#include "ui/views/track_map_view.h"

namespace orv::ui {
namespace {

// The plot keeps half the marker's side free around it, so the marker at
// the highest or last point is not cut off.
constexpr int kMarkerSide = 64;

bool HasAltitude(const TrackPoint& point) {
  return point.AltitudeMsl() != TrackPoint::kUnknown;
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

}  // namespace

QPointF AltitudeView::Profile::Place(int32_t index, const TrackPoint& point) const {
  double x = plot.center().x();
  if (tripSpan > 0) {
    x = plot.left() + point.TripAtPoint() / tripSpan * plot.width();
  } else if (count > 1) {
    // No distance covered (a standing receiver): the points in their order.
    x = plot.left() + static_cast<double>(index) / (count - 1) * plot.width();
  }
  double y = plot.center().y();
  if (maxAltitude > minAltitude) {
    y = plot.bottom() -
        (point.AltitudeMsl() - minAltitude) / (maxAltitude - minAltitude) * plot.height();
  }
  return QPointF(x, y);
}

AltitudeView::Profile AltitudeView::ProfileFor(const QRect& area, const Track& track,
                                               const Theme& theme) const {
  Profile profile;
  const double margin = kMarkerSide * theme.Scale() / 2.0;
  profile.plot =
      QRectF(area.left() + margin, area.top() + margin, std::max(0.0, area.width() - 2 * margin),
             std::max(0.0, area.height() - 2 * margin));
  profile.count = track.PointCount();
  if (profile.count == 0) return profile;

  // The extremes of the stored points themselves: a standing receiver may
  // fill an altitude into a point after the statistics saw it.
  double lastTrip = 0;
  track.ForEachPoint(0, profile.count, [&](int32_t, const TrackPoint& point) {
    lastTrip = point.TripAtPoint();
    if (!HasAltitude(point)) return;
    const double altitude = point.AltitudeMsl();
    if (!profile.hasAltitude) {
      profile.minAltitude = profile.maxAltitude = altitude;
      profile.hasAltitude = true;
    } else {
      profile.minAltitude = std::min(profile.minAltitude, altitude);
      profile.maxAltitude = std::max(profile.maxAltitude, altitude);
    }
  });
  profile.tripSpan = std::max(track.Summary().trip, lastTrip);
  return profile;
}

void AltitudeView::Render(QPainter& painter, const QRect& area, const Track& track,
                          const Theme& theme) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, theme.Colors().background);

  const int32_t count = track.PointCount();
  if (count == 0) {
    Invalidate();
    DrawCentredText(painter, area, theme, QStringLiteral("No track points"));
    painter.restore();
    return;
  }

  const TripSummary summary = track.Summary();
  const double lastAltitude = track.PointAt(count - 1).AltitudeMsl();
  if (builtTrack_ != &track || builtArea_ != area || builtScale_ != theme.Scale() ||
      builtCount_ != count || builtTrip_ != summary.trip ||
      builtMinAltitude_ != summary.minAltitude || builtMaxAltitude_ != summary.maxAltitude ||
      builtLastAltitude_ != lastAltitude) {
    Rebuild(area, track, theme);
    builtCount_ = count;
    builtTrip_ = summary.trip;
    builtMinAltitude_ = summary.minAltitude;
    builtMaxAltitude_ = summary.maxAltitude;
    builtLastAltitude_ = lastAltitude;
    layerDirty_ = true;
  }

  if (!profile_.hasAltitude) {
    DrawCentredText(painter, area, theme, QStringLiteral("No altitude data"));
    painter.restore();
    return;
  }

  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize layerSize = (QSizeF(area.size()) * ratio).toSize();
  if (layerDirty_ || layerNight_ != theme.Night() || layer_.size() != layerSize ||
      layer_.devicePixelRatioF() != ratio) {
    layer_ = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
    layer_.setDevicePixelRatio(ratio);
    layer_.fill(Qt::transparent);
    QPainter layerPainter(&layer_);
    layerPainter.translate(-area.topLeft());
    layerPainter.setRenderHint(QPainter::Antialiasing, true);
    if (fill_.size() >= 3) {
      layerPainter.setPen(Qt::NoPen);
      layerPainter.setBrush(theme.Colors().altitudeFill);
      layerPainter.drawPolygon(fill_);
    }
    QPen framePen(theme.Colors().grid);
    framePen.setWidthF(theme.Scale());
    layerPainter.setPen(framePen);
    layerPainter.setBrush(Qt::NoBrush);
    layerPainter.drawRect(profile_.plot);
    if (line_.size() >= 2) {
      layerPainter.setPen(QPen(theme.Colors().altitudeLine, 2.0 * theme.Scale(), Qt::SolidLine,
                               Qt::RoundCap, Qt::RoundJoin));
      layerPainter.drawPolyline(line_);
    }
    layerDirty_ = false;
    layerNight_ = theme.Night();
  }
  painter.drawImage(area.topLeft(), layer_);
  painter.setRenderHint(QPainter::Antialiasing, true);

  const int32_t currentIndex = track.Kind() == TrackKind::kRecording ? count - 1 : track.Cursor();
  const TrackPoint current = track.CurrentPoint();
  if (HasAltitude(current)) {
    DrawPositionMarker(painter, profile_.Place(currentIndex, current), theme);
  }
  painter.restore();
}

QPoint AltitudeView::PointPosition(const QRect& area, const Track& track, int32_t index,
                                   const Theme& theme) const {
  const TrackPoint point = track.PointAt(index);
  if (index < 0 || index >= track.PointCount() || !HasAltitude(point)) {
    return area.topLeft() - QPoint(1, 1);
  }
  return PixelOf(ProfileFor(area, track, theme).Place(index, point));
}

void AltitudeView::Invalidate() {
  layer_ = QImage();
  layerDirty_ = true;
  line_.clear();
  fill_.clear();
  profile_ = Profile();
  builtArea_ = QRect();
  builtScale_ = 0;
  builtTrack_ = nullptr;
  builtCount_ = 0;
  builtTrip_ = builtMinAltitude_ = builtMaxAltitude_ = builtLastAltitude_ = 0;
}

void AltitudeView::Rebuild(const QRect& area, const Track& track, const Theme& theme) {
  Invalidate();
  profile_ = ProfileFor(area, track, theme);
  builtArea_ = area;
  builtScale_ = theme.Scale();
  builtTrack_ = &track;
  if (!profile_.hasAltitude) return;

  // Per pixel column the first, the highest, the lowest and the last point
  // in the order they came: the line looks the same as with every point,
  // with at most four vertices a column.
  struct Column {
    int x = 0;
    QPointF first, high, low, last;
    int64_t highOrder = 0, lowOrder = 0;
  };
  Column column;
  bool open = false;
  int64_t order = 0;
  const auto keep = [this](const QPointF& vertex) {
    if (line_.isEmpty() || line_.back() != vertex) line_.append(vertex);
  };
  const auto close = [&] {
    if (!open) return;
    keep(column.first);
    if (column.highOrder <= column.lowOrder) {
      keep(column.high);
      keep(column.low);
    } else {
      keep(column.low);
      keep(column.high);
    }
    keep(column.last);
  };
  track.ForEachPoint(0, profile_.count, [&](int32_t index, const TrackPoint& point) {
    if (!HasAltitude(point)) return;
    const QPointF vertex = profile_.Place(index, point);
    const int x = static_cast<int>(std::floor(vertex.x()));
    if (!open || x != column.x) {
      close();
      column = Column{x, vertex, vertex, vertex, vertex, order, order};
      open = true;
    } else {
      // Smaller y is higher up.
      if (vertex.y() < column.high.y()) {
        column.high = vertex;
        column.highOrder = order;
      }
      if (vertex.y() > column.low.y()) {
        column.low = vertex;
        column.lowOrder = order;
      }
      column.last = vertex;
    }
    ++order;
  });
  close();

  if (line_.size() >= 2) {
    fill_ = line_;
    fill_.append(QPointF(line_.back().x(), profile_.plot.bottom()));
    fill_.append(QPointF(line_.front().x(), profile_.plot.bottom()));
  }
}

}  // namespace orv::ui
