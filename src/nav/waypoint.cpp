/*
 * Builds and edits waypoint values; every description, from the constructor or SetDescription,
 * goes through FitDescription to fit one sentence field.
 */
#include "nav/waypoint.h"

#include "nav/utf8_text.h"

namespace orv {

Waypoint::Waypoint(std::string_view name, const LatLong& position, std::string_view description)
    : name_(name), position_(position), description_(FitDescription(description)) {}

void Waypoint::SetPosition(const LatLong& position) {
  position_ = position;
  // Any position change clears the guidance state bits.
  stateBits_ = 0;
}

std::string Waypoint::FitDescription(std::string_view text) {
  std::string fitted;
  if (CharacterCount(text) > kDescriptionLimit || text.size() > kDescriptionByteLimit) {
    // A 60-character ASCII text keeps its first 47 bytes plus "...", 50 characters; the byte cap
    // 73 - 3 = 70 leaves room for the dots.
    fitted.assign(text.substr(0, PrefixLength(text, kDescriptionCut, kDescriptionByteLimit - 3)));
    fitted.append("...");
  } else {
    fitted.assign(text);
  }
  for (char& c : fitted) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ',' || c == '*') {
      c = ';';
    } else if (byte < 0x20 || byte == 0x7F) {
      c = ' ';
    }
  }
  return fitted;
}

}  // namespace orv
