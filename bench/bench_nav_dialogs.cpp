// The navigation windows over large databases, as the user meets them: the
// Waypoint List over 10,000 waypoints opened and drawn for the first time
// (budget 200 ms) and scrolled a page at a time (each page a frame, budget
// 16 ms), and the Nearest Waypoints window listing "All" of 100,000
// waypoints, computed and drawn (budget 150 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <cstdint>
#include <optional>
#include <string>

#include "nav/navigation_database.h"
#include "nav/nearest_waypoints.h"
#include "nmea/track_point.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "ui/dialogs/nav/nearest_waypoints_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"
#include "ui/frame/application.h"
#include "ui/qt_platform/vector_state.h"
#include "ui/views/theme.h"

namespace {

// A database of `count` waypoints spread over a few degrees around 48 N 11 E,
// in no particular order, as a long collection grows.
struct Fixture {
  explicit Fixture(int count) {
    orv::NavigationDatabase& database = app.database();
    for (std::int64_t i = 0; i < count; ++i) {
      orv::LatLong position;
      position.SetDegrees(47.0 + (i * 7919 % 20011) / 10000.0,
                          10.0 + (i * 104729 % 30011) / 10000.0);
      database.AppendWaypoint(orv::Waypoint("WP" + std::to_string(i), position));
    }
  }
  orv::ScriptedPrompter prompter;
  orv::MemorySettingsStore store;
  orv::ui::Application app{prompter, store};
};

orv::TrackPoint Here() {
  orv::TrackPoint point;
  orv::LatLong position;
  position.SetDegrees(48.0, 11.5);
  point.SetPosition(position);
  point.SetSpeedKnots(20.0);
  point.SetCourseDegrees(45.0);
  return point;
}

void BM_WaypointListOpen(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    orv::ui::CWaypointListDlg window(fixture.app, {}, 1);
    // The first frame: everything the window shows, drawn once.
    const QPixmap frame = window.grab();
    benchmark::DoNotOptimize(frame.cacheKey());
  }
}

void BM_WaypointListScrollPage(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  orv::ui::CWaypointListDlg window(fixture.app, {}, 1);
  window.grab();
  QScrollBar* bar = window.Table()->verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    const QPixmap frame = window.Table()->viewport()->grab();
    benchmark::DoNotOptimize(frame.cacheKey());
  }
}

void BM_NearestAllShown(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  const orv::ui::Theme theme(false, 1);
  const auto current = [] { return std::optional<orv::TrackPoint>(Here()); };
  for (auto _ : state) {
    orv::ui::CNearestWaypointsDlg window(fixture.app, current, orv::kAllNearest, -1, theme);
    const QPixmap frame = window.grab();
    benchmark::DoNotOptimize(frame.cacheKey());
    if (window.Model().Rows().size() != static_cast<size_t>(state.range(0))) {
      state.SkipWithError("not every waypoint was listed");
    }
  }
}

// The rows alone, without the window: what the list costs to compute.
void BM_NearestAllRows(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    orv::ui::ClearUpperVectorState();  // as the window does before it computes
    auto rows = orv::ui::NearestRowsFor(fixture.app.database(), orv::ui::NearestFixOf(Here()),
                                        orv::kAllNearest, -1, orv::DistanceUnits::kNauticalMiles);
    benchmark::DoNotOptimize(rows.rows.data());
  }
}
BENCHMARK(BM_NearestAllRows)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaypointListOpen)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaypointListScrollPage)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestAllShown)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  orv::ui::ClearUpperVectorState();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
