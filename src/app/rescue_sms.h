#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nmea/lat_long.h"

namespace orv {

class Prompter;
class SettingsModel;
class SmsSender;

// What a coordinate without a value shows.
inline constexpr std::string_view kUnknownPositionText = "UNKNOWN\xC2\xB0";

inline constexpr std::string_view kRescueNumbersMissingText =
    "The Rescue SMS Numbers are not entered. Enter them at Main Menu->Option...->Record";
inline constexpr std::string_view kRescueSmsSentText = "Sending of Rescue SMS was successful!";
// %1: the number as entered.
inline constexpr std::string_view kRescueSmsFailedText =
    "Sending of Rescue SMS to the number: '%1' failed";

// The position as the Rescue dialog shows and sends it: "N 48°07.0380'" and
// "E 011°31.0000'", kUnknownPositionText for a part without value (both without a point).
struct RescuePositionTexts {
  std::string latitude;
  std::string longitude;
  bool operator==(const RescuePositionTexts&) const = default;
};
RescuePositionTexts RescuePositionTextsOf(const std::optional<LatLong>& position);

// The send button: neither text is unknown.
bool CanSendRescuePosition(const RescuePositionTexts& texts);
// The menu's send and copy: both texts present and neither unknown.
bool CanUseRescuePosition(const RescuePositionTexts& texts);

// latitude + "," + longitude + ";": the clipboard form and the heart of the message.
std::string EntireRescuePositionText(const RescuePositionTexts& texts);
// The whole message for the shown texts, lines ended by CR LF.
std::string RescueSmsText(const RescuePositionTexts& texts);

// The numbers to send to, in order: the first whenever entered, the second and third
// when entered and switched on. Empty when none is.
std::vector<std::string> RescueSmsNumbers(const SettingsModel& settings);

enum class RescueSmsOutcome { kNoNumbers, kAllSent, kSomeFailed };

// Sends the rescue message for `texts` to every number of RescueSmsNumbers (read now)
// through `sender`, then tells the user: that no number is entered, that all went out,
// or which numbers failed, one message each in sending order. Blocks while sending.
RescueSmsOutcome SendRescueSms(const SettingsModel& settings, const RescuePositionTexts& texts,
                               SmsSender& sender, Prompter& prompter);

}  // namespace orv
