#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_model.h"
#include "comm/geoclue_stream.h"
#include "comm/modem_gnss_stream.h"

namespace orv::ui {

// The source that records from the first modem with a GPS.
inline constexpr std::string_view kModemGpsPort = kModemScheme;
// The source that records the desktop's location service.
inline constexpr std::string_view kDesktopLocationPort = kGeoclueScheme;

// Where the serial devices are looked for; tests point both at a fake tree.
struct SerialDeviceFolders {
  std::filesystem::path dev = "/dev";
  // The kernel's tty class, which tells a real UART from an empty ttyS slot.
  std::filesystem::path ttyClass = "/sys/class/tty";
};

// The serial devices present, as paths below `folders.dev`: the stable
// serial/by-id names first (by name, dangling links left out), then ttyUSBn,
// ttyACMn, ttySn and rfcommn, each family by number. Only names are read,
// no device is opened. A ttySn whose UART type the kernel reports as 0 is
// left out: every PC has 32 such nodes and most have nothing behind them.
std::vector<std::string> PresentSerialDevices(const SerialDeviceFolders& folders = {});

// A port name as the user chose it: the "$device\" prefix the serial link
// keeps for long COM names is dropped.
std::string ChosenPortName(std::string_view storedName);

// The ports the selection dialog offers for `direction`, each once: the
// current one first, then for a source the built-in GPS (when the machine
// enables it), then the present devices, then for a source a modem's GPS
// ("modem:") and for a destination the program's virtual ports COM0: .. COM9:.
std::vector<std::string> OfferedSerialPorts(LinkDirection direction, std::string_view currentPort,
                                            const BuiltInGpsSettings& builtInGps,
                                            const std::vector<std::string>& devices);

}  // namespace orv::ui
