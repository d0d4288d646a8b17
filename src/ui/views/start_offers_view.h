#pragma once

#include <QRect>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/views/theme.h"

class QPainter;

namespace orv::ui {

inline constexpr std::string_view kNoTrackHeading = "No track yet";
inline constexpr std::string_view kStartPrompt = "Start with one of these:";
inline constexpr std::string_view kOpenTrackOffer = "Open a track";
inline constexpr std::string_view kRecordOffer = "Record from a receiver";
inline constexpr std::string_view kDemoOffer = "Demo drive: start orvelle --demo";

// One thing the empty window offers: a button that runs `command`, or with command 0 a
// line that only tells (what the window cannot start itself).
struct StartOffer {
  std::string caption;
  int command = 0;
};

// What the window says at an empty start, when no track is loaded and nothing records.
// No offers: the view is not shown.
struct StartOffersInput {
  std::vector<StartOffer> offers;
};

// The empty start drawn in place of the driving view: a heading and the offers as large
// buttons, one under the other, so a finger finds them while the car stands.
class StartOffersView {
 public:
  void Render(QPainter& painter, const QRect& area, const StartOffersInput& input,
              const Theme& theme) const;

  // Where each offer is drawn, in the order of the input.
  std::vector<QRect> OfferRects(const QRect& area, const StartOffersInput& input,
                                const Theme& theme) const;
  // The command of the button at `point`; 0 for none.
  int HitTest(const QRect& area, const QPoint& point, const StartOffersInput& input,
              const Theme& theme) const;

  // The heading and the offers, in reading order: what a screen reader reads.
  std::vector<std::pair<std::string, std::string>> Texts(const StartOffersInput& input) const;
};

}  // namespace orv::ui
