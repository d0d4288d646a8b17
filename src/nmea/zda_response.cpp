#include "nmea/zda_response.h"

#include <string_view>

#include "nmea/nmea_sentence.h"

namespace orv {
namespace {

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool ZdaResponse::Parse(const NmeaSentence& sentence) {
  if (!HasFieldsAndChecksum(sentence, kMinDataFields, kMaxDataFields)) return false;
  Values& v = values_[0];
  v = Values();
  if (!sentence.GetTime(1, 0, v.time, v.timeText)) return false;
  // Past the last data field the reader would see the checksum digits.
  if (sentence.GetDataFieldCount() == kMaxDataFields) {
    v.zoneHours = sentence.GetInteger(5);
    v.zoneMinutes = sentence.GetInteger(6);
  }
  const std::string_view day = sentence.FieldView(2);
  const std::string_view month = sentence.FieldView(3);
  const std::string_view year = sentence.FieldView(4);
  if (!IsDigits(day) || !IsDigits(month) || year.size() != 4 || !IsDigits(year)) return true;
  const int32_t dayValue = sentence.GetInteger(2);
  const int32_t monthValue = sentence.GetInteger(3);
  const int32_t yearValue = sentence.GetInteger(4);
  // GPS time begins in 1980; 1999-01-01 would read as "no date".
  const bool sentinel = yearValue == FixTime::kSentinelYear && monthValue == 1 && dayValue == 1;
  if (dayValue < 1 || dayValue > 31 || monthValue < 1 || monthValue > 12 || yearValue < 1980 ||
      sentinel) {
    return true;
  }
  // From the text, not the time of day: one rounded up past midnight falls on
  // the day after the date given.
  const int32_t second = NmeaSentence::SecondOfDay(v.timeText);
  v.time = FixTime::FromFields(yearValue, monthValue, dayValue, second / 3600, second / 60 % 60,
                               second % 60);
  v.dated = true;
  return true;
}

}  // namespace orv
