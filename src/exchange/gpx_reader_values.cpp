// The GPX reader's texts read as values: entities decoded, numbers and times, and the
// wording of its messages.
#include "exchange/gpx_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "exchange/gpx_reader_internal.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_escape.h"
#include "nmea/fix_time.h"

namespace orv {
namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

std::optional<uint32_t> CharacterReference(std::u16string_view digits) {
  const bool hex = !digits.empty() && (digits[0] == u'x' || digits[0] == u'X');
  if (hex) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char16_t c : digits) {
    uint32_t digit = 0;
    if (IsDigit(c)) {
      digit = c - u'0';
    } else if (hex && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (hex && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

void AppendCodePoint(std::u16string& out, uint32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
    return;
  }
  code -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (code >> 10));
  out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

}  // namespace

namespace gpx_reader_internal {

std::u16string DecodeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t amp = text.find(u'&', pos);
    if (amp == std::u16string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, amp - pos));
    pos = amp + 1;
    const size_t semicolon = text.find(u';', amp);
    if (semicolon == std::u16string_view::npos || semicolon - amp > 11) {
      out += u'&';
      continue;
    }
    const std::u16string_view reference = text.substr(amp, semicolon + 1 - amp);
    if (reference.size() > 3 && reference[1] == u'#') {
      if (const std::optional<uint32_t> code =
              CharacterReference(reference.substr(2, reference.size() - 3))) {
        // A control character XML may not carry is read as the blank our
        // writer puts in its place, so that a text read and written again
        // stays the same.
        const bool xmlCharacter = *code >= 0x20 || *code == 0x9 || *code == 0xA || *code == 0xD;
        AppendCodePoint(out, xmlCharacter ? *code : 0x20);
        pos = semicolon + 1;
        continue;
      }
    } else if (const std::u16string named = DecodeXmlEntities(reference); named.size() == 1) {
      out += named;
      pos = semicolon + 1;
      continue;
    }
    out += u'&';
  }
  return out;
}

}  // namespace gpx_reader_internal

using gpx_reader_internal::Trim;

std::optional<int64_t> ParseGpxTime(std::u16string_view text) {
  text = Trim(text);
  size_t pos = 0;
  const auto number = [&](size_t count) -> std::optional<int> {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
      const char16_t c = text[pos + i];
      if (!IsDigit(c)) return std::nullopt;
      value = value * 10 + (c - u'0');
    }
    pos += count;
    return value;
  };
  const auto take = [&](char16_t c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  };
  const std::optional<int> year = number(4);
  if (!year || !take(u'-')) return std::nullopt;
  const std::optional<int> month = number(2);
  if (!month || !take(u'-')) return std::nullopt;
  const std::optional<int> day = number(2);
  if (!day || !take(u'T')) return std::nullopt;
  const std::optional<int> hour = number(2);
  if (!hour || !take(u':')) return std::nullopt;
  const std::optional<int> minute = number(2);
  if (!minute || !take(u':')) return std::nullopt;
  const std::optional<int> second = number(2);
  if (!second) return std::nullopt;
  // To the nearest second, as a receiver's time is read: cut off, a time of
  // .99 would fall a second before the point that follows it.
  int roundUp = 0;
  if (take(u'.')) {
    const size_t first = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    if (pos == first) return std::nullopt;
    roundUp = text[first] >= u'5' ? 1 : 0;
  }
  int64_t offset = 0;
  if (!take(u'Z') && pos < text.size()) {
    const int sign = text[pos] == u'-' ? -1 : 1;
    if (!take(u'+') && !take(u'-')) return std::nullopt;
    const std::optional<int> offsetHours = number(2);
    take(u':');
    const std::optional<int> offsetMinutes = number(2);
    if (!offsetHours || !offsetMinutes || *offsetHours > 14 || *offsetMinutes > 59) {
      return std::nullopt;
    }
    offset = sign * (int64_t{*offsetHours} * 3600 + int64_t{*offsetMinutes} * 60);
  }
  if (pos != text.size()) return std::nullopt;
  // The year is checked on the UTC time below: 1969-12-31T23:30:00-01:00 is 1970 in UTC.
  if (*month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  // A day beyond the month's last rolls over into the next month.
  if (FixTime::FromFields(*year, *month, *day, 0, 0, 0).Day() != *day) return std::nullopt;
  const int64_t seconds =
      FixTime::FromFields(*year, *month, *day, *hour, *minute, *second).SecondsSinceEpoch() +
      roundUp - offset;
  // The range is that of the UTC time the point keeps, after the offset. The
  // program's own 1999-01-01 stands for "no date" and would be written so.
  const FixTime utc = FixTime::FromSecondsSinceEpoch(seconds);
  if (seconds < 0 || utc.Year() > 9999 || utc.IsTimeOnly()) return std::nullopt;
  return seconds;
}

std::optional<double> ParseGpxNumber(std::u16string_view text) {
  text = Trim(text);
  // from_chars takes no plus sign.
  if (!text.empty() && text[0] == u'+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == u'-') return std::nullopt;
  }
  char ascii[64];
  if (text.empty() || text.size() > sizeof ascii) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Only digits, signs, the point and the exponent: from_chars would also
    // take "inf" and "nan".
    if (!IsDigit(c) && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E') {
      return std::nullopt;
    }
    ascii[i] = static_cast<char>(c);
  }
  double value = 0.0;
  const char* end = ascii + text.size();
  const auto result = std::from_chars(ascii, end, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string GpxMessage(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const auto index = static_cast<size_t>(pattern[i + 1] - '1');
      if (index < values.size()) {
        out += values.begin()[index];
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace orv
