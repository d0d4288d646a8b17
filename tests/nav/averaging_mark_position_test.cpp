/*
 * Tests MarkPositionSession and MarkManOverboard against a real NavigationDatabase, with a
 * ScriptedPrompter answering its questions and a MemorySettingsStore holding its start numbers and
 * flags. A session is fed positions through Update, which fills in the name and an empty source
 * route on the first known fix and collects averaging samples. Store or Cancel then ends it, and
 * each test checks which routes, waypoints and settings remain afterwards. The man overboard tests
 * check the waypoint it appends, the replace question and the active target it sets.
 */
#include <gtest/gtest.h>

#include "nav/mark_position.h"
#include "nav/navigation_database.h"
#include "nav/navigation_setting_keys.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"

namespace orv {
namespace {

constexpr const char* kPort = "/dev/ttyUSB0";
constexpr const char* kMarkTime = "Mon, Dec 07, 2026 - 03:35:50";
const GeoPoint kSpot{47.5, 8.25};

// Moves a point north only, at 111200 metres per degree of latitude; 100 metres adds about
// 0.000899 degrees, and the longitude stays as it is.
GeoPoint MetresNorth(const GeoPoint& from, double metres) {
  return {from.latitude + metres / 111200.0, from.longitude};
}

// The database reads its questions from prompter_ and its start numbers from settings_, and each
// test hands the same settings_ to its session, so the fixture can read back whatever either one
// wrote.
class MarkPositionTest : public ::testing::Test {
 protected:
  // With waypoint start 7 and route start 3, the names the tests expect are "WPL_0007" and
  // "RTE_0003".
  void SetUp() override {
    database_.SetPrompter(&prompter_);
    database_.SetSettings(&settings_);
    SetStartNumber(kWaypointNamingKey, 7);
    SetStartNumber(kRouteNamingKey, 3);
  }
  void SetStartNumber(std::string_view key, std::uint32_t number) {
    settings_.WriteDword(SettingsHive::kCurrentUser, key, kStartNumberValue, number);
  }
  std::optional<std::uint32_t> Read(std::string_view key, std::string_view name) {
    return settings_.ReadDword(SettingsHive::kCurrentUser, key, name);
  }
  // Setting the place to store to kPort makes the route count as one that already stores to the
  // session's source.
  void AddRoute(const char* name, const char* place) {
    Route route(name, {});
    route.SetPlaceToStore(place);
    ASSERT_TRUE(database_.AppendRoute(route));
  }

  NavigationDatabase database_;
  ScriptedPrompter prompter_;
  MemorySettingsStore settings_;
};

// An unknown position neither enables storing nor creates a route. The first known fix creates an
// empty source route that stores to the port and moves the route start number from 3 to 4. Losing
// and regaining the fix must not create a second route.
TEST_F(MarkPositionTest, FirstKnownPositionFillsNameAndSourceRoute) {
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(std::nullopt);
  EXPECT_FALSE(session.CanStore());
  EXPECT_EQ(database_.RouteCount(), 0);

  session.Update(kSpot);
  EXPECT_TRUE(session.CanStore());
  EXPECT_EQ(session.Name(), "WPL_0007");
  EXPECT_EQ(session.SourceRouteName(), "RTE_0003");
  const auto route = database_.RouteAt(database_.FindRoute("RTE_0003"));
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->PlaceToStore(), kPort);
  EXPECT_EQ(route->Size(), 0u);
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 4u);

  session.Update(std::nullopt);
  EXPECT_FALSE(session.CanStore()) << "OK is disabled again while the position is unknown";
  session.Update(kSpot);
  EXPECT_EQ(database_.RouteCount(), 1) << "filled only once";
}

// A route that already stores to the same port takes the place of the source route, so no route is
// made and the route start number stays at 3.
TEST_F(MarkPositionTest, NoSourceRouteWhenOneAlreadyStoresToTheSource) {
  AddRoute("Mine", kPort);
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(kSpot);
  EXPECT_EQ(session.SourceRouteName(), "");
  EXPECT_EQ(database_.RouteCount(), 1);
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 3u);
}

// The 2 metre step is too small to count as a new sample. Storing with no route selected deletes
// the unused source route and rewinds the route start to 3, while the waypoint start moves on from
// 7 to 8. The description is the mark time with its commas turned into semicolons.
TEST_F(MarkPositionTest, OkWithoutRouteLeavesNoEmptySourceRoute) {
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(kSpot);
  session.Update(MetresNorth(kSpot, 2.0));  // standing still: not sampled
  ASSERT_EQ(session.Samples().size(), 1u);
  ASSERT_TRUE(session.Store(kMarkTime));

  EXPECT_EQ(database_.RouteCount(), 0);
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 3u);
  EXPECT_EQ(Read(kWaypointNamingKey, kStartNumberValue), 8u);
  const int index = database_.FindWaypoint("WPL_0007");
  ASSERT_GE(index, 0);
  const auto waypoint = database_.WaypointAt(index);
  EXPECT_EQ(waypoint->Description(), "Mon; Dec 07; 2026 - 03:35:50");
  EXPECT_EQ(waypoint->PlaceToStore(), kPort);
  EXPECT_NEAR(waypoint->Position().LatitudeDegrees(), kSpot.latitude, 1e-9);
  EXPECT_NEAR(waypoint->Position().LongitudeDegrees(), kSpot.longitude, 1e-9);
  EXPECT_EQ(Read(kGeneralSettingsKey, kWaypointLastUsedValue), static_cast<std::uint32_t>(index));
  EXPECT_EQ(Read(kGeneralSettingsKey, kAveragingValue), 1u);
}

// Cancel undoes the first fix: the empty source route goes, and both start numbers return to 3 and
// 7.
TEST_F(MarkPositionTest, CancelLeavesNoEmptySourceRouteEither) {
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(kSpot);
  ASSERT_EQ(database_.RouteCount(), 1);
  session.Cancel();
  EXPECT_EQ(database_.RouteCount(), 0);
  EXPECT_EQ(database_.WaypointCount(), 0);
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 3u);
  EXPECT_EQ(Read(kWaypointNamingKey, kStartNumberValue), 7u);
}

// Choosing the source route as the destination keeps it, so the route start number stays at 4.
TEST_F(MarkPositionTest, AddedToTheSourceRouteKeepsIt) {
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(kSpot);
  session.SelectRoute(database_.FindRoute("RTE_0003"));
  ASSERT_TRUE(session.Store(kMarkTime));
  const int route_index = database_.FindRoute("RTE_0003");
  const auto route = database_.RouteAt(route_index);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->WaypointNames(), (std::vector<std::string>{"WPL_0007"}));
  EXPECT_EQ(database_.LastUsedRoute(), route_index);
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 4u);
}

// "Trip" is at index 0 and the source route at index 1. Adding the waypoint to index 0 deletes the
// unused source route and rewinds the route start number.
TEST_F(MarkPositionTest, AddedToAnotherRouteDropsTheEmptySourceRoute) {
  AddRoute("Trip", "self-created");
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(kSpot);
  ASSERT_EQ(database_.RouteCount(), 2);
  session.SelectRoute(0);
  ASSERT_TRUE(session.Store(kMarkTime));
  EXPECT_EQ(database_.RouteCount(), 1);
  EXPECT_EQ(database_.RouteAt(0)->WaypointNames(), (std::vector<std::string>{"WPL_0007"}));
  EXPECT_EQ(database_.LastUsedRoute(), 0);
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 3u);
}

// 9999 is the highest start number: creating RTE_9999 moves the route start on to 0, and dropping
// that route at Store turns it back to 9999. Storing WPL_9999 moves the waypoint start from 9999
// to 0.
TEST_F(MarkPositionTest, StartNumbersWrapAtBothEnds) {
  SetStartNumber(kRouteNamingKey, 9999);
  SetStartNumber(kWaypointNamingKey, 9999);
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(kSpot);
  EXPECT_EQ(session.SourceRouteName(), "RTE_9999");
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 0u);
  ASSERT_TRUE(session.Store(kMarkTime));
  EXPECT_EQ(Read(kRouteNamingKey, kStartNumberValue), 9999u);
  EXPECT_EQ(Read(kWaypointNamingKey, kStartNumberValue), 0u);
}

// The samples lie 0, 100 and 400 metres north, and all three are kept as samples. The expected
// stored latitude is that of the 50 metre point.
TEST_F(MarkPositionTest, AveragedPositionIsStored) {
  MarkPositionSession session(database_, &settings_, kPort);
  const GeoPoint a = kSpot;
  const GeoPoint b = MetresNorth(kSpot, 100.0);
  const GeoPoint c = MetresNorth(kSpot, 400.0);
  for (const GeoPoint& p : {a, b, c}) session.Update(p);
  ASSERT_EQ(session.Samples().size(), 3u);
  const auto stored = session.PositionToStore();
  ASSERT_TRUE(stored.has_value());
  // A, B and C average to the midpoint of A and B; C is left out.
  EXPECT_NEAR(stored->latitude, MetresNorth(kSpot, 50.0).latitude, 1e-6);
}

// Answering No leaves averaging on with both samples kept. Yes turns it off and empties the
// samples, after a Yes/No question whose default is button 1.
TEST_F(MarkPositionTest, SwitchingAveragingOffAsksAndDiscardsTheSamples) {
  MarkPositionSession session(database_, &settings_, kPort);
  session.Update(kSpot);
  session.Update(MetresNorth(kSpot, 100.0));
  ASSERT_EQ(session.Samples().size(), 2u);

  prompter_.Script(PromptAnswer::kNo);
  session.ToggleAveraging(&prompter_);
  EXPECT_TRUE(session.IsAveraging());
  EXPECT_EQ(session.Samples().size(), 2u);

  prompter_.Script(PromptAnswer::kYes);
  session.ToggleAveraging(&prompter_);
  EXPECT_FALSE(session.IsAveraging());
  EXPECT_TRUE(session.Samples().empty());
  const auto asked = prompter_.Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text, kAveragingQuestion);
  EXPECT_EQ(asked[1].caption, "Question");
  EXPECT_EQ(asked[1].icon, PromptIcon::kQuestion);
  EXPECT_EQ(asked[1].buttons, PromptButtons::kYesNo);
  EXPECT_EQ(asked[1].defaultButton, 1);

  // Off: the current position is stored, and nothing is sampled.
  session.Update(MetresNorth(kSpot, 300.0));
  EXPECT_TRUE(session.Samples().empty());
  EXPECT_NEAR(session.PositionToStore()->latitude, MetresNorth(kSpot, 300.0).latitude, 1e-12);

  // Turning averaging back on asks nothing, and the next fix becomes the first sample again.
  session.ToggleAveraging(&prompter_);
  EXPECT_TRUE(session.IsAveraging());
  EXPECT_EQ(prompter_.Asked().size(), 2u) << "switching on asks nothing";
  session.Update(MetresNorth(kSpot, 300.0));
  EXPECT_EQ(session.Samples().size(), 1u) << "sampling starts afresh";

  // Even though the session is cancelled, the averaging flag reads 1, and no waypoint is stored.
  session.ToggleAveraging(&prompter_);  // the script is empty: the default No
  session.Cancel();
  EXPECT_EQ(Read(kGeneralSettingsKey, kAveragingValue), 1u);
  EXPECT_EQ(database_.WaypointCount(), 0);
}

// A stored averaging flag of 0 starts the session with averaging off. It collects no samples,
// stores the latest position (100 metres north) and leaves the flag at 0.
TEST_F(MarkPositionTest, AveragingFlagIsReadAndWritten) {
  settings_.WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, kAveragingValue, 0);
  MarkPositionSession session(database_, &settings_, kPort);
  EXPECT_FALSE(session.IsAveraging());
  session.Update(kSpot);
  session.Update(MetresNorth(kSpot, 100.0));
  EXPECT_TRUE(session.Samples().empty());
  ASSERT_TRUE(session.Store(kMarkTime));
  const auto stored = database_.WaypointAt(database_.FindWaypoint("WPL_0007"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_NEAR(stored->Position().LatitudeDegrees(), MetresNorth(kSpot, 100.0).latitude, 1e-9)
      << "without averaging the current position is stored";
  EXPECT_EQ(Read(kGeneralSettingsKey, kAveragingValue), 0u);
  EXPECT_FALSE(session.Store(kMarkTime)) << "a closed session stores nothing more";
}

TEST_F(MarkPositionTest, ManOverboardTargetsTheMark) {
  // Nothing is marked when the second argument is false or the position is unknown.
  EXPECT_FALSE(MarkManOverboard(database_, false, kSpot, kPort, kMarkTime));
  EXPECT_FALSE(MarkManOverboard(database_, true, std::nullopt, kPort, kMarkTime));
  EXPECT_EQ(database_.WaypointCount(), 0);

  // "Home" takes index 0, so the mark goes to index 1, becomes the waypoint target, and is written
  // as the last used waypoint without any question.
  LatLong elsewhere;
  elsewhere.SetDegrees(1.0, 2.0);
  ASSERT_TRUE(database_.AppendWaypoint(Waypoint("Home", elsewhere)));
  ASSERT_TRUE(MarkManOverboard(database_, true, kSpot, kPort, kMarkTime));
  EXPECT_EQ(database_.FindWaypoint("ManOverboard"), 1);
  EXPECT_EQ(database_.Target(), (ActiveTarget{TargetKind::kWaypoint, 1}));
  EXPECT_EQ(Read(kGeneralSettingsKey, kWaypointLastUsedValue), 1u);
  EXPECT_TRUE(prompter_.Asked().empty());

  // A second alarm elsewhere asks before it replaces the first.
  prompter_.Script(PromptAnswer::kYes);
  const GeoPoint later = MetresNorth(kSpot, 500.0);
  ASSERT_TRUE(MarkManOverboard(database_, true, later, kPort, kMarkTime));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text,
            "A waypoint whit the same name 'ManOverboard' exists already!\n\nReplace?");
  EXPECT_EQ(database_.WaypointCount(), 2);
  const int index = database_.FindWaypoint("ManOverboard");
  EXPECT_EQ(database_.Target(), (ActiveTarget{TargetKind::kWaypoint, index}));
  EXPECT_NEAR(database_.WaypointAt(index)->Position().LatitudeDegrees(), later.latitude, 1e-9);

  // Refusing both questions keeps the first mark and changes no target.
  const ActiveTarget before = database_.Target();
  // The script is now empty, so the prompter gives its default No; the call fails and the target
  // from the second alarm stays.
  EXPECT_FALSE(MarkManOverboard(database_, true, kSpot, kPort, kMarkTime));
  EXPECT_EQ(database_.Target(), before);
}

// The route is made the target and moved to its second entry. Marking a man overboard then
// switches the target to the new waypoint at index 1 and clears the route's current waypoint.
TEST_F(MarkPositionTest, ManOverboardLeavesTheRouteBeingFollowed) {
  ASSERT_TRUE(database_.AppendWaypoint(Waypoint("Buoy", LatLong())));
  ASSERT_TRUE(database_.AppendRoute(Route("Trip", {"Buoy", "Buoy"})));
  database_.GoAlong(0);
  ASSERT_TRUE(database_.SelectNextRouteLeg());

  ASSERT_TRUE(MarkManOverboard(database_, true, kSpot, kPort, kMarkTime));
  EXPECT_EQ(database_.Target(), (ActiveTarget{TargetKind::kWaypoint, 1}));
  EXPECT_EQ(database_.RouteAt(0)->CurrentWaypointIndex(), Route::kNoCurrentWaypoint);
}

}  // namespace
}  // namespace orv
