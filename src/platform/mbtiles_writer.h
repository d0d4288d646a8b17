#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/tile_source.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

// Writes a new MBTiles 1.3 file: the metadata table, the tiles table with its
// unique index, tiles addressed in XYZ and stored in TMS rows. Changes gather
// in one transaction until Commit, so a batch of tiles costs one sync and an
// interrupted batch leaves the file as it was at the last commit. One thread
// uses a writer.
class MbtilesWriter {
 public:
  struct CreateResult {
    std::unique_ptr<MbtilesWriter> writer;  // null when it failed
    std::string error;
  };

  // Creates `path` with the empty schema; refuses a path that exists, so no
  // map is ever overwritten.
  static CreateResult Create(const std::string& path);

  // Rolls back what was not committed.
  ~MbtilesWriter();
  MbtilesWriter(const MbtilesWriter&) = delete;
  MbtilesWriter& operator=(const MbtilesWriter&) = delete;

  // Each returns false and sets LastError when it fails. A second value for a
  // name or tile replaces the first.
  bool SetMetadata(std::string_view name, std::string_view value);
  bool PutTile(const TileKey& key, std::string_view bytes);
  bool Commit();

  const std::string& LastError() const { return lastError_; }

 private:
  explicit MbtilesWriter(std::string path) : path_(std::move(path)) {}

  std::string CreateSchema();
  bool Execute(const char* sql);
  bool BeginIfNeeded();
  bool StepOnce(sqlite3_stmt* stmt, const std::string& what);
  bool Fail(const std::string& what);

  const std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* putMetadata_ = nullptr;
  sqlite3_stmt* putTile_ = nullptr;
  bool inTransaction_ = false;
  std::string lastError_;
};

}  // namespace orv
