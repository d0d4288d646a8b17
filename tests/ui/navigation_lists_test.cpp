/*
 * Drives the waypoint list, route list and route waypoints windows against a real navigation
 * database in a fresh folder. Commands are triggered by their QAction object names, and dialogs
 * and prompts are answered from a script. Each test changes the database through a window, then
 * checks the window's model and selection, the prompt texts ScriptedPrompter recorded, and the
 * database file as Saved() writes it and ParseSaved reads it back. Answers to prompts are queued
 * with Script before the command that asks. WithModal answers a modal dialog from inside that
 * dialog's own event loop.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_model.h"
#include "comm/pty_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/dialogs/nav/coordinate_pair.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/route_waypoints_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"
#include "ui/frame/application.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// What a saved database file holds, read back from its sentences.
struct SavedFile {
  Names waypoints;                           // WPL names in file order
  std::map<std::string, std::string> wpl;    // name -> "lat,N,lon,E"
  std::map<std::string, std::string> wpd;    // name -> description
  std::map<std::string, Names> routes;       // name -> waypoint names
  std::map<std::string, std::string> types;  // name -> "C", "W" or ""
};

// The fields of a sentence before its checksum, empty ones included.
std::vector<std::string> Fields(const std::string& line) {
  // A line without '*' yields no fields and ParseSaved skips it; cutting at '*' also drops the
  // checksum and anything after it on the line.
  const size_t star = line.find('*');
  if (star == std::string::npos) return {};
  // Starting with one empty field makes each comma open the next one, so empty fields survive:
  // "$GPWPL,4830.0000,N,01115.0000,W,Harbour*hh" gives six fields with the name last.
  std::vector<std::string> fields(1);
  for (const char c : line.substr(0, star)) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

SavedFile ParseSaved(const std::string& text) {
  SavedFile saved;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    // Only a WPL of exactly six fields counts; its map entry keeps latitude, hemisphere, longitude
    // and hemisphere joined by commas.
    if (f[0] == "$GPWPL" && f.size() == 6) {
      saved.waypoints.push_back(f[5]);
      saved.wpl[f[5]] = f[1] + "," + f[2] + "," + f[3] + "," + f[4];
    } else if (f[0] == "$POVRWPD" && f.size() == 3) {
      saved.wpd[f[1]] = f[2];
    } else if (f[0] == "$GPRTE" && f.size() >= 5) {
      // A sentence whose sentence-number field is "1" starts the route named in field 4 afresh;
      // any other sentence of that route appends to what is there.
      if (f[2] == "1") saved.routes[f[4]].clear();
      saved.types[f[4]] = f[3];
      // Entries begin at field 5, so an RTE of exactly five fields still records the route, with
      // no entries; this is how a route left empty reads back as {}.
      for (size_t i = 5; i < f.size(); ++i) saved.routes[f[4]].push_back(f[i]);
    }
  }
  return saved;
}

// Takes signed decimal degrees, with negative values for south and west.
LatLong At(double latitude, double longitude) {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  return position;
}

// Runs `command` and answers the modal dialog it opens with `fill`; false
// when no dialog came up.
bool WithModal(const std::function<void(QDialog&)>& fill, const std::function<void()>& command) {
  // A timer dies with its parent, so when command opens no dialog the pending timer is dropped on
  // return instead of firing later with references to fill and answered that no longer exist.
  QObject guard;  // a dialog that never opens leaves no answer behind
  bool answered = false;
  // A zero delay runs the lambda once control reaches an event loop, which is the dialog's own
  // exec() when command opens one; activeModalWidget is then that dialog.
  QTimer::singleShot(0, &guard, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    answered = true;
    fill(*dialog);
  });
  // When a dialog opens, command blocks in its exec() until fill accepts or rejects it.
  command();
  return answered;
}

// The list windows over a fresh database in their own documents folder.
class NavigationListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own empty folder, and the database's load from it has finished before the
    // test adds anything.
    folder_ = test::FreshTestFolder("orv-ui-navlists");
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
  }
  void TearDown() override {
    app_.Close();
    fs::remove_all(folder_);
  }

  NavigationDatabase& Db() { return app_.database(); }
  // ASSERT_TRUE inside a helper returns only from the helper, so the test goes on after a failed
  // append.
  void AddWaypoints(const std::vector<std::pair<std::string, LatLong>>& waypoints) {
    for (const auto& [name, position] : waypoints) {
      ASSERT_TRUE(Db().AppendWaypoint(Waypoint(name, position)));
    }
  }
  void AddRoute(const std::string& name, Names names) {
    ASSERT_TRUE(Db().AppendRoute(Route(name, std::move(names))));
  }
  Names DbWaypoints() {
    Names names;
    for (const Waypoint& waypoint : Db().Contents().waypoints) names.push_back(waypoint.Name());
    return names;
  }
  Names DbRoute(const std::string& name) {
    // A route that is not found yields a one-entry list naming it, so a failed comparison prints
    // which route was absent.
    const std::optional<Route> route = Db().RouteAt(Db().FindRoute(name));
    return route ? route->WaypointNames() : Names{"<no route " + name + ">"};
  }
  // Writes the database as the program does and reads the file back.
  SavedFile Saved() {
    // Saving first makes the parsed file reflect the database at this call; a failed save is
    // reported without stopping the test.
    EXPECT_TRUE(app_.databaseFile().Save());
    return ParseSaved(test::ReadWholeFile(folder_ / "NaviStor7.ovr"));
  }
  std::vector<std::string> AskedTexts() const {
    std::vector<std::string> texts;
    for (const Prompt& prompt : prompter_.Asked()) texts.push_back(prompt.text);
    return texts;
  }

  static QAction* Command(QWidget& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // Asserting that the action is enabled makes an attempt to trigger a disabled command fail the
  // test instead of passing over it.
  static void Trigger(QWidget& window, const char* name) {
    QAction* action = Command(window, name);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
  static QTableView& Table(QWidget& window, const char* name) {
    auto* table = window.findChild<QTableView*>(QString::fromLatin1(name));
    EXPECT_NE(table, nullptr) << name;
    return *table;
  }
  // Reads a cell's display text through the view's model, so rows are checked as the window shows
  // them.
  static std::string Cell(QTableView& table, int row, int column) {
    return table.model()->index(row, column).data().toString().toStdString();
  }
  static std::string Label(QWidget& window, const char* name) {
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label != nullptr ? label->text().toStdString() : std::string();
  }

  // prompter_ and store_ are declared before app_, so they are built before the Application that
  // takes them and are destroyed after it.
  fs::path folder_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_;
  Application app_{prompter_, store_};
};

TEST_F(NavigationListsTest, NewWaypointStoresItWithTheNumberedNameAndTheChosenStyle) {
  // Start number 41 gives the default name WPL_0041; creating the waypoint moves the setting on to
  // 42.
  app_.settings().WriteDword(SettingId::kWaypointsStartNumber, 41);
  CWaypointListDlg list(app_, {}, 1);
  // An empty list shows a status text, and the commands that need a selected waypoint are
  // disabled.
  EXPECT_EQ(list.StatusText().toStdString(), "There are not Waypoints");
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
        // Accepting with an empty name is refused, so the dialog is still open for the second,
        // valid answer.
        name->clear();
        dialog.accept();
        stayedOpenWithoutName = dialog.result() != QDialog::Accepted;
        name->setText(QStringLiteral("Harbour"));
        coordinates->SetPosition(At(48.5, -11.25));
        // The chosen style is kept in the settings and is checked below as the stored
        // kCoordinateStyles value.
        coordinates->SetStyle(CoordinateStyle::kDecimalDegrees);
        dialog.accept();
      },
      [&] { Trigger(list, "action_New"); }));
  EXPECT_TRUE(stayedOpenWithoutName);

  ASSERT_EQ(DbWaypoints(), Names{"Harbour"});
  QTableView& table = Table(list, "waypointTable");
  EXPECT_EQ(Cell(table, 0, 0), "Harbour");
  // A waypoint made in the list shows as self-created in the place column.
  EXPECT_EQ(Cell(table, 0, 3), "self-created");
  EXPECT_EQ(list.SelectedRow(), 0);
  EXPECT_TRUE(list.StatusText().isEmpty());
  // The new waypoint is selected and becomes the last used one.
  EXPECT_EQ(Db().LastUsedWaypoint(), 0);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointsStartNumber), 42u);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kCoordinateStyles), 2u);
  // 48.5 and -11.25 in degrees and minutes: 48 degrees 30.0 minutes north and 11 degrees 15.0
  // minutes west.
  EXPECT_EQ(Saved().wpl["Harbour"], "4830.0000,N,01115.0000,W");
}

// Edit... to the name of another waypoint: Yes lets the other take the
// position and the routes' entries; No changes nothing.
TEST_F(NavigationListsTest, EditToATakenNameAsksBeforeReplacing) {
  // Renaming A to B: Yes drops the old B, leaves one B at A's new position 3,3 and points both
  // route entries at it; No leaves both waypoints and the route as they were.
  struct Case {
    PromptAnswer answer;
    Names waypoints;
    Names route;
    std::string positionOfB;
  };
  const Case cases[] = {
      {PromptAnswer::kYes, {"B"}, {"B", "B"}, "0300.0000,N,00300.0000,E"},
      {PromptAnswer::kNo, {"A", "B"}, {"A", "B"}, "0200.0000,N,00200.0000,E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == PromptAnswer::kYes ? "Yes" : "No");
    // Clearing first lets each case start from the same two waypoints and route.
    Db().Clear();
    AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}});
    AddRoute("R", {"A", "B"});
    CWaypointListDlg list(app_, {}, 1);
    list.SelectRow(0);
    // The scripted answer goes to the replace question that is asked after the dialog is accepted.
    prompter_.Script(c.answer);
    ASSERT_TRUE(WithModal(
        [](QDialog& dialog) {
          dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("B"));
          dialog.findChild<CCoordinatePair*>(QStringLiteral("coordinates"))->SetPosition(At(3, 3));
          dialog.accept();
        },
        [&] { Trigger(list, "action_Edit"); }));
    // back() is the last prompt asked, the replace question.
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

// Renaming R1 to R2 with Yes drops the old R2; the renamed route keeps R1's entries A and B and is
// the one row left, still selected.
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
        // The rename dialog asks for a name only: no coordinate pair of any name is among its
        // children.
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

// C is the last row, so deleting it moves the selection back to B; every entry of C in the route
// goes, so {C, A, C} becomes {A}.
TEST_F(NavigationListsTest, DeletingAWaypointSelectsItsNeighbourAndEmptiesItsRouteEntries) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}});
  AddRoute("R", {"C", "A", "C"});
  CWaypointListDlg list(app_, {}, 1);
  list.SelectRow(2);
  prompter_.Script(PromptAnswer::kYes);
  Trigger(list, "action_Delete");
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{
                              "Are you sure you want to delete the 'C' waypoint from system?"});
  // The delete question carries the question icon, while the replace question carries the
  // exclamation icon.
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
  // Yes, Yes removes R and its waypoints A and B even though S also uses B; Yes, No removes R
  // alone; No ends after the first question and keeps everything.
  struct Case {
    std::vector<PromptAnswer> answers;
    size_t questions;
    Names routes;
    Names waypoints;
  };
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
    // prompter_ keeps its record across cases, so only the prompts after this count belong to this
    // case.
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
    EXPECT_EQ(list.SelectedRow(), 0);
    const SavedFile saved = Saved();
    Names routes;
    // std::map gives the saved route names in sorted order.
    for (const auto& [name, entries] : saved.routes) routes.push_back(name);
    EXPECT_EQ(routes, c.routes);
    EXPECT_EQ(saved.waypoints, c.waypoints);
  }
}

// Route Waypoints Delete: the entry question, then whether the waypoint
// leaves the whole system (every route included).
TEST_F(NavigationListsTest, DeletingARouteEntryAsksTwice) {
  // Deleting B, row 1 of R: Yes, No takes it from R only; Yes, Yes also removes the waypoint from
  // the system, which leaves S empty; No keeps both routes.
  struct Case {
    std::vector<PromptAnswer> answers;
    Names route;
    Names otherRoute;
    Names waypoints;
  };
  const Case cases[] = {
      {{PromptAnswer::kYes, PromptAnswer::kNo}, {"A", "C"}, {"B"}, {"A", "B", "C"}},
      {{PromptAnswer::kYes, PromptAnswer::kYes}, {"A", "C"}, {}, {"A", "C"}},
      {{PromptAnswer::kNo}, {"A", "B", "C"}, {"B"}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    // The trace tells the three cases apart as 20, 21 and 10.
    SCOPED_TRACE(c.answers.size() * 10 + (c.answers.back() == PromptAnswer::kYes));
    Db().Clear();
    AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}});
    AddRoute("R", {"A", "B", "C"});
    AddRoute("S", {"B"});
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
    // The selection stays on row 1 whether or not an entry was removed.
    EXPECT_EQ(window.SelectedRow(), 1);
    const SavedFile saved = Saved();
    EXPECT_EQ(saved.routes.at("R"), c.route);
    EXPECT_EQ(saved.routes.at("S"), c.otherRoute);
    EXPECT_EQ(saved.waypoints, c.waypoints);
  }
}

TEST_F(NavigationListsTest, RouteWaypointsShowsTheLegsInTheUsersUnit) {
  app_.settings().WriteDword(SettingId::kDistanceUnits, 1);  // kilometres
  // A and A2 share one spot and B lies one degree east along the equator; the route's last entry
  // names no existing waypoint, and Empty has no entries.
  AddWaypoints({{"A", At(0, 0)}, {"A2", At(0, 0)}, {"B", At(0, 1)}});
  AddRoute("R", {"A", "A2", "B", "Gone"});
  AddRoute("Empty", {});
  CRouteWaypointsDlg window(app_, {}, 0, 1);
  EXPECT_EQ(Label(window, "titleLabel"), "Waypoints of 'R' route");
  // The label names the first and last entries even when the last waypoint is missing.
  EXPECT_EQ(Label(window, "beginToEndLabel"), "A to Gone");
  const std::string total = Label(window, "totalDistanceLabel");
  ASSERT_EQ(total.rfind("Total Distance: ", 0), 0u);
  // 16 is the length of "Total Distance: ".
  const std::string totalText = total.substr(16);
  // One degree of longitude on the equator: 111.32 km.
  // Read in the C way whatever the test's locale: the text never follows it.
  double totalKm = 0.0;
  // from_chars stops at the unit, so a text such as "111.320km" reads as 111.32.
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
  // Row 0's distance to the end is the whole route: 0 km from A to A2 plus 111.32 km from A2 to B,
  // and the leg to the missing waypoint adds nothing.
  EXPECT_EQ(Cell(table, 0, 5), totalText);
  // Two waypoints at one place: no direction, no distance.
  EXPECT_EQ(Cell(table, 1, 2), "Unknown");
  EXPECT_EQ(Cell(table, 1, 3), "0.000km");
  // From A2 at 0,0 to B at 0,1 the track is due east, 90 degrees, and B's distance from the begin
  // already equals the total.
  EXPECT_EQ(Cell(table, 2, 2), "90.00°");
  EXPECT_EQ(Cell(table, 2, 4), totalText);
  // A leg to a waypoint that is not there stays empty.
  EXPECT_EQ(Cell(table, 3, 1), "Gone");
  EXPECT_EQ(Cell(table, 3, 3), "");
  // Nothing to edit or head for where the waypoint is missing.
  window.SelectRow(3);
  EXPECT_FALSE(Command(window, "action_Edit")->isEnabled());
  EXPECT_FALSE(Command(window, "action_Go_To")->isEnabled());
  // Delete stays enabled, so the dangling entry can still be removed from the route.
  EXPECT_TRUE(Command(window, "action_Delete")->isEnabled());

  // Route index 1 is Empty: no rows, a status text and a placeholder begin-to-end label.
  CRouteWaypointsDlg empty(app_, {}, 1, 1);
  EXPECT_EQ(empty.StatusText().toStdString(), "The route 'Empty' does not have wps");
  EXPECT_EQ(Label(empty, "beginToEndLabel"), "Begin to End");
}

// Up, Down, Invert, Add... and Description... on one route, each kept in the
// database file and the selection following the entry moved.
TEST_F(NavigationListsTest, RouteEditingCommandsChangeTheRouteAndItsFile) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}, {"D", At(4, 4)}});
  // Other takes route index 0, so the window opens on R as index 1, the index later checked as the
  // last used route.
  AddRoute("Other", {});
  AddRoute("R", {"A", "B", "C"});
  CRouteWaypointsDlg window(app_, {}, 1, 1);
  ASSERT_EQ(window.SelectedRow(), 0);
  EXPECT_FALSE(Command(window, "action_Up")->isEnabled());

  // The selection follows the moved entry: A goes down to row 1 and back up to 0; Invert reverses
  // the route and A ends at row 2, where Down is disabled.
  Trigger(window, "action_Down");
  EXPECT_EQ(DbRoute("R"), (Names{"B", "A", "C"}));
  EXPECT_EQ(window.SelectedRow(), 1);
  Trigger(window, "action_Up");
  EXPECT_EQ(DbRoute("R"), (Names{"A", "B", "C"}));
  EXPECT_EQ(window.SelectedRow(), 0);
  Trigger(window, "action_Invert");
  EXPECT_EQ(DbRoute("R"), (Names{"C", "B", "A"}));
  EXPECT_EQ(window.SelectedRow(), 2);
  EXPECT_FALSE(Command(window, "action_Down")->isEnabled());

  ASSERT_TRUE(WithModal(
      [](QDialog& picker) {
        EXPECT_EQ(picker.windowTitle().toStdString(), "Add to the 'R' route");
        // Row 3 of the picker is D in database order; it is appended and selected, and the end
        // label changes to D.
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
        // Row 0 now holds C, so the description dialog is titled for C.
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Waypoint 'C'");
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("descriptionEdit"))
            ->setPlainText(QStringLiteral("north pier, red light"));
        dialog.accept();
      },
      [&] { Trigger(window, "action_Description"); }));
  EXPECT_EQ(Db().LastUsedRoute(), 1);

  const SavedFile saved = Saved();
  EXPECT_EQ(saved.routes.at("R"), (Names{"C", "B", "A", "D"}));
  EXPECT_EQ(saved.types.at("R"), "C");
  // The comma is stored as a semicolon; a comma inside the field would split the WPD sentence, and
  // ParseSaved's three-field check would then drop it.
  EXPECT_EQ(saved.wpd.at("C"), "north pier; red light");
  // None of these commands asks anything.
  EXPECT_TRUE(AskedTexts().empty());
}

// Go To and Go Along: the first use sets the target, shows guidance and
// closes the list; the second on the same entry clears the target.
TEST_F(NavigationListsTest, GoToAndGoAlongToggleTheTargetAndShowGuidance) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}});
  AddRoute("R", {"A", "B"});
  // Saved now, so the file's bytes after both set-and-clear rounds can be compared with these.
  ASSERT_TRUE(app_.databaseFile().Save());
  const std::string before = test::ReadWholeFile(folder_ / "NaviStor7.ovr");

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
    // The first command hides the window with kGuidanceShownResult, so each use gets a fresh
    // window over the same data.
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
    // Row 0 is stored as last used in the setting that matches the window's kind.
    EXPECT_EQ(app_.settings().StoredDword(c.lastUsed), 0u);
    if (c.kind == TargetKind::kRoute) {
      EXPECT_EQ(Db().RouteAt(0)->CurrentWaypointIndex(), 0);
    }

    // Using the command again on the same row clears the target, and no second guidance is shown.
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

TEST_F(NavigationListsTest, GoToOnTheFollowedRouteMovesItsCurrentWaypoint) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"C", At(3, 3)}});
  AddRoute("R", {"A", "B", "C"});
  // Route 0 is followed from its first entry; CurrentRouteForWindow opens the Route Waypoints
  // window on it with row 0 selected.
  Db().GoAlong(0);
  int shown = 0;
  NavigationListHooks hooks;
  hooks.showGuidance = [&] { ++shown; };
  CRouteWaypointsDlg window(app_, hooks, CurrentRouteForWindow(Db()), 1);
  EXPECT_EQ(window.SelectedRow(), 0);
  window.SelectRow(2);
  // Go To on an entry of the followed route keeps the route as the target and moves its current
  // waypoint to row 2.
  Trigger(window, "action_Go_To");
  EXPECT_EQ(Db().Target(), (ActiveTarget{TargetKind::kRoute, 0}));
  EXPECT_EQ(Db().RouteAt(0)->CurrentWaypointIndex(), 2);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(window.result(), kGuidanceShownResult);
  EXPECT_EQ(Saved().routes.at("R"), (Names{"A", "B", "C"}));
}

TEST_F(NavigationListsTest, PlayFollowsTheDestinationAndAWaypointTarget) {
  AddWaypoints({{"A", At(1, 1)}});
  bool destination = false;
  bool playing = false;
  std::vector<bool> calls;
  NavigationListHooks hooks;
  // Play needs hooks.destinationActive and a waypoint target; the window reevaluates this when its
  // command menu is about to show, so each check emits aboutToShow first.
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
  // Playback leaves the file's waypoints unchanged.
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
  // The hook receives the selected row index; row 1 is chosen so it differs from a default of 0.
  list.SelectRow(1);
  // The enabled state was set while destination was false, and it changes only after the menu is
  // about to show again.
  EXPECT_FALSE(Command(list, "action_Upload_(NMEA)")->isEnabled());
  destination = true;
  emit list.CommandMenu()->aboutToShow();
  Trigger(list, "action_Upload_(NMEA)");
  // The first upload succeeds without a prompt; the second returns false and raises one error.
  EXPECT_TRUE(prompter_.Asked().empty());
  Trigger(list, "action_Upload_(NMEA)");
  EXPECT_EQ(uploaded, (std::vector<int>{1, 1}));
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text, "Upload of a Route failed with time-out");
  EXPECT_EQ(prompter_.Asked()[0].caption, "Irreparable Error");
  // Row 1 is stored as the last used route even though its second upload failed.
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kRouteLastUsedIndex), 1u);
  EXPECT_EQ(Saved().routes.size(), 2u);
}

TEST_F(NavigationListsTest, SaveNmeaWritesTheRouteFileChosenInTheSaveRouteDialog) {
  AddWaypoints({{"A", At(1, 1)}, {"B", At(2, 2)}, {"Unused", At(5, 5)}});
  // R repeats B and leaves Unused out.
  AddRoute("R", {"B", "A", "B"});
  CRouteListDlg list(app_, {}, 1);
  list.SelectRow(0);
  const fs::path target = folder_ / "exported.txt";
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
  // The export writes one WPL per route entry in route order, duplicates included, and none for
  // waypoints outside the route.
  EXPECT_EQ(exported.waypoints, (Names{"B", "A", "B"}));
  EXPECT_EQ(exported.routes.at("R"), (Names{"B", "A", "B"}));
  // The one prompt confirms the saved path.
  ASSERT_EQ(prompter_.Asked().size(), 1u);
  EXPECT_EQ(prompter_.Asked()[0].text, "The file '" + target.string() +
                                           "' was successfully saved. Please! Use the File "
                                           "Explorer to copy or move the file.");
  // The database itself is untouched by the export.
  EXPECT_EQ(Saved().waypoints, (Names{"A", "B", "Unused"}));
}

TEST_F(NavigationListsTest, ColumnWidthsComeFromTheSettingsAndGoBackOnClose) {
  app_.settings().WriteDword(SettingId::kWaypointListLatitudeWidth, 123);
  CWaypointListDlg list(app_, {}, 1);
  QTableView& table = Table(list, "waypointTable");
  EXPECT_EQ(table.columnWidth(1), 123);
  // The last column is 100 scaled by the logical DPI over 96, for example 150 at 144 dpi.
  EXPECT_EQ(table.columnWidth(3), static_cast<int>(std::lround(100.0 * list.logicalDpiX() / 96)));
  const std::vector<std::string> headers = {"Waypoint name", "Latitude", "Longitude",
                                            "Place to store waypoints"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(table.model()->headerData(column, Qt::Horizontal).toString().toStdString(),
              headers[static_cast<size_t>(column)]);
  }
  // On reject the dragged name width goes back to the settings, and latitude keeps its stored 123.
  table.setColumnWidth(0, 150);
  list.reject();
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointListWaypointNameWidth), 150u);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointListLatitudeWidth), 123u);
  // No waypoints were added, so the file holds none.
  EXPECT_TRUE(Saved().waypoints.empty());
}

// Ten thousand waypoints: the list opens on the last used one and reads
// only the rows it shows.
TEST_F(NavigationListsTest, AHugeListOpensWithoutReadingEveryRow) {
  constexpr int kCount = 10000;
  for (int i = 0; i < kCount; ++i) {
    // i % 80 and i % 170 keep every latitude and longitude in range; the names run from W0 to
    // W9999.
    ASSERT_TRUE(Db().AppendWaypoint(Waypoint("W" + std::to_string(i), At(i % 80, i % 170))));
  }
  // The last row is the last used one, so the list must open with row 9999 selected.
  Db().SetLastUsedWaypoint(kCount - 1, false);
  CWaypointListDlg list(app_, {}, 1);
  list.show();
  QApplication::processEvents();
  EXPECT_EQ(list.Model().rowCount(), kCount);
  EXPECT_EQ(list.SelectedRow(), kCount - 1);
  // The rows on screen were read, and only they.
  EXPECT_GT(list.Model().RowsFetched(), 0);
  // Fewer than 100 of the 10000 rows were read, so only the visible part was fetched.
  EXPECT_LT(list.Model().RowsFetched(), 100);
  EXPECT_EQ(Cell(Table(list, "waypointTable"), kCount - 1, 0), "W9999");
  // Nothing changed: Refresh-free reloads keep the rows already read.
  EXPECT_FALSE(list.Model().Reload());
  // Removing the first waypoint makes Reload report a change and drop to 9999 rows.
  ASSERT_TRUE(Db().RemoveWaypointAt(0));
  EXPECT_TRUE(list.Model().Reload());
  EXPECT_EQ(list.Model().rowCount(), kCount - 1);
  EXPECT_EQ(Saved().waypoints.size(), static_cast<size_t>(kCount - 1));
}

TEST_F(NavigationListsTest, AnOpenListFollowsRecordsAWorkerAdds) {
  AddWaypoints({{"A", At(1, 1)}});
  AddRoute("R", {"A"});
  CWaypointListDlg waypoints(app_, {}, 1);
  CRouteListDlg routes(app_, {}, 1);
  waypoints.show();
  routes.show();
  // A receiver's WPL and RTE arrive on its own thread while the lists are open.
  std::thread receiver([this] {
    // Checksummed completes each sentence as a receiver would send it, and TakeSentence runs off
    // the GUI thread.
    Db().TakeSentence(test::Checksummed("GPWPL,4807.0380,N,01131.0000,E,BRAVO"), "/dev/ttyUSB0");
    Db().TakeSentence(test::Checksummed("GPRTE,1,1,C,TOUR,A,BRAVO"), "/dev/ttyUSB0");
  });
  // join makes sure both sentences were taken before the wait begins.
  receiver.join();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Events are processed until both models show two rows or five seconds pass; the lists pick up
  // the new records as those events run.
  while ((waypoints.Model().rowCount() < 2 || routes.Model().rowCount() < 2) &&
         std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(waypoints.Model().rowCount(), 2);
  // The new records appear at the end, as row 1 in each list.
  EXPECT_EQ(Cell(Table(waypoints, "waypointTable"), 1, 0), "BRAVO");
  EXPECT_EQ(routes.Model().rowCount(), 2);
  EXPECT_EQ(Cell(Table(routes, "routeTable"), 1, 0), "TOUR");
}

}  // namespace
}  // namespace orv::ui
