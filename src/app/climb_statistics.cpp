/*
 * Counts metres climbed and descended while ignoring altitude noise: a leg counts only once the
 * altitude has moved more than the threshold from its last turning point. Add takes altitudes one
 * at a time. Until the first leg starts it keeps the lowest and highest values seen; after that,
 * turn_ holds where the leg under way began and extreme_ holds its farthest point. Totals adds the
 * leg under way to the confirmed sums, and CountClimb runs a fresh counter over a whole span.
 */
#include "app/climb_statistics.h"

#include <algorithm>

#include "nmea/track_point.h"

namespace orv {

ClimbCounter::ClimbCounter(double thresholdMetres) : threshold_(thresholdMetres) {}

void ClimbCounter::Add(double altitude) {
  if (altitude == TrackPoint::kUnknown) return;
  if (!started_) {
    started_ = true;
    low_ = high_ = altitude;
    return;
  }
  switch (direction_) {
    case Direction::kUnknown:
      low_ = std::min(low_, altitude);
      high_ = std::max(high_, altitude);
      // With threshold 5 and altitudes 100, 103 and 106, low_ stays 100 and 106 - 100 = 6 > 5. The
      // leg goes up, starting at 100 with its extreme at 106.
      if (altitude - low_ > threshold_) {
        direction_ = Direction::kUp;
        turn_ = low_;
        extreme_ = altitude;
      } else if (high_ - altitude > threshold_) {
        direction_ = Direction::kDown;
        turn_ = high_;
        extreme_ = altitude;
      }
      break;
    case Direction::kUp:
      if (altitude > extreme_) {
        extreme_ = altitude;
      } else if (extreme_ - altitude > threshold_) {
        confirmed_.ascent += extreme_ - turn_;
        turn_ = extreme_;
        extreme_ = altitude;
        direction_ = Direction::kDown;
      }
      break;
    case Direction::kDown:
      if (altitude < extreme_) {
        extreme_ = altitude;
      } else if (altitude - extreme_ > threshold_) {
        confirmed_.descent += turn_ - extreme_;
        turn_ = extreme_;
        extreme_ = altitude;
        direction_ = Direction::kUp;
      }
      break;
  }
}

ClimbTotals ClimbCounter::Totals() const {
  ClimbTotals totals = confirmed_;
  if (direction_ == Direction::kUp) totals.ascent += extreme_ - turn_;
  if (direction_ == Direction::kDown) totals.descent += turn_ - extreme_;
  return totals;
}

ClimbTotals CountClimb(std::span<const double> altitudesMetres, double thresholdMetres) {
  ClimbCounter counter(thresholdMetres);
  for (const double altitude : altitudesMetres) counter.Add(altitude);
  return counter.Totals();
}

}  // namespace orv
