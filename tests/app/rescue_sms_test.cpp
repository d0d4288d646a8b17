/*
 * Checks the rescue SMS helpers: position parts are turned into fixed texts, or into the unknown
 * text, and those texts decide whether the button and the menu are offered. They also become the
 * message body that SendRescueSms sends to each usable number. The number settings come from an
 * in-memory settings store, a FakeSmsSender records each send and can fail chosen numbers, and a
 * ScriptedPrompter records every prompt. The sender and prompter record are then compared with the
 * expected recipients, order and messages.
 */
#include "app/rescue_sms.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_model.h"
#include "decimal_comma_locale.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "platform/sms_sender.h"

namespace orv {
namespace {

// Expected text for a part of the position that is not known; the tests compare whole strings with
// it.
constexpr const char* kUnknown = "UNKNOWN\xC2\xB0";
constexpr const char* kLatitude =
    "N 48\xC2\xB0"
    "07.0380'";
constexpr const char* kLongitude =
    "E 011\xC2\xB0"
    "31.0000'";
constexpr const char* kProgram = "Orvelle Recorder 7 Beta";

// Records every send; the numbers in `failing` fail.
class FakeSmsSender : public SmsSender {
 public:
  // Numbers absent from `failing` succeed; an empty set makes every send succeed.
  explicit FakeSmsSender(std::set<std::string> failing = {}) : failing_(std::move(failing)) {}
  // The send is recorded before the result is decided, so failed numbers still show in Numbers()
  // and the order of all attempts can be checked.
  bool Send(const std::string& number, const std::string& text) override {
    sent_.emplace_back(number, text);
    return failing_.count(number) == 0;
  }
  // Recipients in the order Send was called; the sent texts are checked separately through Sent().
  std::vector<std::string> Numbers() const {
    std::vector<std::string> numbers;
    for (const auto& sent : sent_) numbers.push_back(sent.first);
    return numbers;
  }
  const std::vector<std::pair<std::string, std::string>>& Sent() const { return sent_; }

 private:
  std::set<std::string> failing_;
  std::vector<std::pair<std::string, std::string>> sent_;
};

// Builds a position from signed decimal degrees, so negative values must come out as S and W.
LatLong Position(double latitude, double longitude) {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  return position;
}

// The guard sets a decimal-comma locale for the scope of the test, yet the expected texts use a
// point, so the formatting must not follow the locale.
TEST(RescuePositionTexts, ShowEachPartOrUnknownWhateverTheLocale) {
  test::DecimalCommaLocale german;
  LatLong latitudeOnly;
  // 4807.038 carries degrees and minutes together, 48 and 7.038, giving the same text as the first
  // case; the longitude stays unset and so shows as unknown.
  latitudeOnly.SetLatitude(4807.038, NorthSouth::kNorth);
  // Worked example: 48.1173 degrees has 0.1173 × 60 = 7.038 minutes, shown as 07.0380', and 31/60
  // of a degree is 31.0000'. A default LatLong and no position at all both give unknown for both
  // parts.
  const struct {
    std::optional<LatLong> position;
    RescuePositionTexts texts;
  } cases[] = {
      {Position(48.1173, 11.0 + 31.0 / 60.0), {kLatitude, kLongitude}},
      {Position(-33.5, -151.25),
       {"S 33\xC2\xB0"
        "30.0000'",
        "W 151\xC2\xB0"
        "15.0000'"}},
      {latitudeOnly, {kLatitude, kUnknown}},
      {LatLong(), {kUnknown, kUnknown}},
      {std::nullopt, {kUnknown, kUnknown}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.latitude + " " + c.texts.longitude);
    EXPECT_EQ(RescuePositionTextsOf(c.position), c.texts);
  }
}

// Per these cases the button is refused only when a part reads unknown, so empty texts still pass
// it, while the menu additionally refuses empty texts.
TEST(RescuePositionTexts, TheButtonNeedsBothPartsKnownAndTheMenuAlsoNeedsThemShown) {
  const struct {
    RescuePositionTexts texts;
    bool button;
    bool menu;
  } cases[] = {
      {{kLatitude, kLongitude}, true, true}, {{kUnknown, kLongitude}, false, false},
      {{kLatitude, kUnknown}, false, false}, {{kUnknown, kUnknown}, false, false},
      {{"", kLongitude}, true, false},       {{"", ""}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.latitude + " | " + c.texts.longitude);
    EXPECT_EQ(CanSendRescuePosition(c.texts), c.button);
    EXPECT_EQ(CanUseRescuePosition(c.texts), c.menu);
  }
}

// The message holds "latitude,longitude;" between two CRLF pairs on each side, after a fixed
// opening line.
TEST(RescuePositionTexts, TheMessageCarriesTheShownTextsBetweenBlankLines) {
  EXPECT_EQ(EntireRescuePositionText({kLatitude, kLongitude}),
            std::string(kLatitude) + "," + kLongitude + ";");
  EXPECT_EQ(RescueSmsText({kLatitude, kLongitude}),
            "It may be emergency SMS, my location is:\r\n\r\n"
            "N 48\xC2\xB0"
            "07.0380',E 011\xC2\xB0"
            "31.0000';\r\n\r\n");
}

// Numbers() writes all five settings on each call, so a case never inherits numbers or switches
// from the one before it.
class RescueSmsSendTest : public ::testing::Test {
 protected:
  void Numbers(const std::string& first, const std::string& second, bool sendSecond,
               const std::string& third, bool sendThird) {
    settings_.WriteText(SettingId::kEmRescueSMSNumber1, first);
    settings_.WriteText(SettingId::kEmRescueSMSNumber2, second);
    settings_.WriteText(SettingId::kEmRescueSMSNumber3, third);
    settings_.WriteDword(SettingId::kSendRescueSMSNumber2, sendSecond ? 1 : 0);
    settings_.WriteDword(SettingId::kSendRescueSMSNumber3, sendThird ? 1 : 0);
  }
  // Uses the fixture's prompter, whose Asked() the failure test reads afterwards.
  RescueSmsOutcome Send(FakeSmsSender& sender) {
    return SendRescueSms(settings_, {kLatitude, kLongitude}, sender, prompter_);
  }

  MemorySettingsStore store_;
  SettingsModel settings_{store_};
  ScriptedPrompter prompter_;
};

// Numbers are sent exactly as typed, leading space included. The first number needs no switch, and
// a switched-on but empty number is skipped.
TEST_F(RescueSmsSendTest, SendsToTheEnteredAndSwitchedOnNumbersInOrderAsTyped) {
  const struct {
    const char* name;
    std::string first, second;
    bool sendSecond;
    std::string third;
    bool sendThird;
    std::vector<std::string> sentTo;
  } cases[] = {
      {"only the second, switched on", "", "+49 170 1234567", true, "", false, {"+49 170 1234567"}},
      {"all three",
       "112",
       "+44 7700 900123",
       true,
       " 0171 99",
       true,
       {"112", "+44 7700 900123", " 0171 99"}},
      {"second switched off", "112", "0171 2", false, "0171 3", true, {"112", "0171 3"}},
      {"third switched on but empty", "112", "", true, "", true, {"112"}},
      {"the first needs no switch", "112", "0171 2", false, "0171 3", false, {"112"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Numbers(c.first, c.second, c.sendSecond, c.third, c.sendThird);
    // A fresh prompter and sender per case, so Asked() and Sent() hold only this case's prompts
    // and sends.
    ScriptedPrompter prompter;
    FakeSmsSender sender;
    EXPECT_EQ(SendRescueSms(settings_, {kLatitude, kLongitude}, sender, prompter),
              RescueSmsOutcome::kAllSent);
    EXPECT_EQ(sender.Numbers(), c.sentTo);
    for (const auto& sent : sender.Sent()) {
      EXPECT_EQ(sent.second, RescueSmsText({kLatitude, kLongitude}));
    }
    ASSERT_EQ(prompter.Asked().size(), 1u);
    const Prompt told = prompter.Asked()[0];
    EXPECT_EQ(told.text, "Sending of Rescue SMS was successful!");
    EXPECT_EQ(told.caption, kProgram);
    EXPECT_EQ(told.icon, PromptIcon::kInformation);
    EXPECT_EQ(told.buttons, PromptButtons::kOk);
  }
}

// The first number is always empty here, and no case leaves a second or third number both entered
// and switched on. Each gives kNoNumbers, no send and a single prompt.
TEST_F(RescueSmsSendTest, WithoutAUsableNumberAsksForThemAndSendsNothing) {
  const struct {
    const char* name;
    std::string second;
    bool sendSecond;
    std::string third;
    bool sendThird;
  } cases[] = {
      {"nothing entered", "", false, "", false},
      {"third entered but switched off", "", false, "0171 3", false},
      {"second and third switched off", "0171 2", false, "0171 3", false},
      {"switched on but empty", "", true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Numbers("", c.second, c.sendSecond, c.third, c.sendThird);
    ScriptedPrompter prompter;
    FakeSmsSender sender;
    EXPECT_EQ(SendRescueSms(settings_, {kLatitude, kLongitude}, sender, prompter),
              RescueSmsOutcome::kNoNumbers);
    EXPECT_TRUE(sender.Sent().empty());
    ASSERT_EQ(prompter.Asked().size(), 1u);
    const Prompt told = prompter.Asked()[0];
    EXPECT_EQ(told.text,
              "The Rescue SMS Numbers are not entered. Enter them at Main "
              "Menu->Option...->Record");
    EXPECT_EQ(told.caption, kProgram);
    EXPECT_EQ(told.icon, PromptIcon::kInformation);
  }
}

// Two of three numbers fail: all three are still tried, and only the two error prompts appear,
// with no success message.
TEST_F(RescueSmsSendTest, EveryFailedNumberIsReportedInOrderAndNoSuccessIsClaimed) {
  Numbers("112", "+44 7700 900123", true, "0171 3", true);
  FakeSmsSender sender({"112", "0171 3"});
  EXPECT_EQ(Send(sender), RescueSmsOutcome::kSomeFailed);
  // A failure stops nobody else from being told.
  EXPECT_EQ(sender.Numbers(), (std::vector<std::string>{"112", "+44 7700 900123", "0171 3"}));
  const std::vector<Prompt> told = prompter_.Asked();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].text, "Sending of Rescue SMS to the number: '112' failed");
  EXPECT_EQ(told[1].text, "Sending of Rescue SMS to the number: '0171 3' failed");
  for (const Prompt& prompt : told) {
    EXPECT_EQ(prompt.caption, "Irreparable Error");
    EXPECT_EQ(prompt.icon, PromptIcon::kStop);
  }
}

}  // namespace
}  // namespace orv
