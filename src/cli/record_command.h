/*
 * Declares the record command's one-line summary, its usage text and RunRecordCommand. Its
 * implementation joins the three into the command's Command value, as the play and vport commands
 * do with theirs.
 */
#pragma once

#include <string_view>

#include "cli/cli.h"

namespace orv::cli {

// Only a short line. The sources it lists are spelled out, with their PORT forms, in the usage
// text.
inline constexpr std::string_view kRecordSummary =
    "record sentences from a serial device, gpsd, a modem or GeoClue into a track file";

// This text has to keep matching RunRecordCommand. It states that --seconds takes 1 or more, and
// that an empty or ended answer keeps the file. It also lists the failures that give status 1: a
// warning or error shown, a write error, or no movement recorded.
inline constexpr std::string_view kRecordUsage =
    "Usage: orvelle-cli record PORT [-o DIR] [--keep|--no-keep] [--seconds N]\n"
    "Records from PORT as the program's \"Record from\" does: the receiver's sentences\n"
    "go into a new track file named after the local time (2010_02_21_13_35_06_Sun.txt)\n"
    "in the documents folder, and build the live track. PORT is a serial device path\n"
    "(/dev/ttyUSB0, /dev/rfcomm0, a pty), gpsd://HOST:PORT for the receiver gpsd serves,\n"
    "modem: for the GPS of the first cellular modem that has one (modem:N for modem N,\n"
    "as mmcli -L numbers them) through ModemManager: its GPS is switched on for the\n"
    "recording and its location sources are put back as they were afterwards; or\n"
    "geoclue: for the desktop's location service (GeoClue), whose locations are recorded\n"
    "as the GGA and RMC sentences of one point a second.\n"
    "While recording, standard error tells what the source gives when that changes\n"
    "(\"source: no fix\", \"source: fix, silent for 6 s\", ...).\n"
    "The recording ends on SIGINT (Ctrl-C) or SIGTERM, after --seconds, or when the device\n"
    "goes away. Then the file is kept or deleted: a file without receiver sentences is\n"
    "always deleted; otherwise --keep or --no-keep decides, or the answer to the question\n"
    "(y/n on standard input; at the end of the input the file is kept). A kept file is\n"
    "loaded as a track file and its path and statistics are printed.\n"
    "  -o DIR       record into DIR instead of the documents folder\n"
    "  --keep       keep the file without asking\n"
    "  --no-keep    delete the file without asking\n"
    "  --seconds N  stop after N seconds (1 or more)\n"
    "Exit status 1 when the recording could not start, when the source failed (a read\n"
    "error; a device that goes away fails too) or gave no receiver sentences, or when the\n"
    "track file could not be written (a full disk). Such a failure is told on standard\n"
    "error. A file that cannot be written ends the recording: it keeps the whole lines\n"
    "written before, the points recorded are the ones it holds, and it is kept or deleted\n"
    "as above.\n";

// Records until SIGINT or SIGTERM, the --seconds limit, the end of the source, or a track file
// write error. It then prints the points recorded and the kept path. For a kept file, it returns
// the stats command's status on that file unless the run already failed.
int RunRecordCommand(const Args& args, Io& io);

}  // namespace orv::cli
