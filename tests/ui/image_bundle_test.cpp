// The built picture bundle: every picture the views ask for is there, at its
// size, drawn afresh for the doubled set, and shows what its name says.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QResource>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdlib>

#include "ui/views/image_ids.h"

namespace orv::ui {
namespace {

// Put in the doubled slot of an ImagePair when a single file serves both sets; every loop skips
// the doubled checks on seeing it.
constexpr int kShared = 0;  // one file serves both sets

// One row of the expected bundle: a trace label, the ids of both sets, and the normal size, with
// the doubled file expected at twice that.
struct Picture {
  const char* name;
  ImagePair ids;
  QSize size;  // in the normal set
};

// The complete bundle: BundleHoldsNoPictureBeyondTheListed fails on any file not named here, so
// adding a picture means adding a row, and adding probes if its look matters.
const Picture kPictures[] = {
    {"globe and compass", kGlobeCompassImage, {32, 32}},
    {"green flag", kGreenFlagImage, {32, 32}},
    {"green flag, other way", kGreenFlag2Image, {32, 32}},
    {"red cross", kRedCrossImage, {40, 40}},
    {"arrow left button", kArrowLeftButtonImage, {48, 48}},
    {"arrow right button", kArrowRightButtonImage, {48, 48}},
    {"record button", kRecordButtonImage, {64, 64}},
    {"stop button", kStopButtonImage, {64, 64}},
    {"play button", kPlayButtonImage, {64, 64}},
    {"pause button", kPauseButtonImage, {64, 64}},
    {"no fix", kNoFixSymbolImage, {16, 16}},
    {"dial", kDialSymbolImage, {16, 16}},
    {"weak fix", kWeakFixSymbolImage, {16, 16}},
    {"good fix", kGoodFixSymbolImage, {16, 16}},
    {"field compass with scale", kFieldCompassScaleImage, {22, 22}},
    {"field road", kFieldRoadImage, {22, 22}},
    {"field clock", kFieldClockImage, {22, 22}},
    {"field speedometer", kFieldSpeedometerImage, {22, 22}},
    {"field compass", kFieldCompassImage, {22, 22}},
    {"grey dot", kGreyDotImage, {32, 32}},
    {"black dot", kBlackDotImage, {32, 32}},
    {"speed-limit sign", kSpeedLimitSignImage, {96, 96}},
    {"arrow straight", kArrowStraightImage, {100, 100}},
    {"arrow bear right", kArrowBearRightImage, {100, 100}},
    {"arrow turn right", kArrowTurnRightImage, {100, 100}},
    {"arrow sharp right", kArrowSharpRightImage, {100, 100}},
    {"arrow turn back", kArrowTurnBackImage, {100, 100}},
    {"arrow sharp left", kArrowSharpLeftImage, {100, 100}},
    {"arrow turn left", kArrowTurnLeftImage, {100, 100}},
    {"arrow bear left", kArrowBearLeftImage, {100, 100}},
    {"red disc", {kRedDiscImage, kShared}, {64, 64}},
    {"red triangle", {kRedTriangleImage, kShared}, {64, 64}},
    {"small red disc", {kSmallRedDiscImage, kShared}, {32, 32}},
    {"speech balloon", {kSpeechBalloonImage, kShared}, {175, 45}},
};

// Name of the file for an id inside the bundle folder; for example, 12 gives "12.png". It must
// match how the bundle names its files.
QString FileName(int id) {
  return QStringLiteral("%1.png").arg(id);
}

// Fills the id into kImageResourcePattern; a null QImage means the file is missing or does not
// decode.
QImage Load(int id) {
  return QImage(QString::fromLatin1(kImageResourcePattern).arg(id));
}

// Colour classes the probes expect, each a tolerance band defined in LooksLike.
enum class Looks { kRed, kGreen, kBlue, kYellow, kWhite, kGrey, kBlack, kClear };

// Used only in failure messages; the "?" after the switch is reached only for a value outside the
// enum.
const char* LooksName(Looks looks) {
  switch (looks) {
    case Looks::kRed:
      return "red";
    case Looks::kGreen:
      return "green";
    case Looks::kBlue:
      return "blue";
    case Looks::kYellow:
      return "yellow";
    case Looks::kWhite:
      return "white";
    case Looks::kGrey:
      return "grey";
    case Looks::kBlack:
      return "black";
    case Looks::kClear:
      return "clear";
  }
  return "?";
}

// The bands are loose enough for shading and antialiasing but reject a wrong hue. Every class
// except kClear also requires alpha of at least 250, so a half-covered edge pixel fails.
bool LooksLike(const QColor& c, Looks looks) {
  const int r = c.red(), g = c.green(), b = c.blue();
  const bool opaque = c.alpha() >= 250;
  switch (looks) {
    case Looks::kRed:
      return opaque && r >= 160 && g <= 100 && b <= 100;
    case Looks::kGreen:
      // Green must lead both other channels by 40: (60, 150, 80) passes, but (120, 150, 80) fails
      // because 150 < 160.
      return opaque && g >= 90 && g >= r + 40 && g >= b + 40;
    case Looks::kBlue:
      // Cyan is rejected: (0, 180, 200) fails because 200 < 180 + 30.
      return opaque && b >= 120 && b >= r + 60 && b >= g + 30;
    case Looks::kYellow:
      // For example, (230, 200, 40) passes.
      return opaque && r >= 200 && g >= 160 && b <= 90;
    case Looks::kWhite:
      return opaque && std::min({r, g, b}) >= 235;
    case Looks::kGrey:
      // The channels must lie within 20 of each other, with red between 90 and 225; together these
      // keep green and blue in roughly 70..245. (128, 128, 128) passes, while (240, 240, 240)
      // fails on the red upper bound.
      return opaque && std::max({r, g, b}) - std::min({r, g, b}) <= 20 && r >= 90 && r <= 225;
    case Looks::kBlack:
      return opaque && std::max({r, g, b}) <= 60;
    case Looks::kClear:
      // Colour is ignored; only near-zero coverage counts.
      return c.alpha() <= 10;
  }
  return false;
}

// Partly covered pixels, as a share of all: a drawing at twice the size has
// about half the share of its small one, an enlarged small one the same.
double EdgeShare(const QImage& image) {
  // Counts pixels whose alpha is strictly between 0 and 255, that is, partly covered.
  int edge = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(image.pixel(x, y));
      if (alpha > 0 && alpha < 255) ++edge;
    }
  }
  // Only loaded images reach here, so the area is non-zero. For example, 100 edge pixels on 32×32
  // give 100 / 1024 ≈ 0.098.
  return double(edge) / (image.width() * image.height());
}

// Mean difference per channel, 0..255, of two premultiplied images of one size.
double MeanDifference(const QImage& a, const QImage& b) {
  // Premultiplying makes fully transparent pixels equal whatever colour they hide, so only visible
  // differences add to the score.
  const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double total = 0;
  for (int y = 0; y < pa.height(); ++y) {
    for (int x = 0; x < pa.width(); ++x) {
      // Reads b at a's coordinates, so the caller must pass two images of one size; the test
      // scales the doubled image down first.
      const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
               std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  // Divides by four channels times the pixel count. For example, one pixel off by 255 in all four
  // channels on 16×16 gives 1020 / 1024 ≈ 1.0.
  return total / (4.0 * pa.width() * pa.height());
}

class ImageBundleTest : public ::testing::Test {
 protected:
  // Registers the bundle file named by the ORV_IMAGES_PATH build define once per suite; its
  // contents then appear under ":/" paths.
  static void SetUpTestSuite() {
    registered_ = QResource::registerResource(QStringLiteral(ORV_IMAGES_PATH));
  }
  static void TearDownTestSuite() {
    // Unregisters only what was registered, and clears the flag for any later run of the suite.
    if (registered_) QResource::unregisterResource(QStringLiteral(ORV_IMAGES_PATH));
    registered_ = false;
  }
  // A failed registration stops each test here, rather than reporting every picture as null.
  void SetUp() override {
    ASSERT_TRUE(registered_) << "cannot open the bundle " << ORV_IMAGES_PATH;
  }

  // inline static, so it needs no definition outside the class.
  static inline bool registered_ = false;
};

TEST_F(ImageBundleTest, EveryPictureLoadsAtItsSizeAndTwiceThatInTheDoubledSet) {
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    const QImage normal = Load(picture.ids.normal);
    ASSERT_FALSE(normal.isNull()) << "id " << picture.ids.normal;
    EXPECT_EQ(normal.size(), picture.size) << "id " << picture.ids.normal;
    // A shared file has no doubled version to check.
    if (picture.ids.doubled == kShared) continue;
    const QImage doubled = Load(picture.ids.doubled);
    ASSERT_FALSE(doubled.isNull()) << "id " << picture.ids.doubled;
    // QSize * 2 doubles both width and height, for example 175×45 → 350×90.
    EXPECT_EQ(doubled.size(), picture.size * 2) << "id " << picture.ids.doubled;
  }
}

TEST_F(ImageBundleTest, BundleHoldsNoPictureBeyondTheListed) {
  QSet<QString> listed;
  for (const Picture& picture : kPictures) {
    listed.insert(FileName(picture.ids.normal));
    // The kShared id has no file of its own, so it is not expected in the bundle.
    if (picture.ids.doubled != kShared) listed.insert(FileName(picture.ids.doubled));
  }
  // Only files directly in the folder are listed; the set difference in both directions names what
  // is extra and what is missing.
  const QStringList entries = QDir(QStringLiteral(":/orvimages")).entryList(QDir::Files);
  const QSet<QString> found(entries.begin(), entries.end());
  EXPECT_EQ(found, listed) << "extra: "
                           << qPrintable(QStringList((found - listed).values()).join(' '))
                           << " missing: "
                           << qPrintable(QStringList((listed - found).values()).join(' '));
}

TEST_F(ImageBundleTest, DoubledPictureIsTheSameDrawingAtTwiceTheSizeNotAnEnlargement) {
  for (const Picture& picture : kPictures) {
    // Only pictures with a separate doubled drawing can be compared this way.
    if (picture.ids.doubled == kShared) continue;
    SCOPED_TRACE(picture.name);
    const QImage normal = Load(picture.ids.normal);
    const QImage doubled = Load(picture.ids.doubled);
    ASSERT_FALSE(normal.isNull());
    // MeanDifference reads both images at the same coordinates, so matching sizes are required
    // before scaling.
    ASSERT_EQ(doubled.size(), normal.size() * 2);
    // Averaged down, the doubled drawing differs from the small one only in
    // its antialiasing; another picture of the same size scores 8 and more.
    const QImage reduced =
        doubled.scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Below 6.0, the gap is what antialiasing alone produces; a different picture would exceed it.
    EXPECT_LT(MeanDifference(reduced, normal), 6.0);
    // A redraw should come near 0.5 of the normal share and an enlargement near 1.0; 0.75 sits
    // between the two.
    EXPECT_LT(EdgeShare(doubled), 0.75 * EdgeShare(normal)) << "blurred edges: enlarged?";
  }
}

// A single point checked in a picture, with the colour class expected there.
struct Probe {
  const char* what;
  ImagePair ids;
  double x, y;  // share of the width and height, so one probe fits both sets
  Looks looks;
};

// Each probe runs on both sets. For example, globe 0.63, 0.32 lands at (20, 10) at 32 px and at
// (40, 20) at 64 px, since int() truncates. Every fraction stays below 1, so no probe reaches past
// the edge.
const Probe kProbes[] = {
    {"globe: sea", kGlobeCompassImage, 0.22, 0.40, Looks::kBlue},
    {"globe: north needle", kGlobeCompassImage, 0.63, 0.32, Looks::kRed},
    {"flag: cloth", kGreenFlagImage, 0.55, 0.30, Looks::kGreen},
    {"flag: flies to the right", kGreenFlagImage, 0.85, 0.30, Looks::kGreen},
    {"flag: nothing left of the pole", kGreenFlagImage, 0.15, 0.30, Looks::kClear},
    {"flag 2: cloth", kGreenFlag2Image, 0.45, 0.30, Looks::kGreen},
    {"flag 2: flies to the left", kGreenFlag2Image, 0.15, 0.30, Looks::kGreen},
    {"flag 2: nothing right of the pole", kGreenFlag2Image, 0.85, 0.30, Looks::kClear},
    {"cross: centre", kRedCrossImage, 0.50, 0.50, Looks::kRed},
    {"cross: between the upper arms", kRedCrossImage, 0.50, 0.15, Looks::kClear},
    {"cross: between the side arms", kRedCrossImage, 0.15, 0.50, Looks::kClear},
    {"left button: face", kArrowLeftButtonImage, 0.50, 0.10, Looks::kGreen},
    {"left button: head on the left", kArrowLeftButtonImage, 0.44, 0.33, Looks::kWhite},
    {"left button: no head on the right", kArrowLeftButtonImage, 0.56, 0.33, Looks::kGreen},
    {"right button: face", kArrowRightButtonImage, 0.50, 0.10, Looks::kGreen},
    {"right button: head on the right", kArrowRightButtonImage, 0.56, 0.33, Looks::kWhite},
    {"right button: no head on the left", kArrowRightButtonImage, 0.44, 0.33, Looks::kGreen},
    {"record: centre", kRecordButtonImage, 0.50, 0.50, Looks::kRed},
    {"record: round", kRecordButtonImage, 0.05, 0.05, Looks::kClear},
    {"stop: centre", kStopButtonImage, 0.50, 0.50, Looks::kBlue},
    {"stop: square corner", kStopButtonImage, 0.75, 0.25, Looks::kBlue},
    {"play: body", kPlayButtonImage, 0.45, 0.50, Looks::kBlue},
    {"play: above the slope", kPlayButtonImage, 0.75, 0.25, Looks::kClear},
    {"pause: left bar", kPauseButtonImage, 0.33, 0.50, Looks::kBlue},
    {"pause: right bar", kPauseButtonImage, 0.67, 0.50, Looks::kBlue},
    {"pause: gap", kPauseButtonImage, 0.50, 0.50, Looks::kClear},
    {"no fix: cross", kNoFixSymbolImage, 0.75, 0.75, Looks::kRed},
    {"dial: face", kDialSymbolImage, 0.50, 0.80, Looks::kGrey},
    {"weak fix: face", kWeakFixSymbolImage, 0.50, 0.80, Looks::kYellow},
    {"good fix: face", kGoodFixSymbolImage, 0.50, 0.80, Looks::kGreen},
    {"compass with scale: light segment", kFieldCompassScaleImage, 0.36, 0.84, Looks::kWhite},
    {"compass with scale: dark segment", kFieldCompassScaleImage, 0.18, 0.84, Looks::kBlack},
    {"road: surface", kFieldRoadImage, 0.25, 0.85, Looks::kGrey},
    {"road: narrows far off", kFieldRoadImage, 0.10, 0.20, Looks::kClear},
    {"clock: face", kFieldClockImage, 0.30, 0.75, Looks::kWhite},
    {"speedometer: needle", kFieldSpeedometerImage, 0.617, 0.475, Looks::kRed},
    {"speedometer: face", kFieldSpeedometerImage, 0.30, 0.50, Looks::kWhite},
    {"compass: north needle", kFieldCompassImage, 0.50, 0.36, Looks::kRed},
    {"compass: face", kFieldCompassImage, 0.30, 0.50, Looks::kWhite},
    {"grey dot: centre", kGreyDotImage, 0.50, 0.50, Looks::kGrey},
    {"grey dot: round", kGreyDotImage, 0.10, 0.10, Looks::kClear},
    {"black dot: centre", kBlackDotImage, 0.50, 0.50, Looks::kBlack},
    {"sign: ring at the top", kSpeedLimitSignImage, 0.50, 0.10, Looks::kRed},
    {"sign: ring at the side", kSpeedLimitSignImage, 0.10, 0.50, Looks::kRed},
    {"sign: empty centre", kSpeedLimitSignImage, 0.50, 0.50, Looks::kWhite},
    {"sign: face above the number", kSpeedLimitSignImage, 0.50, 0.30, Looks::kWhite},
    {"straight: head", kArrowStraightImage, 0.50, 0.20, Looks::kYellow},
    {"straight: shaft", kArrowStraightImage, 0.50, 0.85, Looks::kYellow},
    {"straight: nothing left", kArrowStraightImage, 0.15, 0.50, Looks::kClear},
    {"straight: nothing right", kArrowStraightImage, 0.85, 0.50, Looks::kClear},
    {"bear right: head", kArrowBearRightImage, 0.64, 0.25, Looks::kYellow},
    {"bear right: shaft", kArrowBearRightImage, 0.32, 0.90, Looks::kYellow},
    {"bear right: nothing upper left", kArrowBearRightImage, 0.36, 0.25, Looks::kClear},
    {"bear left: head", kArrowBearLeftImage, 0.36, 0.25, Looks::kYellow},
    {"bear left: shaft", kArrowBearLeftImage, 0.68, 0.90, Looks::kYellow},
    {"bear left: nothing upper right", kArrowBearLeftImage, 0.64, 0.25, Looks::kClear},
    {"turn right: head", kArrowTurnRightImage, 0.80, 0.44, Looks::kYellow},
    {"turn right: head's upper wing", kArrowTurnRightImage, 0.66, 0.30, Looks::kYellow},
    {"turn right: shaft", kArrowTurnRightImage, 0.26, 0.90, Looks::kYellow},
    {"turn left: head", kArrowTurnLeftImage, 0.20, 0.44, Looks::kYellow},
    {"turn left: head's upper wing", kArrowTurnLeftImage, 0.34, 0.30, Looks::kYellow},
    {"turn left: shaft", kArrowTurnLeftImage, 0.74, 0.90, Looks::kYellow},
    {"sharp right: head", kArrowSharpRightImage, 0.72, 0.70, Looks::kYellow},
    {"sharp right: shaft", kArrowSharpRightImage, 0.28, 0.90, Looks::kYellow},
    {"sharp right: nothing on top", kArrowSharpRightImage, 0.50, 0.15, Looks::kClear},
    {"sharp left: head", kArrowSharpLeftImage, 0.28, 0.70, Looks::kYellow},
    {"sharp left: shaft", kArrowSharpLeftImage, 0.72, 0.90, Looks::kYellow},
    {"sharp left: nothing on top", kArrowSharpLeftImage, 0.50, 0.15, Looks::kClear},
    {"turn back: head", kArrowTurnBackImage, 0.34, 0.72, Looks::kYellow},
    {"turn back: over the top", kArrowTurnBackImage, 0.56, 0.15, Looks::kYellow},
    {"turn back: up the right", kArrowTurnBackImage, 0.78, 0.85, Looks::kYellow},
    {"turn back: open between the legs", kArrowTurnBackImage, 0.56, 0.80, Looks::kClear},
    {"red disc: centre", {kRedDiscImage, kShared}, 0.50, 0.50, Looks::kRed},
    {"red disc: round", {kRedDiscImage, kShared}, 0.03, 0.03, Looks::kClear},
    {"red triangle: body", {kRedTriangleImage, kShared}, 0.50, 0.60, Looks::kRed},
    {"red triangle: upper left", {kRedTriangleImage, kShared}, 0.10, 0.10, Looks::kClear},
    {"red triangle: upper right", {kRedTriangleImage, kShared}, 0.90, 0.10, Looks::kClear},
    {"small red disc: centre", {kSmallRedDiscImage, kShared}, 0.50, 0.50, Looks::kRed},
    {"speech balloon: body", {kSpeechBalloonImage, kShared}, 0.50, 0.40, Looks::kGrey},
    {"speech balloon: beside the tail", {kSpeechBalloonImage, kShared}, 0.50, 0.95, Looks::kClear},
};

TEST_F(ImageBundleTest, PicturesShowWhatTheyMean) {
  for (const Probe& probe : kProbes) {
    // Tries the normal id and then the doubled id, so one row checks both drawings.
    for (const int id : {probe.ids.normal, probe.ids.doubled}) {
      if (id == kShared) continue;
      const QImage image = Load(id);
      ASSERT_FALSE(image.isNull()) << probe.what << ", id " << id;
      // Truncation picks the pixel. For example, speedometer 0.617, 0.475 gives (13, 10) on 22 px
      // and (27, 20) on 44 px.
      const int x = int(probe.x * image.width());
      const int y = int(probe.y * image.height());
      const QColor color = image.pixelColor(x, y);
      // The message prints the position and the rgba found, so a failure shows how far the colour
      // missed its band.
      EXPECT_TRUE(LooksLike(color, probe.looks))
          << probe.what << ", id " << id << " at " << x << "," << y << ": expected "
          << LooksName(probe.looks) << ", found rgba(" << color.red() << "," << color.green() << ","
          << color.blue() << "," << color.alpha() << ")";
    }
  }
}

}  // namespace
}  // namespace orv::ui
