/*
 * Tests, through the real dialogs and a live application, the mark-position dialog (with and
 * without position averaging), the man-overboard alarm and the nearest-waypoints list, plus one
 * timing check of the nearest-list model. Each fixture test starts a database in a fresh folder,
 * feeds fixes by assigning point_ and calling the dialog's Tick, answers questions through the
 * scripted prompter and reads stored settings back from the memory store. Results are judged on
 * the saved file: Written() saves it and parses it into a separate database, so only what reached
 * disk counts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/nearest_texts.h"
#include "app/settings_model.h"
#include "nav/coordinate_format.h"
#include "nav/mark_position.h"
#include "nav/navigation_database.h"
#include "nav/nearest_waypoints.h"
#include "nav/position_averaging.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/dialogs/nav/man_overboard.h"
#include "ui/dialogs/nav/mark_position_dlg.h"
#include "ui/dialogs/nav/nearest_waypoints_dlg.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// Source name handed to the dialogs; the stored mark must carry it as its place.
constexpr const char* kSource = "/dev/ttyUSB0";
// Monday, 7 December 2026: the description turns the format's commas into semicolons.
constexpr const char* kMarkDescription = "Mon; Dec 07; 2026 - 03:35:50";

// Converts plain degrees into the LatLong the database stores, so stored positions can be compared
// with ==.
LatLong Position(const GeoPoint& point) {
  LatLong position;
  position.SetDegrees(point.latitude, point.longitude);
  return position;
}

// A fix as the receiver gives it, dated so that the mark time is known.
TrackPoint Fix(const GeoPoint& point, double speedKnots = 0.0, double course = 0.0) {
  TrackPoint fix;
  fix.SetPosition(Position(point));
  fix.SetSpeedKnots(speedKnots);
  fix.SetCourseDegrees(course);
  // Every fix carries the same time, so each test expects the same mark description whatever point
  // it marks.
  fix.AssignFixTime(FixTime::FromFields(2026, 12, 7, 3, 35, 50));
  fix.SetTimeSet(true);
  return fix;
}

// Keeps the vector's order, so tests can check the order waypoints were stored in.
std::vector<std::string> Names(const std::vector<Waypoint>& waypoints) {
  std::vector<std::string> names;
  for (const Waypoint& waypoint : waypoints) names.push_back(waypoint.Name());
  return names;
}

// Returns the first waypoint with that name, or nullptr if none; the pointer is valid only while
// the vector lives.
const Waypoint* Find(const std::vector<Waypoint>& waypoints, const std::string& name) {
  for (const Waypoint& waypoint : waypoints) {
    if (waypoint.Name() == name) return &waypoint;
  }
  return nullptr;
}

// The same lookup for routes: first match or nullptr.
const Route* Find(const std::vector<Route>& routes, const std::string& name) {
  for (const Route& route : routes) {
    if (route.Name() == name) return &route;
  }
  return nullptr;
}

// The lookup result is used directly, so every dialog passed here must have a button box named
// "buttons".
QPushButton* Ok(const QDialog& dialog) {
  return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttons"))
      ->button(QDialogButtonBox::Ok);
}

// Member order matters: prompter_ and store_ are declared before app_, so they are built before
// app_ takes them.
class MarkNearestTest : public ::testing::Test {
 protected:
  // The database must finish loading before a test appends to it or saves it.
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-mark");
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
  }
  // The application is closed before its folder is deleted.
  void TearDown() override {
    app_.Close();
    fs::remove_all(folder_);
  }

  // What the dialogs take as the current point.
  CMarkPositionDlg::CurrentPoint Current() {
    // The lambda reads point_ each time it is called, so a test changes the fix by assigning
    // point_ and then calling Tick.
    return [this] { return point_; };
  }
  // An empty result means nothing was ever written for that setting, which tells "left at default"
  // from "stored".
  std::optional<uint32_t> Stored(SettingId id) { return app_.settings().StoredDword(id); }
  void AddWaypoint(const std::string& name, const GeoPoint& at) {
    // An ASSERT in a void helper only leaves the helper; the test goes on.
    ASSERT_TRUE(app_.database().AppendWaypoint(Waypoint(name, Position(at))));
  }

  // The database as its file holds it now: saved, then read back into a database of its
  // own, so that only what reached the file counts.
  DatabaseContents Written() {
    // Saving first makes the file match the database at this moment.
    EXPECT_TRUE(app_.databaseFile().Save());
    const fs::path path = app_.databaseFile().Path();
    EXPECT_EQ(path.filename(), "NaviStor7.ovr");
    const std::string text = test::ReadWholeFile(path);
    NavigationDatabase reread;
    std::size_t start = 0;
    // Splits at CRLF and gives each sentence back its CRLF; for "A\r\nB\r\n" it feeds "A\r\n" and
    // "B\r\n", then start reaches 6, the size, and no empty sentence is fed.
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      reread.TakeSentence(text.substr(start, end - start) + "\r\n", "reread");
      start = end + 2;
    }
    return reread.Contents();
  }

  fs::path folder_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_;
  Application app_{prompter_, store_};
  // One theme shared by every dialog; its accent colour is checked in the nearest list.
  Theme theme_{false, 1};
  std::optional<TrackPoint> point_;
};

// --- Mark Position ---------------------------------------------------------------------

TEST_F(MarkNearestTest, MarkingWithoutAveragingStoresTheCurrentPositionAndKeepsTheNumbers) {
  // Cases: no route chosen; an existing route; and the name the next new route would get (start
  // number 7 gives RTE_0007), which is created only when chosen and then moves the route number to
  // 8.
  const GeoPoint hut{47.5, 11.25};
  const GeoPoint here{48.1173, 11.5167};
  struct Case {
    const char* route;  // chosen in the list; "" for none
    const char* routeHoldingMark;
    bool sourceRouteKept;
  };
  const Case cases[] = {
      {"", nullptr, false},
      {"Alps", "Alps", false},
      {"RTE_0007", "RTE_0007", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // Database and settings are reset for each case because the previous case's OK stored a mark
    // and advanced the numbers.
    app_.database().Clear();
    AddWaypoint("Hut", hut);
    ASSERT_TRUE(app_.database().AppendRoute(Route("Alps", {"Hut"})));
    app_.settings().WriteDword(SettingId::kWaypointsStartNumber, 41);
    app_.settings().WriteDword(SettingId::kRoutesStartNumber, 7);
    app_.settings().WriteDword(SettingId::kAveraging, 0);

    // The dialog opens without a fix, so its empty state can be checked first.
    point_.reset();
    CMarkPositionDlg dialog(app_, Current(), kSource, theme_);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    auto* routes = dialog.findChild<QComboBox*>(QStringLiteral("routeCombo"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(routes, nullptr);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("averagingCheck"))->isChecked());
    // No position yet: nothing to store, nothing filled in.
    EXPECT_FALSE(Ok(dialog)->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("copyPositionButton"))->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(app_.database().RouteCount(), 1);

    point_ = Fix(here);
    // Tick reads the new fix: OK is enabled and the name comes from waypoint start number 41.
    dialog.Tick();
    EXPECT_TRUE(Ok(dialog)->isEnabled());
    EXPECT_EQ(name->text().toStdString(), "WPL_0041");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("descriptionEdit"))->text().toStdString(),
              "Mon, Dec 07, 2026 - 03:35:50");
    // Copy entire Position: the two coordinates as shown, read back as the position.
    auto* copy = dialog.findChild<QPushButton*>(QStringLiteral("copyPositionButton"));
    ASSERT_TRUE(copy->isEnabled());
    copy->click();
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    // The copied text must end with ';' and parse back to within 1e-5 degrees of the fix.
    EXPECT_TRUE(copied.ends_with(';')) << copied;
    const std::optional<PastedPosition> pasted = ParseEntirePosition(copied);
    ASSERT_TRUE(pasted) << copied;
    EXPECT_NEAR(pasted->latitude, here.latitude, 1e-5);
    EXPECT_NEAR(pasted->longitude, here.longitude, 1e-5);
    // The source's own route is listed like any other.
    ASSERT_EQ(routes->count(), 3);
    EXPECT_EQ(routes->itemText(1).toStdString(), "Alps");
    EXPECT_EQ(routes->itemText(2).toStdString(), "RTE_0007");
    // An empty route string picks index 0, the entry for no route.
    const int choice = *c.route == '\0' ? 0 : routes->findText(QString::fromUtf8(c.route));
    ASSERT_GE(choice, 0);
    routes->setCurrentIndex(choice);

    // Losing the fix takes OK away again.
    point_.reset();
    dialog.Tick();
    EXPECT_FALSE(Ok(dialog)->isEnabled());
    // The fix is restored and read before OK is pressed, so the click stores a position.
    point_ = Fix(here);
    dialog.Tick();
    Ok(dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Stored());

    const int index = app_.database().FindWaypoint("WPL_0041");
    ASSERT_GE(index, 0);
    EXPECT_EQ(app_.database().WaypointAt(index)->PlaceToStore(), kSource);
    EXPECT_EQ(app_.database().LastUsedWaypoint(), index);
    EXPECT_EQ(Stored(SettingId::kWaypointsStartNumber), 42u);
    // Only choosing RTE_0007 consumes a route number, 7 becoming 8.
    EXPECT_EQ(Stored(SettingId::kRoutesStartNumber), c.sourceRouteKept ? 8u : 7u);
    EXPECT_EQ(Stored(SettingId::kAveraging), 0u);

    const DatabaseContents file = Written();
    EXPECT_EQ(Names(file.waypoints), (std::vector<std::string>{"Hut", "WPL_0041"}));
    const Waypoint* mark = Find(file.waypoints, "WPL_0041");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->Position() == Position(here));
    EXPECT_EQ(mark->Description(), kMarkDescription);
    EXPECT_EQ(Find(file.routes, "RTE_0007") != nullptr, c.sourceRouteKept);
    for (const Route& route : file.routes) {
      // Only the chosen route may contain the mark; with no route chosen, none does.
      const bool holds = c.routeHoldingMark != nullptr && route.Name() == c.routeHoldingMark;
      EXPECT_EQ(route.Contains("WPL_0041"), holds) << route.Name();
    }
  }
}

// The question asked on unchecking averaging decides the stored point: No keeps averaging and
// stores the midpoint of the first two samples; Yes stores the latest fix c; turning it on again
// starts over with only d.
TEST_F(MarkNearestTest, AveragingStoresThePairwiseMidpointUnlessSwitchedOff) {
  const GeoPoint a{48.0, 11.0};
  const GeoPoint aJitter{48.00001, 11.00001};  // about 1.3 m: no new sample
  const GeoPoint b{48.001, 11.0};
  const GeoPoint c{48.01, 11.01};
  const GeoPoint d{48.02, 11.02};
  struct Case {
    const char* label;
    PromptAnswer answer;
    bool switchOnAgain;
    bool averagingAfter;
    GeoPoint expected;
  };
  const Case cases[] = {
      // A, B, C: C is left out, the midpoint of A and B is stored.
      {"kept on", PromptAnswer::kNo, false, true, GeodesicMidpoint(a, b)},
      {"switched off", PromptAnswer::kYes, false, false, c},
      // Back on: the samples before were discarded, only D is left.
      {"off and on", PromptAnswer::kYes, true, true, d},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.label);
    app_.database().Clear();
    point_.reset();
    CMarkPositionDlg dialog(app_, Current(), kSource, theme_);
    auto* averaging = dialog.findChild<QCheckBox*>(QStringLiteral("averagingCheck"));
    ASSERT_NE(averaging, nullptr);
    // The first run sees no stored value: averaging is on by default.
    if (&t == &cases[0]) {
      EXPECT_FALSE(Stored(SettingId::kAveraging));
    }
    // The third case follows "switched off", which stored 0, so its box opens unchecked and is
    // clicked on here.
    if (!averaging->isChecked()) averaging->click();
    ASSERT_TRUE(averaging->isChecked());
    for (const GeoPoint& seen : {a, aJitter, b, c}) {
      point_ = Fix(seen);
      dialog.Tick();
    }
    // aJitter lies too close to a to count, leaving three samples.
    EXPECT_EQ(dialog.Session().Samples(), (std::vector<GeoPoint>{a, b, c}));

    // The prompter keeps every prompt across cases, so counts are compared with the count before
    // the click.
    const std::size_t askedBefore = prompter_.Asked().size();
    // The answer is queued before the click because the click asks at once.
    prompter_.Script(t.answer);
    averaging->click();
    ASSERT_EQ(prompter_.Asked().size(), askedBefore + 1);
    const Prompt question = prompter_.Asked().back();
    EXPECT_EQ(question.text, kAveragingQuestion);
    EXPECT_EQ(question.caption, "Question");
    EXPECT_EQ(question.buttons, PromptButtons::kYesNo);
    EXPECT_EQ(question.defaultButton, 1);
    // The box stays checked only when the answer is No.
    EXPECT_EQ(averaging->isChecked(), t.answer == PromptAnswer::kNo);
    if (t.switchOnAgain) {
      averaging->click();
      EXPECT_TRUE(averaging->isChecked());
      EXPECT_EQ(prompter_.Asked().size(), askedBefore + 1) << "switching on asks nothing";
      EXPECT_TRUE(dialog.Session().Samples().empty());
      point_ = Fix(d);
      dialog.Tick();
    }
    Ok(dialog)->click();
    ASSERT_TRUE(dialog.Stored());
    // The averaging choice is stored when the mark is stored.
    EXPECT_EQ(Stored(SettingId::kAveraging), t.averagingAfter ? 1u : 0u);

    const DatabaseContents file = Written();
    ASSERT_EQ(file.waypoints.size(), 1u);
    EXPECT_TRUE(file.waypoints[0].Position() == Position(t.expected))
        << file.waypoints[0].Position().PlainEnglish();
  }
}

// --- Man Overboard ---------------------------------------------------------------------

TEST_F(MarkNearestTest, ManOverboardTwiceTargetsTheNewestAndShowsGuidance) {
  // The second alarm finds a waypoint already named ManOverboard and asks about it: Yes replaces
  // it, No then Yes keeps the old one and stores the new point under the next number, WPL_0000
  // since the start number is 0.
  const GeoPoint first{54.3, 10.15};
  const GeoPoint second{54.31, 10.17};
  struct Case {
    const char* label;
    std::vector<PromptAnswer> answers;  // to the second alarm's questions
    std::vector<std::string> names;
    std::string target;
    GeoPoint targetAt;
  };
  const Case cases[] = {
      {"replaced", {PromptAnswer::kYes}, {"ManOverboard"}, "ManOverboard", second},
      {"kept under another name",
       {PromptAnswer::kNo, PromptAnswer::kYes},
       {"ManOverboard", "WPL_0000"},
       "WPL_0000",
       second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app_.database().Clear();
    app_.settings().WriteDword(SettingId::kWaypointsStartNumber, 0);
    CMainFrame frame(app_, 1);
    frame.show();
    // The track map is shown first so that a switch to route guidance is visible.
    frame.RunCommand(cmd::kRecordingTrack);
    ASSERT_EQ(frame.KindOfView(), ViewKind::kTrackMap);

    // Without a live source nothing happens.
    EXPECT_FALSE(ManOverboard(app_, std::nullopt, &frame, kSource));
    EXPECT_EQ(app_.database().WaypointCount(), 0);
    EXPECT_EQ(frame.KindOfView(), ViewKind::kTrackMap);

    ASSERT_TRUE(ManOverboard(app_, Fix(first), &frame, kSource));
    EXPECT_EQ(frame.KindOfView(), ViewKind::kRouteGuidance);
    // Back to the track map, so the check below proves the second alarm switched the view again.
    frame.RunCommand(cmd::kRecordingTrack);
    const std::size_t askedBefore = prompter_.Asked().size();
    for (const PromptAnswer answer : c.answers) prompter_.Script(answer);
    ASSERT_TRUE(ManOverboard(app_, Fix(second), &frame, kSource));
    EXPECT_EQ(frame.KindOfView(), ViewKind::kRouteGuidance);
    const std::vector<Prompt> asked = prompter_.Asked();
    ASSERT_EQ(asked.size(), askedBefore + c.answers.size());
    // The second alarm's first question names the existing waypoint.
    EXPECT_NE(asked[askedBefore].text.find("'ManOverboard'"), std::string::npos);

    const int target = app_.database().FindWaypoint(c.target);
    ASSERT_GE(target, 0);
    // The target is always the newest waypoint, the last index.
    EXPECT_EQ(target, app_.database().WaypointCount() - 1) << "the newest";
    EXPECT_EQ(app_.database().Target(), (ActiveTarget{TargetKind::kWaypoint, target}));
    // The target's index is also stored as the last used waypoint.
    EXPECT_EQ(Stored(SettingId::kWaypointLastUsedIndex), static_cast<uint32_t>(target));

    const DatabaseContents file = Written();
    EXPECT_EQ(Names(file.waypoints), c.names);
    const Waypoint* newest = Find(file.waypoints, c.target);
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(newest->Position() == Position(c.targetAt));
    EXPECT_EQ(newest->Description(), kMarkDescription);
    // Only the kept case has two waypoints; the old one stays at the first position.
    if (c.names.size() == 2) {
      EXPECT_TRUE(Find(file.waypoints, "ManOverboard")->Position() == Position(first));
    }
  }
}

// --- Nearest Waypoints -----------------------------------------------------------------

TEST_F(MarkNearestTest, NearestListsTiesInStoredOrderWithDecoratedBearings) {
  // Moving at 5 kn on course 10 from the equator at 0 E.
  const GeoPoint here{0.0, 0.0};
  // Distances from here: Here 0, North about 0.55 km, both twins about 1.1 km, East about 2.2 km;
  // TwinB is stored before TwinA, so it lists first in the tie.
  AddWaypoint("East", {0.0, 0.02});
  AddWaypoint("TwinB", {-0.01, 0.0});
  AddWaypoint("Here", here);
  AddWaypoint("TwinA", {-0.01, 0.0});
  AddWaypoint("North", {0.005, 0.0});
  app_.settings().WriteDword(SettingId::kDistanceUnits, 1);  // kilometres
  point_ = Fix(here, 5.0, 10.0);

  int guidanceShown = 0;
  NearestWaypointCommands commands;
  commands.showGuidance = [&] { ++guidanceShown; };
  // Route index -1 lists all stored waypoints; a route index limits the list to that route, as the
  // next test shows.
  CNearestWaypointsDlg dialog(app_, Current(), 10, -1, theme_, commands);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "10 Nearest Waypoints");
  auto* table = dialog.findChild<QTableView*>(QStringLiteral("nearestTable"));
  ASSERT_NE(table, nullptr);
  const QAbstractItemModel& model = *table->model();
  const auto text = [&](int row, int column) {
    return model.data(model.index(row, column)).toString().toStdString();
  };
  ASSERT_EQ(model.rowCount(), 5) << "10 asked, 5 stored";
  std::vector<std::string> order;
  for (int row = 0; row < model.rowCount(); ++row) order.push_back(text(row, 0));
  EXPECT_EQ(order, (std::vector<std::string>{"Here", "North", "TwinB", "TwinA", "East"}));
  EXPECT_EQ(text(0, 1), "0.000 km");
  // At zero distance the bearing is "Unknown".
  EXPECT_EQ(text(0, 2), "Unknown");
  EXPECT_EQ(text(1, 1), "0.553 km");  // 0.005 degrees of the meridian
  EXPECT_EQ(text(1, 2).rfind("Ahead - ", 0), 0u) << text(1, 2);
  EXPECT_EQ(text(2, 2), "Behind - 180.0\xC2\xB0");
  EXPECT_EQ(text(2, 1), text(3, 1));
  // East's bearing text carries no " - " suffix, unlike the ahead and behind rows.
  EXPECT_EQ(text(4, 2).find(" - "), std::string::npos) << text(4, 2);
  EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().isEmpty());

  // The row decoration tells ahead from behind without reading the text.
  const auto icon = [&](int row) { return model.data(model.index(row, 0), Qt::DecorationRole); };
  ASSERT_TRUE(icon(1).canConvert<QIcon>());
  ASSERT_TRUE(icon(2).canConvert<QIcon>());
  const QImage ahead = icon(1).value<QIcon>().pixmap(16).toImage();
  const QImage behind = icon(2).value<QIcon>().pixmap(16).toImage();
  EXPECT_FALSE(ahead.isNull());
  EXPECT_NE(ahead, behind);
  // The Unknown row and the undecorated row have no icon.
  EXPECT_FALSE(icon(0).isValid());
  EXPECT_FALSE(icon(4).isValid());
  // The ahead row's bearing text takes the theme's accent colour.
  EXPECT_EQ(model.data(model.index(1, 2), Qt::ForegroundRole).value<QColor>(),
            theme_.Colors().accent);
  EXPECT_EQ(model.data(model.index(1, 0), NearestWaypointTableModel::kMarkRole).toInt(),
            static_cast<int>(BearingMark::kAhead));
  EXPECT_EQ(model.data(model.index(2, 0), NearestWaypointTableModel::kMarkRole).toInt(),
            static_cast<int>(BearingMark::kBehind));

  // Delete on the first twin: asked, gone from the list and from the file.
  auto* remove = dialog.findChild<QToolButton*>(QStringLiteral("deleteButton"));
  EXPECT_FALSE(remove->isEnabled()) << "nothing selected";
  // Row 2 is TwinB; after the delete TwinA moves up into row 2.
  table->selectRow(2);
  ASSERT_TRUE(remove->isEnabled());
  prompter_.Script(PromptAnswer::kYes);
  remove->click();
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(text(2, 0), "TwinA");
  DatabaseContents file = Written();
  // The file keeps stored order, not list order, minus the deleted twin.
  EXPECT_EQ(Names(file.waypoints), (std::vector<std::string>{"East", "Here", "TwinA", "North"}));

  // Go To on North: the target, guidance shown, the window steps aside.
  table->selectRow(1);
  dialog.findChild<QToolButton*>(QStringLiteral("goToButton"))->click();
  EXPECT_EQ(app_.database().Target(),
            (ActiveTarget{TargetKind::kWaypoint, app_.database().FindWaypoint("North")}));
  EXPECT_EQ(guidanceShown, 1);
  EXPECT_EQ(dialog.result(), kNearestGuidanceShownResult);
  // Without their handlers the commands of other windows stay off.
  EXPECT_FALSE(dialog.findChild<QToolButton*>(QStringLiteral("editButton"))->isEnabled());
  EXPECT_FALSE(dialog.findChild<QToolButton*>(QStringLiteral("playButton"))->isEnabled());
}

TEST_F(MarkNearestTest, NearestOfARouteAndTheEmptyList) {
  AddWaypoint("Far", {1.0, 1.0});
  AddWaypoint("Near", {0.1, 0.1});
  AddWaypoint("Other", {0.05, 0.05});
  // "Missing" is not a stored waypoint and is skipped; "Other" is stored but not on the route.
  ASSERT_TRUE(app_.database().AppendRoute(Route("Alps", {"Far", "Missing", "Near"})));
  point_ = Fix({0.0, 0.0});

  // Route index 0 is Alps, so the title names it even though 20 rows are asked for.
  CNearestWaypointsDlg routeDialog(app_, Current(), 20, 0, theme_);
  EXPECT_EQ(routeDialog.findChild<QLabel*>(QStringLiteral("titleLabel"))->text().toStdString(),
            "20 Nearest Waypoints\nof 'Alps' route");
  const QAbstractItemModel& routeRows =
      *routeDialog.findChild<QTableView*>(QStringLiteral("nearestTable"))->model();
  ASSERT_EQ(routeRows.rowCount(), 2) << "only the route's waypoints that exist";
  // Route waypoints are listed nearest first, not in route order.
  EXPECT_EQ(routeRows.data(routeRows.index(0, 0)).toString().toStdString(), "Near");
  EXPECT_EQ(routeRows.data(routeRows.index(1, 0)).toString().toStdString(), "Far");

  // No position: nothing listed, and the status line says why.
  point_.reset();
  auto* refresh = routeDialog.findChild<QToolButton*>(QStringLiteral("refreshButton"));
  refresh->click();
  EXPECT_EQ(routeRows.rowCount(), 0);
  EXPECT_EQ(routeDialog.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().toStdString(),
            kNearestEmptyStatus);
  // Nothing changed the database; its file still holds what was there.
  const DatabaseContents file = Written();
  EXPECT_EQ(Names(file.waypoints), (std::vector<std::string>{"Far", "Near", "Other"}));
  ASSERT_EQ(file.routes.size(), 1u);
}

TEST_F(MarkNearestTest, AllAsksFirstAndNoOpensNothing) {
  // Twelve waypoints, more than the smallest count of 10, so an "all" list differs from it.
  for (int i = 0; i < 12; ++i) AddWaypoint("W" + std::to_string(i), {0.01 * i, 0.0});
  ASSERT_TRUE(app_.databaseFile().Save());
  // Snapshot of the file to prove that neither answer changes it.
  const std::string before = test::ReadWholeFile(app_.databaseFile().Path());
  point_ = Fix({0.0, 0.0});
  // The last command means all waypoints, the first means 10, the one before the last means 100.
  const std::optional<int> all = NearestCountOfCommand(cmd::kNearestLast);
  ASSERT_EQ(all, kAllNearest);
  EXPECT_EQ(NearestCountOfCommand(cmd::kNearestFirst), 10);
  EXPECT_EQ(NearestCountOfCommand(cmd::kNearestLast - 1), 100);

  struct Case {
    PromptAnswer answer;
    bool opens;
  };
  for (const Case c : {Case{PromptAnswer::kNo, false}, Case{PromptAnswer::kYes, true}}) {
    SCOPED_TRACE(c.opens);
    prompter_.Script(c.answer);
    int listed = -1;
    if (c.opens) {
      // The zero-delay timer fires inside the dialog's modal loop; it records the row count and
      // rejects the dialog so the call returns.
      QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          auto* shown = qobject_cast<CNearestWaypointsDlg*>(widget);
          if (shown == nullptr || !shown->isVisible()) continue;
          listed = shown->Model().rowCount();
          EXPECT_EQ(shown->windowTitle().toStdString(), "Nearest Waypoints");
          shown->reject();
          return;
        }
        // Never leave a modal loop waiting on a window nobody closes.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
    }
    // Returns whether the list opened: false on No, true on Yes after it closes.
    EXPECT_EQ(ShowNearestWaypoints(app_, Current(), *all, -1, theme_), c.opens);
    const Prompt question = prompter_.Asked().back();
    EXPECT_EQ(question.text, kNearestAllQuestion);
    EXPECT_EQ(question.caption, "Question");
    EXPECT_EQ(question.defaultButton, 1);
    // With No the timer is never set, so listed stays -1.
    EXPECT_EQ(listed, c.opens ? 12 : -1);
  }
  // Exactly one question per case.
  EXPECT_EQ(prompter_.Asked().size(), 2u);
  ASSERT_TRUE(app_.databaseFile().Save());
  EXPECT_EQ(test::ReadWholeFile(app_.databaseFile().Path()), before);
}

// Closing without a width change stores nothing; a width changed while open is stored on close and
// used by the next dialog.
TEST_F(MarkNearestTest, NearestColumnWidthsAreKeptOnlyWhenDragged) {
  const auto open = [&] {
    auto dialog = std::make_unique<CNearestWaypointsDlg>(app_, Current(), 10, -1, theme_);
    return dialog;
  };
  auto first = open();
  auto* table = first->findChild<QTableView*>(QStringLiteral("nearestTable"));
  // The default, widened for the list's font and header where they need more.
  const int defaultWidth = table->columnWidth(0);
  // The opening width can exceed the stored setting's default, widened for font and header.
  EXPECT_GE(defaultWidth, app_.settings().ColumnWidth(SettingId::kNearestWaypointListNameWidth,
                                                      first->logicalDpiX()));
  first->reject();
  EXPECT_FALSE(Stored(SettingId::kNearestWaypointListNameWidth));

  auto second = open();
  second->findChild<QTableView*>(QStringLiteral("nearestTable"))
      ->setColumnWidth(0, defaultWidth + 37);
  second->reject();
  EXPECT_EQ(Stored(SettingId::kNearestWaypointListNameWidth),
            static_cast<uint32_t>(defaultWidth + 37));

  auto third = open();
  EXPECT_EQ(third->findChild<QTableView*>(QStringLiteral("nearestTable"))->columnWidth(0),
            defaultWidth + 37);
}

// Times searching, formatting and filling the model for 100000 waypoints together, all started
// after the clock.
TEST(NearestWaypointTableModelTest, AHundredThousandWaypointsFillTheModelQuickly) {
  constexpr int kCount = 100000;
  NearestCandidates candidates;
  candidates.names.reserve(kCount);
  candidates.positions.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    candidates.names.push_back("W" + std::to_string(i));
    // Further out the later the index, in a spiral of bearings.
    candidates.positions.push_back({(i % 360 - 180) * 1e-4 + i * 1e-6, (i % 97) * 1e-4});
  }
  const Theme theme(false, 1);
  NearestWaypointTableModel model(theme);
  QElapsedTimer clock;
  clock.start();
  const std::optional<GuidanceFix> fix = GuidanceFix{{0.0, 0.0}, 12.0, 45.0};
  const std::vector<NearestRow> rows = FindNearestWaypoints(fix, candidates.positions, kAllNearest);
  std::vector<double> distances;
  // Distances are passed separately from the texts, in the same row order.
  for (const NearestRow& row : rows) distances.push_back(row.distance_nm);
  model.SetRows(MakeNearestRowTexts(rows, candidates.names, DistanceUnits::kNauticalMiles),
                std::move(distances), DistanceUnits::kNauticalMiles);
  EXPECT_EQ(model.rowCount(), kCount);
  // The last row has distance text, so every row was filled.
  EXPECT_FALSE(model.data(model.index(kCount - 1, 1)).toString().isEmpty());
  // Generous for a loaded two-core machine; it takes a fraction of this.
  EXPECT_LT(clock.elapsed(), 2000);
}

}  // namespace
}  // namespace orv::ui
