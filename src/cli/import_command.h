/*
 * Declares the import command's one-line summary, its usage text and its entry point
 * RunImportCommand. The record, play and vport commands join the same three kinds of value into
 * one Command, and the usage text doubles as the description of what the command does.
 */
#pragma once

#include <string_view>

#include "cli/cli.h"

namespace orv::cli {

// Kept to one line. Options, defaults and exit statuses are given only in the usage text below.
inline constexpr std::string_view kImportSummary =
    "import a KML/KMZ/GPX document or NMEA file into the navigation database";

// The option values and defaults stated here are 20, 50 and 300 m for kinds 1 to 3, No for
// unanswered questions, and exit statuses 1 and 2. A maintainer changing the command must keep
// them matching its behaviour.
inline constexpr std::string_view kImportUsage =
    "Usage: orvelle-cli import FILE [--kind 1|2|3] [--db FOLDER] [--yes|--no]\n"
    "Brings FILE into the program as \"Open...\" does. A .kml or .kmz document: its\n"
    "Points become waypoints (at least the spacing of the route-guidance kind\n"
    "apart) collected in a new route named after the file, its lines become the\n"
    "recorded track; a Point or line tuple whose coordinates are no position is\n"
    "named with its line and skipped. A .gpx file: its wpt become waypoints, its\n"
    "rte routes (a route point without a stored waypoint of its name becomes one)\n"
    "and its trkpt the recorded track; elements with bad content are named and\n"
    "skipped, and a file that is not GPX changes nothing. Any other file is loaded\n"
    "as an NMEA track file; waypoint and route sentences in it go to the\n"
    "navigation database.\n"
    "The database (NaviStor7.ovr) is read first and saved afterwards, with its\n"
    "backup, when the import changed it.\n"
    "  --kind  route guidance 1 Walk (20 m), 2 Drive (50 m), 3 Flight (300 m);\n"
    "          default: the stored KindOfRouteGuidance setting\n"
    "  --db    the folder of the database file; default: the documents folder\n"
    "  --yes, --no  answer every question (a waypoint or route name that is\n"
    "          taken); otherwise they are asked on the terminal, and without\n"
    "          one take their default answer, No\n"
    "Prints the waypoints, the route, the number of track points and of the\n"
    "skipped elements. Exit status 1 when the file or the database cannot be\n"
    "read or written, or a document's waypoints, routes or track could not be\n"
    "stored or an element was skipped; 2 for wrong arguments.\n";

// Returns the exit status the usage text describes: 1 when reading, writing or storing fails or an
// element was skipped, and 2 for wrong arguments.
int RunImportCommand(const Args& args, Io& io);

}  // namespace orv::cli
