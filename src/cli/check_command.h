/*
 * Declares the check command's one-line summary, its own --help text and its entry point, the
 * three values a Command record from cli.h carries.
 */
#pragma once

#include <string_view>

#include "cli/cli.h"

namespace orv::cli {

// The tool's --help lists this after the command name, padded to 12 columns.
inline constexpr std::string_view kCheckSummary = "check each line of an NMEA file";

// Run prints this to standard output when any argument after the command name is --help or -h, and
// the command itself is then not run.
inline constexpr std::string_view kCheckUsage =
    "Usage: orvelle-cli check [--json] FILE\n"
    "Reads FILE (- for standard input) line by line and prints for each line:\n"
    "  LINE FRAMING CHECKSUM FIELDS MNEMONIC [(LF line end)] [DESCRIPTION]\n"
    "  FRAMING   good: at most 128 bytes, begins with $, ends with CR LF; else bad.\n"
    "            A line that begins with $ and ends in LF alone is checked as a\n"
    "            track file is read, with CR LF, and carries the note\n"
    "            (LF line end): not an error\n"
    "  CHECKSUM  good, bad, or unset (no digits after *)\n"
    "  FIELDS    the number of data fields (commas before *)\n"
    "  MNEMONIC  the last three letters of the address (- when empty)\n"
    "A GGA, GLL or RMC that is accepted is described in plain English. A summary\n"
    "follows: accepted sentences per mnemonic and the number of rejected lines\n"
    "(bad framing, a checksum that is not good, or a GPS sentence refused for\n"
    "its content); then how many sentences end in LF alone, when any do.\n"
    "  --json  one JSON object per line instead, then one summary object; bytes\n"
    "          that are not valid UTF-8 appear as \\u00XX\n";

// Takes the arguments after the command name and returns an exit status.
int RunCheckCommand(const Args& args, Io& io);

}  // namespace orv::cli
