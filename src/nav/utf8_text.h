#pragma once

#include <cstddef>
#include <string_view>

namespace orv {

// True when text is well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF). Text that is not is taken as 8-bit characters, as
// older files wrote it.
bool IsUtf8(std::string_view text);

// The characters of text: code points of UTF-8 text, else bytes.
size_t CharacterCount(std::string_view text);

// The byte length of the longest prefix of text with at most maxCharacters
// characters and at most maxBytes bytes; a UTF-8 character is never split.
size_t PrefixLength(std::string_view text, size_t maxCharacters, size_t maxBytes);

}  // namespace orv
