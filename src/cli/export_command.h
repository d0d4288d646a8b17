/*
 * Declares the export subcommand: its one-line summary, the usage text the CLI shows, and
 * RunExportCommand, which takes the arguments and the Io streams and returns the exit status.
 */
#pragma once

#include <string_view>

#include "cli/cli.h"

namespace orv::cli {

inline constexpr std::string_view kExportSummary = "write a track as a KML, KMZ or GPX document";

// The stated exit statuses (1 for unreadable or empty FILE or an unwritable OUT, 2 for wrong
// arguments) and the settings fallback match what RunExportCommand and its option resolution do.
inline constexpr std::string_view kExportUsage =
    "Usage: orvelle-cli export FILE -o OUT.kml|OUT.kmz|OUT.gpx [--colored 0|1]\n"
    "                          [--altitude-mode 1|2] [--units 1|2|3]\n"
    "Loads FILE as the recorded track (an NMEA track file, or a KML/KMZ document\n"
    "whose lines become the track) and writes it exactly as \"Save as...\" does:\n"
    "OUT ending in .kmz becomes a zip archive holding doc.kml, OUT ending in .gpx\n"
    "a GPX 1.1 document of the track (the options below do not apply to it),\n"
    "anything else a plain KML document.\n"
    "  --colored        1 speed-coloured segments, 0 the overview line only\n"
    "  --altitude-mode  1 clamped to ground, 2 absolute\n"
    "  --units          segment labels in 1 km/m, 2 mi/ft, 3 nmi/ft\n"
    "Options not given take the stored settings (GoogleTrackLineColored,\n"
    "AntennaAltitudeMode, DistanceUnits) from the settings file, which lives in\n"
    "$XDG_CONFIG_HOME/orvelle/settings.ini (default ~/.config).\n"
    "Prints the written file and its number of track points. A FILE without track\n"
    "points is refused and OUT left as it was. Exit status 1 when FILE cannot be\n"
    "read or holds no track point, or OUT cannot be written; 2 for wrong arguments.\n";

int RunExportCommand(const Args& args, Io& io);

}  // namespace orv::cli
