#pragma once

#include <cstddef>
#include <string_view>

namespace orv {

// Waypoint and route names travel as single sentence fields: a "," would
// split the field and a "*" would start the checksum, so such a name could
// never be read back from the database file. Control characters would break
// the line itself.
// A name is also at most kMaxItemNameBytes long: the longest name that keeps
// every sentence it goes into (with a description, or a route's name and one
// of its waypoints) within the 128 bytes a line of the database file holds.
enum class ItemNameFault { kNone, kEmpty, kSeparator, kControlCharacter, kTooLong };

inline constexpr size_t kMaxItemNameBytes = 40;

ItemNameFault CheckItemName(std::string_view name);

// The message shown when a name is refused; empty for kNone and kEmpty.
std::string_view ItemNameFaultText(ItemNameFault fault);

inline constexpr std::string_view kSeparatorInNameText = "The name must not contain ',' or '*'.";
inline constexpr std::string_view kControlInNameText =
    "The name must not contain line breaks or other control characters.";
inline constexpr std::string_view kTooLongNameText =
    "The name is too long: at most 40 bytes (a letter outside ASCII takes two or more).";
inline constexpr std::string_view kInvalidNameCaption = "Invalid Name";

}  // namespace orv
