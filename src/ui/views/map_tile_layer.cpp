/*
 * Draws map tiles beneath the track and keeps the decoded images in tiles_, with a recency list
 * ages_ whose nodes each Entry points at, so Touch moves a tile to the front and TrimMemory evicts
 * from the back. Draw picks a tile zoom, walks the covering range and asks Tile for each key. Tile
 * decodes at once for sources that answer immediately, within a time budget, or else files a
 * Request whose callback runs Take and onArrived_. Take sorts each answer into the cache, the
 * lasting failed_ set or the timed retryAt_ map. SetSource clears all of this and replaces
 * generation_, so stale callbacks find their weak pointer expired.
 */
#include "ui/views/map_tile_layer.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "app/map_projection.h"

namespace orv::ui {
namespace {

// How many zoom levels up a coarser tile is looked for while the right one is on its way.
constexpr int kAncestorLevels = 5;
// At night the tiles keep this much of their light: enough to read the roads, too
// little to dazzle.
constexpr int kNightShadeAlpha = 170;

}  // namespace

// Callbacks hold weak copies of generation_. clock_ must run from construction, since retryAt_
// deadlines are offsets on it.
MapTileLayer::MapTileLayer() : generation_(std::make_shared<int>(0)) {
  clock_.start();
}

MapTileLayer::~MapTileLayer() {
  // Asks the source to drop requests still out. Any callback that still fires finds generation_
  // destroyed with this object and returns.
  if (source_) source_->CancelPending();
}

void MapTileLayer::SetSource(std::shared_ptr<TileSource> source) {
  if (source_) source_->CancelPending();
  source_ = std::move(source);
  // A fresh generation_ expires every weak pointer taken for the old source, so its late answers
  // are ignored instead of filling the new cache.
  generation_ = std::make_shared<int>(0);
  tiles_.clear();
  ages_.clear();
  failed_.clear();
  retryAt_.clear();
  pending_.clear();
  memoryBytes_ = 0;
  requests_ = 0;
}

int MapTileLayer::TileZoomFor(const MapViewState& state) const {
  if (!source_) return 0;
  const TileSourceInfo& info = source_->Info();
  // Keeps the source's range within 0..kMapMaxTileZoom with deepest never below lowest: minZoom 3
  // and maxZoom 1 give 3 for both.
  const int lowest = std::clamp(info.minZoom, 0, kMapMaxTileZoom);
  const int deepest = std::clamp(info.maxZoom, lowest, kMapMaxTileZoom);
  return ZoomForResolution(state.MetresPerPixel(), state.centre().latitude, lowest, deepest);
}

QString MapTileLayer::Attribution() const {
  if (!source_) return {};
  const QString text = QString::fromStdString(source_->Info().attribution);
  // Strips any HTML and collapses runs of whitespace, so the attribution comes out as a single
  // plain line.
  return QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
}

bool MapTileLayer::Offline() const {
  return source_ && source_->Offline();
}

void MapTileLayer::Draw(QPainter& painter, const MapViewState& state, const ViewSize& view,
                        const QTransform& mapToScreen, bool night, const QColor& nightShade) {
  if (!source_) return;
  const int zoom = TileZoomFor(state);
  const TileRange range = TilesCovering(state.VisibleWorldRect(view, zoom), zoom);
  if (range.Empty()) return;

  // World pixels at the tile zoom → the view's pixels: about the centre, turned and scaled
  // to the view's zoom.
  const WorldPixel centre = LatLonToWorldPixel(state.centre(), zoom);
  // Qt applies the last call first. A world pixel is shifted so the centre sits at the origin,
  // magnified, turned, then moved to the view's middle. For example, view zoom 12.5 over tile zoom
  // 12 gives a magnify of about 1.41.
  QTransform worldToView;
  worldToView.translate(view.width / 2.0, view.height / 2.0);
  worldToView.rotate(-state.rotation());
  const double magnify = std::exp2(state.zoom() - zoom);
  worldToView.scale(magnify, magnify);
  worldToView.translate(-centre.x, -centre.y);

  painter.save();
  painter.setTransform(worldToView * mapToScreen, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  QElapsedTimer budget;
  budget.start();
  for (int y = range.y_first; y <= range.y_last; ++y) {
    for (int x = range.x_first; x <= range.x_last; ++x) {
      // Only the key's x is wrapped. The square keeps the unwrapped x, so copies of the world
      // repeat side by side while the key still names a real tile.
      const TileKey key{zoom, WrapTileX(x, zoom), y};
      // A hair wider than the tile, so no seam shows between turned or magnified tiles.
      const QRectF square(x * double(kMapTileSize), y * double(kMapTileSize),
                          kMapTileSize + 0.5 / magnify, kMapTileSize + 0.5 / magnify);
      // Once the paint has spent kDecodeBudgetMs, local tiles stop being decoded and fall through
      // to the coarser fallback.
      if (const QImage* image = Tile(key, budget.elapsed() < kDecodeBudgetMs)) {
        painter.drawImage(square, *image);
        continue;
      }
      // Only while it is on its way or may come later: a tile the source lacks stays blank.
      QRectF part;
      if (failed_.contains(key)) continue;
      if (const QImage* coarser = Ancestor(key, &part)) painter.drawImage(square, *coarser, part);
    }
  }
  painter.restore();

  if (night) {
    QColor shade = nightShade;
    shade.setAlpha(kNightShadeAlpha);
    painter.save();
    painter.setTransform(mapToScreen, false);
    painter.fillRect(QRectF(0, 0, view.width, view.height), shade);
    painter.restore();
  }
  // Trimming runs after drawing, so every tile just used was touched and sits at the front.
  TrimMemory();
}

const QImage* MapTileLayer::Tile(const TileKey& key, bool mayDecodeNow) {
  if (auto found = tiles_.find(key); found != tiles_.end()) {
    Touch(found->second);
    return &found->second.image;
  }
  // A tile that has already failed, or is still awaited, is not asked for again.
  if (failed_.contains(key) || pending_.contains(key)) return nullptr;
  if (auto waiting = retryAt_.find(key); waiting != retryAt_.end()) {
    // Still inside its wait after an error, the tile stays blank. Once the wait is due, the entry
    // is dropped and the request below is made again.
    if (clock_.elapsed() < waiting->second) return nullptr;
    retryAt_.erase(waiting);
  }
  if (source_->AnswersAtOnce()) {
    if (!mayDecodeNow) {
      // Over the paint's budget: come back for it on the next paint, soon.
      if (!repaintAsked_ && onArrived_) {
        // repaintAsked_ folds every over-budget tile of one paint into a single queued repaint.
        // alive skips that repaint if the source changed or the layer died first.
        repaintAsked_ = true;
        std::weak_ptr<int> alive = generation_;
        QTimer::singleShot(0, [this, alive] {
          if (alive.expired()) return;
          repaintAsked_ = false;
          if (onArrived_) onArrived_();
        });
      }
      return nullptr;
    }
    ++requests_;
    Take(key, source_->Lookup(key));
  } else {
    ++requests_;
    pending_.insert(key);
    std::weak_ptr<int> alive = generation_;
    // The answer carries its own key, so one handler serves every request. pending_ is cleared
    // before Take so that a later retry can be issued.
    source_->Request(key, [this, alive](const TileKey& answered, TileResult result) {
      if (alive.expired()) return;
      pending_.erase(answered);
      Take(answered, result);
      if (onArrived_) onArrived_();
    });
  }
  // Returns the tile only if Take has already stored it.
  auto found = tiles_.find(key);
  return found == tiles_.end() ? nullptr : &found->second.image;
}

const QImage* MapTileLayer::Ancestor(const TileKey& key, QRectF* part) {
  // Walks up to kAncestorLevels coarser zooms. At up levels higher the covering index is the key's
  // index shifted right by up: z=10, x=523, y=300 with up=2 gives 8, 130, 75.
  for (int up = 1; up <= kAncestorLevels && key.z - up >= 0; ++up) {
    const TileKey coarser{key.z - up, key.x >> up, key.y >> up};
    auto found = tiles_.find(coarser);
    if (found == tiles_.end()) continue;
    const QImage& image = found->second.image;
    const double side = double(image.width()) / (1 << up);
    const double sideY = double(image.height()) / (1 << up);
    *part = QRectF((key.x - (coarser.x << up)) * side, (key.y - (coarser.y << up)) * sideY, side,
                   sideY);
    return &image;
  }
  return nullptr;
}

void MapTileLayer::Take(const TileKey& key, const TileResult& result) {
  // An error counts as passing: the tile is asked for again after kRetryAfterMs and is not marked
  // failed.
  if (result.status == TileStatus::kError) {
    retryAt_[key] = clock_.elapsed() + kRetryAfterMs;
    return;
  }
  // Any other status besides found is lasting for this source.
  if (result.status != TileStatus::kFound) {
    failed_.insert(key);
    return;
  }
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(result.bytes.data()),
                                  static_cast<int>(result.bytes.size()));
  // Bytes that do not decode also count as a lasting failure.
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    failed_.insert(key);
    return;
  }
  // Converted once on arrival, so each later draw uses the stored image as it is.
  Keep(key, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void MapTileLayer::Keep(const TileKey& key, QImage image) {
  // The same sizeInBytes is subtracted on eviction, which keeps memoryBytes_ equal to the sum over
  // cached images.
  memoryBytes_ += image.sizeInBytes();
  ages_.push_front(key);
  tiles_[key] = Entry{std::move(image), ages_.begin()};
}

// splice relinks the existing node, so the iterator stored in the Entry stays valid as the key
// moves to the front.
void MapTileLayer::Touch(Entry& entry) {
  ages_.splice(ages_.begin(), ages_, entry.age);
}

void MapTileLayer::TrimMemory() {
  // The tiles of the screen just drawn are the newest, so they stay.
  while (memoryBytes_ > memoryLimit_ && ages_.size() > 1) {
    const TileKey oldest = ages_.back();
    ages_.pop_back();
    auto found = tiles_.find(oldest);
    memoryBytes_ -= found->second.image.sizeInBytes();
    tiles_.erase(found);
  }
}

}  // namespace orv::ui
