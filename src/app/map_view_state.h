#pragma once

#include "app/map_projection.h"
#include "nav/geo_point.h"

namespace orv {

struct ScreenPoint {
  double x = 0.0;
  double y = 0.0;
};

struct ViewSize {
  double width = 0.0;
  double height = 0.0;
};

// A geographic box. west > east means the box spans the antimeridian.
struct GeoBox {
  double south = 0.0;
  double west = 0.0;
  double north = 0.0;
  double east = 0.0;
};

enum class MapOrientation {
  kNorthUp,
  kHeadingUp,
};

// What the track map shows: where, how close, which way up, and whether it follows the
// vehicle. A plain value; the view keeps one and asks it for screen positions. Screen
// pixels count from the view's top-left corner; the view's centre shows `centre`.
class MapViewState {
 public:
  // Fractional zoom limits of the view. Beyond the deepest tiles the view magnifies them.
  static constexpr double kMinZoom = 0.0;
  static constexpr double kMaxZoom = 22.0;
  // Below this speed the course is noise: heading-up keeps the last rotation and the
  // look-ahead keeps its last direction.
  static constexpr double kMovingSpeedKnots = 1.0;
  // The vehicle sits this fraction of the view's height behind the centre while followed.
  static constexpr double kLookAheadFraction = 0.25;

  MapViewState() = default;

  GeoPoint centre() const { return centre_; }
  double zoom() const { return zoom_; }
  // Clockwise degrees from north of the screen's "up"; 0 in north-up.
  double rotation() const { return rotation_; }
  MapOrientation orientation() const { return orientation_; }
  bool following() const { return following_; }

  void SetCentre(const GeoPoint& centre);
  void SetZoom(double zoom);
  // Back to north-up sets the rotation to 0; heading-up takes its rotation from the next
  // Follow while moving.
  void SetOrientation(MapOrientation orientation);

  // Centre and zoom so that the whole box, under the current rotation, fits inside the view
  // with `margin` pixels to spare on every side. Follow, orientation and rotation are kept.
  // A box of one point gets the deepest zoom.
  void Fit(const GeoBox& box, const ViewSize& view, double margin);
  // Zoom by `factor` (2 is one zoom level in) keeping the place under `pointer` where it
  // is on screen. The zoom limits hold; then the factor actually applied is used.
  void ZoomAbout(const ScreenPoint& pointer, const ViewSize& view, double factor);
  // Move the map with the pointer: the content shifts by (dx, dy) screen pixels. The user
  // is looking elsewhere, so following stops.
  void Pan(double dx, double dy);
  // Take the vehicle's fix. While following, centre on it with look-ahead: the vehicle
  // sits a quarter of the view's height behind the centre along its course, so more of the
  // road ahead shows; in heading-up the course (while moving) turns the map so that it
  // points up. While not following, nothing moves unless the vehicle has left the view:
  // then following resumes. A course outside [0, 360) or a NaN counts as not moving.
  void Follow(const GeoPoint& vehicle, double course_degrees, double speed_knots,
              const ViewSize& view);
  void ResumeFollow() { following_ = true; }

  // Screen position of a place; of the copies of the world side by side, the one nearest
  // the centre.
  ScreenPoint ToScreen(const GeoPoint& point, const ViewSize& view) const;
  // The place under a screen position (longitude wrapped into [-180, 180)).
  GeoPoint ToGeo(const ScreenPoint& screen, const ViewSize& view) const;
  bool IsOnScreen(const GeoPoint& point, const ViewSize& view) const;

  // The world pixels at an integer tile zoom that the (possibly rotated) view covers, for
  // TilesCovering. Unwrapped around the centre.
  WorldRect VisibleWorldRect(const ViewSize& view, int tile_zoom) const;
  // Metres per screen pixel at the centre.
  double MetresPerPixel() const;

 private:
  // Screen offset from the view's centre of a world-pixel offset from the centre, at the
  // view's zoom, and back.
  ScreenPoint Rotate(double dx, double dy) const;
  WorldPixel Unrotate(double sx, double sy) const;
  void CentreOnWorldPixel(const WorldPixel& pixel);

  GeoPoint centre_;
  double zoom_ = kMinZoom;
  double rotation_ = 0.0;
  // The course the look-ahead last pointed along; kept while the vehicle stands.
  double look_ahead_course_ = 0.0;
  MapOrientation orientation_ = MapOrientation::kNorthUp;
  bool following_ = false;
};

}  // namespace orv
