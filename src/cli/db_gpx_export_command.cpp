// The database subcommand that writes its waypoints and routes as a GPX document.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/db_subcommands.h"
#include "cli/db_support.h"
#include "exchange/gpx_writer.h"
#include "nav/navigation_database.h"

namespace orv::cli {

int RunDbExportGpx(const Args& args, Io& io) {
  constexpr std::string_view kSub = "export-gpx";
  DbArgs parsed;
  if (const std::string problem = ParseDbArgs(args, {}, parsed); !problem.empty()) {
    return DbUsageError(kSub, problem, io);
  }
  if (parsed.words.size() != 1) return DbUsageError(kSub, "expects OUT", io);
  DbSession session(io, parsed);
  if (!session.Open(DbSession::Access::kRead)) return kExitFailure;
  const DatabaseContents contents = session.Database().Contents();
  const std::string& out = parsed.words[0];
  // The failure is reported through the prompter, on standard error.
  if (SaveGpx(out, {.database = &contents}, session.Prompter(), /*confirm=*/false) !=
      TrackSaveOutcome::kSaved) {
    return kExitFailure;
  }
  // The document leaves out a waypoint without a position.
  const auto written =
      std::count_if(contents.waypoints.begin(), contents.waypoints.end(),
                    [](const Waypoint& waypoint) { return waypoint.HasKnownPosition(); });
  io.out << "written: " << out << "\n"
         << "waypoints: " << written << "\n"
         << "routes: " << contents.routes.size() << "\n";
  return kExitOk;
}

}  // namespace orv::cli
