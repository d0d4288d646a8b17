#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/views/data_panel.h"
#include "ui/views/image_ids.h"
#include "ui/views/theme.h"

// The data panel's layout, shared by its layout and hit-testing file and its painting file:
// where the tabs, pages, controls and buttons lie for a theme. Not for other callers.
namespace orv::ui::panel_layout {

// A finger's width: 9 mm, about 36 px on the normal set's screens.
inline constexpr int kMinimumHit = 36;
// Digits a driver reads at arm's length (70 cm) are at least this high.
inline constexpr double kFigureMm = 4.0;
// A roomy pane grows the statistics rows up to this many times their height.
inline constexpr double kMostRowGrowth = 2.5;
// Stand-in size (at scale 1) for button pictures the bundle lacks.
inline constexpr int kButtonPicture = 32;

inline constexpr std::array<std::string_view, 3> kTabCaptions = {"RC", "PBC", "TS"};

// `font` `factor` times as large, in whole pixels.
QFont Grown(QFont font, double factor);

// The sizes the panel is laid out with, from the theme's fonts: the figures' digits at
// least kFigureMm high and the touch targets a finger wide on the screen painted on.
struct Metrics {
  int scale = 1;
  int pad = 4;
  int hit = kMinimumHit;
  QFont label, value, title, small;
  int labelHeight = 0, valueHeight = 0, titleHeight = 0, smallHeight = 0;
  int rowHeight = 0;
  int tabHeight = 0;
};

Metrics MetricsOf(const Theme& theme);
std::array<QRect, 3> TabRects(const QRect& area, const Metrics& m);
QRect ContentRect(const QRect& area, const Metrics& m);

// The statistics pages: title, rows, satellite line, and the page buttons at the bottom.
// The row count follows the panel's height at the ordinary row height; the rows a page
// shows then share the room left over, and their fonts grow with them.
struct StatsLayout {
  QRect title;
  int rowsTop = 0;
  int rows = 0;
  int rowHeight = 0;
  double fontGrowth = 1.0;
  // Each row's label above its value, the value the panel's width: on a panel that had
  // to give way, too narrow for both on one line.
  bool stacked = false;
  QRect satellites;
  QRect previous;
  QRect next;
};

StatsLayout LayOutStats(const QRect& area, const Metrics& m, const Theme& theme);

// Playback and Record Control: title, status label and value, on Record Control two lines
// of what the source gives, a row of buttons.
struct ControlLayout {
  QRect title;
  QRect statusLabel;
  QRect statusValue;
  QRect sourceStatus;    // empty on Playback Control
  bool captions = true;  // a low panel's buttons have room for their pictures alone
  std::vector<std::pair<PanelHit, QRect>> buttons;
};

struct ButtonFace {
  PanelHit hit;
  ImagePair picture;
  std::string_view caption;
};

std::vector<ButtonFace> ControlButtons(PanelContent content);
ControlLayout LayOutControl(const QRect& area, PanelContent content, const Metrics& m,
                            const Theme& theme);

// A page index the panel can show: a resize may have left fewer pages than before.
int ShownPage(int page, int rowsPerPage);

std::string_view ControlTitle(PanelContent content);
std::string_view ControlStatus(const PanelInput& input);

}  // namespace orv::ui::panel_layout
