#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

namespace orv {

// How a caller follows a long import and stops it. The importer counts the
// records it applies (waypoints, route points, track points) and checks the
// cancel flag between records, so that an import stops at a record boundary
// and never leaves half a record behind.
class ImportProgress {
 public:
  // (done, total); total 0 while the document is still being read.
  using Callback = std::function<void(size_t done, size_t total)>;

  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  // Not owned; null means the import cannot be cancelled.
  void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

  // True when the caller asked to stop; the importer then stops where it is
  // and remembers that it did.
  bool StopHere() {
    if (cancel_ == nullptr || !cancel_->load(std::memory_order_relaxed)) return false;
    stopped_ = true;
    return true;
  }
  // Whether the import stopped early because it was asked to.
  bool Stopped() const { return stopped_; }

  // A new import: nothing done, the total not known yet.
  void Restart() {
    stopped_ = false;
    Begin(0);
  }
  // The document is read: `total` records are to be applied.
  void Begin(size_t total) {
    total_ = total;
    done_ = 0;
    Tell();
  }
  // Told every kStep records, not for each: a caller may repaint on it.
  void Advance(size_t count = 1) {
    done_ += count;
    if (done_ - told_ >= kStep || done_ >= total_) Tell();
  }

 private:
  static constexpr size_t kStep = 256;

  void Tell() {
    told_ = done_;
    if (callback_) callback_(done_, total_);
  }

  Callback callback_;
  const std::atomic<bool>* cancel_ = nullptr;
  size_t total_ = 0;
  size_t done_ = 0;
  size_t told_ = 0;
  bool stopped_ = false;
};

}  // namespace orv
