/*
 * Exercises HttpTileSource against a loopback TileServer, with each source's disk cache placed in
 * a fresh folder that TearDown deletes. Answers come back asynchronously through a callback into a
 * shared Answers map. Tests spin the Qt event loop with qWaitFor until the expected count appears,
 * then process events once more so that any extra answer also shows up. The server records every
 * request it served, with its path, headers and status. Tests therefore check both what the source
 * answered and what it sent on the wire: cache expiry, conditional requests, queueing, sharing,
 * cancelling and offline changes.
 */
#include "ui/qt_platform/http_tile_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "test_folder.h"
#include "ui/tile_server_support.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using test::TilePath;
using test::TileServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Upper bound for waiting on one answer; the test that waits for twenty tiles triples it.
constexpr int kWaitMs = 10000;

// Tile label for failure messages; for example, key {3, 5, 2} gives "3/5/2".
std::string Name(const TileKey& key) {
  return std::to_string(key.z) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y);
}

// The PNG bytes the test server serves for the key, as a std::string so they compare directly with
// TileResult::bytes.
std::string Png(const TileKey& key) {
  return test::TilePng(key.z, key.x, key.y).toStdString();
}

// The request path the server records for a key, used to count or locate the requests for one
// tile.
QByteArray PathOf(const TileKey& key) {
  return TilePath(key.z, key.x, key.y);
}

// Every answer Request gave, by tile; shared, as a callback may outlive the test's scope.
using Answers = std::map<std::tuple<int, int, int>, std::vector<TileResult>>;

// The lambda captures the shared_ptr by value, so the map stays alive for callbacks that fire
// after the caller's scope ends. A key answered twice shows up as two vector entries rather than
// being lost.
TileSource::TileCallback Collect(const std::shared_ptr<Answers>& answers) {
  return [answers](const TileKey& key, TileResult result) {
    (*answers)[{key.z, key.x, key.y}].push_back(std::move(result));
  };
}

// Counts answers, not distinct tiles: three answers for one key count as three.
std::size_t Total(const Answers& answers) {
  std::size_t total = 0;
  for (const auto& [key, results] : answers) total += results.size();
  return total;
}

class HttpTileSourceTest : public ::testing::Test {
 protected:
  // The server member is built before SetUp runs, so its listening state is only checked here; a
  // failed bind aborts the test.
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-http-tiles");
    ASSERT_TRUE(server_.IsListening());
  }
  // Removes every cache folder a test wrote, including those of extra servers created inside the
  // test.
  void TearDown() override { fs::remove_all(folder_); }

  // Tests that make several sources pass distinct cache names, so no source picks up another's
  // disk cache.
  HttpTileSource::Config ConfigFor(const TileServer& server, const std::string& cache = "cache") {
    HttpTileSource::Config config;
    config.urlTemplate = server.UrlTemplate();
    config.name = "Loopback";
    config.cacheFolder = (folder_ / cache).string();
    return config;
  }

  // Asks for one tile and waits for its one answer.
  static TileResult Fetch(HttpTileSource& source, const TileKey& key) {
    auto answers = std::make_shared<Answers>();
    source.Request(key, Collect(answers));
    // Pumping the event loop is what delivers network replies; without it no callback would ever
    // run.
    const bool answered = QTest::qWaitFor([&] { return Total(*answers) > 0; }, kWaitMs);
    EXPECT_TRUE(answered) << "no answer for " << Name(key);
    // On timeout, returns a made-up error so the caller's status checks fail with a readable
    // message.
    if (!answered) return TileResult{TileStatus::kError, {}, {}, "no answer"};
    // One more event-loop pass, so that a duplicate callback for the same key lands before the
    // count below.
    QCoreApplication::processEvents();  // a second answer would show now
    // operator[] inserts an empty vector when the only answer was for another key; the empty()
    // branch below reports that case.
    const std::vector<TileResult>& results = (*answers)[{key.z, key.x, key.y}];
    EXPECT_EQ(results.size(), 1u) << "answers for " << Name(key);
    return results.empty() ? TileResult{TileStatus::kError, {}, {}, "answer for another tile"}
                           : results.front();
  }

  // The cache's record of a tile, read the way the next run reads it.
  QNetworkCacheMetaData CachedMeta(const HttpTileSource::Config& config, const TileKey& key) {
    // A separate disk cache over the same directory sees only what was written to disk,
    // independent of the source's in-memory state.
    QNetworkDiskCache cache;
    cache.setCacheDirectory(QString::fromStdString(config.cacheFolder));
    // Entries are keyed by the full tile URL, so it is rebuilt with the same TileUrl call.
    return cache.metaData(QUrl(QString::fromStdString(
        HttpTileSource::TileUrl(config.urlTemplate, config.subdomains, key))));
  }

  // Per-test folder holding every cache folder the test creates.
  fs::path folder_;
  // Shared loopback server; tests that need other settings from the start make their own.
  TileServer server_;
};

TEST_F(HttpTileSourceTest, FetchesTheTileOfItsKeyAndNamesTheProgram) {
  const QString version = QCoreApplication::applicationVersion();
  // The version is restored before any fetch, yet the User-Agent checked below carries 1.2.3, so
  // the source takes it at construction.
  QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
  HttpTileSource source(ConfigFor(server_));
  QCoreApplication::setApplicationVersion(version);
  const TileKey key{3, 5, 2};

  // Lookup only reads the disk: nothing there yet, and the server hears nothing.
  EXPECT_EQ(source.Lookup(key).status, TileStatus::kMissing);
  // Lookup must not touch the network.
  EXPECT_TRUE(server_.Requests().empty());

  const TileResult result = Fetch(source, key);
  ASSERT_EQ(result.status, TileStatus::kFound) << result.error;
  EXPECT_EQ(result.format, "png");
  EXPECT_EQ(result.bytes, Png(key));
  const QImage image = QImage::fromData(QByteArray::fromStdString(result.bytes));
  // Checks that the bytes decode to the image drawn for this very key, not merely to some PNG.
  EXPECT_EQ(image.pixel(8, 8), test::TileColour(3, 5, 2).rgb());
  EXPECT_FALSE(source.Offline());

  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].path, PathOf(key));
  EXPECT_THAT(server_.Requests()[0].Header("User-Agent").toStdString(),
              StartsWith("Orvelle/1.2.3 ("));

  const TileResult kept = source.Lookup(key);
  EXPECT_EQ(kept.status, TileStatus::kFound);
  EXPECT_EQ(kept.bytes, result.bytes);
}

TEST_F(HttpTileSourceTest, KeepsTilesAsLongAsTheServerSaysOrAWeekWhenItSaysNothing) {
  struct Case {
    QByteArray cacheControl;
    qint64 freshSeconds;
  };
  // An empty Cache-Control expects a week, 7 * 24 * 3600 = 604800 seconds; "max-age=600" expects
  // 600.
  const Case cases[] = {{"", 7 * 24 * 3600}, {"max-age=600", 600}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("Cache-Control: " + c.cacheControl.toStdString());
    // Cache-Control is set per server, so each case needs its own server. Each case also gets its
    // own folder (cache0, cache1), so the second case cannot hit the first case's entry.
    TileServer server;
    server.SetCacheControl(c.cacheControl);
    const HttpTileSource::Config config = ConfigFor(server, "cache" + std::to_string(index++));
    HttpTileSource source(config);
    const TileKey key{4, 1, 1};
    ASSERT_EQ(Fetch(source, key).status, TileStatus::kFound);

    const QNetworkCacheMetaData meta = CachedMeta(config, key);
    ASSERT_TRUE(meta.isValid());
    // Allows 60 seconds of slack between storing the entry and reading its expiry.
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(meta.expirationDate()), c.freshSeconds, 60);
    // Fresh, so the next request is answered without the server.
    EXPECT_EQ(Fetch(source, key).status, TileStatus::kFound);
    // A count still at 1 shows that the second Fetch was served from the cache.
    EXPECT_EQ(server.CountOf(PathOf(key)), 1);
  }
}

TEST_F(HttpTileSourceTest, AsksConditionallyForAStaleTile) {
  server_.SetEtags(true);
  // ETags plus no-cache make the stored tile stale at once, so the second Fetch must revalidate.
  server_.SetCacheControl("no-cache");
  HttpTileSource source(ConfigFor(server_));
  const TileKey key{5, 10, 12};

  const TileResult first = Fetch(source, key);
  ASSERT_EQ(first.status, TileStatus::kFound) << first.error;
  const TileResult second = Fetch(source, key);
  ASSERT_EQ(second.status, TileStatus::kFound) << second.error;
  EXPECT_EQ(second.bytes, first.bytes);

  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_TRUE(server_.Requests()[0].Header("If-None-Match").isEmpty());
  // The tag from the first answer is sent back; the server replies 304, and the cached bytes are
  // still returned.
  EXPECT_EQ(server_.Requests()[1].Header("If-None-Match"), "\"5-10-12\"");
  EXPECT_EQ(server_.Requests()[1].status, 304);
  // A 304 reply counts as the server being reachable.
  EXPECT_FALSE(source.Offline());
}

TEST(HttpTileSourceAddress, FillsThePlaceholders) {
  const std::string shards = "https://{s}.tile.example.org/{z}/{x}/{y}.png";
  struct Case {
    std::string urlTemplate;
    std::string subdomains;
    TileKey key;
    std::string url;
  };
  // The expected letters fit (x + y) mod 3 over "abc": 0+0 → a, 1+3=4 → b, 3+2=5 → c. At z 30, x+y
  // = 2^31-2, which is still below the int maximum and gives a. The last case has no {s} and puts
  // {y} before {x}.
  const Case cases[] = {
      {shards, "abc", {1, 0, 0}, "https://a.tile.example.org/1/0/0.png"},
      {shards, "abc", {2, 1, 3}, "https://b.tile.example.org/2/1/3.png"},
      {shards, "abc", {2, 3, 2}, "https://c.tile.example.org/2/3/2.png"},
      {shards,
       "abc",
       {30, (1 << 30) - 1, (1 << 30) - 1},
       "https://a.tile.example.org/30/1073741823/1073741823.png"},
      {"http://tiles.example.org/{z}/{y}/{x}.jpg?key=k",
       "",
       {7, 20, 30},
       "http://tiles.example.org/7/30/20.jpg?key=k"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HttpTileSource::TileUrl(c.urlTemplate, c.subdomains, c.key), c.url) << Name(c.key);
  }
}

TEST(HttpTileSourceAddress, RefusesTemplatesThatCannotNameATile) {
  // Accepted examples include an uppercase scheme, an IP with a port, an @2x suffix and a query.
  for (const char* good :
       {"https://{s}.tile.example.org/{z}/{x}/{y}.png", "http://127.0.0.1:8080/{z}/{x}/{y}.png",
        "HTTPS://example.org/t/{z}/{x}/{y}@2x.webp?key=abc"}) {
    // An empty string means accepted; with one argument the default subdomains apply.
    EXPECT_EQ(HttpTileSource::CheckTemplate(good), "") << good;
  }

  struct Case {
    std::string urlTemplate;
    std::string subdomains;
    std::string why;
  };
  // Each reason is matched only as a substring, so the wording around it may change.
  const Case cases[] = {
      {"", "abc", "No tile server address"},
      {"ftp://example.org/{z}/{x}/{y}.png", "abc", "http:// or https://"},
      {"file:///tmp/{z}/{x}/{y}.png", "abc", "http:// or https://"},
      {"example.org/{z}/{x}/{y}.png", "abc", "http:// or https://"},
      {"https://example.org/{z}/{x}.png", "abc", "lacks {y}"},
      {"https://example.org/{z}/{x}/{y}.png?key={apikey}", "abc", "{apikey}"},
      {"https://example.org/{z}/{x}/{y.png", "abc", "{ without its }"},
      {"https://{s}.example.org/{z}/{x}/{y}.png", "", "{s}"},
      {"https:///{z}/{x}/{y}.png", "abc", "not valid"},
      {"https://exa mple.org/{z}/{x}/{y}.png", "abc", "not valid"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(HttpTileSource::CheckTemplate(c.urlTemplate, c.subdomains), HasSubstr(c.why))
        << c.urlTemplate;
  }

  // A source made with one anyway answers with the reason and asks no server.
  HttpTileSource::Config config;
  config.urlTemplate = "ftp://example.org/{z}/{x}/{y}.png";
  // This is a plain TEST without the fixture folder, so it uses its own temp folder and removes it
  // at the end.
  config.cacheFolder = (fs::temp_directory_path() / "orv-http-tiles-refused").string();
  HttpTileSource source(config);
  auto answers = std::make_shared<Answers>();
  source.Request({1, 0, 0}, Collect(answers));
  // Checked without waiting: a refused template is answered inside Request itself.
  ASSERT_EQ(Total(*answers), 1u);
  const TileResult& result = (*answers)[{1, 0, 0}].front();
  EXPECT_EQ(result.status, TileStatus::kError);
  EXPECT_THAT(result.error, HasSubstr("http:// or https://"));
  fs::remove_all(config.cacheFolder);
}

TEST_F(HttpTileSourceTest, KeepsAtMostTwoRequestsOnTheirWayAndServesTheNewestFirst) {
  // The 100 ms delay keeps requests in flight long enough for the rest to queue behind them.
  server_.SetDelay(100);
  HttpTileSource source(ConfigFor(server_));
  auto answers = std::make_shared<Answers>();
  constexpr int kTiles = 20;
  for (int x = 0; x < kTiles; ++x) source.Request({5, x, 7}, Collect(answers));
  // Twenty tiles served at a limited concurrency need longer than a single wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Total(*answers) >= kTiles; }, 3 * kWaitMs));
  QCoreApplication::processEvents();

  // Equality shows the limit is both reached and never exceeded; the connection count shows no
  // extra sockets are opened.
  EXPECT_EQ(server_.MaxInFlight(), HttpTileSource::kMaxInFlight);
  EXPECT_LE(server_.MaxConnections(), HttpTileSource::kMaxInFlight);
  EXPECT_EQ(server_.Requests().size(), static_cast<std::size_t>(kTiles));
  for (int x = 0; x < kTiles; ++x) {
    const std::vector<TileResult>& results = (*answers)[{5, x, 7}];
    ASSERT_EQ(results.size(), 1u) << "tile 5/" << x << "/7";
    EXPECT_EQ(results[0].bytes, Png({5, x, 7})) << "tile 5/" << x << "/7";
  }

  // The first two went out at once; of those that waited, the last asked for went first.
  auto position = [&](const TileKey& key) {
    const auto& requests = server_.Requests();
    // Index of the first request for the key, or the list size if it was never served.
    return std::find_if(requests.begin(), requests.end(),
                        [&](const test::ServedRequest& r) { return r.path == PathOf(key); }) -
           requests.begin();
  };
  // The last key requested (x = 19) reached the server before x = 2, which is the first one that
  // had to queue when two are in flight.
  EXPECT_LT(position({5, kTiles - 1, 7}), position({5, 2, 7}));
}

TEST_F(HttpTileSourceTest, RequestsForOneTileShareOneFetch) {
  // The delay keeps the first fetch open while the repeat requests arrive.
  server_.SetDelay(50);
  HttpTileSource source(ConfigFor(server_));
  auto answers = std::make_shared<Answers>();
  const TileKey twice{6, 1, 2};
  const TileKey other{6, 1, 3};
  source.Request(twice, Collect(answers));
  source.Request(other, Collect(answers));
  source.Request(twice, Collect(answers));
  source.Request(twice, Collect(answers));
  // Four callbacks in all: three for twice and one for other.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Total(*answers) >= 4; }, kWaitMs));
  QCoreApplication::processEvents();

  const std::vector<TileResult>& shared = (*answers)[{6, 1, 2}];
  ASSERT_EQ(shared.size(), 3u);
  for (const TileResult& result : shared) EXPECT_EQ(result.bytes, Png(twice));
  EXPECT_EQ(server_.CountOf(PathOf(twice)), 1);
  EXPECT_EQ(server_.CountOf(PathOf(other)), 1);
}

TEST_F(HttpTileSourceTest, AnswersFromTheCacheWhileTheServerIsOutOfReach) {
  // Stale at once, so every request asks the server.
  server_.SetEtags(true);
  server_.SetCacheControl("no-cache");
  const TileKey cached{7, 60, 40};
  const TileKey uncached{7, 61, 40};
  {
    // This source fills the disk cache and is destroyed before the server stops, so the second
    // source finds the tile only on disk.
    HttpTileSource first(ConfigFor(server_));
    ASSERT_EQ(Fetch(first, cached).status, TileStatus::kFound);
  }
  server_.Stop();

  std::vector<bool> changes;
  HttpTileSource second(ConfigFor(server_));
  // Records every offline transition in order.
  second.SetOnOfflineChanged([&changes](bool offline) { changes.push_back(offline); });
  // Lookup reads the disk even for a stale entry and makes no network call, so the source does not
  // turn offline.
  EXPECT_EQ(second.Lookup(cached).bytes, Png(cached));
  EXPECT_FALSE(second.Offline());

  // Revalidation fails, so the stale copy is served and the source turns offline.
  const TileResult stale = Fetch(second, cached);
  ASSERT_EQ(stale.status, TileStatus::kFound) << stale.error;
  EXPECT_EQ(stale.bytes, Png(cached));
  EXPECT_TRUE(second.Offline());
  // Without a cached copy, the failure reaches the caller as an error with a message.
  const TileResult none = Fetch(second, uncached);
  EXPECT_EQ(none.status, TileStatus::kError);
  EXPECT_FALSE(none.error.empty());

  // The server is back: its next answer ends the offline state, and the tile that failed
  // while it was away is asked for again.
  ASSERT_TRUE(server_.Resume());
  EXPECT_EQ(Fetch(second, uncached).status, TileStatus::kFound);
  EXPECT_FALSE(second.Offline());
  // One change each way: the second failure, while already offline, does not report true again.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(HttpTileSourceTest, RemembersTilesTheServerLacksOrSpoils) {
  const TileKey lacking{8, 1, 1};
  const TileKey spoilt{8, 1, 2};
  server_.SetNotFound(PathOf(lacking));
  // lacking gets a 404 reply; spoilt gets bytes that do not decode as an image.
  server_.SetGarbage(PathOf(spoilt));
  const HttpTileSource::Config config = ConfigFor(server_);
  HttpTileSource source(config);

  struct Case {
    TileKey key;
    TileStatus status;
    std::string why;
  };
  // HasSubstr("") always matches, so the 404 case checks only its status.
  const Case cases[] = {{lacking, TileStatus::kMissing, ""},
                        {spoilt, TileStatus::kError, "not an image"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.key));
    const TileResult first = Fetch(source, c.key);
    EXPECT_EQ(first.status, c.status);
    EXPECT_THAT(first.error, HasSubstr(c.why));
    // The second Fetch, the Lookup and a server count of 1 together show the outcome is remembered
    // rather than fetched again.
    EXPECT_EQ(Fetch(source, c.key).status, c.status);
    EXPECT_EQ(source.Lookup(c.key).status, c.status);
    EXPECT_EQ(server_.CountOf(PathOf(c.key)), 1);
  }
  // The spoilt bytes are not kept for a later run to take for a tile.
  EXPECT_FALSE(CachedMeta(config, spoilt).isValid());
}

TEST_F(HttpTileSourceTest, CancelledRequestsAndAnEndedSourceCallNothing) {
  // The 200 ms delay keeps the first requests outstanding when CancelPending runs.
  server_.SetDelay(200);
  auto answers = std::make_shared<Answers>();
  {
    HttpTileSource source(ConfigFor(server_));
    for (int x = 0; x < 5; ++x) source.Request({9, x, 0}, Collect(answers));
    source.CancelPending();
    // Longer than the delay, so replies to requests that were already sent would have arrived by
    // now.
    QTest::qWait(500);
    EXPECT_EQ(Total(*answers), 0u);
    // Those that were waiting never went out.
    EXPECT_LE(server_.Requests().size(), 2u);

    // The source serves on after a cancel.
    EXPECT_EQ(Fetch(source, {9, 0, 1}).status, TileStatus::kFound);
    // Left pending when the source is destroyed; its callback must never run.
    source.Request({9, 0, 2}, Collect(answers));
  }
  // Longer than the delay, so a late reply would have shown by now.
  QTest::qWait(400);
  EXPECT_EQ(Total(*answers), 0u);
}

TEST_F(HttpTileSourceTest, GivesUpOnAServerThatDoesNotAnswer) {
  // The 5000 ms delay far exceeds the 300 ms timeout set below.
  server_.SetDelay(5000);
  HttpTileSource::Config config = ConfigFor(server_);
  config.timeoutMs = 300;
  HttpTileSource source(config);
  QElapsedTimer clock;
  clock.start();
  const TileResult result = Fetch(source, {10, 3, 3});
  EXPECT_EQ(result.status, TileStatus::kError);
  // Well under the server delay, so the timeout ended the wait, not the server.
  EXPECT_LT(clock.elapsed(), 3000);
  // A timeout counts as the server being out of reach.
  EXPECT_TRUE(source.Offline());
}

}  // namespace
}  // namespace orv::ui
