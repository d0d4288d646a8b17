/*
 * Tests the rescue dialog with a position read through a lambda over position_, an in-memory
 * settings store, a fake SMS sender and a prompter that records its messages. Open builds the
 * dialog and caches its two read-only position edits, the send button and the two menu actions by
 * object name, and ExpectShown checks all five together. Tick() re-reads the position on demand,
 * and the dialog also refreshes by itself within three seconds. The sender and the prompter log
 * the override cursor at each call, so tests can check which cursor sending and messages run
 * under.
 */
#include "ui/dialogs/rescue/rescue_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/rescue_sms.h"
#include "app/settings_model.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "platform/sms_sender.h"

namespace orv::ui {
namespace {

// The text each edit shows while its part of the position is unknown.
constexpr const char* kUnknown = "UNKNOWN\xC2\xB0";
// Munich()'s latitude of 48.1173 degrees in the dialog's format: 0.1173 × 60 = 7.038 minutes,
// shown as 07.0380.
constexpr const char* kLatitude =
    "N 48\xC2\xB0"
    "07.0380'";
// A longitude of 11 + 31/60 degrees gives 011 degrees and 31.0000 minutes, padded to three digits,
// on the east side.
constexpr const char* kLongitude =
    "E 011\xC2\xB0"
    "31.0000'";

// The override cursor's shape at a moment, or nothing when none is set.
std::optional<Qt::CursorShape> CursorNow() {
  // Null while no override cursor is pushed, which the caller reads as no cursor set.
  const QCursor* cursor = QGuiApplication::overrideCursor();
  if (cursor == nullptr) return std::nullopt;
  return cursor->shape();
}

class FakeSmsSender : public SmsSender {
 public:
  // Logs every attempt with the cursor at that moment, and reports failure only for numbers put in
  // failing.
  bool Send(const std::string& number, const std::string& text) override {
    sent.emplace_back(number, text);
    cursors.push_back(CursorNow());
    return failing.count(number) == 0;
  }
  std::set<std::string> failing;
  std::vector<std::pair<std::string, std::string>> sent;
  std::vector<std::optional<Qt::CursorShape>> cursors;
};

// Notes the cursor each message comes up under.
class CursorNotingPrompter : public ScriptedPrompter {
 public:
  // Notes the cursor, then hands the prompt to the scripted base, whose Asked() later lists what
  // was asked.
  PromptAnswer Ask(const Prompt& prompt) override {
    cursors.push_back(CursorNow());
    return ScriptedPrompter::Ask(prompt);
  }
  std::vector<std::optional<Qt::CursorShape>> cursors;
};

// 48.1173 and 11 + 31/60 degrees, the values that kLatitude and kLongitude show.
LatLong Munich() {
  LatLong position;
  position.SetDegrees(48.1173, 11.0 + 31.0 / 60.0);
  return position;
}

class RescueDlgTest : public ::testing::Test {
 protected:
  // The callback copies position_ on each call, so a test moves the position by assigning
  // position_ and calling Tick().
  std::unique_ptr<CRescueDlg> Open() {
    auto dialog = std::make_unique<CRescueDlg>(
        settings_, prompter_, sender_, [this] { return position_; }, theme_);
    latitude_ = dialog->findChild<QLineEdit*>(QStringLiteral("latitudeEdit"));
    longitude_ = dialog->findChild<QLineEdit*>(QStringLiteral("longitudeEdit"));
    send_ = dialog->findChild<QPushButton*>(QStringLiteral("sendButton"));
    sendAction_ = dialog->findChild<QAction*>(QStringLiteral("action_Send_Rescue_SMS"));
    copyAction_ = dialog->findChild<QAction*>(QStringLiteral("action_Copy_entire_Position"));
    // A missing child fails the test without stopping it, and its null pointer stays cached.
    EXPECT_TRUE(latitude_ && longitude_ && send_ && sendAction_ && copyAction_);
    return dialog;
  }

  // What the dialog shows and offers: the two texts, the button, the two menu items.
  void ExpectShown(const std::string& latitude, const std::string& longitude, bool enabled) {
    EXPECT_EQ(latitude_->text().toStdString(), latitude);
    EXPECT_EQ(longitude_->text().toStdString(), longitude);
    EXPECT_EQ(send_->isEnabled(), enabled);
    EXPECT_EQ(sendAction_->isEnabled(), enabled);
    EXPECT_EQ(copyAction_->isEnabled(), enabled);
  }

  MemorySettingsStore store_;
  SettingsModel settings_{store_};
  CursorNotingPrompter prompter_;
  FakeSmsSender sender_;
  // Empty until a test sets it, so a freshly opened dialog shows the unknown texts.
  std::optional<LatLong> position_;
  Theme theme_{false, 1};
  QLineEdit* latitude_ = nullptr;
  QLineEdit* longitude_ = nullptr;
  QPushButton* send_ = nullptr;
  QAction* sendAction_ = nullptr;
  QAction* copyAction_ = nullptr;
};

TEST_F(RescueDlgTest, OffersSendingAndCopyingOnlyWhileBothPartsAreKnown) {
  const auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), "Rescue");
  EXPECT_EQ(dialog->findChild<QGroupBox*>()->title(), "Current &position");
  EXPECT_EQ(send_->text(), "Send Rescue SMS");
  EXPECT_EQ(sendAction_->text(), "Send Rescue &SMS");
  EXPECT_EQ(copyAction_->text(), "Cop&y entire Position");
  EXPECT_TRUE(latitude_->isReadOnly());
  EXPECT_TRUE(longitude_->isReadOnly());
  ExpectShown(kUnknown, kUnknown, false);

  position_ = Munich();
  dialog->Tick();
  ExpectShown(kLatitude, kLongitude, true);

  // 4807.038 puts degrees and minutes together: 48 degrees and 7.038 minutes, the same as Munich.
  // With no longitude set, that part reads unknown and nothing is offered.
  LatLong latitudeOnly;
  latitudeOnly.SetLatitude(4807.038, NorthSouth::kNorth);
  position_ = latitudeOnly;
  dialog->Tick();
  ExpectShown(kLatitude, kUnknown, false);

  position_.reset();
  dialog->Tick();
  ExpectShown(kUnknown, kUnknown, false);
}

TEST_F(RescueDlgTest, RefreshesEverySecondAndLeavesAnUnchangedTextAlone) {
  const auto dialog = Open();
  position_ = Munich();
  // No Tick() is called here; the dialog's own refresh must enable sending within three seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return send_->isEnabled(); }, 3000));
  ExpectShown(kLatitude, kLongitude, true);

  // A part of the text picked out to read stays picked out while the position holds.
  latitude_->setSelection(2, 3);
  longitude_->setSelection(0, 1);
  // The selections made just above must survive a tick with the same position, so an unchanged
  // text is not set again.
  dialog->Tick();
  EXPECT_EQ(latitude_->selectedText().toStdString(), "48\xC2\xB0");
  EXPECT_EQ(longitude_->selectedText().toStdString(), "E");
}

TEST_F(RescueDlgTest, TheButtonAndTheMenuItemSendTheShownTextsUnderTheWaitCursor) {
  // Numbers 1 and 3 are filled and number 3's send flag is on; number 2 stays empty.
  settings_.WriteText(SettingId::kEmRescueSMSNumber1, "112");
  settings_.WriteText(SettingId::kEmRescueSMSNumber3, "+49 170 1234567");
  settings_.WriteDword(SettingId::kSendRescueSMSNumber3, 1);
  // Sending to "112" fails, so each of the two sends raises one failure message.
  sender_.failing = {"112"};
  position_ = Munich();
  const auto dialog = Open();
  const std::string text = RescueSmsText({kLatitude, kLongitude});

  // The button and then the menu item each send to both numbers in order, which gives four sends
  // and two failure prompts.
  send_->click();
  sendAction_->trigger();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"112", text}, {"+49 170 1234567", text}, {"112", text}, {"+49 170 1234567", text}};
  EXPECT_EQ(sender_.sent, expected);
  for (const auto& cursor : sender_.cursors) EXPECT_EQ(cursor, Qt::WaitCursor);
  const std::vector<Prompt> told = prompter_.Asked();
  ASSERT_EQ(told.size(), 2u);
  for (const Prompt& prompt : told) {
    EXPECT_EQ(prompt.text, "Sending of Rescue SMS to the number: '112' failed");
  }
  // The messages come up under the arrow, and the wait cursor is gone afterwards.
  for (const auto& cursor : prompter_.cursors) EXPECT_EQ(cursor, Qt::ArrowCursor);
  EXPECT_FALSE(CursorNow().has_value());
}

TEST_F(RescueDlgTest, CopiesTheShownTextsAsOneLine) {
  position_ = Munich();
  const auto dialog = Open();
  // Cleared first, so the text read back can only come from the copy action.
  QGuiApplication::clipboard()->clear();
  // Latitude, a comma, longitude and a closing semicolon, all on one line.
  copyAction_->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            std::string(kLatitude) + "," + kLongitude + ";");
}

}  // namespace
}  // namespace orv::ui
