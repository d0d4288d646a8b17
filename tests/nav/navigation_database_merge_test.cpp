/*
 * Tests how the navigation database merges imported waypoints and routes: the duplicate-name rules
 * and their Yes/No questions, renaming through generated names, what a merge does to index-based
 * state (target, cursor, last used entry), the import result tally and the saved flag. Each test
 * builds a fresh DatabaseFixture that holds the database, a prompter and a settings store. Answers
 * are queued with Script before a merge, and Asked returns the prompts in the order they were
 * shown. ListModel is a reference list that erases at once, and scripted steps compare the
 * database against it after each change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "navigation_database_fixture.h"

namespace orv {
namespace {

using Answers = std::vector<PromptAnswer>;
// Short aliases so the answer queues in the case tables stay readable.
constexpr PromptAnswer kYes = PromptAnswer::kYes;
constexpr PromptAnswer kNo = PromptAnswer::kNo;

// Reads the names in list order from Contents(), so comparing against a vector checks both which
// waypoints exist and their order.
std::vector<std::string> WaypointNames(const NavigationDatabase& database) {
  std::vector<std::string> names;
  for (const Waypoint& waypoint : database.Contents().waypoints) names.push_back(waypoint.Name());
  return names;
}

std::vector<std::string> RouteNames(const NavigationDatabase& database) {
  std::vector<std::string> names;
  for (const Route& route : database.Contents().routes) names.push_back(route.Name());
  return names;
}

// Every duplicate question shares the same Yes/No, exclamation and "Question" caption with default
// button index 1; only the text differs between the replace and the rename question.
void ExpectMergeQuestion(const Prompt& prompt, const std::string& text) {
  EXPECT_EQ(prompt.text, text);
  EXPECT_EQ(prompt.caption, "Question");
  EXPECT_EQ(prompt.icon, PromptIcon::kExclamation);
  EXPECT_EQ(prompt.buttons, PromptButtons::kYesNo);
  EXPECT_EQ(prompt.defaultButton, 1);
}

// One row of the duplicate-rule table. Answers are queued in order, and each question is consumed
// by the next answer, so a row with two questions needs two answers.
struct WaypointMergeCase {
  const char* legend;
  Waypoint record;
  MergeMode mode;
  Answers answers;
  MergeOutcome outcome;
  std::vector<std::string> names;  // list order afterwards
  std::vector<std::string> questions;
  double homeLatitude;  // of the waypoint named HOME afterwards
};

// Asked first when the incoming waypoint has a stored name but a different position; the rename
// question below is asked only after this one gets No.
const std::string kReplaceHome = "A waypoint whit the same name 'HOME' exists already!\n\nReplace?";
const std::string kRenameHome =
    "A waypoint whit the same name 'HOME' exists already!\n\nSave with an another name?";

class WaypointMergeTest : public ::testing::TestWithParam<WaypointMergeCase> {};

// Every row starts from HOME (48,11) and PEAK (47,10), with the waypoint counter at 7 and the
// database marked saved, so each outcome's effect on order, naming and the saved flag is visible.
TEST_P(WaypointMergeTest, FollowsTheDuplicateRules) {
  const WaypointMergeCase& row = GetParam();
  DatabaseFixture fixture;
  // With a start number of 7, a rename produces WPL_0007 and stores 8, as checked at the end.
  fixture.settings.WriteDword(SettingsHive::kCurrentUser, kWaypointNamingKey, "StartNumber", 7);
  ASSERT_TRUE(fixture.database.AppendWaypoint(Waypoint("HOME", At(48.0, 11.0), "garage")));
  ASSERT_TRUE(fixture.database.AppendWaypoint(Waypoint("PEAK", At(47.0, 10.0))));
  // Marking the database saved first lets the test see that every outcome except a drop clears the
  // flag.
  fixture.database.SetSaved(true);
  for (PromptAnswer answer : row.answers) fixture.prompter.Script(answer);

  EXPECT_EQ(fixture.database.MergeWaypoint(row.record, "/tmp/drive.txt", row.mode), row.outcome);

  EXPECT_EQ(WaypointNames(fixture.database), row.names);
  const std::vector<Prompt> asked = fixture.prompter.Asked();
  // Sizes are asserted before the loop so a missing or extra prompt fails here rather than
  // indexing past the end.
  ASSERT_EQ(asked.size(), row.questions.size());
  for (size_t i = 0; i < asked.size(); ++i) ExpectMergeQuestion(asked[i], row.questions[i]);
  const auto home = fixture.database.WaypointPosition("HOME");
  ASSERT_TRUE(home.has_value());
  EXPECT_NEAR(home->LatitudeDegrees(), row.homeLatitude, 1e-6);
  // The database stays saved only when nothing was stored; a move to the end counts as a change
  // even though the position is the same.
  EXPECT_EQ(fixture.database.IsSaved(), row.outcome == MergeOutcome::kDropped);
  // A rename takes the counter's number, so 7 is used and 8 is written back.
  if (row.outcome == MergeOutcome::kRenamed) {
    EXPECT_EQ(fixture.Setting(kWaypointNamingKey, "StartNumber"), 8u);
  }
}

// Rows: a new name is appended; the same name at the same position moves to the end without a
// question; Yes to replace also moves to the end, with the new latitude 45; No then Yes appends
// WPL_0007 and keeps HOME at 48; No twice, silent mode, an unknown position or an empty name all
// drop the record without touching the list. The last lambda names each instance after its legend.
INSTANTIATE_TEST_SUITE_P(Records, WaypointMergeTest,
                         ::testing::Values(WaypointMergeCase{"NewName",
                                                             Waypoint("CAMP", At(46.0, 9.0)),
                                                             MergeMode::kAsk,
                                                             {},
                                                             MergeOutcome::kAppended,
                                                             {"HOME", "PEAK", "CAMP"},
                                                             {},
                                                             48.0},
                                           WaypointMergeCase{"SamePositionMovesToEnd",
                                                             Waypoint("HOME", At(48.0, 11.0)),
                                                             MergeMode::kAsk,
                                                             {},
                                                             MergeOutcome::kMovedToEnd,
                                                             {"PEAK", "HOME"},
                                                             {},
                                                             48.0},
                                           WaypointMergeCase{"ReplaceAnswered",
                                                             Waypoint("HOME", At(45.0, 11.0)),
                                                             MergeMode::kAsk,
                                                             {kYes},
                                                             MergeOutcome::kReplaced,
                                                             {"PEAK", "HOME"},
                                                             {kReplaceHome},
                                                             45.0},
                                           WaypointMergeCase{"AnotherNameAnswered",
                                                             Waypoint("HOME", At(45.0, 11.0)),
                                                             MergeMode::kAsk,
                                                             {kNo, kYes},
                                                             MergeOutcome::kRenamed,
                                                             {"HOME", "PEAK", "WPL_0007"},
                                                             {kReplaceHome, kRenameHome},
                                                             48.0},
                                           WaypointMergeCase{"BothDeclined",
                                                             Waypoint("HOME", At(45.0, 11.0)),
                                                             MergeMode::kAsk,
                                                             {kNo, kNo},
                                                             MergeOutcome::kDropped,
                                                             {"HOME", "PEAK"},
                                                             {kReplaceHome, kRenameHome},
                                                             48.0},
                                           WaypointMergeCase{"SilentKeepsStored",
                                                             Waypoint("HOME", At(45.0, 11.0)),
                                                             MergeMode::kSilent,
                                                             {},
                                                             MergeOutcome::kDropped,
                                                             {"HOME", "PEAK"},
                                                             {},
                                                             48.0},
                                           WaypointMergeCase{"UnknownPositionDropped",
                                                             Waypoint("CAMP", LatLong()),
                                                             MergeMode::kAsk,
                                                             {},
                                                             MergeOutcome::kDropped,
                                                             {"HOME", "PEAK"},
                                                             {},
                                                             48.0},
                                           WaypointMergeCase{"EmptyNameDropped",
                                                             Waypoint("", At(46.0, 9.0)),
                                                             MergeMode::kAsk,
                                                             {},
                                                             MergeOutcome::kDropped,
                                                             {"HOME", "PEAK"},
                                                             {},
                                                             48.0}),
                         [](const auto& info) { return info.param.legend; });

// A merge at the same position keeps the stored description "garage", although the incoming record
// has none, but takes the incoming place to store, and the waypoint still reports being stored in
// the database.
TEST(WaypointMergeRulesTest, SamePositionKeepsTheWrittenDescriptionAndPlace) {
  DatabaseFixture fixture;
  ASSERT_TRUE(fixture.database.AppendWaypoint(Waypoint("HOME", At(48.0, 11.0), "garage")));
  fixture.database.MergeWaypoint(Waypoint("HOME", At(48.0, 11.0)), "/dev/ttyUSB0", MergeMode::kAsk);
  const Waypoint merged = *fixture.database.WaypointAt(0);
  EXPECT_EQ(merged.Description(), "garage");
  EXPECT_EQ(merged.PlaceToStore(), "/dev/ttyUSB0");
  EXPECT_TRUE(merged.IsStoredInDatabase());
}

// Replacing B at index 1 is a removal followed by an append. A waypoint target at an index below
// the removed one survives, while one at the removed slot or after it is cleared rather than
// shifted.
TEST(WaypointMergeRulesTest, RemovingAStoredWaypointClearsATargetAtOrAfterIt) {
  struct Case {
    const char* legend;
    int targetIndex;
    TargetKind expected;
  };
  const Case cases[] = {
      {"TargetBefore", 0, TargetKind::kWaypoint},
      {"TargetIsReplaced", 1, TargetKind::kNone},
      {"TargetAfter", 2, TargetKind::kNone},
  };
  for (const Case& row : cases) {
    DatabaseFixture fixture;
    for (const char* name : {"A", "B", "C"}) {
      fixture.database.AppendWaypoint(Waypoint(name, At(1.0, 1.0)));
    }
    fixture.database.SetActiveTarget(TargetKind::kWaypoint, row.targetIndex);
    // Yes answers the replace question, since B arrives at a different position.
    fixture.prompter.Script(PromptAnswer::kYes);
    fixture.database.MergeWaypoint(Waypoint("B", At(2.0, 2.0)), "import", MergeMode::kAsk);
    EXPECT_EQ(fixture.database.Target().kind, row.expected) << row.legend;
  }
}

// The waypoint list as erasing a record that gives way at once leaves it,
// with the positions kept into it: what the database must show however it
// gets there.
struct ListModel {
  // Mirrors the database's waypoint names; the three indices below use -1 for none.
  std::vector<std::string> names;
  int lastUsed = -1;
  int current = -1;
  ActiveTarget target;

  int Find(const std::string& name) const {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
  }
  // Maps an index across the removal of slot removed: the removed slot becomes -1 and later slots
  // shift down. For example, with 1 removed, 3 becomes 2, 1 becomes -1 and 0 stays 0.
  static int After(int index, int removed) {
    if (index == removed) return -1;
    return index > removed ? index - 1 : index;
  }
  // dropTargetAfter picks between the merge rule, which clears a waypoint target at or after the
  // removed slot, and the plain delete rule, which clears it only when it sits on that slot and
  // shifts a later one down.
  void Remove(int at, bool dropTargetAfter) {
    if (target.kind == TargetKind::kWaypoint) {
      const bool drop = dropTargetAfter ? target.index >= at : target.index == at;
      if (drop) target = ActiveTarget();
      // After a clear, the index is left to whatever ActiveTarget() holds; compare reads it only
      // while the kind is not kNone.
      if (target.index > at) --target.index;
    }
    lastUsed = After(lastUsed, at);
    current = After(current, at);
    // Erased last, because the index updates above refer to slots as they were before the removal.
    names.erase(names.begin() + at);
  }
  // A merge of a known name removes it and appends it; a new name is only appended. Either way it
  // becomes last used, while the cursor is only shifted. For example, merging B into A..F gives
  // A,C,D,E,F,B with lastUsed 5.
  void Merge(const std::string& name) {
    if (const int at = Find(name); at >= 0) Remove(at, true);
    names.push_back(name);
    lastUsed = static_cast<int>(names.size()) - 1;
  }
  // Every index at or after the insertion point moves up by one; the -1 values stay put because at
  // is never negative.
  void Insert(int at, const std::string& name) {
    for (int* index : {&lastUsed, &current, &target.index}) {
      if (*index >= at) ++*index;
    }
    names.insert(names.begin() + at, name);
  }
};

// Merges that make stored waypoints give way, with reads and edits by index
// between them. Steps: "M:X" merges X at its position (moved to the end, or
// appended), "R:X" merges X elsewhere and answers Replace, "F:X" finds X,
// "T:i" "C:i" "L:i" set the target, the generator's cursor and the last used
// entry, "D:i" removes, "I:i:X" inserts, "N:i:X" renames, "?" compares everything.
TEST(WaypointMergeRulesTest, GivingWayShowsTheListErasingAtOnceWould) {
  // Each script runs against a fresh database holding A..F.
  const char* const scripts[] = {
      "M:A M:C M:E ? M:B M:A ?",
      "M:A M:B M:C M:D M:E M:F M:A M:B ?",
      "T:4 C:5 L:3 M:B F:E M:D ? T:1 C:1 M:E M:A ?",
      // A target set beyond a record that gave way: by index, not by slot.
      "M:A T:3 M:B ?",
      "M:A T:3 M:E ?",
      "M:B T:3 M:F ? M:C ?",
      "M:F T:1 C:2 M:E ?",
      "M:C D:0 M:D I:1:X M:X R:B ? F:X M:X D:4 ?",
      "M:B M:G R:C F:G M:D C:4 M:A ?",
      // Merged in list order, then a name whose next slot has given way.
      "M:A M:B M:C ? M:B M:A M:B ? M:C M:D ?",
      "M:C N:1:Y M:Y M:D N:0:Z ? M:Z M:Y ?",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    DatabaseFixture fixture;
    ListModel model;
    std::map<std::string, LatLong> positions;
    // A..F sit at latitudes 1 to 6, longitude 2. The positions map remembers each name so that a
    // later M step re-merges at the same position and takes the move-to-end path without a
    // question.
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
      positions[name] = At(name[0] - 'A' + 1.0, 2.0);
      ASSERT_TRUE(fixture.database.AppendWaypoint(Waypoint(name, positions[name])));
      model.names.push_back(name);
    }
    NavigationDatabase& database = fixture.database;
    // Compares target, cursor, last used entry, names, name lookup and index access against the
    // model.
    const auto compare = [&] {
      // The first read by index finds the list as it stands after the merges.
      EXPECT_EQ(database.Target().kind, model.target.kind);
      if (model.target.kind != TargetKind::kNone) {
        EXPECT_EQ(database.Target().index, model.target.index);
      }
      EXPECT_EQ(database.LastUsedWaypoint(), model.lastUsed);
      EXPECT_EQ(database.CurrentWaypoint(), model.current);
      EXPECT_EQ(WaypointNames(database), model.names);
      // Last to first: names asked for in list order are found without the
      // name index, which must hold as well.
      for (size_t i = model.names.size(); i-- > 0;) {
        EXPECT_EQ(database.FindWaypoint(model.names[i]), static_cast<int>(i)) << model.names[i];
        EXPECT_EQ(database.WaypointAt(static_cast<int>(i))->Name(), model.names[i]);
      }
    };
    // Steps are separated by whitespace; an unknown leading character matches no case and only
    // triggers the count checks below.
    std::istringstream steps(script);
    for (std::string step; steps >> step;) {
      SCOPED_TRACE(step);
      // The operand follows the two-character prefix, so "M:A" gives "A" and "?" gives an empty
      // string.
      const std::string operand = step.size() > 2 ? step.substr(2) : "";
      switch (step[0]) {
        case 'M': {
          // New names get latitude 30, so they never coincide with A..F; for example G lands at
          // (30,7).
          if (!positions.contains(operand)) positions[operand] = At(30.0, operand[0] - 'A' + 1.0);
          const MergeOutcome outcome = database.MergeWaypoint(Waypoint(operand, positions[operand]),
                                                              "a.gpx", MergeMode::kAsk);
          // The model, read before it is updated, decides the expected outcome: a name it lacks is
          // appended, a known one moves to the end.
          EXPECT_EQ(outcome,
                    model.Find(operand) < 0 ? MergeOutcome::kAppended : MergeOutcome::kMovedToEnd);
          model.Merge(operand);
          break;
        }
        case 'R':
          // Latitude 40 and a longitude one higher guarantee a different position, so the replace
          // question is asked and the queued Yes answers it.
          positions[operand] = At(40.0, positions[operand].LongitudeDegrees() + 1.0);
          fixture.prompter.Script(PromptAnswer::kYes);
          EXPECT_EQ(database.MergeWaypoint(Waypoint(operand, positions[operand]), "a.gpx",
                                           MergeMode::kAsk),
                    MergeOutcome::kReplaced);
          // A replaced waypoint goes to the end just as a moved one does, so the model applies the
          // same Merge.
          model.Merge(operand);
          break;
        case 'F':
          EXPECT_EQ(database.FindWaypoint(operand), model.Find(operand));
          break;
        case 'T':
          database.SetActiveTarget(TargetKind::kWaypoint, std::stoi(operand));
          model.target = ActiveTarget{TargetKind::kWaypoint, std::stoi(operand)};
          break;
        case 'C':
          database.SetCurrentWaypoint(std::stoi(operand));
          model.current = std::stoi(operand);
          break;
        case 'L':
          // The second argument is fixed at false throughout; the model just records the index.
          database.SetLastUsedWaypoint(std::stoi(operand), false);
          model.lastUsed = std::stoi(operand);
          break;
        case 'D':
          // A plain removal uses the delete rule in the model, which clears only a target on the
          // removed slot.
          ASSERT_TRUE(database.RemoveWaypointAt(std::stoi(operand)));
          model.Remove(std::stoi(operand), false);
          break;
        case 'I': {
          const int at = std::stoi(operand);
          // stoi reads the leading digits of "1:X" and stops at the colon, while the name is the
          // text after it.
          const std::string name = operand.substr(operand.find(':') + 1);
          positions[name] = At(20.0, name[0] - 'A' + 1.0);
          ASSERT_TRUE(database.InsertWaypoint(at, Waypoint(name, positions[name])));
          model.Insert(at, name);
          break;
        }
        case 'N': {
          const int at = std::stoi(operand);
          const std::string name = operand.substr(operand.find(':') + 1);
          // The renamed entry keeps its position, which is read under its old name before the
          // edit.
          positions[name] = *database.WaypointPosition(model.names[static_cast<size_t>(at)]);
          ASSERT_TRUE(database.EditWaypoint(at, name, positions[name]));
          model.names[static_cast<size_t>(at)] = name;
          // The model expects an edit to make the edited entry the last used one.
          model.lastUsed = at;
          break;
        }
        case '?':
          compare();
          break;
      }
      // Neither needs the list compacted.
      EXPECT_EQ(database.WaypointCount(), static_cast<int>(model.names.size()));
      for (const std::string& name : model.names) EXPECT_TRUE(database.HasWaypoint(name)) << name;
    }
    // A final comparison runs even when a script does not end with "?".
    compare();
  }
}

// Names containing ',' or '*' are refused with a single OK-only message, and nothing is stored.
// Both characters are tried on fresh fixtures.
TEST(WaypointMergeRulesTest, RefusesNamesThatCannotBeReadBack) {
  for (const char* name : {"A,B", "A*B"}) {
    DatabaseFixture fixture;
    EXPECT_EQ(fixture.database.MergeWaypoint(Waypoint(name, At(1.0, 1.0)), "kml", MergeMode::kAsk),
              MergeOutcome::kDropped);
    EXPECT_EQ(fixture.database.WaypointCount(), 0);
    const std::vector<Prompt> asked = fixture.prompter.Asked();
    ASSERT_EQ(asked.size(), 1u) << name;
    EXPECT_EQ(asked[0].text, "The name must not contain ',' or '*'.");
    EXPECT_EQ(asked[0].buttons, PromptButtons::kOk);
    EXPECT_EQ(asked[0].icon, PromptIcon::kExclamation);
  }
}

// tourWaypoints are the waypoint names of the route at index 0 afterwards; lastUsed is the
// expected LastUsedRoute, with -1 for none.
struct RouteMergeCase {
  const char* legend;
  Route record;
  MergeMode mode;
  Answers answers;
  MergeOutcome outcome;
  std::vector<std::string> names;
  std::vector<std::string> questions;
  std::vector<std::string> tourWaypoints;
  int lastUsed;
};

const std::string kReplaceTour = "A route whit the same name 'TOUR' exists already!\n\nReplace?";
const std::string kRenameTour =
    "A route whit the same name 'TOUR' exists already!\n\nSave with an another name?";

class RouteMergeTest : public ::testing::TestWithParam<RouteMergeCase> {};

// TOUR (A,B, complete) and LOOP (C) are stored, and the route target points at LOOP, index 1, so a
// replacement at index 0 shows whether the target is cleared.
TEST_P(RouteMergeTest, FollowsTheDuplicateRules) {
  const RouteMergeCase& row = GetParam();
  DatabaseFixture fixture;
  ASSERT_TRUE(fixture.database.AppendRoute(Route("TOUR", {"A", "B"}, RouteType::kComplete)));
  ASSERT_TRUE(fixture.database.AppendRoute(Route("LOOP", {"C"})));
  fixture.database.SetActiveTarget(TargetKind::kRoute, 1);
  // No counter is written here, so a renamed route gets RTE_0000.
  for (PromptAnswer answer : row.answers) fixture.prompter.Script(answer);

  EXPECT_EQ(fixture.database.MergeRoute(row.record, "/tmp/drive.txt", row.mode), row.outcome);

  EXPECT_EQ(RouteNames(fixture.database), row.names);
  EXPECT_EQ(fixture.database.RouteAt(0)->WaypointNames(), row.tourWaypoints);
  const std::vector<Prompt> asked = fixture.prompter.Asked();
  ASSERT_EQ(asked.size(), row.questions.size());
  for (size_t i = 0; i < asked.size(); ++i) ExpectMergeQuestion(asked[i], row.questions[i]);
  EXPECT_EQ(fixture.database.LastUsedRoute(), row.lastUsed);
  // Replacing the route at index 0 drops a route target at or after it.
  EXPECT_EQ(fixture.database.Target().kind,
            row.outcome == MergeOutcome::kReplaced ? TargetKind::kNone : TargetKind::kRoute);
}

// Rows: a new route is appended and becomes last used at 2; the same waypoints with another type
// count as unchanged without a question and mark TOUR last used; a replacement stays in place at
// index 0 instead of moving to the end; No then Yes appends RTE_0000; declining both or silent
// mode drops the route and leaves no last used route.
INSTANTIATE_TEST_SUITE_P(Records, RouteMergeTest,
                         ::testing::Values(RouteMergeCase{"NewName",
                                                          Route("RIDE", {"A"}),
                                                          MergeMode::kAsk,
                                                          {},
                                                          MergeOutcome::kAppended,
                                                          {"TOUR", "LOOP", "RIDE"},
                                                          {},
                                                          {"A", "B"},
                                                          2},
                                           RouteMergeCase{
                                               "SameWaypointsOtherType",
                                               Route("TOUR", {"A", "B"}, RouteType::kWorking),
                                               MergeMode::kAsk,
                                               {},
                                               MergeOutcome::kUnchanged,
                                               {"TOUR", "LOOP"},
                                               {},
                                               {"A", "B"},
                                               0},
                                           RouteMergeCase{"ReplaceInPlace",
                                                          Route("TOUR", {"B", "A"}),
                                                          MergeMode::kAsk,
                                                          {kYes},
                                                          MergeOutcome::kReplaced,
                                                          {"TOUR", "LOOP"},
                                                          {kReplaceTour},
                                                          {"B", "A"},
                                                          0},
                                           RouteMergeCase{"AnotherName",
                                                          Route("TOUR", {"A"}),
                                                          MergeMode::kAsk,
                                                          {kNo, kYes},
                                                          MergeOutcome::kRenamed,
                                                          {"TOUR", "LOOP", "RTE_0000"},
                                                          {kReplaceTour, kRenameTour},
                                                          {"A", "B"},
                                                          2},
                                           RouteMergeCase{"BothDeclined",
                                                          Route("TOUR", {"A"}),
                                                          MergeMode::kAsk,
                                                          {kNo, kNo},
                                                          MergeOutcome::kDropped,
                                                          {"TOUR", "LOOP"},
                                                          {kReplaceTour, kRenameTour},
                                                          {"A", "B"},
                                                          -1},
                                           RouteMergeCase{"SilentKeepsStored",
                                                          Route("TOUR", {"A"}),
                                                          MergeMode::kSilent,
                                                          {},
                                                          MergeOutcome::kDropped,
                                                          {"TOUR", "LOOP"},
                                                          {},
                                                          {"A", "B"},
                                                          -1}),
                         [](const auto& info) { return info.param.legend; });

// GetImportResult reports the highest kind seen since the last reset, counting one or several.
TEST(ImportResultTest, CountsWaypointsThenRoutes) {
  DatabaseFixture fixture;
  NavigationDatabase& database = fixture.database;
  const auto merge = [&](const char* name) {
    database.MergeWaypoint(Waypoint(name, At(1.0, 1.0)), "f", MergeMode::kAsk);
    return database.GetImportResult();
  };
  const auto mergeRoute = [&](const char* name) {
    // A route with an empty waypoint list is still merged and counted.
    database.MergeRoute(Route(name, {}), "f", MergeMode::kAsk);
    return database.GetImportResult();
  };
  // Before any merge, the result is nothing.
  EXPECT_EQ(database.GetImportResult(), ImportResult::kNothing);
  EXPECT_EQ(merge("A"), ImportResult::kOneWaypoint);
  EXPECT_EQ(merge("B"), ImportResult::kSeveralWaypoints);
  EXPECT_EQ(mergeRoute("R1"), ImportResult::kOneRoute);
  EXPECT_EQ(merge("C"), ImportResult::kOneRoute);  // routes outrank waypoints
  EXPECT_EQ(mergeRoute("R2"), ImportResult::kSeveralRoutes);
  // After a reset the tally starts over, so the next route counts as one again.
  database.ResetImportResult();
  EXPECT_EQ(mergeRoute("R3"), ImportResult::kOneRoute);
}

// A generated name is the prefix plus the stored start number padded to four digits, and the
// counter is always advanced.
TEST(NamingRuleTest, NumbersWrapAndTakenNamesGetRandomLetters) {
  struct Case {
    const char* legend;
    std::optional<uint32_t> startNumber;
    const char* existing;
    const char* expectedName;  // null: 12 random letters
    uint32_t storedAfter;
  };
  // Rows: a missing counter yields 0 and stores 1; 42 gives WPL_0042 and stores 43; 9999 wraps to
  // 0 after use; when WPL_0005 is already taken, 12 random letters are returned but the counter
  // still moves on to 6.
  const Case cases[] = {
      {"Missing", std::nullopt, nullptr, "WPL_0000", 1},
      {"Padded", 42, nullptr, "WPL_0042", 43},
      {"Wraps", 9999, nullptr, "WPL_9999", 0},
      {"Taken", 5, "WPL_0005", nullptr, 6},
  };
  for (const Case& row : cases) {
    DatabaseFixture fixture;
    if (row.startNumber)
      fixture.settings.WriteDword(SettingsHive::kCurrentUser, kWaypointNamingKey, "StartNumber",
                                  *row.startNumber);
    if (row.existing) fixture.database.AppendWaypoint(Waypoint(row.existing, At(1.0, 1.0)));
    const std::string name = fixture.database.TakeGeneratedName(ItemKind::kWaypoint);
    if (row.expectedName != nullptr) {
      EXPECT_EQ(name, row.expectedName) << row.legend;
    } else {
      ASSERT_EQ(name.size(), 12u) << row.legend;
      // The cast keeps isalpha defined for chars with the high bit set.
      for (char c : name) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << name;
    }
    EXPECT_EQ(fixture.Setting(kWaypointNamingKey, "StartNumber"), row.storedAfter) << row.legend;
  }
  // Route names use their own key, so a route counter of 12 leaves the waypoint key untouched.
  DatabaseFixture routes;
  routes.settings.WriteDword(SettingsHive::kCurrentUser, kRouteNamingKey, "StartNumber", 12);
  // DefaultNewName does not use up the number: the following TakeGeneratedName still returns
  // RTE_0012.
  EXPECT_EQ(routes.database.DefaultNewName(ItemKind::kRoute), "RTE_0012");
  EXPECT_EQ(routes.database.TakeGeneratedName(ItemKind::kRoute), "RTE_0012");
  EXPECT_EQ(routes.Setting(kWaypointNamingKey, "StartNumber"), std::nullopt);
}

// A merge from the database's own path keeps it saved and marks the record as stored, while a
// merge from any other source clears the saved flag and leaves the record unmarked.
TEST(SavedStateTest, OwnRecordsKeepTheDatabaseSaved) {
  DatabaseFixture fixture;
  fixture.database.SetDatabasePath("/home/u/Documents/NaviStor7.ovr");
  fixture.database.MergeWaypoint(Waypoint("A", At(1.0, 1.0)), "/home/u/Documents/NaviStor7.ovr",
                                 MergeMode::kAsk);
  fixture.database.MergeRoute(Route("R", {"A"}), "/home/u/Documents/NaviStor7.ovr",
                              MergeMode::kAsk);
  EXPECT_TRUE(fixture.database.IsSaved());
  EXPECT_TRUE(fixture.database.WaypointAt(0)->IsStoredInDatabase());
  fixture.database.MergeWaypoint(Waypoint("B", At(1.0, 1.0)), "/dev/ttyUSB0", MergeMode::kAsk);
  EXPECT_FALSE(fixture.database.IsSaved());
  EXPECT_FALSE(fixture.database.WaypointAt(1)->IsStoredInDatabase());

  // The change count taken before a write lets a save complete only if nothing changed in between.
  const uint64_t snapshot = fixture.database.ChangeCount();
  fixture.database.SetWaypointDescription(0, "changed while writing");
  // An edit after the snapshot raises the count, so the stale snapshot is refused and the database
  // stays unsaved.
  EXPECT_FALSE(fixture.database.MarkSavedIfUnchanged(snapshot));
  EXPECT_FALSE(fixture.database.IsSaved());
  // The current count matches, so the database is marked saved.
  EXPECT_TRUE(fixture.database.MarkSavedIfUnchanged(fixture.database.ChangeCount()));
  EXPECT_TRUE(fixture.database.IsSaved());
}

}  // namespace
}  // namespace orv
