/*
 * Tests MapViewState, which holds a centre, a fractional zoom, a rotation and a follow flag, and
 * converts between geographic and screen points for a given view size. The fixture starts every
 * test centred on kZurich at zoom 14, north-up. The tests set a rotation by switching to
 * heading-up, resuming follow and feeding one fix at cruise speed, as TurnTo does. Follow moves
 * the centre only while following; Pan suspends that until the vehicle leaves the view or
 * ResumeFollow is called. Fit, VisibleWorldRect and MetresPerPixel are checked against
 * TilesCovering, TileAt and GroundResolution from the projection code.
 */
#include "app/map_view_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "nav/geodesy.h"

namespace orv {
namespace {

// At 800 by 600 pixels the middle of the view is (400, 300), which the expectations below use as
// the centre.
constexpr ViewSize kView{800.0, 600.0};
constexpr GeoPoint kZurich{47.3769, 8.5417};
// Fast enough for the course to be used, unlike the 0.2 and 0.9 knots used below as standing
// still.
constexpr double kCruise = 30.0;  // knots

class MapViewStateTest : public testing::Test {
 protected:
  // Every test starts from this state, and copies of state_ taken inside a test start from it too.
  MapViewStateTest() {
    state_.SetCentre(kZurich);
    state_.SetZoom(14.0);
  }

  // Turns the map by following a vehicle that moves along `course` in heading-up.
  void TurnTo(double course) {
    // The orientation is set first and follow is resumed, so this single Follow call both centres
    // the vehicle and turns the map, even after a pan earlier in the test.
    state_.SetOrientation(MapOrientation::kHeadingUp);
    state_.ResumeFollow();
    state_.Follow(kZurich, course, kCruise, kView);
  }

  MapViewState state_;
};

// Checks both axes with one tolerance and reports each axis on its own when it fails.
void ExpectScreenNear(const ScreenPoint& actual, double x, double y, double tolerance) {
  EXPECT_NEAR(actual.x, x, tolerance);
  EXPECT_NEAR(actual.y, y, tolerance);
}

// The round trip must also hold for points outside the view, such as (-50, 700), so neither
// conversion clips to the view.
TEST_F(MapViewStateTest, ScreenAndGeoAreInverseAndTheCentreIsInTheMiddle) {
  for (const double rotation : {0.0, 37.0, 225.0}) {
    SCOPED_TRACE(rotation);
    // Each TurnTo replaces the rotation left by the previous iteration.
    if (rotation != 0.0) TurnTo(rotation);
    const GeoPoint centre = state_.centre();
    ExpectScreenNear(state_.ToScreen(centre, kView), 400.0, 300.0, 1e-6);
    for (const ScreenPoint screen : {ScreenPoint{0, 0}, ScreenPoint{800, 600},
                                     ScreenPoint{123.4, 567.8}, ScreenPoint{-50, 700}}) {
      ExpectScreenNear(state_.ToScreen(state_.ToGeo(screen, kView), kView), screen.x, screen.y,
                       1e-6);
    }
  }
}

// The map turns so that the course points up: a place straight ahead, found with the
// program's own geodesy, lies straight above the vehicle.
TEST_F(MapViewStateTest, HeadingUpPutsTheCourseUp) {
  for (const double course : {0.0, 90.0, 225.0, 300.0}) {
    SCOPED_TRACE(course);
    TurnTo(course);
    // In heading-up the rotation in degrees equals the course.
    EXPECT_DOUBLE_EQ(state_.rotation(), course);
    GeoPoint ahead;
    // A place 0.3 nautical miles ahead along the course; GeoDestination writes its result into the
    // last two arguments.
    GeoDestination(kZurich.latitude, kZurich.longitude, 0.3, course, ahead.latitude,
                   ahead.longitude);
    const ScreenPoint vehicle = state_.ToScreen(kZurich, kView);
    const ScreenPoint there = state_.ToScreen(ahead, kView);
    // Half a pixel of slack, because the geodesic destination and the projected screen position
    // differ slightly.
    EXPECT_NEAR(there.x, vehicle.x, 0.5);
    EXPECT_LT(there.y, vehicle.y - 50.0);  // 0.3 nmi is some 86 px at zoom 14 there
  }
  // North-up undoes the turn.
  state_.SetOrientation(MapOrientation::kNorthUp);
  // North-up sets the rotation back to exactly zero.
  EXPECT_EQ(state_.rotation(), 0.0);
  const ScreenPoint north = state_.ToScreen({kZurich.latitude + 0.01, kZurich.longitude}, kView);
  const ScreenPoint vehicle = state_.ToScreen(kZurich, kView);
  EXPECT_NEAR(north.x, vehicle.x, 1e-6);
  EXPECT_LT(north.y, vehicle.y);
}

// ZoomAbout raises the zoom by log2(factor): 2 is one level in, 0.5 one level out, and 8 three
// levels in. The place under the pointer must stay on the same screen point, with or without
// rotation.
TEST_F(MapViewStateTest, ZoomAboutKeepsThePointerOnItsPlace) {
  const ScreenPoint pointers[] = {{400, 300}, {10, 20}, {790, 590}, {612.5, 133.25}};
  for (const double rotation : {0.0, 37.0}) {
    if (rotation != 0.0) TurnTo(rotation);
    for (const double factor : {2.0, 0.5, 1.37, 8.0}) {
      for (const ScreenPoint& pointer : pointers) {
        SCOPED_TRACE(testing::Message() << "rotation " << rotation << " factor " << factor << " at "
                                        << pointer.x << ", " << pointer.y);
        // Each case works on a copy, so the zoom changes do not add up across cases.
        MapViewState state = state_;
        const GeoPoint held = state.ToGeo(pointer, kView);
        state.ZoomAbout(pointer, kView, factor);
        EXPECT_NEAR(state.zoom(), state_.zoom() + std::log2(factor), 1e-12);
        ExpectScreenNear(state.ToScreen(held, kView), pointer.x, pointer.y, 1e-6);
      }
    }
  }
}

// Factors of 1e6 and 1e-6 are about 20 levels in or out, beyond either limit, so the zoom clamps.
// The pointer is only checked when zooming in.
TEST_F(MapViewStateTest, ZoomStopsAtItsLimitsAndStillHoldsThePointer) {
  const ScreenPoint pointer{700, 100};
  for (const double factor : {1e6, 1e-6}) {
    SCOPED_TRACE(factor);
    MapViewState state = state_;
    const GeoPoint held = state.ToGeo(pointer, kView);
    state.ZoomAbout(pointer, kView, factor);
    EXPECT_EQ(state.zoom(), factor > 1 ? MapViewState::kMaxZoom : MapViewState::kMinZoom);
    if (factor > 1) ExpectScreenNear(state.ToScreen(held, kView), pointer.x, pointer.y, 1e-6);
  }
  // Meaningless factors change nothing.
  for (const double factor : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    // Zero, negative and NaN factors leave both the zoom and the centre untouched.
    MapViewState state = state_;
    state.ZoomAbout(pointer, kView, factor);
    EXPECT_EQ(state.zoom(), state_.zoom());
    EXPECT_EQ(state.centre(), state_.centre());
  }
}

// Pan moves the content by screen pixels in screen axes even when the map is turned: Pan(30, -45)
// moves the place at (250, 400) to (280, 355). Panning also clears following.
TEST_F(MapViewStateTest, PanMovesTheContentAndSuspendsFollow) {
  for (const double rotation : {0.0, 37.0}) {
    SCOPED_TRACE(rotation);
    if (rotation != 0.0) TurnTo(rotation);
    state_.ResumeFollow();
    const GeoPoint place = state_.ToGeo({250, 400}, kView);
    state_.Pan(30.0, -45.0);
    EXPECT_FALSE(state_.following());
    ExpectScreenNear(state_.ToScreen(place, kView), 280.0, 355.0, 1e-6);
  }
}

// After a 100 px pan, fixes that stay in view must not move the map, a fix that leaves the view
// must bring following back, and ResumeFollow must re-centre at once.
TEST_F(MapViewStateTest, FollowWaitsWhilePannedUntilTheVehicleLeavesTheView) {
  state_.ResumeFollow();
  state_.Follow(kZurich, 0.0, kCruise, kView);
  state_.Pan(-100.0, 0.0);
  const GeoPoint panned = state_.centre();

  // Still on screen: the user's view stays.
  GeoPoint moved;
  // 0.05 nautical miles north is about 14 px at this zoom, so the vehicle is still in view after
  // the pan.
  GeoDestination(kZurich.latitude, kZurich.longitude, 0.05, 0.0, moved.latitude, moved.longitude);
  ASSERT_TRUE(state_.IsOnScreen(moved, kView));
  state_.Follow(moved, 0.0, kCruise, kView);
  EXPECT_FALSE(state_.following());
  EXPECT_EQ(state_.centre(), panned);

  // Gone off screen: following takes over again and brings it back.
  GeoPoint far;
  // 5 nautical miles east is over 1400 px at this zoom, well past the 800 px width.
  GeoDestination(kZurich.latitude, kZurich.longitude, 5.0, 90.0, far.latitude, far.longitude);
  ASSERT_FALSE(state_.IsOnScreen(far, kView));
  state_.Follow(far, 90.0, kCruise, kView);
  EXPECT_TRUE(state_.following());
  EXPECT_TRUE(state_.IsOnScreen(far, kView));

  // ResumeFollow brings the vehicle back without waiting for it to leave.
  state_.Pan(0.0, 80.0);
  state_.ResumeFollow();
  state_.Follow(far, 0.0, kCruise, kView);
  // Course 0 in north-up puts the vehicle at the look-ahead spot, 150 px below the centre.
  ExpectScreenNear(state_.ToScreen(far, kView), 400.0, 450.0, 1e-6);
}

// A point one pixel inside an edge counts as on screen, and one two pixels outside does not.
TEST_F(MapViewStateTest, IsOnScreenFollowsTheViewEdges) {
  EXPECT_TRUE(state_.IsOnScreen(state_.ToGeo({1, 1}, kView), kView));
  EXPECT_TRUE(state_.IsOnScreen(state_.ToGeo({799, 599}, kView), kView));
  EXPECT_FALSE(state_.IsOnScreen(state_.ToGeo({-2, 300}, kView), kView));
  EXPECT_FALSE(state_.IsOnScreen(state_.ToGeo({400, 602}, kView), kView));
  EXPECT_FALSE(state_.IsOnScreen(state_.ToGeo({802, 300}, kView), kView));
}

// North-up with look-ahead: the vehicle sits a quarter of the view's height (150 px) behind
// the centre, opposite its course.
TEST_F(MapViewStateTest, LookAheadPutsTheVehicleBehindTheCentre) {
  struct Case {
    double course;
    double x;
    double y;
  };
  // For course 225 (south-west), the vehicle sits 150 px towards the north-east: 150 times cos 45
  // degrees is 106.066, so x goes up and y goes down by that much.
  const Case cases[] = {
      {0.0, 400.0, 450.0},
      {90.0, 250.0, 300.0},
      {225.0, 400.0 + 106.066017, 300.0 - 106.066017},
      {180.0, 400.0, 150.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    state_.ResumeFollow();
    state_.Follow(kZurich, c.course, kCruise, kView);
    EXPECT_EQ(state_.rotation(), 0.0);
    ExpectScreenNear(state_.ToScreen(kZurich, kView), c.x, c.y, 1e-5);
  }
  // Standing still the course is noise: the look-ahead keeps its last direction.
  state_.Follow(kZurich, 0.0, 0.2, kView);
  // The loop left the vehicle at (400, 150) for course 180. A fix at 0.2 knots with course 0 must
  // not move it.
  ExpectScreenNear(state_.ToScreen(kZurich, kView), 400.0, 150.0, 1e-5);
}

// In heading-up the course always points up, so the vehicle sits at (400, 450) whatever the
// course.
TEST_F(MapViewStateTest, HeadingUpPutsTheVehicleBelowTheCentreAndHoldsWhenStopped) {
  for (const double course : {0.0, 90.0, 225.0}) {
    SCOPED_TRACE(course);
    TurnTo(course);
    ExpectScreenNear(state_.ToScreen(kZurich, kView), 400.0, 450.0, 1e-5);
  }
  // Stopped, or with no usable course, the map keeps its rotation.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Speeds of 0 and 0.9 knots count as stopped, and courses of -1, 360 and NaN count as unusable.
  // So only courses in [0, 360) at speeds above 0.9 knots turn the map.
  const struct {
    double course;
    double speed;
  } still[] = {{10.0, 0.0}, {10.0, 0.9}, {-1.0, kCruise}, {360.0, kCruise}, {nan, kCruise}};
  for (const auto& fix : still) {
    SCOPED_TRACE(testing::Message() << fix.course << " deg at " << fix.speed << " kn");
    state_.Follow(kZurich, fix.course, fix.speed, kView);
    // The rotation stays at 225, the last course from the loop above.
    EXPECT_EQ(state_.rotation(), 225.0);
    ExpectScreenNear(state_.ToScreen(kZurich, kView), 400.0, 450.0, 1e-5);
  }
  // Switching to heading-up while standing turns to the last known course at once.
  state_.SetOrientation(MapOrientation::kNorthUp);
  // Returning to heading-up restores the last usable course at once, even though the latest fixes
  // were all still.
  state_.SetOrientation(MapOrientation::kHeadingUp);
  EXPECT_EQ(state_.rotation(), 225.0);
}

// For every box, view size and rotation, all four corners must lie inside the margin, and at least
// one must touch it. The boxes include one that crosses the antimeridian and one that is taller
// than it is wide.
TEST_F(MapViewStateTest, FitContainsEveryCornerOfTheBox) {
  struct Box {
    const char* legend;
    GeoBox box;
  };
  const Box boxes[] = {
      {"a town", {47.30, 8.45, 47.45, 8.62}},
      {"wide", {45.0, -10.0, 47.0, 30.0}},
      {"tall", {-40.0, 10.0, 60.0, 12.0}},
      {"across the antimeridian", {-20.0, 170.0, -10.0, -175.0}},
      {"near the pole", {70.0, 20.0, 84.0, 25.0}},
  };
  const ViewSize views[] = {{800, 600}, {272, 480}};
  constexpr double kMargin = 16.0;
  for (const double rotation : {0.0, 30.0}) {
    for (const ViewSize& view : views) {
      for (const Box& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.legend << " in " << view.width << "x" << view.height
                                        << " turned " << rotation);
        MapViewState state;
        // The rotation comes from a heading-up fix taken before Fit, and Fit must keep it.
        if (rotation != 0.0) {
          state.SetOrientation(MapOrientation::kHeadingUp);
          state.ResumeFollow();
          state.Follow(kZurich, rotation, kCruise, view);
        }
        state.Fit(b.box, view, kMargin);
        EXPECT_EQ(state.rotation(), rotation);
        double nearest_edge = std::numeric_limits<double>::infinity();
        for (const double lat : {b.box.south, b.box.north}) {
          for (const double lon : {b.box.west, b.box.east}) {
            const ScreenPoint at = state.ToScreen({lat, lon}, view);
            EXPECT_GE(at.x, kMargin - 1e-6);
            EXPECT_LE(at.x, view.width - kMargin + 1e-6);
            EXPECT_GE(at.y, kMargin - 1e-6);
            EXPECT_LE(at.y, view.height - kMargin + 1e-6);
            nearest_edge =
                std::min({nearest_edge, at.x, at.y, view.width - at.x, view.height - at.y});
          }
        }
        // And no smaller than it need be: some corner touches the margin.
        EXPECT_NEAR(nearest_edge, kMargin, 1e-6);
      }
    }
  }
}

// A box with no size has no zoom limit of its own, so the zoom clamps to kMaxZoom and the centre
// is the point itself.
TEST_F(MapViewStateTest, FitOfOnePointZoomsAllTheWayIn) {
  MapViewState state;
  state.Fit({kZurich.latitude, kZurich.longitude, kZurich.latitude, kZurich.longitude}, kView,
            10.0);
  EXPECT_EQ(state.zoom(), MapViewState::kMaxZoom);
  EXPECT_NEAR(state.centre().latitude, kZurich.latitude, 1e-9);
  EXPECT_NEAR(state.centre().longitude, kZurich.longitude, 1e-9);
}

TEST_F(MapViewStateTest, AntimeridianIsSeamless) {
  // A point at -179.99 is 0.02 degrees east of this centre, so it must appear just right of the
  // middle, not a world-width away.
  state_.SetCentre({-17.0, 179.99});
  const ScreenPoint east = state_.ToScreen({-17.0, -179.99}, kView);
  const ScreenPoint west = state_.ToScreen({-17.0, 179.98}, kView);
  EXPECT_GT(east.x, 400.0);
  EXPECT_LT(east.x, 800.0);
  EXPECT_LT(west.x, 400.0);
  EXPECT_GT(west.x, 0.0);

  // Panning eastwards over the line keeps the longitude in range.
  state_.Pan(-400.0, 0.0);
  // Pan(-400, 0) moves the content 400 px left and the centre east across the line. The longitude
  // wraps into [-180, 0), and the point moves by exactly 400 px.
  EXPECT_GE(state_.centre().longitude, -180.0);
  EXPECT_LT(state_.centre().longitude, 0.0);
  ExpectScreenNear(state_.ToScreen({-17.0, -179.99}, kView), east.x - 400.0, east.y, 1e-6);
}

// The tiles the view asks for cover every screen corner, turned or not, at the tile zoom
// below the view's fractional zoom and across the antimeridian.
TEST_F(MapViewStateTest, VisibleTilesCoverTheScreen) {
  // The second centre lies just west of the antimeridian, so the view spans it.
  const GeoPoint centres[] = {kZurich, {-17.0, 179.999}};
  for (const double rotation : {0.0, 45.0}) {
    if (rotation != 0.0) TurnTo(rotation);
    for (const GeoPoint& centre : centres) {
      SCOPED_TRACE(testing::Message() << centre.longitude << " turned " << rotation);
      state_.SetCentre(centre);
      // A view at zoom 13.6 is drawn from zoom-13 tiles, each one scaled up.
      state_.SetZoom(13.6);
      const int tile_zoom = 13;
      const TileRange tiles = TilesCovering(state_.VisibleWorldRect(kView, tile_zoom), tile_zoom);
      ASSERT_FALSE(tiles.Empty());
      for (const ScreenPoint corner :
           {ScreenPoint{0, 0}, ScreenPoint{800, 0}, ScreenPoint{0, 600}, ScreenPoint{800, 600}}) {
        const TileXY tile = TileAt(state_.ToGeo(corner, kView), tile_zoom);
        EXPECT_GE(tile.y, tiles.y_first);
        EXPECT_LE(tile.y, tiles.y_last);
        bool column_covered = false;
        for (int x = tiles.x_first; x <= tiles.x_last; ++x) {
          // Near the antimeridian the columns can run below 0 or past 2^13 - 1, so they are
          // compared after WrapTileX.
          column_covered |= WrapTileX(x, tile_zoom) == tile.x;
        }
        EXPECT_TRUE(column_covered) << "column " << tile.x;
      }
      // The rectangle is the screen's own size scaled to the tile zoom, widened by a turn.
      const WorldRect rect = state_.VisibleWorldRect(kView, tile_zoom);
      // About 0.66 world pixels at the tile zoom per screen pixel. The rectangle is the bounding
      // box of the turned 800 by 600 screen: at 45 degrees both sides are 989.9 px before scaling.
      const double scale = std::exp2(13 - 13.6);
      const double c = std::cos(rotation * std::numbers::pi / 180.0);
      const double s = std::sin(rotation * std::numbers::pi / 180.0);
      EXPECT_NEAR(rect.right - rect.left, (800 * c + 600 * s) * scale, 1e-6);
      EXPECT_NEAR(rect.bottom - rect.top, (800 * s + 600 * c) * scale, 1e-6);
    }
  }
}

TEST_F(MapViewStateTest, MetresPerPixelIsTheCentresGroundResolution) {
  state_.SetZoom(15.0);
  EXPECT_DOUBLE_EQ(state_.MetresPerPixel(), GroundResolution(kZurich.latitude, 15.0));
  state_.SetCentre({60.0, 0.0});
  // At latitude 60 the cosine is 0.5, so the resolution is the zoom-0 equator value halved and
  // divided by 2^15 = 32768.
  EXPECT_NEAR(state_.MetresPerPixel(), 156543.03392 / 2.0 / 32768.0, 1e-9);
}

}  // namespace
}  // namespace orv
