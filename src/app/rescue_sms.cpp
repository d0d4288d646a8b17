/*
 * Builds the rescue message from a position, decides whether the dialog may use it, and sends it
 * to the configured numbers. RescuePositionTextsOf turns an optional position into two texts.
 * CanSendRescuePosition and CanUseRescuePosition gate the dialog's actions on those texts.
 * SendRescueSms reads the numbers from the settings when called and hands one shared text to the
 * SmsSender for each number. It then reports the outcome through the Prompter.
 */
#include "app/rescue_sms.h"

#include "app/settings_model.h"
#include "app/track.h"
#include "platform/prompter.h"
#include "platform/sms_sender.h"

namespace orv {
namespace {

// The message is this start, then "lat,long;", then the end. For example, "N 48°07.0380'" and "E
// 011°31.0000'" give the start followed by "N 48°07.0380',E 011°31.0000';" and two CR LF.
constexpr std::string_view kMessageStart = "It may be emergency SMS, my location is:\r\n\r\n";
constexpr std::string_view kMessageEnd = "\r\n\r\n";

// An OK-only notice whose answer is ignored.
void Tell(Prompter& prompter, std::string text, std::string_view caption, PromptIcon icon) {
  Prompt prompt;
  prompt.text = std::move(text);
  prompt.caption = std::string(caption);
  prompt.icon = icon;
  prompt.buttons = PromptButtons::kOk;
  prompter.Ask(prompt);
}

// For number "112" the result is "Sending of Rescue SMS to the number: '112' failed".
std::string FailedText(const std::string& number) {
  // Built around the placeholder rather than with replace(), which GCC 12
  // misreads as an overlapping copy (-Wrestrict).
  const std::string_view pattern(kRescueSmsFailedText);
  const std::size_t at = pattern.find("%1");
  std::string text(pattern.substr(0, at));
  text.append(number).append(pattern.substr(at + 2));
  return text;
}

}  // namespace

RescuePositionTexts RescuePositionTextsOf(const std::optional<LatLong>& position) {
  // A default LatLong has neither part, so it shows both as unknown.
  const LatLong shown = position.value_or(LatLong());
  return {shown.LatitudeText(), shown.LongitudeText()};
}

bool CanSendRescuePosition(const RescuePositionTexts& texts) {
  // An empty text passes this check. RescuePositionTexts{} can be sent here but fails
  // CanUseRescuePosition.
  return texts.latitude != kUnknownPositionText && texts.longitude != kUnknownPositionText;
}

bool CanUseRescuePosition(const RescuePositionTexts& texts) {
  return !texts.latitude.empty() && !texts.longitude.empty() && CanSendRescuePosition(texts);
}

std::string EntireRescuePositionText(const RescuePositionTexts& texts) {
  return texts.latitude + "," + texts.longitude + ";";
}

std::string RescueSmsText(const RescuePositionTexts& texts) {
  std::string text(kMessageStart);
  text += EntireRescuePositionText(texts);
  text += kMessageEnd;
  return text;
}

std::vector<std::string> RescueSmsNumbers(const SettingsModel& settings) {
  std::vector<std::string> numbers;
  // A number goes in only when entered and switched on; the first number is always on. For
  // example, "a", "" and "c" with flag 2 on and flag 3 off yield only "a".
  const auto add = [&numbers](std::string number, bool on) {
    if (on && !number.empty()) numbers.push_back(std::move(number));
  };
  add(settings.Text(SettingId::kEmRescueSMSNumber1), true);
  add(settings.Text(SettingId::kEmRescueSMSNumber2),
      settings.Flag(SettingId::kSendRescueSMSNumber2));
  add(settings.Text(SettingId::kEmRescueSMSNumber3),
      settings.Flag(SettingId::kSendRescueSMSNumber3));
  return numbers;
}

RescueSmsOutcome SendRescueSms(const SettingsModel& settings, const RescuePositionTexts& texts,
                               SmsSender& sender, Prompter& prompter) {
  const std::vector<std::string> numbers = RescueSmsNumbers(settings);
  if (numbers.empty()) {
    Tell(prompter, std::string(kRescueNumbersMissingText), kProgramTitle, PromptIcon::kInformation);
    return RescueSmsOutcome::kNoNumbers;
  }
  // The same text is sent to every number.
  const std::string text = RescueSmsText(texts);
  // Every number gets its try before the user hears about any failure.
  std::vector<std::string> failed;
  for (const std::string& number : numbers) {
    if (!sender.Send(number, text)) failed.push_back(number);
  }
  if (failed.empty()) {
    Tell(prompter, std::string(kRescueSmsSentText), kProgramTitle, PromptIcon::kInformation);
    return RescueSmsOutcome::kAllSent;
  }
  // With three numbers of which two fail, the user sees two stop prompts in sending order and no
  // success message.
  for (const std::string& number : failed) {
    Tell(prompter, FailedText(number), kIrreparableErrorCaption, PromptIcon::kStop);
  }
  return RescueSmsOutcome::kSomeFailed;
}

}  // namespace orv
