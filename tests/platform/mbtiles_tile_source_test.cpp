/*
 * Tests MbtilesTileSource, the reader of MBTiles SQLite files. Fixtures are built with
 * MbtilesWriter, and with raw SQLite calls (ExecSql, RawTileRows) for layouts the writer does not
 * make and for looking at stored rows directly. The tests cover the XYZ to TMS row flip, tiles
 * served through a view, metadata parsing with fallbacks taken from the tiles, refusal messages,
 * reading without touching the file, a tile size bound, a lookup time limit, concurrent lookups,
 * the synchronous Request, and the writer's commit and no-overwrite rules. Each test works in its
 * own fresh folder.
 */
#include "platform/mbtiles_tile_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/mbtiles_writer.h"
#include "platform/system_error.h"
#include "platform/tile_source.h"
#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace std::string_literals;

// The length is given explicitly so all eight signature bytes are kept. The reader recognises a
// tile's format from these leading bytes.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Tile bytes that carry a PNG signature and name their tile; the reader never
// decodes them.
std::string PngTile(const TileKey& key) {
  // Each tile gets distinct bytes, so a lookup that returns the wrong tile fails the comparison;
  // for example, {3, 2, 1} gives the signature followed by "tile 3/2/1".
  return kPngSignature + "tile " + std::to_string(key.z) + "/" + std::to_string(key.x) + "/" +
         std::to_string(key.y);
}

// Runs SQL on a database outside the code under test.
void ExecSql(const fs::path& path, const std::string& sql) {
  // The database is opened with CREATE so the helper can make a new file. The ASSERT inside this
  // void helper only returns from the helper itself.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // SQLite's own error text is shown, and sqlite3_free on a null pointer does nothing.
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// The rows of the tiles table, as (zoom_level, tile_column, tile_row) → data.
std::map<std::vector<long long>, std::string> RawTileRows(const fs::path& path) {
  std::map<std::vector<long long>, std::string> rows;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles", -1,
                     &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // sqlite3_column_blob gives null for a zero-length blob, and that case is mapped to an empty
    // string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, 3));
    rows[{sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
          sqlite3_column_int64(stmt, 2)}] =
        data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt, 3))) : "";
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// Lists the folder's entries so tests can compare before and after and catch any side files.
std::set<fs::path> Listing(const fs::path& folder) {
  return {fs::directory_iterator(folder), fs::directory_iterator()};
}

class MbtilesTileSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::FreshTestFolder("orv-mbtiles"); }
  void TearDown() override { fs::remove_all(folder_); }

  // A map written with the writer: the metadata given and each tile.
  fs::path WriteMap(const std::string& name, const std::map<std::string, std::string>& metadata,
                    const std::map<std::vector<int>, std::string>& tiles) {
    const fs::path path = folder_ / name;
    MbtilesWriter::CreateResult created = MbtilesWriter::Create(path.string());
    EXPECT_TRUE(created.writer) << created.error;
    if (!created.writer) return path;
    MbtilesWriter& writer = *created.writer;
    for (const auto& [key, value] : metadata) {
      EXPECT_TRUE(writer.SetMetadata(key, value)) << writer.LastError();
    }
    for (const auto& [key, bytes] : tiles) {
      EXPECT_TRUE(writer.PutTile({key[0], key[1], key[2]}, bytes)) << writer.LastError();
    }
    // Nothing written reaches the file until Commit, as the writer test at the end shows.
    EXPECT_TRUE(writer.Commit()) << writer.LastError();
    return path;
  }

  // Builds a map with tiles at zoom 0 and zoom 3, plus name and format metadata.
  fs::path WriteDefaultMap(const std::string& name = "map.mbtiles") {
    std::map<std::vector<int>, std::string> tiles;
    for (const TileKey key : {TileKey{0, 0, 0}, TileKey{3, 2, 1}, TileKey{3, 5, 7}}) {
      tiles[{key.z, key.x, key.y}] = PngTile(key);
    }
    return WriteMap(name, {{"name", "Test"}, {"format", "png"}}, tiles);
  }

  // Success requires both a source and an empty error string.
  static std::unique_ptr<MbtilesTileSource> OpenOrFail(
      const fs::path& path, const MbtilesTileSource::Options& options = {}) {
    MbtilesTileSource::OpenResult opened = MbtilesTileSource::Open(path.string(), options);
    EXPECT_TRUE(opened.source) << opened.error;
    EXPECT_EQ(opened.error, "");
    return std::move(opened.source);
  }

  fs::path folder_;
};

TEST_F(MbtilesTileSourceTest, FindsXyzTilesInTmsRows) {
  const fs::path path = WriteDefaultMap();

  // The writer flips rows: XYZ (3, 2, 1) lies in TMS row 2^3 - 1 - 1 = 6.
  const auto rows = RawTileRows(path);
  EXPECT_EQ(rows.at({3, 2, 6}), PngTile({3, 2, 1}));
  EXPECT_EQ(rows.at({3, 5, 0}), PngTile({3, 5, 7}));
  EXPECT_EQ(rows.at({0, 0, 0}), PngTile({0, 0, 0}));
  EXPECT_EQ(rows.size(), 3u);

  auto source = OpenOrFail(path);
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->AnswersAtOnce());
  struct Case {
    TileKey key;
    TileStatus status;
  };
  // {3, 5, 0} is where {3, 5, 7} is stored, so finding it would mean the row was not flipped. At
  // zoom 3 the columns run 0 to 7, so x = 8 lies outside the grid. Negative keys and zoom 31 must
  // also come back missing, not as errors.
  const Case cases[] = {
      {{3, 2, 1}, TileStatus::kFound},    // stored in row 6
      {{3, 5, 7}, TileStatus::kFound},    // stored in row 0
      {{0, 0, 0}, TileStatus::kFound},    // the single tile of zoom 0
      {{3, 2, 6}, TileStatus::kMissing},  // the unflipped row holds nothing
      {{3, 5, 0}, TileStatus::kMissing},  {{4, 2, 1}, TileStatus::kMissing},  // another zoom
      {{3, 8, 1}, TileStatus::kMissing},                                      // outside the grid
      {{3, 2, -1}, TileStatus::kMissing}, {{-1, 0, 0}, TileStatus::kMissing},
      {{31, 0, 0}, TileStatus::kMissing},
  };
  for (const Case& c : cases) {
    const TileResult result = source->Lookup(c.key);
    SCOPED_TRACE(PngTile(c.key));
    EXPECT_EQ(result.status, c.status);
    // A missing tile is not an error, so the error stays empty in every case.
    EXPECT_EQ(result.error, "");
    if (c.status == TileStatus::kFound) {
      EXPECT_EQ(result.bytes, PngTile(c.key));
      EXPECT_EQ(result.format, "png");
    } else {
      EXPECT_EQ(result.bytes, "");
    }
  }
}

TEST_F(MbtilesTileSourceTest, ReadsTilesThroughATilesView) {
  // The deduplicating layout: tiles name images by id, a view joins them.
  const fs::path path = folder_ / "view.mbtiles";
  // Both map rows name the one 'sea' image. TMS row 6 at zoom 3 flips to XYZ y = 2^3 - 1 - 6 = 1,
  // so two XYZ keys share the same bytes.
  ExecSql(path,
          "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
          "tile_id TEXT);"
          "CREATE TABLE images (tile_id TEXT, tile_data BLOB);"
          "CREATE TABLE metadata (name TEXT, value TEXT);"
          "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS "
          "tile_column, map.tile_row AS tile_row, images.tile_data AS tile_data FROM map JOIN "
          "images ON images.tile_id = map.tile_id;"
          "INSERT INTO metadata VALUES ('format', 'png'), ('minzoom', '3'), ('maxzoom', '3');"
          "INSERT INTO images VALUES ('sea', x'89504E470D0A1A0A736561');"
          "INSERT INTO map VALUES (3, 2, 6, 'sea'), (3, 3, 6, 'sea');");
  auto source = OpenOrFail(path);
  ASSERT_TRUE(source);
  for (const TileKey key : {TileKey{3, 2, 1}, TileKey{3, 3, 1}}) {
    const TileResult result = source->Lookup(key);
    EXPECT_EQ(result.status, TileStatus::kFound) << key.x;
    EXPECT_EQ(result.bytes, kPngSignature + "sea");
  }
  // XYZ {3, 2, 6} flips to TMS row 1, which holds no row.
  EXPECT_EQ(source->Lookup({3, 2, 6}).status, TileStatus::kMissing);
}

TEST_F(MbtilesTileSourceTest, ReadsItsMetadata) {
  const std::string attribution =
      "<a href=\"https://example.org/copyright\">&copy; Example contributors</a>";
  // The bounds string has uneven spacing and is read in the order west, south, east, north. The
  // description entry is ignored.
  const fs::path path = WriteMap("meta.mbtiles",
                                 {{"name", "Alps & Jura"},
                                  {"attribution", attribution},
                                  {"format", "jpg"},
                                  {"minzoom", "4"},
                                  {"maxzoom", "12"},
                                  {"bounds", "5.9, 45.8,10.5,47.8"},
                                  {"description", "not used"}},
                                 {{{4, 8, 5}, "raw bytes"}});
  auto source = OpenOrFail(path);
  ASSERT_TRUE(source);
  const TileSourceInfo& info = source->Info();
  EXPECT_EQ(info.name, "Alps & Jura");
  EXPECT_EQ(info.attribution, attribution);  // kept as it is; the view strips the tags
  EXPECT_EQ(info.format, "jpg");
  EXPECT_EQ(info.minZoom, 4);
  EXPECT_EQ(info.maxZoom, 12);
  ASSERT_TRUE(info.bounds);
  EXPECT_DOUBLE_EQ(info.bounds->west, 5.9);
  EXPECT_DOUBLE_EQ(info.bounds->south, 45.8);
  EXPECT_DOUBLE_EQ(info.bounds->east, 10.5);
  EXPECT_DOUBLE_EQ(info.bounds->north, 47.8);

  // Bytes without a known signature take the map's format.
  const TileResult tile = source->Lookup({4, 8, 5});
  EXPECT_EQ(tile.status, TileStatus::kFound);
  EXPECT_EQ(tile.format, "jpg");
}

// Each map holds a png tile at zoom 2, a jpeg at zoom 5 and a webp at zoom 4. Whenever the
// metadata zooms are absent, not whole numbers, or have min above max, the tiles supply 2 and 5.
// Bounds are kept only with four numbers and south not above north; west above east is accepted,
// as it is for bounds across the antimeridian.
TEST_F(MbtilesTileSourceTest, FillsGapsInItsMetadataFromTheTiles) {
  const std::string jpeg = "\xff\xd8\xff\xe0 jpeg";
  const std::string webp = "RIFF\x10\0\0\0WEBPVP8 "s;
  struct Case {
    const char* label;
    std::map<std::string, std::string> metadata;
    std::string expectedFormat;
    int expectedMinZoom;
    int expectedMaxZoom;
    bool expectBounds;
  };
  const Case cases[] = {
      {"spelled as a media type",
       {{"format", "image/webp"}, {"minzoom", "2"}, {"maxzoom", "5"}},
       "webp",
       2,
       5,
       false},
      {"spelled long",
       {{"format", "JPEG"}, {"minzoom", "2"}, {"maxzoom", "5"}},
       "jpg",
       2,
       5,
       false},
      {"no format: the first tile tells", {{"minzoom", "2"}, {"maxzoom", "5"}}, "png", 2, 5, false},
      {"no zooms: the tiles tell", {{"format", "png"}}, "png", 2, 5, false},
      {"zooms that are no numbers",
       {{"format", "png"}, {"minzoom", "two"}, {"maxzoom", "5.5"}},
       "png",
       2,
       5,
       false},
      {"zooms the wrong way round",
       {{"format", "png"}, {"minzoom", "9"}, {"maxzoom", "3"}},
       "png",
       2,
       5,
       false},
      {"bounds with three numbers",
       {{"format", "png"}, {"minzoom", "2"}, {"maxzoom", "5"}, {"bounds", "1,2,3"}},
       "png",
       2,
       5,
       false},
      {"bounds south of north",
       {{"format", "png"}, {"minzoom", "2"}, {"maxzoom", "5"}, {"bounds", "1,50,3,40"}},
       "png",
       2,
       5,
       false},
      {"bounds across the antimeridian",
       {{"format", "png"}, {"minzoom", "2"}, {"maxzoom", "5"}, {"bounds", "170,-20,-170,-10"}},
       "png",
       2,
       5,
       true},
  };
  // The index gives each case its own file, since the writer refuses a file that already exists.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path path =
        WriteMap("gaps" + std::to_string(index++) + ".mbtiles", c.metadata,
                 {{{2, 1, 1}, PngTile({2, 1, 1})}, {{5, 0, 0}, jpeg}, {{4, 0, 0}, webp}});
    auto source = OpenOrFail(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Info().format, c.expectedFormat);
    EXPECT_EQ(source->Info().minZoom, c.expectedMinZoom);
    EXPECT_EQ(source->Info().maxZoom, c.expectedMaxZoom);
    EXPECT_EQ(source->Info().bounds.has_value(), c.expectBounds);
    // Each tile's own signature names its format, whatever the metadata says.
    EXPECT_EQ(source->Lookup({2, 1, 1}).format, "png");
    EXPECT_EQ(source->Lookup({5, 0, 0}).format, "jpg");
    EXPECT_EQ(source->Lookup({4, 0, 0}).format, "webp");
  }
}

TEST_F(MbtilesTileSourceTest, RefusesWhatIsNoMapWithAClearReason) {
  std::string randomBytes(8192, '\0');
  // The fixed seed makes the 8192 bytes of noise the same on every run.
  std::mt19937 random(7);
  for (char& c : randomBytes) c = static_cast<char>(random());
  std::ofstream(folder_ / "damaged.mbtiles", std::ios::binary) << randomBytes;
  ExecSql(folder_ / "no-tiles.mbtiles", "CREATE TABLE metadata (name TEXT, value TEXT)");
  ExecSql(folder_ / "no-metadata.mbtiles",
          "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
          "tile_data BLOB)");
  ExecSql(folder_ / "odd-columns.mbtiles",
          "CREATE TABLE metadata (name TEXT, value TEXT);"
          "CREATE TABLE tiles (z INTEGER, x INTEGER, y INTEGER, tile_data BLOB)");
  std::ofstream(folder_ / "empty.mbtiles");
  fs::create_directory(folder_ / "folder.mbtiles");
  // A layout that is otherwise valid is still refused when its format is pbf.
  WriteMap("vector.mbtiles", {{"format", "pbf"}}, {});

  // The system's words for errno follow the user's locale.
  const std::string noSuchFile = SystemErrorMessage(ENOENT).value();
  struct Case {
    const char* file;
    std::string reason;
  };
  const Case cases[] = {
      {"missing.mbtiles", noSuchFile},
      {"damaged.mbtiles", "is not an MBTiles file: file is not a database"},
      {"no-tiles.mbtiles", "is not an MBTiles file: it has no tiles table"},
      {"no-metadata.mbtiles", "is not an MBTiles file: it has no metadata table"},
      {"odd-columns.mbtiles", "no such column: zoom_level"},
      {"empty.mbtiles", "is not an MBTiles file: it has no tiles table"},
      {"folder.mbtiles", "it is not a file"},
      {"vector.mbtiles", "holds vector tiles (pbf)"},
  };
  for (const Case& c : cases) {
    const fs::path path = folder_ / c.file;
    // The contents before opening are recorded so the test can show that a refused open leaves the
    // file as it was.
    const std::string before = test::ReadWholeFile(path);
    const MbtilesTileSource::OpenResult opened = MbtilesTileSource::Open(path.string());
    EXPECT_FALSE(opened.source) << c.file;
    EXPECT_THAT(opened.error, HasSubstr(c.reason));
    // Each message also quotes the path it refers to.
    EXPECT_THAT(opened.error, HasSubstr("\"" + path.string() + "\""));
    EXPECT_EQ(test::ReadWholeFile(path), before) << c.file;
  }
  // Refusing never creates the file it was asked for.
  EXPECT_FALSE(fs::exists(folder_ / "missing.mbtiles"));
}

TEST_F(MbtilesTileSourceTest, ReadingLeavesTheFileAndItsFolderAsTheyWere) {
  struct Case {
    const char* label;
    const char* journalMode;
  };
  // Both journal modes are covered, because each leaves its own side files if a connection writes.
  for (const Case c : {Case{"rollback journal", "DELETE"}, Case{"write-ahead log", "WAL"}}) {
    SCOPED_TRACE(c.label);
    const fs::path path = WriteDefaultMap(std::string(c.journalMode) + ".mbtiles");
    // Closing the last connection folds the log back and removes it.
    ExecSql(path, std::string("PRAGMA journal_mode = ") + c.journalMode);
    // Setting the modification time back an hour makes any write by the reader show up as a
    // changed time.
    const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, earlier);
    const std::string bytes = test::ReadWholeFile(path);
    const std::set<fs::path> before = Listing(folder_);

    {
      auto source = OpenOrFail(path);
      ASSERT_TRUE(source);
      EXPECT_EQ(source->Lookup({3, 2, 1}).status, TileStatus::kFound);
      // One found lookup and one missing lookup run real queries while the folder listing is
      // checked.
      EXPECT_EQ(source->Lookup({3, 2, 2}).status, TileStatus::kMissing);
      const std::set<fs::path> during = Listing(folder_);
      EXPECT_EQ(during, before);
    }
    const std::set<fs::path> after = Listing(folder_);
    EXPECT_EQ(after, before);  // no -journal, -wal or -shm beside it
    EXPECT_EQ(test::ReadWholeFile(path), bytes);
    EXPECT_EQ(fs::last_write_time(path), earlier);
  }
}

TEST_F(MbtilesTileSourceTest, RefusesATileLargerThanTheBound) {
  // The bound is 4 MiB, which is 4194304 bytes. The tile one byte larger, 4194305, is refused with
  // an error naming both sizes and the tile.
  const std::size_t bound = MbtilesTileSource::Options{}.maxTileBytes;
  EXPECT_EQ(bound, 4u * 1024 * 1024);
  const fs::path path = WriteMap("large.mbtiles", {{"format", "png"}},
                                 {{{1, 0, 0}, std::string(bound, 'a')},
                                  {{1, 1, 0}, std::string(bound + 1, 'b')},
                                  {{1, 1, 1}, ""}});
  auto source = OpenOrFail(path);
  ASSERT_TRUE(source);

  const TileResult atBound = source->Lookup({1, 0, 0});
  EXPECT_EQ(atBound.status, TileStatus::kFound);
  EXPECT_EQ(atBound.bytes.size(), bound);

  const TileResult over = source->Lookup({1, 1, 0});
  EXPECT_EQ(over.status, TileStatus::kError);
  EXPECT_EQ(over.bytes, "");
  EXPECT_THAT(over.error, HasSubstr("Tile 1/1/0"));
  EXPECT_THAT(over.error, HasSubstr("is 4194305 bytes, more than the 4194304"));

  // An empty tile is no tile to draw.
  EXPECT_EQ(source->Lookup({1, 1, 1}).status, TileStatus::kMissing);

  // A smaller bound applies the same way; the connection is still usable.
  MbtilesTileSource::Options small;
  small.maxTileBytes = 1000;
  // A second source opened on the same file with a bound of 1000 refuses the 4194304-byte tile.
  // The empty tile is still reported as missing, not as an error.
  auto strict = OpenOrFail(path, small);
  ASSERT_TRUE(strict);
  EXPECT_EQ(strict->Lookup({1, 0, 0}).status, TileStatus::kError);
  EXPECT_EQ(strict->Lookup({1, 1, 1}).status, TileStatus::kMissing);
}

TEST_F(MbtilesTileSourceTest, GivesUpOnALookupThatNeverEnds) {
  // A tiles view over an endless recursive query.
  const fs::path path = folder_ / "endless.mbtiles";
  // The recursive query counts forever, and WHERE i < 0 never matches, so the view yields no row
  // and the query never finishes on its own.
  ExecSql(path,
          "CREATE TABLE metadata (name TEXT, value TEXT);"
          "INSERT INTO metadata VALUES ('format', 'png'), ('minzoom', '0'), ('maxzoom', '3');"
          "CREATE VIEW tiles AS WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n) "
          "SELECT 0 AS zoom_level, 0 AS tile_column, 0 AS tile_row, x'00' AS tile_data "
          "FROM n WHERE i < 0");
  MbtilesTileSource::Options options;
  options.lookupTimeLimit = std::chrono::milliseconds(50);
  auto source = OpenOrFail(path, options);
  ASSERT_TRUE(source);
  // Trying twice shows that the source still answers after a timeout and applies the limit again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const TileResult result = source->Lookup({0, 0, 0});
    EXPECT_EQ(result.status, TileStatus::kError);
    EXPECT_THAT(result.error, HasSubstr("Cannot read tile 0/0/0"));
    EXPECT_THAT(result.error, HasSubstr("took too long"));
  }
}

TEST_F(MbtilesTileSourceTest, AnswersFromSeveralThreads) {
  std::map<std::vector<int>, std::string> tiles;
  for (int x = 0; x < 16; ++x) {
    for (int y = 0; y < 16; ++y) tiles[{4, x, y}] = PngTile({4, x, y});
  }
  auto source = OpenOrFail(WriteMap("shared.mbtiles", {{"format", "png"}}, tiles));
  ASSERT_TRUE(source);

  // Each thread counts mismatches in its own slot, so the threads never share a counter.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Four threads make 20 rounds of 32 lookups each, 2560 in all across the 256 tiles. The (i * 7
    // + t) % 16 column spreads the keys so the threads overlap.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 32; ++i) {
          const TileKey key{4, (i * 7 + t) % 16, (i + round) % 16};
          const TileResult result = source->Lookup(key);
          if (result.status != TileStatus::kFound || result.bytes != PngTile(key)) ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(MbtilesTileSourceTest, RequestAnswersBeforeItReturns) {
  auto source = OpenOrFail(WriteDefaultMap());
  ASSERT_TRUE(source);
  NoTileSource none;
  std::vector<std::pair<TileKey, TileResult>> answers;
  const auto record = [&](const TileKey& key, TileResult result) {
    answers.emplace_back(key, std::move(result));
  };

  source->Request({3, 2, 1}, record);
  // The callback has already run by the time Request returns.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].first, (TileKey{3, 2, 1}));
  EXPECT_EQ(answers[0].second.bytes, PngTile({3, 2, 1}));

  // The empty map answers everything with "no tile", at once.
  EXPECT_TRUE(none.AnswersAtOnce());
  EXPECT_EQ(none.Lookup({3, 2, 1}).status, TileStatus::kMissing);
  none.Request({0, 0, 0}, record);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].first, (TileKey{0, 0, 0}));
  EXPECT_EQ(answers[1].second.status, TileStatus::kMissing);
  EXPECT_EQ(none.Info().attribution, "");
}

TEST_F(MbtilesTileSourceTest, WriterNeverOverwritesAndKeepsOnlyWhatWasCommitted) {
  const fs::path path = WriteDefaultMap();
  const std::string bytes = test::ReadWholeFile(path);
  const MbtilesWriter::CreateResult again = MbtilesWriter::Create(path.string());
  EXPECT_FALSE(again.writer);
  // Create refuses a path that exists, with the system's EEXIST text, and leaves the file's bytes
  // unchanged.
  EXPECT_THAT(again.error, HasSubstr(SystemErrorMessage(EEXIST).value()));
  EXPECT_EQ(test::ReadWholeFile(path), bytes);

  const fs::path batch = folder_ / "batch.mbtiles";
  {
    MbtilesWriter::CreateResult created = MbtilesWriter::Create(batch.string());
    ASSERT_TRUE(created.writer) << created.error;
    MbtilesWriter& writer = *created.writer;
    EXPECT_TRUE(writer.SetMetadata("format", "png"));
    EXPECT_TRUE(writer.PutTile({2, 1, 1}, "first"));
    EXPECT_TRUE(writer.PutTile({2, 1, 1}, "second"));  // replaces
    EXPECT_TRUE(writer.Commit());
    // Writing after Commit succeeds, but that tile is lost because no second Commit follows before
    // the writer is destroyed.
    EXPECT_TRUE(writer.PutTile({2, 2, 2}, "never committed"));
    // At zoom 2 the columns run 0 to 3, so column 4 is refused.
    EXPECT_FALSE(writer.PutTile({2, 4, 0}, "outside"));
    EXPECT_THAT(writer.LastError(), HasSubstr("outside the tile grid"));
  }
  auto source = OpenOrFail(batch);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Lookup({2, 1, 1}).bytes, "second");
  EXPECT_EQ(source->Lookup({2, 2, 2}).status, TileStatus::kMissing);
  // A single stored row confirms that the second PutTile for the same key replaced the first.
  EXPECT_EQ(RawTileRows(batch).size(), 1u);
}

}  // namespace
}  // namespace orv
