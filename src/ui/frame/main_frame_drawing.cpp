// The main window's drawing: the orientation, the layout of the view and the panel, the
// render itself, screenshots and the texts of the screen.
#include "ui/frame/main_frame.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <tuple>

#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/start_offers.h"
#include "ui/views/drive_canvas.h"
#include "ui/views/start_offers_view.h"

namespace orv::ui {

// --- Drawing -----------------------------------------------------------------------------

QTransform CMainFrame::OrientationTransform(const QSize& size) const {
  // Maps unrotated layout coordinates onto the device. Each case moves the origin to the corner
  // where the rotated screen starts, then rotates. For example, at 90 on a 480x800 device, layout
  // point (x, y) lands at (480 - y, x), so (0, 0) goes to (480, 0). Any other value, 0 included,
  // leaves the identity.
  QTransform transform;
  switch (orientation_) {
    case 90:
      transform.translate(size.width(), 0);
      transform.rotate(90);
      break;
    case 180:
      transform.translate(size.width(), size.height());
      transform.rotate(180);
      break;
    case 270:
      transform.translate(0, size.height());
      transform.rotate(270);
      break;
    default:
      break;
  }
  return transform;
}

// Works in rotated coordinates, so at 90 and 270 the screen's width and height swap before
// anything is measured. The panel sits right of the view when the screen is at least as wide as it
// is high, and below it otherwise.
CMainFrame::Layout CMainFrame::LayoutFor(const QSize& size) const {
  Layout layout;
  layout.screen = orientation_ == 90 || orientation_ == 270 ? size.transposed() : size;
  const int w = layout.screen.width();
  const int h = layout.screen.height();
  if (pane_ == PanelContent::kNotSelected) {
    // Only the tabs: a strip in the corner, the view takes the screen. Each tab stays
    // wider than a finger.
    const int tabStrip = panel_.TabStripHeight(CurrentTheme());
    // With a 40-pixel tab strip at scale 1, this gives max(150, 160) = 160, capped at the screen
    // width.
    const int tabsWidth = std::min(w, std::max(150 * scale_, 4 * tabStrip));
    layout.view = QRect(0, 0, w, h);
    layout.panel = QRect(w - tabsWidth, 0, tabsWidth, tabStrip);
  } else if (w >= h) {
    // The panel gets two fifths of the width, at least 190*scale (or half the width if that is
    // less) and at most 460*scale. At 800x480 and scale 1, 320 falls in [190, 460], leaving the
    // view 480 wide; at 2000 wide it clamps to 460.
    const int panelWidth = std::clamp(w * 2 / 5, std::min(w / 2, 190 * scale_), 460 * scale_);
    layout.view = QRect(0, 0, w - panelWidth, h);
    layout.panel = QRect(w - panelWidth, 0, panelWidth, h);
  } else {
    // This is the portrait counterpart. At 480x800 and scale 1, 320 falls in [200, 520], so the
    // view is 480 high and the panel starts at y = 480.
    const int panelHeight = std::clamp(h * 2 / 5, std::min(h / 2, 200 * scale_), 520 * scale_);
    layout.view = QRect(0, 0, w, h - panelHeight);
    layout.panel = QRect(0, h - panelHeight, w, panelHeight);
  }
  return layout;
}

// Position and summary come from the track on show, but satellite counts and PRNs always come from
// the live recording. The optional live_ callbacks are tested before being called; when missing,
// the matching inputs keep their defaults.
PanelInput CMainFrame::MakePanelInput() const {
  const Track& track = ShownTrack();
  const Track& live = app_.navigator().Recording();
  PanelInput input;
  input.content = pane_;
  input.statsPage = statsPage_;
  input.current = track.CurrentPoint();
  input.summary = track.Summary();
  input.units = units_;
  input.userField = drivingField_;
  input.satellitesInView = live.RememberedSatellitesInView();
  input.satellitesInUse = live.RememberedSatellitesInUse();
  const TrackPoint::PrnList prns = live.RememberedPrns();
  input.prns.assign(prns.begin(), prns.end());
  input.playbackMode = track.PlaybackMode();
  input.sourceActive = live_.sourceActive && live_.sourceActive();
  if (live_.sourceStatus) {
    std::tie(input.sourceStatus, input.sourceTrouble) = live_.sourceStatus();
  }
  input.destinationActive = live_.destinationActive && live_.destinationActive();
  input.blink = blink_;
  input.speedLimit = speedLimit_;
  return input;
}

void CMainFrame::Render(QPainter& painter, const QSize& size) {
  const Theme theme = CurrentTheme();
  // Filled before the transform is set, so the rectangle is in device pixels and covers the whole
  // surface at every orientation.
  painter.fillRect(QRect(QPoint(0, 0), size), theme.Colors().background);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setTransform(OrientationTransform(size));
  const Layout layout = LayoutFor(size);
  // Each area is drawn between save and restore with its own clip, so one area's drawing cannot
  // spill into the other and no clip outlives its area.
  painter.save();
  painter.setClipRect(layout.view);
  // An empty start shows what to do instead of a view of nothing.
  const StartOffersInput offers =
      StartOffersOf(app_, live_.sourceActive && live_.sourceActive(), Action(cmd::kRecordFrom));
  // While there are start offers, they replace whichever view is selected.
  if (!offers.offers.empty()) {
    StartOffersView().Render(painter, layout.view, offers, theme);
  } else {
    switch (kindOfView_) {
      case ViewKind::kTrackMap:
        trackMap_.Render(painter, layout.view, ShownTrack(), theme, units_);
        break;
      case ViewKind::kAltitude:
        altitude_.Render(painter, layout.view, ShownTrack(), theme, units_);
        break;
      case ViewKind::kRouteGuidance:
        guidanceView_.Render(painter, layout.view, guidanceInput_, theme);
        break;
    }
  }
  painter.restore();
  painter.save();
  painter.setClipRect(layout.panel);
  // The panel is drawn last. With only tabs shown, its strip overlaps the full-screen view and so
  // stays on top.
  panel_.Render(painter, layout.panel, MakePanelInput(), theme);
  painter.restore();
}

std::vector<std::pair<std::string, std::string>> CMainFrame::ScreenTexts() const {
  std::vector<std::pair<std::string, std::string>> texts;
  static constexpr const char* kViewNames[] = {"", "Track", "Altitude", "Route Guidance"};
  // kViewNames is indexed by the integer value of kindOfView_, so its order has to match
  // ViewKind's values.
  texts.emplace_back("View", kViewNames[static_cast<int>(kindOfView_)]);
  const StartOffersInput offers =
      StartOffersOf(app_, live_.sourceActive && live_.sourceActive(), Action(cmd::kRecordFrom));
  // This follows the same choice as Render. A track map adds nothing beyond the "View" line.
  if (!offers.offers.empty()) {
    for (auto& text : StartOffersView().Texts(offers)) texts.push_back(std::move(text));
  } else if (kindOfView_ == ViewKind::kRouteGuidance) {
    for (auto& text : guidanceView_.Texts(guidanceInput_)) texts.push_back(std::move(text));
  } else if (kindOfView_ == ViewKind::kAltitude) {
    for (auto& text : altitude_.Texts(ShownTrack(), units_)) texts.push_back(std::move(text));
  }
  // Panel texts depend on the panel rectangle, so the layout is worked out again from the canvas's
  // current size.
  const Layout layout = LayoutFor(canvas_->size());
  for (auto& text : panel_.Texts(layout.panel, MakePanelInput(), CurrentTheme())) {
    texts.push_back(std::move(text));
  }
  return texts;
}

QImage CMainFrame::Screenshot(const QSize& size) {
  // An invalid size, such as a default-constructed QSize, falls back to the canvas size. Drawing
  // goes through Render, so the image shows what the screen shows.
  const QSize target = size.isValid() ? size : canvas_->size();
  QImage image(target, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  Render(painter, target);
  return image;
}

}  // namespace orv::ui
