// The typed value encoding of the settings store (QtSettingsStore on its INI
// file), from both sides:
// - any bytes as a hand-edited settings file: a value reads as at most one
//   of the three types, and whatever reads back is written and read again
//   unchanged, with its type;
// - any text as a key path, value name and text value (split at the first
//   two 0x01 bytes): a named value of valid UTF-8 is stored, reads back as
//   the same text and as no other type, and the key's other values stay
//   apart from it.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/qt_settings_store.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;

using orv::fuzz::Check;

// What a run leaves in its folder goes with the process.
void RemoveAtExit(const fs::path& folder) {
  static const std::string* const kept = new std::string(folder.string());
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(*kept, ignored);
  });
}

fs::path WorkFolder() {
  static const fs::path folder = [] {
    std::error_code error;
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base, error)) base = fs::temp_directory_path();
    fs::path path = base / ("orv-settings-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    RemoveAtExit(path);
    return path;
  }();
  return folder;
}

// A file name never used before in this process: QSettings keeps parsed
// files by name and notices a change only by size and millisecond time,
// which a fuzzer rewriting one file thousands of times a second defeats.
std::string FreshFile() {
  static uint64_t counter = 0;
  return (WorkFolder() / (std::to_string(counter++) + ".ini")).string();
}

void RemoveFile(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  fs::remove(path + ".lock", error);
}

// Well-formed UTF-8: what a text must be to come back byte for byte.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

struct Probe {
  const char* key;
  const char* name;
};

// The values the seeds give: plain ones, one a key deeper, and settings the
// program keeps.
constexpr Probe kProbes[] = {
    {"A", "V"},
    {"A", "W"},
    {"A\\B", "V"},
    {"Software\\Orvelle Records2010\\Orvelle Recorder7\\Settings\\General", "KindOfView"},
    {"Software\\Orvelle Records2010\\Orvelle Recorder7\\Settings\\Communication\\Source",
     "RemoteDeviceAddress"},
};

void CheckHandEditedFile(std::string_view bytes) {
  const std::string machine = FreshFile();
  const std::string user = FreshFile();
  {
    std::ofstream out(machine, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  QtSettingsStore store({user, machine});
  constexpr SettingsHive kRead = SettingsHive::kLocalMachine;
  constexpr SettingsHive kWrite = SettingsHive::kCurrentUser;
  for (const Probe& probe : kProbes) {
    const std::optional<uint32_t> dword = store.ReadDword(kRead, probe.key, probe.name);
    const std::optional<std::string> text = store.ReadText(kRead, probe.key, probe.name);
    const std::optional<std::vector<uint8_t>> binary =
        store.ReadBinary(kRead, probe.key, probe.name);
    Check(dword.has_value() + text.has_value() + binary.has_value() <= 1,
          "a value reads as more than one type");
    if (dword) {
      Check(store.WriteDword(kWrite, probe.key, probe.name, *dword), "a DWORD not written");
      Check(store.ReadDword(kWrite, probe.key, probe.name) == dword, "a DWORD changed");
    } else if (text) {
      Check(IsUtf8(*text), "a text read as no UTF-8");
      Check(store.WriteText(kWrite, probe.key, probe.name, *text), "a text not written");
      Check(store.ReadText(kWrite, probe.key, probe.name) == text, "a text changed");
    } else if (binary) {
      Check(store.WriteBinary(kWrite, probe.key, probe.name, *binary), "binary not written");
      Check(store.ReadBinary(kWrite, probe.key, probe.name) == binary, "binary changed");
    } else {
      continue;
    }
    // Written back, it is of the one type it was read as.
    Check(store.ReadDword(kWrite, probe.key, probe.name).has_value() +
                  store.ReadText(kWrite, probe.key, probe.name).has_value() +
                  store.ReadBinary(kWrite, probe.key, probe.name).has_value() ==
              1,
          "a written value reads as more than one type");
  }
  RemoveFile(machine);
  RemoveFile(user);
}

void CheckWrittenText(std::string_view bytes) {
  std::string_view key = "A";
  std::string_view name = "V";
  std::string_view value = bytes;
  const size_t first = bytes.find('\x01');
  if (first != std::string_view::npos) {
    const size_t second = bytes.find('\x01', first + 1);
    if (second == std::string_view::npos) return;
    key = bytes.substr(0, first);
    name = bytes.substr(first + 1, second - first - 1);
    value = bytes.substr(second + 1);
  }
  if (!IsUtf8(key) || !IsUtf8(name) || !IsUtf8(value)) return;

  const std::string user = FreshFile();
  QtSettingsStore store({user, {}});
  constexpr SettingsHive kHive = SettingsHive::kCurrentUser;
  // A neighbour in the same key, and a value of the key's parent named like
  // the key's last part: neither may be touched by writing the text.
  const std::string neighbour = std::string(name) + "~";
  Check(store.WriteDword(kHive, key, neighbour, 7), "the neighbour not written");
  std::vector<std::string_view> parts;
  for (size_t start = 0; start <= key.size();) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  std::string parent;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (i > 0) parent += '\\';
    parent += parts[i];
  }
  const bool hasParent = !parts.empty();
  if (hasParent) {
    Check(store.WriteDword(kHive, parent, parts.back(), 9), "the parent's value not written");
  }
  const bool written = store.WriteText(kHive, key, name, value);
  Check(written == !name.empty(), "a named text refused, or an unnamed one taken");
  if (written) {
    Check(store.ReadText(kHive, key, name) == std::string(value), "a text changed on its way");
    Check(!store.ReadDword(kHive, key, name) && !store.ReadBinary(kHive, key, name),
          "a text reads as another type");
  }
  Check(store.ReadDword(kHive, key, neighbour) == 7u, "a neighbouring value changed");
  if (hasParent) {
    Check(store.ReadDword(kHive, parent, parts.back()) == 9u, "the parent's value changed");
  }
  RemoveFile(user);
}

}  // namespace

// QSettings keeps the files it parsed in a cache of its own, so nearly every
// input ends with more allocations than frees and libFuzzer runs a full leak
// check after it: twenty times slower. The store allocates nothing by hand,
// so leak checking is off unless asked for.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments;
  bool asked = false;
  for (int i = 0; i < *argc; ++i) {
    arguments.push_back((*argv)[i]);
    asked = asked || std::string_view((*argv)[i]).starts_with("-detect_leaks=");
  }
  static char noLeakCheck[] = "-detect_leaks=0";
  if (!asked) arguments.insert(arguments.begin() + (*argc > 0 ? 1 : 0), noLeakCheck);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckHandEditedFile(bytes);
  CheckWrittenText(bytes);
  return 0;
}
