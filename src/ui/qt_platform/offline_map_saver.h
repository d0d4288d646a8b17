#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/map_tile_plan.h"
#include "platform/tile_source.h"

namespace orv {
class MbtilesWriter;
}

namespace orv::ui {

// Saves tiles of a source into a new MBTiles file so that the map works without the
// network. It asks for a few tiles at a time on the thread that owns the source and never
// waits: answers arrive through the event loop. It commits as it goes, so a save that is
// cancelled or fails keeps the tiles written so far.
class OfflineMapSaver : public QObject {
  Q_OBJECT

 public:
  // Requests under way at once: a tile server is asked over at most two connections.
  static constexpr int kMaxOutstanding = 2;
  // Tiles written between commits: one sync per batch, and little lost when interrupted.
  static constexpr int kCommitEvery = 200;
  // Failed answers in a row after which the source counts as down.
  static constexpr int kMaxFailuresInARow = 20;

  struct Job {
    std::vector<TileKey> tiles;  // as the tile plan lists them
    QString targetPath;          // a new file; an existing one is never touched
    // For the new file's metadata: name (the file's name when empty), attribution, format
    // (that of the first tile when empty) and bounds. The zooms come from the tiles.
    TileSourceInfo info;
    // Whether the source's terms allow saving its tiles in advance (BulkDownloadAllowed).
    bool bulkDownloadAllowed = false;
    std::int64_t tileLimit = kOfflineTileLimit;
  };

  // The source must outlive the saver. Delete a saver from its own signals only with
  // deleteLater.
  explicit OfflineMapSaver(TileSource& source, QObject* parent = nullptr);
  // Keeps what was saved, without a signal.
  ~OfflineMapSaver() override;

  // Creates the file and starts asking; the first signals come from the event loop. False
  // with the reason in `error` when the job is refused: too many tiles, a source that
  // forbids it, a file that exists or cannot be made, or a save already running. Nothing is
  // created then and no signal follows.
  bool Start(Job job, QString* error);
  // Stops asking, keeps the tiles saved so far and reports finished(false, ...). Answers
  // still on their way are ignored.
  void Cancel();
  bool IsRunning() const { return writer_ != nullptr; }

  // Why a job of `count` tiles is refused; for a dialog that counts before it lists.
  static QString TooManyTilesMessage(std::int64_t count, std::int64_t limit);

 signals:
  // Tiles answered (saved, missing or failed) out of all.
  void progress(qint64 done, qint64 total);
  // Once per started save: "Saved 1,234 tiles to …" with what was missing, or the error.
  void finished(bool ok, const QString& message);

 private:
  void Pump();
  void OnTile(const TileKey& key, TileResult result);
  void Finish(bool ok, QString message);
  QString Saved() const;
  QString Shortfall() const;

  TileSource& source_;
  Job job_;
  std::unique_ptr<MbtilesWriter> writer_;  // set while running
  // Each request's answer holds a weak pointer to its run: once the run ends (or the saver
  // goes) the answer is dropped.
  std::shared_ptr<int> run_;
  std::size_t next_ = 0;  // the next tile to ask for
  int outstanding_ = 0;
  std::int64_t answered_ = 0;
  std::int64_t saved_ = 0;
  std::int64_t missing_ = 0;
  std::int64_t failed_ = 0;
  std::int64_t uncommitted_ = 0;
  int failuresInARow_ = 0;
  std::string lastError_;
  bool formatKnown_ = false;
  bool pumping_ = false;
};

}  // namespace orv::ui
