/*
 * Tests the database file text and the file on disk. The text tests cover writing with
 * DatabaseFileText, splitting long routes and the 128-byte line limit. They also cover reading
 * lines back through TakeSentence, a random save-and-reload round trip, route export text, the
 * sentence generator and the path helpers. The file tests cover loading and saving on worker
 * threads, keeping aside files with unread lines, the folder lock, error reports and route export.
 * Text checks compare sentence bodies without checksums, but Body still verifies each checksum as
 * it strips it.
 */
#include "nav/navigation_database_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "nav/item_name.h"
#include "navigation_database_fixture.h"
#include "nmea/nmea_sentence.h"
#include "nmea/number_text.h"
#include "test_folder.h"

namespace orv {
namespace {

// The finished text includes the checksum and line end, so results can be concatenated straight
// into file text.
std::string Sentence(const std::string& body) {
  NmeaSentence sentence(body);
  sentence.Finish();
  return sentence.Text();
}

// Splits at "\r\n" only. A trailing "\r\n" gives no empty last line, and a final piece without one
// is kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The text before "*hh", after checking that the checksum is right.
std::string Body(const std::string& line) {
  NmeaSentence sentence(line + "\r\n");
  EXPECT_EQ(sentence.IsChecksumBad(), NmeaBoolean::kFalse) << line;
  // Cuts at the last '*', dropping the checksum digits with it.
  return line.substr(0, line.rfind('*'));
}

// Binary mode keeps the line ends exactly as built.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// A private folder per test, removed with its contents when the object is destroyed.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "navdbXXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The seven head lines that every database file starts with, as bodies without checksum or line
// end.
const std::vector<std::string> kDatabaseHead = {
    "$POVRPVD,Orvelle Recorder 7 Beta,v7.9.85",
    "$POVRCRT,Copyright 2010,Orvelle Records2010",
    "$POVRWRG,WARNING!,Please!,Do NOT change or delete this file!",
    "$POVRWRG,WARNING!,The file contains the DATA BASE of -",
    "$POVRWRG,WARNING!,- Navigation System.",
    "$POVRWRG,WARNING!,If you definitely removed the software from system,-",
    "$POVRWRG,WARNING!,-, you could remove the file too.",
};

// Turns file text into the bodies of its lines, and Body checks each line's checksum on the way.
std::vector<std::string> Bodies(const std::string& text) {
  std::vector<std::string> bodies;
  for (const std::string& line : Lines(text)) bodies.push_back(Body(line));
  return bodies;
}

TEST(DatabaseFileTextTest, EmptyDatabaseIsTheSevenHeadLines) {
  const std::string text = DatabaseFileText(DatabaseContents{});
  EXPECT_EQ(Bodies(text), kDatabaseHead);
  // The text ends with a line end, not a bare last line.
  EXPECT_TRUE(text.ends_with("\r\n"));
}

// Each waypoint gets a description line before its position, even with no description, and a comma
// in a description is written as ';'. Positions are degrees and minutes: 48.1173 gives 48° and
// 0.1173 × 60 = 7.038', written "4807.0380". Likewise -33.91 gives 33° 54.6', written
// "3354.6000,S". Routes default to type C; kWorking writes W.
TEST(DatabaseFileTextTest, WaypointsThenRoutesInListOrder) {
  DatabaseContents contents;
  contents.waypoints.emplace_back("HOME", At(48.1173, 11.516666666666667));
  contents.waypoints.emplace_back("SYD", At(-33.91, -151.205), "harbour, north side");
  contents.routes.emplace_back("R1", std::vector<std::string>{"HOME", "SYD"});
  contents.routes.emplace_back("R2", std::vector<std::string>{}, RouteType::kWorking);
  std::vector<std::string> expected = kDatabaseHead;
  expected.insert(expected.end(), {
                                      "$POVRWPD,HOME,",
                                      "$GPWPL,4807.0380,N,01131.0000,E,HOME",
                                      "$POVRWPD,SYD,harbour; north side",
                                      "$GPWPL,3354.6000,S,15112.3000,W,SYD",
                                      "$GPRTE,1,1,C,R1,HOME,SYD",
                                      "$GPRTE,1,1,W,R2",
                                  });
  EXPECT_EQ(Bodies(DatabaseFileText(contents)), expected);
}

// Each case lists the route sentences expected after the seven head lines.
TEST(DatabaseFileTextTest, RoutesSplitAtTheNameBudget) {
  struct Case {
    const char* legend;
    Route route;
    std::vector<std::string> sentences;
  };
  // Budget for route "R": 42 - 2 = 40; a name of 9 characters costs 10.
  const std::string stem(8, 'n');  // with a digit: 9 characters
  // A 41-character route name leaves 42 - 42 = 0 budget, so the single sentence carries no
  // waypoint names. Four 9-character names cost 4 × 10 = 40, filling the budget exactly, so E
  // starts sentence 2 of 2. The 40-character name costs 41, over the budget, so it stands in a
  // sentence of its own between A and B.
  const Case cases[] = {
      {"LongRouteNameCarriesNoNames",
       Route(std::string(41, 'L'), {"A", "B"}),
       {"$GPRTE,1,1,C," + std::string(41, 'L')}},
      {"ExactFillClosesTheSentence",
       Route("R", {stem + "1", stem + "2", stem + "3", stem + "4", "E"}),
       {"$GPRTE,2,1,C,R," + stem + "1," + stem + "2," + stem + "3," + stem + "4",
        "$GPRTE,2,2,C,R,E"}},
      {"NameOverBudgetStandsAlone",
       Route("R", {"A", std::string(40, 'X'), "B"}),
       {"$GPRTE,3,1,C,R,A", "$GPRTE,3,2,C,R," + std::string(40, 'X'), "$GPRTE,3,3,C,R,B"}},
  };
  for (const Case& row : cases) {
    DatabaseContents contents;
    contents.routes.push_back(row.route);
    std::vector<std::string> bodies = Bodies(DatabaseFileText(contents));
    // Drops the head lines so that only route sentences are compared.
    bodies.erase(bodies.begin(), bodies.begin() + 7);
    EXPECT_EQ(bodies, row.sentences) << row.legend;
  }
}

TEST(DatabaseFileTextTest, TheLongestNamesAndDescriptionsFitALineTheReaderTakes) {
  // A name of the largest size in bytes a name may have.
  const std::string longest(kMaxItemNameBytes, 'N');
  const std::string accented = "\xC3\xA9";  // é
  DatabaseContents contents;
  contents.waypoints.emplace_back(longest, At(-89.5, -179.5), std::string(50, 'd'));
  std::string wide;
  // Fifty two-byte characters, 100 bytes in all.
  for (int i = 0; i < 50; ++i) wide += accented;
  contents.waypoints.emplace_back("W" + std::string(kMaxItemNameBytes - 1, 'w'), At(1.0, 1.0),
                                  wide);
  contents.routes.emplace_back(longest, std::vector<std::string>{longest, "A", longest});
  const std::string text = DatabaseFileText(contents);
  // Every line, counted with its "\r\n", must fit in 128 bytes.
  for (const std::string& line : Lines(text)) EXPECT_LE(line.size() + 2, 128u) << line;
  // Seven head lines, a description line and a position line for each of the two waypoints, and
  // three route sentences.
  EXPECT_EQ(Lines(text).size(), 7u + 4u + 3u);

  std::string out;
  // AppendWritableSentence refuses a line break inside the sentence and a sentence that does not
  // start with '$'.
  EXPECT_FALSE(AppendWritableSentence(out, "$GPWPL,A\r\nB*00\r\n"));
  EXPECT_FALSE(AppendWritableSentence(out, "GPWPL,A*00\r\n"));
  // Counting '$', "*00" and "\r\n", 1 + 124 + 3 + 2 = 130 bytes is refused and 1 + 122 + 3 + 2 =
  // 128 is taken.
  EXPECT_FALSE(AppendWritableSentence(out, "$" + std::string(124, 'A') + "*00\r\n"));
  EXPECT_TRUE(AppendWritableSentence(out, "$" + std::string(122, 'A') + "*00\r\n"));
}

// Reads a database file's text into a fresh database, as the loader does.
DatabaseContents Loaded(const std::string& text, size_t* notTaken = nullptr) {
  NavigationDatabase database;
  database.SetDatabasePath("/db");
  for (const std::string& line : Lines(text)) {
    // Line ends are restored since Lines removed them, and refused lines are counted only when a
    // counter is passed.
    if (!database.TakeSentence(line + "\r\n", "/db") && notTaken != nullptr) ++*notTaken;
  }
  return database.Contents();
}

// Route types are left out of the comparison; only names and waypoint lists are checked.
void ExpectSameRecords(const DatabaseContents& a, const DatabaseContents& b) {
  ASSERT_EQ(a.waypoints.size(), b.waypoints.size());
  for (size_t i = 0; i < a.waypoints.size(); ++i) {
    EXPECT_EQ(a.waypoints[i].Name(), b.waypoints[i].Name());
    EXPECT_EQ(a.waypoints[i].Position(), b.waypoints[i].Position()) << a.waypoints[i].Name();
    EXPECT_EQ(a.waypoints[i].Description(), b.waypoints[i].Description());
  }
  ASSERT_EQ(a.routes.size(), b.routes.size());
  for (size_t i = 0; i < a.routes.size(); ++i) {
    EXPECT_EQ(a.routes[i].Name(), b.routes[i].Name());
    EXPECT_EQ(a.routes[i].WaypointNames(), b.routes[i].WaypointNames());
  }
}

// Random database files of the kind users and other programs write: names of
// any length in ASCII and UTF-8, descriptions with commas and accents, some
// positions no receiver could report, routes of one to many sentences.
std::string RandomDatabaseFile(std::mt19937& random) {
  // A fresh distribution per call draws an integer in [low, high] from the shared generator, so
  // the whole sequence depends only on the seed.
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Pieces of one to three bytes, including ';' and two multi-byte UTF-8 characters. A name of up
  // to 30 pieces can therefore run past the bytes a name may hold.
  const std::vector<std::string> pieces = {
      "A", "b", "7", " ", "_", "-", ".", "\xC3\xA9", "\xE2\x82\xAC", ";"};
  const auto text = [&](int maxPieces) {
    std::string out;
    for (int n = pick(1, maxPieces); n > 0; --n) out += pieces[static_cast<size_t>(pick(0, 9))];
    return out;
  };
  // Whole degrees run up to five past the limit, so some positions are out of range, and minutes
  // span 0 to 59.9999. Width 9 fits "ddmm.mmmm" and width 10 fits "dddmm.mmmm".
  const auto coordinate = [&](int wholeLimit, int width) {
    std::string field;  // in the C number format whatever the test's locale
    AppendFixed(field, pick(0, wholeLimit + 5) * 100.0 + pick(0, 599999) / 10000.0, 4, width, true);
    return field;
  };
  // Starts with the head lines, as a saved file does.
  std::string file = DatabaseFileText({});
  std::vector<std::string> names;
  // Zero to twelve waypoints, about half of them preceded by a description line.
  for (int w = pick(0, 12); w > 0; --w) {
    const std::string name = text(30);
    names.push_back(name);
    if (pick(0, 1) == 1) file += Sentence("$POVRWPD," + name + "," + text(50));
    file += Sentence("$GPWPL," + coordinate(90, 9) + ",N," + coordinate(180, 10) + ",W," + name);
  }
  for (int r = pick(0, 3); r > 0; --r) {
    std::vector<std::string> entries;
    for (int e = pick(1, 8); e > 0; --e) {
      // An entry is random text when there are no names or one time in four, so routes can refer
      // to waypoints that do not exist.
      entries.push_back(names.empty() || pick(0, 3) == 0
                            ? text(12)
                            : names[static_cast<size_t>(pick(0, int(names.size()) - 1))]);
    }
    const std::string routeName = text(20);
    const int total = pick(1, 3);
    // Entries are dealt round-robin, so sentence n holds entries n-1, n-1+total and so on. With 5
    // entries and total 2, sentence 1 holds entries 0, 2 and 4, and sentence 2 holds 1 and 3. A
    // sentence holds none when there are fewer entries than sentences.
    for (int number = 1; number <= total; ++number) {
      std::string body =
          "$GPRTE," + std::to_string(total) + "," + std::to_string(number) + ",C," + routeName;
      for (size_t e = static_cast<size_t>(number - 1); e < entries.size();
           e += static_cast<size_t>(total)) {
        body += "," + entries[e];
      }
      file += Sentence(body);
    }
  }
  return file;
}

TEST(DatabaseFileTextTest, WhatTheReaderTakesSurvivesItsOwnSaveAndReload) {
  // A fixed seed, so every run tests the same 300 files.
  std::mt19937 random(20261213);
  size_t records = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Only what the reader takes is carried forward. The expectations compare that result with its
    // own save, not with the random input.
    const DatabaseContents taken = Loaded(RandomDatabaseFile(random));
    records += taken.waypoints.size() + taken.routes.size();
    const std::string saved = DatabaseFileText(taken);
    size_t notTaken = 0;
    const DatabaseContents reloaded = Loaded(saved, &notTaken);
    // The saved file is fully taken except for its seven head lines.
    EXPECT_EQ(notTaken, 7u);  // the head lines only
    ExpectSameRecords(taken, reloaded);
    // Saving the reloaded database gives the same text, so a second round trip changes nothing.
    EXPECT_EQ(DatabaseFileText(reloaded), saved);
  }
  // Makes sure the random files were not almost all refused.
  EXPECT_GT(records, 1000u);  // the files did hold records to carry over
}

TEST(DatabaseFileTextTest, NamesNoLineCouldHoldAreNotTaken) {
  NavigationDatabase database;
  database.SetDatabasePath("/db");
  // One byte over the largest allowed name.
  const std::string tooLong(kMaxItemNameBytes + 1, 'L');
  EXPECT_FALSE(
      database.TakeSentence(Sentence("$GPWPL,4807.0380,N,01131.0000,E," + tooLong), "/db"));
  // "9512" is 95 degrees of latitude, past the pole, so the position is refused.
  EXPECT_FALSE(database.TakeSentence(Sentence("$GPWPL,9512.0000,N,01131.0000,E,POLE"), "/db"));
  // A route whose name is too long is refused as a whole, with its waypoint names.
  EXPECT_FALSE(database.TakeSentence(Sentence("$GPRTE,1,1,C," + tooLong + ",A,B"), "/db"));
  EXPECT_TRUE(database.TakeSentence(Sentence("$GPWPL,4807.0380,N,01131.0000,E,OK"), "/db"));
  EXPECT_EQ(database.WaypointCount(), 1);
  EXPECT_EQ(database.RouteCount(), 0);
}

struct ReadCase {
  const char* legend;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> waypoints;  // name, description
  std::vector<std::vector<std::string>> routes;                // name, then its waypoints
};

class DatabaseReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DatabaseReadTest, PairsDescriptionsAndCollectsRoutes) {
  DatabaseFixture fixture;
  // Every line comes from the source "file". The return value is ignored because the cases check
  // only what ends up in the database.
  for (const std::string& line : GetParam().lines) fixture.database.TakeSentence(line, "file");
  std::vector<std::pair<std::string, std::string>> waypoints;
  std::vector<std::vector<std::string>> routes;
  for (const Waypoint& waypoint : fixture.database.Contents().waypoints) {
    waypoints.emplace_back(waypoint.Name(), waypoint.Description());
  }
  for (const Route& route : fixture.database.Contents().routes) {
    std::vector<std::string> names{route.Name()};
    names.insert(names.end(), route.WaypointNames().begin(), route.WaypointNames().end());
    routes.push_back(names);
  }
  EXPECT_EQ(waypoints, GetParam().waypoints);
  EXPECT_EQ(routes, GetParam().routes);
}

// Three decimals of minutes, fewer than the writer uses, are still read.
const std::string kWplA = Sentence("$GPWPL,4807.038,N,01131.000,E,A");
const std::string kWplB = Sentence("$GPWPL,4807.038,N,01131.000,E,B");

// A description waits for the next position line and is dropped if that line has another name. A
// later description replaces a pending one, and a three-field description is ignored. The prefix
// before WPD and WPL is not checked. A route sentence continues a route only with the same total
// and name and a number in 1..total. A continuation with no start is dropped, and one sentence
// with no names gives an empty route.
INSTANTIATE_TEST_SUITE_P(
    Lines, DatabaseReadTest,
    ::testing::Values(
        ReadCase{"DescriptionBeforeItsWaypoint",
                 {Sentence("$POVRWPD,A,shed"), kWplA},
                 {{"A", "shed"}},
                 {}},
        ReadCase{"OtherTalkerSameMnemonic",
                 {Sentence("$XXWPD,A,shed"), Sentence("$GNWPL,4807.038,N,01131.000,E,A")},
                 {{"A", "shed"}},
                 {}},
        ReadCase{"DescriptionOfAnotherNameIsLost",
                 {Sentence("$POVRWPD,A,shed"), kWplB, kWplA},
                 {{"B", ""}, {"A", ""}},
                 {}},
        ReadCase{"SecondDescriptionReplacesFirst",
                 {Sentence("$POVRWPD,A,shed"), Sentence("$POVRWPD,B,barn"), kWplA},
                 {{"A", ""}},
                 {}},
        ReadCase{"ThreeFieldDescriptionIgnored",
                 {Sentence("$POVRWPD,A,shed,x"), kWplA},
                 {{"A", ""}},
                 {}},
        ReadCase{"BadOrMissingChecksumIgnored",
                 {"$GPWPL,4807.038,N,01131.000,E,A*00\r\n", "$GPWPL,4807.038,N,01131.000,E,A\r\n",
                  "garbage\r\n", "", kWplB},
                 {{"B", ""}},
                 {}},
        ReadCase{"RouteOverTwoSentences",
                 {Sentence("$GPRTE,2,1,C,R,A,B"), Sentence("$GPRTE,2,2,C,R,C")},
                 {},
                 {{"R", "A", "B", "C"}}},
        ReadCase{"InconsistentContinuationIgnored",
                 {Sentence("$GPRTE,2,1,C,R,A"), Sentence("$GPRTE,3,2,C,R,X"),
                  Sentence("$GPRTE,2,2,C,Q,Y"), Sentence("$GPRTE,2,2,C,R,B")},
                 {},
                 {{"R", "A", "B"}}},
        ReadCase{"NumberOutOfRangeIgnored",
                 {Sentence("$GPRTE,1,0,C,R,A"), Sentence("$GPRTE,1,2,C,R,A"),
                  Sentence("$GPRTE,1,1,C,S")},
                 {},
                 {{"S"}}},
        ReadCase{"ContinuationWithoutStartIgnored", {Sentence("$GPRTE,2,2,C,R,A")}, {}, {}},
        ReadCase{"HeadLinesIgnored", {Sentence("$POVRWRG,WARNING!,- Navigation System.")}, {}, {}}),
    [](const auto& info) { return info.param.legend; });

// Partial routes are kept apart by source. The X sentence from the serial device does not join
// route R from "file", and that source's route stays unfinished, so only one route exists.
TEST(DatabaseReadTest, SourcesDoNotMixTheirRoutes) {
  DatabaseFixture fixture;
  fixture.database.TakeSentence(Sentence("$GPRTE,2,1,C,R,A"), "file");
  fixture.database.TakeSentence(Sentence("$GPRTE,2,1,C,R,X"), "/dev/ttyUSB0");
  fixture.database.TakeSentence(Sentence("$GPRTE,2,2,C,R,B"), "file");
  ASSERT_EQ(fixture.database.RouteCount(), 1);
  EXPECT_EQ(fixture.database.RouteAt(0)->WaypointNames(), (std::vector<std::string>{"A", "B"}));
}

DatabaseContents SampleContents() {
  DatabaseContents contents;
  contents.waypoints.emplace_back("HOME", At(48.1173, 11.5166), "garage, behind");
  contents.waypoints.emplace_back("CAPE", At(-34.3568, 18.4740), std::string(60, 'd'));
  contents.waypoints.emplace_back("DATELINE", At(-16.5, -179.9999));
  contents.waypoints.emplace_back("POLE", At(89.9999, 0.0001));
  std::vector<std::string> many;
  for (int i = 0; i < 23; ++i) many.push_back(i % 2 ? "HOME" : "CAPE");
  contents.routes.emplace_back("LONG ROUTE", many);
  contents.routes.emplace_back("EMPTY", std::vector<std::string>{}, RouteType::kWorking);
  contents.routes.emplace_back("NOTYPE", std::vector<std::string>{"POLE", "MISSING"},
                               RouteType::kNone);
  return contents;
}

// Using the database path as the source marks each waypoint as stored in the database and leaves
// the database saved after the read.
TEST(DatabaseRoundTripTest, WrittenFileReadsBackToTheSameDatabase) {
  const DatabaseContents written = SampleContents();
  const std::string text = DatabaseFileText(written);
  DatabaseFixture fixture;
  fixture.database.SetDatabasePath("/docs/NaviStor7.ovr");
  for (const std::string& line : Lines(text)) {
    fixture.database.TakeSentence(line + "\r\n", "/docs/NaviStor7.ovr");
  }
  const DatabaseContents read = fixture.database.Contents();
  ASSERT_EQ(read.waypoints.size(), written.waypoints.size());
  for (size_t i = 0; i < read.waypoints.size(); ++i) {
    EXPECT_EQ(read.waypoints[i].Name(), written.waypoints[i].Name());
    EXPECT_EQ(read.waypoints[i].Description(), written.waypoints[i].Description());
    EXPECT_EQ(read.waypoints[i].Position(), written.waypoints[i].Position());
    EXPECT_TRUE(read.waypoints[i].IsStoredInDatabase());
  }
  ASSERT_EQ(read.routes.size(), written.routes.size());
  for (size_t i = 0; i < read.routes.size(); ++i) {
    EXPECT_EQ(read.routes[i].ToRecord(), written.routes[i].ToRecord());
  }
  EXPECT_TRUE(fixture.database.IsSaved());
  // Writing what was read gives the same text byte for byte.
  EXPECT_EQ(DatabaseFileText(read), text);
}

// The route file has a five-line head of its own. Then comes a description and a position for
// every entry in route order, repeats included, and finally the route sentence. GONE has no
// waypoint, so it writes no position lines but stays in the route sentence.
TEST(RouteFileTextTest, WaypointsInRouteOrderThenTheRoute) {
  DatabaseFixture fixture;
  fixture.database.AppendWaypoint(Waypoint("A", At(1.0, 2.0), "first"));
  fixture.database.AppendWaypoint(Waypoint("B", At(3.0, 4.0)));
  fixture.database.AppendRoute(Route("R", {"B", "GONE", "A", "B"}));
  const std::vector<std::string> expected = {
      "$POVRPVD,Orvelle Recorder 7 Beta,v7.9.85",
      "$POVRCRT,Copyright 2010,Orvelle Records2010",
      "$POVRWRG,WARNING!,Please!,Do NOT change or delete this file!",
      "$POVRWRG,WARNING!,The file contains the waypoints-",
      "$POVRWRG,WARNING!,-of a route",
      "$POVRWPD,B,",
      "$GPWPL,0300.0000,N,00400.0000,E,B",
      "$POVRWPD,A,first",
      "$GPWPL,0100.0000,N,00200.0000,E,A",
      "$POVRWPD,B,",
      "$GPWPL,0300.0000,N,00400.0000,E,B",
      "$GPRTE,1,1,C,R,B,GONE,A,B",
  };
  EXPECT_EQ(Bodies(RouteFileText(fixture.database, 0)), expected);
  // An index past the last route gives an empty string.
  EXPECT_EQ(RouteFileText(fixture.database, 1), "");
}

TEST(SentenceGeneratorTest, CurrentItemsGiveTheSentencesOfTheFile) {
  DatabaseFixture fixture;
  const DatabaseContents contents = SampleContents();
  for (const Waypoint& waypoint : contents.waypoints) fixture.database.AppendWaypoint(waypoint);
  for (const Route& route : contents.routes) fixture.database.AppendRoute(route);
  NmeaSentence sentence;
  // With no current waypoint nothing is generated.
  EXPECT_FALSE(fixture.database.GenerateSentence("WPL", sentence));  // no current waypoint

  std::string generated;
  // Waypoint 1 is CAPE, so WPD then WPL give its two lines of the file.
  fixture.database.SetCurrentWaypoint(1);
  for (const char* mnemonic : {"WPD", "WPL"}) {
    ASSERT_TRUE(fixture.database.GenerateSentence(mnemonic, sentence));
    generated += sentence.Text();
  }
  fixture.database.SetCurrentRoute(0);
  int sentences = 0;
  // RTE yields the route's sentences one per call until it returns false. The cap of 100 stops the
  // loop if that never happens.
  while (fixture.database.GenerateSentence("RTE", sentence) && sentences < 100) {
    generated += sentence.Text();
    ++sentences;
  }
  EXPECT_GT(sentences, 1);
  // A mnemonic the database does not generate returns false.
  EXPECT_FALSE(fixture.database.GenerateSentence("GGA", sentence));

  const std::string file = DatabaseFileText(contents);
  const size_t waypointAt = file.find("$POVRWPD,CAPE,");
  const size_t routeAt = file.find("$GPRTE,");
  const size_t routeEnd = file.find("$GPRTE,1,1,W,EMPTY");
  ASSERT_NE(routeEnd, std::string::npos);
  const size_t waypointEnd = file.find("$POVRWPD,DATELINE,");
  // The generated text must equal CAPE's lines up to DATELINE's description, followed by LONG
  // ROUTE's sentences up to the EMPTY route's sentence.
  EXPECT_EQ(generated, file.substr(waypointAt, waypointEnd - waypointAt) +
                           file.substr(routeAt, routeEnd - routeAt));
  // Asked again, the route starts from its first sentence.
  ASSERT_TRUE(fixture.database.GenerateSentence("RTE", sentence));
  // Compared with the first route line, including its "\r\n".
  EXPECT_EQ(sentence.Text(), file.substr(routeAt, file.find("\r\n", routeAt) + 2 - routeAt));
}

TEST(DatabaseFilePathTest, NamesAndBackup) {
  EXPECT_EQ(DatabaseFilePath("/home/u/Documents"), "/home/u/Documents/NaviStor7.ovr");
  // A trailing '/' on the folder does not double the separator.
  EXPECT_EQ(DatabaseFilePath("/home/u/Documents/"), "/home/u/Documents/NaviStor7.ovr");
  // For this name the backup replaces the extension's last character with '~'.
  EXPECT_EQ(BackupPathOf("/home/u/Documents/NaviStor7.ovr"), "/home/u/Documents/NaviStor7.ov~");
}

// --- Loading and saving on the worker threads --------------------------------------

TEST(DatabaseFileWorkerTest, LoadCreatesTheFileAndSaveKeepsTheOldOneAsBackup) {
  TemporaryFolder folder;
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  // Nothing can be saved before a load has completed.
  EXPECT_FALSE(file.CanSaveNow());
  ASSERT_TRUE(file.StartLoading(folder.Path()));
  file.WaitForLoad();
  EXPECT_TRUE(file.IsLoadComplete());
  // A missing database file is created empty by the load.
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ovr")), "");
  EXPECT_FALSE(file.CanSaveNow());  // nothing changed

  fixture.database.AppendWaypoint(Waypoint("FIRST", At(1.0, 1.0)));
  ASSERT_TRUE(file.CanSaveNow());
  // StartSaveNow returns once the write has started on a worker, so WaitForSave must come before
  // the results are checked.
  ASSERT_TRUE(file.StartSaveNow());
  file.WaitForSave();
  EXPECT_TRUE(fixture.database.IsSaved());
  const std::string first = test::ReadWholeFile(folder.File("NaviStor7.ovr"));
  EXPECT_NE(first.find(",FIRST*"), std::string::npos);
  // The backup holds the empty file that the first save replaced.
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ov~")), "");

  fixture.database.AppendWaypoint(Waypoint("SECOND", At(1.0, 1.0)));
  // SaveAtExit finishes the write before it returns, and afterwards the backup holds the text with
  // FIRST.
  EXPECT_TRUE(file.SaveAtExit());
  EXPECT_NE(test::ReadWholeFile(folder.File("NaviStor7.ovr")).find(",SECOND*"), std::string::npos);
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ov~")), first);
  EXPECT_TRUE(file.SaveAtExit());  // saved: no write
  // Only the database and its backup remain: no temporary files left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_TRUE(fixture.prompter.Asked().empty());
}

TEST(DatabaseFileWorkerTest, LoadReadsTheFileAndRestoresTheLastUsedEntries) {
  TemporaryFolder folder;
  // A 300-character junk line comes before a last sentence. The load goes past it, so TAIL is the
  // fifth waypoint, at index 4.
  WriteFile(folder.File("NaviStor7.ovr"), DatabaseFileText(SampleContents()) +
                                              std::string(300, 'x') + "\r\n" +
                                              Sentence("$GPWPL,0100.000,N,00100.000,E,TAIL"));
  DatabaseFixture fixture;
  // Last-used indices come from the settings. Index 2 is within the five waypoints and is kept;
  // index 7 is past the three routes and comes back as 2.
  fixture.settings.WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey,
                              "WaypointLastUsedIndex", 2);
  fixture.settings.WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, "RouteLastUsedIndex",
                              7);  // out of range
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(folder.Path() + "/"));
  file.WaitForLoad();
  EXPECT_EQ(fixture.database.WaypointCount(), 5);
  EXPECT_EQ(fixture.database.FindWaypoint("TAIL"), 4);
  EXPECT_EQ(fixture.database.RouteCount(), 3);
  EXPECT_TRUE(fixture.database.IsSaved());
  EXPECT_EQ(fixture.database.LastUsedWaypoint(), 2);
  EXPECT_EQ(fixture.database.LastUsedRoute(), 2);  // the last merged route
  EXPECT_EQ(fixture.database.GetImportResult(), ImportResult::kNothing);
}

TEST(DatabaseFileWorkerTest, LoadRunsBesideReadersAndALiveSource) {
  TemporaryFolder folder;
  DatabaseContents big;
  for (int i = 0; i < 3000; ++i) big.waypoints.emplace_back("F" + std::to_string(i), At(1.0, 1.0));
  WriteFile(folder.File("NaviStor7.ovr"), DatabaseFileText(big));
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(folder.Path()));
  // A second writer adds 500 waypoints from another source while 3000 load, making 3500 in all.
  std::thread receiver([&] {
    for (int i = 0; i < 500; ++i) {
      fixture.database.TakeSentence(Sentence("$GPWPL,0100.000,N,00100.000,E,L" + std::to_string(i)),
                                    "/dev/ttyUSB0");
    }
  });
  // Index and name lookups must agree during the load. WaypointAt gives nothing when count - 1 is
  // not valid, as with -1 before the first waypoint arrives.
  while (file.IsLoading()) {
    const int count = fixture.database.WaypointCount();
    const std::optional<Waypoint> last = fixture.database.WaypointAt(count - 1);
    if (last) {
      EXPECT_GE(fixture.database.FindWaypoint(last->Name()), 0);
    }
  }
  receiver.join();
  file.WaitForLoad();
  EXPECT_EQ(fixture.database.WaypointCount(), 3500);
  EXPECT_FALSE(fixture.database.IsSaved());  // the receiver's waypoints are not in the file
}

TEST(DatabaseFileWorkerTest, OutOfMemoryStopsTheLoadAndBlocksWritingBack) {
  TemporaryFolder folder;
  WriteFile(folder.File("NaviStor7.ovr"), DatabaseFileText(SampleContents()));
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  int lines = 0;
  // The handler replaces the loader's line handling. Its verdict decides whether a line counts as
  // taken, and kOutOfMemory ends the load.
  ASSERT_TRUE(file.StartLoading(folder.Path(), [&](std::string_view line) {
    if (++lines == 10) return NavigationDatabaseFile::LineVerdict::kOutOfMemory;
    return fixture.database.TakeSentence(line, file.Path())
               ? NavigationDatabaseFile::LineVerdict::kTaken
               : NavigationDatabaseFile::LineVerdict::kNotTaken;
  }));
  file.WaitForLoad();
  EXPECT_EQ(lines, 10);
  EXPECT_EQ(fixture.database.WaypointCount(), 1);
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  EXPECT_EQ(fixture.prompter.Asked()[0].text, "Out of memory");
  EXPECT_EQ(fixture.prompter.Asked()[0].caption, "Irreparable Error");
  EXPECT_EQ(fixture.prompter.Asked()[0].icon, PromptIcon::kStop);

  // What was read is a part of the file: writing it back would lose the rest.
  fixture.database.AppendWaypoint(Waypoint("NEW", At(1.0, 1.0)));
  // A load stopped part-way leaves nothing that may be saved. CanSaveNow is false, and SaveAtExit
  // leaves the file as it was.
  EXPECT_FALSE(file.CanSaveNow());
  file.SaveAtExit();
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7.ovr")), DatabaseFileText(SampleContents()));
}

TEST(DatabaseFileWorkerTest, FailedWriteIsReportedAndLeavesTheDatabaseUnsaved) {
  TemporaryFolder folder;
  const std::string documents = folder.File("Documents");
  std::filesystem::create_directory(documents);
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(documents));
  file.WaitForLoad();
  fixture.database.AppendWaypoint(Waypoint("A", At(1.0, 1.0)));
  std::filesystem::remove_all(documents);  // the folder went away under the program
  // Save returns false when the file cannot be created and reports the failure through the
  // prompter.
  EXPECT_FALSE(file.Save());
  EXPECT_FALSE(fixture.database.IsSaved());
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  const Prompt report = fixture.prompter.Asked()[0];
  // The report starts with the failed call and error number, and its context line holds the folder
  // path.
  EXPECT_TRUE(report.text.starts_with("CreateFile failed\n\nError:(2)\n\n")) << report.text;
  EXPECT_NE(report.text.find("\nContext:" + documents), std::string::npos);
  EXPECT_EQ(report.caption, "Irreparable Error");
}

std::string WithLfOnly(std::string text) {
  // Removes each '\r' that stands before a '\n'. The search resumes at the '\n' now at that
  // position.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

TEST(DatabaseFileWorkerTest, LinesEndingInLfAloneReadAsTheirSentences) {
  const std::string text = DatabaseFileText(SampleContents());
  for (const std::string& variant :
       {WithLfOnly(text), WithLfOnly(text).substr(0, text.size() - 1)}) {
    TemporaryFolder folder;
    WriteFile(folder.File("NaviStor7.ovr"), variant);
    DatabaseFixture fixture;
    NavigationDatabaseFile file(fixture.database, &fixture.prompter);
    ASSERT_TRUE(file.StartLoading(folder.Path()));
    file.WaitForLoad();
    EXPECT_EQ(file.UnreadLines(), 0u);
    // LF-only input must give the same records as the CRLF text.
    ExpectSameRecords(fixture.database.Contents(), Loaded(text));
    EXPECT_EQ(fixture.database.WaypointCount(), 4);
    EXPECT_TRUE(fixture.prompter.Asked().empty());
  }
}

TEST(DatabaseFileWorkerTest, AFileWithUnreadLinesIsKeptAsideBeforeItIsReplaced) {
  TemporaryFolder folder;
  // Four lines that are not taken follow the sample: plain text, a wrong checksum, a 70-character
  // name and 300 'x's. The empty line after them is not counted.
  const std::string original = DatabaseFileText(SampleContents()) + "garbage\r\n" +
                               "$GPWPL,4807.0380,N,01131.0000,E,BAD*00\r\n" +
                               Sentence("$GPWPL,4807.0380,N,01131.0000,E," + std::string(70, 'L')) +
                               std::string(300, 'x') + "\n\r\n";
  WriteFile(folder.File("NaviStor7.ovr"), original);
  // Takes the kept-aside name that has no number, so the next copy must be numbered.
  WriteFile(folder.File("NaviStor7-unread-lines.ovr"), "an older one");
  DatabaseFixture fixture;
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  ASSERT_TRUE(file.StartLoading(folder.Path()));
  file.WaitForLoad();
  // The head lines are not counted among the unread lines.
  EXPECT_EQ(file.UnreadLines(), 4u);
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  EXPECT_EQ(fixture.prompter.Asked()[0].text,
            "4 lines of the navigation database '" + folder.File("NaviStor7.ovr") +
                "' could not be read and are left out. The file as it is now will be kept "
                "aside before the database is saved.");

  fixture.database.AppendWaypoint(Waypoint("NEW", At(1.0, 1.0)));
  ASSERT_TRUE(file.Save());
  // The copy kept aside takes "-2" and equals the file from before the save.
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7-unread-lines-2.ovr")), original);
  EXPECT_EQ(test::ReadWholeFile(folder.File("NaviStor7-unread-lines.ovr")), "an older one");
  ASSERT_EQ(fixture.prompter.Asked().size(), 2u);
  EXPECT_EQ(fixture.prompter.Asked()[1].text,
            "The navigation database with lines that could not be read has been kept as '" +
                folder.File("NaviStor7-unread-lines-2.ovr") + "'.");
  // Once kept, later saves replace the file as usual.
  fixture.database.AppendWaypoint(Waypoint("NEWER", At(2.0, 1.0)));
  ASSERT_TRUE(file.Save());
  // A second save keeps no further copy.
  EXPECT_FALSE(std::filesystem::exists(folder.File("NaviStor7-unread-lines-3.ovr")));
  // Four sample waypoints plus NEW and NEWER make six, so the long name was never taken.
  EXPECT_EQ(fixture.database.WaypointCount(), 6);
}

TEST(DatabaseFolderLockTest, ASecondHolderWaitsThenGetsItOrIsRefused) {
  TemporaryFolder folder;
  const std::string path = folder.File("NaviStor7.ovr");
  // An optional, so the other thread can drop the lock with reset.
  std::optional<DatabaseFolderLock> first(std::in_place, path);
  ASSERT_TRUE(first->IsHeld());
  // With only 50 ms to wait, the second lock fails with EWOULDBLOCK.
  const DatabaseFolderLock refused(path, std::chrono::milliseconds(50));
  EXPECT_FALSE(refused.IsHeld());
  EXPECT_EQ(refused.Error(), EWOULDBLOCK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first.reset();
  });
  // The first lock is released after about 100 ms, well inside the ten-second wait.
  const DatabaseFolderLock waited(path, std::chrono::seconds(10));
  release.join();
  EXPECT_TRUE(waited.IsHeld());
}

TEST(ReportFileErrorTest, SystemErrorText) {
  ScriptedPrompter prompter;
  ReportFileError(&prompter, FileError{"MoveFile", 2, "/docs/~abc.tmp"});
  ReportFileError(&prompter, FileError{"WriteFile", 28, ""});
  ReportFileError(&prompter, FileError{"WriteFile", 0, "ignored"});
  const std::vector<Prompt> asked = prompter.Asked();
  // Error number 0 prompts nothing, so three reports give two prompts.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, "MoveFile failed\n\nError:(2)\n\n" + std::string(std::strerror(2)) +
                               "\nContext:/docs/~abc.tmp");
  // With an empty context there is no context line.
  EXPECT_EQ(asked[1].text, "WriteFile failed\n\nError:(28)\n\n" + std::string(std::strerror(28)));
  EXPECT_EQ(asked[0].caption, "Irreparable Error");
  EXPECT_EQ(asked[0].icon, PromptIcon::kStop);
}

TEST(ExportRouteTest, WritesTheRouteFileAndConfirms) {
  TemporaryFolder folder;
  DatabaseFixture fixture;
  fixture.database.AppendWaypoint(Waypoint("A", At(1.0, 2.0)));
  fixture.database.AppendRoute(Route("R", {"A"}));
  NavigationDatabaseFile file(fixture.database, &fixture.prompter);
  const std::string path = folder.File("route.txt");
  // The exported file must equal RouteFileText for route 0, and an information prompt confirms the
  // save.
  ASSERT_TRUE(file.ExportRoute(0, path));
  EXPECT_EQ(test::ReadWholeFile(path), RouteFileText(fixture.database, 0));
  ASSERT_EQ(fixture.prompter.Asked().size(), 1u);
  EXPECT_EQ(fixture.prompter.Asked()[0].text,
            "The file '" + path +
                "' was successfully saved. Please! Use the File Explorer to copy or move the "
                "file.");
  EXPECT_EQ(fixture.prompter.Asked()[0].icon, PromptIcon::kInformation);
}

}  // namespace
}  // namespace orv
