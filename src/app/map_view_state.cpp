/*
 * Implements MapViewState by moving between three frames: geographic places, world pixels at the
 * view's fractional zoom, and screen pixels measured from the view's centre after rotation. Every
 * change of centre passes through SetCentre, directly or through CentreOnWorldPixel, so the centre
 * stays finite, clipped and normalised. Follow and SetOrientation share look_ahead_course_ and
 * rotation_: the remembered course becomes the rotation when heading-up is chosen. ZoomAbout, Pan
 * and Follow work in world pixels and only then turn the result back into a centre.
 */
#include "app/map_view_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orv {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// A NaN course or speed fails these comparisons, so it counts as not moving.
bool IsMoving(double course_degrees, double speed_knots) {
  return speed_knots > MapViewState::kMovingSpeedKnots && course_degrees >= 0.0 &&
         course_degrees < 360.0;
}

}  // namespace

void MapViewState::SetCentre(const GeoPoint& centre) {
  // A non-finite centre is ignored and the old one kept.
  if (!std::isfinite(centre.latitude) || !std::isfinite(centre.longitude)) return;
  centre_ = {ClipMapLatitude(centre.latitude), NormalizeLongitude(centre.longitude)};
}

void MapViewState::SetZoom(double zoom) {
  // std::clamp would pass a NaN through, so NaN is refused here; infinities clamp to the limits.
  if (std::isnan(zoom)) return;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void MapViewState::SetOrientation(MapOrientation orientation) {
  orientation_ = orientation;
  // Heading-up turns to the last course known at once rather than at the next move.
  rotation_ = orientation == MapOrientation::kHeadingUp ? look_ahead_course_ : 0.0;
}

ScreenPoint MapViewState::Rotate(double dx, double dy) const {
  // Screen y points down, so turning the map anticlockwise by the rotation (the course
  // comes up) is this matrix.
  const double c = std::cos(rotation_ * kDegToRad);
  const double s = std::sin(rotation_ * kDegToRad);
  // For rotation 90 (east up), c = 0 and s = 1: a world offset of (10, 0) eastward becomes screen
  // (0, -10), straight up.
  return {dx * c + dy * s, -dx * s + dy * c};
}

WorldPixel MapViewState::Unrotate(double sx, double sy) const {
  const double c = std::cos(rotation_ * kDegToRad);
  const double s = std::sin(rotation_ * kDegToRad);
  // The transpose of Rotate's matrix, so it undoes Rotate.
  return {sx * c - sy * s, sx * s + sy * c};
}

void MapViewState::CentreOnWorldPixel(const WorldPixel& pixel) {
  SetCentre(WorldPixelToLatLon(pixel, zoom_));
}

void MapViewState::Fit(const GeoBox& box, const ViewSize& view, double margin) {
  // Extents scale with 2^zoom and rotation is linear, so the box is measured once at zoom
  // 0 and the zoom solved for.
  const double east = box.west > box.east ? box.east + 360.0 : box.east;
  const WorldPixel north_west = LatLonToWorldPixel({box.north, box.west}, 0.0);
  const WorldPixel south_east = LatLonToWorldPixel({box.south, east}, 0.0);
  const WorldPixel middle{(north_west.x + south_east.x) / 2.0, (north_west.y + south_east.y) / 2.0};
  const double half_x = std::fabs(south_east.x - north_west.x) / 2.0;
  const double half_y = std::fabs(south_east.y - north_west.y) / 2.0;

  // The box is symmetric about its middle, so two corners give the rotated half extents.
  const ScreenPoint corner_a = Rotate(half_x, half_y);
  const ScreenPoint corner_b = Rotate(half_x, -half_y);
  const double extent_x = std::max(std::fabs(corner_a.x), std::fabs(corner_b.x));
  const double extent_y = std::max(std::fabs(corner_a.y), std::fabs(corner_b.y));

  // A view smaller than its margins still gets a sensible (tight) fit.
  const double room_x = std::max(view.width / 2.0 - margin, 1.0);
  const double room_y = std::max(view.height / 2.0 - margin, 1.0);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Scale is screen pixels per zoom-0 world pixel, and zoom is its log2: room 512 over extent 2
  // gives scale 256, zoom 8.
  const double scale = std::min(extent_x > 0.0 ? room_x / extent_x : kInfinity,
                                extent_y > 0.0 ? room_y / extent_y : kInfinity);
  // Scale is infinite only when both extents are zero.
  SetZoom(scale == kInfinity ? kMaxZoom : std::log2(scale));
  // The middle may lie past 180 degrees after the unwrap; SetCentre normalises it.
  SetCentre(WorldPixelToLatLon(middle, 0.0));
}

void MapViewState::ZoomAbout(const ScreenPoint& pointer, const ViewSize& view, double factor) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return;
  // Read before the zoom changes, because ToGeo uses zoom_.
  const GeoPoint held = ToGeo(pointer, view);
  SetZoom(zoom_ + std::log2(factor));
  // Uses zoom_ after SetZoom's clamp, so only the factor actually applied moves the map.
  const WorldPixel held_pixel = LatLonToWorldPixel(held, zoom_);
  const WorldPixel offset = Unrotate(pointer.x - view.width / 2.0, pointer.y - view.height / 2.0);
  // Putting the centre the pointer's offset away from the held place brings that place back under
  // the pointer.
  CentreOnWorldPixel({held_pixel.x - offset.x, held_pixel.y - offset.y});
}

void MapViewState::Pan(double dx, double dy) {
  following_ = false;
  const WorldPixel centre = LatLonToWorldPixel(centre_, zoom_);
  const WorldPixel offset = Unrotate(dx, dy);
  // The content follows the pointer, so the centre moves the opposite way.
  CentreOnWorldPixel({centre.x - offset.x, centre.y - offset.y});
}

void MapViewState::Follow(const GeoPoint& vehicle, double course_degrees, double speed_knots,
                          const ViewSize& view) {
  const bool moving = IsMoving(course_degrees, speed_knots);
  // Remembered even while not following, so the look-ahead and a later heading-up start from it.
  if (moving) look_ahead_course_ = course_degrees;
  if (!following_) {
    // A vehicle still in view leaves the map alone; once it leaves, following resumes.
    if (IsOnScreen(vehicle, view)) return;
    following_ = true;
  }
  if (orientation_ == MapOrientation::kHeadingUp) {
    if (moving) rotation_ = course_degrees;
  }
  // In heading-up the vehicle goes straight below the centre, whichever way it last moved.
  const double ahead_course =
      orientation_ == MapOrientation::kHeadingUp ? rotation_ : look_ahead_course_;
  const double ahead = kLookAheadFraction * view.height;
  const WorldPixel at = LatLonToWorldPixel(vehicle, zoom_);
  // Course 0 puts the centre at a smaller y, north of the vehicle; course 90 puts it east.
  CentreOnWorldPixel({at.x + ahead * std::sin(ahead_course * kDegToRad),
                      at.y - ahead * std::cos(ahead_course * kDegToRad)});
}

ScreenPoint MapViewState::ToScreen(const GeoPoint& point, const ViewSize& view) const {
  const WorldPixel at = LatLonToWorldPixel(point, zoom_);
  const WorldPixel centre = LatLonToWorldPixel(centre_, zoom_);
  const double size = MapWorldSize(zoom_);
  // Picks the nearest copy of the world: with size 512, a difference of 500 becomes -12.
  double dx = std::remainder(at.x - centre.x, size);
  // Falls back to the plain difference when the remainder is not finite.
  if (!std::isfinite(dx)) dx = at.x - centre.x;
  const ScreenPoint turned = Rotate(dx, at.y - centre.y);
  return {view.width / 2.0 + turned.x, view.height / 2.0 + turned.y};
}

GeoPoint MapViewState::ToGeo(const ScreenPoint& screen, const ViewSize& view) const {
  const WorldPixel centre = LatLonToWorldPixel(centre_, zoom_);
  const WorldPixel offset = Unrotate(screen.x - view.width / 2.0, screen.y - view.height / 2.0);
  const GeoPoint point = WorldPixelToLatLon({centre.x + offset.x, centre.y + offset.y}, zoom_);
  // The offset can cross the antimeridian, so the longitude is wrapped again.
  return {point.latitude, NormalizeLongitude(point.longitude)};
}

bool MapViewState::IsOnScreen(const GeoPoint& point, const ViewSize& view) const {
  const ScreenPoint at = ToScreen(point, view);
  // Points exactly on the view's edges count as on screen.
  return at.x >= 0.0 && at.x <= view.width && at.y >= 0.0 && at.y <= view.height;
}

WorldRect MapViewState::VisibleWorldRect(const ViewSize& view, int tile_zoom) const {
  // Converts view offsets to the tile zoom: view zoom 10.5 and tile zoom 10 give scale 2^-0.5.
  const double scale = std::exp2(tile_zoom - zoom_);
  const WorldPixel centre = LatLonToWorldPixel(centre_, tile_zoom);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  WorldRect rect{kInfinity, kInfinity, -kInfinity, -kInfinity};
  // The bounding box of the four view corners, turned back into world pixels; left unwrapped.
  for (const double sx : {-view.width / 2.0, view.width / 2.0}) {
    for (const double sy : {-view.height / 2.0, view.height / 2.0}) {
      const WorldPixel offset = Unrotate(sx, sy);
      const double x = centre.x + offset.x * scale;
      const double y = centre.y + offset.y * scale;
      rect.left = std::min(rect.left, x);
      rect.right = std::max(rect.right, x);
      rect.top = std::min(rect.top, y);
      rect.bottom = std::max(rect.bottom, y);
    }
  }
  return rect;
}

double MapViewState::MetresPerPixel() const {
  return GroundResolution(centre_.latitude, zoom_);
}

}  // namespace orv
