/*
 * Builds the window's look: a day or night colour set, Tahoma fonts whose pixel sizes grow with an
 * integer scale, the route pen, a millimetre-to-pixel conversion, and pictures loaded from
 * resources. The constructor clamps the scale to at least 1 and derives the other settings from
 * it, and each font and pen getter multiplies its base size by that scale. Pictures go through two
 * function-local caches shared by all Theme objects: one holds decoded images by resource id, and
 * one holds doubled pictures given a device pixel ratio. NightWidgetPalette maps the night colours
 * onto Qt widget roles whatever the theme's own mode.
 */
#include "ui/views/theme.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cmath>

namespace orv::ui {
namespace {

constexpr double kDefaultDpi = 96.0;
constexpr double kMmPerInch = 25.4;

// Day: black on near-white, as printed maps. Night: light grey and amber on
// black, dim enough not to dazzle a driver whose eyes have adapted.
Palette DayPalette() {
  Palette p;
  p.background = QColor(250, 250, 247);
  p.text = QColor(0, 0, 0);
  p.dimText = QColor(70, 70, 70);
  p.grid = QColor(120, 120, 120);  // 4.2:1 on the ground, as lines read at a glance need
  p.panelBackground = QColor(232, 236, 240);
  p.panelFrame = QColor(90, 100, 110);
  p.accent = QColor(0, 70, 140);
  p.warning = QColor(200, 0, 0);
  p.altitudeFill = QColor(120, 170, 90, 110);
  p.altitudeLine = QColor(40, 110, 30);
  p.routeLine = QColor(192, 192, 192);
  p.target = QColor(210, 30, 30);
  p.trackCasing = QColor(45, 45, 45);
  p.position = QColor(0, 90, 200);  // 6.1:1 on the ground
  p.positionRim = QColor(255, 255, 255);
  return p;
}

Palette NightPalette() {
  Palette p;
  p.background = QColor(0, 0, 0);
  p.text = QColor(230, 200, 140);
  p.dimText = QColor(150, 130, 95);
  p.grid = QColor(120, 105, 80);  // 3.9:1 on black, still dim
  p.panelBackground = QColor(18, 16, 12);
  p.panelFrame = QColor(110, 95, 65);
  p.accent = QColor(240, 170, 60);
  p.warning = QColor(255, 80, 60);
  p.altitudeFill = QColor(90, 80, 40, 110);
  p.altitudeLine = QColor(200, 160, 70);
  p.routeLine = QColor(110, 110, 110);
  p.target = QColor(255, 90, 60);
  p.trackCasing = QColor(135, 118, 90);  // 4.8:1 on black
  p.position = QColor(80, 150, 235);     // 7:1 on black
  p.positionRim = QColor(0, 0, 0);
  return p;
}

// A pixel size rather than a point size makes text follow screen pixels and the scale, not the
// system DPI. If Tahoma is missing, Qt's font matching substitutes another family.
QFont Tahoma(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixelSize);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

}  // namespace

// A scale below 1 becomes 1. A non-positive dotsPerMm falls back to 96 dpi times the scale over
// 25.4 mm, so scale 2 gives 192 / 25.4 ≈ 7.56 dots per mm. pictureScale is never below the scale.
Theme::Theme(bool night, int scale, double dotsPerMm, int pictureScale)
    : night_(night),
      scale_(scale < 1 ? 1 : scale),
      dotsPerMm_(dotsPerMm > 0.0 ? dotsPerMm : kDefaultDpi * scale_ / kMmPerInch),
      pictureScale_(std::max(scale_, pictureScale)),
      palette_(night ? NightPalette() : DayPalette()) {}

// Rounding up keeps a length from shrinking. For example, 9 mm at 96 dpi is 9 × 3.78 ≈ 34.02,
// which becomes 35 pixels.
int Theme::PixelsForMm(double mm) const {
  return static_cast<int>(std::ceil(mm * dotsPerMm_));
}

// It is built from NightPalette directly, not from palette_, so a day theme returns the same
// widget colours.
QPalette Theme::NightWidgetPalette() const {
  const Palette night = NightPalette();
  QPalette widgets;
  widgets.setColor(QPalette::Window, night.panelBackground);
  widgets.setColor(QPalette::WindowText, night.text);
  widgets.setColor(QPalette::Base, night.background);
  widgets.setColor(QPalette::AlternateBase, night.panelBackground);
  widgets.setColor(QPalette::Text, night.text);
  widgets.setColor(QPalette::PlaceholderText, night.dimText);
  widgets.setColor(QPalette::Button, QColor(36, 32, 24));
  widgets.setColor(QPalette::ButtonText, night.text);
  widgets.setColor(QPalette::BrightText, night.warning);
  widgets.setColor(QPalette::Highlight, QColor(120, 80, 20));
  widgets.setColor(QPalette::HighlightedText, night.text);
  widgets.setColor(QPalette::ToolTipBase, night.panelBackground);
  widgets.setColor(QPalette::ToolTipText, night.text);
  widgets.setColor(QPalette::Link, night.accent);
  widgets.setColor(QPalette::Light, QColor(70, 60, 45));
  widgets.setColor(QPalette::Midlight, QColor(50, 44, 33));
  widgets.setColor(QPalette::Mid, night.grid);
  widgets.setColor(QPalette::Dark, QColor(10, 9, 7));
  widgets.setColor(QPalette::Shadow, QColor(0, 0, 0));
  // The three text roles share one dim colour when disabled.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    widgets.setColor(QPalette::Disabled, role, QColor(90, 78, 58));
  }
  widgets.setColor(QPalette::Disabled, QPalette::Button, QColor(24, 21, 16));
  return widgets;
}

QFont Theme::LabelFont() const {
  return Tahoma(15 * scale_, false);
}

QFont Theme::ValueFont() const {
  return Tahoma(17 * scale_, true);
}

QFont Theme::TitleFont() const {
  return Tahoma(18 * scale_, true);
}

QFont Theme::LargeValueFont() const {
  return Tahoma(40 * scale_, true);
}

// The size is 0.75 of the height, kept between the base size and four times it. At scale 1 (base
// 40), a height of 100 gives 75; a height of 30 gives 22, which rises to 40; a height of 300 gives
// 225, which is capped at 160.
QFont Theme::LargeValueFontFor(int height) const {
  // A line is a little taller than the pixel size; the rest is breathing room.
  constexpr double kLineShare = 0.75;
  constexpr int kMostGrowth = 4;
  QFont font = LargeValueFont();
  const int wanted =
      std::min(static_cast<int>(height * kLineShare), font.pixelSize() * kMostGrowth);
  font.setPixelSize(std::max(font.pixelSize(), wanted));
  return font;
}

QFont Theme::SmallFont() const {
  return Tahoma(12 * scale_, true);
}

QFont Theme::SignFont(int pixelSize) const {
  return Tahoma(pixelSize, true);
}

// The pen is 10 pixels wide per scale step. Round caps and joins let route segments meet without
// notches.
QPen Theme::RoutePen() const {
  QPen pen(palette_.routeLine);
  pen.setWidth(10 * scale_);
  pen.setStyle(Qt::SolidLine);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// There are three cases. A picture scale below 2 uses the normal picture. A scale of 2 or more
// uses the doubled one at its own size. Otherwise the doubled picture gets a ratio of pictureScale
// / scale, so with picture scale 2 at scale 1 a 64-pixel picture covers 32 logical pixels.
QImage Theme::Image(ImagePair pair) const {
  if (pictureScale_ < 2) return Image(pair.normal);
  if (scale_ >= 2) return Image(pair.doubled);
  // The doubled picture at the normal size: set its ratio once per picture, as
  // setting it copies the pixels and the views paint every second.
  static QHash<int, QImage> sharp;
  const auto found = sharp.constFind(pair.doubled);
  if (found != sharp.constEnd()) return *found;
  QImage image = Image(pair.doubled);
  // A null image is not cached, so a missing picture is tried again on the next call.
  if (image.isNull()) return image;
  image.setDevicePixelRatio(static_cast<double>(pictureScale_) / scale_);
  // The cache is keyed by the doubled id alone, so the ratio stored is that of the first call for
  // the picture; later calls return it unchanged.
  sharp.insert(pair.doubled, image);
  return image;
}

QImage Theme::Image(int id) const {
  // Decoded once per process: views paint every second. Painting happens on
  // the GUI thread only.
  static QHash<int, QImage> decoded;
  const auto found = decoded.constFind(id);
  if (found != decoded.constEnd()) return *found;
  // The id replaces the pattern's first placeholder through QString::arg, which gives the resource
  // path.
  QImage image(QString::fromLatin1(kImageResourcePattern).arg(id));
  // Failed loads are returned null and not cached.
  if (!image.isNull()) decoded.insert(id, image);
  return image;
}

// The device-independent size makes a picture carrying a ratio report its logical size. A null
// image yields a standIn-by-standIn square, so layouts still get a box.
QSize PictureSize(const QImage& image, int standIn) {
  return image.isNull() ? QSize(standIn, standIn) : image.deviceIndependentSize().toSize();
}

}  // namespace orv::ui
