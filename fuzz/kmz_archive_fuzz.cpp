// The KMZ reader over any bytes, written to a file as the import finds it.
// Invariants: an entry is never held beyond the bound it is read with, not
// even as room reserved on the word of the archive's headers (no single
// allocation during a read outgrows twice the bound plus what minizip and
// zlib take for themselves); a larger bound gives the same entry or refuses
// it only for its size; an archive the import cannot read changes nothing
// and shows no message.

#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "exchange/file_import.h"
#include "exchange/kmz_archive.h"
#include "fuzz_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

namespace {

using namespace orv;

using orv::fuzz::Check;

// The bounds the archive is read with: one the fuzzer's entries easily pass,
// and one far beyond it.
constexpr uint64_t kSmallBound = 4096;
constexpr uint64_t kLargeBound = 1u << 20;
// minizip's read buffer and zlib's window and state, with room to spare.
constexpr size_t kLibraryAllocations = 256u << 10;

// The largest single allocation while `tracking` is set.
bool tracking = false;
size_t largestAllocation = 0;

void NoteAllocation(const volatile void*, size_t size) {
  if (tracking) largestAllocation = std::max(largestAllocation, size);
}

void NoteFree(const volatile void*) {}

KmzReadResult ReadWithin(const std::string& path, uint64_t bound) {
  largestAllocation = 0;
  tracking = true;
  KmzReadResult result = ReadLastKmzEntry(path, bound);
  tracking = false;
  Check(largestAllocation <= std::max<size_t>(2 * bound, kLibraryAllocations),
        "memory taken beyond the entry bound");
  if (result.entry) Check(result.entry->content.size() <= bound, "an entry beyond the bound");
  return result;
}

// A folder of its own, gone with the run: the import wants a ".kmz" name.
char archiveFolder[] = "/tmp/orv-kmz-fuzz-XXXXXX";

void RemoveArchiveFolder() {
  unlink((std::string(archiveFolder) + "/input.kmz").c_str());
  rmdir(archiveFolder);
}

const std::string& ArchivePath() {
  static const std::string path = [] {
    Check(mkdtemp(archiveFolder) != nullptr, "no temporary folder");
    std::atexit(RemoveArchiveFolder);
    return std::string(archiveFolder) + "/input.kmz";
  }();
  return path;
}

void WriteArchive(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0, "the archive cannot be written");
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    Check(n > 0, "the archive cannot be written");
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void CheckImport(const std::string& path, bool readable) {
  Navigator navigator;
  NavigationDatabase database;
  ScriptedPrompter prompter;
  database.SetPrompter(&prompter);
  LatLong home;
  home.SetDegrees(48.1, 11.5);
  database.AppendWaypoint(Waypoint("HOME", home));
  navigator.Recorded().SetName("before.txt");
  const uint64_t changes = database.ChangeCount();

  FileImporter importer(navigator, database, prompter);
  importer.SetMaxArchiveEntryBytes(kSmallBound);
  const ImportReport report = importer.ImportKml(path);
  const bool refused = report.failure == ImportReport::Failure::kArchive ||
                       report.failure == ImportReport::Failure::kArchiveTooLarge;
  Check(refused == !readable, "the import and the reader disagree on the archive");
  if (!readable) {
    Check(prompter.Asked().empty(), "a message for an unreadable archive");
    Check(navigator.Recorded().PointCount() == 0 && navigator.Recorded().Name() == "before.txt",
          "an unreadable archive changed the track");
    Check(database.WaypointCount() == 1 && database.RouteCount() == 0 &&
              database.ChangeCount() == changes,
          "an unreadable archive changed the database");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ArchivePath();
  WriteArchive(path, data, size);

  const KmzReadResult small = ReadWithin(path, kSmallBound);
  const KmzReadResult large = ReadWithin(path, kLargeBound);
  if (large.entry) {
    if (large.entry->content.size() <= kSmallBound) {
      Check(small.entry && small.entry->content == large.entry->content &&
                small.entry->name == large.entry->name,
            "an entry within both bounds read differently");
    } else {
      Check(!small.entry && small.failure == KmzReadFailure::kTooLarge,
            "an entry beyond the bound not refused for its size");
    }
  } else {
    Check(!small.entry, "an entry read only within the smaller bound");
    Check(small.failure == large.failure || small.failure == KmzReadFailure::kTooLarge,
          "the bound changed why an archive failed");
  }

  CheckImport(path, small.entry.has_value());
  return 0;
}
