/*
 * Reads a file on its own thread, cutting it into lines and indexing each one as a sentence, then
 * hands the lines to the caller in batches. Read fills batches from TakeEmpty and queues them in
 * ready_ through Hand. Next takes the front batch as current_ and recycles the previous one into
 * empty_, so buffers are reused. One mutex and condition variable guard the queues and flags.
 * TakeEmpty blocks while kBatchesAhead batches wait, which bounds memory. The destructor sets
 * stopping_ and joins the thread.
 */
#include "app/indexed_line_source.h"

#include <new>
#include <utility>

#include "app/line_reader.h"

namespace orv {
namespace {

// Lines per batch: a day log is about 700,000 lines, so the threads meet a
// thousand times; a batch of sentences is some 200 KB.
constexpr size_t kBatchLines = 1024;
// Batches filled ahead of the caller at most.
constexpr size_t kBatchesAhead = 2;

}  // namespace

// reader_ is declared last, so every member the thread touches is constructed before the thread
// starts.
IndexedLineSource::IndexedLineSource(int fd) : reader_([this, fd] { Read(fd); }) {}

IndexedLineSource::~IndexedLineSource() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

void IndexedLineSource::Read(int fd) {
  bool readFailed = false;
  bool outOfMemory = false;
  try {
    LineReader reader(fd);
    std::string_view line;
    bool more = true;
    while (more) {
      std::unique_ptr<Batch> batch = TakeEmpty();
      if (!batch) break;
      while (batch->ends.size() < kBatchLines && (more = reader.Next(line))) {
        batch->bytes.append(line);
        batch->ends.push_back(static_cast<uint32_t>(batch->bytes.size()));
        batch->indexes.push_back(NmeaSentence::IndexOf(line));
      }
      // A batch is empty only when the file ended exactly on a batch boundary. It is dropped, and
      // the loop exits because more is false.
      if (batch->ends.empty()) continue;
      size_t begin = 0;
      // The views are made only after bytes stops growing, because each append may reallocate the
      // string and leave earlier views dangling.
      for (size_t i = 0; i < batch->ends.size(); ++i) {
        const std::string_view text(batch->bytes.data() + begin, batch->ends[i] - begin);
        batch->lines.push_back({text, &batch->indexes[i]});
        begin = batch->ends[i];
      }
      if (!Hand(std::move(batch))) break;
    }
    readFailed = reader.ReadFailed();
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    readFailed_ = readFailed;
    outOfMemory_ = outOfMemory;
  }
  changed_.notify_all();
}

std::unique_ptr<IndexedLineSource::Batch> IndexedLineSource::TakeEmpty() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBatchesAhead; });
  if (stopping_) return nullptr;
  if (empty_.empty()) {
    lock.unlock();
    auto batch = std::make_unique<Batch>();
    batch->ends.reserve(kBatchLines);
    batch->indexes.reserve(kBatchLines);
    batch->lines.reserve(kBatchLines);
    return batch;
  }
  std::unique_ptr<Batch> batch = std::move(empty_.back());
  empty_.pop_back();
  return batch;
}

bool IndexedLineSource::Hand(std::unique_ptr<Batch> batch) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    ready_.push_back(std::move(batch));
  }
  changed_.notify_all();
  return true;
}

bool IndexedLineSource::Next(std::span<const IndexedLine>& lines) {
  std::unique_lock lock(mutex_);
  if (current_) {
    current_->Clear();
    empty_.push_back(std::move(current_));
  }
  changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
  if (ready_.empty()) return false;
  current_ = std::move(ready_.front());
  ready_.pop_front();
  lock.unlock();
  // The notify comes after unlocking and wakes the reader, which may be waiting for ready_ to drop
  // below kBatchesAhead.
  changed_.notify_all();
  lines = current_->lines;
  return true;
}

bool IndexedLineSource::ReadFailed() const {
  std::lock_guard lock(mutex_);
  return readFailed_;
}

bool IndexedLineSource::OutOfMemory() const {
  std::lock_guard lock(mutex_);
  return outOfMemory_;
}

}  // namespace orv
