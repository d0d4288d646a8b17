/*
 * Routes a sentence text to the response registered for its mnemonic, which is the last three
 * characters of the address field. Dispatch copies the text into the parser's own sentence, either
 * indexing it or taking an index built beforehand. It then checks the framing, looks up the
 * mnemonic and calls the response's Parse or ParseToPoint. SortResponses must run after the last
 * AddResponse and before any lookup, because FindResponse stops at the first entry that sorts
 * after the mnemonic.
 */
#include "nmea/nmea_parser.h"

#include <utility>

#include "nmea/nmea_response.h"

namespace orv {

void NmeaParser::AddResponse(NmeaResponse& response) {
  response.SetOwner(this);
  responses_.push_back(&response);
}

void NmeaParser::SortResponses() {
  // The table holds a handful of entries, sorted once at construction.
  bool exchanged = true;
  // Passes repeat until one makes no exchange: GSA, GGA, RMC becomes GGA, GSA, RMC in one pass,
  // and a second pass confirms it. std::string's < compares bytes as unsigned, which is the same
  // order CompareShort uses.
  while (exchanged) {
    exchanged = false;
    for (size_t i = 1; i < responses_.size(); ++i) {
      if (responses_[i]->Mnemonic() < responses_[i - 1]->Mnemonic()) {
        std::swap(responses_[i], responses_[i - 1]);
        exchanged = true;
      }
    }
  }
}

namespace {

// string_view::compare without the library call: mnemonics are three letters.
int CompareShort(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

NmeaResponse* NmeaParser::FindResponse(std::string_view mnemonic) const {
  for (NmeaResponse* response : responses_) {
    const int order = CompareShort(response->Mnemonic(), mnemonic);
    if (order == 0) return response;
    // In the ascending table nothing past the sought mnemonic can match, so a search for GLL stops
    // at GSA.
    if (order > 0) break;
  }
  return nullptr;
}

// The check size >= 2 keeps the reads at size - 2 and size - 1 in range.
bool NmeaParser::IsGoodSentence(std::string_view text, size_t maxLength) {
  const size_t size = text.size();
  return size <= maxLength && size >= 2 && text[0] == '$' && text[size - 2] == '\r' &&
         text[size - 1] == '\n';
}

// Each line's length includes its LF, and a last line without one runs to the end of the text;
// only the text's final two bytes must be CR LF.
bool NmeaParser::IsGoodLines(std::string_view text, size_t maxLineLength) {
  linesSentence_.Assign(text);
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t newline = text.find('\n', lineStart);
    size_t lineEnd = newline == std::string_view::npos ? text.size() : newline + 1;
    if (lineEnd - lineStart > maxLineLength) return false;
    lineStart = lineEnd;
  }
  const size_t size = text.size();
  return size >= 2 && text[0] == '$' && text[size - 2] == '\r' && text[size - 1] == '\n';
}

std::string_view NmeaParser::MnemonicOf(const NmeaSentence& sentence) {
  std::string_view address = sentence.FieldView(0);
  return address.size() <= 3 ? address : address.substr(address.size() - 3);
}

NmeaResponse* NmeaParser::FrameAndFind(std::string_view text) {
  sentence_.Assign(text);
  return Find();
}

NmeaResponse* NmeaParser::Find() {
  lastResponse_ = nullptr;
  if (!IsGood()) return nullptr;
  lastResponse_ = FindResponse(MnemonicOf(sentence_));
  return lastResponse_;
}

NmeaParser::Outcome NmeaParser::Dispatch(std::string_view text, TrackPoint& point) {
  NmeaResponse* response = FrameAndFind(text);
  if (response == nullptr) return Outcome::kIgnored;
  return response->ParseToPoint(sentence_, point) ? Outcome::kAccepted : Outcome::kRejected;
}

NmeaParser::Outcome NmeaParser::Dispatch(std::string_view text, const NmeaSentence::Index& index,
                                         TrackPoint& point) {
  // The index is used as given, so an index not made from this very text sends field reads to the
  // wrong offsets.
  sentence_.Assign(text, index);
  NmeaResponse* response = Find();
  if (response == nullptr) return Outcome::kIgnored;
  return response->ParseToPoint(sentence_, point) ? Outcome::kAccepted : Outcome::kRejected;
}

NmeaParser::Outcome NmeaParser::Dispatch(std::string_view text) {
  NmeaResponse* response = FrameAndFind(text);
  if (response == nullptr) return Outcome::kIgnored;
  return response->Parse(sentence_) ? Outcome::kAccepted : Outcome::kRejected;
}

}  // namespace orv
