#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/service_source_stream.h"

namespace orv {

// "modem:" (the first modem with a GPS) and "modem:N" (ModemManager's modem N, as mmcli -m N
// numbers it) name a cellular modem's GPS as a recording source.
inline constexpr std::string_view kModemScheme = "modem:";

struct ModemPortName {
  std::optional<unsigned> index;  // none: the first modem whose GPS gives NMEA
};

// The modem a port name asks for; nothing for a name of another form, "modem:x" included.
std::optional<ModemPortName> ParseModemPortName(std::string_view portName);

// Location sources of ModemManager's Location interface (MMModemLocationSource).
inline constexpr unsigned kModemLocationGpsNmea = 4;
// How often ModemManager publishes the GPS trace while recording, in seconds.
inline constexpr unsigned kModemGpsRefreshSeconds = 1;

// The GPS of a cellular modem, through ModemManager on the system bus, read like a receiver
// on a serial port: opening turns the modem's NMEA source on (with location signals), the
// sentences of each trace it publishes that are new arrive as a receiver's bytes, and
// closing puts the modem's location sources back as they were. A modem that goes away
// (removed, or ModemManager gone) fails the read with ENODEV, as a pulled receiver fails.
class ModemGnssStream : public ServiceSourceStream {
 public:
  // Null with `error` (an errno) and `problem` (what the user can do about it) when there
  // is no system bus, no ModemManager, no such modem, no modem with a GPS giving NMEA, or
  // when the modem refuses to start it. Answers within seconds.
  static std::unique_ptr<ModemGnssStream> Open(std::string_view portName, int& error,
                                               std::string& problem);

 private:
  class Session;
  explicit ModemGnssStream(std::unique_ptr<Session> session);
};

}  // namespace orv
