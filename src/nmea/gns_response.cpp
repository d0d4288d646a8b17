/*
 * Reads a GNS sentence into values_[0] and decides from those values whether the receiver has a
 * usable fix. HasFix reads only what the last Parse stored.
 */
#include "nmea/gns_response.h"

#include <string_view>

#include "nmea/nmea_sentence.h"

namespace orv {

bool GnsResponse::Parse(const NmeaSentence& sentence) {
  if (!HasFieldsAndChecksum(sentence, kMinDataFields, kMaxDataFields)) return false;
  Values& v = values_[0];
  // Cleared first so that a sentence with fewer fields keeps nothing from the one before.
  v = Values();
  sentence.GetTime(1, 0, v.time, v.timeText);
  v.position.Decode(sentence, 2);
  v.modes.assign(sentence.FieldView(6));
  v.satellitesInUse = sentence.GetInteger(7);
  v.hdop = sentence.GetDouble(8);
  v.altitude = sentence.GetDouble(9);
  v.geoidalSeparation = sentence.GetDouble(10);
  // Past the last data field the reader would see the checksum digits.
  const std::string_view status =
      sentence.GetDataFieldCount() >= kMaxDataFields ? sentence.FieldView(13) : std::string_view();
  // Only the four status letters are cast to NavigationalStatus; an empty field, a longer one or
  // any other letter reads as unset.
  v.navigationalStatus = status.size() == 1 && (status[0] == 'S' || status[0] == 'C' ||
                                                status[0] == 'U' || status[0] == 'V')
                             ? static_cast<NavigationalStatus>(status[0])
                             : NavigationalStatus::kUnset;
  return true;
}

bool GnsResponse::IsFixMode(char mode) {
  switch (mode) {
    case 'A':
    case 'D':
    case 'P':
    case 'R':
    case 'F':
    case 'E':
    case 'M':
    case 'S':
      return true;
    default:
      return false;
  }
}

bool GnsResponse::HasFix() const {
  const Values& v = values_[0];
  bool anyFix = false;
  // One fix letter is enough: modes "NAN" count as a fix, while "NN" and an empty mode field do
  // not.
  for (char mode : v.modes) anyFix = anyFix || IsFixMode(mode);
  // A time text shorter than six characters, the hhmmss part, refuses the fix.
  return anyFix && v.timeText.size() >= 6 && v.position.IsValid() && v.hdop <= kMaxUsableHdop;
}

}  // namespace orv
