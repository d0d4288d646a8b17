/*
 * Checks and measures UTF-8 text; text that is not well-formed counts as one character per byte.
 * SequenceLength checks one sequence, including the narrower second-byte ranges that exclude
 * overlong forms, surrogates and values past U+10FFFF, and the public functions walk the text with
 * it.
 */
#include "nav/utf8_text.h"

#include <algorithm>

namespace orv {
namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0.
size_t SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Lead bytes 0xC0 and 0xC1 fall to the else branch: they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not well-formed.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

size_t CharacterCount(std::string_view text) {
  if (!IsUtf8(text)) return text.size();
  size_t count = 0;
  // In valid text each character has exactly one byte outside 0x80..0xBF, so "é" (two bytes)
  // counts 1.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

size_t PrefixLength(std::string_view text, size_t maxCharacters, size_t maxBytes) {
  if (!IsUtf8(text)) return std::min({text.size(), maxCharacters, maxBytes});
  size_t at = 0;
  for (size_t characters = 0; characters < maxCharacters && at < text.size(); ++characters) {
    const size_t next = at + SequenceLength(text, at);
    // Stops before a character whose bytes would pass maxBytes, so a character is never split.
    if (next > maxBytes) break;
    at = next;
  }
  return at;
}

}  // namespace orv
