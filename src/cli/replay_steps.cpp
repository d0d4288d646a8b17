/*
 * Steps a track's playback once per call, giving the cursor's point first and reporting whether
 * the cursor moved.
 */
#include "cli/replay_steps.h"

namespace orv::cli {

TrackPoint ReplaySteps::Next(bool& moved) {
  if (first_) {
    first_ = false;
    moved = true;
    return track_.CurrentPoint();
  }
  const int32_t before = track_.Cursor();
  TrackPoint point = track_.NextPlaybackPoint();
  moved = track_.Cursor() != before;
  return point;
}

}  // namespace orv::cli
