#pragma once

#include <string>

#include "platform/sms_sender.h"

namespace orv {

// Sends through ModemManager on D-Bus: the first modem that offers messaging creates the
// message (class 1, no delivery report, where the modem takes those) and sends it. Without
// a bus, ModemManager or such a modem every send fails. The message object is deleted
// again after the attempt, so the modem's list does not fill up.
class ModemManagerSmsSender : public SmsSender {
 public:
  // The system bus.
  ModemManagerSmsSender() = default;
  // The bus at a D-Bus address ("unix:path=..."); empty for the system bus.
  explicit ModemManagerSmsSender(std::string busAddress) : busAddress_(std::move(busAddress)) {}

  bool Send(const std::string& number, const std::string& text) override;

 private:
  std::string busAddress_;
};

}  // namespace orv
