#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "comm/service_source_stream.h"

namespace orv {

// "geoclue:" names the desktop's location service (GeoClue 2) as a recording source.
inline constexpr std::string_view kGeoclueScheme = "geoclue:";

// The id GeoClue knows the program by: its desktop file's name, without ".desktop". GeoClue
// and the desktop's location settings allow or refuse the program under it.
inline constexpr std::string_view kGeoclueDesktopId = "orvelle";

// The desktop's location, through GeoClue on the system bus, read like a receiver on a
// serial port: each location GeoClue reports arrives as the GGA and RMC sentences that
// playback writes for a point of its second (one point a second at most), so the recorded
// file replays and exports like any other. Closing stops GeoClue's client. A GeoClue that
// goes away fails the read with ENODEV, as a pulled receiver fails. No location yet is no
// failure: a first fix may take a while.
class GeoclueStream : public ServiceSourceStream {
 public:
  // Null with `error` (an errno) and `problem` (what the user can do about it) when there
  // is no system bus, no GeoClue, or when GeoClue refuses the location (location services
  // off, or the program not allowed). Answers within seconds, unless the desktop asks the
  // user first whether the program may have the location.
  static std::unique_ptr<GeoclueStream> Open(std::string_view portName, int& error,
                                             std::string& problem);

 private:
  class Session;
  explicit GeoclueStream(std::unique_ptr<Session> session);
};

}  // namespace orv
