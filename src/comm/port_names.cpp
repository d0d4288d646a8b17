/*
 * Turns a link's port name into an open device. A scheme prefix picks gpsd, a modem's GPS through
 * ModemManager or GeoClue; "COMn:" and "GPDn:" names map into the program's runtime folder; any
 * other name is opened as a tty path. OpenBuiltInGps runs a fixed list of names through OpenPort,
 * returns the first that opens and otherwise gathers one line of reasons per name.
 */
#include "comm/port_names.h"

#include "comm/geoclue_stream.h"
#include "comm/gpsd_stream.h"
#include "comm/modem_gnss_stream.h"
#include "platform/runtime_folder.h"
#include "platform/system_error.h"

namespace orv {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "COM12:" -> "COM12"; empty for anything but PREFIX digits ":".
std::string HandheldPortStem(std::string_view name) {
  // "COM12:" passes: size 6 is at least 3 + 2, it ends in ':', and the digits are "12", so the
  // stem is "COM12". "COM:" is too short, and "COMx:" fails the digit check.
  for (const std::string_view prefix : {std::string_view("COM"), std::string_view("GPD")}) {
    if (!StartsWith(name, prefix) || name.size() < prefix.size() + 2 || name.back() != ':') {
      continue;
    }
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 1);
    bool allDigits = true;
    for (const char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
    if (allDigits) return std::string(name.substr(0, name.size() - 1));
  }
  return {};
}

// A source that tells what went wrong beyond the errno.
template <typename Stream>
std::unique_ptr<ByteStream> OpenSayingWhy(std::string_view portName, int& error,
                                          std::string* problem) {
  // The source always gets a string to fill, even when the caller wants no explanation; it is
  // handed on only when asked for.
  std::string words;
  std::unique_ptr<ByteStream> stream = Stream::Open(portName, error, words);
  if (problem != nullptr) *problem = std::move(words);
  return stream;
}

}  // namespace

std::string StoredPortName(std::string_view name) {
  // "COM12:" has 6 characters and becomes "$device\COM12:"; "COM1:" has 5 and stays as it is.
  if (StartsWith(name, "COM") && name.size() > 5) return std::string(kDevicePrefix) += name;
  return std::string(name);
}

std::string VirtualPortName(int number) {
  return "COM" + std::to_string(number) + ":";
}

std::string PortPath(std::string_view portName) {
  // Dropping the prefix first makes "$device\COM12:" and "COM12:" map to the same path.
  if (StartsWith(portName, kDevicePrefix)) portName.remove_prefix(kDevicePrefix.size());
  const std::string stem = HandheldPortStem(portName);
  if (stem.empty()) return std::string(portName);
  return ProgramRuntimeFolder() + "/" + stem;
}

std::unique_ptr<ByteStream> OpenPort(std::string_view portName, PortAccess access, int& error,
                                     std::string* problem) {
  // Cleared up front, because gpsd and tty opens never write an explanation.
  if (problem != nullptr) problem->clear();
  if (StartsWith(portName, kGpsdScheme)) return GpsdStream::Open(portName, error);
  if (StartsWith(portName, kModemScheme)) {
    return OpenSayingWhy<ModemGnssStream>(portName, error, problem);
  }
  if (StartsWith(portName, kGeoclueScheme)) {
    return OpenSayingWhy<GeoclueStream>(portName, error, problem);
  }
  const std::string path = PortPath(portName);
  // Empty only when nothing is left of the name once the prefix is dropped.
  if (path.empty()) {
    error = ENOENT;
    return nullptr;
  }
  return TtyStream::Open(path, access, error);
}

BuiltInGpsStream OpenBuiltInGps(std::string_view driverInterface, int& error,
                                std::string* problem) {
  // The machine's own receiver as Linux reaches it, most direct first: gpsd (the
  // configured address), a cellular modem's GPS, the desktop's location service.
  const std::string candidates[] = {std::string(driverInterface), std::string(kModemScheme),
                                    std::string(kGeoclueScheme)};
  std::string why;
  BuiltInGpsStream opened;
  for (const std::string& name : candidates) {
    // An empty gpsd address skips gpsd and goes straight to the modem.
    if (name.empty()) continue;
    std::string words;
    opened.stream = OpenPort(name, PortAccess::kReadWrite, error, &words);
    if (opened.stream) {
      opened.portName = name;
      if (problem != nullptr) problem->clear();
      return opened;
    }
    // A source that gave no words gets the system message for its errno, or "error N" when there
    // is none.
    if (words.empty()) words = SystemErrorMessage(error).value_or("error " + std::to_string(error));
    why += (why.empty() ? "" : "\n") + name + " " + words;
  }
  // `error` still holds the errno of the last name tried.
  if (problem != nullptr) *problem = "no built-in GPS answers:\n" + why;
  return opened;
}

}  // namespace orv
