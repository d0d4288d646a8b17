// The document text decoder over any bytes. Invariants: the text is what a
// plain reading of the bytes gives (UTF-16 little-endian after FF FE, else
// UTF-8 after an optional byte-order mark with every byte that starts no
// valid sequence taken as Latin-1, either up to the first zero), and so is
// the binary verdict; fed in blocks of any sizes the decoder gives the same;
// text read as UTF-8 is valid UTF-16; converted to UTF-8 any text is valid
// UTF-8 and converts back to itself, with unpaired surrogates as U+FFFD.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/document_text_decoder.h"
#include "exchange/text_encoding.h"
#include "fuzz_support.h"

namespace {

using namespace orv;

using orv::fuzz::Check;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

// The length of the valid UTF-8 sequence at `at` (no overlong form, no
// surrogate, nothing past U+10FFFF), 0 when there is none; its code point
// in `c`.
size_t ValidSequence(std::string_view bytes, size_t at, char32_t& c) {
  const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(at + k) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  return length;
}

// The plain reading, one code point at a time.
DecodedDocument Reference(std::string_view bytes) {
  DecodedDocument document;
  size_t decoded = 0;
  if (bytes.starts_with("\xFF\xFE")) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8);
      if (unit == 0) break;
      document.text += unit;
    }
    decoded = document.text.size();
  } else {
    const size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    size_t i = start;
    while (i < bytes.size() && bytes[i] != '\0') {
      char32_t c = 0;
      const size_t length = ValidSequence(bytes, i, c);
      if (length == 0) {
        document.text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
        ++i;
      } else if (c < 0x10000) {
        document.text += static_cast<char16_t>(c);
        i += length;
      } else {
        document.text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        document.text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        i += length;
      }
    }
    decoded = i - start;
  }
  document.binary = static_cast<int64_t>(decoded) < static_cast<int64_t>(bytes.size() / 2) - 20;
  return document;
}

// Blocks of sizes from `sizes` in turn, with an empty block now and then.
DecodedDocument DecodeInBlocks(std::string_view bytes, std::u16string_view sizes) {
  DocumentTextDecoder decoder(bytes.size() / 3);
  for (size_t call = 0; !bytes.empty(); ++call) {
    const size_t take = std::min<size_t>(bytes.size(), sizes[call % sizes.size()]);
    decoder.Feed(bytes.substr(0, take));
    if (call % 5 == 4) decoder.Feed({});
    bytes.remove_prefix(take);
  }
  return decoder.Finish();
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t length = ValidSequence(bytes, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::u16string WithoutUnpairedSurrogates(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += text[i];
      out += text[++i];
    } else {
      out += IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]) ? u'\uFFFD' : text[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const DecodedDocument whole = DecodeDocumentBytes(bytes);
  const DecodedDocument expected = Reference(bytes);
  Check(whole.text == expected.text, "the text is not the plain reading of the bytes");
  Check(whole.binary == expected.binary, "the binary verdict is not the plain one");

  // Block sizes around the lengths the decoder holds back (a mark, a
  // sequence, a unit), and sizes the input picks.
  std::u16string picked;
  for (size_t i = 0; i < std::min<size_t>(size, 16); ++i) picked += char16_t(1 + data[i] % 9);
  for (const std::u16string_view sizes :
       {std::u16string_view(u"\x01"), std::u16string_view(u"\x02"),
        std::u16string_view(u"\x03\x01\x04\x01\x05"), std::u16string_view(picked)}) {
    if (sizes.empty()) continue;
    const DecodedDocument blocks = DecodeInBlocks(bytes, sizes);
    Check(blocks.text == whole.text, "blocks decode to another text than the whole");
    Check(blocks.binary == whole.binary, "blocks give another binary verdict than the whole");
  }

  if (!bytes.starts_with("\xFF\xFE")) {
    for (size_t i = 0; i < whole.text.size(); ++i) {
      const char16_t unit = whole.text[i];
      if (IsHighSurrogate(unit)) {
        Check(i + 1 < whole.text.size() && IsLowSurrogate(whole.text[i + 1]),
              "UTF-8 read into an unpaired surrogate");
        ++i;
      } else {
        Check(!IsLowSurrogate(unit), "UTF-8 read into an unpaired surrogate");
      }
    }
  }
  const std::string utf8 = Utf16ToUtf8(whole.text);
  Check(IsValidUtf8(utf8), "the UTF-8 of a text is not valid");
  size_t consumed = 0;
  Check(Utf8ToUtf16(utf8, &consumed) == WithoutUnpairedSurrogates(whole.text) &&
            consumed == utf8.size(),
        "a text does not come back from UTF-8");
  return 0;
}
