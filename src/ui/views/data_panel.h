#pragma once

#include <QRect>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/display_fields.h"
#include "app/display_units.h"
#include "app/trip_statistics.h"
#include "nmea/track_point.h"
#include "ui/views/theme.h"

class QPainter;

namespace orv::ui {

// View > Aero Pane: what the panel holds. The numbers are the panel's own.
enum class PanelContent : int {
  kNotSelected = 0,
  kTrackStatistics = 1,
  kPlaybackControl = 2,
  kRecordControl = 3,
  kUserSelectableFields = 4,
};

// Everything the panel shows, gathered by the main window each paint.
struct PanelInput {
  PanelContent content = PanelContent::kTrackStatistics;
  int statsPage = 0;    // 0-based
  TrackPoint current;   // the shown track's current point
  TripSummary summary;  // the shown track's summary
  DistanceUnits units = kDefaultDistanceUnits;
  UserSelectableField userField = UserSelectableField::kTrip;
  // The Recording track's remembered satellites (-1 unknown) and PRN list.
  int satellitesInView = -1;
  int satellitesInUse = -1;
  std::vector<int> prns;
  bool sourceActive = false;  // recording
  // While recording: the source and what it gives ("gpsd: no fix, silent for 7 s").
  std::string sourceStatus;
  bool sourceTrouble = false;      // shown in the warning colour
  bool destinationActive = false;  // playing back
  int playbackMode = 1;            // the shown track's PlaybackMode
  bool blink = false;              // the blink phase of timer 18
  int speedLimit = kNoSpeedLimit;  // in the display unit; -1 none
};

// What a tap on the panel hit.
enum class PanelHit {
  kNone,
  kPreviousPage,
  kNextPage,
  kRecordTab,      // "RC"
  kPlaybackTab,    // "PBC"
  kStatisticsTab,  // "TS"
  kPlay,
  kPause,
  kStop,
  kRecord,
};

// The data panel drawn over the view: Track Statistics pages (title, the
// label/value rows of the page, the satellite line, page buttons), Playback
// Control and Record Control (title, "Current Status: " and the status, the
// buttons), the user-selectable field (heading, title, large value, unit
// name), the RC/PBC/TS tabs with the receiver symbol, and the blinking
// speed-limit sign. All texts come from the app's display formatters.
class DataPanel {
 public:
  void Render(QPainter& painter, const QRect& area, const PanelInput& input, const Theme& theme);

  // The height of the tab strip: all the panel needs when it shows no content.
  int TabStripHeight(const Theme& theme) const;

  // Rows of statistics that fit `area` at this theme's sizes (the page size).
  int RowsPerPage(const QRect& area, const Theme& theme) const;

  // The part of the panel at `point` (in the coordinates Render was given).
  PanelHit HitTest(const QRect& area, const QPoint& point, const PanelInput& input,
                   const Theme& theme) const;

  // The texts the panel shows, label and value, in reading order: what a screen reader reads.
  std::vector<std::pair<std::string, std::string>> Texts(const QRect& area, const PanelInput& input,
                                                         const Theme& theme) const;

  // Where the speed-limit sign is drawn (empty when it is not due or in its off phase).
  QRect SpeedSignRect(const QRect& area, const PanelInput& input, const Theme& theme) const;
};

}  // namespace orv::ui
