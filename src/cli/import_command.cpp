/*
 * Implements the import subcommand. It reads the options, then finds the database folder from --db
 * or else the documents folder. It locks that folder, loads the database, and imports FILE by its
 * format: NMEA track files feed the database through a NavigationDatabaseSink, and GPX and KML/KMZ
 * files go through FileImporter. One TerminalPrompter answers every question, following --yes or
 * --no. After printing the report, the database is saved when it changed, and only then is a
 * shortfall reported as failure, so a partial import is still kept on disk.
 */
#include "cli/import_command.h"

#include <optional>
#include <ostream>
#include <string>

#include "app/navigation_database_sink.h"
#include "app/navigator.h"
#include "app/settings_model.h"
#include "cli/db_prompter.h"
#include "cli/track_command_support.h"
#include "exchange/file_import.h"
#include "exchange/kmz_archive.h"
#include "nav/navigation_database.h"
#include "nav/navigation_database_file.h"
#include "platform/documents_folder.h"
#include "platform/qt_settings_store.h"

namespace orv::cli {
namespace {

const Command kImport{"import", kImportSummary, kImportUsage, RunImportCommand};

struct ImportOptions {
  std::string path;
  std::optional<long long> kind;
  std::string databaseFolder;
  // Stays kAskTerminal unless exactly one of --yes or --no is given.
  AnswerPolicy answers = AnswerPolicy::kAskTerminal;
};

// Returns the first problem or an empty text. A second --yes or --no is refused even when it
// repeats the first, because any policy already set makes the check fail. A repeated --kind or
// --db silently overwrites the earlier value.
std::string ReadOptions(const Args& args, ImportOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--kind") {
      if (i + 1 == args.size()) return "--kind needs a value (1, 2 or 3)";
      long long kind = 0;
      if (!ParseIntegerArg(args[++i], 1, 3, kind)) {
        return "--kind must be 1, 2 or 3: '" + args[i] + "'";
      }
      options.kind = kind;
    } else if (arg == "--db") {
      if (i + 1 == args.size()) return "--db needs a folder";
      options.databaseFolder = args[++i];
    } else if (arg == "--yes" || arg == "--no") {
      const AnswerPolicy policy =
          arg == "--yes" ? AnswerPolicy::kAlwaysYes : AnswerPolicy::kAlwaysNo;
      if (options.answers != AnswerPolicy::kAskTerminal) return "--yes and --no exclude each other";
      options.answers = policy;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else if (!options.path.empty()) {
      return "only one FILE may be given";
    } else {
      options.path = arg;
    }
  }
  return options.path.empty() ? "missing FILE" : "";
}

// The route line appears only when the file had point candidates. Its waypoint count is read back
// from the database, and the route is shown as "not stored" when the import says so or the name
// cannot be found.
void PrintKmlReport(const ImportReport& report, const NavigationDatabase& database,
                    std::ostream& out) {
  out << "waypoints: " << report.waypoints.size() << " of " << report.pointCandidates
      << " points\n";
  for (const std::string& name : report.waypoints) out << "  " << name << "\n";
  if (report.pointCandidates > 0) {
    const int index = database.FindRoute(report.routeName);
    out << "route: " << report.routeName << " ("
        << (report.routeStored && index >= 0
                ? std::to_string(database.RouteAt(index)->Size()) + " waypoints)"
                : std::string("not stored)"))
        << "\n";
  } else {
    out << "route: none\n";
  }
  out << "track points: " << report.trackPoints << " of " << report.linePoints << " line points\n";
  // Named on standard error, each with its line, as those of a GPX file are.
  if (report.skipped > 0) out << "skipped: " << report.skipped << " bad elements\n";
}

// Why an import did not do what was asked, or nothing when it did: every part
// the document holds must have arrived.
std::string KmlShortfall(const ImportReport& report) {
  // Checks run in order and the first match wins. Example: 3 point candidates, no stored waypoint
  // and 2 skipped elements give "no waypoint was stored", not the skipped count.
  if (report.pointCandidates == 0 && report.linePoints == 0) {
    return report.skipped > 0 ? "no element of the file could be used"
                              : "the document holds no points and no lines";
  }
  if (report.pointCandidates > 0 && report.waypoints.empty()) return "no waypoint was stored";
  if (report.pointCandidates > 0 && !report.routeStored) {
    return "the route '" + report.routeName + "' was not stored";
  }
  if (report.linePoints > 0 && report.trackPoints == 0) return "no track point was kept";
  if (report.skipped > 0) return std::to_string(report.skipped) + " bad elements were skipped";
  return {};
}

// Each imported route's size is looked up in the database by name; a route that cannot be found
// prints 0 waypoints.
void PrintGpxReport(const ImportReport& report, const NavigationDatabase& database,
                    std::ostream& out) {
  // Those stored for wpt elements, then those made for route points.
  out << "waypoints: " << report.waypoints.size() << "\n";
  for (const std::string& name : report.waypoints) out << "  " << name << "\n";
  out << "routes: " << report.routes.size() << " of " << report.routeCandidates << "\n";
  for (const std::string& name : report.routes) {
    const std::optional<Route> route = database.RouteAt(database.FindRoute(name));
    out << "  " << name << " (" << (route ? route->Size() : 0) << " waypoints)\n";
  }
  out << "track points: " << report.trackPoints << " of " << report.linePoints << " trkpt\n";
  if (report.skipped > 0) out << "skipped: " << report.skipped << " bad elements\n";
}

// Follows the same first-match order as KmlShortfall, but routes are judged by count. Example: 3
// route candidates with 1 stored give "2 of the routes were not stored".
std::string GpxShortfall(const ImportReport& report) {
  if (report.pointCandidates == 0 && report.routeCandidates == 0 && report.linePoints == 0) {
    return report.skipped > 0 ? "no element of the file could be used"
                              : "the document holds no waypoints, routes or track points";
  }
  if (report.pointCandidates > 0 && report.waypoints.empty()) return "no waypoint was stored";
  if (report.routeCandidates > report.routes.size()) {
    return std::to_string(report.routeCandidates - report.routes.size()) +
           " of the routes were not stored";
  }
  if (report.linePoints > 0 && report.trackPoints == 0) return "no track point was kept";
  if (report.skipped > 0) return std::to_string(report.skipped) + " bad elements were skipped";
  return {};
}

}  // namespace

int RunImportCommand(const Args& args, Io& io) {
  ImportOptions options;
  if (const std::string problem = ReadOptions(args, options); !problem.empty()) {
    return UsageError(kImport, problem, io);
  }
  // The settings are read even when --kind is given; the kind is only used by the KML import.
  QtSettingsStore store(DefaultSettingsFilePaths());
  const SettingsModel settings(store);
  const int kind = options.kind ? static_cast<int>(*options.kind)
                                : settings.Int(SettingId::kKindOfRouteGuidance);

  // Without --db the database lives in the documents folder, and failing to find that folder ends
  // the command before anything is locked.
  if (options.databaseFolder.empty()) {
    const std::optional<std::string> documents = FindDocumentsFolder();
    if (!documents) {
      io.err << "orvelle-cli import: no documents folder (is HOME set?)\n";
      return kExitFailure;
    }
    options.databaseFolder = *documents;
  }

  // The same prompter is handed to the database, the database file and the importer, so --yes or
  // --no answers all of their questions.
  TerminalPrompter prompter(io, options.answers);
  NavigationDatabase database;
  database.SetPrompter(&prompter);
  NavigationDatabaseFile databaseFile(database, &prompter);
  // Held from reading to saving, so that another writer's edits are not lost.
  if (!databaseFile.HoldFolderLock(options.databaseFolder)) return kExitFailure;
  // Loading is started and then waited for; an incomplete load stops the command before anything
  // is imported or saved.
  if (!databaseFile.StartLoading(options.databaseFolder)) return kExitFailure;
  databaseFile.WaitForLoad();
  if (!databaseFile.IsLoadComplete()) return kExitFailure;

  Navigator navigator;
  std::string shortfall;
  io.out << "file: " << options.path << "\n";
  const ImportFormat format = ImportFormatOfPath(options.path);
  if (format == ImportFormat::kTrackFile) {
    // The sink lives only in this block, so it is detached from the navigator before the block
    // ends while the navigator lives on.
    NavigationDatabaseSink sink(database);
    navigator.SetNavigationSink(&sink);
    const LoadStatus status = LoadTrackFile(options.path, navigator, io);
    navigator.SetNavigationSink(nullptr);
    if (status == LoadStatus::kNotOpened) return kExitFailure;
    // Track files print no report or shortfall; only a file that cannot be opened counts as
    // failure.
    io.out << "track points: " << navigator.Recorded().PointCount() << "\n";
  } else if (format == ImportFormat::kGpx) {
    FileImporter importer(navigator, database, prompter);
    const ImportReport report = importer.ImportGpx(options.path);
    if (!report.Ok()) return kExitFailure;
    PrintGpxReport(report, database, io.out);
    shortfall = GpxShortfall(report);
  } else {
    FileImporter importer(navigator, database, prompter);
    // Only the KML import receives the kind of route guidance taken from --kind or the settings.
    importer.SetKindOfRouteGuidance(kind);
    const ImportReport report = importer.ImportKml(options.path);
    // Archive problems are printed before the Ok() check so the reason reaches standard error even
    // on failure.
    if (const std::string unreadable = UnreadableArchiveText(report.failure, options.path);
        !unreadable.empty()) {
      io.err << "orvelle-cli import: " << unreadable << "\n";
    }
    if (!report.Ok()) return kExitFailure;
    PrintKmlReport(report, database, io.out);
    shortfall = KmlShortfall(report);
  }

  // Saving comes before the shortfall check, so whatever did arrive is written even when the exit
  // status becomes 1.
  if (!database.IsSaved()) {
    if (!databaseFile.Save()) return kExitFailure;
    io.out << "database: " << databaseFile.Path() << " (saved)\n";
  } else {
    io.out << "database: " << databaseFile.Path() << " (unchanged)\n";
  }
  // A shortfall turns an otherwise completed import into kExitFailure, after the report and the
  // save.
  if (!shortfall.empty()) {
    io.err << "orvelle-cli import: " << options.path << ": " << shortfall << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace orv::cli
