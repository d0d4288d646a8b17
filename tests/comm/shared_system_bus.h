#pragma once

// The system bus of the test process, shared by every test that needs one.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dbusmock_service.h"

namespace orv::test {

// libdbus takes the system bus's address once per process, so every test shares one private
// daemon and starts its own services on it, or has the bus start them from its service
// folder.
struct SharedSystemBus {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orv-system-bus-" + std::to_string(getpid()));
  std::unique_ptr<PrivateBus> bus;

  SharedSystemBus() {
    std::filesystem::create_directories(folder);
    bus = std::make_unique<PrivateBus>(folder / "bus.log", Services());
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus->Address().c_str(), 1);
  }
  ~SharedSystemBus() {
    bus.reset();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path Services() const { return folder / "services"; }
};

inline const SharedSystemBus& SystemBus() {
  static const SharedSystemBus shared;
  return shared;
}

// Empty when the daemon did not start.
inline const std::string& SystemBusAddress() {
  return SystemBus().bus->Address();
}

}  // namespace orv::test
