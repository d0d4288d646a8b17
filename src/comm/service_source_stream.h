#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "comm/byte_stream.h"

namespace orv {

// A recording source that a service on the system bus feeds (a modem's GPS, the desktop's
// location), read like a receiver on a serial port. It takes no receiver commands: writes
// fail with EOPNOTSUPP.
class ServiceSourceStream : public ByteStream {
 public:
  // What a source's bus session gives the stream; the session's Qt side stays in the
  // source's own .cpp file.
  class Feed {
   public:
    virtual ~Feed() = default;
    virtual IoResult Read(char* buffer, size_t size) = 0;
    virtual void WakeReader() = 0;
    virtual void WakeWriter() = 0;
    virtual bool WriterWoken() const = 0;
  };

  ~ServiceSourceStream() override;
  ServiceSourceStream(const ServiceSourceStream&) = delete;
  ServiceSourceStream& operator=(const ServiceSourceStream&) = delete;

  IoResult Read(char* buffer, size_t size) override;
  IoResult Write(std::string_view bytes) override;
  void WakeReader() override;
  void WakeWriter() override;
  bool TakesReceiverCommands() const override { return false; }

 protected:
  explicit ServiceSourceStream(std::unique_ptr<Feed> feed);

 private:
  std::unique_ptr<Feed> feed_;
};

}  // namespace orv
