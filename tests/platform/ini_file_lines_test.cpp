/*
 * Checks CountUnreadableIniLines against a table of INI texts, each with the number of lines a
 * QSettings-style reader would drop.
 */
#include "platform/ini_file_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

// legend is streamed on failure to name the case, and unreadable is the expected count.
struct LinesCase {
  const char* legend;
  std::string data;
  std::size_t unreadable;
};

// The table shows that blank lines, ';' comments and well-formed sections pass, as do lines with
// an equals sign outside quotes. Lines continued by a backslash or by a quoted break count as one.
// A line counts as unreadable when it has no equals sign outside quotes, when a section bracket is
// unclosed or followed by text, or when it holds invalid UTF-8. For example,
// "one\ntwo\n[S]\nA=1\nthree\n" gives 3.
TEST(IniFileLines, CountsWhatQSettingsWouldDrop) {
  const LinesCase cases[] = {
      {"empty", "", 0},
      {"blank lines and blanks", "\n\r\n  \t\n", 0},
      {"a file the store wrote", "[Software]\nA\\B=dword:00000001\nC=\"sz: x, y\"\n", 0},
      {"comment", "; note\n;\n", 0},
      {"comment after a value", "A=1 ; note\n", 0},
      {"comment after a section", "[S] ; note\n", 0},
      {"general section", "[General]\nA=1\n", 0},
      {"CR LF line ends", "[S]\r\nA=1\r\n", 0},
      {"no line end at the end", "A=1", 0},
      {"byte-order mark", "\xEF\xBB\xBF[S]\nA=1\n", 0},
      {"empty value", "A=\n", 0},
      {"line continued by a backslash", "A=one\\\ntwo\n", 0},
      {"backslash CR LF", "A=one\\\r\ntwo\n", 0},
      {"quoted line break", "A=\"one\ntwo\"\n", 0},
      {"equals sign in quotes only", "\"A=1\"\n", 1},
      {"UTF-8 text", "A=sz:Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80\n", 0},
      {"a passwd line", "root:x:0:0:root:/root:/bin/bash\n", 1},
      {"hash comment", "# note\n", 1},
      {"hash comment with an equals sign", "# a=b\n", 0},
      {"section without its bracket", "[Software\n", 1},
      {"text after a section", "[Software] more\n", 1},
      {"quote in a section swallows the next lines", "[a\"b]\nA=1\n\"\n", 1},
      {"each stray line counts", "one\ntwo\n[S]\nA=1\nthree\n", 3},
      {"Latin-1 byte", "A=sz:Gr\xFC\xDF\x65\n", 1},
      {"overlong UTF-8", "A=\xC0\xAF\n", 1},
      {"UTF-8 surrogate", "A=\xED\xA0\x80\n", 1},
      {"cut UTF-8", "A=\xE2\x82\n", 1},
      {"binary junk",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       1},
  };
  for (const LinesCase& c : cases) {
    // The legend identifies which text in the table failed.
    EXPECT_EQ(CountUnreadableIniLines(c.data), c.unreadable) << c.legend;
  }
}

}  // namespace
}  // namespace orv
