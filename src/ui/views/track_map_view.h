#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/display_units.h"
#include "app/scale_bar.h"
#include "ui/views/theme.h"

class QPainter;

namespace orv {
class Track;
class TrackPoint;
struct BoundingBox;
}  // namespace orv

namespace orv::ui {

// The track map: the track's bounding box scaled uniformly into the view
// (less the marker's size, centred on the other axis), every point joined to
// the next by a segment in the colour of its speed class, and the position
// marker (a shadow at alpha 192, then the marker) at the current point. A
// track of one point is drawn at the centre.
//
// The projected geometry is kept between paints, one polyline per run of one
// speed class with at most one vertex per device pixel, and rebuilt only when
// the track, the area or the scale changes; points appended to a growing track
// are added to it without a rebuild while the bounding box stays the same.
class TrackMapView {
 public:
  // With a scale bar in `units` in the lower left corner and a north mark in
  // the upper right.
  void Render(QPainter& painter, const QRect& area, const Track& track, const Theme& theme,
              DistanceUnits units = kDefaultDistanceUnits);

  // The scale bar Render draws: its ground length and label for the track's
  // projection in `area`, measured along the parallel through the middle of
  // the view (the projection keeps degrees square, so east-west is what a
  // horizontal bar can tell). Empty for a track of fewer than two places.
  ScaleBar ScaleBarFor(const QRect& area, const Track& track, const Theme& theme,
                       DistanceUnits units) const;

  // Where point `index` lands in `area` for this track (the same projection
  // Render uses); tests probe pixels there. A point that is not drawn (no
  // such index, no position) lands outside the area.
  QPoint PointPosition(const QRect& area, const Track& track, int32_t index,
                       const Theme& theme) const;

  // Forgets the geometry (another track was loaded).
  void Invalidate();

 private:
  struct Run {
    uint32_t rgb = 0;
    QPolygonF points;
  };
  struct Projection {
    double originX = 0, originY = 0, scale = 1;  // degrees to pixels
    double offsetX = 0, offsetY = 0;
    bool single = false;

    // The point's place in device pixels; the point must have a position.
    QPointF Place(const TrackPoint& point) const;
  };
  Projection ProjectionFor(const QRect& area, const Track& track, const Theme& theme) const;
  static Projection ProjectionForBox(const QRect& area, const BoundingBox& box, int themeScale);
  // The scale bar of a projection already made (Render's kept one).
  static ScaleBar ScaleBarOf(const Projection& projection, const BoundingBox& box,
                             const QRect& area, DistanceUnits units);
  void Rebuild(const QRect& area, const Track& track, const Theme& theme);
  void Extend(const Track& track, int32_t from);
  // Appends the next point's vertex to the last run and starts a new run
  // when the point's speed class differs.
  void AddVertex(const QPointF& vertex, uint32_t rgb);

  std::vector<Run> runs_;
  Projection projection_;
  QRect builtArea_;
  int builtScale_ = 0;
  const Track* builtTrack_ = nullptr;
  int32_t builtCount_ = 0;
  double boxKey_[4] = {0, 0, 0, 0};
  QPointF lastVertex_;  // the last run's last vertex kept by the one-per-pixel rule
  // The last run ends in a vertex on lastVertex_'s pixel, kept only because it
  // is the newest: the next vertex replaces it.
  bool tailIsExtra_ = false;
  // The runs drawn once into a transparent layer at the device's pixel ratio;
  // a repaint blits it and draws the marker. Redrawn when the geometry changes.
  QImage layer_;
  bool layerDirty_ = true;
};

// The position marker centred at `centre`: its shadow at alpha 192, then the
// marker, 40 pixels times the theme's scale: an arrow turned to the course when one
// is given, else a disc.
void DrawPositionMarker(QPainter& painter, const QPointF& centre, const Theme& theme,
                        std::optional<double> courseDegrees = std::nullopt);

}  // namespace orv::ui
