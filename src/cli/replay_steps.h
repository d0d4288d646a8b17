#pragma once

#include "app/track.h"

namespace orv::cli {

// The command line's replay from the cursor: the point under the cursor
// first, then one playback step per burst, so that a run from the first point
// to the last sends each point once, the first included. (The window's
// destination steps first: a paused destination resends the point under the
// cursor, and the cursor is already where the user put it.)
class ReplaySteps {
 public:
  explicit ReplaySteps(Track& track) : track_(track) {}

  // The point to send next; `moved` is false when the cursor stayed where it
  // was (the end reached, or paused) and the point was sent before.
  TrackPoint Next(bool& moved);

 private:
  Track& track_;
  bool first_ = true;
};

}  // namespace orv::cli
