// Importing again a KML or GPX document whose points are all stored already:
// every waypoint gives way to its newer copy, which goes to the end of the
// list. That must cost about the same per point at 20,000 and at 100,000
// points; the fitted complexity (oN) and its RMS show how linear it stays.
// The time of 100,000 should stay within about six times that of 20,000;
// the larger lists leave the caches, so a little more than five is usual.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/navigator.h"
#include "exchange/file_import.h"
#include "exchange/gpx_import.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

namespace {

constexpr std::string_view kPath = "/bench/places.kml";
constexpr std::string_view kGpxPath = "/bench/places.gpx";

// Points 0.01 degrees apart on a grid: far beyond the spacing any kind of
// route guidance keeps, so that every point becomes a waypoint.
std::string Latitude(int64_t i) {
  return std::to_string(-60.0 + static_cast<double>(i % 1000) * 0.01);
}
std::string Longitude(int64_t i) {
  return std::to_string(-170.0 + static_cast<double>(i / 1000) * 0.01);
}

std::string KmlDocument(int64_t count) {
  std::string text = "<kml><Document>\n";
  for (int64_t i = 0; i < count; ++i) {
    text += "<Placemark><name>Place " + std::to_string(i) + "</name><Point><coordinates>" +
            Longitude(i) + "," + Latitude(i) + ",0</coordinates></Point></Placemark>\n";
  }
  return text + "</Document></kml>\n";
}

std::string GpxDocument(int64_t count) {
  std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\">\n";
  for (int64_t i = 0; i < count; ++i) {
    text += "<wpt lat=\"" + Latitude(i) + "\" lon=\"" + Longitude(i) + "\"><name>P" +
            std::to_string(i) + "</name></wpt>\n";
  }
  return text + "</gpx>\n";
}

// The time of a second import; the first one, untimed, stores the points.
template <typename Import>
void Reimport(benchmark::State& state, const Import& import) {
  const int64_t count = state.range(0);
  orv::NavigationDatabase database;
  orv::ScriptedPrompter prompter;
  database.SetPrompter(&prompter);
  orv::Navigator navigator;
  import(navigator, database, prompter);
  const int stored = database.WaypointCount();
  if (stored != count) {
    state.SkipWithError("the first import did not store every point");
    return;
  }
  const std::string first = database.WaypointAt(0)->Name();
  for (auto _ : state) {
    const orv::ImportReport report = import(navigator, database, prompter);
    if (!report.Ok() || database.WaypointCount() != stored ||
        report.waypoints.size() != static_cast<size_t>(count)) {
      state.SkipWithError("the import did not meet every stored point again");
      break;
    }
  }
  // Each import moves every waypoint to the end in file order: the first
  // stays first.
  if (database.WaypointAt(0)->Name() != first) state.SkipWithError("the order changed");
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReimportKml(benchmark::State& state) {
  const std::string document = KmlDocument(state.range(0));
  Reimport(state, [&document](orv::Navigator& navigator, orv::NavigationDatabase& database,
                              orv::Prompter& prompter) {
    orv::FileImporter importer(navigator, database, prompter);
    return importer.ImportKmlBytes(document, std::string(kPath));
  });
}
BENCHMARK(BM_ReimportKml)
    ->Arg(20000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReimportGpx(benchmark::State& state) {
  const std::string document = GpxDocument(state.range(0));
  Reimport(state, [&document](orv::Navigator& navigator, orv::NavigationDatabase& database,
                              orv::Prompter& prompter) {
    orv::GpxImport import(navigator, &database, prompter);
    return import.ImportBytes(document, std::string(kGpxPath));
  });
}
BENCHMARK(BM_ReimportGpx)
    ->Arg(20000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A first import of points whose names agree in their first 40 bytes, the
// most a name keeps: all but the first are numbered, which must not cost a
// search through the numbers given before for each.
void BM_ImportGpxNamesAlike(benchmark::State& state) {
  const int64_t count = state.range(0);
  std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\">\n";
  for (int64_t i = 0; i < count; ++i) {
    text += "<wpt lat=\"" + Latitude(i) + "\" lon=\"" + Longitude(i) +
            "\"><name>Waypoint recorded on the long walk north, number " + std::to_string(i) +
            "</name></wpt>\n";
  }
  text += "</gpx>\n";
  for (auto _ : state) {
    orv::NavigationDatabase database;
    orv::ScriptedPrompter prompter;
    database.SetPrompter(&prompter);
    orv::Navigator navigator;
    orv::GpxImport import(navigator, &database, prompter);
    const orv::ImportReport report = import.ImportBytes(text, std::string(kGpxPath));
    if (database.WaypointCount() != count ||
        report.renamedWaypoints.size() + 1 != static_cast<size_t>(count)) {
      state.SkipWithError("not every point was stored under a name of its own");
      break;
    }
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportGpxNamesAlike)
    ->Arg(20000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
