/*
 * Checks the dialog that copies part of a tile map into a new MBTiles file. It works against a
 * source map that SetUp writes fresh for each test, with one solid PNG tile for every tile of
 * kMapBox at zooms 10 to 13. Open builds the dialog and finds its controls by object name. The
 * tests drive those controls, let the save run by turning the event loop with WaitUntil, and then
 * read the written file through sqlite and MbtilesTileSource. Every Open overwrites the control
 * pointers, which belong to the dialog, so they are usable only while the dialog Open last
 * returned is alive.
 */
#include "ui/dialogs/map/save_offline_map_dlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/map_tile_plan.h"
#include "platform/mbtiles_tile_source.h"
#include "platform/mbtiles_writer.h"
#include "test_folder.h"
#include "tile_server_support.h"
#include "ui/qt_platform/offline_map_saver.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The area the test map covers at zooms 10 to 13: a few hundred tiles, so that a save takes
// several turns of the event loop.
constexpr GeoBox kMapBox{47.20, 8.40, 47.60, 9.00};
// The source's zoom range; the dialog's zoom spin boxes end at kMapMaxZoom but start at 0.
constexpr int kMapMinZoom = 10;
constexpr int kMapMaxZoom = 13;

// Turns the event loop for up to 10 ms at a time until `done` holds or `ms` pass. It then asks
// `done` once more, so a condition met in the last turn still counts. With a predicate that is
// always false, it just runs the loop for `ms`.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
  const QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// One 256 by 256 single-colour PNG, encoded into memory; SetUp stores these same bytes for every
// tile.
std::string PngBytes() {
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(QColor(120, 160, 90));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Rows in the `tiles` table, or -1 when the file cannot be opened or the query fails, so a missing
// file never matches an expected count.
std::int64_t StoredTileCount(const fs::path& path) {
  std::int64_t count = -1;
  sqlite3* db = nullptr;
  // Read-only, so checking a path that does not exist never creates a file there.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM tiles", -1, &stmt, nullptr);
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  // Called outside the `if`, since sqlite3_open_v2 can hand back a handle even when it fails.
  sqlite3_close(db);
  return count;
}

// The tile count as the dialog shows it, formatted in the current locale; for example, 1234
// becomes "1,234 tiles" in an English locale.
QString TilesText(std::int64_t count) {
  return QLocale().toString(static_cast<qlonglong>(count)) + QStringLiteral(" tiles");
}

class SaveOfflineMapDlgTest : public ::testing::Test {
 protected:
  // Writes the metadata that the saved map is expected to copy, then the tiles. A failed ASSERT
  // here stops the test before its body runs.
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-save-offline-map");
    sourcePath_ = folder_ / "relief.mbtiles";
    MbtilesWriter::CreateResult created = MbtilesWriter::Create(sourcePath_.string());
    ASSERT_NE(created.writer, nullptr) << created.error;
    MbtilesWriter& writer = *created.writer;
    ASSERT_TRUE(writer.SetMetadata("name", "Test relief"));
    ASSERT_TRUE(writer.SetMetadata("format", "png"));
    ASSERT_TRUE(writer.SetMetadata("minzoom", std::to_string(kMapMinZoom)));
    ASSERT_TRUE(writer.SetMetadata("maxzoom", std::to_string(kMapMaxZoom)));
    const std::string png = PngBytes();
    for (const TileKey& key : TilesForBox(kMapBox, kMapMinZoom, kMapMaxZoom)) {
      ASSERT_TRUE(writer.PutTile(key, png)) << writer.LastError();
    }
    ASSERT_TRUE(writer.Commit()) << writer.LastError();
  }
  // Removes the source and every map a test saved.
  void TearDown() override { fs::remove_all(folder_); }

  // The whole map is shown at zoom 12, and the suggested target does not exist yet.
  OfflineMapRequest Request() const {
    OfflineMapRequest request;
    request.sourceText = sourcePath_.string();
    request.shownArea = kMapBox;
    request.currentZoom = 12;
    request.suggestedPath = (folder_ / "saved.mbtiles").string();
    return request;
  }

  // A missing control fails with its name through EXPECT rather than ASSERT, and its pointer is
  // left null.
  std::unique_ptr<CSaveOfflineMapDlg> Open(OfflineMapRequest request) {
    auto dialog = std::make_unique<CSaveOfflineMapDlg>(std::move(request), theme_);
    const auto find = [&](auto*& control, const char* name) {
      using Control = std::remove_pointer_t<std::remove_reference_t<decltype(control)>>;
      control = dialog->findChild<Control*>(QString::fromLatin1(name));
      EXPECT_NE(control, nullptr) << name;
    };
    find(area_, "areaCombo");
    find(width_, "corridorWidthCombo");
    find(from_, "zoomFromSpin");
    find(to_, "zoomToSpin");
    find(count_, "tileCountLabel");
    find(file_, "fileEdit");
    find(browse_, "browseButton");
    find(progress_, "progressBar");
    find(status_, "statusLabel");
    find(save_, "saveButton");
    find(close_, "closeButton");
    find(saveAction_, "saveAction");
    return dialog;
  }

  // Save is offered by both a button and an action, and the two must agree.
  bool SaveOffered() const {
    EXPECT_EQ(save_->isEnabled(), saveAction_->isEnabled());
    return save_->isEnabled();
  }

  Theme theme_{false, 1};
  fs::path folder_;
  fs::path sourcePath_;
  QComboBox* area_ = nullptr;
  QComboBox* width_ = nullptr;
  QSpinBox* from_ = nullptr;
  QSpinBox* to_ = nullptr;
  QLabel* count_ = nullptr;
  QLineEdit* file_ = nullptr;
  QPushButton* browse_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
  QAction* saveAction_ = nullptr;
};

TEST_F(SaveOfflineMapDlgTest, OffersTheSourcesZoomsFromTheShownOneAndKeepsTheRangeInOrder) {
  struct Case {
    int currentZoom;
    int from;
    int to;
  };
  // The range starts at the shown zoom, clamped to 0 through 13, and spans up to four zooms. For
  // example, 12 gives 12 to 13 because 15 is past the source, 20 gives 13 to 13, and -1 gives 0 to
  // 3.
  for (const Case& c : {Case{12, 12, 13}, Case{5, 5, 8}, Case{20, 13, 13}, Case{-1, 0, 3}}) {
    SCOPED_TRACE(c.currentZoom);
    OfflineMapRequest request = Request();
    request.currentZoom = c.currentZoom;
    const auto dialog = Open(request);
    EXPECT_EQ(from_->minimum(), 0);
    EXPECT_EQ(from_->maximum(), kMapMaxZoom);
    EXPECT_EQ(to_->maximum(), kMapMaxZoom);
    EXPECT_EQ(from_->value(), c.from);
    EXPECT_EQ(to_->value(), c.to);
  }

  OfflineMapRequest request = Request();
  request.currentZoom = 5;
  const auto dialog = Open(request);
  // Raising "from" past "to" pushes "to" up, and lowering "to" below "from" pulls "from" down, so
  // the range is never empty.
  from_->setValue(10);
  EXPECT_EQ(to_->value(), 10);
  to_->setValue(7);
  EXPECT_EQ(from_->value(), 7);
  EXPECT_EQ(dialog->TileCount(), CountTilesForBox(kMapBox, 7, 7));
}

TEST_F(SaveOfflineMapDlgTest, CountsTheShownAreaAndSavesItIntoANewMap) {
  const auto dialog = Open(Request());
  EXPECT_EQ(dialog->windowTitle(), "Save map for offline use");
  EXPECT_EQ(area_->count(), 1);
  EXPECT_EQ(area_->currentText(), "Shown area");
  // With only one area to choose, the corridor width is hidden.
  EXPECT_FALSE(width_->isVisibleTo(dialog.get()));
  EXPECT_EQ(file_->text().toStdString(), (folder_ / "saved.mbtiles").string());
  EXPECT_EQ(dialog->TileCount(), CountTilesForBox(kMapBox, 12, 13));
  EXPECT_EQ(count_->text(), TilesText(dialog->TileCount()));
  EXPECT_FALSE(progress_->isVisibleTo(dialog.get()));
  EXPECT_TRUE(SaveOffered());

  from_->setValue(11);
  const std::int64_t expected = CountTilesForBox(kMapBox, 11, 13);
  EXPECT_EQ(dialog->TileCount(), expected);
  EXPECT_EQ(count_->text(), TilesText(expected));

  const fs::path target = folder_ / "town.mbtiles";
  file_->setText(QString::fromStdString(target.string()));
  save_->click();
  // If the save did not start, the status label says why.
  ASSERT_TRUE(dialog->Saving()) << status_->text().toStdString();
  EXPECT_TRUE(progress_->isVisibleTo(dialog.get()));
  // While saving, every input is locked. Close stays enabled so the save can be stopped.
  for (QWidget* control : std::vector<QWidget*>{area_, from_, to_, file_, browse_, save_}) {
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  }
  EXPECT_TRUE(close_->isEnabled());

  ASSERT_TRUE(WaitUntil([&] { return !dialog->Saving(); }));
  EXPECT_THAT(status_->text().toStdString(),
              HasSubstr("Saved " + TilesText(expected).toStdString() + " to " + target.string()));
  // The bar's maximum is the tile count, so a full bar means every tile was written.
  EXPECT_EQ(progress_->value(), progress_->maximum());
  EXPECT_EQ(progress_->maximum(), expected);
  for (QWidget* control : std::vector<QWidget*>{area_, from_, to_, file_, browse_, save_}) {
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  }

  // The new map is the chosen part of the source, readable as a map on its own.
  EXPECT_EQ(StoredTileCount(target), expected);
  MbtilesTileSource::OpenResult opened = MbtilesTileSource::Open(target.string());
  ASSERT_NE(opened.source, nullptr) << opened.error;
  const TileSourceInfo& info = opened.source->Info();
  EXPECT_EQ(info.name, "Test relief");
  EXPECT_EQ(info.format, "png");
  // The zooms are the chosen range, not the source's 10 to 13, while the name and format carry
  // over.
  EXPECT_EQ(info.minZoom, 11);
  EXPECT_EQ(info.maxZoom, 13);
  ASSERT_TRUE(info.bounds.has_value());
  EXPECT_NEAR(info.bounds->west, kMapBox.west, 1e-9);
  EXPECT_NEAR(info.bounds->north, kMapBox.north, 1e-9);
  for (const TileKey& key : TilesForBox(kMapBox, 11, 13)) {
    ASSERT_EQ(opened.source->Lookup(key).status, TileStatus::kFound)
        << key.z << "/" << key.x << "/" << key.y;
  }
}

TEST_F(SaveOfflineMapDlgTest, RefusesATargetThatExistsAndLeavesItAlone) {
  const fs::path target = folder_ / "saved.mbtiles";
  { std::ofstream(target) << "the user's own file"; }
  const auto dialog = Open(Request());
  ASSERT_TRUE(SaveOffered());
  save_->click();
  EXPECT_FALSE(dialog->Saving());
  EXPECT_THAT(status_->text().toStdString(), HasSubstr("exists already"));
  EXPECT_FALSE(progress_->isVisibleTo(dialog.get()));
  // Gives any background write time to happen before the content is compared.
  WaitUntil([] { return false; }, 100);
  EXPECT_EQ(test::ReadWholeFile(target), "the user's own file");
}

// An application proxy that records whatever would leave the machine.
class NetworkTrap {
 public:
  // Points the application proxy at the local test server, so any Qt request that uses the default
  // proxy lands there and is recorded. The destructor restores the proxy in place before this
  // trap.
  NetworkTrap() : previous_(QNetworkProxy::applicationProxy()) {
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server_.Port()));
  }
  ~NetworkTrap() { QNetworkProxy::setApplicationProxy(previous_); }
  // Copying is deleted so that the old proxy is restored only once.
  NetworkTrap(const NetworkTrap&) = delete;
  NetworkTrap& operator=(const NetworkTrap&) = delete;

  const test::TileServer& Server() const { return server_; }

 private:
  const QNetworkProxy previous_;
  // Declared after previous_, so the old proxy is saved first. The server already exists when the
  // constructor body asks for its port.
  test::TileServer server_;
};

TEST_F(SaveOfflineMapDlgTest, SourcesThatMayNotBeSavedSayWhyAndAskNothing) {
  const QString kChooseSource = QStringLiteral("Choose a map source in Options first.");
  struct Case {
    std::string source;
    QString message;
  };
  const std::vector<Case> cases = {
      {"", kChooseSource},
      {"none", kChooseSource},
      {"https://tile.openstreetmap.org/{z}/{x}/{y}.png",
       QStringLiteral("The terms of OpenStreetMap do not allow saving its map for offline use.")},
      {"https://{s}.tile.opentopomap.org/{z}/{x}/{y}.png",
       QStringLiteral("The terms of OpenTopoMap do not allow saving its map for offline use.")},
      // Another address on the same servers is bound by the same terms.
      {"https://a.tile.openstreetmap.org/{z}/{x}/{y}.png",
       QStringLiteral("The terms of a.tile.openstreetmap.org do not allow saving its map for "
                      "offline use.")},
  };
  NetworkTrap trap;
  ASSERT_TRUE(trap.Server().IsListening());
  // Each refused source disables Save and explains why in the status label, which is visible.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    OfflineMapRequest request = Request();
    request.sourceText = c.source;
    const auto dialog = Open(request);
    EXPECT_FALSE(dialog->SourceUsable());
    EXPECT_FALSE(SaveOffered());
    EXPECT_EQ(status_->text(), c.message);
    EXPECT_TRUE(status_->isVisibleTo(dialog.get()));
    // Asked all the same (the button is only greyed), it still starts nothing.
    dialog->Save();
    EXPECT_FALSE(dialog->Saving());
    EXPECT_EQ(status_->text(), c.message);
    // Runs the loop long enough for any started save to create the target.
    WaitUntil([] { return false; }, 200);
    EXPECT_FALSE(fs::exists(folder_ / "saved.mbtiles"));
  }
  // Checked once for all cases: neither opening the dialog nor the refused Save sent any request.
  EXPECT_TRUE(trap.Server().Requests().empty());

  // A map file that is not there cannot be copied either; the dialog says what is wrong.
  OfflineMapRequest request = Request();
  // A map file path that was never created.
  request.sourceText = (folder_ / "gone.mbtiles").string();
  const auto dialog = Open(request);
  EXPECT_FALSE(SaveOffered());
  EXPECT_THAT(status_->text().toStdString(), HasSubstr("gone.mbtiles"));
}

TEST_F(SaveOfflineMapDlgTest, OverTheTileLimitSaveIsNotOffered) {
  OfflineMapRequest request = Request();
  // A much larger box, whose tiles at zooms 12 to 13 exceed kOfflineTileLimit.
  request.shownArea = GeoBox{45.0, 5.0, 48.0, 11.0};
  const auto dialog = Open(request);
  const std::int64_t count = CountTilesForBox(request.shownArea, 12, 13);
  ASSERT_GT(count, kOfflineTileLimit);
  EXPECT_EQ(dialog->TileCount(), count);
  EXPECT_TRUE(dialog->OverLimit());
  // Over the limit, the count label shows the limit message in place of the tile count.
  EXPECT_EQ(count_->text(), OfflineMapSaver::TooManyTilesMessage(count, kOfflineTileLimit));
  EXPECT_FALSE(SaveOffered());
  dialog->Save();
  EXPECT_FALSE(dialog->Saving());
  EXPECT_FALSE(fs::exists(folder_ / "saved.mbtiles"));

  // Fewer zooms bring it under the limit.
  to_->setValue(11);
  EXPECT_EQ(from_->value(), 11);
  EXPECT_EQ(dialog->TileCount(), CountTilesForBox(request.shownArea, 11, 11));
  EXPECT_FALSE(dialog->OverLimit());
  EXPECT_TRUE(SaveOffered());
}

TEST_F(SaveOfflineMapDlgTest, TheRouteCorridorIsOfferedWithARouteAndSavesOnlyItsTiles) {
  OfflineMapRequest request = Request();
  request.route = {{47.35, 8.60}, {47.40, 8.75}, {47.45, 8.80}};
  request.routeName = "Lakeside";
  const auto dialog = Open(request);
  // A route adds a second area entry, labelled with the route's name.
  ASSERT_EQ(area_->count(), 2);
  EXPECT_EQ(area_->itemText(1), "Route corridor (Lakeside)");
  EXPECT_FALSE(width_->isVisibleTo(dialog.get()));
  const std::int64_t boxCount = dialog->TileCount();

  area_->setCurrentIndex(1);
  EXPECT_TRUE(width_->isVisibleTo(dialog.get()));
  EXPECT_EQ(width_->count(), 4);
  // The traced counts imply the width entries 500, 1000 and 5000 m at indexes 0, 1 and 3, with
  // 1000 m chosen when the corridor is first picked.
  const std::int64_t narrow = CountTilesForCorridor(request.route, 1000.0, 12, 13);
  EXPECT_EQ(dialog->TileCount(), narrow);
  EXPECT_LT(narrow, boxCount);
  EXPECT_EQ(count_->text(), TilesText(narrow));
  width_->setCurrentIndex(3);
  const std::int64_t wide = CountTilesForCorridor(request.route, 5000.0, 12, 13);
  EXPECT_EQ(dialog->TileCount(), wide);
  EXPECT_GT(wide, narrow);

  width_->setCurrentIndex(0);
  const std::vector<TileKey> corridor = TilesForCorridor(request.route, 500.0, 12, 13);
  save_->click();
  ASSERT_TRUE(WaitUntil([&] { return !dialog->Saving(); }));
  // The saved map holds exactly the 500 m corridor's tiles. The status text explains any mismatch.
  EXPECT_EQ(StoredTileCount(folder_ / "saved.mbtiles"), static_cast<std::int64_t>(corridor.size()))
      << status_->text().toStdString();

  // Back to the shown area: the width goes out of sight and the box is counted again.
  area_->setCurrentIndex(0);
  EXPECT_FALSE(width_->isVisibleTo(dialog.get()));
  EXPECT_EQ(dialog->TileCount(), boxCount);
}

TEST_F(SaveOfflineMapDlgTest, ACorridorPastTheLimitIsNotCountedToTheEnd) {
  OfflineMapRequest request = Request();
  // Most of the way round the world along the equator.
  request.route = {{0.0, -170.0}, {0.0, -60.0}, {0.0, 50.0}, {0.0, 160.0}};
  const auto dialog = Open(request);
  area_->setCurrentIndex(1);
  width_->setCurrentIndex(3);
  EXPECT_TRUE(dialog->OverLimit());
  // TileCount need only pass the limit, and the label gives only a lower bound.
  EXPECT_GT(dialog->TileCount(), kOfflineTileLimit);
  EXPECT_THAT(count_->text().toStdString(),
              HasSubstr("more than " + TilesText(kOfflineTileLimit).toStdString()));
  EXPECT_FALSE(SaveOffered());
}

TEST_F(SaveOfflineMapDlgTest, ClosingWhileSavingStopsAndKeepsTheTilesSavedSoFar) {
  OfflineMapRequest request = Request();
  // Shown zoom 10 gives the range 10 to 13, so the save covers every tile of the source.
  request.currentZoom = 10;  // 10 to 13: the whole test map
  const auto dialog = Open(request);
  const std::int64_t total = dialog->TileCount();
  save_->click();
  ASSERT_TRUE(dialog->Saving());
  // One turn of the event loop at a time: a map file answers at once, so a save of a few
  // hundred tiles ends within a few turns.
  const QDeadlineTimer deadline(20000);
  // Unbounded processEvents turns until the first tile is reported. The save is not allowed to run
  // to its end.
  while (progress_->value() == 0 && dialog->Saving() && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
  }
  ASSERT_GT(progress_->value(), 0);
  // If the save finished first, there is nothing to stop and the test cannot proceed.
  ASSERT_TRUE(dialog->Saving()) << "the save ended before it could be stopped";

  // Close stops the save at once, rejects the dialog, and leaves the tiles written so far in the
  // file.
  close_->click();
  EXPECT_FALSE(dialog->Saving());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_THAT(status_->text().toStdString(), HasSubstr("Cancelled after saving"));
  const std::int64_t kept = StoredTileCount(folder_ / "saved.mbtiles");
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, total);
}

// On a handheld's screen the dialog fits, and Save and Close stay in sight under the form.
TEST_F(SaveOfflineMapDlgTest, FitsASmallScreenWithItsButtonsInSight) {
  // Two handheld screens, one wide and low and one tall and narrow.
  for (const QSize screen : {QSize(480, 272), QSize(360, 720)}) {
    SCOPED_TRACE(screen.width());
    OfflineMapRequest request = Request();
    request.route = {{47.35, 8.60}, {47.45, 8.80}};
    // A long name widens the area combo's corridor entry.
    request.routeName = "A rather long route name for a small screen";
    const auto dialog = Open(request);
    const QSize least = dialog->minimumSizeHint();
    EXPECT_LE(least.width(), screen.width());
    EXPECT_LE(least.height(), screen.height());
    // Shrinks the dialog to the screen only where it is larger.
    dialog->resize(dialog->size().boundedTo(screen));
    dialog->show();
    ASSERT_LE(dialog->width(), screen.width());
    ASSERT_LE(dialog->height(), screen.height());
    for (QPushButton* button : {save_, close_}) {
      // The button's rectangle in dialog coordinates must lie wholly inside the dialog.
      const QRect shown(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
      EXPECT_TRUE(dialog->rect().contains(shown)) << button->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace orv::ui
