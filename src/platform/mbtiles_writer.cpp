/*
 * Creates a new MBTiles file and fills it through one read-write SQLite connection. Create claims
 * the path with an exclusive open, then CreateSchema builds the tables and prepares two persistent
 * insert statements; if any step fails, the half-made file is removed. SetMetadata and PutTile
 * open a BEGIN IMMEDIATE transaction on first use through BeginIfNeeded and stay in it until
 * Commit. After each Execute, inTransaction_ follows SQLite's autocommit state, and Fail keeps the
 * latest error text in lastError_.
 */
#include "platform/mbtiles_writer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/system_error.h"

namespace orv {
namespace {

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// An empty view may have no data pointer, and SQLite stores a null pointer as
// NULL rather than as an empty value.
const char* DataOf(std::string_view bytes) {
  return bytes.empty() ? "" : bytes.data();
}

}  // namespace

MbtilesWriter::CreateResult MbtilesWriter::Create(const std::string& path) {
  CreateResult result;
  // O_EXCL makes the file ours alone; SQLite then opens it without creating.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    result.error = "Cannot create the map " + Quoted(path) + ": " +
                   SystemErrorMessage(error).value_or("error " + std::to_string(error)) + ".";
    return result;
  }
  ::close(fd);
  std::unique_ptr<MbtilesWriter> writer(new MbtilesWriter(path));
  result.error = writer->CreateSchema();
  if (!result.error.empty()) {
    // The writer is destroyed before the unlink, so its connection is closed before the file goes.
    writer.reset();
    ::unlink(path.c_str());
    return result;
  }
  result.writer = std::move(writer);
  return result;
}

std::string MbtilesWriter::CreateSchema() {
  // A plain path, not a URI: the file exists and is opened as it is named.
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    return "Cannot create the map " + Quoted(path_) + ": " +
           (db_ ? sqlite3_errmsg(db_) : "out of memory") + ".";
  }
  // 0x4d504258 ("MPBX") marks an MBTiles file.
  const bool made =
      Execute("PRAGMA application_id = 1297105496") && BeginIfNeeded() &&
      Execute("CREATE TABLE metadata (name TEXT, value TEXT)") &&
      Execute("CREATE UNIQUE INDEX metadata_name ON metadata (name)") &&
      Execute(
          "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
          "tile_data BLOB)") &&
      Execute("CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)") &&
      Commit();
  if (!made) return lastError_;
  if (sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO metadata (name, value) VALUES (?1, ?2)", -1,
                         SQLITE_PREPARE_PERSISTENT, &putMetadata_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_,
                         "INSERT OR REPLACE INTO tiles (zoom_level, tile_column, tile_row, "
                         "tile_data) VALUES (?1, ?2, ?3, ?4)",
                         -1, SQLITE_PREPARE_PERSISTENT, &putTile_, nullptr) != SQLITE_OK) {
    // The tables are already committed here; Create still removes the file, since an error is
    // returned.
    Fail("Cannot create the map");
    return lastError_;
  }
  return {};
}

MbtilesWriter::~MbtilesWriter() {
  sqlite3_finalize(putMetadata_);
  sqlite3_finalize(putTile_);
  // ROLLBACK is sent only while the connection is known to hold an open transaction.
  if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

bool MbtilesWriter::Fail(const std::string& what) {
  lastError_ = what + " " + Quoted(path_) + ": " + sqlite3_errmsg(db_) + ".";
  return false;
}

bool MbtilesWriter::Execute(const char* sql) {
  const bool ok = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) Fail("Cannot write the map");
  // A failed statement may have ended the transaction (a full disk rolls back).
  inTransaction_ = sqlite3_get_autocommit(db_) == 0;
  return ok;
}

bool MbtilesWriter::BeginIfNeeded() {
  if (inTransaction_) return true;
  // IMMEDIATE takes the write lock at once, so a database locked by another writer fails here
  // rather than at the first insert.
  return Execute("BEGIN IMMEDIATE");
}

bool MbtilesWriter::StepOnce(sqlite3_stmt* stmt, const std::string& what) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) Fail(what);
  // Reset and clear run on failure too, so the statement is ready for the next call and keeps no
  // pointer to the caller's bytes.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return ok;
}

bool MbtilesWriter::SetMetadata(std::string_view name, std::string_view value) {
  if (!BeginIfNeeded()) return false;
  // SQLITE_STATIC lets SQLite read the caller's bytes in place. That holds because StepOnce runs
  // the statement and clears the bindings before this returns.
  sqlite3_bind_text(putMetadata_, 1, DataOf(name), static_cast<int>(name.size()), SQLITE_STATIC);
  sqlite3_bind_text64(putMetadata_, 2, DataOf(value), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  return StepOnce(putMetadata_, "Cannot write the metadata of the map");
}

bool MbtilesWriter::PutTile(const TileKey& key, std::string_view bytes) {
  // Checked before any transaction begins, so a bad key changes no transaction state, and the
  // message carries no SQLite text.
  if (!IsTileInGrid(key)) {
    lastError_ = "Tile " + std::to_string(key.z) + "/" + std::to_string(key.x) + "/" +
                 std::to_string(key.y) + " lies outside the tile grid.";
    return false;
  }
  if (!BeginIfNeeded()) return false;
  sqlite3_bind_int(putTile_, 1, key.z);
  sqlite3_bind_int(putTile_, 2, key.x);
  sqlite3_bind_int64(putTile_, 3, TmsRowOf(key.z, key.y));
  sqlite3_bind_blob64(putTile_, 4, DataOf(bytes), bytes.size(), SQLITE_STATIC);
  return StepOnce(putTile_, "Cannot write a tile of the map");
}

bool MbtilesWriter::Commit() {
  // With nothing written since the last commit, this returns true without touching the database.
  if (!inTransaction_) return true;
  return Execute("COMMIT");
}

}  // namespace orv
