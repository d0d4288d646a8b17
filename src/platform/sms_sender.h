#pragma once

#include <string>

namespace orv {

// Hands one text message to the platform's SMS service. A system without such a
// service fails every send.
class SmsSender {
 public:
  virtual ~SmsSender() = default;

  // `number` goes to the service as typed (a leading "+" and spaces included); `text`
  // is UTF-8. True when the service took the message for delivery. Blocks the caller
  // until the service answers.
  virtual bool Send(const std::string& number, const std::string& text) = 0;
};

}  // namespace orv
