#pragma once

#include <cstddef>
#include <string_view>

namespace orv {

// How many lines of an INI file the settings store cannot read, and would
// therefore drop when it rewrites the file. The lines are taken as QSettings
// takes them: leading blanks skipped; a backslash escapes the next
// character, a line break too; a line break inside double quotes continues
// the line; a ';' outside quotes starts a comment that runs to the end of
// the line. A line is read when it is blank, a comment, a key=value line
// (an '=' outside quotes) or a section header ("[name]", nothing but blanks
// after the ']'), and holds valid UTF-8. A UTF-8 byte-order mark at the
// start is skipped.
std::size_t CountUnreadableIniLines(std::string_view data);

}  // namespace orv
