#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <cstdint>

#include "ui/views/theme.h"

class QPainter;

namespace orv {
class Track;
class TrackPoint;
}  // namespace orv

namespace orv::ui {

// The altitude profile: each point's altitude (y, between the track's
// minimum and maximum altitude) against its tripAtPoint (x, over the track's
// trip), with the position marker at the current point. Points without a
// known altitude are left out. The polyline is kept between paints like the
// track map's and rebuilt when the track, the area or the scale changes.
class AltitudeView {
 public:
  void Render(QPainter& painter, const QRect& area, const Track& track, const Theme& theme);
  // Where point `index` lands in `area` (the projection Render uses); a point
  // that is not drawn (no such index, no altitude) lands outside the area.
  QPoint PointPosition(const QRect& area, const Track& track, int32_t index,
                       const Theme& theme) const;
  void Invalidate();

 private:
  // The scales of one build: the plot inside the area and what maps onto it.
  struct Profile {
    QRectF plot;
    int32_t count = 0;
    double tripSpan = 0;  // 0: the points are spread by index
    double minAltitude = 0, maxAltitude = 0;
    bool hasAltitude = false;

    // The point's place in device pixels; the point must have an altitude.
    QPointF Place(int32_t index, const TrackPoint& point) const;
  };
  Profile ProfileFor(const QRect& area, const Track& track, const Theme& theme) const;
  void Rebuild(const QRect& area, const Track& track, const Theme& theme);

  QPolygonF line_;
  QPolygonF fill_;  // line_ closed along the plot's bottom
  Profile profile_;
  QRect builtArea_;
  int builtScale_ = 0;
  const Track* builtTrack_ = nullptr;
  int32_t builtCount_ = 0;
  // What else moves the scales of a track that did not grow: its trip, its
  // extremes and the altitude a standing receiver fills into the last point.
  double builtTrip_ = 0, builtMinAltitude_ = 0, builtMaxAltitude_ = 0, builtLastAltitude_ = 0;
  // Fill, frame and line drawn once into a layer at the device's pixel ratio
  // for the colours of one mode; a repaint blits it and draws the marker.
  QImage layer_;
  bool layerDirty_ = true;
  bool layerNight_ = false;
};

}  // namespace orv::ui
