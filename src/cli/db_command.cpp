/*
 * Dispatches "orvelle-cli db" to one of its subcommands. RunDbCommand gathers the options typed
 * before the subcommand name and finds that name in a fixed table. It then calls the subcommand's
 * function with those options followed by the words after the name. A missing or unknown
 * subcommand goes to UsageError under kDb, so the message and the hint both name "db".
 */
#include "cli/db_command.h"

#include <ostream>

#include "cli/db_subcommands.h"

namespace orv::cli {
namespace {

// Only its name is read, by UsageError; the tool's own list of commands is kept elsewhere.
const Command kDb{"db", kDbSummary, kDbUsage, RunDbCommand};

struct Subcommand {
  std::string_view name;
  CommandFn run;
};

// Searched by exact name; every name here is distinct, so the order matters only to the reader.
constexpr Subcommand kSubcommands[] = {
    {"list", RunDbList},
    {"route", RunDbRoute},
    {"add-waypoint", RunDbAddWaypoint},
    {"add-route", RunDbAddRoute},
    {"delete-waypoint", RunDbDeleteWaypoint},
    {"delete-route", RunDbDeleteRoute},
    {"rename-waypoint", RunDbRenameWaypoint},
    {"rename-route", RunDbRenameRoute},
    {"import-nmea", RunDbImportNmea},
    {"save-route", RunDbSaveRoute},
    {"nearest", RunDbNearest},
    {"guide", RunDbGuide},
    {"average", RunDbAverage},
    {"export-gpx", RunDbExportGpx},
};

// The options that take no value; any other leading option takes the argument after it as its
// value.
bool IsFlag(std::string_view option) {
  return option == "--json" || option == "--yes" || option == "--no";
}

}  // namespace

int RunDbCommand(const Args& args, Io& io) {
  // Options typed before the subcommand ("db --db PATH list waypoints") are
  // handed to it as if typed after its name.
  Args leading;
  size_t at = 0;
  // Stops at the first argument not starting with "--", or at "--" itself, which is then looked up
  // as a subcommand name and reported as unknown.
  while (at < args.size() && args[at].starts_with("--") && args[at] != "--") {
    leading.push_back(args[at]);
    // With "db --db PATH list waypoints", --db is no flag, so PATH goes along with it and at ends
    // on "list". A value option given last goes alone, so the subcommand's parser reports the
    // missing value.
    if (!IsFlag(args[at]) && at + 1 < args.size()) leading.push_back(args[++at]);
    ++at;
  }
  // Also reached when every argument was an option.
  if (at == args.size()) return UsageError(kDb, "missing subcommand", io);
  Args rest = leading;
  // The subcommand name itself is skipped: rest becomes [--db, PATH, waypoints] in the example
  // above.
  rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  for (const Subcommand& sub : kSubcommands) {
    if (sub.name == args[at]) return sub.run(rest, io);
  }
  return UsageError(kDb, "unknown subcommand '" + args[at] + "'", io);
}

}  // namespace orv::cli
