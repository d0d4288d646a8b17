#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// What the XML engine's source files (parsing, lookup, building) share: the
// characters that shape its markup and its size limit. Not for other callers.
namespace orv::xml_tree_internal {

inline constexpr std::u16string_view kCdataOpen = u"<![CDATA[";
inline constexpr std::u16string_view kCdataClose = u"]]>";
// Offsets are signed 32-bit; a longer document cannot be indexed.
inline constexpr size_t kMaxDocumentLength = std::numeric_limits<int32_t>::max() - 1;

inline bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline bool IsQuote(char16_t c) {
  return c == u'"' || c == u'\'';
}

inline bool EndsToken(char16_t c) {
  switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
      return true;
    default:
      return false;
  }
}

}  // namespace orv::xml_tree_internal
