#include "platform/mbtiles_tile_source.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_error.h"

namespace orv {
namespace {

using Clock = std::chrono::steady_clock;

// Opening may scan the tiles once (metadata without zooms), so it gets longer
// than a lookup.
constexpr auto kOpenTimeLimit = std::chrono::seconds(20);
// How long a lookup waits while another program writes the file.
constexpr int kBusyWaitMs = 100;

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

std::string NotMbtiles(const std::string& path, const std::string& why) {
  return "The map " + Quoted(path) + " is not an MBTiles file: " + why + ".";
}

std::string TileName(const TileKey& key) {
  return std::to_string(key.z) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y);
}

std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lowered(std::string_view text) {
  std::string out(Trimmed(text));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<int> ParseZoom(std::string_view text) {
  text = Trimmed(text);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 0 || value > kMaxTileZoom) return std::nullopt;
  return value;
}

// "west,south,east,north" in degrees; from_chars, as the metadata is written
// with a decimal point whatever the user's locale.
std::optional<TileBounds> ParseBounds(std::string_view text) {
  double values[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view part = Trimmed(text.substr(0, comma));
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), values[i]);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  TileBounds bounds{values[0], values[1], values[2], values[3]};
  const auto longitude = [](double v) { return v >= -180.0 && v <= 180.0; };
  // West may exceed east for an area across the antimeridian.
  if (!longitude(bounds.west) || !longitude(bounds.east) || bounds.west == bounds.east) {
    return std::nullopt;
  }
  if (!(bounds.south >= -90.0 && bounds.south < bounds.north && bounds.north <= 90.0)) {
    return std::nullopt;
  }
  const TileBounds world;
  bounds.south = std::max(bounds.south, world.south);
  bounds.north = std::min(bounds.north, world.north);
  return bounds;
}

// The formats the metadata may name, as TileSourceInfo spells them; nullopt
// for vector tiles, which the view cannot draw.
std::optional<std::string> NormalisedFormat(std::string_view text) {
  const std::string format = Lowered(text);
  if (format == "png" || format == "image/png") return "png";
  if (format == "jpg" || format == "jpeg" || format == "image/jpeg") return "jpg";
  if (format == "webp" || format == "image/webp") return "webp";
  if (format == "pbf" || format == "mvt" || format == "application/x-protobuf") {
    return std::nullopt;
  }
  return format;
}

// A database in WAL mode says so in bytes 18 and 19 of its header.
bool IsWalModeDatabase(const std::string& path) {
  char header[20] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(header, sizeof header)) return false;
  return std::string_view(header, 16) == std::string_view("SQLite format 3\0", 16) &&
         (header[18] == 2 || header[19] == 2);
}

std::string FileUri(const std::string& path, bool immutable) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // "file:///abs" keeps an empty authority; a relative path stays relative.
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  uri += "?mode=ro";
  if (immutable) uri += "&immutable=1";
  return uri;
}

int PastDeadline(void* deadline) {
  return Clock::now() > *static_cast<Clock::time_point*>(deadline);
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Prepared() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

}  // namespace

MbtilesTileSource::MbtilesTileSource(std::string path, const Options& options)
    : path_(std::move(path)), options_(options) {}

MbtilesTileSource::~MbtilesTileSource() {
  sqlite3_finalize(lookup_);
  sqlite3_close_v2(db_);
}

MbtilesTileSource::OpenResult MbtilesTileSource::Open(const std::string& path,
                                                      const Options& options) {
  OpenResult result;
  // SQLite would only say "unable to open database file"; the system says why.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    result.error = "Cannot open the map " + Quoted(path) + ": " +
                   SystemErrorMessage(error).value_or("error " + std::to_string(error)) + ".";
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error = "Cannot open the map " + Quoted(path) + ": it is not a file.";
    return result;
  }
  std::unique_ptr<MbtilesTileSource> source(new MbtilesTileSource(path, options));
  result.error = source->Load();
  if (result.error.empty()) result.source = std::move(source);
  return result;
}

std::string MbtilesTileSource::DatabaseError() const {
  return sqlite3_errmsg(db_);
}

std::string MbtilesTileSource::Load() {
  // A read-only connection to a WAL database makes -wal and -shm files beside
  // it. Without a -wal file the main file holds every committed tile, so it is
  // read as immutable: no locks, no files made.
  const bool immutable = IsWalModeDatabase(path_) && ::access((path_ + "-wal").c_str(), F_OK) != 0;
  // NOMUTEX: the mutex of this class already serialises every use of the
  // connection, and the reused statement needs that anyway.
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
  if (sqlite3_open_v2(FileUri(path_, immutable).c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    return "Cannot open the map " + Quoted(path_) + ": " +
           (db_ ? DatabaseError() : std::string("out of memory")) + ".";
  }
  // The file comes from anywhere: its schema may not call functions with side
  // effects, and nothing may write through this connection.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  deadline_ = Clock::now() + kOpenTimeLimit;
  sqlite3_progress_handler(db_, 1000, PastDeadline, &deadline_);

  {
    Statement tables(db_,
                     "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND "
                     "name IN ('tiles', 'metadata')");
    if (!tables.Prepared()) return NotMbtiles(path_, DatabaseError());
    bool hasTiles = false;
    bool hasMetadata = false;
    int rc;
    while ((rc = sqlite3_step(tables.Get())) == SQLITE_ROW) {
      const std::string name = ColumnText(tables.Get(), 0);
      hasTiles = hasTiles || name == "tiles";
      hasMetadata = hasMetadata || name == "metadata";
    }
    if (rc != SQLITE_DONE) return NotMbtiles(path_, DatabaseError());
    if (!hasTiles) return NotMbtiles(path_, "it has no tiles table");
    if (!hasMetadata) return NotMbtiles(path_, "it has no metadata table");
  }

  // Only the length of a tile too large is read, never its bytes.
  if (sqlite3_prepare_v3(db_,
                         "SELECT CASE WHEN length(tile_data) <= ?4 THEN tile_data END, "
                         "length(tile_data) FROM tiles "
                         "WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3 LIMIT 1",
                         -1, SQLITE_PREPARE_PERSISTENT, &lookup_, nullptr) != SQLITE_OK) {
    return NotMbtiles(path_, "its tiles lack zoom_level, tile_column, tile_row or tile_data (" +
                                 DatabaseError() + ")");
  }

  return ReadMetadata();
}

std::string MbtilesTileSource::ReadMetadata() {
  Statement rows(db_, "SELECT name, value FROM metadata");
  if (!rows.Prepared()) return NotMbtiles(path_, DatabaseError());
  std::optional<int> minZoom;
  std::optional<int> maxZoom;
  std::string format;
  int rc;
  while ((rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
    const std::string name = Lowered(ColumnText(rows.Get(), 0));
    const std::string value = ColumnText(rows.Get(), 1);
    if (name == "name") {
      info_.name = value;
    } else if (name == "attribution") {
      info_.attribution = value;
    } else if (name == "format") {
      format = value;
    } else if (name == "minzoom") {
      minZoom = ParseZoom(value);
    } else if (name == "maxzoom") {
      maxZoom = ParseZoom(value);
    } else if (name == "bounds") {
      info_.bounds = ParseBounds(value);
    }
  }
  if (rc != SQLITE_DONE) return NotMbtiles(path_, DatabaseError());

  const std::optional<std::string> normalised = NormalisedFormat(format);
  if (!normalised) {
    return "The map " + Quoted(path_) + " holds vector tiles (" + Lowered(format) +
           "), which cannot be drawn.";
  }
  info_.format = *normalised;
  if (info_.format != "png" && info_.format != "jpg" && info_.format != "webp") {
    if (std::string sniffed = SniffFormatFromTiles(); !sniffed.empty()) info_.format = sniffed;
  }

  if (minZoom && maxZoom && *minZoom <= *maxZoom) {
    info_.minZoom = *minZoom;
    info_.maxZoom = *maxZoom;
  } else {
    // One zoom missing or both at odds: neither is to be trusted.
    ReadZoomRangeFromTiles();
  }
  return {};
}

void MbtilesTileSource::ReadZoomRangeFromTiles() {
  // Metadata without zooms is against the format but common enough; the
  // tiles tell. A file that cannot say keeps every zoom open.
  info_.minZoom = 0;
  info_.maxZoom = kMaxTileZoom;
  Statement range(db_, "SELECT min(zoom_level), max(zoom_level) FROM tiles");
  if (!range.Prepared() || sqlite3_step(range.Get()) != SQLITE_ROW) return;
  if (sqlite3_column_type(range.Get(), 0) != SQLITE_INTEGER ||
      sqlite3_column_type(range.Get(), 1) != SQLITE_INTEGER) {
    return;
  }
  const sqlite3_int64 low = sqlite3_column_int64(range.Get(), 0);
  const sqlite3_int64 high = sqlite3_column_int64(range.Get(), 1);
  if (low < 0 || high > kMaxTileZoom) return;
  info_.minZoom = static_cast<int>(low);
  info_.maxZoom = static_cast<int>(high);
}

std::string MbtilesTileSource::SniffFormatFromTiles() {
  Statement first(db_, "SELECT substr(tile_data, 1, 16) FROM tiles LIMIT 1");
  if (!first.Prepared() || sqlite3_step(first.Get()) != SQLITE_ROW) return {};
  const void* bytes = sqlite3_column_blob(first.Get(), 0);
  const int size = sqlite3_column_bytes(first.Get(), 0);
  if (!bytes) return {};
  return std::string(SniffTileFormat(
      std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size))));
}

TileResult MbtilesTileSource::Lookup(const TileKey& key) {
  TileResult result;
  if (!IsTileInGrid(key)) return result;

  std::lock_guard lock(mutex_);
  deadline_ = Clock::now() + options_.lookupTimeLimit;
  sqlite3_bind_int(lookup_, 1, key.z);
  sqlite3_bind_int(lookup_, 2, key.x);
  sqlite3_bind_int64(lookup_, 3, TmsRowOf(key.z, key.y));
  sqlite3_bind_int64(lookup_, 4, static_cast<sqlite3_int64>(options_.maxTileBytes));
  const int rc = sqlite3_step(lookup_);
  if (rc == SQLITE_ROW) {
    const sqlite3_int64 length = sqlite3_column_int64(lookup_, 1);
    const void* bytes = sqlite3_column_blob(lookup_, 0);
    // length() counts characters of a text value: the byte count decides.
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(lookup_, 0));
    if (length > 0 && (!bytes || size > options_.maxTileBytes)) {
      const std::size_t shown = bytes ? size : static_cast<std::size_t>(length);
      result.status = TileStatus::kError;
      result.error = "Tile " + TileName(key) + " of the map " + Quoted(path_) + " is " +
                     std::to_string(shown) + " bytes, more than the " +
                     std::to_string(options_.maxTileBytes) + " a tile may have.";
    } else if (bytes && size > 0) {
      result.status = TileStatus::kFound;
      result.bytes.assign(static_cast<const char*>(bytes), size);
      result.format = std::string(SniffTileFormat(result.bytes));
      if (result.format.empty()) result.format = info_.format;
    }
    // An empty or NULL tile_data is no tile.
  } else if (rc != SQLITE_DONE) {
    result.status = TileStatus::kError;
    result.error =
        "Cannot read tile " + TileName(key) + " of the map " + Quoted(path_) + ": " +
        (rc == SQLITE_INTERRUPT ? std::string("reading it took too long") : DatabaseError()) + ".";
  }
  // Resetting ends the read transaction, so the file is not held locked.
  sqlite3_reset(lookup_);
  sqlite3_clear_bindings(lookup_);
  return result;
}

}  // namespace orv
