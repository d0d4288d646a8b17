#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "platform/tile_source.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

// Tiles from an MBTiles 1.3 file (SQLite; `tiles` may be a table or a view,
// rows counted from the south). The file is only ever read: opening never
// creates it, writes to it or leaves journal files beside it (but for a WAL
// database whose -wal file is still there: reading that needs a -shm file).
//
// One connection serves every lookup through one prepared statement, guarded
// by a mutex, so any thread may ask (the view asks from its own).
class MbtilesTileSource final : public TileSource {
 public:
  struct Options {
    // A tile larger than this is refused rather than handed to the decoder.
    std::size_t maxTileBytes = 4 * 1024 * 1024;
    // A lookup that takes longer gives up with kError: a file built to make
    // SQLite loop must not freeze the view's thread.
    std::chrono::milliseconds lookupTimeLimit{2000};
  };

  struct OpenResult {
    std::unique_ptr<MbtilesTileSource> source;  // null when refused
    std::string error;                          // why it was refused
  };

  static OpenResult Open(const std::string& path) { return Open(path, Options{}); }
  static OpenResult Open(const std::string& path, const Options& options);

  ~MbtilesTileSource() override;
  MbtilesTileSource(const MbtilesTileSource&) = delete;
  MbtilesTileSource& operator=(const MbtilesTileSource&) = delete;

  const TileSourceInfo& Info() const override { return info_; }
  bool AnswersAtOnce() const override { return true; }
  TileResult Lookup(const TileKey& key) override;

  const std::string& Path() const { return path_; }

 private:
  MbtilesTileSource(std::string path, const Options& options);

  // Fills info_ and prepares the lookup; the error text when the file is no
  // MBTiles map this view can draw.
  std::string Load();
  std::string ReadMetadata();
  void ReadZoomRangeFromTiles();
  std::string SniffFormatFromTiles();
  std::string DatabaseError() const;

  const std::string path_;
  const Options options_;
  TileSourceInfo info_;
  std::mutex mutex_;  // guards the connection and the statement
  sqlite3* db_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  // When the running statement gives up (SQLite's progress handler reads it).
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace orv
