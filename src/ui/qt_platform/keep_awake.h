#pragma once

#include <QString>
#include <cstdint>
#include <set>

namespace orv::ui {

// Keeps the screen awake while a track file loads or a recording runs, the
// stand-in for resetting the handheld's idle timer: an inhibit on the session
// bus's screen saver (org.freedesktop.ScreenSaver) while any reason holds it.
// Without a session bus or screen saver service nothing happens.
class KeepAwake {
 public:
  KeepAwake() = default;
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  // `reason` is the timer id (5 loading, 6 recording).
  void Hold(int reason);
  void Release(int reason);
  bool IsHeld() const { return !reasons_.empty(); }
  // True while the screen saver service granted the inhibit.
  bool IsInhibiting() const { return cookie_ != 0; }

 private:
  std::set<int> reasons_;
  std::uint32_t cookie_ = 0;
};

}  // namespace orv::ui
