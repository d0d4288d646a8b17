/*
 * Adapts a bus session's Feed to ByteStream. Reads and wake-ups go straight to the feed, and
 * nothing is ever written.
 */
#include "comm/service_source_stream.h"

#include <cerrno>
#include <utility>

namespace orv {

ServiceSourceStream::ServiceSourceStream(std::unique_ptr<Feed> feed) : feed_(std::move(feed)) {}

ServiceSourceStream::~ServiceSourceStream() = default;

IoResult ServiceSourceStream::Read(char* buffer, size_t size) {
  // A zero-size read answers at once without reaching the feed.
  if (size == 0) return {IoStatus::kDone, 0, 0};
  return feed_->Read(buffer, size);
}

IoResult ServiceSourceStream::Write(std::string_view) {
  // After the writer has been woken, a write answers kStopped, so the sender ends without
  // reporting a failure.
  if (feed_->WriterWoken()) return {IoStatus::kStopped, 0, 0};
  return {IoStatus::kFailed, 0, EOPNOTSUPP};
}

void ServiceSourceStream::WakeReader() {
  feed_->WakeReader();
}

void ServiceSourceStream::WakeWriter() {
  feed_->WakeWriter();
}

}  // namespace orv
