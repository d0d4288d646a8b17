// Any bytes as the navigation database file: loaded as the program loads it
// (NavigationDatabaseFile on its worker thread, every line through
// NavigationDatabase::TakeSentence), saved, and loaded again into a new
// database. Invariants: whatever the database took survives its save (the
// same waypoints with their positions and descriptions, the same routes, in
// the same order); the saved file reads back without a lost line; writing
// the reloaded database gives the saved file byte for byte; every waypoint
// is on the globe. Questions about taken names are answered from the input's
// first byte, so that replacing and renaming are explored too. An input that
// starts with "#" has its checksums set right first.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "nav/navigation_database.h"
#include "nav/navigation_database_file.h"
#include "platform/prompter.h"
#include "platform/scripted_prompter.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;

using orv::fuzz::Check;

// Yes or No in turn from the bits of one byte; every other prompt is a
// message, acknowledged.
class BitPrompter : public Prompter {
 public:
  explicit BitPrompter(uint8_t bits) : bits_(bits) {}
  PromptAnswer Ask(const Prompt& prompt) override {
    if (prompt.buttons != PromptButtons::kYesNo) return AnswerForButton(prompt.buttons, 0);
    const bool yes = (bits_ >> (asked_++ % 8)) & 1;
    return yes ? PromptAnswer::kYes : PromptAnswer::kNo;
  }

 private:
  uint8_t bits_;
  int asked_ = 0;
};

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
    fs::path path = base / ("orv-navdb-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    RemoveAtExit(path);
    return path;
  }();
  return folder;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool OnTheGlobe(const LatLong& position) {
  const double latitude = position.LatitudeDegrees();
  const double longitude = position.LongitudeDegrees();
  return position.IsValid() && std::isfinite(latitude) && std::isfinite(longitude) &&
         std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
}

// The file keeps minutes to four decimals: 0.00005' is about 8.4e-7 degrees.
bool SamePlace(const LatLong& a, const LatLong& b) {
  constexpr double kWritten = 1e-6;
  return std::fabs(a.LatitudeDegrees() - b.LatitudeDegrees()) <= kWritten &&
         std::fabs(a.LongitudeDegrees() - b.LongitudeDegrees()) <= kWritten;
}

void CheckSame(const DatabaseContents& before, const DatabaseContents& after) {
  Check(before.waypoints.size() == after.waypoints.size(), "waypoints lost or gained by a save");
  for (size_t i = 0; i < before.waypoints.size(); ++i) {
    const Waypoint& a = before.waypoints[i];
    const Waypoint& b = after.waypoints[i];
    Check(a.Name() == b.Name(), "a waypoint name changed by a save");
    Check(SamePlace(a.Position(), b.Position()), "a waypoint moved by a save");
    Check(a.Description() == b.Description(), "a description changed by a save");
  }
  Check(before.routes.size() == after.routes.size(), "routes lost or gained by a save");
  for (size_t i = 0; i < before.routes.size(); ++i) {
    const Route& a = before.routes[i];
    const Route& b = after.routes[i];
    Check(a.Name() == b.Name(), "a route name changed by a save");
    Check(a.Type() == b.Type(), "a route type changed by a save");
    Check(a.WaypointNames() == b.WaypointNames(), "route waypoints changed by a save");
  }
}

struct Loaded {
  DatabaseContents contents;
  size_t unreadLines = 0;
};

void ClearFolder(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
}

// An input that starts with "#" is the rest with the two characters after
// each "$...*" set to its checksum, so that mutations reach the fields of
// sentences instead of dying at the checksum.
std::string Prepared(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != '#') return std::string(bytes);
  std::string text(bytes.substr(1));
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t start = text.find('$'); start != std::string::npos;
       start = text.find('$', start + 1)) {
    const size_t star = text.find_first_of("$*", start + 1);
    if (star == std::string::npos || text[star] != '*') continue;
    unsigned sum = 0;
    for (size_t i = start + 1; i < star; ++i) sum ^= static_cast<unsigned char>(text[i]);
    if (star + 1 < text.size()) text[star + 1] = kHex[sum >> 4];
    if (star + 2 < text.size()) text[star + 2] = kHex[sum & 0xF];
    start = star;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = WorkFolder();
  ClearFolder(folder);
  const std::string path = DatabaseFilePath(folder.string());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = Prepared(std::string_view(reinterpret_cast<const char*>(data), size));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  DatabaseContents taken;
  {
    BitPrompter prompter(size > 0 ? data[0] : 0);
    NavigationDatabase database;
    database.SetPrompter(&prompter);
    NavigationDatabaseFile file(database, &prompter);
    Check(file.StartLoading(folder.string()), "the database file did not open");
    file.WaitForLoad();
    Check(file.IsLoadComplete(), "the load did not complete");
    taken = database.Contents();
    for (const Waypoint& waypoint : taken.waypoints) {
      Check(OnTheGlobe(waypoint.Position()), "a waypoint off the globe");
    }
    // Saved even when nothing changed, as an edit would make it.
    Check(file.Save(), "the save failed");
  }
  const std::string saved = ReadAll(path);

  NavigationDatabase database;
  NavigationDatabaseFile file(database, nullptr);
  Check(file.StartLoading(folder.string()), "the saved file did not open");
  file.WaitForLoad();
  Check(file.IsLoadComplete(), "the reload did not complete");
  Check(file.UnreadLines() == 0, "the saved file has lines its reader cannot take");
  const DatabaseContents reloaded = database.Contents();
  CheckSame(taken, reloaded);
  Check(DatabaseFileText(reloaded) == saved, "saving the reloaded database changes the file");
  return 0;
}
