// New, Edit, Rename and Delete in the waypoint and route lists, and the
// route's own window with its legs and its editing commands.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <charconv>
#include <string>
#include <vector>

#include "navigation_lists_fixture.h"
#include "ui/dialogs/nav/coordinate_pair.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/route_waypoints_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"

namespace orv::ui {
namespace {

// With the start number at 41, the new waypoint dialog proposes WPL_0041, and storing a waypoint
// moves the counter to 42.
TEST_F(NavigationListsTest, NewWaypointStoresItWithTheNumberedNameAndTheChosenStyle) {
  app_.settings().WriteDword(SettingId::kWaypointsStartNumber, 41);
  CWaypointListDlg list(app_, {}, 1);
  EXPECT_EQ(list.StatusText().toStdString(), "There are not Waypoints");
  // With no waypoints, Go To and Delete have nothing to act on and are disabled.
  EXPECT_FALSE(Command(list, "action_Go_To")->isEnabled());
  EXPECT_FALSE(Command(list, "action_Delete")->isEnabled());

  bool stayedOpenWithoutName = false;
  ASSERT_TRUE(WithModal(
      [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "New Waypoint");
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        auto* coordinates = dialog.findChild<CCoordinatePair*>(QStringLiteral("coordinates"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(coordinates, nullptr);
        EXPECT_EQ(name->text().toStdString(), "WPL_0041");
        name->clear();
        dialog.accept();
        // accept with an empty name must leave the dialog open. result() differs from Accepted
        // only if the dialog refused to close, and the second accept then stores the waypoint.
        stayedOpenWithoutName = dialog.result() != QDialog::Accepted;
        name->setText(QStringLiteral("Harbour"));
        // The saved position is checked below: 48.5 degrees is 48 degrees 30 minutes, giving
        // 4830.0000,N, and -11.25 is 11 degrees 15 minutes west, giving 01115.0000,W.
        coordinates->SetPosition(At(48.5, -11.25));
        coordinates->SetStyle(CoordinateStyle::kDecimalDegrees);
        dialog.accept();
      },
      [&] { Trigger(list, "action_New"); }));
  EXPECT_TRUE(stayedOpenWithoutName);

  ASSERT_EQ(DbWaypoints(), Names{"Harbour"});
  QTableView& table = Table(list, "waypointTable");
  EXPECT_EQ(Cell(table, 0, 0), "Harbour");
  // Column 3 shows the waypoint's source, self-created for one made in this dialog.
  EXPECT_EQ(Cell(table, 0, 3), "self-created");
  // The new waypoint becomes the selection and the last used waypoint, and the empty-list message
  // goes away.
  EXPECT_EQ(list.SelectedRow(), 0);
  EXPECT_TRUE(list.StatusText().isEmpty());
  EXPECT_EQ(Db().LastUsedWaypoint(), 0);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointsStartNumber), 42u);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kCoordinateStyles), 2u);
  EXPECT_EQ(Saved().wpl["Harbour"], "4830.0000,N,01115.0000,W");
}

// Edit... to the name of another waypoint: Yes lets the other take the
// position and the routes' entries; No changes nothing.
TEST_F(NavigationListsTest, EditToATakenNameAsksBeforeReplacing) {
  struct Case {
    PromptAnswer answer;
    Names waypoints;
    Names route;
    std::string positionOfB;
  };
  // Yes: A, moved to 3,3 and renamed B, replaces the old B, and both of route R's entries then
  // read B. No: both waypoints and the route stay as they were, with B at 2,2.
  const Case cases[] = {
      {PromptAnswer::kYes, {"B"}, {"B", "B"}, "0300.0000,N,00300.0000,E"},
      {PromptAnswer::kNo, {"A", "B"}, {"A", "B"}, "0200.0000,N,00200.0000,E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == PromptAnswer::kYes ? "Yes" : "No");
    // The database is cleared on each pass so both cases start from the same two waypoints and one
    // route.
    Db().Clear();
    AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}});
    AddRoute("R", {"A", "B"});
    CWaypointListDlg list(app_, {}, 1);
    // Row 0 is A, the waypoint being renamed.
    list.SelectRow(0);
    prompter_.Script(c.answer);
    ASSERT_TRUE(WithModal(
        [](QDialog& dialog) {
          dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("B"));
          dialog.findChild<CCoordinatePair*>(QStringLiteral("coordinates"))->SetPosition(At(3, 3));
          dialog.accept();
        },
        [&] { Trigger(list, "action_Edit"); }));
    EXPECT_EQ(AskedTexts().back(), "A waypoint whit the same name 'B' exists already!\n\nReplace?");
    EXPECT_EQ(prompter_.Asked().back().icon, PromptIcon::kExclamation);
    EXPECT_EQ(DbWaypoints(), c.waypoints);
    EXPECT_EQ(list.Model().rowCount(), static_cast<int>(c.waypoints.size()));
    const SavedFile saved = Saved();
    EXPECT_EQ(saved.waypoints, c.waypoints);
    EXPECT_EQ(saved.wpl.at("B"), c.positionOfB);
    EXPECT_EQ(saved.routes.at("R"), c.route);
  }
}

// Renaming R1 to R2 and answering Yes leaves one route, named R2 but holding R1's entries A and B;
// the old R2 with only B is gone.
TEST_F(NavigationListsTest, RenameRouteToATakenNameReplacesTheOtherOnYes) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}});
  AddRoute("R1", {"A", "B"});
  AddRoute("R2", {"B"});
  CRouteListDlg list(app_, {}, 1);
  list.SelectRow(0);
  prompter_.Script(PromptAnswer::kYes);
  ASSERT_TRUE(WithModal(
      [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Rename Route");
        // The rename dialog carries only a name, no coordinate pair.
        EXPECT_EQ(dialog.findChild<CCoordinatePair*>(), nullptr);
        dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("R2"));
        dialog.accept();
      },
      [&] { Trigger(list, "action_Rename"); }));
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{
                              "A route whit the same name 'R2' exists already!\n\nReplace?"});
  QTableView& table = Table(list, "routeTable");
  ASSERT_EQ(table.model()->rowCount(), 1);
  EXPECT_EQ(Cell(table, 0, 0), "R2");
  EXPECT_EQ(list.SelectedRow(), 0);
  const SavedFile saved = Saved();
  EXPECT_EQ(saved.routes.size(), 1u);
  EXPECT_EQ(saved.routes.at("R2"), (Names{"A", "B"}));
}

// C is the last row and appears twice in route R. Deleting it removes both entries, so R keeps
// only A, and the selection falls back from row 2 to row 1.
TEST_F(NavigationListsTest, DeletingAWaypointSelectsItsNeighbourAndEmptiesItsRouteEntries) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}});
  AddRoute("R", {"C", "A", "C"});
  CWaypointListDlg list(app_, {}, 1);
  list.SelectRow(2);
  prompter_.Script(PromptAnswer::kYes);
  Trigger(list, "action_Delete");
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{
                              "Are you sure you want to delete the 'C' waypoint from system?"});
  EXPECT_EQ(prompter_.Asked().back().icon, PromptIcon::kQuestion);
  // The last entry went: the selection moves to the one before it.
  EXPECT_EQ(list.SelectedRow(), 1);
  EXPECT_EQ(Table(list, "waypointTable").model()->rowCount(), 2);
  const SavedFile saved = Saved();
  EXPECT_EQ(saved.waypoints, (Names{"A", "B"}));
  EXPECT_EQ(saved.routes.at("R"), Names{"A"});
}

// Route List Delete: the route question, then whether its waypoints go too.
TEST_F(NavigationListsTest, DeletingARouteAsksAboutItsWaypoints) {
  struct Case {
    std::vector<PromptAnswer> answers;
    size_t questions;
    Names routes;
    Names waypoints;
  };
  // Yes then Yes removes route R and its waypoints A and B, leaving C. Yes then No removes only
  // the route. No asks nothing further and removes nothing.
  const Case cases[] = {
      {{PromptAnswer::kYes, PromptAnswer::kYes}, 2, {"S"}, {"C"}},
      {{PromptAnswer::kYes, PromptAnswer::kNo}, 2, {"S"}, {"A", "B", "C"}},
      {{PromptAnswer::kNo}, 1, {"R", "S"}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    Db().Clear();
    AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}});
    AddRoute("R", {"A", "B"});
    AddRoute("S", {"B", "C"});
    CRouteListDlg list(app_, {}, 1);
    list.SelectRow(0);
    // The prompter keeps every question from earlier passes, so this pass's questions are counted
    // and read from this index onward.
    const size_t before = prompter_.Asked().size();
    for (const PromptAnswer answer : c.answers) prompter_.Script(answer);
    Trigger(list, "action_Delete");
    const std::vector<std::string> asked = AskedTexts();
    ASSERT_EQ(asked.size() - before, c.questions);
    EXPECT_EQ(asked[before], "Are you sure you want to delete the 'R' route from system?");
    if (c.questions == 2) {
      EXPECT_EQ(asked[before + 1],
                "Are the waypoints of the 'R' route final to be deleted from system?");
    }
    EXPECT_EQ(Table(list, "routeTable").model()->rowCount(), static_cast<int>(c.routes.size()));
    // Row 0 stays selected whether R was removed, leaving S in row 0, or kept.
    EXPECT_EQ(list.SelectedRow(), 0);
    const SavedFile saved = Saved();
    Names routes;
    for (const auto& [name, entries] : saved.routes) routes.push_back(name);
    EXPECT_EQ(routes, c.routes);
    EXPECT_EQ(saved.waypoints, c.waypoints);
  }
}

// Route Waypoints Delete: the entry question, then whether the waypoint
// leaves the whole system (every route included).
TEST_F(NavigationListsTest, DeletingARouteEntryAsksTwice) {
  struct Case {
    std::vector<PromptAnswer> answers;
    Names route;
    Names otherRoute;
    Names waypoints;
  };
  // Row 1 is B, which route S also holds. Yes then No drops B from R only. Yes then Yes removes B
  // from the system, emptying S too. No keeps everything.
  const Case cases[] = {
      {{PromptAnswer::kYes, PromptAnswer::kNo}, {"A", "C"}, {"B"}, {"A", "B", "C"}},
      {{PromptAnswer::kYes, PromptAnswer::kYes}, {"A", "C"}, {}, {"A", "C"}},
      {{PromptAnswer::kNo}, {"A", "B", "C"}, {"B"}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    // Encodes the case as answer count times ten plus one when the last answer is Yes: 20, 21 and
    // 10.
    SCOPED_TRACE(c.answers.size() * 10 + (c.answers.back() == PromptAnswer::kYes));
    Db().Clear();
    AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}});
    AddRoute("R", {"A", "B", "C"});
    AddRoute("S", {"B"});
    // The third argument picks the route by its index in the database; 0 is R here.
    CRouteWaypointsDlg window(app_, {}, 0, 1);
    window.SelectRow(1);
    const size_t before = prompter_.Asked().size();
    for (const PromptAnswer answer : c.answers) prompter_.Script(answer);
    Trigger(window, "action_Delete");
    const std::vector<std::string> asked = AskedTexts();
    ASSERT_EQ(asked.size() - before, c.answers.size());
    EXPECT_EQ(asked[before],
              "Are you sure you want to delete the 'B' waypoint from the 'R' route?");
    if (c.answers.size() == 2) {
      EXPECT_EQ(asked[before + 1],
                "Are you sure you want final to delete the 'B' waypoint from system?");
    }
    EXPECT_EQ(Table(window, "routeWaypointTable").model()->rowCount(),
              static_cast<int>(c.route.size()));
    // Row 1 stays selected: it now holds C after a deletion, or still holds B.
    EXPECT_EQ(window.SelectedRow(), 1);
    const SavedFile saved = Saved();
    EXPECT_EQ(saved.routes.at("R"), c.route);
    EXPECT_EQ(saved.routes.at("S"), c.otherRoute);
    EXPECT_EQ(saved.waypoints, c.waypoints);
  }
}

TEST_F(NavigationListsTest, RouteWaypointsShowsTheLegsInTheUsersUnit) {
  app_.settings().WriteDword(SettingId::kDistanceUnits, 1);  // kilometres
  // A and A2 share one point, and B is one degree of longitude east of them on the equator. Gone
  // is never created, and the route Empty has no entries.
  AddWaypoints({{"A", At(0, 0)}, {"A2", At(0, 0)}, {"B", At(0, 1)}});
  AddRoute("R", {"A", "A2", "B", "Gone"});
  AddRoute("Empty", {});
  CRouteWaypointsDlg window(app_, {}, 0, 1);
  EXPECT_EQ(Label(window, "titleLabel"), "Waypoints of 'R' route");
  // The label is built from the route's first and last entry names, even when the last waypoint
  // does not exist.
  EXPECT_EQ(Label(window, "beginToEndLabel"), "A to Gone");
  const std::string total = Label(window, "totalDistanceLabel");
  ASSERT_EQ(total.rfind("Total Distance: ", 0), 0u);
  // Skips the sixteen characters of the "Total Distance: " prefix.
  const std::string totalText = total.substr(16);
  // One degree of longitude on the equator: 111.32 km.
  // Read in the C way whatever the test's locale: the text never follows it.
  double totalKm = 0.0;
  std::from_chars(totalText.data(), totalText.data() + totalText.size(), totalKm);
  EXPECT_NEAR(totalKm, 111.32, 0.01);
  EXPECT_EQ(totalText.substr(totalText.size() - 2), "km");

  QTableView& table = Table(window, "routeWaypointTable");
  ASSERT_EQ(table.model()->rowCount(), 4);
  const std::vector<std::string> headers = {
      "Number",       "Waypoint name",           "Desired Track of Leg",
      "Leg Distance", "Distance from the Begin", "Distance to the End"};
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(table.model()->headerData(column, Qt::Horizontal).toString().toStdString(),
              headers[static_cast<size_t>(column)]);
  }
  // Row 0: no leg, but the whole way to the end.
  EXPECT_EQ(Cell(table, 0, 0), "1");
  EXPECT_EQ(Cell(table, 0, 2), "");
  EXPECT_EQ(Cell(table, 0, 3), "");
  // Row 0's distance to the end and row 2's distance from the begin both equal the total, so the
  // leg to the missing Gone adds nothing.
  EXPECT_EQ(Cell(table, 0, 5), totalText);
  // Two waypoints at one place: no direction, no distance.
  EXPECT_EQ(Cell(table, 1, 2), "Unknown");
  EXPECT_EQ(Cell(table, 1, 3), "0.000km");
  // From A2 to B runs due east along the equator, giving 90.00 degrees.
  EXPECT_EQ(Cell(table, 2, 2), "90.00°");
  EXPECT_EQ(Cell(table, 2, 4), totalText);
  // A leg to a waypoint that is not there stays empty.
  EXPECT_EQ(Cell(table, 3, 1), "Gone");
  EXPECT_EQ(Cell(table, 3, 3), "");
  // Nothing to edit or head for where the waypoint is missing.
  window.SelectRow(3);
  EXPECT_FALSE(Command(window, "action_Edit")->isEnabled());
  EXPECT_FALSE(Command(window, "action_Go_To")->isEnabled());
  // A missing entry can still be removed from the route.
  EXPECT_TRUE(Command(window, "action_Delete")->isEnabled());

  // Index 1 is the route Empty, which reports that it has no waypoints and falls back to a generic
  // begin-to-end label.
  CRouteWaypointsDlg empty(app_, {}, 1, 1);
  EXPECT_EQ(empty.StatusText().toStdString(), "The route 'Empty' does not have wps");
  EXPECT_EQ(Label(empty, "beginToEndLabel"), "Begin to End");
}

// Up, Down, Invert, Add... and Description... on one route, each kept in the
// database file and the selection following the entry moved.
TEST_F(NavigationListsTest, RouteEditingCommandsChangeTheRouteAndItsFile) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}, {"D", At(4, 4)}});
  AddRoute("Other", {});
  AddRoute("R", {"A", "B", "C"});
  // Index 1 is R, because Other was added first; the window opens with row 0 selected, where Up
  // has nowhere to go.
  CRouteWaypointsDlg window(app_, {}, 1, 1);
  ASSERT_EQ(window.SelectedRow(), 0);
  EXPECT_FALSE(Command(window, "action_Up")->isEnabled());

  // Down swaps A with B and the selection follows A to row 1; Up undoes that.
  Trigger(window, "action_Down");
  EXPECT_EQ(DbRoute("R"), (Names{"B", "A", "C"}));
  EXPECT_EQ(window.SelectedRow(), 1);
  Trigger(window, "action_Up");
  EXPECT_EQ(DbRoute("R"), (Names{"A", "B", "C"}));
  EXPECT_EQ(window.SelectedRow(), 0);
  // Invert reverses the route, and the selected A moves from row 0 to row 2, the last row, where
  // Down is disabled.
  Trigger(window, "action_Invert");
  EXPECT_EQ(DbRoute("R"), (Names{"C", "B", "A"}));
  EXPECT_EQ(window.SelectedRow(), 2);
  EXPECT_FALSE(Command(window, "action_Down")->isEnabled());

  ASSERT_TRUE(WithModal(
      [](QDialog& picker) {
        EXPECT_EQ(picker.windowTitle().toStdString(), "Add to the 'R' route");
        // Row 3 of the picker is D, the fourth waypoint in database order; it is appended to the
        // route and becomes the selection.
        Table(picker, "waypointTable").selectRow(3);  // D
        picker.accept();
      },
      [&] { Trigger(window, "action_Add"); }));
  EXPECT_EQ(DbRoute("R"), (Names{"C", "B", "A", "D"}));
  EXPECT_EQ(window.SelectedRow(), 3);
  EXPECT_EQ(Label(window, "beginToEndLabel"), "C to D");

  window.SelectRow(0);
  ASSERT_TRUE(WithModal(
      [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Waypoint 'C'");
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("descriptionEdit"))
            ->setPlainText(QStringLiteral("north pier, red light"));
        dialog.accept();
      },
      [&] { Trigger(window, "action_Description"); }));
  // Editing a waypoint's description from the route window records R, index 1, as the last used
  // route.
  EXPECT_EQ(Db().LastUsedRoute(), 1);

  const SavedFile saved = Saved();
  EXPECT_EQ(saved.routes.at("R"), (Names{"C", "B", "A", "D"}));
  EXPECT_EQ(saved.types.at("R"), "C");
  // The comma typed in the description is stored as a semicolon in the file.
  EXPECT_EQ(saved.wpd.at("C"), "north pier; red light");
  // None of these editing commands ask a question.
  EXPECT_TRUE(AskedTexts().empty());
}

}  // namespace
}  // namespace orv::ui
