// The database file's text: what is written, how it is read back, the
// route file and the sentences generated from the current items.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "nav/item_name.h"
#include "nav/navigation_database_file.h"
#include "navigation_database_file_support.h"
#include "navigation_database_fixture.h"
#include "nmea/nmea_sentence.h"
#include "nmea/number_text.h"

namespace orv {
namespace {

// The text before "*hh", after checking that the checksum is right.
std::string Body(const std::string& line) {
  // Lines drops the line ends, so CRLF is appended back before parsing. A bad checksum fails the
  // test but still returns the body, cut at the last star.
  NmeaSentence sentence(line + "\r\n");
  EXPECT_EQ(sentence.IsChecksumBad(), NmeaBoolean::kFalse) << line;
  return line.substr(0, line.rfind('*'));
}

// DatabaseFileText writes these seven lines before any record; the comparison uses bodies, so
// checksums don't enter it.
const std::vector<std::string> kDatabaseHead = {
    "$POVRPVD,Orvelle Recorder 7 Beta,v7.9.85",
    "$POVRCRT,Copyright 2010,Orvelle Records2010",
    "$POVRWRG,WARNING!,Please!,Do NOT change or delete this file!",
    "$POVRWRG,WARNING!,The file contains the DATA BASE of -",
    "$POVRWRG,WARNING!,- Navigation System.",
    "$POVRWRG,WARNING!,If you definitely removed the software from system,-",
    "$POVRWRG,WARNING!,-, you could remove the file too.",
};

std::vector<std::string> Bodies(const std::string& text) {
  std::vector<std::string> bodies;
  for (const std::string& line : Lines(text)) bodies.push_back(Body(line));
  return bodies;
}

// Even an empty database gives the seven head lines, and the text still ends in CRLF.
TEST(DatabaseFileTextTest, EmptyDatabaseIsTheSevenHeadLines) {
  const std::string text = DatabaseFileText(DatabaseContents{});
  EXPECT_EQ(Bodies(text), kDatabaseHead);
  EXPECT_TRUE(text.ends_with("\r\n"));
}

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

// The first two RTE fields are the sentence total and the sentence number.
TEST(DatabaseFileTextTest, RoutesSplitAtTheNameBudget) {
  struct Case {
    const char* legend;
    Route route;
    std::vector<std::string> sentences;
  };
  // Budget for route "R": 42 - 2 = 40; a name of 9 characters costs 10.
  const std::string stem(8, 'n');  // with a digit: 9 characters
  // ExactFill: four names of 9 characters cost 4 × 10 = 40, which is the whole budget, so E opens
  // sentence 2 of 2. A route name of 41 characters leaves no room, and A and B are not written.
  // Forty X cost 41, more than 40, so that name gets a sentence of its own.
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
    // Drops the seven head lines so that only the route sentences are compared.
    bodies.erase(bodies.begin(), bodies.begin() + 7);
    EXPECT_EQ(bodies, row.sentences) << row.legend;
  }
}

// 50 two-byte characters give a description of 100 bytes, so the limit is counted in bytes. The
// expected count is 7 head lines, plus a WPD and a WPL for each of the two waypoints, plus three
// RTE sentences for the route.
TEST(DatabaseFileTextTest, TheLongestNamesAndDescriptionsFitALineTheReaderTakes) {
  const std::string longest(kMaxItemNameBytes, 'N');
  const std::string accented = "\xC3\xA9";  // é
  DatabaseContents contents;
  contents.waypoints.emplace_back(longest, At(-89.5, -179.5), std::string(50, 'd'));
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += accented;
  contents.waypoints.emplace_back("W" + std::string(kMaxItemNameBytes - 1, 'w'), At(1.0, 1.0),
                                  wide);
  contents.routes.emplace_back(longest, std::vector<std::string>{longest, "A", longest});
  const std::string text = DatabaseFileText(contents);
  // The +2 adds back the CRLF that Lines removed, so each full line must stay within 128 bytes.
  for (const std::string& line : Lines(text)) EXPECT_LE(line.size() + 2, 128u) << line;
  EXPECT_EQ(Lines(text).size(), 7u + 4u + 3u);

  std::string out;
  // Rejected: a line end inside the sentence, a missing dollar sign, and 1 + 124 + 3 + 2 = 130
  // bytes. The last call, at 1 + 122 + 3 + 2 = 128 bytes, is accepted.
  EXPECT_FALSE(AppendWritableSentence(out, "$GPWPL,A\r\nB*00\r\n"));
  EXPECT_FALSE(AppendWritableSentence(out, "GPWPL,A*00\r\n"));
  EXPECT_FALSE(AppendWritableSentence(out, "$" + std::string(124, 'A') + "*00\r\n"));
  EXPECT_TRUE(AppendWritableSentence(out, "$" + std::string(122, 'A') + "*00\r\n"));
}

// Random database files of the kind users and other programs write: names of
// any length in ASCII and UTF-8, descriptions with commas and accents, some
// positions no receiver could report, routes of one to many sentences.
std::string RandomDatabaseFile(std::mt19937& random) {
  // uniform_int_distribution includes both bounds, so pick(1, 3) can return 1, 2 or 3.
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Pieces of one and of several bytes, a semicolon and a space; none is a comma, which would
  // split a field.
  const std::vector<std::string> pieces = {
      "A", "b", "7", " ", "_", "-", ".", "\xC3\xA9", "\xE2\x82\xAC", ";"};
  const auto text = [&](int maxPieces) {
    std::string out;
    for (int n = pick(1, maxPieces); n > 0; --n) out += pieces[static_cast<size_t>(pick(0, 9))];
    return out;
  };
  // Writes ddmm.mmmm: the whole part goes up to limit + 5 degrees, so for example 95 degrees for
  // latitude, and the minutes run from 0 to 59.9999. Widths of 9 and 10 fit latitude and
  // longitude.
  const auto coordinate = [&](int wholeLimit, int width) {
    std::string field;  // in the C number format whatever the test's locale
    AppendFixed(field, pick(0, wholeLimit + 5) * 100.0 + pick(0, 599999) / 10000.0, 4, width, true);
    return field;
  };
  // Starts from the seven head lines, as a saved file does.
  std::string file = DatabaseFileText({});
  std::vector<std::string> names;
  for (int w = pick(0, 12); w > 0; --w) {
    const std::string name = text(30);
    names.push_back(name);
    // About half of the waypoints get a description, always just before their WPL.
    if (pick(0, 1) == 1) file += Sentence("$POVRWPD," + name + "," + text(50));
    file += Sentence("$GPWPL," + coordinate(90, 9) + ",N," + coordinate(180, 10) + ",W," + name);
  }
  for (int r = pick(0, 3); r > 0; --r) {
    std::vector<std::string> entries;
    for (int e = pick(1, 8); e > 0; --e) {
      // A quarter of the entries, or all of them when there are no waypoints, are random text, so
      // routes also name waypoints that don't exist.
      entries.push_back(names.empty() || pick(0, 3) == 0
                            ? text(12)
                            : names[static_cast<size_t>(pick(0, int(names.size()) - 1))]);
    }
    const std::string routeName = text(20);
    const int total = pick(1, 3);
    for (int number = 1; number <= total; ++number) {
      std::string body =
          "$GPRTE," + std::to_string(total) + "," + std::to_string(number) + ",C," + routeName;
      // Entries are dealt out in turn: sentence k takes entries k-1, k-1+total and so on. With 5
      // entries and 2 sentences, sentence 1 gets 0, 2 and 4 and sentence 2 gets 1 and 3. When
      // there are fewer entries than sentences, the later ones carry no names.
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
  // A fixed seed makes every round the same on each run, so a failure can be reproduced.
  std::mt19937 random(20261213);
  size_t records = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const DatabaseContents taken = Loaded(RandomDatabaseFile(random));
    records += taken.waypoints.size() + taken.routes.size();
    const std::string saved = DatabaseFileText(taken);
    size_t notTaken = 0;
    const DatabaseContents reloaded = Loaded(saved, &notTaken);
    // After one save the reader must take every line except the head, the records must match, and
    // saving again must give exactly the same text.
    EXPECT_EQ(notTaken, 7u);  // the head lines only
    ExpectSameRecords(taken, reloaded);
    EXPECT_EQ(DatabaseFileText(reloaded), saved);
  }
  // Guards against a generator whose files the reader mostly refuses, which would make the checks
  // above empty.
  EXPECT_GT(records, 1000u);  // the files did hold records to carry over
}

// Rejected here: a name one byte over kMaxItemNameBytes, a latitude of 95 degrees, and a route
// whose name is too long. Only the valid waypoint is counted.
TEST(DatabaseFileTextTest, NamesNoLineCouldHoldAreNotTaken) {
  NavigationDatabase database;
  database.SetDatabasePath("/db");
  const std::string tooLong(kMaxItemNameBytes + 1, 'L');
  EXPECT_FALSE(
      database.TakeSentence(Sentence("$GPWPL,4807.0380,N,01131.0000,E," + tooLong), "/db"));
  EXPECT_FALSE(database.TakeSentence(Sentence("$GPWPL,9512.0000,N,01131.0000,E,POLE"), "/db"));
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

// Every line is taken as coming from the same source, "file"; the test compares names with
// descriptions, and route names with their waypoints.
TEST_P(DatabaseReadTest, PairsDescriptionsAndCollectsRoutes) {
  DatabaseFixture fixture;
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

const std::string kWplA = Sentence("$GPWPL,4807.038,N,01131.000,E,A");
const std::string kWplB = Sentence("$GPWPL,4807.038,N,01131.000,E,B");

// A description is kept only for the WPL that follows and bears its name: another WPL drops it,
// and a later description replaces it. The talker is ignored. A continuation with the wrong total,
// name or number is skipped while the started route waits for the right one.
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

// Unfinished routes are kept per source: the sentence from the serial port neither completes nor
// breaks the file's route, and its own route is never finished.
TEST(DatabaseReadTest, SourcesDoNotMixTheirRoutes) {
  DatabaseFixture fixture;
  fixture.database.TakeSentence(Sentence("$GPRTE,2,1,C,R,A"), "file");
  fixture.database.TakeSentence(Sentence("$GPRTE,2,1,C,R,X"), "/dev/ttyUSB0");
  fixture.database.TakeSentence(Sentence("$GPRTE,2,2,C,R,B"), "file");
  ASSERT_EQ(fixture.database.RouteCount(), 1);
  EXPECT_EQ(fixture.database.RouteAt(0)->WaypointNames(), (std::vector<std::string>{"A", "B"}));
}

// Damaged files: what is sound loads, and nothing damaged passes for sound.
TEST(DatabaseReadTest, DamagedFilesLoadOnlyWhatIsWhole) {
  const std::string text = DatabaseFileText(SampleContents());
  const std::vector<std::string> lines = Lines(text);
  auto join = [](const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += part + "\r\n";
    return joined;
  };

  // A file that holds every record twice loads each once, where it first stands.
  ExpectSameRecords(Loaded(text + text), Loaded(text));

  // A route that lost one of its RTE sentences is not taken short.
  std::vector<std::string> withoutSecondRte;
  // Skips the second of at least three RTE sentences of LONG ROUTE, so the route has a gap in the
  // middle and not a missing end.
  int rteOfLongRoute = 0;
  for (const std::string& line : lines) {
    if (line.find("RTE,") != std::string::npos && line.find("LONG ROUTE") != std::string::npos &&
        ++rteOfLongRoute == 2) {
      continue;
    }
    withoutSecondRte.push_back(line);
  }
  ASSERT_GE(rteOfLongRoute, 3);
  size_t notTaken = 0;
  const DatabaseContents shortened = Loaded(join(withoutSecondRte), &notTaken);
  EXPECT_EQ(shortened.routes.size(), SampleContents().routes.size() - 1);
  for (const Route& route : shortened.routes) EXPECT_NE(route.Name(), "LONG ROUTE");
  EXPECT_GE(notTaken, 1u);

  // A NUL adds nothing to the checksum but would cut the name short.
  std::vector<std::string> withNul = lines;
  for (std::string& line : withNul) {
    // The NUL goes after "HO" in the WPL line of HOME only. XOR with zero leaves the checksum
    // unchanged, so the line must be refused on its content.
    if (const size_t at = line.find("HOME");
        at != std::string::npos && line.find("WPL") != std::string::npos) {
      line.insert(at + 2, 1, '\0');
    }
  }
  const DatabaseContents nul = Loaded(join(withNul));
  for (const Waypoint& waypoint : nul.waypoints) EXPECT_NE(waypoint.Name(), "HO");
  // Exactly that one waypoint is lost; it is not loaded under a shortened name.
  EXPECT_EQ(nul.waypoints.size(), SampleContents().waypoints.size() - 1);
}

// Loading cost must not grow with the square of a doubled file's length.
TEST(DatabaseReadTest, ALargeDoubledFileLoadsEachWaypointOnce) {
  // 20000 waypoints make 40000 WPL lines once doubled. The test sets no time limit; a duplicate
  // check done pair by pair would still show up as a very slow run.
  DatabaseContents contents;
  for (int i = 0; i < 20000; ++i) {
    contents.waypoints.emplace_back("W" + std::to_string(i), At(45.0 + i * 1e-4, 9.0));
  }
  const std::string text = DatabaseFileText(contents);
  const DatabaseContents loaded = Loaded(text + text);
  ASSERT_EQ(loaded.waypoints.size(), contents.waypoints.size());
  EXPECT_EQ(loaded.waypoints.front().Name(), "W0");
  EXPECT_EQ(loaded.waypoints.back().Name(), "W19999");
}

TEST(DatabaseRoundTripTest, WrittenFileReadsBackToTheSameDatabase) {
  const DatabaseContents written = SampleContents();
  const std::string text = DatabaseFileText(written);
  DatabaseFixture fixture;
  fixture.database.SetDatabasePath("/docs/NaviStor7.ovr");
  for (const std::string& line : Lines(text)) {
    // The source is the database's own path, so the waypoints count as stored and the database
    // ends up saved.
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
  // Writing what was read reproduces the text byte for byte.
  EXPECT_EQ(DatabaseFileText(read), text);
}

// Route files have their own five head lines. Every route entry that exists is written in route
// order, repeats included, and GONE, which has no waypoint, appears only in the RTE.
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
  // Index 1 is past the only route, so the result is empty text.
  EXPECT_EQ(RouteFileText(fixture.database, 1), "");
}

TEST(SentenceGeneratorTest, CurrentItemsGiveTheSentencesOfTheFile) {
  DatabaseFixture fixture;
  const DatabaseContents contents = SampleContents();
  for (const Waypoint& waypoint : contents.waypoints) fixture.database.AppendWaypoint(waypoint);
  for (const Route& route : contents.routes) fixture.database.AppendRoute(route);
  NmeaSentence sentence;
  // Without a current waypoint no WPL can be generated.
  EXPECT_FALSE(fixture.database.GenerateSentence("WPL", sentence));  // no current waypoint

  std::string generated;
  fixture.database.SetCurrentWaypoint(1);
  for (const char* mnemonic : {"WPD", "WPL"}) {
    ASSERT_TRUE(fixture.database.GenerateSentence(mnemonic, sentence));
    generated += sentence.Text();
  }
  fixture.database.SetCurrentRoute(0);
  int sentences = 0;
  // Called until it returns false; the cap of 100 stops the loop if it never does.
  while (fixture.database.GenerateSentence("RTE", sentence) && sentences < 100) {
    generated += sentence.Text();
    ++sentences;
  }
  EXPECT_GT(sentences, 1);
  EXPECT_FALSE(fixture.database.GenerateSentence("GGA", sentence));

  const std::string file = DatabaseFileText(contents);
  const size_t waypointAt = file.find("$POVRWPD,CAPE,");
  const size_t routeAt = file.find("$GPRTE,");
  const size_t routeEnd = file.find("$GPRTE,1,1,W,EMPTY");
  ASSERT_NE(routeEnd, std::string::npos);
  const size_t waypointEnd = file.find("$POVRWPD,DATELINE,");
  // The slices assume that DATELINE's description follows CAPE's WPL directly in the file, and
  // that route 0's sentences end where the EMPTY route begins.
  EXPECT_EQ(generated, file.substr(waypointAt, waypointEnd - waypointAt) +
                           file.substr(routeAt, routeEnd - routeAt));
  // Asked again, the route starts from its first sentence.
  ASSERT_TRUE(fixture.database.GenerateSentence("RTE", sentence));
  // The expected text runs through the CRLF, hence the +2 after the line end that was found.
  EXPECT_EQ(sentence.Text(), file.substr(routeAt, file.find("\r\n", routeAt) + 2 - routeAt));
}

TEST(DatabaseFilePathTest, NamesAndBackup) {
  EXPECT_EQ(DatabaseFilePath("/home/u/Documents"), "/home/u/Documents/NaviStor7.ovr");
  // A trailing slash does not double the separator.
  EXPECT_EQ(DatabaseFilePath("/home/u/Documents/"), "/home/u/Documents/NaviStor7.ovr");
  EXPECT_EQ(BackupPathOf("/home/u/Documents/NaviStor7.ovr"), "/home/u/Documents/NaviStor7.ov~");
}

}  // namespace
}  // namespace orv
