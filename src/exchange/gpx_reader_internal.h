#pragma once

#include <string>
#include <string_view>

// What the GPX reader's two source files share: the walk over the document
// and the reading of its texts as values. Not for other callers.
namespace orv::gpx_reader_internal {

inline bool IsXmlSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// `text` without the XML blanks around it. Inline: the walk trims every element's text.
inline std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The five named entities and character references: other programs write
// letters beyond ASCII as "&#233;". Anything else keeps its "&".
std::u16string DecodeText(std::u16string_view text);

}  // namespace orv::gpx_reader_internal
