// Exporting a day's track as KML and KMZ, beside loading the log it came
// from. Building the KML document should cost no more than loading the log
// (goal: at most twice the load); each export benchmark reports its median
// time over the load's median, as CPU time of the thread ("x_load_cpu", the
// figure to watch on a busy machine) and as wall time ("x_load_wall"). The
// saves add the file's write, fsync and rename, the KMZ its deflate.
// Set ORV_DAY_LOG to a log, e.g. one made by
//   /usr/bin/python3 ../shared/tools/gen_nmea.py 86400 --seed 7 -o /tmp/day.nmea
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "app/track.h"
#include "app/track_file_reader.h"
#include "exchange/kml_track_save.h"
#include "exchange/kml_track_writer.h"
#include "platform/scripted_prompter.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* DayLogPath() {
  const char* path = std::getenv("ORV_DAY_LOG");
  return path == nullptr || *path == '\0' ? nullptr : path;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The wall and CPU time of one run, and the medians of many.
class Stopwatch {
 public:
  void Start() {
    wallStart_ = Clock::now();
    cpuStart_ = ThreadCpuSeconds();
  }
  void Stop() {
    cpu_.push_back(ThreadCpuSeconds() - cpuStart_);
    wall_.push_back(std::chrono::duration<double>(Clock::now() - wallStart_).count());
  }
  double MedianWall() const { return Median(wall_); }
  double MedianCpu() const { return Median(cpu_); }

 private:
  Clock::time_point wallStart_;
  double cpuStart_ = 0.0;
  std::vector<double> wall_;
  std::vector<double> cpu_;
};

// The day, loaded once for all exports, and the median of a few loads of it.
struct LoadedDay {
  orv::Navigator navigator;
  orv::ScriptedPrompter prompter;
  double loadWall = 0.0;
  double loadCpu = 0.0;
  bool ok = false;
};

LoadedDay& Day() {
  static LoadedDay day;
  static bool tried = false;
  if (tried) return day;
  tried = true;
  const char* path = DayLogPath();
  if (path == nullptr) return day;
  orv::TrackFileReader reader(day.navigator, day.prompter);
  Stopwatch loads;
  for (int i = 0; i < 7; ++i) {
    loads.Start();
    if (!reader.LoadNow(path)) return day;
    loads.Stop();
  }
  day.loadWall = loads.MedianWall();
  day.loadCpu = loads.MedianCpu();
  day.ok = day.navigator.Recorded().PointCount() > 0;
  return day;
}

void ReportAgainstLoad(benchmark::State& state, const Stopwatch& runs, const LoadedDay& day) {
  state.counters["cpu_ms"] = runs.MedianCpu() * 1e3;
  state.counters["load_cpu_ms"] = day.loadCpu * 1e3;
  state.counters["x_load_cpu"] = day.loadCpu > 0.0 ? runs.MedianCpu() / day.loadCpu : 0.0;
  state.counters["x_load_wall"] = day.loadWall > 0.0 ? runs.MedianWall() / day.loadWall : 0.0;
  state.counters["points"] = static_cast<double>(day.navigator.Recorded().PointCount());
}

void BM_LoadDay(benchmark::State& state) {
  const char* path = DayLogPath();
  if (path == nullptr) {
    state.SkipWithError("ORV_DAY_LOG is not set");
    return;
  }
  orv::Navigator navigator;
  orv::ScriptedPrompter prompter;
  orv::TrackFileReader reader(navigator, prompter);
  for (auto _ : state) {
    if (!reader.LoadNow(path)) {
      state.SkipWithError("the log could not be loaded");
      return;
    }
    benchmark::DoNotOptimize(navigator.Recorded().PointCount());
  }
  state.counters["points"] = static_cast<double>(navigator.Recorded().PointCount());
}
BENCHMARK(BM_LoadDay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The document in memory, with the stored defaults (coloured, clamped, nautical)
// or plain (the overview and the timed track only).
void BM_BuildDayKml(benchmark::State& state) {
  const LoadedDay& day = Day();
  if (!day.ok) {
    state.SkipWithError("ORV_DAY_LOG is not set or holds no track");
    return;
  }
  orv::KmlTrackOptions options;
  options.colored = state.range(0) != 0;
  const orv::KmlTrackWriter writer(options);
  Stopwatch runs;
  size_t bytes = 0;
  for (auto _ : state) {
    runs.Start();
    const std::optional<std::string> document =
        writer.BuildDocument(day.navigator.Recorded(), "day.kml");
    runs.Stop();
    if (!document) {
      state.SkipWithError("the document could not be built");
      return;
    }
    bytes = document->size();
    benchmark::DoNotOptimize(document->data());
  }
  ReportAgainstLoad(state, runs, day);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BuildDayKml)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole save as the program does it, into a private folder.
void BM_SaveDay(benchmark::State& state, orv::TrackSaveFormat format, const char* name) {
  const LoadedDay& day = Day();
  if (!day.ok) {
    state.SkipWithError("ORV_DAY_LOG is not set or holds no track");
    return;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "orv_bench_kml_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = folder + "/" + name;
  orv::ScriptedPrompter prompter;
  Stopwatch runs;
  for (auto _ : state) {
    runs.Start();
    const orv::TrackSaveOutcome outcome =
        orv::SaveTrackAs(day.navigator.Recorded(), path, format, {}, prompter, /*confirm=*/false);
    runs.Stop();
    if (outcome != orv::TrackSaveOutcome::kSaved) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  std::error_code ignored;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path, ignored)) / 1e6;
  std::filesystem::remove_all(folder, ignored);
  ReportAgainstLoad(state, runs, day);
}
BENCHMARK_CAPTURE(BM_SaveDay, kml, orv::TrackSaveFormat::kKml, "day.kml")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SaveDay, kmz, orv::TrackSaveFormat::kKmz, "day.kmz")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
