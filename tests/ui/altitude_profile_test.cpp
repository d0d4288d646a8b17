// The altitude profile, rendered into images whose pixels are probed where
// the view says it puts the points, the ticks and the marks, and read
// through the accessibility interface.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/display_units.h"
#include "app/nmea_fixture.h"
#include "app/track.h"
#include "nmea/track_point.h"
#include "ui/views/altitude_view.h"
#include "ui/views/drive_canvas.h"
#include "ui/views/theme.h"
#include "view_test_support.h"

namespace orv::ui {
namespace {

using namespace view_test;  // NOLINT: the shared probes read as local ones

QImage RenderProfile(AltitudeView& view, const Track& track, const Theme& theme,
                     DistanceUnits units = DistanceUnits::kKilometers, const QRect& area = kView) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(kUnpainted);
  QPainter painter(&image);
  view.Render(painter, area, track, theme, units);
  painter.end();
  return image;
}

// Where the altitude axis, as its tick labels read, puts `altitude`.
double TickY(const AltitudeView& view, double altitude) {
  const auto& ticks = view.AltitudeTicks();
  const AltitudeView::Tick& low = ticks.front();
  const AltitudeView::Tick& high = ticks.back();
  return low.position +
         (altitude - low.value) / (high.value - low.value) * (high.position - low.position);
}

bool IsRoundStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / power;
  return std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
         std::abs(mantissa - 5) < 1e-6;
}

// Some pixel in `box` is far from the background: something is painted there.
bool Inked(const QImage& image, const QRect& box, const QColor& background) {
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (Contrast(image.pixelColor(x, y), background) > 2) return true;
    }
  }
  return false;
}

// A rise, a dip and a last climb over 1.2 km, one point a second from 12:00:00.
void FeedHill(TrackFeeder& feeder) {
  feeder.Add({{.north = 0, .altitude = 100},
              {.north = 300, .altitude = 300},
              {.north = 600, .altitude = 200},
              {.north = 900, .altitude = 250},
              {.north = 1200, .altitude = 150}});
  ASSERT_EQ(feeder.track().PointCount(), 5);
}

TEST(AltitudeViewTest, RoundStepsAreOneTwoOrFiveTimesAPowerOfTen) {
  const std::pair<double, double> cases[] = {{0.7, 1},     {1, 1},     {1.1, 2},     {2, 2},
                                             {3, 5},       {7, 10},    {0.03, 0.05}, {0.013, 0.02},
                                             {2500, 5000}, {120, 200}, {0, 1}};
  for (const auto& [rough, step] : cases) EXPECT_DOUBLE_EQ(RoundStep(rough), step) << rough;
}

TEST(AltitudeViewTest, PointsLandWhereTheAxesSay) {
  // The x fraction of the plot each point should reach and its altitude in metres.
  struct Case {
    const char* name;
    std::vector<Epoch> epochs;
    std::vector<double> fractions;
  };
  const Case cases[] = {
      {"a profile over equal steps",
       {{.north = 0, .altitude = 100},
        {.north = 300, .altitude = 300},
        {.north = 600, .altitude = 200},
        {.north = 900, .altitude = 250},
        {.north = 1200, .altitude = 150}},
       {0, 0.25, 0.5, 0.75, 1}},
      {"one altitude: a flat line between ticks",
       {{.north = 0, .altitude = 300},
        {.north = 300, .altitude = 300},
        {.north = 600, .altitude = 300}},
       {0, 0.5, 1}},
      // Steps of 6 m stay within 10 m of the first point: no trip at all.
      {"no trip: spread by index",
       {{.north = 0, .altitude = 100},
        {.north = 6, .altitude = 200},
        {.north = 0, .altitude = 300},
        {.north = 6, .altitude = 200},
        {.north = 0, .altitude = 100}},
       {0, 0.25, 0.5, 0.75, 1}},
  };
  for (const int scale : {1, 2}) {
    const Theme theme(false, scale);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TrackFeeder feeder(TrackKind::kRecording);
      for (const Epoch& epoch : c.epochs) feeder.Add(epoch);
      const Track& track = feeder.track();
      ASSERT_EQ(track.PointCount(), static_cast<int32_t>(c.fractions.size()));
      AltitudeView view;
      RenderProfile(view, track, theme);
      const QRectF plot = view.PlotArea();
      ASSERT_TRUE(QRectF(kView).contains(plot));
      ASSERT_GE(view.AltitudeTicks().size(), 2u);
      for (size_t i = 0; i < c.fractions.size(); ++i) {
        const QPoint position = view.PointPosition(kView, track, static_cast<int32_t>(i), theme,
                                                   DistanceUnits::kKilometers);
        EXPECT_NEAR(position.x(), plot.left() + c.fractions[i] * plot.width(), 1) << i;
        EXPECT_NEAR(position.y(), TickY(view, c.epochs[i].altitude), 1) << i;
        EXPECT_TRUE(plot.adjusted(-1, -1, 1, 1).contains(position)) << i;
      }
    }
  }
}

TEST(AltitudeViewTest, AxesHaveRoundTicksInTheDisplayUnits) {
  TrackFeeder feeder(TrackKind::kRecording);
  FeedHill(feeder);
  const Track& track = feeder.track();
  struct Case {
    DistanceUnits units;
    const char* altitudeUnit;
    const char* distanceUnit;
    double metresPerAltitudeUnit;
    double nauticalMilesPerDistanceUnit;
  };
  const Case cases[] = {
      {DistanceUnits::kKilometers, " m", " km", 1, 1 / 1.852},
      {DistanceUnits::kStatuteMiles, " ft", " mi", 0.3048, 1 / 1.150779448},
      {DistanceUnits::kNauticalMiles, " ft", " nmi", 0.3048, 1},
  };
  const QRect small(0, 0, 288, 272);  // the profile beside the panel on a 480 x 272 screen
  for (const QRect& area : {kView, small}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.distanceUnit) + " in " + std::to_string(area.width()));
      const Theme theme(false, 1);
      AltitudeView view;
      const QImage image = RenderProfile(view, track, theme, c.units, area);
      const QRectF plot = view.PlotArea();

      const auto& altitudes = view.AltitudeTicks();
      ASSERT_GE(altitudes.size(), 3u);
      // The axis covers the lowest (100 m) and the highest (300 m) point.
      EXPECT_LE(altitudes.front().value * c.metresPerAltitudeUnit, 100 + 1e-6);
      EXPECT_GE(altitudes.back().value * c.metresPerAltitudeUnit, 300 - 1e-6);
      const double altitudeStep = altitudes[1].value - altitudes[0].value;
      EXPECT_TRUE(IsRoundStep(altitudeStep)) << altitudeStep;
      for (size_t i = 0; i < altitudes.size(); ++i) {
        EXPECT_NEAR(altitudes[i].value, altitudes[0].value + i * altitudeStep, 1e-6);
        EXPECT_EQ(altitudes[i].label.toStdString(),
                  FixedText(altitudes[i].value, 0) + c.altitudeUnit);
        if (i > 0) {
          EXPECT_LT(altitudes[i].position, altitudes[i - 1].position);
        }
        EXPECT_TRUE(Inked(image,
                          QRect(0, static_cast<int>(altitudes[i].position) - 3,
                                static_cast<int>(plot.left()) - 6, 7),
                          theme.Colors().background))
            << "label " << i;
      }

      const auto& distances = view.HorizontalTicks();
      ASSERT_GE(distances.size(), 2u);
      EXPECT_EQ(distances[0].value, 0);
      EXPECT_NEAR(distances[0].position, plot.left(), 0.5);
      const double step = distances[1].value;
      EXPECT_TRUE(IsRoundStep(step)) << step;
      // A point's distance read off the axis: the last point at the trip's end.
      const QPoint last = view.PointPosition(area, track, 4, theme, c.units);
      const double tripInUnits = track.Summary().trip / c.nauticalMilesPerDistanceUnit;
      EXPECT_NEAR(distances[0].position +
                      tripInUnits / step * (distances[1].position - distances[0].position),
                  last.x(), 1.5);
      const QFontMetricsF metrics(theme.SmallFont());
      for (size_t i = 0; i < distances.size(); ++i) {
        EXPECT_NEAR(distances[i].value, i * step, 1e-9);
        EXPECT_TRUE(distances[i].label.endsWith(QString::fromLatin1(c.distanceUnit)))
            << distances[i].label.toStdString();
        EXPECT_LE(distances[i].value, tripInUnits + 1e-9);
        // The labels do not run into each other.
        if (i > 0) {
          EXPECT_GT(distances[i].position - distances[i - 1].position,
                    (metrics.horizontalAdvance(distances[i].label) +
                     metrics.horizontalAdvance(distances[i - 1].label)) /
                        2);
        }
        EXPECT_TRUE(Inked(
            image,
            QRect(static_cast<int>(distances[i].position) - 3, static_cast<int>(plot.bottom()) + 7,
                  7, area.bottom() - static_cast<int>(plot.bottom()) - 7),
            theme.Colors().background))
            << "label " << i;
      }
    }
  }
}

TEST(AltitudeViewTest, ATapTurnsTheAxisToTimeOfDayAndBack) {
  // Ten minutes at one point a second from 12:00:00, 12 m further each second.
  TrackFeeder feeder(TrackKind::kRecorded);
  for (int i = 0; i <= 600; ++i) {
    feeder.Add({.north = 12.0 * i, .altitude = 200 + 0.1 * i});
  }
  Track& track = feeder.track();
  int error = 0;
  track.FinishInput(error);
  ASSERT_EQ(track.PointCount(), 601);
  const Theme theme(false, 1);
  AltitudeView view;
  ASSERT_EQ(view.Axis(), ProfileAxis::kDistance);

  view.ToggleAxis();
  // The frame drops the geometry when the track changes; the choice stays.
  view.Invalidate();
  EXPECT_EQ(view.Axis(), ProfileAxis::kTimeOfDay);
  RenderProfile(view, track, theme);
  const auto& ticks = view.HorizontalTicks();
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_EQ(ticks.front().label, QStringLiteral("12:00"));
  const double step = ticks[1].value - ticks[0].value;
  EXPECT_EQ(std::fmod(step, 60.0), 0.0) << step;
  for (const AltitudeView::Tick& tick : ticks) {
    const int seconds = static_cast<int>(tick.value);
    EXPECT_EQ(tick.label, QStringLiteral("%1:%2")
                              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')));
    // The point recorded at that time stands at the tick.
    const int32_t index = seconds - 12 * 3600;
    ASSERT_LT(index, track.PointCount());
    EXPECT_NEAR(view.PointPosition(kView, track, index, theme, DistanceUnits::kKilometers).x(),
                tick.position, 1)
        << tick.label.toStdString();
  }
  auto texts = view.Texts(track, DistanceUnits::kKilometers);
  EXPECT_EQ(texts.back(),
            std::make_pair(std::string("Horizontal axis"), std::string("Time of day")));

  view.ToggleAxis();
  RenderProfile(view, track, theme);
  EXPECT_EQ(view.HorizontalTicks().front().label, QStringLiteral("0 km"));
  texts = view.Texts(track, DistanceUnits::kKilometers);
  EXPECT_EQ(texts.back(), std::make_pair(std::string("Horizontal axis"), std::string("Distance")));
}

TEST(AltitudeViewTest, WritesTheCurrentValuesAndTheClimbAndExposesThem) {
  TrackFeeder feeder(TrackKind::kRecorded);
  FeedHill(feeder);
  Track& track = feeder.track();
  int error = 0;
  track.FinishInput(error);
  track.StepNext();
  track.StepNext();  // the third point: 200 m at 12:00:02
  ASSERT_EQ(track.Cursor(), 2);
  const double trip = track.CurrentPoint().TripAtPoint();

  struct Case {
    DistanceUnits units;
    std::vector<std::pair<std::string, std::string>> texts;
  };
  const Case cases[] = {
      {DistanceUnits::kKilometers,
       {{"Altitude", "200 m"},
        {"Distance", FixedText(trip * 1.852, 2) + " km"},
        {"Time", "12:00:02"},
        {"Ascent", "250 m"},   // 100 up to 300, 200 up to 250
        {"Descent", "200 m"},  // 300 down to 200, 250 down to 150
        {"Horizontal axis", "Distance"}}},
      {DistanceUnits::kStatuteMiles,
       {{"Altitude", "656 ft"},
        {"Distance", FixedText(trip * 1.150779448, 2) + " mi"},
        {"Time", "12:00:02"},
        {"Ascent", "820 ft"},
        {"Descent", "656 ft"},
        {"Horizontal axis", "Distance"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.units));
    AltitudeView view;
    EXPECT_EQ(view.Texts(track, c.units), c.texts);

    // Through the accessibility interface, as a screen reader reads them.
    DriveCanvas canvas;
    canvas.SetTexts([&] { return view.Texts(track, c.units); });
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&canvas);
    ASSERT_NE(accessible, nullptr);
    ASSERT_EQ(accessible->childCount(), static_cast<int>(c.texts.size()));
    for (int i = 0; i < accessible->childCount(); ++i) {
      EXPECT_EQ(accessible->child(i)->text(QAccessible::Name).toStdString(),
                c.texts[static_cast<size_t>(i)].first);
      EXPECT_EQ(accessible->child(i)->text(QAccessible::Value).toStdString(),
                c.texts[static_cast<size_t>(i)].second);
    }

    // Written above the plot, in the text colour by day and at night.
    for (const bool night : {false, true}) {
      const Theme theme(night, 1);
      const QImage image = RenderProfile(view, track, theme, c.units);
      const QRectF plot = view.PlotArea();
      const QRect header(0, 0, kWidth / 2, static_cast<int>(plot.top()) - 12);
      EXPECT_TRUE(Inked(image, header, theme.Colors().background));
      int textPixels = 0;
      for (int y = header.top(); y <= header.bottom(); ++y) {
        for (int x = header.left(); x <= header.right(); ++x) {
          textPixels += ColorNear(image.pixelColor(x, y), theme.Colors().text, 10) ? 1 : 0;
        }
      }
      EXPECT_GT(textPixels, 100) << (night ? "night" : "day");
    }
  }
}

TEST(AltitudeViewTest, MarksAreSmallHollowAndTellStartEndAndPositionApart) {
  // Flat stretches at start, end and the cursor, so the line there is level.
  TrackFeeder feeder(TrackKind::kRecorded);
  feeder.Add({{.north = 0, .altitude = 250},
              {.north = 200, .altitude = 250},
              {.north = 400, .altitude = 150},
              {.north = 600, .altitude = 200},
              {.north = 800, .altitude = 200},
              {.north = 1000, .altitude = 200},
              {.north = 1200, .altitude = 250},
              {.north = 1400, .altitude = 250}});
  Track& track = feeder.track();
  int error = 0;
  track.FinishInput(error);
  for (int i = 0; i < 4; ++i) track.StepNext();
  ASSERT_EQ(track.Cursor(), 4);

  for (const bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    const Theme theme(night, 1);
    AltitudeView view;
    const QImage image = RenderProfile(view, track, theme);
    const QColor text = theme.Colors().text;
    const auto at = [&](const QPoint& p) { return image.pixelColor(p); };
    const auto isMark = [&](const QPoint& p) { return ColorNear(at(p), text, 40); };

    const QPoint start = view.PointPosition(kView, track, 0, theme, DistanceUnits::kKilometers);
    const QPoint end = view.PointPosition(kView, track, 7, theme, DistanceUnits::kKilometers);
    const QPoint current = view.PointPosition(kView, track, 4, theme, DistanceUnits::kKilometers);
    // The line shows through the middle of every mark: the line colour at
    // the point, as a step along the line beside the mark has it.
    const QColor line = at(current + QPoint(30, 0));
    EXPECT_GT(Contrast(line, theme.Colors().background), 3);
    for (const QPoint& p : {start, end, current}) EXPECT_TRUE(ColorNear(at(p), line, 8));

    // The start is a square (its corners inked), the end a diamond (its tips
    // inked, the square's corners not).
    EXPECT_TRUE(isMark(start + QPoint(5, -5)) && isMark(start + QPoint(5, 5)));
    EXPECT_TRUE(isMark(end + QPoint(0, -7)) && isMark(end + QPoint(0, 7)) &&
                isMark(end + QPoint(-7, 0)));
    EXPECT_FALSE(isMark(end + QPoint(-5, -5)) || isMark(end + QPoint(-5, 5)));

    // The position: a blue ring of a few line widths, nothing of its blue beyond it
    // but the drop line straight down to the axis.
    int markLeft = 0, markRight = 0, markAbove = 0;
    for (int dy = -20; dy <= 20; ++dy) {
      for (int dx = -20; dx <= 20; ++dx) {
        if (!IsPositionBlue(at(current + QPoint(dx, dy)))) continue;
        if (std::abs(dx) <= 1 && dy > 0) continue;  // the drop line
        EXPECT_LE(dx * dx + dy * dy, 10 * 10) << dx << "," << dy;
        markLeft += dx < -5 ? 1 : 0;
        markRight += dx > 5 ? 1 : 0;
        markAbove += dy < -5 ? 1 : 0;
      }
    }
    EXPECT_GT(markLeft, 3);
    EXPECT_GT(markRight, 3);
    EXPECT_GT(markAbove, 3);
    EXPECT_TRUE(IsPositionBlue(at(current + QPoint(0, 20))));
    EXPECT_FALSE(IsPositionBlue(at(start)));
  }
}

TEST(AltitudeViewTest, LineAndFillStandOutThreeToOne) {
  TrackFeeder feeder(TrackKind::kRecording);
  feeder.Add({{.north = 0, .altitude = 100},
              {.north = 300, .altitude = 300},
              {.north = 600, .altitude = 300},
              {.north = 900, .altitude = 200},
              {.north = 1200, .altitude = 150}});
  const Track& track = feeder.track();
  for (const int scale : {1, 2}) {
    for (const bool night : {false, true}) {
      SCOPED_TRACE(std::string(night ? "night" : "day") + " at scale " + std::to_string(scale));
      const Theme theme(night, scale);
      AltitudeView view;
      const QImage image = RenderProfile(view, track, theme);
      const QRectF plot = view.PlotArea();
      // Along the level top between the second and the third point: the line
      // itself, filled below, open (the ground) above.
      const QPoint a = view.PointPosition(kView, track, 1, theme, DistanceUnits::kKilometers);
      const QPoint b = view.PointPosition(kView, track, 2, theme, DistanceUnits::kKilometers);
      // Off the vertical grid lines: a third of the way along.
      const int x = a.x() + (b.x() - a.x()) / 3 + 2;
      const QColor line = image.pixelColor(x, a.y());
      const QColor fill = image.pixelColor(x, static_cast<int>((a.y() + plot.bottom()) / 2) + 3);
      const QColor above = image.pixelColor(x, a.y() - 8 * scale);
      EXPECT_TRUE(ColorNear(above, theme.Colors().background));
      EXPECT_TRUE(ColorNear(image.pixelColor(0, kHeight - 1), theme.Colors().background));
      EXPECT_GE(Contrast(fill, above), 3.0);
      EXPECT_GE(Contrast(line, above), 3.0);
      EXPECT_GE(Contrast(line, fill), 3.0);
    }
  }
}

TEST(AltitudeViewTest, LeavesOutPointsWithoutAltitude) {
  TrackFeeder feeder(TrackKind::kRecording);
  // An RMC-only epoch is stored when the next RMC shows no GGA is coming; the
  // second one is dropped when a full epoch follows.
  feeder.Add({{.north = 0, .gga = false},
              {.north = 100, .gga = false},
              {.north = 200, .altitude = 100},
              {.north = 400, .altitude = 300},
              {.north = 600, .altitude = 200}});
  const Track& track = feeder.track();
  ASSERT_EQ(track.PointCount(), 4);
  ASSERT_EQ(track.PointAt(0).AltitudeMsl(), TrackPoint::kUnknown);

  const Theme theme(false, 1);
  AltitudeView view;
  const QImage image = RenderProfile(view, track, theme);
  EXPECT_FALSE(
      kView.contains(view.PointPosition(kView, track, 0, theme, DistanceUnits::kKilometers)));
  // The unknown altitude takes no part in the scale either.
  EXPECT_GE(view.AltitudeTicks().front().value, 0);
  EXPECT_NEAR(view.PointPosition(kView, track, 2, theme, DistanceUnits::kKilometers).y(),
              TickY(view, 300), 1);
  EXPECT_NEAR(view.PointPosition(kView, track, 1, theme, DistanceUnits::kKilometers).y(),
              TickY(view, 100), 1);
  // Nothing is drawn before the first known point (a third of the trip in)
  // but the grid: between its lines the ground shows, high and low.
  const QPoint firstKnown = view.PointPosition(kView, track, 1, theme, DistanceUnits::kKilometers);
  const auto& across = view.HorizontalTicks();
  const auto& up = view.AltitudeTicks();
  ASSERT_GE(across.size(), 2u);
  ASSERT_GE(up.size(), 3u);
  const int x = static_cast<int>((across[0].position + across[1].position) / 2);
  ASSERT_LT(x, firstKnown.x() - 10);
  for (const size_t row : {size_t{0}, up.size() - 2}) {
    const int y = static_cast<int>((up[row].position + up[row + 1].position) / 2);
    EXPECT_TRUE(ColorNear(image.pixelColor(x, y), theme.Colors().background)) << row;
  }
}

}  // namespace
}  // namespace orv::ui
