#pragma once

#include <span>

namespace orv {

// The altitude a receiver reports wanders by a few metres even when the car
// stands still; summing every rise would count that noise as climbing. So
// a climb or a descent counts only once the altitude has moved more than
// the threshold away from the last turning point.
inline constexpr double kClimbThresholdMetres = 5.0;

struct ClimbTotals {
  double ascent = 0.0;   // metres climbed
  double descent = 0.0;  // metres descended, a positive number
};

// Accumulates ascent and descent over altitudes fed in track order. An
// unknown altitude (TrackPoint::kUnknown) is skipped.
class ClimbCounter {
 public:
  explicit ClimbCounter(double thresholdMetres = kClimbThresholdMetres);

  void Add(double altitudeMetres);
  // The confirmed legs plus the leg under way, once it has passed the threshold.
  ClimbTotals Totals() const;

 private:
  enum class Direction { kUnknown, kUp, kDown };

  double threshold_;
  Direction direction_ = Direction::kUnknown;
  bool started_ = false;
  // Before the first turn: the lowest and highest altitude so far, either of
  // which may turn out to be where the first leg began.
  double low_ = 0.0, high_ = 0.0;
  double turn_ = 0.0;     // the last confirmed turning point
  double extreme_ = 0.0;  // the farthest the leg under way has reached
  ClimbTotals confirmed_;
};

ClimbTotals CountClimb(std::span<const double> altitudesMetres,
                       double thresholdMetres = kClimbThresholdMetres);

}  // namespace orv
