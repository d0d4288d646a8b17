#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/display_field_values.h"
#include "app/display_fields.h"
#include "app/display_panel_status.h"
#include "app/display_stats_page.h"
#include "app/guidance_texts.h"
#include "nav/geodesy.h"
#include "nav/route_guidance.h"
#include "ui/views/data_panel.h"
#include "ui/views/route_guidance_view.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

constexpr std::int64_t kNow = 1'700'000'000;
const GeoPoint kHere{50.0, 10.0};

// Runs a view's Render into a white image of the area's size.
template <typename View, typename Input>
QImage Paint(View& view, const QRect& area, const Input& input, const Theme& theme) {
  QImage image(area.right() + 1, area.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(255, 255, 255));
  QPainter painter(&image);
  view.Render(painter, area, input, theme);
  painter.end();
  return image;
}

// The heights of the lines of ink (runs of pixel rows holding a dark pixel) in `box`.
std::vector<int> InkLines(const QImage& image, const QRect& box) {
  std::vector<int> lines;
  int run = 0;
  for (int y = box.top(); y <= box.bottom() + 1; ++y) {
    bool ink = false;
    for (int x = box.left(); y <= box.bottom() && x <= box.right() && !ink; ++x) {
      ink = qGray(image.pixel(x, y)) < 160;
    }
    if (ink) {
      ++run;
    } else if (run > 0) {
      lines.push_back(run);
      run = 0;
    }
  }
  return lines;
}

// ---------------------------------------------------------------- ring placement

TEST(RingPositionTest, FollowsTheFlattenedRingWithTruncation) {
  struct Case {
    double bearing, heading;
    QPoint expected;
  };
  // Centre (200, 150), radius 100: ahead is r/2 above, abeam r to the side, behind r/2
  // below; fractions are cut towards zero, also on the negative side.
  const Case cases[] = {
      {0, 0, {200, 100}},  {90, 0, {300, 150}},    {180, 0, {200, 200}},     {270, 0, {100, 150}},
      {45, 0, {270, 115}}, {135, 0, {270, 185}},   {315, 0, {130, 115}},     {10, 350, {234, 104}},
      {0, 90, {100, 150}}, {200, 200, {200, 100}}, {359.9, 0.1, {200, 101}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RingPosition(200, 150, 100, c.bearing, c.heading), c.expected)
        << "bearing " << c.bearing << " heading " << c.heading;
  }
  EXPECT_EQ(RingPosition(400, 300, 532, 30, 30), QPoint(400, 34));
}

TEST(RingPositionTest, TargetRingRadiusIsTwoThirdsInIntegerSteps) {
  const std::pair<int, int> cases[] = {{800, 532}, {481, 320}, {480, 320}, {2, 0}, {3, 2}};
  for (const auto& [width, radius] : cases) EXPECT_EQ(TargetRingRadius(width), radius) << width;
}

// ---------------------------------------------------------------- route guidance view

TargetWaypoint At(std::string name, double latitude, double longitude) {
  return {std::move(name), "", GeoPoint{latitude, longitude}};
}

// A route around kHere: entry 3 has no waypoint behind it.
std::vector<TargetWaypoint> RouteEntries() {
  return {At("W0", 49.99, 10.0),    At("W1", 50.02, 10.0), At("W2", 50.03, 10.03),
          {"W3", "", std::nullopt}, At("W4", 50.0, 10.08), At("W5", 49.95, 10.05),
          At("W6", 49.9, 10.0),     At("W7", 49.9, 9.9)};
}

GuidanceViewInput GuidanceInput(const GuidanceTarget& target, double heading, bool near,
                                size_t maxFollowing = kFollowingWaypointsNormal,
                                NavigationField field = NavigationField::kNotSelected) {
  GuidanceViewInput input;
  input.position = kHere;
  input.target = target;
  input.headingDegrees = heading;
  input.nearTarget = near;
  input.navigationField = field;
  input.maxFollowing = maxFollowing;
  RouteGuidance guidance;
  input.figures = guidance.Update(GuidanceFix{kHere, 30.0, heading}, target, kNow, maxFollowing);
  if (input.figures) {
    input.texts = MakeGuidanceTexts(*input.figures, DistanceUnits::kKilometers, kNow);
  }
  return input;
}

double BearingTo(const TargetWaypoint& waypoint) {
  return GeoAzimuth(kHere.latitude, kHere.longitude, waypoint.position->latitude,
                    waypoint.position->longitude);
}

TEST(RouteGuidanceViewTest, RouteMarkersAreTheEntriesAheadSortedByY) {
  const std::vector<TargetWaypoint> entries = RouteEntries();
  const GuidanceTarget route = GuidanceTarget::ForRoute(entries, 1);
  struct Case {
    QRect area;
    size_t maxFollowing;
    double heading;
    std::set<std::string> names;  // the current entry and those after it that exist
  };
  const Case cases[] = {
      {QRect(0, 0, 280, 272), 5, 0.0, {"W1", "W2", "W4", "W5"}},
      {QRect(10, 20, 800, 480), 5, 75.0, {"W1", "W2", "W4", "W5"}},
      {QRect(0, 0, 480, 400), 7, 300.0, {"W1", "W2", "W4", "W5", "W6", "W7"}},
      {QRect(0, 0, 480, 400), 2, 0.0, {"W1", "W2"}},
  };
  const Theme theme(false, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxFollowing);
    RouteGuidanceView view;
    Paint(view, c.area, GuidanceInput(route, c.heading, false, c.maxFollowing), theme);
    const auto& markers = view.Markers();
    std::set<std::string> names;
    for (const auto& marker : markers) names.insert(marker.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(markers.size(), c.names.size());
    EXPECT_TRUE(std::is_sorted(markers.begin(), markers.end(), [](const auto& a, const auto& b) {
      return a.position.y() < b.position.y();
    }));

    // Each sits on its own bearing on a ring between a quarter of the ring box and the
    // target ring, inside the view.
    const QRect ring = view.RingArea();
    for (const auto& marker : markers) {
      EXPECT_FALSE(marker.isTarget) << marker.name;
      EXPECT_TRUE(c.area.contains(marker.position)) << marker.name;
      const auto entry = std::find_if(entries.begin(), entries.end(),
                                      [&](const auto& e) { return e.name == marker.name; });
      bool onRing = false;
      for (int r = ring.width() / 4; r <= TargetRingRadius(ring.width()) && !onRing; ++r) {
        onRing = RingPosition(ring.center().x(), ring.center().y(), r, BearingTo(*entry),
                              c.heading) == marker.position;
      }
      EXPECT_TRUE(onRing) << marker.name;
    }
  }
}

TEST(RouteGuidanceViewTest, TargetSitsOnTheTargetRing) {
  const std::vector<TargetWaypoint> entries = RouteEntries();
  struct Case {
    const char* what;
    GuidanceTarget target;
    bool near;
    bool isTarget;
  };
  const Case cases[] = {
      {"go to, far", GuidanceTarget::ForWaypoint(entries[4]), false, true},
      {"go to, near", GuidanceTarget::ForWaypoint(entries[5]), true, true},
      {"route at its last entry", GuidanceTarget::ForRoute(entries, 7), false, true},
      // Near a route entry that is not the last one, only that entry is shown, on the
      // target ring.
      {"route near its current entry", GuidanceTarget::ForRoute(entries, 2), true, false},
  };
  const Theme theme(false, 2);
  const QRect area(0, 0, 640, 720);
  for (const Case& c : cases) {
    for (const double heading : {0.0, 90.0, 200.0}) {
      SCOPED_TRACE(std::string(c.what) + " heading " + std::to_string(heading));
      RouteGuidanceView view;
      Paint(view, area, GuidanceInput(c.target, heading, c.near), theme);
      ASSERT_EQ(view.Markers().size(), 1u);
      const auto& marker = view.Markers().front();
      const TargetWaypoint& entry =
          c.target.waypoints[static_cast<size_t>(c.target.is_route ? c.target.current_index : 0)];
      EXPECT_EQ(marker.name, entry.name);
      EXPECT_EQ(marker.isTarget, c.isTarget);
      const QRect ring = view.RingArea();
      EXPECT_EQ(marker.position,
                RingPosition(ring.center().x(), ring.center().y(), TargetRingRadius(ring.width()),
                             BearingTo(entry), heading));
      EXPECT_TRUE(area.contains(marker.position));
    }
  }
}

TEST(RouteGuidanceViewTest, WithoutFiguresSaysWhy) {
  const GuidanceTarget missing = GuidanceTarget::ForWaypoint({"GONE", "", std::nullopt});
  struct Case {
    std::optional<GeoPoint> position;
    std::optional<GuidanceTarget> target;
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, missing, "No position"},
      {kHere, std::nullopt, "No target"},
      {kHere, missing, "Target waypoint not found"},
  };
  const Theme theme(true, 1);
  for (const Case& c : cases) {
    GuidanceViewInput input;
    input.position = c.position;
    input.target = c.target;
    RouteGuidanceView view;
    const TextPairs texts = view.Texts(input);
    EXPECT_EQ(texts, (TextPairs{{"", c.message}}));
    // A view that had markers forgets them.
    Paint(view, QRect(0, 0, 280, 272),
          GuidanceInput(GuidanceTarget::ForWaypoint(RouteEntries()[1]), 0, false), theme);
    ASSERT_FALSE(view.Markers().empty());
    Paint(view, QRect(0, 0, 280, 272), input, theme);
    EXPECT_TRUE(view.Markers().empty()) << c.message;
  }
}

TEST(RouteGuidanceViewTest, TextsNameTheFiguresAndTheWaypointsAhead) {
  const GuidanceTarget route = GuidanceTarget::ForRoute(RouteEntries(), 2);
  struct Case {
    NavigationField field;
    const char* label;
    std::string GuidanceTexts::*value;
  };
  const Case cases[] = {
      {NavigationField::kNotSelected, nullptr, nullptr},
      {NavigationField::kEte, "ETE", &GuidanceTexts::enroute_time},
      {NavigationField::kEta, "ETA", &GuidanceTexts::arrival_time},
      {NavigationField::kErd, "ERD", &GuidanceTexts::route_distance},
  };
  const RouteGuidanceView view;
  for (const Case& c : cases) {
    const GuidanceViewInput input = GuidanceInput(route, 10.0, false, 5, c.field);
    ASSERT_TRUE(input.figures);
    TextPairs expected = {{"BRG", input.texts.bearing}, {"DST", input.texts.distance}};
    if (c.label) expected.emplace_back(c.label, input.texts.*c.value);
    // W2 to W6; W3 is missing, so it is named without a distance.
    ASSERT_EQ(input.texts.following.size(), 5u);
    for (const auto& row : input.texts.following) {
      ASSERT_EQ(row.distance.empty(), row.name == "W3");
      expected.emplace_back("Waypoint",
                            row.distance.empty() ? row.name : row.name + ", " + row.distance);
    }
    EXPECT_EQ(view.Texts(input), expected);
  }
  // Near the current entry only it is listed.
  const GuidanceViewInput near =
      GuidanceInput(GuidanceTarget::ForRoute(RouteEntries(), 1), 0, true);
  const TextPairs texts = view.Texts(near);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2], TextPairs::value_type("Waypoint", "W1, " + near.texts.following[0].distance));
}

// ---------------------------------------------------------------- data panel

const QRect kSmallPanel(0, 0, 200, 272);
// An 800 x 480 panel of 7 inches across: 133 dpi.
constexpr double kSevenInchDotsPerMm = 933.0 / 7.0 / 25.4;
const QRect kLargePanel(0, 0, 640, 1080);

PanelInput PanelWith(PanelContent content) {
  PanelInput input;
  input.content = content;
  input.units = DistanceUnits::kNauticalMiles;
  input.summary.trip = 12.345;
  input.summary.tripFromBegin = 3.5;
  input.summary.currentSpeed = 42.0;
  input.summary.maxSpeed = 61.2;
  input.summary.currentCourse = 123.0;
  input.summary.currentAltitude = 312.0;
  input.summary.elapsedSeconds = 3725;
  input.satellitesInView = 9;
  input.satellitesInUse = 6;
  input.prns = {3, 7, 33};
  return input;
}

std::string Value(DisplayField field, const PanelInput& input) {
  return DisplayFieldValue(field, input.current, input.summary, input.units);
}

TEST(DataPanelTest, TextsOfEachContent) {
  const Theme theme(false, 1);
  const TextPairs tabs = {{"", "RC"}, {"", "PBC"}, {"", "TS"}};
  auto with = [&](TextPairs more) {
    TextPairs all = tabs;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };

  PanelInput playback = PanelWith(PanelContent::kPlaybackControl);
  playback.destinationActive = true;
  playback.playbackMode = 2;
  PanelInput record = PanelWith(PanelContent::kRecordControl);
  record.sourceActive = true;
  record.sourceStatus = "/dev/ttyUSB0: no fix, silent for 7 s";
  PanelInput trip = PanelWith(PanelContent::kUserSelectableFields);
  PanelInput altitude = PanelWith(PanelContent::kUserSelectableFields);
  altitude.userField = UserSelectableField::kAltitude;
  altitude.units = DistanceUnits::kKilometers;

  struct Case {
    const char* what;
    PanelInput input;
    TextPairs expected;
  };
  const Case cases[] = {
      {"nothing", PanelWith(PanelContent::kNotSelected), tabs},
      {"playback", playback,
       with({{"", "Playback Control"},
             {"Current Status: ", std::string(PlaybackStatusText(true, 2))},
             {"", "Play"},
             {"", "Pause"},
             {"", "Stop"}})},
      {"record", record,
       with({{"", "Record Control"},
             {"Current Status: ", std::string(RecordStatusText(true))},
             {"", "/dev/ttyUSB0: no fix, silent for 7 s"},
             {"", "Record"},
             {"", "Stop"}})},
      {"trip field", trip,
       with({{"", "USF"},
             {std::string(UserFieldTitle(UserSelectableField::kTrip)),
              Value(DisplayField::kTrip, trip)},
             {"", std::string(UserFieldUnitName(UserSelectableField::kTrip, trip.units))}})},
      {"altitude field", altitude,
       with({{"", "USF"},
             {std::string(UserFieldTitle(UserSelectableField::kAltitude)),
              Value(DisplayField::kAltitude, altitude)},
             {"", std::string(UserFieldUnitName(UserSelectableField::kAltitude,
                                                DistanceUnits::kKilometers))},
             {"", "MSL"}})},
  };
  const DataPanel panel;
  for (const Case& c : cases) {
    EXPECT_EQ(panel.Texts(kSmallPanel, c.input, theme), c.expected) << c.what;
  }
  EXPECT_EQ(Value(DisplayField::kTrip, trip), "12.345 nmi");
}

TEST(DataPanelTest, StatisticsPagesFollowRowsPerPage) {
  const DataPanel panel;
  struct Case {
    QRect area;
    int scale;
  };
  for (const Case& c :
       {Case{kSmallPanel, 1}, Case{kLargePanel, 2}, Case{QRect(5, 5, 480, 600), 1}}) {
    SCOPED_TRACE(c.scale);
    const Theme theme(false, c.scale);
    const int rows = panel.RowsPerPage(c.area, theme);
    ASSERT_GE(rows, 1);
    const int pages = StatsPageCount(rows);
    std::set<std::string> labels;
    for (int page = 0; page < pages; ++page) {
      PanelInput input = PanelWith(PanelContent::kTrackStatistics);
      input.statsPage = page;
      const TextPairs texts = panel.Texts(c.area, input, theme);
      TextPairs expected(texts.begin(), texts.begin() + 3);  // the tabs
      expected.emplace_back("", StatsPageTitle(page + 1));
      for (DisplayField field : StatsPageRows(page, rows)) {
        if (field == DisplayField::kBlank) continue;
        expected.emplace_back(DisplayFieldLabel(field), Value(field, input));
        labels.insert(std::string(DisplayFieldLabel(field)));
      }
      expected.emplace_back("Satellites: ", SatellitesText(9, 6, input.prns));
      EXPECT_EQ(texts, expected) << "page " << page;
    }
    // Every field is on some page: TRIP to STIME, and the point time without a label.
    std::set<std::string> all;
    for (DisplayField field : StatsPageLayout()) all.insert(std::string(DisplayFieldLabel(field)));
    EXPECT_EQ(labels, all);
  }
  const Theme theme(false, 1);
  // A taller panel holds at least as many rows; one without room for a row holds none.
  EXPECT_GE(panel.RowsPerPage(QRect(0, 0, 200, 544), theme),
            panel.RowsPerPage(kSmallPanel, theme) + 1);
  EXPECT_EQ(panel.RowsPerPage(QRect(0, 0, 200, 60), theme), 0);
}

// The extent of the region answering `hit` through `from`, along its row and column.
QSize HitExtent(const DataPanel& panel, const QRect& area, const PanelInput& input,
                const Theme& theme, QPoint from, PanelHit hit) {
  auto along = [&](QPoint step) {
    int count = 0;
    for (QPoint p = from; panel.HitTest(area, p, input, theme) == hit; p += step) ++count;
    return count;
  };
  return QSize(along({1, 0}) + along({-1, 0}) - 1, along({0, 1}) + along({0, -1}) - 1);
}

// Where `hit` answers first, scanning the area row by row in steps small enough not to
// step over a region of finger size.
std::optional<QPoint> FindHit(const DataPanel& panel, const QRect& area, const PanelInput& input,
                              const Theme& theme, PanelHit hit) {
  const int step = 16 * theme.Scale();
  for (int y = area.top(); y <= area.bottom(); y += step) {
    for (int x = area.left(); x <= area.right(); x += step) {
      if (panel.HitTest(area, {x, y}, input, theme) == hit) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

TEST(DataPanelTest, HitTestFindsTabsAndButtonsOfFingerSize) {
  const DataPanel panel;
  struct Case {
    PanelContent content;
    std::vector<PanelHit> hits;
  };
  const Case cases[] = {
      {PanelContent::kTrackStatistics,
       {PanelHit::kRecordTab, PanelHit::kPlaybackTab, PanelHit::kStatisticsTab,
        PanelHit::kPreviousPage, PanelHit::kNextPage}},
      {PanelContent::kPlaybackControl, {PanelHit::kPlay, PanelHit::kPause, PanelHit::kStop}},
      {PanelContent::kRecordControl, {PanelHit::kRecord, PanelHit::kStop}},
  };
  struct Screen {
    QRect area;
    Theme theme;
  };
  // Then: a 7-inch 800 x 480 panel, 133 dpi, where 36 px are less than a finger; half of
  // a 480 x 272 screen at scale 2, too low for every line above the buttons.
  const Screen screens[] = {{kSmallPanel, Theme(false, 1)},
                            {kLargePanel, Theme(false, 2)},
                            {QRect(0, 0, 320, 480), Theme(false, 1, kSevenInchDotsPerMm)},
                            {QRect(0, 0, 240, 272), Theme(false, 2)}};
  for (const auto& [area, theme] : screens) {
    SCOPED_TRACE(testing::Message() << area.width() << " x " << area.height());
    const int finger = std::max(36 * theme.Scale(), theme.PixelsForMm(9.0));
    for (const Case& c : cases) {
      const PanelInput input = PanelWith(c.content);
      std::optional<QPoint> last;
      for (PanelHit hit : c.hits) {
        SCOPED_TRACE(static_cast<int>(hit));
        const std::optional<QPoint> at = FindHit(panel, area, input, theme, hit);
        ASSERT_TRUE(at);
        const QSize extent = HitExtent(panel, area, input, theme, *at, hit);
        EXPECT_GE(extent.width(), finger);
        EXPECT_GE(extent.height(), finger);
        // Whole: the panel's edge does not cut it.
        EXPECT_NE(panel.HitTest(area, {at->x(), area.bottom()}, input, theme), hit);
        last = at;
      }
      // The next-page button sits at the bottom right, the tabs along the top.
      if (c.content == PanelContent::kTrackStatistics) {
        EXPECT_GT(last->x(), area.center().x());
        EXPECT_GT(last->y(), area.center().y());
        EXPECT_EQ(panel.HitTest(area, {area.left() + 2, area.top() + 2}, input, theme),
                  PanelHit::kRecordTab);
        EXPECT_EQ(panel.HitTest(area, {area.right() - 2, area.top() + 2}, input, theme),
                  PanelHit::kStatisticsTab);
      }
    }
  }
  // Outside the panel nothing answers.
  const Theme theme(false, 1);
  EXPECT_EQ(panel.HitTest(kSmallPanel, {300, 10}, PanelWith(PanelContent::kTrackStatistics), theme),
            PanelHit::kNone);
}

// Figures are read at arm's length in a moving car: at least 4 mm high on a 7-inch
// 800 x 480 screen, and larger where the pane is larger.
TEST(DataPanelTest, FiguresAreFourMillimetresHighAndGrowWithThePane) {
  DataPanel panel;
  const QRect sevenInchPanel(0, 0, 320, 480);
  PanelInput secondPage = PanelWith(PanelContent::kTrackStatistics);
  secondPage.statsPage = 1;
  const PanelInput inputs[] = {PanelWith(PanelContent::kTrackStatistics), secondPage,
                               PanelWith(PanelContent::kUserSelectableFields)};
  // The value lines between the tabs and the page buttons, the panel's frame left out.
  auto lines = [&](const QRect& area, const PanelInput& input, const Theme& theme) {
    const QImage image = Paint(panel, area, input, theme);
    const int buttons = std::max(36 * theme.Scale(), theme.PixelsForMm(9.0)) + 12;
    return InkLines(image, QRect(QPoint(area.left() + 8, panel.TabStripHeight(theme) + 2),
                                 QPoint(area.right() - 8, area.bottom() - buttons)));
  };
  const Theme sevenInch(false, 1, kSevenInchDotsPerMm);
  const int least = static_cast<int>(4.0 * kSevenInchDotsPerMm);
  for (const PanelInput& input : inputs) {
    SCOPED_TRACE(static_cast<int>(input.content));
    std::vector<int> heights = lines(sevenInchPanel, input, sevenInch);
    ASSERT_GE(heights.size(), 3u);
    if (input.content == PanelContent::kUserSelectableFields) {
      // Its heading and unit name are small print; the value is the figure.
      heights = {*std::max_element(heights.begin(), heights.end())};
    }
    for (int height : heights) EXPECT_GE(height, least);
  }

  // The same panel of a 96-dpi screen at 800 x 480 and at 1920 x 1080.
  const Theme desktop(false, 1);
  const QRect fullHd(0, 0, 460, 1080);
  for (const PanelInput& input : inputs) {
    SCOPED_TRACE(static_cast<int>(input.content));
    std::vector<int> small = lines(sevenInchPanel, input, desktop);
    std::vector<int> large = lines(fullHd, input, desktop);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    EXPECT_GT(*std::max_element(large.begin(), large.end()),
              *std::max_element(small.begin(), small.end()) * 5 / 4);
  }
}

// Half of a 480 x 272 screen at scale 2 is too low for the title, the rows and the
// satellite line: they give way until a row fits, its label above its value so that
// the figure is not cut short.
TEST(DataPanelTest, ALowPanelStillShowsARowOfFigures) {
  DataPanel panel;
  const Theme theme(false, 2);
  const QRect area(0, 0, 240, 272);
  const PanelInput input = PanelWith(PanelContent::kTrackStatistics);
  const QImage image = Paint(panel, area, input, theme);
  const std::optional<QPoint> previous =
      FindHit(panel, area, input, theme, PanelHit::kPreviousPage);
  ASSERT_TRUE(previous);
  int buttonsTop = previous->y();
  while (panel.HitTest(area, {previous->x(), buttonsTop - 1}, input, theme) ==
         PanelHit::kPreviousPage) {
    --buttonsTop;
  }
  const std::vector<int> lines = InkLines(
      image, QRect(QPoint(8, panel.TabStripHeight(theme) + 2), QPoint(231, buttonsTop - 1)));
  ASSERT_GE(lines.size(), 2u);  // a label and its figure
  EXPECT_GE(*std::max_element(lines.begin(), lines.end()), 4 * 96 / 25);
}

TEST(RouteGuidanceViewTest, FiguresGrowWithTheView) {
  const GuidanceViewInput input =
      GuidanceInput(GuidanceTarget::ForWaypoint(RouteEntries()[1]), 0, false);
  const Theme theme(false, 1);
  auto valueHeight = [&](const QRect& area) {
    RouteGuidanceView view;
    const QImage image = Paint(view, area, input, theme);
    // The first line of ink is the labels', the second the values'.
    const std::vector<int> lines = InkLines(image, QRect(0, 0, area.width(), area.height() / 3));
    return lines.size() >= 2 ? lines[1] : 0;
  };
  const int small = valueHeight(QRect(0, 0, 480, 480));
  EXPECT_GT(small, 10);
  EXPECT_GT(valueHeight(QRect(0, 0, 1460, 1080)), small * 3 / 2);
}

TEST(DataPanelTest, SpeedSignOnlyAtTheLimitAndInTheOffPhase) {
  struct Case {
    double knots;
    int limit;
    bool blink;
    bool shown;
  };
  const Case cases[] = {
      {60.0, 60, false, true}, {60.0, 60, true, false}, {59.99, 60, false, false},
      {75.0, 60, false, true}, {75.0, 60, true, false}, {75.0, kNoSpeedLimit, false, false},
  };
  const DataPanel panel;
  for (const auto& [area, scale] : {std::pair{kSmallPanel, 1}, std::pair{kLargePanel, 2}}) {
    const Theme theme(false, scale);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.knots);
      PanelInput input = PanelWith(PanelContent::kTrackStatistics);
      input.summary.currentSpeed = c.knots;
      input.speedLimit = c.limit;
      input.blink = c.blink;
      const QRect sign = panel.SpeedSignRect(area, input, theme);
      EXPECT_EQ(!sign.isEmpty(), c.shown) << "blink " << c.blink << " limit " << c.limit;
      if (!c.shown) continue;
      EXPECT_TRUE(area.contains(sign));
      // The sign is painted where it says: its face differs from the same panel in the
      // sign's on phase.
      PanelInput hidden = input;
      hidden.blink = true;
      DataPanel view;
      const QImage on = Paint(view, area, input, theme);
      const QImage off = Paint(view, area, hidden, theme);
      EXPECT_NE(on.copy(sign), off.copy(sign));
    }
  }
  // With no panel chosen there is no panel to warn on.
  PanelInput none = PanelWith(PanelContent::kNotSelected);
  none.summary.currentSpeed = 80.0;
  none.speedLimit = 60;
  EXPECT_TRUE(panel.SpeedSignRect(kSmallPanel, none, Theme(false, 1)).isEmpty());
}

int Lightness(const QImage& image, QPoint at) {
  return QColor(image.pixel(at)).lightness();
}

TEST(DataPanelTest, NightPanelIsDarkAndDayPanelLight) {
  DataPanel panel;
  const PanelInput input = PanelWith(PanelContent::kTrackStatistics);
  // Inside the left margin, half way down: nothing but the panel's ground.
  const QPoint ground(kSmallPanel.left() + 2, kSmallPanel.center().y());
  EXPECT_LT(Lightness(Paint(panel, kSmallPanel, input, Theme(true, 1)), ground), 40);
  EXPECT_GT(Lightness(Paint(panel, kSmallPanel, input, Theme(false, 1)), ground), 200);
}

TEST(DataPanelTest, ActiveRecordingBlinksTheRecordTab) {
  DataPanel panel;
  const Theme theme(false, 1);
  PanelInput input = PanelWith(PanelContent::kTrackStatistics);
  input.sourceActive = true;
  // Near the inner top right corner of each tab, clear of its caption.
  const int third = kSmallPanel.width() / 3;
  const QPoint recordTab(third - 5, 4);
  const QPoint statisticsTab(kSmallPanel.right() - 5, 4);
  const QColor accent = theme.Colors().accent;
  const QColor ground = theme.Colors().panelBackground;
  // The recording tab lights in its own colour, never in the selected tab's: one tab
  // looks selected at any moment.
  const QColor onAir = theme.Colors().warning;
  for (const bool blink : {false, true}) {
    input.blink = blink;
    const QImage image = Paint(panel, kSmallPanel, input, theme);
    EXPECT_EQ(QColor(image.pixel(recordTab)), blink ? onAir : ground) << blink;
    EXPECT_EQ(QColor(image.pixel(statisticsTab)), accent) << blink;
  }
}

}  // namespace
}  // namespace orv::ui
