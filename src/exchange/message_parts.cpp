/*
 * Shows a UTF-16 value in a message: its first 40 units as UTF-8, with control bytes replaced by
 * '?' and "..." after a cut.
 */
#include "exchange/message_parts.h"

#include "exchange/text_encoding.h"

namespace orv {

std::string Shown(std::u16string_view text) {
  constexpr size_t kQuotedUnits = 40;
  const bool cut = text.size() > kQuotedUnits;
  std::string shown = Utf16ToUtf8(text.substr(0, kQuotedUnits));
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  if (cut) shown += "...";
  return shown;
}

}  // namespace orv
