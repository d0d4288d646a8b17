#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPen>

#include "ui/views/image_ids.h"

namespace orv::ui {

// Colours of one mode (day or night). Every painter takes its colours from
// here, so night mode covers the whole screen.
struct Palette {
  QColor background;       // the views' ground
  QColor text;             // figures and labels
  QColor dimText;          // secondary labels, units
  QColor grid;             // axes and frames
  QColor panelBackground;  // the data panel
  QColor panelFrame;
  QColor accent;        // titles, the active tab
  QColor warning;       // speed-limit text, alerts
  QColor altitudeFill;  // the area under the altitude profile
  QColor altitudeLine;
  QColor routeLine;  // route legs between guidance markers
  // Under the speed-coloured track, so that every class stands out against
  // the ground (several of the fixed speed colours are too pale on it alone).
  QColor trackCasing;
  QColor target;       // the target marker
  QColor position;     // the vehicle's own position, on the map and the profile
  QColor positionRim;  // round the position marker, parting it from the track
};

// What every view and the data panel paint with: the palette of the mode,
// the fonts (face "Tahoma", fontconfig picks the nearest), the grey route pen
// and the pictures of the screen scale's set.
class Theme {
 public:
  // scale: 1 normal set, 2 doubled set (and twice the sizes). dotsPerMm: logical
  // pixels per millimetre on the screen painted on; 0 takes 96 dpi times the scale.
  // pictureScale: the picture set, when a pixel ratio of 2 asks for the doubled set
  // at the normal sizes (0: the scale's own set).
  Theme(bool night, int scale, double dotsPerMm = 0.0, int pictureScale = 0);

  bool Night() const { return night_; }
  int Scale() const { return scale_; }
  double DotsPerMm() const { return dotsPerMm_; }
  // `mm` on the screen painted on, in logical pixels, rounded up.
  int PixelsForMm(double mm) const;
  const Palette& Colors() const { return palette_; }

  // Fonts sized for a glance from the driver's seat, in pixels.
  QFont LabelFont() const;       // field labels, weight 400
  QFont ValueFont() const;       // field values, bold
  QFont TitleFont() const;       // panel titles, bold
  QFont LargeValueFont() const;  // the user-selectable field and BRG/DST, bold
  // The large value font grown to fill most of `height` pixels of room (up to four
  // times its size), so that a roomy pane gets larger figures; never smaller.
  QFont LargeValueFontFor(int height) const;
  QFont SmallFont() const;              // tabs and unit names, bold
  QFont SignFont(int pixelSize) const;  // the speed-limit number, bold

  // The colours of dialogs, menus and message boxes at night: the drawn
  // views' palette carried over to the widgets. By day the widgets keep the
  // desktop's own palette, so this is only for night.
  QPalette NightWidgetPalette() const;

  // Solid grey, width 10 (times the scale), RGB(192,192,192).
  QPen RoutePen() const;

  // The picture of the pair for this scale; a null image when the bundle lacks it. A
  // doubled picture at the normal sizes carries a pixel ratio of 2, so it is drawn at
  // its normal size on twice the pixels: callers size it by deviceIndependentSize().
  QImage Image(ImagePair pair) const;
  QImage Image(int id) const;

 private:
  bool night_;
  int scale_;
  double dotsPerMm_;
  int pictureScale_;
  Palette palette_;
};

// The size `image` is drawn at (`standIn` square for a picture the bundle lacks).
QSize PictureSize(const QImage& image, int standIn);

}  // namespace orv::ui
