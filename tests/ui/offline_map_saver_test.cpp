/*
 * Tests OfflineMapSaver, which asks a TileSource for each tile of a job, writes the answers into
 * an MBTiles file and reports through its progress and finished signals. FakeServer answers every
 * Request later from the event loop, WaitUntil pumps that loop until a condition holds, Record
 * captures the signals into an Outcome, and StoredRows reads the tiles table directly with sqlite.
 * The cases cover a normal save with south-counted rows, refusals that must leave nothing behind,
 * cancelling midway, a source that keeps failing, the generated demo relief map, and copying a map
 * file whose source answers at once.
 */
#include "ui/qt_platform/offline_map_saver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/map_projection.h"
#include "app/map_tile_plan.h"
#include "platform/mbtiles_tile_source.h"
#include "platform/tile_source.h"
#include "test_folder.h"
#include "ui/qt_platform/demo_map.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// PngTile puts these eight bytes in front of every found tile; the garbage answers lack them, and
// the first test expects those tiles to be left out of the file.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The bytes name their own key, so a stored tile can be matched to the key it was saved under; key
// {3,5,1} gives the signature followed by "tile 3/5/1".
std::string PngTile(const TileKey& key) {
  return kPngSignature + "tile " + std::to_string(key.z) + "/" + std::to_string(key.x) + "/" +
         std::to_string(key.y);
}

using KeyTuple = std::tuple<int, int, int>;

// std::tuple gives the ordering std::set needs and compares directly with the rows StoredRows
// returns.
KeyTuple AsTuple(const TileKey& key) {
  return {key.z, key.x, key.y};
}

// A tile server stand-in: answers each request a moment later from the event loop, as a
// fetching source does. Tiles not listed otherwise are found with bytes that name them.
class FakeServer final : public TileSource {
 public:
  // Keys listed here get a default-constructed TileResult, which the first test expects the saver
  // to count as not at the source.
  std::set<KeyTuple> missing;
  std::set<KeyTuple> garbage;  // found, but the bytes are an error page
  // When set, every request fails with this text, whatever missing and garbage hold.
  std::optional<std::string> failAll;
  int delayMs = 1;

  // requests counts every Request call; outstanding rises on each call and falls when its answer
  // is delivered, and mostOutstanding keeps the peak of outstanding.
  int requests = 0;
  int outstanding = 0;
  int mostOutstanding = 0;

  const TileSourceInfo& Info() const override { return info_; }
  // Returning false makes the saver wait for Request callbacks; Lookup is never expected to carry
  // tiles here.
  bool AnswersAtOnce() const override { return false; }
  TileResult Lookup(const TileKey&) override { return {}; }

  // The result is decided now but handed over only from the timer, so Start returns before any
  // answer and before any signal.
  void Request(const TileKey& key, TileCallback done) override {
    ++requests;
    mostOutstanding = std::max(mostOutstanding, ++outstanding);
    TileResult result;
    if (failAll) {
      result.status = TileStatus::kError;
      result.error = *failAll;
    } else if (garbage.contains(AsTuple(key))) {
      result.status = TileStatus::kFound;
      result.bytes = "<html>Too many requests</html>";
      result.format = "png";
    } else if (!missing.contains(AsTuple(key))) {
      result.status = TileStatus::kFound;
      result.bytes = PngTile(key);
      result.format = "png";
    }
    QTimer::singleShot(delayMs, &context_, [this, key, done, result] {
      --outstanding;
      done(key, result);
    });
  }

 private:
  TileSourceInfo info_;
  QObject context_;  // pending answers die with the server
};

// Processes events in slices of at most 10 ms until done holds or the deadline passes; the last
// check is returned so a condition met during the final slice still counts.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
  const QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// What a saver reported.
struct Outcome {
  // One (done, total) pair per progress signal, in the order emitted.
  std::vector<std::pair<qint64, qint64>> progress;
  // Counted rather than flagged so tests can check that finished comes exactly once.
  int finishedCount = 0;
  bool ok = false;
  QString message;
};

// The lambdas hold outcome by reference, so outcome must stay alive for as long as the saver can
// emit.
void Record(OfflineMapSaver& saver, Outcome& outcome) {
  QObject::connect(&saver, &OfflineMapSaver::progress, [&outcome](qint64 done, qint64 total) {
    outcome.progress.emplace_back(done, total);
  });
  QObject::connect(&saver, &OfflineMapSaver::finished, [&outcome](bool ok, const QString& text) {
    ++outcome.finishedCount;
    outcome.ok = ok;
    outcome.message = text;
  });
}

// (zoom_level, tile_column, tile_row) of every stored tile, straight from the database.
std::set<KeyTuple> StoredRows(const fs::path& path) {
  std::set<KeyTuple> rows;
  sqlite3* db = nullptr;
  // Read-only, so reading never changes the file under test; if the open fails the set stays
  // empty.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT zoom_level, tile_column, tile_row FROM tiles", -1, &stmt,
                       nullptr);
    // If prepare failed, stmt is still null and the loop never runs.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      rows.insert(
          {sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 2)});
    }
    sqlite3_finalize(stmt);
  }
  // sqlite3_close is called even after a failed open, because sqlite can hand back a handle that
  // still needs releasing.
  sqlite3_close(db);
  return rows;
}

// Formats with the default locale, and the tests expect the saver's messages to contain counts
// formatted the same way.
QString Text(std::int64_t number) {
  return QLocale().toString(static_cast<qlonglong>(number));
}

class OfflineMapSaverTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder, and TearDown deletes it with everything saved into it.
  void SetUp() override { folder_ = test::FreshTestFolder("orv-offline-map"); }
  void TearDown() override { fs::remove_all(folder_); }

  // The job is valid as built: bounds set and bulk download allowed, so in the refusal cases only
  // the field each case changes decides the outcome.
  OfflineMapSaver::Job JobFor(std::vector<TileKey> tiles, const std::string& name) const {
    OfflineMapSaver::Job job;
    job.tiles = std::move(tiles);
    job.targetPath = QString::fromStdString((folder_ / name).string());
    job.info.name = "Test server";
    job.info.attribution = "Test attribution";
    job.info.format = "png";
    job.info.bounds = TileBounds{8.5, 47.3, 8.6, 47.4};
    job.bulkDownloadAllowed = true;
    return job;
  }

  fs::path folder_;
};

// Eight tiles: one missing and one garbage leave six saved and two reported as not at the source,
// while all eight are still requested and counted in progress.
TEST_F(OfflineMapSaverTest, SavesFoundTilesInTmsRowsAndCountsTheRest) {
  FakeServer server;
  const std::vector<TileKey> tiles = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {2, 1, 2},
                                      {3, 5, 1}, {3, 5, 2}, {3, 6, 2}, {4, 9, 3}};
  server.missing = {{2, 1, 2}};
  server.garbage = {{3, 5, 2}};
  OfflineMapSaver saver(server);
  Outcome outcome;
  Record(saver, outcome);
  OfflineMapSaver::Job job = JobFor(tiles, "saved.mbtiles");
  const std::string path = job.targetPath.toStdString();
  QString error;
  ASSERT_TRUE(saver.Start(job, &error)) << error.toStdString();
  EXPECT_TRUE(outcome.progress.empty()) << "signals come from the event loop";
  ASSERT_TRUE(WaitUntil([&] { return outcome.finishedCount > 0; }));

  EXPECT_TRUE(outcome.ok);
  EXPECT_THAT(outcome.message.toStdString(), HasSubstr("Saved 6 tiles to " + path));
  EXPECT_THAT(outcome.message.toStdString(), HasSubstr("2 tiles were not at the source"));
  EXPECT_EQ(server.requests, 8);
  // A peak equal to kMaxOutstanding shows the saver keeps that many requests in flight at once.
  EXPECT_EQ(server.mostOutstanding, OfflineMapSaver::kMaxOutstanding);
  ASSERT_EQ(outcome.progress.size(), tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(outcome.progress[i], std::make_pair(qint64(i + 1), qint64(tiles.size())));
  }

  // Rows counted from the south: row 2^z - 1 - y.
  EXPECT_EQ(
      StoredRows(path),
      (std::set<KeyTuple>{{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {3, 5, 6}, {3, 6, 5}, {4, 9, 12}}));
  // Reading back through MbtilesTileSource undoes the row flip: tile 4/9/3, stored at row 2^4 - 1
  // - 3 = 12, is found again under key 4/9/3.
  MbtilesTileSource::OpenResult opened = MbtilesTileSource::Open(path);
  ASSERT_NE(opened.source, nullptr) << opened.error;
  const TileSourceInfo& info = opened.source->Info();
  EXPECT_EQ(info.name, "Test server");
  EXPECT_EQ(info.attribution, "Test attribution");
  EXPECT_EQ(info.format, "png");
  // Minimum and maximum zoom follow from the tiles actually stored, zoom 0 through zoom 4.
  EXPECT_EQ(info.minZoom, 0);
  EXPECT_EQ(info.maxZoom, 4);
  ASSERT_TRUE(info.bounds.has_value());
  EXPECT_DOUBLE_EQ(info.bounds->west, 8.5);
  EXPECT_DOUBLE_EQ(info.bounds->north, 47.4);
  for (const TileKey& key : tiles) {
    SCOPED_TRACE(PngTile(key));
    const TileResult result = opened.source->Lookup(key);
    if (server.missing.contains(AsTuple(key)) || server.garbage.contains(AsTuple(key))) {
      EXPECT_EQ(result.status, TileStatus::kMissing);
    } else {
      EXPECT_EQ(result.status, TileStatus::kFound);
      EXPECT_EQ(result.bytes, PngTile(key));
    }
  }
}

// Each case breaks one part of a valid job; Start must fail at once with an error that names the
// reason, send no request, emit no finished signal and create no file.
TEST_F(OfflineMapSaverTest, RefusesWithoutCreatingAnything) {
  const fs::path existing = folder_ / "existing.mbtiles";
  // The case that targets this path must leave its contents untouched, which is checked after the
  // loop.
  std::ofstream(existing) << "someone's map";
  const std::vector<TileKey> tiles = TilesForBox({47.0, 8.0, 47.5, 8.7}, 8, 9);
  const auto size = static_cast<std::int64_t>(tiles.size());
  ASSERT_GT(size, 2);
  struct Case {
    const char* legend;
    std::function<void(OfflineMapSaver::Job&)> change;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"over the limit",
       [&](OfflineMapSaver::Job& job) { job.tileLimit = size - 1; },
       {Text(size).toStdString() + " tiles", "limit of " + Text(size - 1).toStdString(),
        "fewer zoom levels", "smaller area"}},
      {"a source that forbids it",
       [](OfflineMapSaver::Job& job) { job.bulkDownloadAllowed = false; },
       {"do not allow"}},
      {"an existing file",
       [&](OfflineMapSaver::Job& job) { job.targetPath = QString::fromStdString(existing); },
       {existing.string()}},
      {"nothing to save", [](OfflineMapSaver::Job& job) { job.tiles.clear(); }, {"no tiles"}},
      {"a tile off the grid",
       [](OfflineMapSaver::Job& job) {
         // At zoom 2 the grid has 2^2 = 4 columns, numbered 0 to 3, so column 4 is off the grid.
         job.tiles.push_back({2, 4, 0});
       },
       {"2/4/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    FakeServer server;
    OfflineMapSaver saver(server);
    Outcome outcome;
    Record(saver, outcome);
    OfflineMapSaver::Job job = JobFor(tiles, "refused.mbtiles");
    c.change(job);
    QString error;
    EXPECT_FALSE(saver.Start(job, &error));
    for (const std::string& part : c.says) EXPECT_THAT(error.toStdString(), HasSubstr(part));
    EXPECT_FALSE(saver.IsRunning());
    // Lets any queued signal or timer run, so a late request or finished signal would be caught by
    // the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 0);
    EXPECT_EQ(outcome.finishedCount, 0);
    EXPECT_FALSE(fs::exists(folder_ / "refused.mbtiles"));
  }
  EXPECT_EQ(test::ReadWholeFile(existing), "someone's map");
  // The message is also built directly, and its count must appear in locale formatting.
  EXPECT_THAT(OfflineMapSaver::TooManyTilesMessage(23456, 10000).toStdString(),
              HasSubstr(Text(23456).toStdString()));
}

// Cancelling after 250 tiles must keep exactly those 250 in the file and report the cancel once,
// with answers still in flight ignored.
TEST_F(OfflineMapSaverTest, CancelKeepsWhatWasSavedAndIgnoresLateAnswers) {
  FakeServer server;
  // Zooms 10 to 12 over this box give more than 300 tiles, so the cancel at 250 comes before the
  // job could finish.
  std::vector<TileKey> tiles = TilesForBox({47.0, 6.0, 48.0, 10.0}, 10, 12);
  ASSERT_GT(tiles.size(), 300u);
  OfflineMapSaver saver(server);
  Outcome outcome;
  Record(saver, outcome);
  OfflineMapSaver::Job job = JobFor(tiles, "cancelled.mbtiles");
  const fs::path path = job.targetPath.toStdString();
  std::size_t committed_midway = 0;
  // Connected after Record, so Record's handler, connected first, has already logged each pair
  // when this one runs.
  QObject::connect(&saver, &OfflineMapSaver::progress, [&](qint64 done, qint64) {
    // Another reader sees the tiles of each finished batch.
    if (done == OfflineMapSaver::kCommitEvery + 30) committed_midway = StoredRows(path).size();
    // Cancel is called from inside a progress handler, in the middle of the saver's own signal.
    if (done == 250) saver.Cancel();
  });
  QString error;
  ASSERT_TRUE(saver.Start(job, &error)) << error.toStdString();
  ASSERT_TRUE(WaitUntil([&] { return outcome.finishedCount > 0; }));
  // The answers still under way arrive and change nothing.
  WaitUntil([&] { return server.outstanding == 0; });
  QCoreApplication::processEvents();

  EXPECT_EQ(committed_midway, static_cast<std::size_t>(OfflineMapSaver::kCommitEvery));
  EXPECT_FALSE(outcome.ok);
  EXPECT_THAT(outcome.message.toStdString(),
              HasSubstr("Cancelled after saving 250 of " + Text(tiles.size()).toStdString()));
  EXPECT_EQ(outcome.finishedCount, 1);
  EXPECT_EQ(outcome.progress.back().first, 250);
  // Requests may exceed the 250 saved tiles only by the ones that were already in flight when
  // cancelled.
  EXPECT_LE(server.requests, 250 + OfflineMapSaver::kMaxOutstanding);
  EXPECT_FALSE(saver.IsRunning());

  // The saved tiles are expected to be the first 250 of the job in order, each with its row
  // counted from the south.
  std::set<KeyTuple> expected;
  for (std::size_t i = 0; i < 250; ++i) {
    expected.insert({tiles[i].z, tiles[i].x, TmsRow(tiles[i].y, tiles[i].z)});
  }
  EXPECT_EQ(StoredRows(path), expected);
}

// With every answer failing, the saver must stop after kMaxFailuresInARow failures plus at most
// the requests already in flight, and report the source's error text.
TEST_F(OfflineMapSaverTest, StopsWhenTheSourceKeepsFailing) {
  FakeServer server;
  server.failAll = "connection refused";
  OfflineMapSaver saver(server);
  Outcome outcome;
  Record(saver, outcome);
  OfflineMapSaver::Job job = JobFor(TilesForBox({47.0, 6.0, 48.0, 10.0}, 10, 10), "down.mbtiles");
  QString error;
  ASSERT_TRUE(saver.Start(job, &error));
  ASSERT_TRUE(WaitUntil([&] { return outcome.finishedCount > 0; }));
  EXPECT_FALSE(outcome.ok);
  EXPECT_THAT(outcome.message.toStdString(), HasSubstr("connection refused"));
  EXPECT_LE(server.requests,
            OfflineMapSaver::kMaxFailuresInARow + OfflineMapSaver::kMaxOutstanding);
  // A map without tiles is not left behind.
  EXPECT_FALSE(fs::exists(job.targetPath.toStdString()));
}

// A town-sized demo map, drawn once for the tests below.
constexpr GeoBox kTown{47.36, 8.50, 47.40, 8.58};

// Returns a null image when the tile is absent or not PNG, so one isNull check covers both cases.
QImage TileImage(MbtilesTileSource& source, const TileKey& key) {
  const TileResult result = source.Lookup(key);
  if (result.status != TileStatus::kFound || result.format != "png") return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(result.bytes.data()),
                          static_cast<int>(result.bytes.size()), "PNG");
}

// qGray reduces a pixel to a weighted grey level from 0 to 255.
int Grey(QRgb pixel) {
  return qGray(pixel);
}

TEST_F(OfflineMapSaverTest, DemoMapIsAReliefWithoutSeams) {
  const fs::path path = folder_ / "demo.mbtiles";
  QString error;
  ASSERT_TRUE(MakeDemoMap(QString::fromStdString(path.string()), kTown, 10, 15, &error))
      << error.toStdString();
  MbtilesTileSource::OpenResult opened = MbtilesTileSource::Open(path);
  ASSERT_NE(opened.source, nullptr) << opened.error;
  MbtilesTileSource& source = *opened.source;
  EXPECT_EQ(source.Info().name, "Demo relief");
  EXPECT_EQ(source.Info().attribution, "Demo map drawn by Orvelle");
  EXPECT_EQ(source.Info().format, "png");
  EXPECT_EQ(source.Info().minZoom, 10);
  EXPECT_EQ(source.Info().maxZoom, 15);
  ASSERT_TRUE(source.Info().bounds.has_value());
  EXPECT_DOUBLE_EQ(source.Info().bounds->south, kTown.south);
  EXPECT_DOUBLE_EQ(source.Info().bounds->east, kTown.east);
  // The count must match CountTilesForBox over zooms 10 to 15, so every tile in the box is stored.
  EXPECT_EQ(static_cast<std::int64_t>(StoredRows(path).size()), CountTilesForBox(kTown, 10, 15));

  const TileXY centre = TileAt({47.38, 8.54}, 15);
  const QImage image = TileImage(source, {15, centre.x, centre.y});
  ASSERT_EQ(image.size(), QSize(256, 256));
  int darkest = 255;
  int lightest = 0;
  // Sampling every third pixel is enough to find the range of grey levels.
  for (int y = 0; y < 256; y += 3) {
    for (int x = 0; x < 256; x += 3) {
      darkest = std::min(darkest, Grey(image.pixel(x, y)));
      lightest = std::max(lightest, Grey(image.pixel(x, y)));
    }
  }
  EXPECT_GT(lightest - darkest, 20) << "a relief, not a flat colour";
  // Latitude 47.30 lies south of kTown's southern edge at 47.36, so this tile must not be stored.
  const TileXY outside = TileAt({47.30, 8.54}, 15);
  EXPECT_EQ(source.Lookup({15, outside.x, outside.y}).status, TileStatus::kMissing);

  // Across a tile edge the relief runs on: the pixels either side differ about as little as
  // neighbours inside a tile do, far less than pixels of unrelated places would.
  const auto median_step = [](const QImage& first, int first_line, const QImage& second,
                              int second_line, bool columns) {
    std::vector<int> steps;
    for (int i = 0; i < 256; ++i) {
      const QRgb a = columns ? first.pixel(first_line, i) : first.pixel(i, first_line);
      const QRgb b = columns ? second.pixel(second_line, i) : second.pixel(i, second_line);
      steps.push_back(std::abs(Grey(a) - Grey(b)));
    }
    // nth_element only has to place the 129th smallest difference at index 128; the rest stay
    // unsorted.
    std::nth_element(steps.begin(), steps.begin() + 128, steps.end());
    return steps[128];
  };
  for (const int z : {14, 15}) {
    SCOPED_TRACE(z);
    // The north-west corner tile of the box; the assertion below requires its east and south
    // neighbours to exist as well.
    const TileXY tile = TileAt({kTown.north, kTown.west}, z);
    const QImage here = TileImage(source, {z, tile.x, tile.y});
    const QImage east = TileImage(source, {z, tile.x + 1, tile.y});
    const QImage south = TileImage(source, {z, tile.x, tile.y + 1});
    ASSERT_FALSE(here.isNull() || east.isNull() || south.isNull());
    // The relief is sampled in 4-pixel blocks: the edge may step as much as the steepest
    // step between blocks inside the tile, no more.
    const auto steepest_inside = [&](bool columns) {
      int steepest = 0;
      for (int line = 4; line < 256; line += 4) {
        steepest = std::max(steepest, median_step(here, line - 1, here, line, columns));
      }
      return steepest;
    };
    // The right column of this tile against the left column of its east neighbour, allowing one
    // grey level above the steepest step inside the tile.
    EXPECT_LE(median_step(here, 255, east, 0, true), steepest_inside(true) + 1);
    EXPECT_LE(median_step(here, 255, south, 0, false), steepest_inside(false) + 1);
    // A tile drawn for the wrong row or column would not join its neighbour.
    EXPECT_GT(median_step(here, 255, east, 128, true), median_step(here, 255, east, 0, true) + 4);
  }

  // The file now exists, so a second run on the same path must fail and name the path.
  EXPECT_FALSE(MakeDemoMap(QString::fromStdString(path.string()), kTown, 10, 15, &error));
  EXPECT_THAT(error.toStdString(), HasSubstr(path.string()));
  // Going up to zoom 19 is refused as too large, and no file is created.
  EXPECT_FALSE(MakeDemoMap(QString::fromStdString((folder_ / "big.mbtiles").string()), kTown, 10,
                           19, &error));
  EXPECT_THAT(error.toStdString(), HasSubstr("smaller area"));
  EXPECT_FALSE(fs::exists(folder_ / "big.mbtiles"));
}

// A source that answers at once (a map file) is copied whole, tile for tile.
TEST_F(OfflineMapSaverTest, CopiesAMapFileTileForTile) {
  const fs::path demo = folder_ / "demo.mbtiles";
  QString error;
  ASSERT_TRUE(MakeDemoMap(QString::fromStdString(demo.string()), kTown, 12, 14, &error))
      << error.toStdString();
  MbtilesTileSource::OpenResult opened = MbtilesTileSource::Open(demo);
  ASSERT_NE(opened.source, nullptr) << opened.error;
  // The saver reads from the demo file itself rather than from a server.
  OfflineMapSaver saver(*opened.source);
  Outcome outcome;
  Record(saver, outcome);
  OfflineMapSaver::Job job = JobFor(TilesForBox(kTown, 12, 14), "copy.mbtiles");
  // The source's own metadata is copied into the job, so the copy must carry the demo's name.
  job.info = opened.source->Info();
  ASSERT_TRUE(saver.Start(job, &error)) << error.toStdString();
  ASSERT_TRUE(WaitUntil([&] { return outcome.finishedCount > 0; }));
  EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();

  MbtilesTileSource::OpenResult copy = MbtilesTileSource::Open(job.targetPath.toStdString());
  ASSERT_NE(copy.source, nullptr) << copy.error;
  EXPECT_EQ(copy.source->Info().name, "Demo relief");
  for (const TileKey& key : job.tiles) {
    EXPECT_EQ(copy.source->Lookup(key).bytes, opened.source->Lookup(key).bytes);
  }
  // The two files must hold exactly the same set of tile positions.
  EXPECT_EQ(StoredRows(job.targetPath.toStdString()), StoredRows(demo));
}

}  // namespace
}  // namespace orv::ui
