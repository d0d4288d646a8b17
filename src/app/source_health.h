#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "nmea/nmea_sentence.h"

namespace orv {

// What a recording source is giving, from worst to best. Users of GPS programs most often
// find a recording that has stalled or lost its fix without a word; this says which.
enum class SourceState {
  kNoDevice,      // the device could not be opened, or went away
  kNoBytes,       // opened, and nothing has come yet
  kNoSentences,   // bytes, but no NMEA sentence among them (wrong speed, not a GPS)
  kBadChecksums,  // sentences, but none whose checksum holds
  kNoFix,         // good sentences without a position fix
  kFixRefused,    // a fix the quality rules refuse (HDOP over the usable limit)
  kRecording,     // a fix that the track takes
};

// One look at a source: its state, the refused fix's HDOP, and how long it has been
// silent (zero while bytes keep coming).
struct SourceReading {
  SourceState state = SourceState::kNoBytes;
  double refusedHdop = 0.0;
  int silentSeconds = 0;
};

// Follows a source from what its receiving thread sees: the bytes read and each complete
// line. The state is the best the source gave within the last five seconds before it last
// spoke; a source that says nothing for more than five seconds is flagged as silent while
// it lasts. Fed on the receiving thread, read on any.
class SourceHealth {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kWindow = std::chrono::seconds(5);
  static constexpr Clock::duration kSilence = std::chrono::seconds(5);

  // Opened: no bytes yet. Forgets everything seen before.
  void Opened();
  // The device could not be opened or went away.
  void Lost();
  void NoteBytes(size_t count, Clock::time_point now);
  // One line as the sentence cutter gave it; from one thread only. Lines that are no sentence (no
  // "$" and address) count only as the bytes they were.
  void NoteLine(std::string_view line, Clock::time_point now);

  SourceReading Read(Clock::time_point now) const;

 private:
  enum Evidence { kBytes, kBadChecksum, kGoodSentence, kFixRefusedSeen, kFixSeen, kEvidenceCount };
  void Note(Evidence evidence, Clock::time_point now);
  bool Recent(Evidence evidence, Clock::time_point reference) const;

  // The receiving thread's alone: the line being judged.
  NmeaSentence sentence_;
  mutable std::mutex mutex_;
  bool lost_ = false;
  bool opened_ = false;
  Clock::time_point seen_[kEvidenceCount]{};
  bool ever_[kEvidenceCount]{};
  // The latest GGA decides between a fix and a refused one; RMC counts only without one.
  Clock::time_point lastGga_{};
  bool ggaEver_ = false;
  double refusedHdop_ = 0.0;
};

// "no device", "waiting for data", "data but no NMEA sentences", "only bad checksums",
// "no fix", "fix refused (HDOP 12.5 over 10)", "fix", followed by ", silent for 7 s" while
// the source is silent.
std::string SourceReadingText(const SourceReading& reading);

}  // namespace orv
