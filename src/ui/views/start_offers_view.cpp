/*
 * Lays out and paints the empty-start screen (a title line, a prompt line, then one box per offer
 * stacked downward) and maps a tap back to an offer's command. LayOut is the single source of
 * geometry. Render, OfferRects and HitTest each recompute it from the area, input and theme they
 * are given, so a tap hits the box that was drawn only while all three receive the same arguments.
 * Offers with command 0 become dim word-wrapped text sized to their wrapped height, and the others
 * become rounded accent buttons. Texts returns the same strings in reading order.
 */
#include "ui/views/start_offers_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>

namespace orv::ui {
namespace {

// A finger's width is 9 mm; the offers are larger still, as they are the only thing to do.
constexpr int kButtonHeight = 48;
constexpr int kButtonWidth = 360;
constexpr int kPad = 8;

// The length is passed explicitly, so the view need not be null-terminated.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The heading, the prompt and the offers' boxes, the whole block centred in the area.
struct Layout {
  QRect heading;
  QRect prompt;
  std::vector<QRect> offers;
};

// Only the width constrains the wrap. The tall box just leaves the height free, so the result is
// the wrapped text's own height.
int NoteHeight(const QString& text, int width, const Theme& theme) {
  return QFontMetrics(theme.LabelFont())
      .boundingRect(QRect(0, 0, width, 10000), Qt::AlignCenter | Qt::TextWordWrap, text)
      .height();
}

Layout LayOut(const QRect& area, const StartOffersInput& input, const Theme& theme) {
  const int s = theme.Scale();
  const int pad = kPad * s;
  // The width is the button width, shrunk to fit the area with a pad on each side, and never
  // negative. At scale 1 in a 300-wide area it is min(360, 284) = 284, and the left edge lands 8
  // past the area's left.
  const int width = std::max(0, std::min(kButtonWidth * s, area.width() - 2 * pad));
  const int left = area.left() + (area.width() - width) / 2;
  const int headingHeight = QFontMetrics(theme.TitleFont()).height();
  const int promptHeight = QFontMetrics(theme.LabelFont()).height();
  // A button is never shorter than one title line plus a pad above and below, so a large font
  // still fits inside it.
  const int buttonHeight =
      std::max(kButtonHeight * s, QFontMetrics(theme.TitleFont()).height() + 2 * pad);

  std::vector<int> heights;
  // The total must count exactly what the placement loop below adds (the heading, the prompt, the
  // pad after it, then pad plus height per offer), or the centring drifts.
  int total = headingHeight + promptHeight + pad;
  for (const StartOffer& offer : input.offers) {
    heights.push_back(offer.command != 0 ? buttonHeight
                                         : NoteHeight(Q(offer.caption), width, theme));
    total += pad + heights.back();
  }
  // Centred when it fits; else from the top, the last lines cut rather than the heading.
  int top = area.top() + std::max(pad, (area.height() - total) / 2);
  // With an area height of 400 and a total of 300, the block starts 50 below the area's top. With
  // a total of 500 it starts one pad down, runs past the bottom, and Render's clip cuts the
  // overflow.
  Layout layout;
  layout.heading = QRect(left, top, width, headingHeight);
  top += headingHeight;
  layout.prompt = QRect(left, top, width, promptHeight);
  top += promptHeight + pad;
  for (int height : heights) {
    top += pad;
    layout.offers.emplace_back(left, top, width, height);
    top += height;
  }
  return layout;
}

}  // namespace

std::vector<QRect> StartOffersView::OfferRects(const QRect& area, const StartOffersInput& input,
                                               const Theme& theme) const {
  return LayOut(area, input, theme).offers;
}

int StartOffersView::HitTest(const QRect& area, const QPoint& point, const StartOffersInput& input,
                             const Theme& theme) const {
  // A point outside the area returns 0 without computing the layout.
  if (!area.contains(point)) return 0;
  const std::vector<QRect> rects = OfferRects(area, input, theme);
  // Both bounds hold together, since LayOut makes one rect per offer.
  for (size_t i = 0; i < rects.size() && i < input.offers.size(); ++i) {
    if (rects[i].contains(point)) return input.offers[i].command;
  }
  return 0;
}

void StartOffersView::Render(QPainter& painter, const QRect& area, const StartOffersInput& input,
                             const Theme& theme) const {
  const Palette& colors = theme.Colors();
  const int s = theme.Scale();
  const Layout layout = LayOut(area, input, theme);
  painter.save();
  // The clip keeps a layout taller than the area from painting over neighbouring views.
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(area, colors.background);

  painter.setFont(theme.TitleFont());
  painter.setPen(colors.text);
  painter.drawText(layout.heading, Qt::AlignCenter, Q(kNoTrackHeading));
  painter.setFont(theme.LabelFont());
  painter.setPen(colors.dimText);
  painter.drawText(layout.prompt, Qt::AlignCenter, Q(kStartPrompt));

  for (size_t i = 0; i < layout.offers.size(); ++i) {
    const StartOffer& offer = input.offers[i];
    const QRect& box = layout.offers[i];
    const QString caption = Q(offer.caption);
    if (offer.command == 0) {
      painter.setFont(theme.LabelFont());
      painter.setPen(colors.dimText);
      painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, caption);
      continue;
    }
    painter.setPen(QPen(colors.panelFrame, s));
    painter.setBrush(colors.accent);
    // The inset of s keeps the frame pen, which is s wide, inside the box. The corner radius grows
    // with the scale.
    painter.drawRoundedRect(box.adjusted(s, s, -s, -s), 6 * s, 6 * s);
    painter.setFont(theme.TitleFont());
    painter.setPen(colors.panelBackground);
    // The caption is inset by a pad on each side and elided at the right, so a long caption stays
    // on one line inside the button.
    const QRect text = box.adjusted(kPad * s, 0, -kPad * s, 0);
    painter.drawText(
        text, Qt::AlignCenter,
        QFontMetrics(painter.font()).elidedText(caption, Qt::ElideRight, text.width()));
  }
  painter.restore();
}

std::vector<std::pair<std::string, std::string>> StartOffersView::Texts(
    const StartOffersInput& input) const {
  std::vector<std::pair<std::string, std::string>> texts;
  // With no offers the list is empty, matching the view not being shown. Otherwise every entry has
  // an empty label and the text as its value.
  if (input.offers.empty()) return texts;
  texts.emplace_back("", kNoTrackHeading);
  texts.emplace_back("", kStartPrompt);
  for (const StartOffer& offer : input.offers) texts.emplace_back("", offer.caption);
  return texts;
}

}  // namespace orv::ui
