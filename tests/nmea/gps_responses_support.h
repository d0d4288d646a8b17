#pragma once

// Sentences of the GPS responses' tests: framing and the GGA and RMC examples.

#include <string>

#include "nmea/nmea_sentence.h"

namespace orv {

// "$" body "*hh" CR LF with the right checksum.
inline std::string Framed(const std::string& body) {
  NmeaSentence s("$" + body);
  s.Finish();
  return s.Text();
}

inline constexpr char kGga[] = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
inline constexpr char kRmc[] = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

}  // namespace orv
