/*
 * Helpers shared by the format tests and the file tests. Sentence makes a finished NMEA line.
 * Lines splits file text at "\r\n". Loaded feeds that text to a fresh database one line at a time,
 * and ExpectSameRecords compares two databases field by field. SampleContents is the fixed
 * database that several tests write and read back.
 */
#pragma once

// Reading and writing database file text, shared by the tests of its format
// and of the file on disk.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "nav/navigation_database.h"
#include "navigation_database_fixture.h"
#include "nmea/nmea_sentence.h"

namespace orv {

// Finish completes the sentence, so the text carries its checksum and line end and can be appended
// directly to file text.
inline std::string Sentence(const std::string& body) {
  NmeaSentence sentence(body);
  sentence.Finish();
  return sentence.Text();
}

// Splits only at "\r\n", which is removed. A lone "\n" stays inside its line, a trailing "\r\n"
// gives no empty last line, and a last piece without a line end is still kept. Example: "a\r\nb"
// gives "a" and "b".
inline std::vector<std::string> Lines(const std::string& text) {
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

// Reads a database file's text into a fresh database, as the loader does.
inline DatabaseContents Loaded(const std::string& text, size_t* notTaken = nullptr) {
  NavigationDatabase database;
  database.SetDatabasePath("/db");
  for (const std::string& line : Lines(text)) {
    // Each line gets back the "\r\n" that Lines removed. A line that TakeSentence refuses counts
    // toward notTaken only when a counter is passed.
    if (!database.TakeSentence(line + "\r\n", "/db") && notTaken != nullptr) ++*notTaken;
  }
  return database.Contents();
}

// Route types are not compared, only route names and their waypoint names. The ASSERT on each size
// stops the comparison before indexing past a shorter list.
inline void ExpectSameRecords(const DatabaseContents& a, const DatabaseContents& b) {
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

inline DatabaseContents SampleContents() {
  DatabaseContents contents;
  contents.waypoints.emplace_back("HOME", At(48.1173, 11.5166), "garage, behind");
  contents.waypoints.emplace_back("CAPE", At(-34.3568, 18.4740), std::string(60, 'd'));
  contents.waypoints.emplace_back("DATELINE", At(-16.5, -179.9999));
  contents.waypoints.emplace_back("POLE", At(89.9999, 0.0001));
  std::vector<std::string> many;
  // Alternates 23 entries starting with CAPE, since 0 % 2 is 0.
  for (int i = 0; i < 23; ++i) many.push_back(i % 2 ? "HOME" : "CAPE");
  contents.routes.emplace_back("LONG ROUTE", many);
  contents.routes.emplace_back("EMPTY", std::vector<std::string>{}, RouteType::kWorking);
  // NOTYPE refers to a waypoint name that is not in the list.
  contents.routes.emplace_back("NOTYPE", std::vector<std::string>{"POLE", "MISSING"},
                               RouteType::kNone);
  return contents;
}

}  // namespace orv
