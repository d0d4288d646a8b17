// The track map as a map: tiles from an MBTiles file the test makes, under a track whose
// pixels are probed; zoom about the pointer, following with look-ahead, the scale bar
// against the geodesy, night dimming, and tiles that are missing or damaged.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/display_units.h"
#include "app/map_projection.h"
#include "nav/geodesy.h"
#include "platform/mbtiles_tile_source.h"
#include "platform/mbtiles_writer.h"
#include "test_folder.h"
#include "ui/views/theme.h"
#include "ui/views/track_map_view.h"
#include "view_test_support.h"

namespace orv::ui {
namespace {

using namespace view_test;  // NOLINT: the shared probes read as local ones

// Every tile a colour of its own, told from its neighbours and from the track's colours.
QColor TileColour(int x, int y) {
  return QColor(40 + (x * 37) % 160, 40 + (y * 59) % 160, 230);
}

std::string Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

struct MapFile {
  std::filesystem::path folder;
  std::string path;
};

// Tiles of zooms 14..16 round the lap of FeedLap (48 N 11 E); `skip` are left out and
// `garbage` hold bytes that are no image.
MapFile MakeMap(const std::set<std::tuple<int, int, int>>& skip = {},
                const std::set<std::tuple<int, int, int>>& garbage = {}) {
  MapFile file;
  file.folder = test::FreshTestFolder("orv-map-tiles");
  file.path = (file.folder / "lap.mbtiles").string();
  auto created = MbtilesWriter::Create(file.path);
  EXPECT_TRUE(created.writer) << created.error;
  MbtilesWriter& writer = *created.writer;
  writer.SetMetadata("name", "Test tiles");
  writer.SetMetadata("format", "png");
  writer.SetMetadata("minzoom", "14");
  writer.SetMetadata("maxzoom", "16");
  writer.SetMetadata("attribution", "<a href=\"x\">Test tiles</a> &amp; friends");
  for (int z = 14; z <= 16; ++z) {
    const TileXY northWest = TileAt({48.03, 10.97}, z);
    const TileXY southEast = TileAt({47.98, 11.06}, z);
    for (int x = northWest.x; x <= southEast.x; ++x) {
      for (int y = northWest.y; y <= southEast.y; ++y) {
        if (skip.contains({z, x, y})) continue;
        if (garbage.contains({z, x, y})) {
          writer.PutTile({z, x, y}, "\x89PNG\r\n\x1a\nnot really");
          continue;
        }
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(TileColour(x, y));
        writer.PutTile({z, x, y}, Png(tile));
      }
    }
  }
  EXPECT_TRUE(writer.Commit()) << writer.LastError();
  return file;
}

std::shared_ptr<TileSource> Open(const MapFile& file) {
  auto opened = MbtilesTileSource::Open(file.path);
  EXPECT_TRUE(opened.source) << opened.error;
  return std::shared_ptr<TileSource>(std::move(opened.source));
}

// The distance in pixels from `p` to the segment a-b.
double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length = QPointF::dotProduct(ab, ab);
  const double t = length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
  const QPointF nearest = a + t * ab;
  return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// Probes of the view's middle that lie clear of the track, the marks and tile edges, each
// with the tile expected under it by the view's own projection.
struct Probe {
  QPoint at;
  QColor expected;
};
std::vector<Probe> TileProbes(const TrackMapView& view, const Track& track, const Theme& theme) {
  std::vector<QPoint> places;
  for (int32_t i = 0; i < track.PointCount(); ++i) {
    places.push_back(view.PointPosition(kView, track, i, theme));
  }
  const MapViewState& state = view.State();
  const ViewSize size{double(kWidth), double(kHeight)};
  const int zoom = view.Tiles().TileZoomFor(state);
  std::vector<Probe> probes;
  for (int y = kHeight / 4; y <= kHeight * 3 / 4; y += 37) {
    for (int x = kWidth / 5; x <= kWidth * 4 / 5; x += 41) {
      const QPointF p(x + 0.5, y + 0.5);
      bool nearTrack = false;
      for (size_t i = 0; i < places.size(); ++i) {
        const QPointF a = places[i];
        const QPointF b = places[i + 1 < places.size() ? i + 1 : i];
        nearTrack |= DistanceToSegment(p, a, b) < 30;
      }
      if (nearTrack) continue;
      const GeoPoint geo = state.ToGeo({p.x(), p.y()}, size);
      const WorldPixel world = LatLonToWorldPixel(geo, zoom);
      const double fx = std::fmod(world.x, 256.0);
      const double fy = std::fmod(world.y, 256.0);
      if (fx < 4 || fx > 252 || fy < 4 || fy > 252) continue;  // a seam blends neighbours
      const TileXY tile = TileAt(geo, zoom);
      probes.push_back({QPoint(x, y), TileColour(tile.x, tile.y)});
    }
  }
  return probes;
}

TEST(TrackMapTilesTest, TilesLieUnderTheTrackWhereItsCoordinatesSayAndTheTrackOverThem) {
  TrackFeeder feeder(TrackKind::kRecorded);
  FeedLap(feeder);
  const MapFile file = MakeMap();
  const Theme theme(false, 1);
  TrackMapView view;
  view.SetMapSource(Open(file));
  QImage image = Render(view, feeder.track(), theme);
  ASSERT_TRUE(view.MapMode());
  ASSERT_TRUE(view.Fitted());

  const std::vector<Probe> probes = TileProbes(view, feeder.track(), theme);
  ASSERT_GE(probes.size(), 10u);
  std::set<QRgb> tilesSeen;
  for (const Probe& probe : probes) {
    EXPECT_TRUE(ColorNear(image.pixelColor(probe.at), probe.expected))
        << probe.at.x() << "," << probe.at.y();
    tilesSeen.insert(probe.expected.rgb());
  }
  EXPECT_GE(tilesSeen.size(), 2u) << "the probes should span more than one tile";

  // Halfway along the northward leg, drawn in its first point's class (2 kn), the track's
  // colour covers the tile.
  const QPoint a = view.PointPosition(kView, feeder.track(), 0, theme);
  const QPoint b = view.PointPosition(kView, feeder.track(), 1, theme);
  const QColor onTrack = image.pixelColor((a + b) / 2);
  EXPECT_TRUE(ColorNear(onTrack, QColor(0, 0, 140), 12));

  // The attribution is plain text in the lower right corner: some pixels there differ
  // from the tile beneath.
  int lettering = 0;
  for (int x = kWidth - 120; x < kWidth; ++x) {
    lettering += image.pixelColor(x, kHeight - 8).blue() < 150;
  }
  EXPECT_GT(lettering, 5);
  EXPECT_EQ(view.Tiles().Attribution().toStdString(), "Test tiles & friends");
  std::filesystem::remove_all(file.folder);
}

TEST(TrackMapTilesTest, NightDimsTheTiles) {
  TrackFeeder feeder(TrackKind::kRecorded);
  FeedLap(feeder);
  const MapFile file = MakeMap();
  TrackMapView view;
  view.SetMapSource(Open(file));
  const QImage day = Render(view, feeder.track(), Theme(false, 1));
  const std::vector<Probe> probes = TileProbes(view, feeder.track(), Theme(false, 1));
  const QImage night = Render(view, feeder.track(), Theme(true, 1));
  ASSERT_FALSE(probes.empty());
  for (const Probe& probe : probes) {
    EXPECT_LT(night.pixelColor(probe.at).lightnessF(), day.pixelColor(probe.at).lightnessF() * 0.5)
        << probe.at.x() << "," << probe.at.y();
  }
  std::filesystem::remove_all(file.folder);
}

TEST(TrackMapTilesTest, MissingAndDamagedTilesStayBlankAndAreAskedForOnce) {
  TrackFeeder feeder(TrackKind::kRecorded);
  FeedLap(feeder);
  // Find the tiles under two probes with a first, complete map.
  const Theme theme(false, 1);
  TrackMapView probeView;
  const MapFile complete = MakeMap();
  probeView.SetMapSource(Open(complete));
  Render(probeView, feeder.track(), theme);
  const std::vector<Probe> probes = TileProbes(probeView, feeder.track(), theme);
  ASSERT_GE(probes.size(), 2u);
  const int zoom = probeView.Tiles().TileZoomFor(probeView.State());
  const ViewSize size{double(kWidth), double(kHeight)};
  auto tileUnder = [&](QPoint at) {
    const TileXY tile = TileAt(probeView.State().ToGeo({at.x() + 0.5, at.y() + 0.5}, size), zoom);
    return std::tuple(zoom, tile.x, tile.y);
  };
  const Probe& missing = probes.front();
  const Probe* damaged = nullptr;
  for (const Probe& probe : probes) {
    if (tileUnder(probe.at) != tileUnder(missing.at)) damaged = &probe;
  }
  ASSERT_NE(damaged, nullptr);

  const MapFile holey = MakeMap({tileUnder(missing.at)}, {tileUnder(damaged->at)});
  TrackMapView view;
  view.SetMapSource(Open(holey));
  const QImage first = Render(view, feeder.track(), theme);
  const int asked = view.Tiles().RequestCount();
  const QImage second = Render(view, feeder.track(), theme);
  EXPECT_EQ(view.Tiles().RequestCount(), asked) << "a tile the source lacks is asked for once";
  const QColor ground = theme.Colors().background;
  for (const QImage* image : {&first, &second}) {
    EXPECT_TRUE(ColorNear(image->pixelColor(missing.at), ground));
    EXPECT_TRUE(ColorNear(image->pixelColor(damaged->at), ground));
  }
  std::filesystem::remove_all(complete.folder);
  std::filesystem::remove_all(holey.folder);
}

TEST(TrackMapTilesTest, ZoomKeepsThePlaceUnderThePointerAndFitGoesBack) {
  TrackFeeder feeder(TrackKind::kRecorded);
  FeedLap(feeder);
  const Theme theme(false, 1);
  TrackMapView view;  // no map source: the plain fitted drawing until the user zooms
  Render(view, feeder.track(), theme);
  ASSERT_FALSE(view.MapMode());
  const QPoint fittedCorner = view.PointPosition(kView, feeder.track(), 2, theme);

  // Every point lies twice as far from the pointer after a zoom level in. (The first
  // zoom leaves the fitted drawing, whose degrees are square, for the map's projection.)
  const QPointF pointer(100, 240);  // beside the western leg, which stays in sight
  view.ZoomAbout(pointer, 2.0);
  const QImage once = Render(view, feeder.track(), theme);
  ASSERT_TRUE(view.MapMode());
  EXPECT_FALSE(view.Fitted());
  std::vector<QPointF> before;
  for (int32_t i = 0; i < feeder.track().PointCount(); ++i) {
    before.push_back(view.PointPosition(kView, feeder.track(), i, theme));
  }
  view.ZoomAbout(pointer, 2.0);
  Render(view, feeder.track(), theme);
  for (int32_t i = 0; i < feeder.track().PointCount(); ++i) {
    const QPointF after = view.PointPosition(kView, feeder.track(), i, theme);
    const QPointF expected = pointer + 2.0 * (before[size_t(i)] - pointer);
    EXPECT_NEAR(after.x(), expected.x(), 2.0) << i;
    EXPECT_NEAR(after.y(), expected.y(), 2.0) << i;
  }
  // After the first zoom the track is drawn where the view said: halfway along each leg on
  // screen, in the class of the leg's first point (2, 60 and 30 kn).
  const QColor legColours[] = {QColor(0, 0, 140), QColor(0xd2, 0x6e, 0x00),
                               QColor(0x00, 0xdc, 0x46)};
  int legsSeen = 0;
  for (int32_t i = 0; i + 1 < feeder.track().PointCount(); ++i) {
    const QPointF middle = (before[size_t(i)] + before[size_t(i) + 1]) / 2.0;
    if (!kView.adjusted(20, 20, -20, -20).contains(middle.toPoint())) continue;
    ++legsSeen;
    EXPECT_TRUE(ColorNear(once.pixelColor(middle.toPoint()), legColours[i], 12)) << i;
  }
  EXPECT_GE(legsSeen, 1);

  // The wheel's other way and a pan move the map; Fit returns to the first picture.
  view.ZoomAbout(pointer, 0.25);
  view.Pan(QPointF(40, -30));
  Render(view, feeder.track(), theme);
  view.Fit();
  Render(view, feeder.track(), theme);
  const QPoint refitted = view.PointPosition(kView, feeder.track(), 2, theme);
  EXPECT_LE((refitted - fittedCorner).manhattanLength(), 2);
}

TEST(TrackMapTilesTest, FollowingKeepsTheVehicleInSightWithRoomAhead) {
  TrackFeeder feeder(TrackKind::kRecording);
  feeder.Add({{.north = 0, .east = 0}, {.north = 500, .east = 300}, {.north = 600, .east = 300}});
  Track& track = feeder.track();
  const Theme theme(false, 1);
  TrackMapView view;
  Render(view, track, theme);
  view.ZoomAboutCentre(8.0);  // zooming into the live track starts following
  Render(view, track, theme);
  ASSERT_TRUE(view.State().following());
  // Northward at 20 kn: the vehicle a quarter of the height below the centre.
  const QPoint ahead(kWidth / 2, kHeight / 2 + kHeight / 4);
  const auto vehicleAt = [&] {
    return view.PointPosition(kView, track, track.PointCount() - 1, theme);
  };
  EXPECT_LE((vehicleAt() - ahead).manhattanLength(), 2);
  feeder.Add({.north = 700, .east = 300});
  Render(view, track, theme);
  EXPECT_LE((vehicleAt() - ahead).manhattanLength(), 2);

  // A pan stops following: the map stays while the vehicle moves on screen...
  view.Pan(QPointF(60, 0));
  Render(view, track, theme);
  EXPECT_FALSE(view.State().following());
  const QPoint panned = vehicleAt();
  feeder.Add({.north = 720, .east = 300});
  Render(view, track, theme);
  EXPECT_LT(vehicleAt().y(), panned.y());
  EXPECT_EQ(view.HitTest(QPoint(20, 80), theme), MapControl::kFollow);
  // ...until it leaves the screen: then the view takes it up again.
  feeder.Add({.north = 2500, .east = 300});
  Render(view, track, theme);
  EXPECT_TRUE(view.State().following());
  EXPECT_LE((vehicleAt() - ahead).manhattanLength(), 2);
}

TEST(TrackMapTilesTest, TheScaleBarMeasuresTheGroundAtTheMapsScale) {
  TrackFeeder feeder(TrackKind::kRecorded);
  FeedLap(feeder);
  const Theme theme(false, 1);
  for (const double factor : {1.0, 8.0, 1.0 / 64}) {
    TrackMapView view;
    Render(view, feeder.track(), theme);
    view.ZoomAboutCentre(2.0);
    view.ZoomAboutCentre(factor);
    Render(view, feeder.track(), theme);
    const ScaleBar bar = view.ScaleBarFor(kView, feeder.track(), theme, DistanceUnits::kKilometers);
    ASSERT_FALSE(bar.Empty()) << factor;
    const ViewSize size{double(kWidth), double(kHeight)};
    const GeoPoint west = view.State().ToGeo({kWidth / 2.0 - bar.pixels / 2, kHeight / 2.0}, size);
    const GeoPoint east = view.State().ToGeo({kWidth / 2.0 + bar.pixels / 2, kHeight / 2.0}, size);
    const double metres =
        GeoDistance(west.latitude, west.longitude, east.latitude, east.longitude) *
        kKilometersPerNauticalMile * 1000.0;
    EXPECT_NEAR(metres, bar.metres, bar.metres * 0.01) << factor << " " << bar.label;
  }
}

}  // namespace
}  // namespace orv::ui
