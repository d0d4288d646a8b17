/*
 * Implements the export subcommand, which loads FILE into a Navigator's recorded track and writes
 * that track to OUT. NMEA track files and GPX files are loaded through LoadTrackFile. Any other
 * file is imported as KML into a scratch database that is then discarded. SaveTrackAs writes the
 * track as KML, KMZ or GPX, the format being chosen from OUT's path. Line-style options missing
 * from the command line are taken from the stored settings, but only for KML and KMZ. Argument
 * problems go through UsageError, and other failures print an "orvelle-cli export:" line on
 * standard error and return kExitFailure.
 */
#include "cli/export_command.h"

#include <ostream>
#include <string>

#include "app/display_units.h"
#include "app/navigator.h"
#include "app/settings_model.h"
#include "cli/stream_prompter.h"
#include "cli/track_command_support.h"
#include "exchange/file_import.h"
#include "exchange/kml_track_save.h"
#include "exchange/kmz_archive.h"
#include "nav/navigation_database.h"
#include "platform/qt_settings_store.h"

namespace orv::cli {
namespace {

// Command record passed to UsageError, so argument errors name this command and show its usage.
const Command kExport{"export", kExportSummary, kExportUsage, RunExportCommand};

struct ExportOptions {
  std::string path;
  std::string out;
  std::optional<long long> colored;
  std::optional<long long> altitudeMode;
  std::optional<long long> units;
};

// Scans the arguments once and returns the first problem as text, or an empty text on success. The
// numeric flags share a table, and a repeated flag overwrites the earlier value. A lone "-" counts
// as FILE, because only longer words starting with '-' are options. Example: "--units 4" returns
// "--units must be 1, 2 or 3: '4'".
std::string ReadOptions(const Args& args, ExportOptions& options) {
  struct Numeric {
    const char* flag;
    long long minimum, maximum;
    std::optional<long long>* value;
    const char* allowed;
  };
  const Numeric numerics[] = {{"--colored", 0, 1, &options.colored, "0 or 1"},
                              {"--altitude-mode", 1, 2, &options.altitudeMode, "1 or 2"},
                              {"--units", 1, 3, &options.units, "1, 2 or 3"}};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const Numeric* numeric = nullptr;
    // Linear lookup of the argument in the numeric table; numeric stays null for every other word.
    for (const Numeric& n : numerics) {
      if (arg == n.flag) numeric = &n;
    }
    if (numeric != nullptr) {
      if (i + 1 == args.size()) {
        return std::string(numeric->flag) + " needs a value (" + numeric->allowed + ")";
      }
      long long value = 0;
      // The pre-increment consumes the value, so the loop's own increment moves past it.
      if (!ParseIntegerArg(args[++i], numeric->minimum, numeric->maximum, value)) {
        return std::string(numeric->flag) + " must be " + numeric->allowed + ": '" + args[i] + "'";
      }
      *numeric->value = value;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 == args.size()) return "-o needs the output file";
      options.out = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else if (!options.path.empty()) {
      return "only one FILE may be given";
    } else {
      options.path = arg;
    }
  }
  if (options.path.empty()) return "missing FILE";
  if (options.out.empty()) return "missing -o OUT.kml, -o OUT.kmz or -o OUT.gpx";
  return "";
}

// The settings file is read only when at least one option is missing, and options given on the
// command line then override the stored ones. A stored DistanceUnits outside 1 to 3 falls back to
// kDefaultDistanceUnits, but the colour flag and altitude mode are taken unchecked. Example: with
// --colored 0 given and a stored units value of 5, the result is colored false with the default
// units.
KmlTrackOptions ResolveOptions(const ExportOptions& given) {
  KmlTrackOptions options;
  if (!given.colored || !given.altitudeMode || !given.units) {
    QtSettingsStore store(DefaultSettingsFilePaths());
    const SettingsModel settings(store);
    options.colored = settings.Flag(SettingId::kGoogleTrackLineColored);
    options.altitudeMode = settings.Int(SettingId::kAntennaAltitudeMode);
    const int32_t units = settings.Int(SettingId::kDistanceUnits);
    options.units =
        units >= 1 && units <= 3 ? static_cast<DistanceUnits>(units) : kDefaultDistanceUnits;
  }
  if (given.colored) options.colored = *given.colored != 0;
  if (given.altitudeMode) options.altitudeMode = static_cast<int>(*given.altitudeMode);
  if (given.units) options.units = static_cast<DistanceUnits>(*given.units);
  return options;
}

// Name used in the closing summary line; kKml and any value not listed both give "KML".
std::string_view FormatName(TrackSaveFormat format) {
  switch (format) {
    case TrackSaveFormat::kKmz:
      return "KMZ";
    case TrackSaveFormat::kGpx:
      return "GPX";
    case TrackSaveFormat::kKml:
      break;
  }
  return "KML";
}

}  // namespace

int RunExportCommand(const Args& args, Io& io) {
  ExportOptions given;
  if (const std::string problem = ReadOptions(args, given); !problem.empty()) {
    return UsageError(kExport, problem, io);
  }
  // Taken from OUT's path before any loading, since it decides whether the settings are read at
  // all.
  const TrackSaveFormat format = SaveFormatOfPath(given.out);
  // A GPX document has no line styles: the stored settings are not read for it.
  const KmlTrackOptions options =
      format == TrackSaveFormat::kGpx ? KmlTrackOptions{} : ResolveOptions(given);

  Navigator navigator;
  StreamPrompter prompter(io.err);
  // The source format comes from FILE's path, independent of the output format.
  const ImportFormat source = ImportFormatOfPath(given.path);
  // A GPX file is read as a track file is: its track, not its points.
  if (source == ImportFormat::kTrackFile || source == ImportFormat::kGpx) {
    if (LoadTrackFile(given.path, navigator, io) == LoadStatus::kNotOpened) return kExitFailure;
  } else {
    // Only the lines matter here; Points go to a database nobody keeps.
    NavigationDatabase scratch;
    FileImporter importer(navigator, scratch, prompter);
    // The KML import also reports KMZ archives it could not open; that text is printed before the
    // Ok() check so the reason reaches the user.
    const ImportReport report = importer.ImportKml(given.path);
    if (const std::string unreadable = UnreadableArchiveText(report.failure, given.path);
        !unreadable.empty()) {
      io.err << "orvelle-cli export: " << unreadable << "\n";
    }
    if (!report.Ok()) return kExitFailure;
  }

  // Both load paths leave their result in the navigator's recorded track, which is what gets
  // exported.
  const Track& track = navigator.Recorded();
  // An empty document would replace an export that held a track: nothing is written.
  if (track.PointCount() == 0) {
    io.err << "orvelle-cli export: " << given.path << ": no track points to export; " << given.out
           << " was not written\n";
    return kExitFailure;
  }
  const TrackSaveOutcome outcome =
      SaveTrackAs(track, given.out, format, options, prompter, /*confirm=*/false);
  // Only an archive failure gets a message here; every outcome other than kSaved ends as
  // kExitFailure.
  if (outcome == TrackSaveOutcome::kArchiveFailed) {
    io.err << "orvelle-cli export: the archive " << given.out << " could not be written\n";
  }
  if (outcome != TrackSaveOutcome::kSaved) return kExitFailure;
  // Printed only after a successful save; the count is the number of points that were written.
  io.out << given.out << ": " << track.PointCount() << " track points as " << FormatName(format)
         << "\n";
  return kExitOk;
}

}  // namespace orv::cli
