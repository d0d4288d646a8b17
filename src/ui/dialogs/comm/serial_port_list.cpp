/*
 * Builds the serial port names that a port dialog offers. PresentSerialDevices scans the device
 * folder: by-id links come first, sorted by name, then ttyUSB, ttyACM, ttyS and rfcomm nodes
 * grouped by family and ordered numerically, with ttyS slots that have no UART left out.
 * OfferedSerialPorts merges the current port, the built-in GPS, those devices and the extras for
 * each direction, dropping empty and repeated names while keeping the first occurrence of each.
 */
#include "ui/dialogs/comm/serial_port_list.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>
#include <utility>

#include "comm/port_names.h"
#include "vserial/virtual_port_paths.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// The families in the order they are offered; the by-id names come before all.
constexpr std::array<std::string_view, 4> kDeviceFamilies = {"ttyUSB", "ttyACM", "ttyS", "rfcomm"};

// The n of PREFIXn, or -1 for any other name (tty0, ttyUSB, ttySx).
long FamilyNumber(std::string_view name, std::string_view prefix) {
  // Examples: "ttyUSB12" with prefix "ttyUSB" gives 12; "ttyUSB" alone fails the length test and
  // gives -1.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
  long number = 0;
  for (const char c : name.substr(prefix.size())) {
    // The cap is checked before multiplying, so number never exceeds about ten million and fits
    // any long; longer digit runs are rejected as -1.
    if (c < '0' || c > '9' || number > 1'000'000) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Serial-8250 registers a ttyS node per possible UART; an empty slot reports
// type 0 (no UART). Without the class entry the node is taken as real.
bool IsEmptyUartSlot(const fs::path& ttyClass, const std::string& name) {
  std::ifstream in(ttyClass / name / "type");
  int type = -1;
  // A missing or unreadable type file fails the extraction, so the expression is false and the
  // node is kept.
  return in >> type && type == 0;
}

std::vector<std::string> ByIdDevices(const fs::path& dev) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path folder = dev / "serial" / "by-id";
  // The error_code overloads end the loop on a missing folder or a read error instead of throwing,
  // which leaves the list empty.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code targetError;
    // fs::exists follows the link, so a by-id entry whose device has gone is dropped.
    if (fs::exists(it->path(), targetError)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back((folder / name).string());
  return paths;
}

}  // namespace

std::vector<std::string> PresentSerialDevices(const SerialDeviceFolders& folders) {
  std::vector<std::string> paths = ByIdDevices(folders.dev);

  // One bucket per entry of kDeviceFamilies; storing (number, name) pairs makes the sort numeric,
  // so ttyS2 comes before ttyS10.
  std::array<std::vector<std::pair<long, std::string>>, kDeviceFamilies.size()> families;
  std::error_code error;
  for (fs::directory_iterator it(folders.dev, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    const std::string name = it->path().filename().string();
    for (std::size_t f = 0; f < kDeviceFamilies.size(); ++f) {
      const long number = FamilyNumber(name, kDeviceFamilies[f]);
      if (number < 0) continue;
      // The name is in the ttyS family, so break rather than continue: no later prefix is tried
      // for an empty slot.
      if (kDeviceFamilies[f] == "ttyS" && IsEmptyUartSlot(folders.ttyClass, name)) break;
      families[f].emplace_back(number, name);
      break;
    }
  }
  for (auto& family : families) {
    std::sort(family.begin(), family.end());
    for (const auto& [number, name] : family) paths.push_back((folders.dev / name).string());
  }
  return paths;
}

std::string ChosenPortName(std::string_view storedName) {
  // The prefix is removed only at the start; a name without it is returned unchanged.
  if (storedName.substr(0, kDevicePrefix.size()) == kDevicePrefix) {
    storedName.remove_prefix(kDevicePrefix.size());
  }
  return std::string(storedName);
}

std::vector<std::string> OfferedSerialPorts(LinkDirection direction, std::string_view currentPort,
                                            const BuiltInGpsSettings& builtInGps,
                                            const std::vector<std::string>& devices) {
  std::vector<std::string> ports;
  const auto offer = [&ports](std::string port) {
    // Keeping the first occurrence holds the current port at row 0 even when it is also a present
    // device.
    if (port.empty() || std::find(ports.begin(), ports.end(), port) != ports.end()) return;
    ports.push_back(std::move(port));
  };
  offer(ChosenPortName(currentPort));
  if (direction == LinkDirection::kSource && builtInGps.enabled) offer(builtInGps.driverInterface);
  for (const std::string& device : devices) offer(device);
  // A cellular modem's GPS (ModemManager) and the desktop's location (GeoClue): offered
  // last, as not every machine has them.
  if (direction == LinkDirection::kSource) {
    offer(std::string(kModemGpsPort));
    offer(std::string(kDesktopLocationPort));
  }
  if (direction == LinkDirection::kDestination) {
    // Both ends are included, from kFirstVirtualPort through kLastVirtualPort.
    for (int n = kFirstVirtualPort; n <= kLastVirtualPort; ++n) offer(VirtualPortName(n));
  }
  return ports;
}

}  // namespace orv::ui
