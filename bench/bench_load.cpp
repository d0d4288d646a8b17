// Loading a whole track file into the Recorded track exactly as the program does (line
// reader, database offer, sentence processing, statistics), on the calling thread.
// Set ORV_DAY_LOG to a log, e.g. one made by
//   /usr/bin/python3 ../shared/tools/gen_nmea.py 86400 --seed 7 -o /tmp/day.nmea
// The figure to watch is bytes per second; bench/load_vs_gpsbabel.sh sets it against
// gpsbabel reading the same file. BM_ChecksumScanDayLog is the floor to compare with:
// the same file read the same way with nothing done but each sentence's checksum.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "app/track_file_reader.h"
#include "platform/scripted_prompter.h"

namespace {

void BM_LoadDayLog(benchmark::State& state) {
  const char* path = std::getenv("ORV_DAY_LOG");
  if (path == nullptr || *path == '\0') {
    state.SkipWithError("ORV_DAY_LOG is not set");
    return;
  }
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) {
    state.SkipWithError("ORV_DAY_LOG cannot be read");
    return;
  }
  orv::Navigator navigator;
  orv::ScriptedPrompter prompter;
  orv::TrackFileReader reader(navigator, prompter);
  for (auto _ : state) {
    if (!reader.LoadNow(path)) {
      state.SkipWithError("the file could not be loaded");
      return;
    }
    benchmark::DoNotOptimize(navigator.Recorded().PointCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["points"] = static_cast<double>(navigator.Recorded().PointCount());
}
BENCHMARK(BM_LoadDayLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the file in the loader's 64 KiB pieces and checks every "$...*HH"
// sentence's checksum: what any reader of the file must at least do.
void BM_ChecksumScanDayLog(benchmark::State& state) {
  const char* path = std::getenv("ORV_DAY_LOG");
  if (path == nullptr || *path == '\0') {
    state.SkipWithError("ORV_DAY_LOG is not set");
    return;
  }
  std::vector<char> buffer(64 * 1024);
  int64_t bytes = 0;
  for (auto _ : state) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("ORV_DAY_LOG cannot be read");
      return;
    }
    long good = 0;
    bool inSentence = false;
    unsigned sum = 0;
    int hexLeft = -1;  // -1: not in the checksum; else digits still to come
    unsigned given = 0;
    bytes = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      bytes += got;
      for (ssize_t i = 0; i < got; ++i) {
        const char c = buffer[static_cast<size_t>(i)];
        if (c == '$') {
          inSentence = true;
          sum = 0;
          hexLeft = -1;
        } else if (!inSentence) {
          continue;
        } else if (hexLeft > 0) {
          const int v = HexValue(c);
          if (v < 0) {
            inSentence = false;
            continue;
          }
          given = given * 16 + static_cast<unsigned>(v);
          if (--hexLeft == 0) {
            good += given == sum;
            inSentence = false;
          }
        } else if (c == '*') {
          hexLeft = 2;
          given = 0;
        } else {
          sum ^= static_cast<unsigned char>(c);
        }
      }
    }
    ::close(fd);
    benchmark::DoNotOptimize(good);
    state.counters["good"] = static_cast<double>(good);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ChecksumScanDayLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
