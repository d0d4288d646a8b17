#pragma once

#include <QPoint>
#include <QRect>
#include <optional>
#include <string>
#include <vector>

#include "app/display_units.h"
#include "app/guidance_texts.h"
#include "nav/geo_point.h"
#include "nav/route_guidance.h"
#include "ui/views/theme.h"

class QPainter;

namespace orv::ui {

// The navigation field under BRG and DST (View > User-Selectable Field, navigation).
enum class NavigationField : int { kNotSelected = 1, kEte = 2, kEta = 3, kErd = 4 };

// What the route-guidance view shows, gathered by the main window each paint.
struct GuidanceViewInput {
  std::optional<GuidanceFigures> figures;  // none: no fix, no target or target missing
  GuidanceTexts texts;                     // made from the figures by MakeGuidanceTexts
  std::optional<GuidanceTarget> target;    // the active target, entries looked up
  std::optional<GeoPoint> position;        // the current fix
  double headingDegrees = 0.0;             // H: the course while moving, else the rotation
  bool nearTarget = false;                 // DST below the approach distance
  NavigationField navigationField = NavigationField::kNotSelected;
  size_t maxFollowing = kFollowingWaypointsNormal;  // 5, or 7 at scale 2
};

// Where a waypoint of bearing `bearing` lands on the flattened ring of radius
// r around (cx, cy) when the display is turned to `heading`:
// t = (bearing - heading) * 0.01745329252 - 1.570796326795,
// x = cx + trunc(r * cos t), y = cy - trunc(r * sin t * -0.5).
QPoint RingPosition(int cx, int cy, int radius, double bearing, double heading);

// The target ring's radius: (width / 3) * 2 in integer arithmetic.
int TargetRingRadius(int areaWidth);

// Route guidance: BRG, DST and the navigation field in large figures; the
// target and, for a route, the current and following waypoints on the ring,
// joined by the grey route pen and drawn in ascending y. Near the target the
// presentation zooms in (the near-target look); far away it shows the whole
// ring. Without figures it says why in plain words.
class RouteGuidanceView {
 public:
  void Render(QPainter& painter, const QRect& area, const GuidanceViewInput& input,
              const Theme& theme);

  // The ring markers of the last Render, in drawing order (ascending y), for
  // tests and the accessibility texts.
  struct Marker {
    std::string name;
    QPoint position;
    bool isTarget = false;
  };
  const std::vector<Marker>& Markers() const { return markers_; }

  // The box the ring of the last Render was laid out in: its centre is the
  // ring's centre (the own position) and its width sets TargetRingRadius.
  // Empty when the last Render had no figures.
  const QRect& RingArea() const { return ringArea_; }

  // The figures as the driver reads them ("BRG", "123.4°"), for assistive technology.
  std::vector<std::pair<std::string, std::string>> Texts(const GuidanceViewInput& input) const;

 private:
  std::vector<Marker> markers_;
  QRect ringArea_;
};

}  // namespace orv::ui
