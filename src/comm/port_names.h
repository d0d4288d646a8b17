#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "comm/byte_stream.h"
#include "comm/tty_stream.h"

namespace orv {

// Put before port names of two-digit COM ports (COM10: onward).
inline constexpr std::string_view kDevicePrefix = "$device\\";

// The name a link keeps: "COM" names longer than 5 characters get the
// "$device\" prefix, all others stay as they are.
std::string StoredPortName(std::string_view name);

// "COM" + number + ":", the name of the program's own virtual port n.
std::string VirtualPortName(int number);

// Where a handheld-style port name lives here: "COMn:" and "GPDn:" are
// served in the program's runtime folder (ProgramRuntimeFolder()/COMn);
// any other name is a path. The "$device\" prefix is dropped first.
std::string PortPath(std::string_view portName);

// Opens a link's device: "gpsd://HOST:PORT" connects to gpsd, "modem:" and
// "modem:N" read a cellular modem's GPS through ModemManager, "geoclue:"
// reads the desktop's location through GeoClue, everything else is opened
// by its PortPath as an existing device. Null with `error` (an errno) on
// failure; `problem`, when given, receives what a source can tell beyond
// the errno (which modem, what to do about it), else is cleared.
std::unique_ptr<ByteStream> OpenPort(std::string_view portName, PortAccess access, int& error,
                                     std::string* problem = nullptr);

// The built-in GPS and the port name it was reached by.
struct BuiltInGpsStream {
  std::unique_ptr<ByteStream> stream;
  std::string portName;
};

// The first of gpsd at `driverInterface`, a modem's GPS ("modem:") and GeoClue
// ("geoclue:") that answers. When none does: no stream, `error` of the last, and
// `problem` (when given) naming each with why it did not answer.
BuiltInGpsStream OpenBuiltInGps(std::string_view driverInterface, int& error,
                                std::string* problem = nullptr);

}  // namespace orv
