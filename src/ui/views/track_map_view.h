#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/display_units.h"
#include "app/map_view_state.h"
#include "app/scale_bar.h"
#include "ui/views/map_tile_layer.h"
#include "ui/views/mercator_track_layer.h"
#include "ui/views/theme.h"

class QPainter;

namespace orv {
class Track;
class TrackPoint;
struct BoundingBox;
}  // namespace orv

namespace orv::ui {

// The buttons drawn on the map.
enum class MapControl { kNone, kFit, kFollow, kZoomIn, kZoomOut };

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
//
// As a map: once the user zooms or pans, or with a map source, the track is
// drawn in Web Mercator over the source's tiles, zoomed about the pointer and
// panned by hand; on the `Recording` track the view then follows the
// vehicle. Fit goes back to the fitted view, the one shown at every start.
class TrackMapView {
 public:
  // With a scale bar in `units` in the lower left corner, a north mark in the
  // upper right and the start and end marked.
  void Render(QPainter& painter, const QRect& area, const Track& track, const Theme& theme,
              DistanceUnits units = kDefaultDistanceUnits);

  // Null for no tiles. The view stays as it is (fitted or not).
  void SetMapSource(std::shared_ptr<TileSource> source);
  const MapTileLayer& Tiles() const { return tiles_; }
  // Called when tiles asked for have arrived: the view wants a repaint.
  void SetOnTilesArrived(std::function<void()> repaint);
  // North up, or heading up while following a moving vehicle.
  void SetOrientation(MapOrientation orientation) { orientation_ = orientation; }
  MapOrientation Orientation() const { return orientation_; }

  // Whether the view shows the fitted track (no zoom or pan asked for).
  bool Fitted() const { return fitted_; }
  // Whether the track is drawn in Web Mercator (a map source, or zoomed or panned).
  bool MapMode() const { return tiles_.HasSource() || !fitted_; }
  const MapViewState& State() const { return state_; }

  // Interaction, in the painter's coordinates of the last Render. Each one leaves
  // the fitted view; Fit goes back to it.
  void ZoomAbout(const QPointF& at, double factor);
  void ZoomAboutCentre(double factor);
  void Pan(const QPointF& moved);
  void Fit();
  // Follows the vehicle again after a pan.
  void Follow();
  // The area and the tile zoom the last Render showed (the fitted view's when fitted).
  GeoBox ShownArea() const;
  int ShownTileZoom() const;
  // Which of the map's buttons is at `at` (none outside the last Render's area).
  MapControl HitTest(const QPoint& at, const Theme& theme) const;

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

  // Forgets the geometry and goes back to the fitted view (another track was loaded).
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
  void ForgetGeometry();
  void Rebuild(const QRect& area, const Track& track, const Theme& theme);
  // The map drawing: tiles, track, marks, controls.
  void RenderMap(QPainter& painter, const QRect& area, const Track& track, const Theme& theme,
                 DistanceUnits units);
  // The view in map pixels (screen pixels over the theme's scale) and the transform from
  // them to the painter.
  ViewSize MapView() const;
  QTransform MapToPainter() const;
  // World pixels at the view's zoom → the painter, on the copy of the world of the track.
  QTransform WorldToPainter() const;
  // The state fitted to the track's box (the view kept as it is when it is not fitted).
  void FitState();
  // The state as shown: the fitted one while fitted.
  MapViewState ShownState() const;
  // Leaves the fitted view for the map, from where the fitted view showed.
  void Unfit();
  std::vector<std::pair<MapControl, QRect>> Controls(const Theme& theme) const;
  void DrawControls(QPainter& painter, const Theme& theme) const;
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

  // The map.
  MapTileLayer tiles_;
  MercatorTrackLayer mercator_;
  MapViewState state_;
  MapOrientation orientation_ = MapOrientation::kNorthUp;
  bool fitted_ = true;
  // What the last Render drew: interaction between paints works on it.
  QRect lastArea_;
  int lastScale_ = 1;
  bool lastLive_ = false;
  GeoBox lastBox_;
  bool lastBoxValid_ = false;
};

// The position marker centred at `centre`: its shadow at alpha 192, then the
// marker, 40 pixels times the theme's scale: an arrow turned to the course when one
// is given, else a disc.
void DrawPositionMarker(QPainter& painter, const QPointF& centre, const Theme& theme,
                        std::optional<double> courseDegrees = std::nullopt);

}  // namespace orv::ui
