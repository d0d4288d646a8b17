/*
 * Validates a waypoint or route name and gives the message for each refusal. The checks run in a
 * fixed order, so a name with several faults reports only the first one: a 50-byte name containing
 * "," gives kSeparator.
 */
#include "nav/item_name.h"

namespace orv {

ItemNameFault CheckItemName(std::string_view name) {
  if (name.empty()) return ItemNameFault::kEmpty;
  for (const char c : name) {
    if (c == ',' || c == '*') return ItemNameFault::kSeparator;
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return ItemNameFault::kControlCharacter;
  }
  // The size counts bytes, not letters, so 21 two-byte letters (42 bytes) are refused.
  if (name.size() > kMaxItemNameBytes) return ItemNameFault::kTooLong;
  return ItemNameFault::kNone;
}

std::string_view ItemNameFaultText(ItemNameFault fault) {
  switch (fault) {
    case ItemNameFault::kSeparator:
      return kSeparatorInNameText;
    case ItemNameFault::kControlCharacter:
      return kControlInNameText;
    case ItemNameFault::kTooLong:
      return kTooLongNameText;
    case ItemNameFault::kNone:
    case ItemNameFault::kEmpty:
      break;
  }
  return {};
}

}  // namespace orv
