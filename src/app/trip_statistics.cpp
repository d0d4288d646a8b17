/*
 * Implements the movement filter and running statistics of a track. AcceptPoint first counts
 * seconds of motion, then turns the distance from the previous point into a step, forcing a full
 * trip step at a stop, at a start or with no anchor, and rejects steps too short to store. For a
 * kept point it advances the trip from the anchor, fills in a missing altitude, and updates the
 * extremes, speed sum and bounding box. The caller then stores the point and passes its index with
 * the same flags to NoteExtremeIndices. SummarizeTrip reads these values together with three
 * points' fix times.
 */
#include "app/trip_statistics.h"

#include "nav/geodesy.h"

namespace orv {

namespace {

// The four degree values go to GeoDistance, and the result is used as nautical miles like every
// other distance here.
double DistanceNm(const LatLong& from, const LatLong& to) {
  return GeoDistance(from.LatitudeDegrees(), from.LongitudeDegrees(), to.LatitudeDegrees(),
                     to.LongitudeDegrees());
}

// The comparison is strict, so exactly 0.1 knot counts as stopped.
bool IsMoving(double knots) {
  return knots > TripStatistics::kMovingSpeedKnots;
}

}  // namespace

bool TripStatistics::AcceptPoint(TrackPoint& point, const TrackPoint& last, AcceptFlags& flags) {
  flags = AcceptFlags();
  // Counted before the filter: a moving receiver whose points are too close
  // together is still moving.
  if (IsMoving(point.SpeedKnots()) && last.Complete()) {
    // A moving point is only counted when `last` is complete.
    ++movingCount_;
    flags.moving = true;
  }
  if (point.FoldedMovingSeconds() > 0) {
    movingCount_ += static_cast<uint64_t>(point.FoldedMovingSeconds());
  }

  double step = DistanceNm(last.Position(), point.Position());
  const bool anchorEmpty = !anchor_.IsValid();
  // Example: last at 3 knots and point at 0 knots. The step becomes 0.0054 nm, which is above the
  // 0.0027 minimum, so the point is stored with speed 0. Its speed is then 0, so the next test's
  // first half is false.
  if (!IsMoving(point.SpeedKnots()) && IsMoving(last.SpeedKnots())) {
    // The first stop after motion is always stored, and stored as a standstill.
    step = kTripStepNm;
    point.SetSpeedKnots(0.0);
  }
  // A start from standstill (last 0 knots, point 2 knots) and the first point offered with no
  // anchor are both forced through the filter the same way.
  if ((IsMoving(point.SpeedKnots()) && !IsMoving(last.SpeedKnots())) || anchorEmpty) {
    step = kTripStepNm;
  }
  // Example: a 3 m step (0.0016 nm) is no more than 0.0027, so it is rejected; the motion counted
  // above still stands.
  if (step <= kMinimumStepNm) {
    flags.tooClose = true;
    return false;
  }

  // The trip grows only between anchors more than one trip step apart, so
  // jitter around a standing receiver never adds up.
  const double fromAnchor = DistanceNm(anchor_, point.Position());
  // Example: a point 8 m from the anchor leaves the trip alone; one 12 m away adds those 12 m and
  // becomes the new anchor.
  if (fromAnchor > kTripStepNm || anchorEmpty) {
    trip_ += fromAnchor;
    anchor_ = point.Position();
  }
  // The point keeps the trip as of the latest anchor, which is what TRIPfB shows for it.
  point.SetTripAtPoint(trip_);

  const double altitude = point.AltitudeMsl();
  // An altitude equal to the kUnknown sentinel is missing, so the point takes the previous point's
  // altitude, which may itself be kUnknown.
  if (altitude != kUnknown) {
    if (altitude > maxAltitude_) {
      maxAltitude_ = altitude;
      flags.newMaxAltitude = true;
    }
    if (altitude < minAltitude_) {
      minAltitude_ = altitude;
      flags.newMinAltitude = true;
    }
  } else {
    point.SetAltitudeMsl(last.AltitudeMsl());
  }
  // These are taken after the fill-in, so the live summary keeps the last altitude that was known.
  lastAltitude_ = point.AltitudeMsl();
  lastCourse_ = point.CourseDegrees();

  if (point.SpeedKnots() > maxSpeed_) {
    maxSpeed_ = point.SpeedKnots();
    flags.newMaxSpeed = true;
  }
  // The count and the sum cover stored points only, so rejected close points do not pull the
  // average.
  ++acceptedCount_;
  speedSum_ += point.SpeedKnots();
  Widen(point.Position());
  return true;
}

// The flags must come from the AcceptPoint call that accepted the point stored at `index`.
void TripStatistics::NoteExtremeIndices(const AcceptFlags& flags, int32_t index) {
  if (flags.newMaxSpeed) maxSpeedIndex_ = index;
  if (flags.newMaxAltitude) maxAltitudeIndex_ = index;
  if (flags.newMinAltitude) minAltitudeIndex_ = index;
}

double TripStatistics::AverageSpeed() const {
  // With nothing accepted, this returns 0 instead of dividing by zero.
  return acceptedCount_ == 0 ? 0.0 : speedSum_ / acceptedCount_;
}

void TripStatistics::Widen(const LatLong& position) {
  // An unknown part would stretch the box to the sentinel value; leave it out.
  if (position.IsLongitudeValid()) {
    const double longitude = position.LongitudeFrom180West();
    if (longitude < box_.minLongitude) box_.minLongitude = longitude;
    if (longitude > box_.maxLongitude) box_.maxLongitude = longitude;
  }
  if (position.IsLatitudeValid()) {
    const double latitude = position.LatitudeFromPole();
    if (latitude < box_.minLatitude) box_.minLatitude = latitude;
    if (latitude > box_.maxLatitude) box_.maxLatitude = latitude;
  }
}

// Example: fix times first 1000, current 1600, last 2000 with 1200 moving seconds give elapsed
// 1000, fromBegin 600, toEnd 400 and stopped -200.
TripSummary SummarizeTrip(const TripStatistics& statistics, const TrackPoint& first,
                          const TrackPoint& last, const TrackPoint& current,
                          bool courseAndAltitudeFromStatistics) {
  const int64_t firstTime = first.GetFixTime().SecondsSinceEpoch();
  const int64_t lastTime = last.GetFixTime().SecondsSinceEpoch();
  const int64_t currentTime = current.GetFixTime().SecondsSinceEpoch();

  TripSummary summary;
  summary.trip = statistics.Trip();
  summary.tripFromBegin = current.TripAtPoint();
  // Example: trip 5.0 nm with 2.0 nm at the current point leaves 3.0 nm to the end.
  summary.tripToEnd = summary.trip - summary.tripFromBegin;
  summary.currentSpeed = current.SpeedKnots();
  summary.currentCourse =
      courseAndAltitudeFromStatistics ? statistics.LastCourse() : current.CourseDegrees();
  summary.currentAltitude =
      courseAndAltitudeFromStatistics ? statistics.LastAltitude() : current.AltitudeMsl();
  summary.maxSpeed = statistics.MaxSpeed();
  summary.averageSpeed = statistics.AverageSpeed();
  summary.maxAltitude = statistics.MaxAltitude();
  summary.minAltitude = statistics.MinAltitude();
  summary.elapsedSeconds = lastTime - firstTime;
  summary.movingSeconds = statistics.MovingSeconds();
  summary.stoppedSeconds = summary.elapsedSeconds - summary.movingSeconds;
  summary.secondsFromBegin = currentTime - firstTime;
  summary.secondsToEnd = lastTime - currentTime;
  return summary;
}

}  // namespace orv
