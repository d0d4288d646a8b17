// The track map, rendered into images whose pixels are probed where the
// view says it puts the points.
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
#include <vector>

#include "app/nmea_fixture.h"
#include "app/track.h"
#include "nmea/track_point.h"
#include "ui/views/theme.h"
#include "ui/views/track_map_view.h"
#include "view_test_support.h"

namespace orv::ui {
namespace {

using namespace view_test;  // NOLINT: the shared probes read as local ones

::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected) {
  int differing = 0;
  QPoint first;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (actual.pixel(x, y) != expected.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ, the first at (" << first.x() << "," << first.y() << ")";
}

std::vector<QPoint> MapPositions(const TrackMapView& view, const Track& track, const Theme& theme,
                                 const QRect& area = kView) {
  std::vector<QPoint> positions;
  for (int32_t i = 0; i < track.PointCount(); ++i) {
    positions.push_back(view.PointPosition(area, track, i, theme));
  }
  return positions;
}

TEST(TrackMapViewTest, ScalesTheBoxUniformlyAndColoursLegsBySpeed) {
  TrackFeeder feeder(TrackKind::kRecording);
  FeedLap(feeder);
  const Track& track = feeder.track();

  // The legs' colours from the speed table, whose rgb keeps red in the low
  // byte: 2 kn is row 0 (0x8c0000), 60 kn row 12 (0x006ed2), 30 kn row 6
  // (0x46dc00).
  struct Leg {
    int from;
    QColor color;
  };
  const Leg legs[] = {
      {0, QColor(0x00, 0x00, 0x8c)}, {1, QColor(0xd2, 0x6e, 0x00)}, {2, QColor(0x00, 0xdc, 0x46)}};

  for (const bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    const Theme theme(night, 1);
    TrackMapView view;
    const QImage image = Render(view, track, theme);
    const std::vector<QPoint> p = MapPositions(view, track, theme);

    // North up, east right; the wider axis spans the area less the 40-pixel
    // marker, the other one is centred.
    EXPECT_LT(p[1].y(), p[0].y());
    EXPECT_GT(p[2].x(), p[1].x());
    EXPECT_NEAR(p[0].x(), 20, 1);
    EXPECT_NEAR(p[2].x(), kWidth - 20, 1);
    EXPECT_NEAR(p[1].y(), kHeight - p[0].y(), 2);
    // One scale for both axes: 1 km north against 1.5 km east at 48 N.
    const double aspect = static_cast<double>(p[0].y() - p[1].y()) / (p[2].x() - p[1].x());
    EXPECT_NEAR(aspect, std::cos(48.0 * std::numbers::pi / 180.0) * 1000.0 / 1500.0, 0.01);

    for (const Leg& leg : legs) {
      const QPoint middle = (p[leg.from] + p[leg.from + 1]) / 2;
      EXPECT_TRUE(ColorNear(image.pixelColor(middle), leg.color)) << "leg from " << leg.from;
    }
    EXPECT_TRUE(ColorNear(image.pixelColor(0, 0), theme.Colors().background));
    EXPECT_TRUE(IsPositionBlue(image.pixelColor(p[3])));
  }
}

TEST(TrackMapViewTest, EverySpeedColourStandsOutAgainstTheGround) {
  // Legs at each speed class that is pale on the day ground or dark on the
  // night one; each leg runs east, so its edge lies straight above its middle.
  TrackFeeder feeder(TrackKind::kRecording);
  const double speeds[] = {2, 10, 20, 30, 40, 50, 60, 80, 150, 400};
  double east = 0;
  for (const double knots : speeds) {
    feeder.Add({.north = 0, .east = east, .knots = knots});
    east += 400;
  }
  feeder.Add({.north = 0, .east = east, .knots = 1});
  feeder.Add({.north = 200, .east = east, .knots = 1});  // room above and below
  feeder.Add({.north = -200, .east = east, .knots = 1});
  const Track& track = feeder.track();
  for (const bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    const Theme theme(night, 1);
    TrackMapView view;
    const QImage image = Render(view, track, theme);
    const std::vector<QPoint> p = MapPositions(view, track, theme);
    const QColor ground = theme.Colors().background;
    for (size_t leg = 0; leg < std::size(speeds); ++leg) {
      const QPoint middle = (p[leg] + p[leg + 1]) / 2;
      // Walking up from the line's middle to the ground, some pixel of the
      // drawing's edge reads at 3:1 against the ground at least.
      double best = 0;
      for (int y = middle.y(); y >= 0; --y) {
        const QColor pixel = image.pixelColor(middle.x(), y);
        if (ColorNear(pixel, ground, 1)) break;
        if (y < middle.y() - 1) best = std::max(best, Contrast(pixel, ground));
      }
      EXPECT_GE(best, 3.0) << speeds[leg] << " kn";
    }
  }
}

TEST(TrackMapViewTest, TheScaleBarMeasuresWhatTheTrackSpans) {
  TrackFeeder feeder(TrackKind::kRecording);
  FeedLap(feeder);  // its second leg runs 1.5 km east
  const Track& track = feeder.track();
  for (const DistanceUnits units :
       {DistanceUnits::kKilometers, DistanceUnits::kStatuteMiles, DistanceUnits::kNauticalMiles}) {
    SCOPED_TRACE(static_cast<int>(units));
    const Theme theme(false, 1);
    TrackMapView view;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(kUnpainted);
    QPainter painter(&image);
    view.Render(painter, kView, track, theme, units);
    painter.end();
    const std::vector<QPoint> p = MapPositions(view, track, theme);
    const double metresPerPixel = 1500.0 / (p[2].x() - p[1].x());

    const ScaleBar bar = view.ScaleBarFor(kView, track, theme, units);
    ASSERT_FALSE(bar.Empty());
    EXPECT_NEAR(bar.metres / bar.pixels, metresPerPixel, metresPerPixel * 0.01);
    EXPECT_LE(bar.pixels, kWidth / 3.0);
    // Drawn as long as it says: the bar's line along the bottom in the text colour.
    const int y = kHeight - 1 - 8;
    int drawn = 0;
    for (int x = 0; x < kWidth / 2; ++x) {
      if (ColorNear(image.pixelColor(x, y), theme.Colors().text, 40)) ++drawn;
    }
    EXPECT_NEAR(drawn, bar.pixels, 3);
  }
}

TEST(TrackMapViewTest, MarkerSitsAtTheCurrentPoint) {
  struct Case {
    const char* name;
    TrackKind kind;
    bool goToEnd;
    int markerAt;
    int plainAt;
  };
  const Case cases[] = {
      {"live track: the newest point", TrackKind::kRecording, false, 3, 0},
      {"replayed track: the cursor at the start", TrackKind::kRecorded, false, 0, 3},
      {"replayed track: the cursor moved to the end", TrackKind::kRecorded, true, 3, 0},
  };
  const Theme theme(false, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackFeeder feeder(c.kind);
    FeedLap(feeder);
    if (c.goToEnd) feeder.track().GoToEnd();
    TrackMapView view;
    const QImage image = Render(view, feeder.track(), theme);
    const std::vector<QPoint> p = MapPositions(view, feeder.track(), theme);
    EXPECT_TRUE(IsPositionBlue(image.pixelColor(p[c.markerAt])));
    EXPECT_FALSE(IsPositionBlue(image.pixelColor(p[c.plainAt])));
  }
}

// The width of the marker's blue run through `centre`'s row.
int MarkerSpan(const QImage& image, const QPoint& centre) {
  int left = centre.x();
  while (left > 0 && IsPositionBlue(image.pixelColor(left - 1, centre.y()))) --left;
  int right = centre.x();
  while (right + 1 < image.width() && IsPositionBlue(image.pixelColor(right + 1, centre.y())))
    ++right;
  return right - left + 1;
}

TEST(TrackMapViewTest, SinglePointSitsInTheMiddleAndTheMarkerGrowsWithTheScale) {
  TrackFeeder feeder(TrackKind::kRecording);
  feeder.Add({.north = 250, .east = 400});
  ASSERT_EQ(feeder.track().PointCount(), 1);
  // An area away from the image's corner: the view must keep to it.
  const QRect area(40, 30, 600, 400);

  int span[3] = {0, 0, 0};
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const Theme theme(false, scale);
    TrackMapView view;
    const QImage image = Render(view, feeder.track(), theme, area);
    const QPoint centre = view.PointPosition(area, feeder.track(), 0, theme);
    EXPECT_NEAR(centre.x(), area.left() + area.width() / 2, 1);
    EXPECT_NEAR(centre.y(), area.top() + area.height() / 2, 1);
    EXPECT_TRUE(IsPositionBlue(image.pixelColor(centre)));
    EXPECT_EQ(image.pixelColor(area.left() - 1, area.top() - 1), kUnpainted);
    EXPECT_EQ(image.pixelColor(area.right() + 1, area.bottom() + 1), kUnpainted);
    EXPECT_TRUE(ColorNear(image.pixelColor(area.topLeft()), theme.Colors().background));
    span[scale] = MarkerSpan(image, centre);
  }
  // A moving point: the arrow, about 3.5 mm across at its middle.
  EXPECT_GT(span[1], 12);
  EXPECT_NEAR(span[2], 2 * span[1], 4);
}

TEST(TrackMapViewTest, EmptyTrackShowsOnlyTheBackgroundAndAShortText) {
  const Track track(TrackKind::kRecording);
  for (const bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    const Theme theme(night, 1);
    TrackMapView view;
    const QImage image = Render(view, track, theme);
    const QColor background = theme.Colors().background;

    const auto distance = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue());
    };
    int strongest = 0;
    QColor strongestColor;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const QColor color = image.pixelColor(x, y);
        const int d = distance(color, background);
        if (d == 0) continue;
        // Only the centred text: nothing far from the middle.
        ASSERT_LT(std::abs(y - kHeight / 2), 30) << x << "," << y;
        ASSERT_LT(std::abs(x - kWidth / 2), 200) << x << "," << y;
        if (d > strongest) {
          strongest = d;
          strongestColor = color;
        }
      }
    }
    ASSERT_GT(strongest, 0) << "no text";
    EXPECT_LT(distance(strongestColor, theme.Colors().text), distance(strongestColor, background));
  }
}

TEST(TrackMapViewTest, KeptGeometryPaintsWhatAFreshViewPaints) {
  struct Case {
    const char* name;
    std::vector<Epoch> added;
    QRect secondArea;
    bool boxKept;
  };
  const Case cases[] = {
      // The first new point continues the last point's class, the second
      // starts another.
      {"points inside the box extend the runs",
       {{.north = 500, .east = 750, .knots = 10}, {.north = 200, .east = 300, .knots = 60}},
       kView,
       true},
      {"a point outside the box", {{.north = 1500, .east = 2000, .knots = 10}}, kView, false},
      {"another area", {}, QRect(100, 50, 500, 300), true},
  };
  const Theme theme(false, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackFeeder feeder(TrackKind::kRecording);
    FeedLap(feeder);
    const Track& track = feeder.track();
    TrackMapView kept;
    Render(kept, track, theme);
    const std::vector<QPoint> before = MapPositions(kept, track, theme, c.secondArea);
    const BoundingBox boxBefore = track.Box();

    for (const Epoch& epoch : c.added) feeder.Add(epoch);
    ASSERT_EQ(track.PointCount(), 4 + static_cast<int32_t>(c.added.size()));
    const BoundingBox boxAfter = track.Box();
    ASSERT_EQ(boxAfter.minLatitude == boxBefore.minLatitude &&
                  boxAfter.maxLatitude == boxBefore.maxLatitude &&
                  boxAfter.minLongitude == boxBefore.minLongitude &&
                  boxAfter.maxLongitude == boxBefore.maxLongitude,
              c.boxKept);

    const QImage again = Render(kept, track, theme, c.secondArea);
    TrackMapView fresh;
    EXPECT_TRUE(SameImage(again, Render(fresh, track, theme, c.secondArea)));
    if (c.boxKept) {
      const std::vector<QPoint> after = MapPositions(kept, track, theme, c.secondArea);
      EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    }
  }
}

}  // namespace
}  // namespace orv::ui
