// The data panel's painting: the tabs with the receiver symbol, the statistics pages, the
// controls, the user-selectable field and the blinking speed-limit sign.
#include "ui/views/data_panel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "app/display_field_values.h"
#include "app/display_panel_status.h"
#include "app/display_stats_page.h"
#include "ui/views/data_panel_layout.h"

namespace orv::ui {

using panel_layout::ButtonFace;
using panel_layout::ContentRect;
using panel_layout::ControlButtons;
using panel_layout::ControlLayout;
using panel_layout::ControlStatus;
using panel_layout::ControlTitle;
using panel_layout::Grown;
using panel_layout::kButtonPicture;
using panel_layout::kTabCaptions;
using panel_layout::LayOutControl;
using panel_layout::LayOutStats;
using panel_layout::Metrics;
using panel_layout::MetricsOf;
using panel_layout::ShownPage;
using panel_layout::StatsLayout;
using panel_layout::TabRects;

namespace {

// Stand-in size (at scale 1) for the receiver symbol when the bundle lacks its picture.
constexpr int kReceiverPicture = 16;
// The speed-limit sign is round with a red ring; its white face spans this share of
// the sign's width.
constexpr double kSignFaceShare = 0.72;

constexpr std::array<PanelContent, 3> kTabContents = {
    PanelContent::kRecordControl, PanelContent::kPlaybackControl, PanelContent::kTrackStatistics};

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The widest label of the page, so a narrow panel leaves its values all the room it
// can; at most half the panel.
int LabelColumnWidth(std::span<const DisplayField> rows, const Metrics& m, int contentWidth) {
  const QFontMetrics metrics(m.label);
  int widest = 0;
  for (DisplayField field : rows) {
    widest = std::max(widest, metrics.horizontalAdvance(Q(DisplayFieldLabel(field))));
  }
  // A little slack: eliding measures a shade wider than the advance.
  return std::min(widest + m.scale * 2, contentWidth / 2);
}

// The largest pixel size from the font's own down to `minPixels` at which `text` fits.
QFont FitFont(QFont font, const QString& text, int width, int minPixels) {
  for (int px = font.pixelSize(); px > minPixels; --px) {
    font.setPixelSize(px);
    // The eliding's own test: it measures a shade wider than the advance, and a
    // tight fit by the advance would still be cut.
    if (QFontMetrics(font).elidedText(text, Qt::ElideRight, width) == text) return font;
  }
  font.setPixelSize(minPixels);
  return font;
}

void DrawElided(QPainter& painter, const QRect& box, int flags, const QString& text) {
  painter.drawText(box, flags,
                   QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, box.width()));
}

// Stand-ins for missing button pictures: a frame with the symbol of the action.
void DrawButtonStandIn(QPainter& painter, PanelHit hit, const QRect& box, const Theme& theme) {
  const Palette& colors = theme.Colors();
  const int s = theme.Scale();
  painter.setPen(QPen(colors.panelFrame, s));
  painter.setBrush(colors.background);
  painter.drawRoundedRect(box.adjusted(s, s, -s, -s), 4 * s, 4 * s);
  const QRect inner =
      box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.text);
  switch (hit) {
    case PanelHit::kPreviousPage:
      painter.drawPolygon(QPolygon(
          {QPoint(inner.left(), inner.center().y()), inner.topRight(), inner.bottomRight()}));
      break;
    case PanelHit::kNextPage:
    case PanelHit::kPlay:
      painter.drawPolygon(QPolygon(
          {inner.topLeft(), QPoint(inner.right(), inner.center().y()), inner.bottomLeft()}));
      break;
    case PanelHit::kPause: {
      const int bar = inner.width() / 3;
      painter.drawRect(QRect(inner.left(), inner.top(), bar, inner.height()));
      painter.drawRect(QRect(inner.right() + 1 - bar, inner.top(), bar, inner.height()));
      break;
    }
    case PanelHit::kRecord:
      painter.setBrush(colors.warning);
      painter.drawEllipse(inner);
      break;
    default:
      painter.drawRect(inner);
      break;
  }
}

void DrawButtonPicture(QPainter& painter, PanelHit hit, ImagePair pair, const QRect& cell, int top,
                       const Theme& theme) {
  const QImage image = theme.Image(pair);
  QSize size = PictureSize(image, kButtonPicture * theme.Scale());
  // A low panel's buttons are shorter than their pictures: drawn smaller, never cut.
  const int room = cell.bottom() + 1 - top;
  const bool smaller = size.height() > room && room > 0;
  if (smaller) size.scale(size.width(), room, Qt::KeepAspectRatio);
  const QRect box(cell.center().x() - size.width() / 2, top, size.width(), size.height());
  if (image.isNull()) {
    DrawButtonStandIn(painter, hit, box, theme);
  } else if (smaller) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, image);
    painter.restore();
  } else {
    painter.drawImage(box.topLeft(), image);
  }
}

void DrawReceiverSymbol(QPainter& painter, ReceiverSymbol symbol, const QRect& box,
                        const Theme& theme) {
  const ImagePair pair = symbol == ReceiverSymbol::kNoFix     ? kNoFixSymbolImage
                         : symbol == ReceiverSymbol::kWeakFix ? kWeakFixSymbolImage
                                                              : kGoodFixSymbolImage;
  const QImage image = theme.Image(pair);
  if (!image.isNull()) {
    painter.drawImage(box.topLeft(), image);
    return;
  }
  const Palette& colors = theme.Colors();
  const int s = theme.Scale();
  const QRect disc = box.adjusted(s, s, -s, -s);
  painter.setPen(QPen(symbol == ReceiverSymbol::kNoFix ? colors.warning : colors.text, s));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(disc);
  if (symbol == ReceiverSymbol::kNoFix) {
    painter.drawLine(disc.topRight(), disc.bottomLeft());
  } else {
    painter.setBrush(colors.text);
    // Half a disc for a weak fix, the whole disc for a good one.
    if (symbol == ReceiverSymbol::kWeakFix) {
      painter.drawPie(disc, 180 * 16, 180 * 16);
    } else {
      painter.drawEllipse(disc);
    }
  }
}

// The tab of the current content is highlighted. An active recording (RC) or playback
// (PBC) lights its tab in the warning colour in the blink phase, as an on-air light: a
// colour of its own, so that no second tab ever looks selected.
enum class TabFace { kPlain, kCurrent, kActive };

TabFace TabFaceOf(int tab, const PanelInput& input) {
  const bool active = (tab == 0 && input.sourceActive) || (tab == 1 && input.destinationActive);
  if (active && input.blink) return TabFace::kActive;
  return input.content == kTabContents[static_cast<size_t>(tab)] ? TabFace::kCurrent
                                                                 : TabFace::kPlain;
}

void DrawTabs(QPainter& painter, const QRect& area, const PanelInput& input, const Metrics& m,
              const Theme& theme) {
  const Palette& colors = theme.Colors();
  const auto tabs = TabRects(area, m);
  painter.setFont(m.small);
  for (int i = 0; i < 3; ++i) {
    const QRect& tab = tabs[static_cast<size_t>(i)];
    const TabFace face = TabFaceOf(i, input);
    const bool highlighted = face != TabFace::kPlain;
    painter.setPen(QPen(colors.panelFrame, m.scale));
    painter.setBrush(face == TabFace::kActive    ? colors.warning
                     : face == TabFace::kCurrent ? colors.accent
                                                 : colors.panelBackground);
    painter.drawRect(tab.adjusted(0, 0, -1, -1));
    QRect textBox = tab.adjusted(m.pad, 0, -m.pad, 0);
    if (i == 0) {
      const ReceiverSymbol symbol = ReceiverSymbolFor(input.satellitesInUse);
      const ImagePair pair = symbol == ReceiverSymbol::kNoFix     ? kNoFixSymbolImage
                             : symbol == ReceiverSymbol::kWeakFix ? kWeakFixSymbolImage
                                                                  : kGoodFixSymbolImage;
      const QSize size = PictureSize(theme.Image(pair), kReceiverPicture * m.scale);
      const QRect box(textBox.left(), tab.center().y() - size.height() / 2, size.width(),
                      size.height());
      if (!(ReceiverSymbolBlinks(symbol) && input.blink)) {
        DrawReceiverSymbol(painter, symbol, box, theme);
      }
      textBox.setLeft(box.right() + 1 + m.scale * 2);
    }
    painter.setPen(highlighted ? colors.panelBackground : colors.text);
    DrawElided(painter, textBox, Qt::AlignCenter, Q(kTabCaptions[static_cast<size_t>(i)]));
  }
}

void DrawTitle(QPainter& painter, const QRect& box, const std::string& title, const Metrics& m,
               const Theme& theme) {
  painter.setFont(m.title);
  painter.setPen(theme.Colors().accent);
  DrawElided(painter, box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(title));
}

void DrawPageButtons(QPainter& painter, const StatsLayout& layout, const Theme& theme) {
  DrawButtonPicture(painter, PanelHit::kPreviousPage, kArrowLeftButtonImage, layout.previous,
                    layout.previous.top(), theme);
  DrawButtonPicture(painter, PanelHit::kNextPage, kArrowRightButtonImage, layout.next,
                    layout.next.top(), theme);
}

void DrawStats(QPainter& painter, const QRect& area, const PanelInput& input, const Metrics& m,
               const Theme& theme) {
  const Palette& colors = theme.Colors();
  const StatsLayout layout = LayOutStats(area, m, theme);
  const int page = ShownPage(input.statsPage, layout.rows);
  // A low panel leaves out the title (an empty box) so that a row of figures fits.
  if (!layout.title.isEmpty()) DrawTitle(painter, layout.title, StatsPageTitle(page + 1), m, theme);

  const QRect content = ContentRect(area, m);
  const std::span<const DisplayField> rows = StatsPageRows(page, layout.rows);
  // The rows take the room the page has, their fonts with them.
  Metrics grown = m;
  grown.label = Grown(m.label, layout.fontGrowth);
  grown.value = Grown(m.value, layout.fontGrowth);
  const int labelWidth = LabelColumnWidth(rows, grown, content.width());
  int top = layout.rowsTop;
  for (DisplayField field : rows) {
    const std::string_view label = DisplayFieldLabel(field);
    const QString value =
        QString::fromStdString(DisplayFieldValue(field, input.current, input.summary, input.units));
    QRect valueBox(content.left(), top, content.width(), layout.rowHeight);
    if (layout.stacked) {
      painter.setFont(grown.label);
      painter.setPen(colors.dimText);
      DrawElided(painter, QRect(content.left(), top, content.width(), m.labelHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, Q(label));
      valueBox.setTop(top + m.labelHeight);
    } else if (!label.empty()) {
      painter.setFont(grown.label);
      painter.setPen(colors.dimText);
      DrawElided(painter, QRect(content.left(), top, labelWidth, layout.rowHeight),
                 Qt::AlignRight | Qt::AlignVCenter, Q(label));
      valueBox.setLeft(content.left() + labelWidth);
    }
    // A value a little too long is set smaller before it is cut short: on a narrow
    // panel a whole value matters more than its size.
    painter.setFont(FitFont(grown.value, value, valueBox.width(), theme.LabelFont().pixelSize()));
    painter.setPen(colors.text);
    DrawElided(painter, valueBox, Qt::AlignLeft | Qt::AlignVCenter, value);
    top += layout.rowHeight;
  }
  if (layout.satellites.isEmpty()) {
    DrawPageButtons(painter, layout, theme);
    return;
  }

  painter.setFont(m.label);
  painter.setPen(colors.dimText);
  const QFontMetrics labelMetrics(m.label);
  const int satLabelWidth = std::min(labelMetrics.horizontalAdvance(Q(kSatellitesLabel)) + m.pad,
                                     layout.satellites.width());
  DrawElided(painter,
             QRect(layout.satellites.left(), layout.satellites.top(), satLabelWidth,
                   layout.satellites.height()),
             Qt::AlignLeft | Qt::AlignVCenter, Q(kSatellitesLabel));
  painter.setFont(m.value);
  painter.setPen(colors.text);
  DrawElided(painter, layout.satellites.adjusted(satLabelWidth, 0, 0, 0),
             Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromStdString(
                 SatellitesText(input.satellitesInView, input.satellitesInUse, input.prns)));

  DrawPageButtons(painter, layout, theme);
}

void DrawControl(QPainter& painter, const QRect& area, const PanelInput& input, const Metrics& m,
                 const Theme& theme) {
  const Palette& colors = theme.Colors();
  const ControlLayout layout = LayOutControl(area, input.content, m, theme);
  // A low panel leaves out the title and the status's label (empty boxes).
  if (!layout.title.isEmpty()) {
    DrawTitle(painter, layout.title, std::string(ControlTitle(input.content)), m, theme);
  }
  if (!layout.statusLabel.isEmpty()) {
    painter.setFont(m.label);
    painter.setPen(colors.dimText);
    DrawElided(painter, layout.statusLabel, Qt::AlignLeft | Qt::AlignVCenter,
               Q(kCurrentStatusLabel));
  }
  painter.setFont(m.value);
  painter.setPen(colors.text);
  DrawElided(painter, layout.statusValue, Qt::AlignLeft | Qt::AlignVCenter,
             Q(ControlStatus(input)));
  if (!layout.sourceStatus.isEmpty() && !input.sourceStatus.empty()) {
    painter.setFont(m.label);
    painter.setPen(input.sourceTrouble ? colors.warning : colors.text);
    // Wrapped where there are two lines for it, else cut short on the one there is.
    if (layout.sourceStatus.height() >= 2 * m.labelHeight) {
      painter.drawText(layout.sourceStatus, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       Q(input.sourceStatus));
    } else {
      DrawElided(painter, layout.sourceStatus, Qt::AlignLeft | Qt::AlignVCenter,
                 Q(input.sourceStatus));
    }
  }

  const std::vector<ButtonFace> faces = ControlButtons(input.content);
  for (size_t i = 0; i < faces.size() && i < layout.buttons.size(); ++i) {
    const QRect& cell = layout.buttons[i].second;
    DrawButtonPicture(painter, faces[i].hit, faces[i].picture, cell, cell.top(), theme);
    if (!layout.captions) continue;
    const QRect caption(cell.left(), cell.bottom() + 1 - m.smallHeight, cell.width(),
                        m.smallHeight);
    painter.setFont(m.small);
    painter.setPen(colors.text);
    DrawElided(painter, caption, Qt::AlignCenter, Q(faces[i].caption));
  }
}

void DrawUserField(QPainter& painter, const QRect& area, const PanelInput& input, const Metrics& m,
                   const Theme& theme) {
  const Palette& colors = theme.Colors();
  const QRect content = ContentRect(area, m);
  int top = content.top();
  painter.setFont(m.small);
  painter.setPen(colors.dimText);
  DrawElided(painter, QRect(content.left(), top, content.width(), m.smallHeight),
             Qt::AlignLeft | Qt::AlignVCenter, Q(kUserFieldHeading));
  top += m.smallHeight + m.pad;

  // The value as large as the room under the title and the panel's width allow, never
  // below the ordinary value size; title, value and unit together in the middle of the
  // room, where the eye finds them on a tall pane.
  const QString value = QString::fromStdString(DisplayFieldValue(
      DisplayFieldOf(input.userField), input.current, input.summary, input.units));
  const int unitLines = input.userField == UserSelectableField::kAltitude ? 2 : 1;
  const int below = content.bottom() + 1 - top;
  const int fixed = m.titleHeight + 2 * m.pad + unitLines * m.smallHeight;
  const QFont large =
      FitFont(theme.LargeValueFontFor(below - fixed), value, content.width(), m.value.pixelSize());
  const int largeHeight = QFontMetrics(large).height();
  top += std::max(0, (below - fixed - largeHeight) / 2);

  // The field's name set smaller before it is cut: "Trip Odometer(TRIP)" names the
  // figure below it.
  const QString title = Q(UserFieldTitle(input.userField));
  painter.setFont(FitFont(m.title, title, content.width(), m.small.pixelSize()));
  painter.setPen(colors.accent);
  DrawElided(painter, QRect(content.left(), top, content.width(), m.titleHeight), Qt::AlignCenter,
             title);
  top += m.titleHeight + m.pad;

  painter.setFont(large);
  painter.setPen(colors.text);
  DrawElided(painter, QRect(content.left(), top, content.width(), largeHeight), Qt::AlignCenter,
             value);
  top += largeHeight + m.pad;

  painter.setFont(m.small);
  painter.setPen(colors.dimText);
  DrawElided(painter, QRect(content.left(), top, content.width(), m.smallHeight), Qt::AlignCenter,
             Q(UserFieldUnitName(input.userField, input.units)));
  top += m.smallHeight;
  if (input.userField == UserSelectableField::kAltitude) {
    DrawElided(painter, QRect(content.left(), top, content.width(), m.smallHeight), Qt::AlignCenter,
               Q(kAltitudeReference));
  }
}

void DrawSpeedSign(QPainter& painter, const QRect& sign, int speedLimit, const Theme& theme) {
  const QImage image = theme.Image(kSpeedLimitSignImage);
  // The sign keeps its white face and black number in both modes, as a road sign does;
  // the day palette holds those colours.
  const Palette& face = Theme(false, theme.Scale()).Colors();
  if (!image.isNull()) {
    painter.drawImage(sign.topLeft(), image);
  } else {
    const int ring = std::max(1, static_cast<int>(sign.width() * (1.0 - kSignFaceShare) / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.Colors().warning);
    painter.drawEllipse(sign);
    painter.setBrush(face.background);
    painter.drawEllipse(sign.adjusted(ring, ring, -ring, -ring));
  }

  // The largest number that fits inside the round face, measured by its inked outline.
  const QString text = QString::fromStdString(SpeedLimitText(speedLimit));
  const double diameter = sign.width() * kSignFaceShare;
  QFont font = theme.SignFont(1);
  QRect ink;
  for (int px = std::max(1, static_cast<int>(diameter)); px >= 1; --px) {
    font = theme.SignFont(px);
    ink = QFontMetrics(font).tightBoundingRect(text);
    if (std::hypot(ink.width(), ink.height()) <= diameter) break;
  }
  const QPointF centre = QRectF(sign).center();
  painter.setFont(font);
  painter.setPen(face.text);
  painter.drawText(QPointF(centre.x() - ink.width() / 2.0 - ink.left(),
                           centre.y() - ink.height() / 2.0 - ink.top()),
                   text);
}

}  // namespace

void DataPanel::Render(QPainter& painter, const QRect& area, const PanelInput& input,
                       const Theme& theme) {
  const Metrics m = MetricsOf(theme);
  const Palette& colors = theme.Colors();
  painter.save();
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  if (input.content != PanelContent::kNotSelected) {
    painter.fillRect(area, colors.panelBackground);
    painter.setPen(QPen(colors.panelFrame, m.scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
  }
  DrawTabs(painter, area, input, m, theme);

  switch (input.content) {
    case PanelContent::kNotSelected:
      break;
    case PanelContent::kTrackStatistics:
      DrawStats(painter, area, input, m, theme);
      break;
    case PanelContent::kPlaybackControl:
    case PanelContent::kRecordControl:
      DrawControl(painter, area, input, m, theme);
      break;
    case PanelContent::kUserSelectableFields:
      DrawUserField(painter, area, input, m, theme);
      break;
  }

  const QRect sign = SpeedSignRect(area, input, theme);
  if (!sign.isEmpty()) DrawSpeedSign(painter, sign, input.speedLimit, theme);
  painter.restore();
}

}  // namespace orv::ui
