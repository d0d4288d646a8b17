#pragma once

// The ModemManager stand-in of modemmanager_location_template.py on a private bus; for the
// tests of the modem's GPS as a source and of the command line recording from it.

#include <string>

#include "dbus_process_support.h"
#include "dbusmock_service.h"

namespace orv::test {

inline constexpr const char* kLocationTemplate =
    ORV_SOURCE_DIR "/tests/comm/modemmanager_location_template.py";

class LocationMock : public TemplateMock {
 public:
  LocationMock(std::string busAddress, std::filesystem::path recordDir)
      : TemplateMock(kLocationTemplate, std::move(busAddress), std::move(recordDir)) {}

  // The modem is unplugged.
  bool RemoveModem() const {
    return CommandSucceeds("dbus-send --bus='" + BusAddress() +
                           "' --print-reply --dest=org.freedesktop.ModemManager1 "
                           "/org/freedesktop/ModemManager1 org.freedesktop.DBus.Mock.RemoveModem");
  }
};

}  // namespace orv::test
