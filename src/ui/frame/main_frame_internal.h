#pragma once

#include <string_view>

#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"

// What the main window's source files share: the settings key of the window,
// the keep-awake timer of a load and the values behind each view command.
// Not for other callers.
namespace orv::ui::main_frame_internal {

inline constexpr std::string_view kWindowKey =
    "Software\\Orvelle Records2010\\Orvelle Recorder7\\Settings\\Window";

inline constexpr int kLoadTimerId = 5;

struct ViewCommandValues {
  ViewKind view;
  int engine;
};

inline ViewCommandValues ValuesOfViewCommand(int id) {
  switch (id) {
    case cmd::kRecordedTrack:
      return {ViewKind::kTrackMap, 1};
    case cmd::kRecordedAltitude:
      return {ViewKind::kAltitude, 1};
    case cmd::kRecordingTrack:
      return {ViewKind::kTrackMap, 2};
    case cmd::kRecordingAltitude:
      return {ViewKind::kAltitude, 2};
    default:
      return {ViewKind::kRouteGuidance, 2};
  }
}

}  // namespace orv::ui::main_frame_internal
