#pragma once

#include <cstdint>
#include <string>

#include "nmea/fix_time.h"
#include "nmea/lat_long.h"
#include "nmea/nmea_codes.h"
#include "nmea/nmea_response_with_values.h"

namespace orv {

// The fields of one GNS sentence, as parsed.
struct GnsValues {
  FixTime time;
  std::string timeText;
  LatLong position;
  std::string modes;  // one letter per constellation
  int32_t satellitesInUse = 0;
  double hdop = 0.0;
  double altitude = 0.0;
  double geoidalSeparation = 0.0;
  NavigationalStatus navigationalStatus = NavigationalStatus::kUnset;
};

// GNS, the multi-constellation fix data of NMEA 4.x (talker GN, GP, ...); 12
// data fields, 13 with the navigational status of NMEA 4.1.
//
//   $GNGNS,123519.00,4807.038,N,01131.000,E,AAN,10,0.9,545.4,46.9,,,V*hh
//          1         2        3 4         5 6   7  8   9     10   11 12 13
//
//   1 UTC time hhmmss(.ss)              2-5 latitude, N/S, longitude, E/W
//   6 mode, one letter per constellation (GPS, GLONASS, Galileo, BeiDou, ...):
//     N no fix, A autonomous, D differential, P precise, R RTK, F float RTK,
//     E estimated, M manual, S simulator
//   7 satellites in use   8 HDOP   9 altitude above mean sea level, metres
//   10 geoidal separation, metres   11 age of differential data
//   12 differential station id      13 navigational status (not used)
//
// Not one of the track's sentence objects: the track reads it only for
// receivers that send no GGA and RMC of one second (see the track).
class GnsResponse : public NmeaResponseWithValues<GnsResponse, GnsValues> {
 public:
  static constexpr int kMinDataFields = 12;
  static constexpr int kMaxDataFields = 13;
  static constexpr double kMaxUsableHdop = 10.0;

  GnsResponse() : NmeaResponseWithValues("GNS", "GN") {}

  bool Parse(const NmeaSentence& sentence) override;

  // True when the last parsed sentence holds a usable fix: a time, a whole
  // position, a fix letter for at least one constellation and HDOP at most 10.
  bool HasFix() const;
  // One of the mode letters that mean a fix.
  static bool IsFixMode(char mode);
};

}  // namespace orv
