#pragma once

#include <QSize>

class QScreen;
class QWidget;

namespace orv::ui {

// Sizes in millimetres on the screen a widget is on. Every touch size of the
// program comes from here, so a finger gets the same target on a 7-inch car
// screen and on a desktop monitor.

// The smallest height a finger hits reliably.
inline constexpr double kTouchMm = 9.0;

// The screen `widget` is on, else the primary screen; null without any.
QScreen* ScreenOf(const QWidget* widget);
// Logical pixels per millimetre: the screen's physical dpi, 96 dpi when it
// reports no believable size (no screen, no physical size).
double DotsPerMm(const QScreen* screen);
// `mm` in logical pixels on `screen`, rounded up.
int PixelsForMm(double mm, const QScreen* screen);
// kTouchMm on the screen `widget` is on.
int TouchPixels(const QWidget* widget);

// A handheld-sized screen, up to 800 x 600 in either orientation: the
// program runs full screen there.
bool IsSmallScreen(QSize available);
// The area windows may take on the screen `widget` is on (1024 x 768
// without a screen).
QSize AvailableSize(const QWidget* widget);

}  // namespace orv::ui
