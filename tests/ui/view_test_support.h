#pragma once

// What the tests of the drawn views share: the image they render into, a
// track fed as a receiver feeds it, and colour probes.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <string>

#include "app/nmea_fixture.h"
#include "app/track.h"
#include "ui/views/theme.h"

namespace orv::ui::view_test {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 480;
inline const QRect kView(0, 0, kWidth, kHeight);
// What the image holds before a view paints: a view must not reach it
// outside its area.
inline const QColor kUnpainted(1, 2, 3);

// One fix at a place given in metres north and east of 48 N 11 E.
struct Epoch {
  double north = 0.0;
  double east = 0.0;
  double knots = 20.0;
  double altitude = 500.0;
  bool gga = true;  // false: an RMC-only epoch, whose point has no altitude
};

// Feeds one GGA and RMC pair per second, as a receiver does.
class TrackFeeder {
 public:
  explicit TrackFeeder(TrackKind kind) : track_(kind) {}

  Track& track() { return track_; }

  void Add(std::initializer_list<Epoch> epochs) {
    for (const Epoch& epoch : epochs) Add(epoch);
  }

  void Add(const Epoch& epoch) {
    const std::string time = test::TimeOfDay(second_++);
    const std::string position = PositionFields(epoch.north, epoch.east);
    if (epoch.gga) {
      test::Feed(track_, test::NmeaLine("GPGGA," + time + position + ",1,8,0.9," +
                                        test::Fixed(epoch.altitude, 1) + ",M,46.9,M,,"));
    }
    test::Feed(track_, test::NmeaLine("GPRMC," + time + ",A" + position + "," +
                                      test::Fixed(epoch.knots, 2) + ",0.0,150310,,"));
  }

 private:
  static std::string PositionFields(double north, double east) {
    // A minute of latitude is a nautical mile; one of longitude shrinks with
    // the cosine of the latitude.
    const double latitudeMinutes = north / 1852.0;
    const double longitudeMinutes = east / (1852.0 * std::cos(48.0 * std::numbers::pi / 180.0));
    return "," + test::Fixed(4800.0 + latitudeMinutes, 6) + ",N,0" +
           test::Fixed(1100.0 + longitudeMinutes, 6) + ",E";
  }

  Track track_;
  int second_ = 12 * 3600;
};

// North 1 km, east 1.5 km, south 1 km, each leg at its own speed.
inline void FeedLap(TrackFeeder& feeder) {
  feeder.Add({{.north = 0, .east = 0, .knots = 2},
              {.north = 1000, .east = 0, .knots = 60},
              {.north = 1000, .east = 1500, .knots = 30},
              {.north = 0, .east = 1500, .knots = 10}});
  ASSERT_EQ(feeder.track().PointCount(), 4);
}

template <typename View>
QImage Render(View& view, const Track& track, const Theme& theme, const QRect& area = kView) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(kUnpainted);
  QPainter painter(&image);
  view.Render(painter, area, track, theme);
  painter.end();
  return image;
}

inline ::testing::AssertionResult ColorNear(const QColor& actual, const QColor& expected,
                                            int tolerance = 3) {
  if (std::abs(actual.red() - expected.red()) <= tolerance &&
      std::abs(actual.green() - expected.green()) <= tolerance &&
      std::abs(actual.blue() - expected.blue()) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "rgb(" << actual.red() << "," << actual.green() << ","
                                       << actual.blue() << ") is not rgb(" << expected.red() << ","
                                       << expected.green() << "," << expected.blue() << ")";
}

// The blue of the vehicle's own position, by day and at night, told apart from the
// speed colours (whose blue is dark), the shadow and the rim.
inline bool IsPositionBlue(const QColor& color) {
  return color.blue() >= 180 && color.blue() >= 2 * color.red() &&
         color.blue() >= color.green() + 60;
}

// WCAG contrast ratio of two opaque colours.
inline double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace orv::ui::view_test
