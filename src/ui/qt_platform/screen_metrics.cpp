#include "ui/qt_platform/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace orv::ui {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kFallbackDpi = 96.0;
// Outside this range a reported dpi is a made-up physical size (some
// virtual screens claim a few millimetres or metres).
constexpr double kLeastBelievableDpi = 50.0;
constexpr double kMostBelievableDpi = 1000.0;

constexpr int kSmallLongSide = 800;
constexpr int kSmallShortSide = 600;

}  // namespace

QScreen* ScreenOf(const QWidget* widget) {
  if (widget != nullptr) {
    if (QScreen* screen = widget->screen()) return screen;
  }
  return QGuiApplication::primaryScreen();
}

double DotsPerMm(const QScreen* screen) {
  double dpi = kFallbackDpi;
  if (screen != nullptr && screen->physicalSize().height() > 0.0) {
    // In logical pixels already: what widget sizes are given in.
    const double reported = screen->physicalDotsPerInchY();
    if (reported >= kLeastBelievableDpi && reported <= kMostBelievableDpi) dpi = reported;
  }
  return dpi / kMmPerInch;
}

int PixelsForMm(double mm, const QScreen* screen) {
  return static_cast<int>(std::ceil(mm * DotsPerMm(screen)));
}

int TouchPixels(const QWidget* widget) {
  return PixelsForMm(kTouchMm, ScreenOf(widget));
}

bool IsSmallScreen(QSize available) {
  const int longSide = std::max(available.width(), available.height());
  const int shortSide = std::min(available.width(), available.height());
  return longSide <= kSmallLongSide && shortSide <= kSmallShortSide;
}

QSize AvailableSize(const QWidget* widget) {
  const QScreen* screen = ScreenOf(widget);
  return screen != nullptr ? screen->availableSize() : QSize(1024, 768);
}

}  // namespace orv::ui
