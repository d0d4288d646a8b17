#include "app/source_health.h"

#include <charconv>

#include "nmea/gga_response.h"
#include "nmea/nmea_parser.h"
#include "nmea/nmea_sentence.h"

namespace orv {
namespace {

// "$GPGGA", "$PGRME", "$GNRMC": what a sentence's address looks like. Bytes read at the
// wrong speed give lines after the odd "$" too, but hardly ever one of these.
bool HasSentenceAddress(const NmeaSentence& sentence) {
  if (sentence.View().empty() || sentence.View()[0] != '$') return false;
  const std::string_view address = sentence.FieldView(0);
  if (address.size() < 3 || address.size() > 6) return false;
  for (const char c : address) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

double NumberOf(std::string_view field, double otherwise) {
  double value = otherwise;
  const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  return result.ec == std::errc() ? value : otherwise;
}

}  // namespace

void SourceHealth::Opened() {
  std::lock_guard lock(mutex_);
  opened_ = true;
  lost_ = false;
  for (bool& ever : ever_) ever = false;
  ggaEver_ = false;
  refusedHdop_ = 0.0;
}

void SourceHealth::Note(Evidence evidence, Clock::time_point now) {
  seen_[evidence] = now;
  ever_[evidence] = true;
}

void SourceHealth::Lost() {
  std::lock_guard lock(mutex_);
  lost_ = true;
}

void SourceHealth::NoteBytes(size_t count, Clock::time_point now) {
  if (count == 0) return;
  std::lock_guard lock(mutex_);
  Note(kBytes, now);
}

void SourceHealth::NoteLine(std::string_view line, Clock::time_point now) {
  // One sentence object for every line: no allocation per line on the receiving thread.
  sentence_.Assign(line);
  const NmeaSentence& sentence = sentence_;
  if (!HasSentenceAddress(sentence)) return;
  std::lock_guard lock(mutex_);
  if (sentence.IsChecksumBad() == NmeaBoolean::kTrue) {
    Note(kBadChecksum, now);
    return;
  }
  Note(kGoodSentence, now);
  const std::string_view mnemonic = NmeaParser::MnemonicOf(sentence);
  const auto fix = [&] { Note(kFixSeen, now); };
  if (mnemonic == "GGA" || mnemonic == "GNS") {
    // GGA's quality or GNS's mode letters; then the HDOP both carry in field 8.
    const std::string_view indicator = sentence.FieldView(6);
    const bool hasFix = mnemonic == "GGA"
                            ? NumberOf(indicator, 0.0) > 0.0
                            : indicator.find_first_not_of('N') != std::string_view::npos;
    lastGga_ = now;
    ggaEver_ = true;
    if (!hasFix) return;
    const double hdop = NumberOf(sentence.FieldView(8), 0.0);
    if (hdop > GgaResponse::kMaxUsableHdop) {
      Note(kFixRefusedSeen, now);
      refusedHdop_ = hdop;
      return;
    }
    fix();
  } else if (mnemonic == "RMC") {
    // Only where no GGA speaks for the fix: RMC carries no HDOP to refuse it by.
    if (ggaEver_ && now - lastGga_ <= kWindow) return;
    if (sentence.FieldView(2) == "A") fix();
  }
}

bool SourceHealth::Recent(Evidence evidence, Clock::time_point reference) const {
  return ever_[evidence] && reference - seen_[evidence] <= kWindow;
}

SourceReading SourceHealth::Read(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  SourceReading reading;
  if (lost_ || !opened_) {
    reading.state = SourceState::kNoDevice;
    return reading;
  }
  if (!ever_[kBytes]) {
    reading.state = SourceState::kNoBytes;
    return reading;
  }
  const Clock::time_point spoke = seen_[kBytes];
  if (now - spoke > kSilence) {
    reading.silentSeconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - spoke).count());
  }
  // What the source gave in the window before it last spoke; the newer of a fix and a
  // refused one decides between them.
  const bool fix = Recent(kFixSeen, spoke);
  const bool refused = Recent(kFixRefusedSeen, spoke);
  if (fix && (!refused || seen_[kFixSeen] >= seen_[kFixRefusedSeen])) {
    reading.state = SourceState::kRecording;
  } else if (refused) {
    reading.state = SourceState::kFixRefused;
    reading.refusedHdop = refusedHdop_;
  } else if (Recent(kGoodSentence, spoke)) {
    reading.state = SourceState::kNoFix;
  } else if (Recent(kBadChecksum, spoke)) {
    reading.state = SourceState::kBadChecksums;
  } else {
    reading.state = SourceState::kNoSentences;
  }
  return reading;
}

std::string SourceReadingText(const SourceReading& reading) {
  std::string text;
  switch (reading.state) {
    case SourceState::kNoDevice:
      return "no device";
    case SourceState::kNoBytes:
      text = "waiting for data";
      break;
    case SourceState::kNoSentences:
      text = "data but no NMEA sentences";
      break;
    case SourceState::kBadChecksums:
      text = "only bad checksums";
      break;
    case SourceState::kNoFix:
      text = "no fix";
      break;
    case SourceState::kFixRefused: {
      // Not printf: the window's locale may write a decimal comma.
      char hdop[32];
      const char* end =
          std::to_chars(hdop, hdop + sizeof hdop, reading.refusedHdop, std::chars_format::fixed, 1)
              .ptr;
      text = "fix refused (HDOP " + std::string(hdop, static_cast<size_t>(end - hdop)) + " over " +
             std::to_string(static_cast<int>(GgaResponse::kMaxUsableHdop)) + ")";
      break;
    }
    case SourceState::kRecording:
      text = "fix";
      break;
  }
  if (reading.silentSeconds > 0) {
    text += ", silent for " + std::to_string(reading.silentSeconds) + " s";
  }
  return text;
}

}  // namespace orv
