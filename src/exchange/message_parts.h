#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the readers of GPX and KML put into the messages about the parts of a
// document they skip: the line a part stands on and the refused value.
namespace orv {

// Lines end with LF, CR LF or a lone CR. Asked in document order, it counts
// each part of the text once; asked for an earlier place, it starts over.
class LineCounter {
 public:
  explicit LineCounter(std::u16string_view text) : text_(text) {}

  int32_t LineAt(size_t offset) {
    if (offset < pos_) {
      pos_ = 0;
      line_ = 1;
    }
    offset = std::min(offset, text_.size());
    for (; pos_ < offset; ++pos_) {
      const char16_t c = text_[pos_];
      if (c == u'\n' || (c == u'\r' && (pos_ + 1 == text_.size() || text_[pos_ + 1] != u'\n'))) {
        ++line_;
      }
    }
    return line_;
  }

 private:
  std::u16string_view text_;
  size_t pos_ = 0;
  int32_t line_ = 1;
};

// A value for a message: cut (a one-line file may hold megabytes where a
// number was expected), and without control characters that would break the
// line it is shown on.
std::string Shown(std::u16string_view text);

}  // namespace orv
