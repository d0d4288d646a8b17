/*
 * Builds the text of the database file and of a route file as NMEA sentences. The head lines come
 * first, then a WPD and a WPL sentence for each waypoint, then each route's RTE sentences. A
 * sentence reaches the text only if its writer produces it and it passes AppendWritableSentence,
 * so a bad one is left out.
 */
#include "nav/navigation_database_file.h"

#include <optional>
#include <span>
#include <string>

#include "nmea/line_limits.h"
#include "nmea/nmea_parser.h"
#include "nmea/nmea_sentence.h"
#include "nmea/proprietary_lines.h"
#include "nmea/rte_sentence.h"
#include "nmea/wpd_sentence.h"
#include "nmea/wpl_sentence.h"

// What the database file and a saved route's file say, line by line.

namespace orv {
namespace {

// Every line the reader takes back: the names and descriptions the database
// accepts are limited so that each of their sentences fits.
constexpr size_t kLongestWrittenSentence = kMaxReadLineLength;
// These lines go into the head of a route file in place of the database's warning texts.
constexpr std::string_view kRouteFileWarnings[] = {
    "Please!,Do NOT change or delete this file!",
    "The file contains the waypoints-",
    "-of a route",
};

// The text of a database or route file: the head lines are written on
// construction, then the records as they are added.
class FileTextWriter {
 public:
  FileTextWriter(std::string& out, std::span<const std::string_view> warnings) : out_(out) {
    out_.append(ProductLine());
    out_.append(MakerLine());
    for (std::string_view text : warnings) {
      if (const std::optional<std::string> line = WarningLine(text)) out_.append(*line);
    }
  }

  // The description sentence goes before the position sentence; if either cannot be written, only
  // that one is missing.
  void AddWaypoint(const Waypoint& waypoint) {
    wpd_.SetDescription(waypoint.Name(), waypoint.Description());
    if (wpd_.Write(sentence_)) AppendWritableSentence(out_, sentence_.View());
    wpl_.SetWaypoint(waypoint.Position(), waypoint.Name());
    if (wpl_.Write(sentence_)) AppendWritableSentence(out_, sentence_.View());
  }

  // A long route may need several RTE sentences, so Write is called until it reports that nothing
  // is left.
  void AddRoute(const Route& route) {
    rte_.SetRouteToWrite(route.ToRecord());
    while (rte_.Write(sentence_)) AppendWritableSentence(out_, sentence_.View());
  }

 private:
  std::string& out_;
  WpdSentence wpd_;
  WplSentence wpl_;
  RteSentence rte_;
  NmeaSentence sentence_;
};

}  // namespace

// True for any line that is not blank and is not a well-formed $POVR head line; $POVRWPD lines
// count as lost.
bool IsLostDatabaseLine(std::string_view line) {
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return false;
  const bool ownHeadLine = line.starts_with("$POVR") && !line.starts_with("$POVRWPD");
  return !(ownHeadLine && NmeaParser::IsGoodSentence(line));
}

std::string DatabaseFilePath(std::string_view documentsFolder) {
  std::string path(documentsFolder);
  // Example: "/home/u/Docs" gets a '/' before the file name; an empty folder gives "/" followed by
  // the name.
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(kDatabaseFileName);
  return path;
}

std::string BackupPathOf(std::string_view databasePath) {
  std::string backup(databasePath);
  // Example: "nav.dat" becomes "nav.da~"; an empty path stays empty.
  if (!backup.empty()) backup.back() = '~';
  return backup;
}

bool AppendWritableSentence(std::string& out, std::string_view sentence) {
  // A sentence must run from 3 bytes up to the read limit, start with '$' and end in CR LF with no
  // other CR or LF inside, so that the reader splits the file into the same lines.
  if (sentence.size() > kLongestWrittenSentence || sentence.size() < 3) return false;
  if (sentence.front() != '$' || !sentence.ends_with("\r\n")) return false;
  const std::string_view body = sentence.substr(0, sentence.size() - 2);
  if (body.find_first_of("\r\n") != std::string_view::npos) return false;
  out.append(sentence);
  return true;
}

std::string DatabaseFileText(const DatabaseContents& contents) {
  std::string out;
  // Guesses 80 bytes a line: 7 head lines, 2 for each waypoint and 3 for each route.
  out.reserve(80 * (7 + 2 * contents.waypoints.size() + 3 * contents.routes.size()));
  FileTextWriter writer(out, kDatabaseWarningTexts);
  for (const Waypoint& waypoint : contents.waypoints) writer.AddWaypoint(waypoint);
  for (const Route& route : contents.routes) writer.AddRoute(route);
  return out;
}

// An index with no route gives an empty text. The route's waypoints that are not found by name are
// left out, and the route itself always follows them.
std::string RouteFileText(const NavigationDatabase& database, int routeIndex) {
  const std::optional<Route> route = database.RouteAt(routeIndex);
  if (!route) return {};
  std::string out;
  FileTextWriter writer(out, kRouteFileWarnings);
  for (const std::string& name : route->WaypointNames()) {
    const std::optional<Waypoint> waypoint = database.WaypointAt(database.FindWaypoint(name));
    if (waypoint) writer.AddWaypoint(*waypoint);
  }
  writer.AddRoute(*route);
  return out;
}

}  // namespace orv
