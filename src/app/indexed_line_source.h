#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/indexed_line.h"
#include "nmea/nmea_sentence.h"

namespace orv {

// The lines of a file, read and indexed as sentences on a thread of their own
// while the caller processes the ones before: cutting lines and the one pass
// over each sentence's bytes then cost the caller nothing. Lines are those of
// LineReader, in the same order, handed over in batches so that the two
// threads meet (and the caller takes its locks) once per few thousand lines; at most a few batches
// wait, so memory stays bounded whatever the file's size.
class IndexedLineSource {
 public:
  // Starts reading; does not take ownership of `fd`.
  explicit IndexedLineSource(int fd);
  // Stops the reading thread, also when lines are left.
  ~IndexedLineSource();

  IndexedLineSource(const IndexedLineSource&) = delete;
  IndexedLineSource& operator=(const IndexedLineSource&) = delete;

  // The next lines in order, valid until the following call; false at the
  // end of the input, after a read error or when memory ran out.
  bool Next(std::span<const IndexedLine>& lines);

  // After Next returned false: why it ended.
  bool ReadFailed() const;
  bool OutOfMemory() const;

 private:
  struct Batch {
    std::string bytes;
    std::vector<uint32_t> ends;  // one past each line's last byte in `bytes`
    std::vector<NmeaSentence::Index> indexes;
    std::vector<IndexedLine> lines;  // made once `bytes` no longer grows
    void Clear() {
      bytes.clear();
      ends.clear();
      indexes.clear();
      lines.clear();
    }
  };

  void Read(int fd);
  // A batch to fill: a used one when there is one; null once stopped.
  std::unique_ptr<Batch> TakeEmpty();
  // Hands a filled batch to the caller; false once stopped.
  bool Hand(std::unique_ptr<Batch> batch);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> ready_;
  std::vector<std::unique_ptr<Batch>> empty_;
  bool finished_ = false;  // the reader has handed its last batch
  bool stopping_ = false;  // the caller is gone
  bool readFailed_ = false;
  bool outOfMemory_ = false;

  // The caller's side.
  std::unique_ptr<Batch> current_;

  std::thread reader_;
};

}  // namespace orv
