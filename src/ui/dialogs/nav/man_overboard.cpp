/*
 * Turns the newest track point into what the man-overboard mark needs and then stores it.
 * KnownPosition yields coordinates only for a point with a valid fix. MarkTimeText formats the
 * mark time, preferring a dated fix time over the device clock. ManOverboard passes both to
 * MarkManOverboard, together with whether a point exists at all and the source name. On success it
 * beeps and, for the main frame, switches to route guidance.
 */
#include "ui/dialogs/nav/man_overboard.h"

#include <QApplication>
#include <ctime>

#include "app/display_time.h"
#include "nav/mark_position.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"

namespace orv::ui {

std::optional<GeoPoint> KnownPosition(const std::optional<TrackPoint>& point) {
  if (!point || !point->Position().IsValid()) return std::nullopt;
  return GeoPoint{point->Position().LatitudeDegrees(), point->Position().LongitudeDegrees()};
}

std::string MarkTimeText(const std::optional<TrackPoint>& point) {
  FixTime time;
  // Only a fix time that is set and carries a date is used; a time-only fix falls back to the
  // clock.
  if (point && point->TimeSet() && !point->GetFixTime().IsTimeOnly()) {
    time = point->GetFixTime();
  } else {
    time = FixTime::FromSecondsSinceEpoch(static_cast<std::int64_t>(std::time(nullptr)));
  }
  CalendarFields fields;
  fields.year = time.Year();
  fields.month = time.Month();
  fields.day = time.Day();
  fields.hour = time.Hour();
  fields.minute = time.Minute();
  fields.second = time.Second();
  return PointTimeText(fields);
}

bool ManOverboard(Application& app, const std::optional<TrackPoint>& point, QWidget* owner,
                  std::string_view source) {
  // point.has_value() tells the core whether there was a point at all, separately from whether it
  // had a fix.
  if (!MarkManOverboard(app.database(), point.has_value(), KnownPosition(point), source,
                        MarkTimeText(point))) {
    return false;
  }
  // The handheld's short vibration.
  QApplication::beep();
  // For an owner that is not a CMainFrame, including null, the view stays as it is.
  if (auto* frame = qobject_cast<CMainFrame*>(owner)) {
    frame->ShowView(cmd::kRouteGuidance);
    frame->Refresh();
  }
  return true;
}

}  // namespace orv::ui
