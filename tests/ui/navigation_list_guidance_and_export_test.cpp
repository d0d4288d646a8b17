// Go To, Go Along and Play from the lists, and a route sent to the receiver
// or saved as a file of its own.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <memory>
#include <string>
#include <vector>

#include "navigation_lists_fixture.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/route_waypoints_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"

namespace orv::ui {
namespace {

// Go To and Go Along: the first use sets the target, shows guidance and
// closes the list; the second on the same entry clears the target.
TEST_F(NavigationListsTest, GoToAndGoAlongToggleTheTargetAndShowGuidance) {
  // The route uses both waypoints, and the file is saved now so its exact bytes can be compared
  // after both commands have set and then cleared their targets.
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}});
  AddRoute("R", {"A", "B"});
  ASSERT_TRUE(app_.databaseFile().Save());
  const std::string before = test::ReadWholeFile(folder_ / "NaviStor7.ovr");

  // Each case pairs a list command with the kind of target it sets and the setting that must
  // record row 0 as last used.
  struct Case {
    const char* action;
    TargetKind kind;
    SettingId lastUsed;
  };
  const Case cases[] = {{"action_Go_To", TargetKind::kWaypoint, SettingId::kWaypointLastUsedIndex},
                        {"action_Go_Along", TargetKind::kRoute, SettingId::kRouteLastUsedIndex}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    int shown = 0;
    NavigationListHooks hooks;
    hooks.showGuidance = [&] { ++shown; };
    // A new window is built for each use because the first command hides the window and finishes
    // it with kGuidanceShownResult; the second use needs an open window on the same row.
    const auto open = [&]() -> std::unique_ptr<CNavigationListWindow> {
      if (c.kind == TargetKind::kWaypoint)
        return std::make_unique<CWaypointListDlg>(app_, hooks, 1);
      return std::make_unique<CRouteListDlg>(app_, hooks, 1);
    };
    std::unique_ptr<CNavigationListWindow> window = open();
    window->show();
    window->SelectRow(0);
    Trigger(*window, c.action);
    EXPECT_EQ(Db().Target(), (ActiveTarget{c.kind, 0}));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), kGuidanceShownResult);
    EXPECT_EQ(app_.settings().StoredDword(c.lastUsed), 0u);
    // Go Along starts the route at its first entry, index 0.
    if (c.kind == TargetKind::kRoute) {
      EXPECT_EQ(Db().RouteAt(0)->CurrentWaypointIndex(), 0);
    }

    // Assigning destroys the first window. The same command on the same row now clears the target,
    // and shown stays 1 because clearing brings up no guidance.
    window = open();
    window->SelectRow(0);
    Trigger(*window, c.action);
    EXPECT_EQ(Db().Target().kind, TargetKind::kNone);
    EXPECT_EQ(shown, 1);
  }
  // Guidance is no content: the file stays as it was.
  EXPECT_TRUE(Db().IsSaved());
  ASSERT_TRUE(app_.databaseFile().Save());
  EXPECT_EQ(test::ReadWholeFile(folder_ / "NaviStor7.ovr"), before);
}

// GoAlong(0) makes route 0 the target; CurrentRouteForWindow opens the Route Waypoints window on
// that route with row 0 selected.
TEST_F(NavigationListsTest, GoToOnTheFollowedRouteMovesItsCurrentWaypoint) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}});
  AddRoute("R", {"A", "B", "C"});
  Db().GoAlong(0);
  int shown = 0;
  NavigationListHooks hooks;
  hooks.showGuidance = [&] { ++shown; };
  CRouteWaypointsDlg window(app_, hooks, CurrentRouteForWindow(Db()), 1);
  EXPECT_EQ(window.SelectedRow(), 0);
  window.SelectRow(2);
  // Go To on an entry of the followed route keeps the route as the target and moves its current
  // waypoint to the chosen row, 2 here, instead of targeting waypoint C alone.
  Trigger(window, "action_Go_To");
  EXPECT_EQ(Db().Target(), (ActiveTarget{TargetKind::kRoute, 0}));
  EXPECT_EQ(Db().RouteAt(0)->CurrentWaypointIndex(), 2);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(window.result(), kGuidanceShownResult);
  EXPECT_EQ(Saved().routes.at("R"), (Names{"A", "B", "C"}));
}

// Play needs both hooks.destinationActive and a waypoint target; the window reevaluates this when
// its command menu is about to show, so each check emits aboutToShow first.
TEST_F(NavigationListsTest, PlayFollowsTheDestinationAndAWaypointTarget) {
  AddWaypoints({{"A", At(1, 1)}});
  bool destination = false;
  bool playing = false;
  std::vector<bool> calls;
  NavigationListHooks hooks;
  hooks.destinationActive = [&] { return destination; };
  hooks.playing = [&] { return playing; };
  // The hook logs each requested state and feeds it back through hooks.playing, so the action's
  // checked state follows what was asked.
  hooks.play = [&](bool on) {
    calls.push_back(on);
    playing = on;
  };
  CWaypointListDlg list(app_, hooks, 1);
  QAction* play = Command(list, "action_Play");
  const auto menuShown = [&] { emit list.CommandMenu()->aboutToShow(); };

  menuShown();
  EXPECT_FALSE(play->isEnabled());  // no destination
  destination = true;
  menuShown();
  EXPECT_FALSE(play->isEnabled());  // no waypoint target
  Db().GoTo(0);
  menuShown();
  ASSERT_TRUE(play->isEnabled());
  EXPECT_FALSE(play->isChecked());
  play->trigger();
  EXPECT_TRUE(play->isChecked());
  play->trigger();
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  EXPECT_FALSE(play->isChecked());
  EXPECT_TRUE(Saved().waypoints == Names{"A"});
}

TEST_F(NavigationListsTest, UploadReportsATimeOutAndNeedsADestination) {
  AddWaypoints({{"A", At(1, 1)}});
  AddRoute("Q", {"A"});
  AddRoute("R", {"A"});
  bool destination = false;
  std::vector<int> uploaded;
  NavigationListHooks hooks;
  hooks.destinationActive = [&] { return destination; };
  hooks.upload = [&](int route) {
    uploaded.push_back(route);
    return uploaded.size() == 1;  // the second one times out
  };
  CRouteListDlg list(app_, hooks, 1);
  // Two routes, so selecting row 1 shows that the hook receives the selected index rather than a
  // default of 0.
  list.SelectRow(1);
  EXPECT_FALSE(Command(list, "action_Upload_(NMEA)")->isEnabled());
  destination = true;
  emit list.CommandMenu()->aboutToShow();
  Trigger(list, "action_Upload_(NMEA)");
  // A successful upload prompts nothing; the failed second one raises the error.
  EXPECT_TRUE(prompter_.Asked().empty());
  Trigger(list, "action_Upload_(NMEA)");
  EXPECT_EQ(uploaded, (std::vector<int>{1, 1}));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text, "Upload of a Route failed with time-out");
  EXPECT_EQ(prompter_.Asked()[0].caption, "Irreparable Error");
  // The uploaded route, row 1, is stored as last used even though its second upload failed.
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kRouteLastUsedIndex), 1u);
  EXPECT_EQ(Saved().routes.size(), 2u);
}

TEST_F(NavigationListsTest, SaveNmeaWritesTheRouteFileChosenInTheSaveRouteDialog) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"Unused", At(5, 5)}});
  // The route repeats B and leaves Unused out, so the export shows one WPL per route entry in
  // route order, duplicates included, and none for a waypoint outside the route.
  AddRoute("R", {"B", "A", "B"});
  CRouteListDlg list(app_, {}, 1);
  list.SelectRow(0);
  const fs::path target = folder_ / "exported.txt";
  // WithModal answers the Save Route file dialog with the chosen path; it returns false, failing
  // the assertion, if the command opened no modal dialog.
  ASSERT_TRUE(WithModal(
      [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle().toStdString(), "Save Route");
        EXPECT_EQ(files->nameFilters(), QStringList{QStringLiteral("NMEA-0183 Files (*.txt)")});
        files->selectFile(QString::fromStdString(target.string()));
        dialog.accept();
      },
      [&] { Trigger(list, "action_Save_(NMEA)"); }));
  const SavedFile exported = ParseSaved(test::ReadWholeFile(target));
  EXPECT_EQ(exported.waypoints, (Names{"B", "A", "B"}));
  EXPECT_EQ(exported.routes.at("R"), (Names{"B", "A", "B"}));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  // The one prompt is the confirmation naming the whole path of the written file.
  EXPECT_EQ(prompter_.Asked()[0].text, "The file '" + target.string() +
                                           "' was successfully saved. Please! Use the File "
                                           "Explorer to copy or move the file.");
  // The database itself is untouched by the export.
  EXPECT_EQ(Saved().waypoints, (Names{"A", "B", "Unused"}));
}

}  // namespace
}  // namespace orv::ui
