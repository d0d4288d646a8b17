#include "ui/qt_platform/demo_map.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "app/map_projection.h"
#include "app/map_tile_plan.h"
#include "platform/mbtiles_writer.h"

namespace orv::ui {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kMetresPerDegree = 111320.0;
constexpr int kDemoMaxZoom = 22;
constexpr int kCommitEvery = 200;

// The relief is computed every few pixels, on the tile's corners and edges too, so
// neighbouring tiles share their edge samples and meet without a seam; the pixels between
// are interpolated.
constexpr int kSampleStep = 4;
constexpr int kSamples = kMapTileSize / kSampleStep + 1;
// One more sample all round for the slopes at the edge.
constexpr int kPadded = kSamples + 2;

// The made-up terrain: plane waves of several lengths and directions, longer ones higher,
// on ground bent by two long waves so that the ridges wind instead of running straight.
struct Wave {
  double wavelength;  // metres
  double amplitude;   // metres
  double direction;   // degrees from east
  double phase;       // radians
};
constexpr std::array kWaves = {
    Wave{8200.0, 150.0, 20.0, 0.3}, Wave{3900.0, 70.0, 113.0, 1.7}, Wave{1900.0, 30.0, 64.0, 4.1},
    Wave{900.0, 11.0, 158.0, 2.2},  Wave{420.0, 3.5, 142.0, 5.3},   Wave{190.0, 1.0, 57.0, 0.9},
};
constexpr double kBend = 450.0;  // metres
// Relief exaggerated so that gentle made-up hills still show at town scale.
constexpr double kExaggeration = 2.0;

// Metres above the mean at a place. Waves shorter than a few sample spacings are faded out:
// sampled that coarsely they would only draw moiré.
double Height(double latitude, double longitude, double spacing) {
  const double y = latitude * kMetresPerDegree;
  const double x = longitude * kMetresPerDegree * std::cos(latitude * kDegToRad);
  const double north = y + kBend * std::sin(x / 2300.0 + 0.4);
  const double east = x + kBend * std::sin(y / 1900.0 + 1.3);
  double height = 0.0;
  for (const Wave& wave : kWaves) {
    const double weight = std::clamp((wave.wavelength / spacing - 4.0) / 2.0, 0.0, 1.0);
    if (weight == 0.0) continue;
    const double direction = wave.direction * kDegToRad;
    const double along = east * std::cos(direction) + north * std::sin(direction);
    height += weight * wave.amplitude *
              std::sin(2.0 * std::numbers::pi * along / wave.wavelength + wave.phase);
  }
  return height;
}

// The tiles are palette images: eight layer tints, valleys to tops, each in 32 steps of
// light. That is a third of the bytes of a full-colour tile for the encoder to squeeze, and
// the encoder is most of the time a demo map takes.
constexpr int kTints = 8;
constexpr int kShades = 32;
// The brightness of the darkest and the lightest step; flat ground is 1.
constexpr double kShadeLow = 0.3;
constexpr double kShadeHigh = 1.35;
// Full ink (a letter) darkens by this many steps; a grid line by less.
constexpr double kInkShades = 24.0;
// The made-up heights the tints span, in metres.
constexpr double kLowest = -220.0;
constexpr double kHighest = 220.0;

struct Rgb {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
};

// Soft greens in the valleys to browns on the tops.
constexpr std::array<Rgb, kTints> kTintColours = {
    Rgb{138, 180, 128}, Rgb{152, 190, 136}, Rgb{168, 198, 144}, Rgb{184, 204, 152},
    Rgb{198, 204, 154}, Rgb{206, 196, 150}, Rgb{198, 180, 140}, Rgb{186, 164, 128},
};

const QList<QRgb>& Palette() {
  static const QList<QRgb> palette = [] {
    QList<QRgb> colours;
    for (const Rgb& tint : kTintColours) {
      for (int step = 0; step < kShades; ++step) {
        const double light = kShadeLow + step * (kShadeHigh - kShadeLow) / (kShades - 1);
        const auto channel = [light](double value) {
          return std::clamp(static_cast<int>(value * light + 0.5), 0, 255);
        };
        colours.push_back(qRgb(channel(tint.r), channel(tint.g), channel(tint.b)));
      }
    }
    return colours;
  }();
  return palette;
}

// Lambert shading lit from the north-west, 45 degrees up; 1 on flat ground.
double Shade(double east_slope, double north_slope) {
  constexpr double kLight[3] = {-0.5, 0.5, std::numbers::sqrt2 / 2.0};
  const double nx = -kExaggeration * east_slope;
  const double ny = -kExaggeration * north_slope;
  const double lit = std::max(
      0.0, (nx * kLight[0] + ny * kLight[1] + kLight[2]) / std::sqrt(nx * nx + ny * ny + 1.0));
  return 0.35 + 0.65 * lit / kLight[2];
}

// A 4 x 4 ordered dither, in steps of light, so the steps do not show as bands. Tiles start
// on multiples of 4 pixels, so the pattern runs on across their edges.
constexpr double kDither[4][4] = {
    {0.5 / 16 - 0.5, 8.5 / 16 - 0.5, 2.5 / 16 - 0.5, 10.5 / 16 - 0.5},
    {12.5 / 16 - 0.5, 4.5 / 16 - 0.5, 14.5 / 16 - 0.5, 6.5 / 16 - 0.5},
    {3.5 / 16 - 0.5, 11.5 / 16 - 0.5, 1.5 / 16 - 0.5, 9.5 / 16 - 0.5},
    {15.5 / 16 - 0.5, 7.5 / 16 - 0.5, 13.5 / 16 - 0.5, 5.5 / 16 - 0.5},
};

struct Sample {
  double height = 0.0;
  double shade = 1.0;
};

// The relief under the ink: `ink` holds how dark the grid and its letters make each pixel.
void DrawRelief(const TileKey& key, const QImage& ink, QImage& image) {
  // Sample (i, j) lies at world pixel (tile corner + (j - 1, i - 1) * step).
  const double left = static_cast<double>(key.x) * kMapTileSize;
  const double top = static_cast<double>(key.y) * kMapTileSize;
  std::array<double, kPadded> latitudes;   // of row i
  std::array<double, kPadded> longitudes;  // of column j
  std::array<double, kPadded> spacings;    // metres between samples, per row
  for (int i = 0; i < kPadded; ++i) {
    const double offset = (i - 1) * kSampleStep;
    latitudes[i] = WorldPixelToLatLon({left, top + offset}, key.z).latitude;
    longitudes[i] = WorldPixelToLatLon({left + offset, top}, key.z).longitude;
    spacings[i] = kSampleStep * GroundResolution(latitudes[i], key.z);
  }
  std::vector<double> heights(kPadded * kPadded);
  for (int i = 0; i < kPadded; ++i) {
    for (int j = 0; j < kPadded; ++j) {
      heights[i * kPadded + j] = Height(latitudes[i], longitudes[j], spacings[i]);
    }
  }
  std::vector<Sample> samples(kSamples * kSamples);
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      const auto h = [&](int di, int dj) { return heights[(i + 1 + di) * kPadded + j + 1 + dj]; };
      const double spacing = 2.0 * spacings[i + 1];
      // Rows run south, so north is the row above.
      samples[i * kSamples + j] = {
          h(0, 0), Shade((h(0, 1) - h(0, -1)) / spacing, (h(-1, 0) - h(1, 0)) / spacing)};
    }
  }
  // Bilinear between the samples: down the columns once per pixel row, then along it.
  constexpr double kStepsPerShade = (kShades - 1) / (kShadeHigh - kShadeLow);
  std::array<Sample, kSamples> row;
  for (int y = 0; y < kMapTileSize; ++y) {
    const double v = (y + 0.5) / kSampleStep;
    const int i = static_cast<int>(v);
    const double fy = v - i;
    for (int j = 0; j < kSamples; ++j) {
      const Sample& upper = samples[i * kSamples + j];
      const Sample& lower = samples[(i + 1) * kSamples + j];
      row[j] = {upper.height + fy * (lower.height - upper.height),
                upper.shade + fy * (lower.shade - upper.shade)};
    }
    const uchar* ink_line = ink.constScanLine(y);
    uchar* line = image.scanLine(y);
    for (int x = 0; x < kMapTileSize; ++x) {
      const double u = (x + 0.5) / kSampleStep;
      const int j = static_cast<int>(u);
      const double fx = u - j;
      const double height = row[j].height + fx * (row[j + 1].height - row[j].height);
      const double shade = row[j].shade + fx * (row[j + 1].shade - row[j].shade);
      const int tint = std::clamp(
          static_cast<int>((height - kLowest) / (kHighest - kLowest) * kTints), 0, kTints - 1);
      const double step = (shade - kShadeLow) * kStepsPerShade + kDither[y & 3][x & 3] -
                          ink_line[x] * (kInkShades / 255.0);
      line[x] = static_cast<uchar>(
          tint * kShades + std::clamp(static_cast<int>(std::floor(step + 0.5)), 0, kShades - 1));
    }
  }
}

// Round degrees 1, 2 or 5 times a power of ten apart, at least this many pixels apart.
constexpr double kGridPixels = 160.0;

struct GridStep {
  double degrees = 1.0;
  int decimals = 0;
};

GridStep GridStepAt(int zoom) {
  const double wanted = kGridPixels * 360.0 / MapWorldSize(zoom);
  for (int exponent = -6; exponent <= 1; ++exponent) {
    for (const int mantissa : {1, 2, 5}) {
      const double degrees = mantissa * std::pow(10.0, exponent);
      if (degrees >= wanted) return {degrees, std::max(0, -exponent)};
    }
  }
  return {10.0, 0};
}

QString DegreesText(double value, int decimals, QChar positive, QChar negative) {
  const QString number = QString::number(std::abs(value), 'f', decimals);
  if (number.toDouble() == 0.0) return number + QChar(0x00b0);
  return number + QChar(0x00b0) + (value > 0.0 ? positive : negative);
}

// A grid line at each round degree, labelled at the crossings, as ink: 0 none, 255 full.
// A label starting in the tile to the west or ending in the tile to the south is drawn in
// this one too, from the same world position, so labels run on across tile edges.
void DrawGrid(const TileKey& key, QImage& ink) {
  constexpr int kLabelWidth = 130;
  constexpr int kLabelHeight = 14;
  const double left = static_cast<double>(key.x) * kMapTileSize;
  const double top = static_cast<double>(key.y) * kMapTileSize;
  const double world = MapWorldSize(key.z);
  const GridStep step = GridStepAt(key.z);
  const double west = WorldPixelToLatLon({left - kLabelWidth, top}, key.z).longitude;
  const double east = WorldPixelToLatLon({left + kMapTileSize, top}, key.z).longitude;
  const double north = WorldPixelToLatLon({left, top}, key.z).latitude;
  const double south =
      WorldPixelToLatLon({left, top + kMapTileSize + kLabelHeight}, key.z).latitude;

  struct Line {
    int pixel;  // from the tile's left or top edge
    double degrees;
  };
  std::vector<Line> meridians;
  for (double k = std::ceil(west / step.degrees); k * step.degrees <= east; ++k) {
    const double longitude = k * step.degrees;
    meridians.push_back(
        {static_cast<int>(std::floor((longitude + 180.0) / 360.0 * world - left)), longitude});
  }
  std::vector<Line> parallels;
  for (double k = std::ceil(south / step.degrees); k * step.degrees <= north; ++k) {
    const double latitude = k * step.degrees;
    parallels.push_back(
        {static_cast<int>(std::floor(LatLonToWorldPixel({latitude, 0.0}, key.z).y - top)),
         latitude});
  }

  QPainter painter(&ink);
  const QColor line_colour(110, 110, 110);
  for (const Line& meridian : meridians) {
    painter.fillRect(meridian.pixel, 0, 1, kMapTileSize, line_colour);
  }
  for (const Line& parallel : parallels) {
    painter.fillRect(0, parallel.pixel, kMapTileSize, 1, line_colour);
  }
  QFont font = painter.font();
  font.setPixelSize(10);
  painter.setFont(font);
  painter.setPen(Qt::white);
  for (const Line& parallel : parallels) {
    for (const Line& meridian : meridians) {
      const QString label =
          DegreesText(parallel.degrees, step.decimals, u'N', u'S') + QStringLiteral("  ") +
          DegreesText(NormalizeLongitude(meridian.degrees), step.decimals, u'E', u'W');
      painter.drawText(meridian.pixel + 3, parallel.pixel - 3, label);
    }
  }
}

QByteArray DrawTile(const TileKey& key) {
  QImage ink(kMapTileSize, kMapTileSize, QImage::Format_Grayscale8);
  ink.fill(0);
  DrawGrid(key, ink);
  QImage image(kMapTileSize, kMapTileSize, QImage::Format_Indexed8);
  image.setColorTable(Palette());
  DrawRelief(key, ink, image);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Light compression: the map is made in one go, and speed matters more than size.
  if (!image.save(&buffer, "PNG", 80)) return {};
  return png;
}

std::string Number(double value) {
  return QString::number(value, 'g', 10).toStdString();
}

}  // namespace

bool MakeDemoMap(const QString& path, const GeoBox& box, int minZoom, int maxZoom, QString* error) {
  const auto refuse = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (minZoom < 0 || maxZoom > kDemoMaxZoom || minZoom > maxZoom) {
    return refuse(QStringLiteral("The zooms of the demo map must run upwards from 0 to %1 at most.")
                      .arg(kDemoMaxZoom));
  }
  const std::int64_t count = CountTilesForBox(box, minZoom, maxZoom);
  if (count == 0) return refuse(QStringLiteral("The area of the demo map is empty."));
  if (count > kDemoMapTileLimit) {
    return refuse(QStringLiteral("The demo map would need %1 tiles, more than %2: choose a "
                                 "smaller area or fewer zoom levels.")
                      .arg(QLocale().toString(static_cast<qlonglong>(count)),
                           QLocale().toString(static_cast<qlonglong>(kDemoMapTileLimit))));
  }
  MbtilesWriter::CreateResult created =
      MbtilesWriter::Create(QFile::encodeName(path).toStdString());
  if (!created.writer) return refuse(QString::fromStdString(created.error));
  MbtilesWriter& writer = *created.writer;
  const auto fail = [&](const QString& why) {
    created.writer.reset();
    QFile::remove(path);
    return refuse(why);
  };
  const auto failed_write = [&] { return fail(QString::fromStdString(writer.LastError())); };

  const std::string bounds = Number(box.west) + "," + Number(ClipMapLatitude(box.south)) + "," +
                             Number(box.east) + "," + Number(ClipMapLatitude(box.north));
  if (!writer.SetMetadata("name", "Demo relief") || !writer.SetMetadata("format", "png") ||
      !writer.SetMetadata("type", "baselayer") || !writer.SetMetadata("version", "1") ||
      !writer.SetMetadata("description", "Made-up terrain with a grid of round degrees") ||
      !writer.SetMetadata("attribution", "Demo map drawn by Orvelle") ||
      !writer.SetMetadata("bounds", bounds) ||
      !writer.SetMetadata("minzoom", std::to_string(minZoom)) ||
      !writer.SetMetadata("maxzoom", std::to_string(maxZoom))) {
    return failed_write();
  }
  int uncommitted = 0;
  for (const TileKey& key : TilesForBox(box, minZoom, maxZoom, kDemoMapTileLimit)) {
    const QByteArray png = DrawTile(key);
    if (png.isEmpty()) return fail(QStringLiteral("Cannot encode a tile of the demo map."));
    if (!writer.PutTile(key,
                        std::string_view(png.constData(), static_cast<std::size_t>(png.size())))) {
      return failed_write();
    }
    if (++uncommitted == kCommitEvery) {
      if (!writer.Commit()) return failed_write();
      uncommitted = 0;
    }
  }
  if (!writer.Commit()) return failed_write();
  return true;
}

}  // namespace orv::ui
