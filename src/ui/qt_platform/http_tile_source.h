#pragma once

#include <QMetaObject>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/tile_source.h"

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace orv::ui {

// Tiles from a tile server, kept in a disk cache that honours the server's Cache-Control,
// Expires and ETag (a stale tile is asked for again conditionally); a tile the server says
// nothing about is kept a week. At most two requests are on their way at a time (the
// sub-domains of a template are one server); the rest wait, the newest first, as the view
// asks for what is on screen now. When the server is out of reach, the cache answers with
// what it holds, however old, and Offline() says so until the server answers again. A tile
// the server lacks, or sends as no image, is not asked for again while the source lives.
//
// Lives on the thread that makes it: that thread's event loop fetches, and callbacks come
// there.
class HttpTileSource final : public TileSource {
 public:
  struct Config {
    // http(s) address with {z}, {x} and {y}; {s} takes one of `subdomains` per tile.
    std::string urlTemplate;
    std::string subdomains = "abc";
    std::string name;
    std::string attribution;  // drawn on the map, as tile licences require
    int minZoom = 0;
    int maxZoom = 19;
    std::string cacheFolder;  // empty: DefaultCacheFolder()
    std::int64_t cacheBytes = std::int64_t{500} * 1024 * 1024;
    std::string userAgent;  // empty: DefaultUserAgent()
    int timeoutMs = 15000;  // a reply that makes no progress this long fails
  };

  static constexpr int kMaxInFlight = 2;
  static constexpr int kKeepDaysWhenUnstated = 7;

  // Empty when `urlTemplate` can serve as a tile address; otherwise why not, for the user.
  static std::string CheckTemplate(std::string_view urlTemplate,
                                   std::string_view subdomains = "abc");
  // The address of one tile: {s} is subdomains[(x + y) mod n], the same for a tile each time.
  static std::string TileUrl(std::string_view urlTemplate, std::string_view subdomains,
                             const TileKey& key);
  static std::string DefaultCacheFolder();
  // The program's name and version, as tile servers ask of their users.
  static std::string DefaultUserAgent();

  // A template CheckTemplate refuses leaves a source that answers every tile with its reason.
  explicit HttpTileSource(Config config);
  ~HttpTileSource() override;
  HttpTileSource(const HttpTileSource&) = delete;
  HttpTileSource& operator=(const HttpTileSource&) = delete;

  const TileSourceInfo& Info() const override { return info_; }
  bool AnswersAtOnce() const override { return false; }
  // What the disk cache holds (perhaps stale: Request checks with the server), or what this
  // source learnt has failed; never the network.
  TileResult Lookup(const TileKey& key) override;
  // Answers later, or at once for a tile outside the zooms or known to have failed.
  // Requests for a tile already on its way share its answer.
  void Request(const TileKey& key, TileCallback done) override;
  void CancelPending() override;
  bool Offline() const override { return offline_; }

  // Called with the new state whenever Offline() changes.
  void SetOnOfflineChanged(std::function<void(bool)> callback) {
    onOfflineChanged_ = std::move(callback);
  }

 private:
  using Key = std::tuple<int, int, int>;
  struct Pending {
    QUrl url;
    std::vector<TileCallback> callbacks;
    QNetworkReply* reply = nullptr;  // null while waiting for its turn
    QMetaObject::Connection finished;
    bool mayReachServer = false;  // the cache could not answer alone when it started
  };

  void StartWaiting();
  void Start(const Key& key, Pending& pending);
  void Finish(const Key& key, QNetworkReply* reply);
  TileResult Answer(const Key& key, QNetworkReply& reply, const Pending& pending);
  TileResult FromCache(const QUrl& url) const;
  void KeepUnstatedTile(const QUrl& url);
  TileResult Remember(const Key& key, TileResult result);
  void SetOffline(bool offline);
  QUrl UrlOf(const TileKey& key) const;

  const Config config_;
  const std::string templateError_;
  TileSourceInfo info_;
  std::unique_ptr<QNetworkAccessManager> manager_;
  QNetworkDiskCache* cache_ = nullptr;  // owned by manager_
  std::map<Key, Pending> pending_;
  std::vector<Key> waiting_;  // back: asked for last, started first
  int inFlight_ = 0;
  std::map<Key, TileResult> failed_;
  bool offline_ = false;
  std::function<void(bool)> onOfflineChanged_;
};

}  // namespace orv::ui
