#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "nav/geo_point.h"
#include "nmea/track_point.h"

namespace orv::ui {

class Application;

// The position of a point as the navigation model takes it; none while the point has no
// fix (or there is no point at all).
std::optional<GeoPoint> KnownPosition(const std::optional<TrackPoint>& point);

// "Mon; Dec 07; 2026 - 03:35:50" once stored: the time a mark is made, as its description.
// The point's own fix time when it carries a date, so that a mark set on a replayed drive
// says when the place was passed; the device clock (UTC, like fix times) otherwise.
std::string MarkTimeText(const std::optional<TrackPoint>& point);

// Man Overboard: stores `point` at once as "ManOverboard" (asking first when one already
// exists elsewhere), makes it the last used waypoint and the active target, beeps, and,
// when `owner` is the main window, switches it to route guidance so that it points back
// at once.
//
// `point` is the live track's newest point while a live source (Bluetooth, else serial)
// is active, and nothing otherwise: without it nothing happens. `source` is that source's
// port name, kept as the waypoint's place to store. True when the waypoint was stored.
bool ManOverboard(Application& app, const std::optional<TrackPoint>& point, QWidget* owner,
                  std::string_view source = {});

}  // namespace orv::ui
