#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "nmea/fix_time.h"
#include "nmea/nmea_codes.h"

namespace orv {

class LatLong;

// One NMEA-0183 sentence: "$" address "," field "," ... "*" hex hex CR LF.
// Field 0 is the address (e.g. GPGGA) starting after "$"; "," and "*" both end
// a field, so the checksum digits after "*" are one more field. Readers never
// fail: a field past the end reads as empty, 0, 0.0 or code 0.
class NmeaSentence {
 public:
  static constexpr int kIndexedSeparators = 40;

  // Every reader rescans from the start of the text; for an assigned sentence
  // one pass records the separators, the counts and the checksum instead, so
  // a sentence is read in a single sweep. Texts with NUL bytes, more than
  // kIndexedSeparators separators or more than 65535 bytes are scanned
  // (indexed false). A plain value: it can be made beside the sentence, on
  // another thread, and handed in with its text.
  struct Index {
    bool indexed = false;
    uint8_t checksum = 0;
    int16_t separatorCount = 0;
    int16_t dataFieldCount = 0;
    int16_t checksumFieldNumber = -1;
    bool lineEndBeforeStar = false;
    NmeaBoolean checksumBad = NmeaBoolean::kUnset;  // what IsChecksumBad answers
    std::array<uint16_t, kIndexedSeparators> separators{};
  };
  static Index IndexOf(std::string_view text);

  NmeaSentence() = default;
  explicit NmeaSentence(std::string_view text) : text_(text) { BuildIndex(); }
  NmeaSentence(const NmeaSentence&) = default;
  NmeaSentence& operator=(const NmeaSentence&) = default;
  virtual ~NmeaSentence() = default;

  // Letter readers (whole field, case-sensitive).
  virtual NmeaBoolean GetBoolean(int field) const;
  virtual uint8_t ComputeChecksum() const;
  virtual CommunicationsMode GetCommunicationsMode(int field) const;
  // C atof of the field in the "C" locale; empty gives 0.0.
  virtual double GetDouble(int field) const;
  virtual EastWest GetEastWest(int field) const;
  virtual std::string GetField(int field) const;
  // Appends "*hh" CR LF with the checksum of what is there so far.
  virtual void Finish();
  // Commas before the first "*" (or the end).
  virtual int GetDataFieldCount() const;
  // C atoi of the field; empty gives 0.
  virtual int32_t GetInteger(int field) const;
  // kUnset without checksum digits, kTrue when they disagree, kFalse when they match.
  // The sum stops at a line break, so digits after a CR or LF that comes before the "*"
  // vouch for only part of the sentence: kTrue.
  virtual NmeaBoolean IsChecksumBad() const;
  virtual LeftRight GetLeftRight(int field) const;
  virtual NorthSouth GetNorthSouth(int field) const;
  virtual Reference GetReference(int field) const;
  // Reads hhmmss[.ss] of timeField, to the nearest second (SecondOfDay), and
  // ddmmyy of dateField (0: no date, the time gets the sentinel date
  // 1999-01-01). outText receives the time field's text; when it is shorter
  // than 6 characters nothing else is set and false is returned.
  virtual bool GetTime(int timeField, int dateField, FixTime& outTime, std::string& outText) const;
  // The seconds since midnight of an "hhmmss[.ss]" time, a field out of
  // range read as 0, rounded to the nearest second: 86400 from 23:59:59.5 on,
  // which is midnight of the next day. -1 for a text shorter than 6 characters.
  static int32_t SecondOfDay(std::string_view timeText);
  virtual TransducerType ReadTransducerType(int field) const;
  virtual ModeIndicator GetModeIndicator(int field) const;
  // Number of the field after "*"; -1 when there is no "*".
  virtual int GetChecksumFieldNumber() const;

  // Replaces the text, keeping the allocated capacity.
  void Assign(std::string_view text) {
    text_.assign(text);
    BuildIndex();
  }
  void Assign(const NmeaSentence& other) { Assign(other.View()); }
  // `index` must be IndexOf(text).
  void Assign(std::string_view text, const Index& index) {
    text_.assign(text);
    index_ = index;
  }
  void Clear() {
    text_.clear();
    index_.indexed = false;
  }

  const std::string& Text() const { return text_; }
  std::string_view View() const { return text_; }
  size_t Size() const { return text_.size(); }

  // The text of a field without copying; valid until the text changes.
  std::string_view FieldView(int field) const;

  // Each Append adds "," and the value's text (possibly empty).
  void Append(ModeIndicator value);
  void Append(TransducerType value);
  // "%H%M%S" of the time.
  void Append(const FixTime& value);
  void Append(NorthSouth value);
  void Append(NmeaBoolean value);
  // Four fields: ddmm.mmmm, N/S, dddmm.mmmm, E/W.
  void Append(const LatLong& value);
  void Append(EastWest value);
  void Append(CommunicationsMode value);
  // "%d"; zero leaves the field empty.
  void Append(int32_t value);
  void Append(uint32_t value);
  // "%.1f"; exactly 0.0 leaves the field empty.
  void Append(double value);
  void Append(std::string_view text);
  void Append(const char* text) { Append(std::string_view(text)); }
  void Append(const std::string& text) { Append(std::string_view(text)); }

  // Appends raw text without a separator (used to start a sentence).
  void AppendRaw(std::string_view text) {
    text_.append(text);
    index_.indexed = false;
  }

 private:
  void BuildIndex() { index_ = IndexOf(text_); }
  std::string_view ScanField(int field) const;
  int ScanDataFieldCount() const;
  int ScanChecksumFieldNumber() const;
  uint8_t ScanChecksum() const;
  bool ScanLineEndBeforeStar() const;

  // Every Append starts with this: a separator, and the index is stale.
  void StartField() {
    index_.indexed = false;
    text_.push_back(',');
  }
  // Single-character field, or 0 when the field is not exactly one character.
  char SingleLetter(int field) const;
  void AppendLetter(int32_t code, const char* letters);

  std::string text_;
  Index index_;
};

}  // namespace orv
