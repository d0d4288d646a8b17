// The database subcommands that change it: add, delete, rename, import, and the route file.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/navigation_database_sink.h"
#include "app/navigator.h"
#include "app/track_file_reader.h"
#include "cli/db_subcommands.h"
#include "cli/db_support.h"
#include "nav/item_name.h"
#include "nav/navigation_database.h"
#include "nav/navigation_database_file.h"

namespace orv::cli {
namespace {

// A name the database could not read back is refused before anything is opened.
bool CheckName(std::string_view subcommand, std::string_view name, Io& io, int& status) {
  // The name is checked as a bare word, before DbSession opens or locks anything, so a refused
  // name costs no file access. An empty name gets its own wording; every other fault is worded by
  // ItemNameFaultText.
  const ItemNameFault fault = CheckItemName(name);
  if (fault == ItemNameFault::kNone) return true;
  status =
      DbUsageError(subcommand,
                   fault == ItemNameFault::kEmpty ? std::string_view("a name must not be empty")
                                                  : ItemNameFaultText(fault),
                   io);
  return false;
}

// Parses and checks the word count; on failure `status` holds the exit status.
bool ReadArgs(std::string_view subcommand, const Args& args, std::span<const OptionRule> options,
              size_t minWords, size_t maxWords, std::string_view wordsText, DbArgs& out, Io& io,
              int& status) {
  // Option errors are reported before the word count, so "add-waypoint --bogus" names the option
  // rather than the missing words.
  if (const std::string problem = ParseDbArgs(args, options, out); !problem.empty()) {
    status = DbUsageError(subcommand, problem, io);
    return false;
  }
  // Option values are not words: "add-waypoint P 1 2 --description X" has three words. A maxWords
  // of SIZE_MAX leaves the count open above.
  if (out.words.size() < minWords || out.words.size() > maxWords) {
    status = DbUsageError(subcommand, "expects " + std::string(wordsText), io);
    return false;
  }
  return true;
}

// SaveIfChanged returns true at once when the database counts as saved. A false result becomes a
// db failure message and kExitFailure, which callers return before printing their confirmation.
int Saved(DbSession& session, std::string_view subcommand, Io& io) {
  if (!session.SaveIfChanged()) return DbFailure(subcommand, "the database was not saved", io);
  return kExitOk;
}

// What the waypoint and the route forms of a subcommand differ in.
struct ItemCommands {
  // Used in messages such as "no waypoint 'X'" and in the "deleted" and "renamed" lines.
  std::string_view noun;
  // Member finder; a negative index means the name is not there, which is what RunDbDelete and
  // RunDbRename test for.
  int (NavigationDatabase::*find)(std::string_view) const;
  // An empty optional is read as the entry having been kept, and nothing is saved.
  std::optional<int> (NavigationDatabase::*remove)(int);
  // False when the entry kept its name.
  bool (*rename)(NavigationDatabase& database, int index, const std::string& newName);
  // A route may take its waypoints with it; their number is told.
  bool tellsDeletedWaypoints;
};

// A waypoint has no rename of its own. EditWaypoint is given its stored position, so only the name
// changes. The index comes from FindWaypoint just before.
constexpr ItemCommands kWaypointCommands{
    "waypoint", &NavigationDatabase::FindWaypoint, &NavigationDatabase::DeleteWaypoint,
    [](NavigationDatabase& database, int index, const std::string& newName) {
      // Renaming is an edit that keeps the position.
      return database.EditWaypoint(index, newName, database.WaypointAt(index)->Position());
    },
    false};

// Routes have RenameRoute, so the lambda only forwards. tellsDeletedWaypoints is true because
// deleting a route can remove waypoints too.
constexpr ItemCommands kRouteCommands{
    "route", &NavigationDatabase::FindRoute, &NavigationDatabase::DeleteRoute,
    [](NavigationDatabase& database, int index, const std::string& newName) {
      return database.RenameRoute(index, newName);
    },
    true};

// "waypoint 'NAME'".
std::string Named(const ItemCommands& item, std::string_view name) {
  // Named(kRouteCommands, "Home") gives "route 'Home'".
  std::string text(item.noun);
  text.append(" '").append(name).append("'");
  return text;
}

// Shared body of delete-waypoint and delete-route: exactly one word, the name, then find, remove,
// save and report.
int RunDbDelete(const Args& args, Io& io, std::string_view subcommand, const ItemCommands& item) {
  DbArgs parsed;
  int status = kExitOk;
  if (!ReadArgs(subcommand, args, {}, 1, 1, "NAME", parsed, io, status)) return status;
  DbSession session(io, parsed);
  if (!session.Open()) return kExitFailure;
  NavigationDatabase& database = session.Database();
  const std::string& name = parsed.words[0];
  // Looked up after Open, so the name is matched against the database as read from the file.
  const int index = (database.*item.find)(name);
  if (index < 0) return DbFailure(subcommand, "no " + Named(item, name), io);
  // Counted before removal so the difference afterwards is what went with the entry. For example,
  // 12 before and 9 after prints "deleted waypoints: 3".
  const int waypointsBefore = database.WaypointCount();
  if (!(database.*item.remove)(index)) {
    return DbFailure(subcommand, Named(item, name) + " was kept", io);
  }
  // The file is saved before anything is printed, so "deleted" appears only once the file holds
  // the change.
  if (const int saved = Saved(session, subcommand, io); saved != kExitOk) return saved;
  io.out << "deleted " << item.noun << ": " << name << "\n";
  // Computed for a waypoint as well, but printed only for routes.
  const int gone = waypointsBefore - database.WaypointCount();
  if (item.tellsDeletedWaypoints && gone > 0) io.out << "deleted waypoints: " << gone << "\n";
  return kExitOk;
}

// Shared body of rename-waypoint and rename-route: exactly two words, OLD and NEW.
int RunDbRename(const Args& args, Io& io, std::string_view subcommand, const ItemCommands& item) {
  DbArgs parsed;
  int status = kExitOk;
  if (!ReadArgs(subcommand, args, {}, 2, 2, "OLD NEW", parsed, io, status)) return status;
  const std::string& oldName = parsed.words[0];
  const std::string& newName = parsed.words[1];
  // Only the new name is checked; the old one only has to be found.
  if (!CheckName(subcommand, newName, io, status)) return status;
  DbSession session(io, parsed);
  if (!session.Open()) return kExitFailure;
  NavigationDatabase& database = session.Database();
  const int index = (database.*item.find)(oldName);
  if (index < 0) return DbFailure(subcommand, "no " + Named(item, oldName), io);
  // When NEW equals OLD, no rename is made, yet the run still saves if needed and reports the
  // rename.
  if (newName != oldName && !item.rename(database, index, newName)) {
    return DbFailure(subcommand, Named(item, oldName) + " was not renamed", io);
  }
  if (const int saved = Saved(session, subcommand, io); saved != kExitOk) return saved;
  io.out << "renamed " << item.noun << ": " << oldName << " -> " << newName << "\n";
  return kExitOk;
}

}  // namespace

// Adds one waypoint from NAME LAT LON, with an optional description.
int RunDbAddWaypoint(const Args& args, Io& io) {
  constexpr std::string_view kSub = "add-waypoint";
  constexpr OptionRule kOptions[] = {{"--description", 1}};
  DbArgs parsed;
  int status = kExitOk;
  if (!ReadArgs(kSub, args, kOptions, 3, 3, "NAME LAT LON", parsed, io, status)) return status;
  const std::string& name = parsed.words[0];
  // The name is refused before the coordinates are read, so a bad name is reported even when LAT
  // or LON is also wrong.
  if (!CheckName(kSub, name, io, status)) return status;
  // Accepts decimal degrees within ±90 or typed coordinate text, as ParseCoordinateArg decides.
  const auto latitude = ParseCoordinateArg(parsed.words[1], CoordinateAxis::kLatitude);
  if (!latitude) return DbUsageError(kSub, "LAT is not a latitude: '" + parsed.words[1] + "'", io);
  const auto longitude = ParseCoordinateArg(parsed.words[2], CoordinateAxis::kLongitude);
  if (!longitude) {
    return DbUsageError(kSub, "LON is not a longitude: '" + parsed.words[2] + "'", io);
  }

  DbSession session(io, parsed);
  if (!session.Open()) return kExitFailure;
  NavigationDatabase& database = session.Database();
  LatLong position;
  position.SetDegrees(*latitude, *longitude);
  // False means no record was stored; the database file is then left as it was.
  if (!database.CreateWaypoint(name, position)) {
    return DbFailure(kSub, "waypoint '" + name + "' was not stored", io);
  }
  // The stored record is the last used one; its name may be a generated one.
  const int index = database.LastUsedWaypoint();
  const std::optional<Waypoint> stored = database.WaypointAt(index);
  if (!stored) return DbFailure(kSub, "waypoint '" + name + "' was not stored", io);
  // The description goes to the record at the index found above. The printed line takes only the
  // name from stored.
  if (const std::string* description = parsed.Value("--description")) {
    database.SetWaypointDescription(index, *description);
  }
  if (const int saved = Saved(session, kSub, io); saved != kExitOk) return saved;
  // Prints the name actually stored, which can differ from NAME.
  io.out << "stored waypoint: " << stored->Name() << "\n";
  return kExitOk;
}

// Adds a route named by the first word, with the remaining words as its waypoints, in order.
int RunDbAddRoute(const Args& args, Io& io) {
  constexpr std::string_view kSub = "add-route";
  DbArgs parsed;
  int status = kExitOk;
  if (!ReadArgs(kSub, args, {}, 1, SIZE_MAX, "NAME [WAYPOINT...]", parsed, io, status)) {
    return status;
  }
  const std::string& name = parsed.words[0];
  if (!CheckName(kSub, name, io, status)) return status;

  DbSession session(io, parsed);
  if (!session.Open()) return kExitFailure;
  NavigationDatabase& database = session.Database();
  // Every waypoint is looked up before the route is created, so a missing one leaves no half-built
  // route behind.
  for (size_t i = 1; i < parsed.words.size(); ++i) {
    if (database.FindWaypoint(parsed.words[i]) < 0) {
      return DbFailure(kSub, "no waypoint '" + parsed.words[i] + "'", io);
    }
  }
  if (!database.CreateRoute(name)) {
    return DbFailure(kSub, "route '" + name + "' was not stored", io);
  }
  // Found the same way as a new waypoint: the created route is the last used one.
  const int index = database.LastUsedRoute();
  const std::optional<Route> created = database.RouteAt(index);
  if (!created) return DbFailure(kSub, "route '" + name + "' was not stored", io);
  for (size_t i = 1; i < parsed.words.size(); ++i) {
    // All of these names were found above. The printed count is the number of words given, a
    // repeated name counted each time.
    database.AddWaypointToRoute(index, parsed.words[i]);
  }
  if (const int saved = Saved(session, kSub, io); saved != kExitOk) return saved;
  io.out << "stored route: " << created->Name() << " (" << parsed.words.size() - 1
         << " waypoints)\n";
  return kExitOk;
}

int RunDbDeleteWaypoint(const Args& args, Io& io) {
  return RunDbDelete(args, io, "delete-waypoint", kWaypointCommands);
}

int RunDbDeleteRoute(const Args& args, Io& io) {
  return RunDbDelete(args, io, "delete-route", kRouteCommands);
}

int RunDbRenameWaypoint(const Args& args, Io& io) {
  return RunDbRename(args, io, "rename-waypoint", kWaypointCommands);
}

int RunDbRenameRoute(const Args& args, Io& io) {
  return RunDbRename(args, io, "rename-route", kRouteCommands);
}

// Imports one NMEA text file into the database, exactly one word: FILE.
int RunDbImportNmea(const Args& args, Io& io) {
  constexpr std::string_view kSub = "import-nmea";
  DbArgs parsed;
  int status = kExitOk;
  if (!ReadArgs(kSub, args, {}, 1, 1, "FILE", parsed, io, status)) return status;
  DbSession session(io, parsed);
  if (!session.Open()) return kExitFailure;

  // The same road as opening a track file: each line goes to the database first, then
  // to the Recorded track, whose points are not kept here.
  Navigator navigator;
  // The sink is declared after navigator and so is destroyed first. It is detached as soon as
  // loading ends, so navigator never holds a pointer to it beyond its life.
  NavigationDatabaseSink sink(session.Database());
  navigator.SetNavigationSink(&sink);
  // Questions asked while loading go through the session's prompter, so --yes and --no answer them
  // too.
  TrackFileReader reader(navigator, session.Prompter());
  const bool loaded = reader.LoadNow(parsed.words[0]);
  navigator.SetNavigationSink(nullptr);
  if (!loaded) return kExitFailure;  // the open failure has been shown
  // The outcome is read before saving. A failed save then returns before anything is listed.
  const TrackLoadOutcome outcome = reader.LastOutcome();
  if (const int saved = Saved(session, kSub, io); saved != kExitOk) return saved;
  const NavigationDatabase& database = session.Database();
  // The records this file brought, known by their place to store.
  const std::string& file = parsed.words[0];
  // Records read from the database file in Open carry path_ instead, since TakeSentence was given
  // it. So only this import's records match. The match is on FILE exactly as typed.
  for (int i = 0; i < database.WaypointCount(); ++i) {
    const std::optional<Waypoint> waypoint = database.WaypointAt(i);
    if (waypoint && waypoint->PlaceToStore() == file)
      io.out << "waypoint: " << waypoint->Name() << "\n";
  }
  for (int i = 0; i < database.RouteCount(); ++i) {
    const std::optional<Route> route = database.RouteAt(i);
    if (route && route->PlaceToStore() == file) io.out << "route: " << route->Name() << "\n";
  }
  // These totals cover the whole database, not just this file.
  io.out << "waypoints: " << database.WaypointCount() << "\n"
         << "routes: " << database.RouteCount() << "\n"
         << "import state: " << outcome.importState << "\n";
  // outOfMemory makes the run fail, even though the database has already been saved.
  return outcome.outOfMemory ? kExitFailure : kExitOk;
}

// Writes one route and its waypoints to OUT: exactly two words, NAME and OUT.
int RunDbSaveRoute(const Args& args, Io& io) {
  constexpr std::string_view kSub = "save-route";
  DbArgs parsed;
  int status = kExitOk;
  if (!ReadArgs(kSub, args, {}, 2, 2, "NAME OUT", parsed, io, status)) return status;
  DbSession session(io, parsed);
  // Read access makes Open refuse a missing database file rather than start an empty one.
  if (!session.Open(DbSession::Access::kRead)) return kExitFailure;
  const std::string& name = parsed.words[0];
  const int index = session.Database().FindRoute(name);
  if (index < 0) return DbFailure(kSub, "no route '" + name + "'", io);
  const std::string& out = parsed.words[1];
  std::error_code error;
  // An error while checking counts as no file, and then no question is asked.
  if (std::filesystem::exists(out, error)) {
    const Prompt question{"The file '" + out + "' already exists. Do you want to replace it?",
                          "Question", PromptIcon::kQuestion, PromptButtons::kYesNo, 1};
    // Any answer other than Yes keeps the file and ends with kExitFailure.
    if (session.Prompter().Ask(question) != PromptAnswer::kYes) {
      return DbFailure(kSub, "'" + out + "' was kept; the route was not saved", io);
    }
  }
  // With the prompter, ExportRoute reports its own failure, so nothing more is printed here.
  NavigationDatabaseFile file(session.Database(), &session.Prompter());
  // The confirmation is shown as information, on standard output.
  return file.ExportRoute(index, out) ? kExitOk : kExitFailure;
}

}  // namespace orv::cli
