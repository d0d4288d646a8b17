// Painting the driving views over a day of 1 Hz fixes (86,400 points) at
// 800x480: the first frame of a view, which projects the track, and the
// repaints that follow every second once the geometry is kept. The budgets:
// a repaint well under 16 ms, a first frame under 100 ms. With a map under the track
// (a demo relief file made at start): the first frame of a fitted map, tiles read and
// decoded included, and a repaint while panning over tiles already in memory.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <string_view>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "app/track.h"
#include "app/trip_statistics.h"
#include "platform/mbtiles_tile_source.h"
#include "ui/qt_platform/demo_map.h"
#include "ui/qt_platform/vector_state.h"
#include "ui/views/altitude_view.h"
#include "ui/views/theme.h"
#include "ui/views/track_map_view.h"

namespace {

constexpr int kDaySeconds = 24 * 3600;
constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr double kMetresPerDegreeLatitude = 60.0 * 1852.0;

// Number texts are written without the C library's locale: the application
// object takes the locale from the environment, which may use a decimal comma.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string Digits(int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string Sentence(std::string_view body) {
  uint8_t checksum = 0;
  for (const char c : body) checksum ^= static_cast<uint8_t>(c);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = "$";
  line += body;
  line += '*';
  line += kHex[checksum >> 4];
  line += kHex[checksum & 0xF];
  line += "\r\n";
  return line;
}

// ddmm.mmmmmm (or dddmm.mmmmmm) of positive degrees, rounded in whole
// millionths of a minute so that the minutes never read 60.
std::string Coordinate(double degrees, int degreeDigits) {
  const int64_t microMinutes = std::llround(degrees * 60e6);
  const int64_t whole = microMinutes / 60'000'000;
  const int64_t rest = microMinutes % 60'000'000;
  return Digits(whole, degreeDigits) + Digits(rest / 1'000'000, 2) + "." +
         Digits(rest % 1'000'000, 6);
}

std::string TimeOfDay(int second) {
  return Digits(second / 3600, 2) + Digits(second / 60 % 60, 2) + Digits(second % 60, 2);
}

// A day's drive from 48 N 11 E: the heading wanders, the speed drifts through
// the speed classes (never so slow that the movement filter drops a point),
// the road climbs and falls.
const orv::Track* DayTrack() {
  static orv::Track track(orv::TrackKind::kRecording);
  static bool built = false;
  if (!built) {
    built = true;
    std::mt19937 random(7);
    std::normal_distribution<double> turn(0.0, 2.5);
    double latitude = 48.0;
    double longitude = 11.0;
    double course = 45.0;
    int error = 0;
    for (int second = 0; second < kDaySeconds && error == 0; ++second) {
      const double knots =
          std::max(14.0, 40.0 + 25.0 * std::sin(second / 1800.0) + 10.0 * std::sin(second / 97.0));
      const double altitude =
          450.0 + 300.0 * std::sin(second / 7000.0) + 25.0 * std::sin(second / 310.0);
      course = std::fmod(course + turn(random) + 360.0, 360.0);
      const double metres = knots * 1852.0 / 3600.0;
      const double radians = course * std::numbers::pi / 180.0;
      latitude += metres * std::cos(radians) / kMetresPerDegreeLatitude;
      longitude += metres * std::sin(radians) /
                   (kMetresPerDegreeLatitude * std::cos(latitude * std::numbers::pi / 180.0));

      const std::string time = TimeOfDay(second);
      const std::string position =
          "," + Coordinate(latitude, 2) + ",N," + Coordinate(longitude, 3) + ",E";
      track.ProcessSentence(
          Sentence("GPGGA," + time + position + ",1,08,0.9," + Fixed(altitude, 1) + ",M,46.9,M,,"),
          error);
      track.ProcessSentence(Sentence("GPRMC," + time + ",A" + position + "," + Fixed(knots, 2) +
                                     "," + Fixed(course, 1) + ",150310,,"),
                            error);
    }
  }
  return track.PointCount() == kDaySeconds ? &track : nullptr;
}

template <typename View>
void Paint(View& view, QImage& image, const orv::Track& track, const orv::ui::Theme& theme) {
  QPainter painter(&image);
  view.Render(painter, QRect(0, 0, kWidth, kHeight), track, theme);
  painter.end();
  benchmark::DoNotOptimize(image.constBits());
}

// A fresh view each time: projection, runs and paint.
template <typename View>
void FirstFrame(benchmark::State& state) {
  const orv::Track* track = DayTrack();
  if (track == nullptr) {
    state.SkipWithError("the generated day did not store one point per second");
    return;
  }
  const orv::ui::Theme theme(false, 1);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    View view;
    Paint(view, image, *track, theme);
  }
  state.counters["points"] = track->PointCount();
}

// One view painted again and again, as the window does every second.
template <typename View>
void Repaint(benchmark::State& state) {
  const orv::Track* track = DayTrack();
  if (track == nullptr) {
    state.SkipWithError("the generated day did not store one point per second");
    return;
  }
  const orv::ui::Theme theme(false, 1);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  View view;
  Paint(view, image, *track, theme);
  for (auto _ : state) {
    Paint(view, image, *track, theme);
  }
  state.counters["points"] = track->PointCount();
}

void BM_TrackMapFirstFrame(benchmark::State& state) {
  FirstFrame<orv::ui::TrackMapView>(state);
}
void BM_TrackMapRepaint(benchmark::State& state) {
  Repaint<orv::ui::TrackMapView>(state);
}
void BM_AltitudeFirstFrame(benchmark::State& state) {
  FirstFrame<orv::ui::AltitudeView>(state);
}
void BM_AltitudeRepaint(benchmark::State& state) {
  Repaint<orv::ui::AltitudeView>(state);
}

// A demo relief map of the day's area at the fitted view's zooms, and of its middle at a
// street's zooms, made once.
std::shared_ptr<orv::TileSource> DayMap(bool streets) {
  static QTemporaryDir folder;
  static std::shared_ptr<orv::TileSource> maps[2];
  std::shared_ptr<orv::TileSource>& map = maps[streets ? 1 : 0];
  if (map) return map;
  const orv::BoundingBox box = DayTrack()->Box();
  orv::GeoBox area{90.0 - box.maxLatitude, box.minLongitude - 180.0, 90.0 - box.minLatitude,
                   box.maxLongitude - 180.0};
  if (streets) {
    const double latitude = (area.south + area.north) / 2.0;
    const double longitude = (area.west + area.east) / 2.0;
    area = {latitude - 0.05, longitude - 0.08, latitude + 0.05, longitude + 0.08};
  }
  const QString path = folder.filePath(streets ? "streets.mbtiles" : "day.mbtiles");
  QString error;
  if (!orv::ui::MakeDemoMap(path, area, streets ? 12 : 3, streets ? 13 : 8, &error)) return {};
  auto opened = orv::MbtilesTileSource::Open(path.toStdString());
  map = std::shared_ptr<orv::TileSource>(std::move(opened.source));
  return map;
}

// Opening a day's log with a map: a fresh view reads, decodes and draws the tiles of the
// fitted view under the track.
void BM_MapFirstFrame(benchmark::State& state) {
  const orv::Track* track = DayTrack();
  const auto map = DayMap(false);
  if (track == nullptr || !map) {
    state.SkipWithError("no day or no map");
    return;
  }
  const orv::ui::Theme theme(false, 1);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    orv::ui::TrackMapView view;
    view.SetMapSource(map);
    Paint(view, image, *track, theme);
  }
}

// Dragging the map at a street's zoom over the day's track: each frame moves the map a
// few pixels over tiles already decoded.
void BM_MapPanRepaint(benchmark::State& state) {
  const orv::Track* track = DayTrack();
  const auto map = DayMap(true);
  if (track == nullptr || !map) {
    state.SkipWithError("no day or no map");
    return;
  }
  const orv::ui::Theme theme(false, 1);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  orv::ui::TrackMapView view;
  view.SetMapSource(map);
  Paint(view, image, *track, theme);
  // From the fitted day to about zoom 12.5 about the middle, then the tiles in memory.
  while (view.State().zoom() < 12.5) view.ZoomAboutCentre(2.0);
  Paint(view, image, *track, theme);
  int step = 0;
  for (auto _ : state) {
    const double dx = (step++ / 20) % 2 == 0 ? 6.0 : -6.0;
    view.Pan(QPointF(dx, dx / 2));
    Paint(view, image, *track, theme);
  }
  state.counters["zoom"] = view.State().zoom();
}

BENCHMARK(BM_MapFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPanRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackMapFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackMapRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltitudeFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltitudeRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Fonts and painting need an application object, not a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  orv::ui::ClearUpperVectorState();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
