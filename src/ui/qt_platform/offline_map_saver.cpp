/*
 * Runs one save at a time of a list of tiles into a new MBTiles file. Start checks the job,
 * creates the file, and writes and commits the metadata before it queues Pump. Pump asks the
 * source for tiles while fewer than kMaxOutstanding requests are open, and each answer reaches
 * OnTile. OnTile writes found tiles, counts the rest, commits every kCommitEvery tiles and calls
 * Pump again. Finish commits, drops the writer and the run token, removes the file when no tile
 * was saved and emits finished; answers arriving later hold an expired weak pointer and are
 * dropped.
 */
#include "ui/qt_platform/offline_map_saver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <algorithm>
#include <utility>

#include "platform/mbtiles_writer.h"

namespace orv::ui {
namespace {

// Synchronous sources answer inside Request; after this many the event loop gets a turn.
constexpr int kRequestsPerTurn = 64;

// Digits grouped as the current locale does it: 1234 becomes "1,234" in an English locale.
QString Number(std::int64_t value) {
  return QLocale().toString(static_cast<qlonglong>(value));
}

// Only a count of exactly 1 is singular: 0 gives "0 tiles", 1 gives "1 tile".
QString Tiles(std::int64_t count) {
  return Number(count) + (count == 1 ? QStringLiteral(" tile") : QStringLiteral(" tiles"));
}

QString FromStd(const std::string& text) {
  return QString::fromStdString(text);
}

// Metadata is read with a decimal point whatever the locale; QString::number gives one.
std::string BoundsText(const TileBounds& bounds) {
  // 'g' with 10 significant digits drops trailing zeros: 8.5 is written "8.5", not "8.500000".
  const auto number = [](double value) { return QString::number(value, 'g', 10); };
  return QStringLiteral("%1,%2,%3,%4")
      .arg(number(bounds.west), number(bounds.south), number(bounds.east), number(bounds.north))
      .toStdString();
}

}  // namespace

OfflineMapSaver::OfflineMapSaver(TileSource& source, QObject* parent)
    : QObject(parent), source_(source) {}

// Unlike Finish, this neither emits finished nor removes a file that holds no tiles; destroying
// run_ with the saver expires every pending answer's weak pointer.
OfflineMapSaver::~OfflineMapSaver() {
  if (writer_) writer_->Commit();
}

QString OfflineMapSaver::TooManyTilesMessage(std::int64_t count, std::int64_t limit) {
  return QStringLiteral(
             "This needs %1, more than the limit of %2. Choose fewer zoom levels or a "
             "smaller area.")
      .arg(Tiles(count), Number(limit));
}

// The checks run in order and only the first refusal is reported; the file is created only once
// all of them pass.
bool OfflineMapSaver::Start(Job job, QString* error) {
  QString refusal;
  if (IsRunning()) {
    refusal = QStringLiteral("A map is being saved already.");
  } else if (job.tiles.empty()) {
    refusal = QStringLiteral("There are no tiles to save.");
  } else if (!job.bulkDownloadAllowed) {
    refusal = QStringLiteral(
        "The terms of this map source do not allow saving its tiles for use offline. Choose "
        "another source, or a map file.");
  } else if (static_cast<std::int64_t>(job.tiles.size()) > job.tileLimit) {
    refusal = TooManyTilesMessage(static_cast<std::int64_t>(job.tiles.size()), job.tileLimit);
  } else if (const auto outside =
                 std::find_if(job.tiles.begin(), job.tiles.end(),
                              [](const TileKey& key) { return !IsTileInGrid(key); });
             outside != job.tiles.end()) {
    refusal = QStringLiteral("Tile %1/%2/%3 lies outside the tile grid.")
                  .arg(outside->z)
                  .arg(outside->x)
                  .arg(outside->y);
  }
  if (!refusal.isEmpty()) {
    if (error) *error = refusal;
    return false;
  }

  // encodeName turns the path into the local file-system encoding before it is handed to the
  // writer as bytes.
  MbtilesWriter::CreateResult created =
      MbtilesWriter::Create(QFile::encodeName(job.targetPath).toStdString());
  if (!created.writer) {
    if (error) *error = FromStd(created.error);
    return false;
  }
  MbtilesWriter& writer = *created.writer;
  // Safe to dereference because an empty list was refused above; tiles at zooms 10, 12 and 11 give
  // minzoom "10" and maxzoom "12".
  const auto [lowest, highest] =
      std::minmax_element(job.tiles.begin(), job.tiles.end(),
                          [](const TileKey& a, const TileKey& b) { return a.z < b.z; });
  // Without a name the file's base name is used: "/maps/alps.v2.mbtiles" gives "alps.v2".
  const std::string name = job.info.name.empty()
                               ? QFileInfo(job.targetPath).completeBaseName().toStdString()
                               : job.info.name;
  // The && chain stops at the first failed write, and the error is read from the writer below.
  bool written = writer.SetMetadata("name", name) && writer.SetMetadata("type", "baselayer") &&
                 writer.SetMetadata("version", "1") &&
                 writer.SetMetadata("minzoom", std::to_string(lowest->z)) &&
                 writer.SetMetadata("maxzoom", std::to_string(highest->z));
  if (written && !job.info.attribution.empty()) {
    written = writer.SetMetadata("attribution", job.info.attribution);
  }
  if (written && job.info.bounds)
    written = writer.SetMetadata("bounds", BoundsText(*job.info.bounds));
  // With no format given it is left out here; formatKnown_ then stays false and OnTile writes the
  // format of the first real image.
  if (written && !job.info.format.empty()) written = writer.SetMetadata("format", job.info.format);
  // The metadata is committed at once: a save cancelled early still leaves a valid map.
  if (!written || !writer.Commit()) {
    if (error) *error = FromStd(writer.LastError());
    created.writer.reset();
    QFile::remove(job.targetPath);
    return false;
  }

  // A fresh run_ means answers still pending from an earlier run hold a weak pointer to the old
  // token and are ignored.
  job_ = std::move(job);
  writer_ = std::move(created.writer);
  run_ = std::make_shared<int>(0);
  next_ = 0;
  outstanding_ = 0;
  answered_ = saved_ = missing_ = failed_ = uncommitted_ = 0;
  failuresInARow_ = 0;
  lastError_.clear();
  formatKnown_ = !job_.info.format.empty();
  // Queued, so Start returns before any request is made and the first signals come from the event
  // loop.
  QMetaObject::invokeMethod(this, &OfflineMapSaver::Pump, Qt::QueuedConnection);
  return true;
}

void OfflineMapSaver::Cancel() {
  if (!IsRunning()) return;
  // Finish clears writer_, so after either call IsRunning is false and later answers are dropped.
  if (saved_ == 0) {
    Finish(false, QStringLiteral("Cancelled before any tile was saved."));
    return;
  }
  Finish(false, QStringLiteral("Cancelled after saving %1 of %2 to %3.")
                    .arg(Number(saved_), Tiles(static_cast<std::int64_t>(job_.tiles.size())),
                         QDir::toNativeSeparators(job_.targetPath)));
}

// pumping_ guards against re-entry: a synchronous source answers inside Request, OnTile calls
// Pump, and the inner call returns at once while the outer loop goes on.
void OfflineMapSaver::Pump() {
  if (pumping_ || !IsRunning()) return;
  pumping_ = true;
  int asked = 0;
  // IsRunning is tested on every pass because an answer given inside Request can already have
  // finished the run.
  while (IsRunning() && outstanding_ < kMaxOutstanding && next_ < job_.tiles.size()) {
    // With a synchronous source outstanding_ drops back at once; after 64 requests the rest are
    // queued for a later turn so the event loop is not starved.
    if (asked == kRequestsPerTurn) {
      QMetaObject::invokeMethod(this, &OfflineMapSaver::Pump, Qt::QueuedConnection);
      break;
    }
    ++asked;
    ++outstanding_;
    // Each request gets its own weak copy of the current token; this stays valid while the saver
    // lives, because the token is owned by it.
    const std::weak_ptr<int> run = run_;
    source_.Request(job_.tiles[next_++], [this, run](const TileKey& key, TileResult result) {
      if (run.expired()) return;
      OnTile(key, std::move(result));
    });
  }
  pumping_ = false;
}

void OfflineMapSaver::OnTile(const TileKey& key, TileResult result) {
  // Each answer frees one request slot and counts toward progress, whatever its status.
  --outstanding_;
  ++answered_;
  switch (result.status) {
    case TileStatus::kFound: {
      const std::string_view format = SniffTileFormat(result.bytes);
      // Any reply from the source, even one that is not an image, resets the run of failures.
      failuresInARow_ = 0;
      // Bytes that are no image (an error page served as a tile) are not worth keeping.
      if (format.empty()) {
        ++missing_;
        break;
      }
      bool written = true;
      // The format is written once, from the first image; if that write fails formatKnown_ stays
      // false and the save stops just below.
      if (!formatKnown_) {
        written = writer_->SetMetadata("format", format);
        formatKnown_ = written;
      }
      if (!written || !writer_->PutTile(key, result.bytes)) {
        Finish(false, QStringLiteral("Stopped after saving %1: %2")
                          .arg(Tiles(saved_), FromStd(writer_->LastError())));
        return;
      }
      ++saved_;
      ++uncommitted_;
      break;
    }
    case TileStatus::kMissing:
      ++missing_;
      failuresInARow_ = 0;
      break;
    case TileStatus::kError:
      ++failed_;
      lastError_ = result.error;
      // Only consecutive errors count: with kMaxFailuresInARow at 20, the twentieth error in a row
      // stops the save, and any found or missing tile resets the run.
      if (++failuresInARow_ >= kMaxFailuresInARow) {
        Finish(false,
               QStringLiteral("Stopped after saving %1: the map source failed %2 times in a row "
                              "(%3).")
                   .arg(Tiles(saved_), Number(failuresInARow_), FromStd(lastError_)));
        return;
      }
      break;
  }
  // uncommitted_ counts only saved tiles, so a commit follows every 200 written tiles, not every
  // 200 answers.
  if (uncommitted_ >= kCommitEvery) {
    if (!writer_->Commit()) {
      Finish(false, QStringLiteral("Stopped after saving %1: %2")
                        .arg(Tiles(saved_), FromStd(writer_->LastError())));
      return;
    }
    uncommitted_ = 0;
  }
  const auto total = static_cast<std::int64_t>(job_.tiles.size());
  // A slot of this signal may call Cancel, which is why IsRunning is checked right after.
  emit progress(answered_, total);
  if (!IsRunning()) return;  // cancelled from the signal
  // All tiles have been asked for and answered; a run with no saved tile ends as a failure.
  if (answered_ == total) {
    if (saved_ == 0) {
      Finish(false, QStringLiteral("Nothing was saved.") + Shortfall());
    } else {
      Finish(true, Saved() + Shortfall());
    }
    return;
  }
  // The freed slot is filled with the next request.
  Pump();
}

QString OfflineMapSaver::Saved() const {
  return QStringLiteral("Saved %1 to %2.")
      .arg(Tiles(saved_), QDir::toNativeSeparators(job_.targetPath));
}

// Each part starts with a space so it can follow Saved(): 1 missing and 3 failed give " 1 tile was
// not at the source. 3 tiles could not be fetched (…)", with only the last error shown.
QString OfflineMapSaver::Shortfall() const {
  QString text;
  if (missing_ > 0) {
    text += QStringLiteral(" %1 not at the source.")
                .arg(Tiles(missing_) +
                     (missing_ == 1 ? QStringLiteral(" was") : QStringLiteral(" were")));
  }
  if (failed_ > 0) {
    text +=
        QStringLiteral(" %1 could not be fetched (%2).").arg(Tiles(failed_), FromStd(lastError_));
  }
  return text;
}

void OfflineMapSaver::Finish(bool ok, QString message) {
  // Returns at once if the run already ended, so a second Finish, say from Cancel after the end,
  // emits nothing.
  if (!IsRunning()) return;
  // A failed final commit turns success into failure with the writer's error, while a failure
  // message already given is kept.
  if (!writer_->Commit() && ok) {
    ok = false;
    message = FromStd(writer_->LastError());
  }
  // The writer and token are dropped before the signal, so IsRunning is false in its slots and a
  // slot may start a new save.
  writer_.reset();
  run_.reset();
  // A map without a single tile is of no use to anyone.
  if (saved_ == 0) QFile::remove(job_.targetPath);
  emit finished(ok, message);
}

}  // namespace orv::ui
