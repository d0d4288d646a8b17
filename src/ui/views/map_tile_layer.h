#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "app/map_view_state.h"
#include "platform/tile_source.h"

class QPainter;
class QTransform;

namespace orv::ui {

// The map tiles under the track: decoded tiles kept in memory up to a bound (the least
// recently drawn go first), asked of the source when missing and drawn when they arrive.
// A tile the source lacks or that does not decode leaves its square blank and is not
// asked for again while this source is kept; one that failed for a passing reason (the
// server out of reach) is asked for again after a while. It never waits for the network: a fetching
// source answers later and `onArrived` repaints; meanwhile a coarser tile already at hand
// is magnified into the square.
class MapTileLayer {
 public:
  static constexpr std::int64_t kDefaultMemoryBytes = std::int64_t{64} * 1024 * 1024;
  // A paint decodes local tiles for at most this long; the rest come on the next paint.
  static constexpr int kDecodeBudgetMs = 40;
  // How long a tile that failed for a passing reason waits before it is asked for again.
  static constexpr int kRetryAfterMs = 30000;

  MapTileLayer();
  ~MapTileLayer();
  MapTileLayer(const MapTileLayer&) = delete;
  MapTileLayer& operator=(const MapTileLayer&) = delete;

  // Null for no map. Forgets every tile of the previous source.
  void SetSource(std::shared_ptr<TileSource> source);
  bool HasSource() const { return source_ != nullptr; }
  const TileSource* Source() const { return source_.get(); }
  // Called (on the source's thread) when tiles asked for have arrived.
  void SetOnArrived(std::function<void()> onArrived) { onArrived_ = std::move(onArrived); }
  void SetMemoryLimit(std::int64_t bytes) { memoryLimit_ = bytes; }

  // The integer zoom whose tiles suit the view's scale, within the source's zooms.
  int TileZoomFor(const MapViewState& state) const;

  // Draws the tiles of the view. `mapToScreen` maps the view's own pixels (origin at its
  // top-left corner, `view` in size) to the painter's; at night the tiles are dimmed
  // toward `nightShade`.
  void Draw(QPainter& painter, const MapViewState& state, const ViewSize& view,
            const QTransform& mapToScreen, bool night, const QColor& nightShade);

  // The source's attribution as plain text (HTML stripped), empty without a source.
  QString Attribution() const;
  // Whether the source answers only from its cache now (no network).
  bool Offline() const;

  std::int64_t MemoryBytes() const { return memoryBytes_; }
  // Tiles asked of the source since it was set (tests count requests with it).
  int RequestCount() const { return requests_; }

 private:
  struct KeyHash {
    std::size_t operator()(const TileKey& key) const {
      return (static_cast<std::size_t>(key.z) << 58) ^ (static_cast<std::size_t>(key.x) << 29) ^
             static_cast<std::size_t>(key.y);
    }
  };
  struct Entry {
    QImage image;
    std::list<TileKey>::iterator age;
  };

  // The decoded tile when at hand; asks for it otherwise (local sources within the
  // paint's budget).
  const QImage* Tile(const TileKey& key, bool mayDecodeNow);
  // A coarser tile at hand covering `key`, and the part of it that does.
  const QImage* Ancestor(const TileKey& key, QRectF* part);
  void Take(const TileKey& key, const TileResult& result);
  void Keep(const TileKey& key, QImage image);
  void Touch(Entry& entry);
  void TrimMemory();

  std::shared_ptr<TileSource> source_;
  // Callbacks of requests made for an earlier source find this gone and do nothing.
  std::shared_ptr<int> generation_;
  std::function<void()> onArrived_;
  std::unordered_map<TileKey, Entry, KeyHash> tiles_;
  std::list<TileKey> ages_;  // front: most recently drawn
  std::unordered_set<TileKey, KeyHash> failed_;
  // Tiles that failed with an error, and when they may be asked for again.
  std::unordered_map<TileKey, qint64, KeyHash> retryAt_;
  QElapsedTimer clock_;
  std::unordered_set<TileKey, KeyHash> pending_;
  std::int64_t memoryBytes_ = 0;
  std::int64_t memoryLimit_ = kDefaultMemoryBytes;
  int requests_ = 0;
  bool repaintAsked_ = false;
};

}  // namespace orv::ui
