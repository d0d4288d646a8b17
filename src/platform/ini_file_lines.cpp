/*
 * Counts the lines of INI text that the settings store would drop when it rewrites the file.
 * CountUnreadableIniLines walks the text once. It skips blanks and ';' comments, then scans each
 * logical line up to a line break or ';' outside quotes, stepping over escaped characters. It
 * judges the line by its first character: a '[' line must pass IsWholeSectionHeader, and any other
 * line needs an '=' outside quotes. Each such line must also pass IsValidUtf8.
 */
#include "platform/ini_file_lines.h"

namespace orv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    unsigned long codePoint = 0;
    // Leads 0x80 to 0xC1 (stray continuations, or overlong two-byte starts) and 0xF5 upward fall
    // to the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, below 0x800, so this overlong three-byte form is refused.
    const unsigned long smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (codePoint < smallest || codePoint > 0x10FFFF) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

// A section header is read up to its first ']'; whatever follows on the
// same logical line is lost, so only blanks may follow.
bool IsWholeSectionHeader(std::string_view line) {
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  for (char c : line.substr(close + 1)) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

std::size_t CountUnreadableIniLines(std::string_view data) {
  // Dropped first, so that the first line is judged by its own first character, such as the '[' of
  // a header.
  if (data.starts_with(kByteOrderMark)) data.remove_prefix(kByteOrderMark.size());
  std::size_t unreadable = 0;
  size_t at = 0;
  for (;;) {
    while (at < data.size() && IsBlank(data[at])) ++at;
    if (at == data.size()) break;
    const size_t start = at;
    if (data[at] == ';') {
      while (at < data.size() && !IsLineBreak(data[at])) ++at;
      continue;
    }
    bool inQuotes = false;
    bool hasEquals = false;
    while (at < data.size()) {
      const char c = data[at];
      // The backslash takes the next character with it, so an escaped quote, ';' or line break
      // neither toggles quoting nor ends the line.
      if (c == '\\') {
        ++at;
        if (at < data.size()) {
          const char escaped = data[at++];
          // An escaped CR LF or LF CR is one line break.
          if (at < data.size() && IsLineBreak(escaped) && IsLineBreak(data[at]) &&
              data[at] != escaped) {
            // Example: backslash CR LF advances three characters and the line goes on, while
            // backslash CR CR stops before the second CR, which ends the line.
            ++at;
          }
        }
        continue;
      }
      if (c == '"') {
        inQuotes = !inQuotes;
      } else if (!inQuotes && (IsLineBreak(c) || c == ';')) {
        break;
      } else if (c == '=' && !inQuotes) {
        hasEquals = true;
      }
      ++at;
    }
    const std::string_view line = data.substr(start, at - start);
    // The line always has at least one character, since its first is neither blank nor ';', so
    // front() has something to read.
    const bool understood = line.front() == '[' ? IsWholeSectionHeader(line) : hasEquals;
    if (!understood || !IsValidUtf8(line)) ++unreadable;
  }
  return unreadable;
}

}  // namespace orv
