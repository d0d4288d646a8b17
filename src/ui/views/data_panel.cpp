// The data panel's layout and what it answers without painting: the rows per page, where
// the speed-limit sign goes, what a tap hits and the texts a screen reader reads.
#include "ui/views/data_panel.h"

#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <optional>

#include "app/display_field_values.h"
#include "app/display_panel_status.h"
#include "app/display_stats_page.h"
#include "ui/qt_platform/screen_metrics.h"
#include "ui/views/data_panel_layout.h"

namespace orv::ui {
namespace panel_layout {
namespace {

constexpr std::string_view kPlayCaption = "Play";
constexpr std::string_view kPauseCaption = "Pause";
constexpr std::string_view kStopCaption = "Stop";
constexpr std::string_view kRecordCaption = "Record";

}  // namespace

QFont Grown(QFont font, double factor) {
  font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor)));
  return font;
}

namespace {

// The smallest pixel size from the font's own up at which its capitals (and digits, as
// tall in the faces the theme picks) are `height` pixels high.
QFont WithCapHeight(QFont font, double height) {
  for (int guard = 0; guard < 200 && QFontMetricsF(font).capHeight() < height; ++guard) {
    font.setPixelSize(font.pixelSize() + 1);
  }
  return font;
}

}  // namespace

Metrics MetricsOf(const Theme& theme) {
  Metrics m;
  m.scale = theme.Scale();
  m.pad = 4 * m.scale;
  m.hit = std::max(kMinimumHit * m.scale, theme.PixelsForMm(kTouchMm));
  m.value = WithCapHeight(theme.ValueFont(), kFigureMm * theme.DotsPerMm());
  // Labels and titles keep their proportion to the values.
  const double growth =
      static_cast<double>(m.value.pixelSize()) / std::max(1, theme.ValueFont().pixelSize());
  m.label = Grown(theme.LabelFont(), growth);
  m.title = Grown(theme.TitleFont(), growth);
  m.small = theme.SmallFont();
  m.labelHeight = QFontMetrics(m.label).height();
  m.valueHeight = QFontMetrics(m.value).height();
  m.titleHeight = QFontMetrics(m.title).height();
  m.smallHeight = QFontMetrics(m.small).height();
  m.rowHeight = std::max(m.labelHeight, m.valueHeight) + m.scale;
  m.tabHeight = std::max(m.hit, m.smallHeight + 2 * m.pad);
  return m;
}

std::array<QRect, 3> TabRects(const QRect& area, const Metrics& m) {
  std::array<QRect, 3> tabs;
  const int width = area.width() / 3;
  for (int i = 0; i < 3; ++i) {
    const int left = area.left() + i * width;
    const int right = i == 2 ? area.right() : left + width - 1;
    tabs[i] = QRect(QPoint(left, area.top()), QPoint(right, area.top() + m.tabHeight - 1));
  }
  return tabs;
}

QRect ContentRect(const QRect& area, const Metrics& m) {
  return area.adjusted(m.pad, m.tabHeight + m.pad, -m.pad, -m.pad);
}

namespace {

// How much of the statistics page gives way on a low panel, in this order, so that
// at least one row of figures is shown.
enum class StatsGiveWay { kNothing, kTitle, kSatellites, kButtonPictures };

StatsLayout LayOutStatsGivingWay(const QRect& area, const Metrics& m, const Theme& theme,
                                 StatsGiveWay given) {
  StatsLayout layout;
  const QRect content = ContentRect(area, m);
  if (given < StatsGiveWay::kTitle) {
    layout.title = QRect(content.left(), content.top(), content.width(), m.titleHeight);
  }
  const QSize left = PictureSize(theme.Image(kArrowLeftButtonImage), kButtonPicture * m.scale);
  const QSize right = PictureSize(theme.Image(kArrowRightButtonImage), kButtonPicture * m.scale);
  const int buttonWidth = std::max({m.hit, left.width(), right.width()});
  // The pictures are drawn smaller in a button of a finger's height.
  const int buttonHeight = given < StatsGiveWay::kButtonPictures
                               ? std::max({m.hit, left.height(), right.height()})
                               : m.hit;
  const int buttonTop = content.bottom() + 1 - buttonHeight;
  layout.previous = QRect(content.left(), buttonTop, buttonWidth, buttonHeight);
  layout.next = QRect(content.right() + 1 - buttonWidth, buttonTop, buttonWidth, buttonHeight);
  layout.rowsTop = layout.title.isEmpty() ? content.top() : layout.title.bottom() + 1 + m.pad;
  int rowsBottom = buttonTop - m.pad;
  if (given < StatsGiveWay::kSatellites) {
    layout.satellites =
        QRect(content.left(), buttonTop - m.pad - m.rowHeight, content.width(), m.rowHeight);
    rowsBottom = layout.satellites.top();
  }
  const int room = rowsBottom - layout.rowsTop;
  // Too low a panel for the satellite line under the title: it is left out, not drawn
  // over the title.
  if (room < 0) layout.satellites = QRect();
  layout.rowHeight = m.rowHeight;
  // A panel that had to give way is narrow too: its rows stack where there is room, and
  // their figures do not grow, or they would be cut short.
  const int stackedHeight = m.labelHeight + m.valueHeight;
  if (given != StatsGiveWay::kNothing && room >= stackedHeight) {
    layout.stacked = true;
    layout.rowHeight = stackedHeight;
  }
  layout.rows = room >= layout.rowHeight ? room / layout.rowHeight : 0;
  const int shown = std::min(layout.rows, static_cast<int>(StatsPageLayout().size()));
  if (shown > 0 && given == StatsGiveWay::kNothing) {
    layout.rowHeight = std::min(room / shown, static_cast<int>(m.rowHeight * kMostRowGrowth));
    layout.fontGrowth = static_cast<double>(layout.rowHeight) / m.rowHeight;
  }
  return layout;
}

}  // namespace

StatsLayout LayOutStats(const QRect& area, const Metrics& m, const Theme& theme) {
  // Once something gave way, on until a row stacks: one beside its label is cut short
  // on such a panel. Failing that, the first layout with a row at all.
  std::optional<StatsLayout> withRow;
  StatsLayout layout;
  for (const StatsGiveWay given : {StatsGiveWay::kNothing, StatsGiveWay::kTitle,
                                   StatsGiveWay::kSatellites, StatsGiveWay::kButtonPictures}) {
    layout = LayOutStatsGivingWay(area, m, theme, given);
    if (layout.rows > 0 && (given == StatsGiveWay::kNothing || layout.stacked)) return layout;
    if (layout.rows > 0 && !withRow) withRow = layout;
  }
  return withRow.value_or(layout);
}

std::vector<ButtonFace> ControlButtons(PanelContent content) {
  if (content == PanelContent::kPlaybackControl) {
    return {{PanelHit::kPlay, kPlayButtonImage, kPlayCaption},
            {PanelHit::kPause, kPauseButtonImage, kPauseCaption},
            {PanelHit::kStop, kStopButtonImage, kStopCaption}};
  }
  if (content == PanelContent::kRecordControl) {
    return {{PanelHit::kRecord, kRecordButtonImage, kRecordCaption},
            {PanelHit::kStop, kStopButtonImage, kStopCaption}};
  }
  return {};
}

namespace {

int ButtonPictureHeight(const std::vector<ButtonFace>& faces, const Metrics& m,
                        const Theme& theme) {
  int picture = 0;
  for (const ButtonFace& face : faces) {
    picture = std::max(picture,
                       PictureSize(theme.Image(face.picture), kButtonPicture * m.scale).height());
  }
  return picture;
}

}  // namespace

ControlLayout LayOutControl(const QRect& area, PanelContent content, const Metrics& m,
                            const Theme& theme) {
  ControlLayout layout;
  const QRect contentBox = ContentRect(area, m);
  const std::vector<ButtonFace> faces = ControlButtons(content);
  const int picture = faces.empty() ? 0 : ButtonPictureHeight(faces, m, theme);
  int height = faces.empty() ? 0 : std::max(m.hit, picture + m.smallHeight + m.pad);
  // On a panel too low for every line, the buttons stay whole: the title gives way first
  // (the tab names the pane), then the status's label, then the captions under the
  // pictures; the status itself stays. The buttons keep a pad above and below.
  const auto fits = [&](int linesAbove) {
    return contentBox.height() >= linesAbove + 3 * m.pad + height;
  };
  if (!faces.empty() && !fits(m.valueHeight)) {
    // Without captions; pictures taller than the room left are drawn smaller.
    height =
        std::max(m.hit, std::min(picture + m.pad, contentBox.height() - m.valueHeight - 3 * m.pad));
    layout.captions = false;
  }
  const int left = contentBox.left();
  const int width = contentBox.width();
  int top = contentBox.top();
  if (fits(m.titleHeight + m.pad + m.labelHeight + m.valueHeight)) {
    layout.title = QRect(left, top, width, m.titleHeight);
    top = layout.title.bottom() + 1 + m.pad;
  }
  if (fits(m.labelHeight + m.valueHeight)) {
    layout.statusLabel = QRect(left, top, width, m.labelHeight);
    top = layout.statusLabel.bottom() + 1;
  }
  layout.statusValue = QRect(left, top, width, m.valueHeight);
  int below = layout.statusValue.bottom();
  if (content == PanelContent::kRecordControl) {
    // Always there, so that the buttons stay put when a recording starts: two lines, or
    // what is left above the buttons on a low panel, where Record and Stop come first.
    const int room = contentBox.bottom() - below - 3 * m.pad - height;
    const int lines = std::clamp(room / std::max(1, m.labelHeight), 0, 2);
    if (lines > 0) {
      layout.sourceStatus = QRect(left, below + 1, width, lines * m.labelHeight);
      below = layout.sourceStatus.bottom();
    }
  }
  if (faces.empty()) return layout;
  const int buttonsTop = below + 1 + 2 * m.pad;
  const int count = static_cast<int>(faces.size());
  const int buttonWidth = width / count;
  for (int i = 0; i < count; ++i) {
    const int buttonLeft = left + i * buttonWidth;
    const int right = i + 1 == count ? contentBox.right() : buttonLeft + buttonWidth - 1;
    layout.buttons.emplace_back(
        faces[static_cast<size_t>(i)].hit,
        QRect(QPoint(buttonLeft, buttonsTop), QPoint(right, buttonsTop + height - 1)));
  }
  return layout;
}

int ShownPage(int page, int rowsPerPage) {
  const int count = StatsPageCount(rowsPerPage);
  return count > 0 ? std::clamp(page, 0, count - 1) : 0;
}

std::string_view ControlTitle(PanelContent content) {
  return content == PanelContent::kPlaybackControl ? kPlaybackControlTitle : kRecordControlTitle;
}

std::string_view ControlStatus(const PanelInput& input) {
  return input.content == PanelContent::kPlaybackControl
             ? PlaybackStatusText(input.destinationActive, input.playbackMode)
             : RecordStatusText(input.sourceActive);
}

}  // namespace panel_layout

using panel_layout::ButtonFace;
using panel_layout::ContentRect;
using panel_layout::ControlButtons;
using panel_layout::ControlStatus;
using panel_layout::ControlTitle;
using panel_layout::kTabCaptions;
using panel_layout::LayOutControl;
using panel_layout::LayOutStats;
using panel_layout::Metrics;
using panel_layout::MetricsOf;
using panel_layout::ShownPage;
using panel_layout::StatsLayout;
using panel_layout::TabRects;

namespace {

// Stand-in size (at scale 1) for the speed-limit sign when the bundle lacks its picture.
constexpr int kSignPicture = 56;

constexpr std::string_view kSpeedLimitLabel = "Speed limit: ";

constexpr std::array<PanelHit, 3> kTabHits = {PanelHit::kRecordTab, PanelHit::kPlaybackTab,
                                              PanelHit::kStatisticsTab};

using TextPairs = std::vector<std::pair<std::string, std::string>>;

}  // namespace

int DataPanel::TabStripHeight(const Theme& theme) const {
  return MetricsOf(theme).tabHeight;
}

int DataPanel::RowsPerPage(const QRect& area, const Theme& theme) const {
  return LayOutStats(area, MetricsOf(theme), theme).rows;
}

QRect DataPanel::SpeedSignRect(const QRect& area, const PanelInput& input,
                               const Theme& theme) const {
  if (input.content == PanelContent::kNotSelected || input.blink) return {};
  if (!SpeedLimitReached(input.summary.currentSpeed, input.speedLimit, input.units)) return {};
  const Metrics m = MetricsOf(theme);
  const QRect content = ContentRect(area, m);
  const QImage picture = theme.Image(kSpeedLimitSignImage);
  // The stand-in shrinks to a narrow panel; a picture keeps its own size.
  const int side = std::min({kSignPicture * m.scale, content.width(), content.height()});
  const QSize size =
      picture.isNull() ? QSize(side, side) : picture.deviceIndependentSize().toSize();
  if (size.width() <= 0 || size.height() <= 0) return {};
  // The bottom right corner above the page buttons' row, the same place for every
  // content: there it hides no title, no button and no control, only the ends of the
  // last lines of a statistics page in its on phase.
  const int bottom = LayOutStats(area, m, theme).previous.top() - m.pad;
  return QRect(
      QPoint(content.right() + 1 - size.width(), std::max(content.top(), bottom - size.height())),
      size);
}

PanelHit DataPanel::HitTest(const QRect& area, const QPoint& point, const PanelInput& input,
                            const Theme& theme) const {
  if (!area.contains(point)) return PanelHit::kNone;
  const Metrics m = MetricsOf(theme);
  const auto tabs = TabRects(area, m);
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].contains(point)) return kTabHits[i];
  }
  switch (input.content) {
    case PanelContent::kTrackStatistics: {
      const StatsLayout layout = LayOutStats(area, m, theme);
      if (layout.previous.contains(point)) return PanelHit::kPreviousPage;
      if (layout.next.contains(point)) return PanelHit::kNextPage;
      break;
    }
    case PanelContent::kPlaybackControl:
    case PanelContent::kRecordControl:
      for (const auto& [hit, rect] : LayOutControl(area, input.content, m, theme).buttons) {
        if (rect.contains(point)) return hit;
      }
      break;
    case PanelContent::kNotSelected:
    case PanelContent::kUserSelectableFields:
      break;
  }
  return PanelHit::kNone;
}

std::vector<std::pair<std::string, std::string>> DataPanel::Texts(const QRect& area,
                                                                  const PanelInput& input,
                                                                  const Theme& theme) const {
  TextPairs texts;
  for (std::string_view caption : kTabCaptions) texts.emplace_back("", caption);
  switch (input.content) {
    case PanelContent::kNotSelected:
      return texts;
    case PanelContent::kTrackStatistics: {
      const int rows = RowsPerPage(area, theme);
      const int page = ShownPage(input.statsPage, rows);
      texts.emplace_back("", StatsPageTitle(page + 1));
      for (DisplayField field : StatsPageRows(page, rows)) {
        if (field == DisplayField::kBlank) continue;
        texts.emplace_back(DisplayFieldLabel(field),
                           DisplayFieldValue(field, input.current, input.summary, input.units));
      }
      texts.emplace_back(kSatellitesLabel,
                         SatellitesText(input.satellitesInView, input.satellitesInUse, input.prns));
      break;
    }
    case PanelContent::kPlaybackControl:
    case PanelContent::kRecordControl:
      texts.emplace_back("", ControlTitle(input.content));
      texts.emplace_back(kCurrentStatusLabel, ControlStatus(input));
      if (input.content == PanelContent::kRecordControl && !input.sourceStatus.empty()) {
        texts.emplace_back("", input.sourceStatus);
      }
      for (const ButtonFace& face : ControlButtons(input.content)) {
        texts.emplace_back("", face.caption);
      }
      break;
    case PanelContent::kUserSelectableFields:
      texts.emplace_back("", kUserFieldHeading);
      // The large value is read under its title, as the eye takes them in together.
      texts.emplace_back(UserFieldTitle(input.userField),
                         DisplayFieldValue(DisplayFieldOf(input.userField), input.current,
                                           input.summary, input.units));
      texts.emplace_back("", UserFieldUnitName(input.userField, input.units));
      if (input.userField == UserSelectableField::kAltitude) {
        texts.emplace_back("", kAltitudeReference);
      }
      break;
  }
  // The warning is read out whenever it is due, not only in the sign's on phase, so a
  // screen reader does not flicker with it.
  if (SpeedLimitReached(input.summary.currentSpeed, input.speedLimit, input.units)) {
    texts.emplace_back(kSpeedLimitLabel, SpeedLimitText(input.speedLimit));
  }
  return texts;
}

}  // namespace orv::ui
