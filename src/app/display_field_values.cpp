/*
 * Produces the text shown for a display field. Each field takes one value from the trip summary,
 * or from the current point for position and point time, and formats it as a distance, speed,
 * altitude, course, time span or clock time in the chosen units. DisplayFieldOf maps the
 * user-selectable fields onto display fields, so one formatter serves both.
 */
#include "app/display_field_values.h"

#include "app/display_time.h"

namespace orv {

std::string DisplayFieldValue(DisplayField field, const TrackPoint& current,
                              const TripSummary& summary, DistanceUnits units) {
  switch (field) {
    case DisplayField::kBlank:
      return {};
    case DisplayField::kTrip:
      return DistanceText(summary.trip, units);
    case DisplayField::kTripFromBegin:
      return DistanceText(summary.tripFromBegin, units);
    case DisplayField::kTripToEnd:
      return DistanceText(summary.tripToEnd, units);
    case DisplayField::kSpeed:
      return SpeedText(summary.currentSpeed, units);
    case DisplayField::kMaxSpeed:
      return SpeedText(summary.maxSpeed, units);
    case DisplayField::kAverageSpeed:
      return SpeedText(summary.averageSpeed, units);
    case DisplayField::kAltitude:
      return AltitudeFieldText(summary.currentAltitude, AltitudeKind::kCurrent, units);
    case DisplayField::kMaxAltitude:
      return AltitudeFieldText(summary.maxAltitude, AltitudeKind::kMaximum, units);
    case DisplayField::kMinAltitude:
      return AltitudeFieldText(summary.minAltitude, AltitudeKind::kMinimum, units);
    case DisplayField::kTrack:
      // The course is formatted together with the summary's current speed, not on its own.
      return TrackText(summary.currentCourse, summary.currentSpeed);
    case DisplayField::kLatitude:
      // Latitude and longitude come from the current point, unlike the speed and altitude, which
      // come from the summary.
      return current.Position().LatitudeText();
    case DisplayField::kLongitude:
      return current.Position().LongitudeText();
    case DisplayField::kElapsedTime:
      return TimeSpanText(summary.elapsedSeconds);
    case DisplayField::kMovingTime:
      return TimeSpanText(summary.movingSeconds);
    case DisplayField::kStoppedTime:
      return TimeSpanText(summary.stoppedSeconds);
    case DisplayField::kTimeFromBegin:
      return TimeSpanText(summary.secondsFromBegin);
    case DisplayField::kTimeToEnd:
      return TimeSpanText(summary.secondsToEnd);
    case DisplayField::kPointTime: {
      // The fix time is split into calendar fields so that PointTimeText formats from plain
      // numbers.
      const FixTime& time = current.GetFixTime();
      return PointTimeText(CalendarFields{time.Year(), time.Month(), time.Day(), time.Hour(),
                                          time.Minute(), time.Second()});
    }
  }
  // Reached only by a value outside the enumerators, for example one cast from an int. Such a
  // field shows blank.
  return {};
}

DisplayField DisplayFieldOf(UserSelectableField field) {
  switch (field) {
    case UserSelectableField::kTrip:
      return DisplayField::kTrip;
    case UserSelectableField::kSpeed:
      return DisplayField::kSpeed;
    case UserSelectableField::kTrack:
      return DisplayField::kTrack;
    case UserSelectableField::kAltitude:
      return DisplayField::kAltitude;
    case UserSelectableField::kElapsedTime:
      return DisplayField::kElapsedTime;
  }
  // A value outside the enumerators falls back to the trip field.
  return DisplayField::kTrip;
}

}  // namespace orv
