#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Map tiles under the track view: Web Mercator tiles addressed in XYZ order
// (tile (0, 0) is the north-west corner, n = 2^z tiles per side). A tile is
// its encoded image bytes and their format; decoding is the view's business,
// so this interface stays free of Qt.
namespace orv {

// Deepest zoom any source answers: 2^30 tiles per side still fit an int.
inline constexpr int kMaxTileZoom = 30;

struct TileKey {
  int z = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const TileKey&, const TileKey&) = default;
};

// Whether (z, x, y) names a tile of the grid at all.
inline bool IsTileInGrid(const TileKey& key) {
  if (key.z < 0 || key.z > kMaxTileZoom) return false;
  const std::int64_t n = std::int64_t{1} << key.z;
  return key.x >= 0 && key.x < n && key.y >= 0 && key.y < n;
}

// TMS counts rows from the south: the row an XYZ y is stored under, and back
// (the flip is its own inverse).
inline std::int64_t TmsRowOf(int z, std::int64_t y) {
  return (std::int64_t{1} << z) - 1 - y;
}

// The image format of encoded tile bytes from their signature ("png", "jpg",
// "webp"), or empty when they carry none of these.
inline std::string_view SniffTileFormat(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (bytes.substr(0, 3) == "\xff\xd8\xff") return "jpg";
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") {
    return "webp";
  }
  return {};
}

enum class TileStatus {
  kFound,    // bytes and format hold the tile
  kMissing,  // the source has no tile there (outside its area or zooms, or never stored)
  kError,    // the source failed; error says why
};

struct TileResult {
  TileStatus status = TileStatus::kMissing;
  std::string bytes;   // encoded image, only with kFound
  std::string format;  // "png", "jpg" or "webp", only with kFound
  std::string error;   // only with kError
};

// The area a source covers, in degrees (WGS 84).
struct TileBounds {
  double west = -180.0;
  double south = -85.05112878;
  double east = 180.0;
  double north = 85.05112878;
};

struct TileSourceInfo {
  std::string name;
  // As the source gives it; it may hold HTML, which the view strips.
  std::string attribution;
  std::string format;  // "png", "jpg" or "webp"; empty when unknown
  int minZoom = 0;
  int maxZoom = 0;
  std::optional<TileBounds> bounds;  // none when the source does not say
};

class TileSource {
 public:
  using TileCallback = std::function<void(const TileKey& key, TileResult result)>;

  virtual ~TileSource() = default;

  virtual const TileSourceInfo& Info() const = 0;

  // Whether Lookup is the whole answer. Local sources answer at once; for a
  // source that fetches (a tile server), kMissing from Lookup only means "not
  // at hand yet" and Request gives the real answer.
  virtual bool AnswersAtOnce() const = 0;

  // The tile as far as the source has it without waiting for anything but
  // local storage. Safe to call from any one thread at a time.
  virtual TileResult Lookup(const TileKey& key) = 0;

  // Asks for a tile; `done` is called once with the answer. Sources that
  // answer at once call it before Request returns; fetching sources call it
  // later on the thread that owns them. The default is the former.
  virtual void Request(const TileKey& key, TileCallback done) { done(key, Lookup(key)); }

  // Drops the requests not answered yet (the view moved on); their callbacks
  // are never called. Nothing to drop for sources that answer at once.
  virtual void CancelPending() {}

  // Whether the source answers only from what it kept (its server is out of
  // reach); the view says so on the map.
  virtual bool Offline() const { return false; }
};

// The map with no tiles: the view shows the track on its plain background.
class NoTileSource final : public TileSource {
 public:
  const TileSourceInfo& Info() const override { return info_; }
  bool AnswersAtOnce() const override { return true; }
  TileResult Lookup(const TileKey&) override { return {}; }

 private:
  TileSourceInfo info_;
};

}  // namespace orv
