#pragma once

#include <cstdint>
#include <string>

#include "nmea/fix_time.h"
#include "nmea/nmea_response_with_values.h"

namespace orv {

// The fields of one ZDA sentence, as parsed.
struct ZdaValues {
  FixTime time;  // the date when dated, else the time of day on the sentinel date
  std::string timeText;
  bool dated = false;
  int32_t zoneHours = 0;
  int32_t zoneMinutes = 0;
};

// ZDA, UTC time and date; 6 data fields (4 from receivers that leave out the
// local zone).
//
//   $GPZDA,201530.00,04,07,2002,00,00*60
//          1         2  3  4    5  6
//
//   1 UTC time hhmmss(.ss)   2 day   3 month   4 year, four digits
//   5 local zone hours       6 local zone minutes (neither is used)
//
// Not one of the track's sentence objects: the track reads the date from it
// only for receivers that send no GGA and RMC of one second (see the track).
class ZdaResponse : public NmeaResponseWithValues<ZdaResponse, ZdaValues> {
 public:
  static constexpr int kMinDataFields = 4;
  static constexpr int kMaxDataFields = 6;

  ZdaResponse() : NmeaResponseWithValues("ZDA") {}

  // Accepts a sentence with a time; `dated` tells whether day, month and a
  // four-digit year were given and in range.
  bool Parse(const NmeaSentence& sentence) override;
};

}  // namespace orv
