#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orv {

// Turns the successive NMEA traces a modem's GPS publishes into the byte stream a receiver on
// a serial port would have sent. A trace holds the latest sentence of each kind (all parts of
// a GSV set together) and is published again and again, so a sentence is new when it differs
// from the last one handed on of its kind. A kind is the address field ("GPGGA"), with the
// part number for GSV parts, which share one address.
class NmeaTraceFilter {
 public:
  // The sentences of `trace` (lines separated by CR LF or LF) not handed on before, in the
  // trace's order, each ending in CR LF.
  std::string NewSentences(std::string_view trace);

 private:
  std::map<std::string, std::string, std::less<>> lastOfKind_;
};

}  // namespace orv
