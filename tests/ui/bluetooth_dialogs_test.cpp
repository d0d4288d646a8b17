/*
 * Tests for the Bluetooth device chooser and channel chooser dialogs, driven through their widgets
 * as found by object name. The fixture joins an in-memory settings store, a settings model over it
 * and a fake discovery. Each device test stores settings, builds and shows the dialog, clicks
 * Refresh, and spins the event loop until the search has ended. It then checks the rows, the
 * status line, the buttons and what was written back. GatedDiscovery holds an inquiry until the
 * test opens it, so a test can look at the dialog mid-search or close it before the radio answers.
 * RecordingPrompter captures message boxes and the thread each was asked from.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_model.h"
#include "comm/bluetooth_messages.h"
#include "comm/bluetooth_test_fakes.h"
#include "platform/prompter.h"
#include "platform/settings_store_memory.h"
#include "ui/dialogs/comm/select_bluetooth_channel_dlg.h"
#include "ui/dialogs/comm/select_bluetooth_device_dlg.h"

namespace orv::ui {
namespace {

// The empty name of kNameless is what the dialog shows as kBtUnknownDeviceName; each address is
// shown as 12 hex digits, e.g. 0x001B2C3D4E5F as "001B2C3D4E5F".
const BluetoothDeviceEntry kReceiver{"GPS 10", 0x001B2C3D4E5Full};
const BluetoothDeviceEntry kNameless{"", 0x00026F112233ull};
const BluetoothDeviceEntry kRemembered{"Old Logger", 0x000A0B0C0D0Eull};

// Processes events until `done` or about `limitMs` have passed.
bool SpinUntil(const std::function<bool()>& done, int limitMs = 3000) {
  // QTest::qWait processes events while it waits, so results queued to the dialog from elsewhere
  // are delivered between checks.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // On timeout `done` is asked once more, so a condition met during the last 20 ms wait still
    // counts as success.
    if (clock.elapsed() > limitMs) return done();
    QTest::qWait(20);
  }
  return true;
}

QPushButton* Button(const QDialog& dialog, QDialogButtonBox::StandardButton which) {
  // Both dialogs keep their OK and Cancel buttons in a box named "buttons".
  return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(which);
}

// The program's message boxes, noting whether each was asked on the GUI thread.
class RecordingPrompter : public Prompter {
 public:
  PromptAnswer Ask(const Prompt& prompt) override {
    // The lock is held because Ask may be called from any thread; both vectors are pushed under
    // it, so entry i of each belongs to the same prompt.
    std::lock_guard lock(mutex_);
    asked_.push_back(prompt);
    onGuiThread_.push_back(QThread::currentThread() == qApp->thread());
    // Always answers OK, so the code under test goes on as if the user dismissed the box.
    return PromptAnswer::kOk;
  }
  // Returns a copy so the test can read it after the lock is released.
  std::vector<Prompt> Asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  std::vector<bool> OnGuiThread() const {
    std::lock_guard lock(mutex_);
    return onGuiThread_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Prompt> asked_;
  std::vector<bool> onGuiThread_;
};

// A radio that answers only once the test opens the gate, however long the
// dialog has wanted it to stop.
class GatedDiscovery : public BluetoothDiscovery {
 public:
  // Set by the test, by another thread or by the destructor; Inquire polls it.
  std::atomic<bool> open{false};
  // Lets a test wait until an inquiry left running by a closed dialog has really ended.
  std::atomic<bool> answered{false};
  std::vector<BluetoothDeviceEntry> devices;

  // A search left behind by a failed check must not outlive the radio.
  ~GatedDiscovery() override {
    // Opening the gate makes any pending Inquire return; the loop below then waits until none is
    // still inside it, so no thread touches the object once it is gone.
    open = true;
    while (inquiring_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // The stop flag is ignored on purpose: the inquiry ends only when the gate opens, polled every 5
  // ms.
  InquiryResult Inquire(const std::atomic<bool>&) override {
    ++inquiring_;
    while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    InquiryResult result;
    result.devices = devices;
    answered = true;
    // Decremented last, so the destructor's wait covers the read of `devices` and the write to
    // `answered`.
    --inquiring_;  // the last touch of this object
    return result;
  }
  // No service search is expected in these tests; an empty result is enough.
  ServiceSearchResult SearchSerialPortService(std::uint64_t) override { return {}; }

 private:
  std::atomic<int> inquiring_{0};
};

class BluetoothDeviceDialogTest : public ::testing::Test {
 protected:
  static QTableView* Table(const QDialog& dialog) {
    return dialog.findChild<QTableView*>(QStringLiteral("deviceTable"));
  }
  static int Rows(const QDialog& dialog) { return Table(dialog)->model()->rowCount(); }
  static std::string Cell(const QDialog& dialog, int row, int column) {
    const QAbstractItemModel* model = Table(dialog)->model();
    return model->data(model->index(row, column)).toString().toStdString();
  }
  static std::string Status(const QDialog& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("statusLabel"))->text().toStdString();
  }
  static void ClickRefresh(const QDialog& dialog) {
    QPushButton* refresh = dialog.findChild<QPushButton*>(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(refresh->isEnabled());
    refresh->click();
  }
  static bool SearchOver(const CSelectBluetoothDeviceDlg& dialog) {
    // Requires both the flag and the label to have left the searching state, so a test does not
    // read the status between the two changes.
    return !dialog.SearchRunning() && Status(dialog) != kBtSearchRunningText;
  }

  MemorySettingsStore store_;
  // Declared after store_ so that the store it is built on exists first.
  SettingsModel settings_{store_};
  orv::testing::FakeBluetoothDiscovery discovery_;
};

TEST_F(BluetoothDeviceDialogTest, OpensWithTheRememberedDevicesAndStoredColumnWidths) {
  const std::vector<BluetoothDeviceEntry> remembered{kRemembered, kNameless};
  ASSERT_TRUE(settings_.WriteBluetoothDevices(remembered));
  ASSERT_TRUE(settings_.WriteDword(SettingId::kBluetoothDeviceListDeviceNameWidth, 140));
  // Too narrow for its caption.
  ASSERT_TRUE(settings_.WriteDword(SettingId::kBluetoothDeviceListDeviceAddressWidth, 12));
  CSelectBluetoothDeviceDlg dialog(discovery_, settings_);
  dialog.show();

  QTableView* table = Table(dialog);
  ASSERT_NE(table, nullptr);
  const QAbstractItemModel* model = table->model();
  ASSERT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "Device Name");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Device Address");
  ASSERT_EQ(Rows(dialog), 2);
  EXPECT_EQ(Cell(dialog, 0, 0), "Old Logger");
  EXPECT_EQ(Cell(dialog, 0, 1), "000A0B0C0D0E");
  // Stored without a name.
  EXPECT_EQ(Cell(dialog, 1, 0), kBtUnknownDeviceName);
  EXPECT_EQ(Cell(dialog, 1, 1), "00026F112233");
  EXPECT_EQ(table->columnWidth(0), 140);
  EXPECT_GE(table->columnWidth(1), table->horizontalHeader()->sectionSizeHint(1));
  EXPECT_GT(table->columnWidth(1), 12);
  EXPECT_EQ(Status(dialog), "");
  // Nothing to return until a device is selected.
  EXPECT_FALSE(Button(dialog, QDialogButtonBox::Ok)->isEnabled());
  // Opening the dialog starts no service search on any device.
  EXPECT_TRUE(discovery_.searchedAddresses.empty());
}

TEST_F(BluetoothDeviceDialogTest, RefreshListsTheDevicesFoundAndOkReturnsTheChosenOne) {
  ASSERT_TRUE(settings_.WriteBluetoothDevices(std::vector{kRemembered}));
  discovery_.inquiry.devices = {kReceiver, kNameless};
  CSelectBluetoothDeviceDlg dialog(discovery_, settings_);
  dialog.show();

  ClickRefresh(dialog);
  // A Refresh replaces the list rather than adding to it, so two rows means the remembered device
  // has gone.
  ASSERT_TRUE(SpinUntil([&] { return Rows(dialog) == 2; }));
  // The list was cleared: the remembered device has gone.
  EXPECT_EQ(Cell(dialog, 0, 0), "GPS 10");
  EXPECT_EQ(Cell(dialog, 0, 1), "001B2C3D4E5F");
  EXPECT_EQ(Cell(dialog, 1, 0), kBtUnknownDeviceName);
  EXPECT_EQ(Cell(dialog, 1, 1), "00026F112233");
  ASSERT_TRUE(SpinUntil([&] { return SearchOver(dialog); }));
  EXPECT_EQ(Status(dialog), "");

  Table(dialog)->selectRow(1);
  ASSERT_TRUE(Button(dialog, QDialogButtonBox::Ok)->isEnabled());
  Button(dialog, QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Choosing the nameless device returns it with the unknown-device name filled in, and it is
  // stored that way too.
  const BluetoothDeviceEntry unknown{std::string(kBtUnknownDeviceName), kNameless.address};
  ASSERT_TRUE(dialog.SelectedDevice().has_value());
  EXPECT_EQ(*dialog.SelectedDevice(), unknown);
  // The devices found are the ones remembered next time.
  EXPECT_EQ(settings_.BluetoothDevices(), (std::vector{kReceiver, unknown}));
}

TEST_F(BluetoothDeviceDialogTest, CancelAfterASearchChangesNothing) {
  ASSERT_TRUE(settings_.WriteBluetoothDevices(std::vector{kRemembered}));
  // Counted after the remembered list is written, so Cancel must add no value at all, column
  // widths included.
  const std::size_t storedValues = store_.ValueCount(SettingsHive::kCurrentUser);
  discovery_.inquiry.devices = {kReceiver};
  CSelectBluetoothDeviceDlg dialog(discovery_, settings_);
  dialog.show();

  ClickRefresh(dialog);
  ASSERT_TRUE(SpinUntil([&] { return Rows(dialog) == 1 && SearchOver(dialog); }));
  Table(dialog)->selectRow(0);
  Button(dialog, QDialogButtonBox::Cancel)->click();

  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.SelectedDevice().has_value());
  EXPECT_EQ(settings_.BluetoothDevices(), std::vector{kRemembered});
  EXPECT_EQ(store_.ValueCount(SettingsHive::kCurrentUser), storedValues);
}

TEST_F(BluetoothDeviceDialogTest, TheStatusLineFollowsTheSearch) {
  GatedDiscovery radio;
  CSelectBluetoothDeviceDlg dialog(radio, settings_);
  dialog.show();
  // Nothing remembered: the empty list says how to fill it.
  EXPECT_NE(Status(dialog).find("Refresh"), std::string::npos) << Status(dialog);

  ClickRefresh(dialog);
  EXPECT_EQ(Status(dialog), kBtSearchRunningText);
  // Past a refresh tick of the timer, the radio still silent.
  QTest::qWait(700);
  EXPECT_EQ(Status(dialog), kBtSearchRunningText);
  EXPECT_EQ(Rows(dialog), 0);
  EXPECT_TRUE(dialog.SearchRunning());

  // Opening with an empty device list makes the search end with nothing found, so the status shows
  // the no-devices text.
  radio.open = true;  // and nothing in range
  ASSERT_TRUE(SpinUntil([&] { return SearchOver(dialog); }));
  EXPECT_EQ(Status(dialog), kBtNoDevicesFoundText);

  radio.devices = {kReceiver};
  ClickRefresh(dialog);
  ASSERT_TRUE(SpinUntil([&] { return Rows(dialog) == 1 && SearchOver(dialog); }));
  EXPECT_EQ(Status(dialog), "");
}

TEST_F(BluetoothDeviceDialogTest, ClosingWhileTheRadioIsStillSearchingDoesNotWaitForIt) {
  GatedDiscovery radio;
  {
    CSelectBluetoothDeviceDlg dialog(radio, settings_);
    dialog.show();
    ClickRefresh(dialog);
    ASSERT_TRUE(dialog.SearchRunning());

    // The radio ignores the request to stop for a while, as an inquiry does.
    std::thread opener([&radio] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      radio.open = true;
    });
    QElapsedTimer clock;
    clock.start();
    Button(dialog, QDialogButtonBox::Cancel)->click();
    const qint64 closedAfterMs = clock.elapsed();
    opener.join();
    EXPECT_LT(closedAfterMs, 1000);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.SelectedDevice().has_value());
  }
  // The search ends on its own; the radio must outlive it.
  ASSERT_TRUE(SpinUntil([&] { return radio.answered.load(); }));
  // Neither the search nor Cancel wrote anything to the store.
  EXPECT_EQ(store_.ValueCount(SettingsHive::kCurrentUser), 0u);
}

TEST_F(BluetoothDeviceDialogTest, SearchFailuresShowInTheStatusLineAndTheDialogStaysUsable) {
  struct Case {
    const char* name;
    int beginError;
    int nextError;
    std::vector<BluetoothDeviceEntry> found;
    std::string message;
    bool noneFound;
  };
  // A failure at the start leaves no devices and adds the no-devices text; a failure after a
  // device was found keeps that row and leaves that text out.
  const Case cases[] = {
      {"no Bluetooth sockets",
       EAFNOSUPPORT,
       0,
       {},
       BluetoothFailureMessage(kBtDevicesLookupBeginFailedText, EAFNOSUPPORT, {}),
       true},
      {"no adapter",
       ENODEV,
       0,
       {},
       BluetoothFailureMessage(kBtDevicesLookupBeginFailedText, ENODEV, {}),
       true},
      {"network down after a find",
       0,
       ENETDOWN,
       {kReceiver},
       std::string(kBtNetworkDownText),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::FakeBluetoothDiscovery radio;
    radio.inquiry.beginError = c.beginError;
    radio.inquiry.nextError = c.nextError;
    radio.inquiry.devices = c.found;
    RecordingPrompter messages;
    CSelectBluetoothDeviceDlg dialog(radio, settings_, &messages);
    dialog.show();

    ClickRefresh(dialog);
    // The prompt is also waited for, since it may arrive after the search is over.
    ASSERT_TRUE(SpinUntil([&] { return SearchOver(dialog) && !messages.Asked().empty(); }));
    const std::string status = Status(dialog);
    EXPECT_NE(status.find(c.message), std::string::npos) << status;
    EXPECT_EQ(status.find(kBtNoDevicesFoundText) != std::string::npos, c.noneFound) << status;
    if (c.beginError != 0) {
      // Says in words that this machine has no Bluetooth, not just a number.
      const std::string explanation = NoBluetoothExplanation(c.beginError);
      ASSERT_FALSE(explanation.empty());
      EXPECT_NE(status.find(explanation), std::string::npos) << status;
    }
    EXPECT_EQ(Rows(dialog), static_cast<int>(c.found.size()));

    // The program's message box too, once, asked from the GUI thread.
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].text, c.message);
    EXPECT_EQ(messages.Asked()[0].caption, kIrreparableErrorCaption);
    EXPECT_EQ(messages.Asked()[0].icon, PromptIcon::kStop);
    EXPECT_TRUE(messages.OnGuiThread()[0]);

    // After a failure Refresh and Cancel stay enabled, so the user can retry or leave.
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("refreshButton"))->isEnabled());
    ASSERT_TRUE(Button(dialog, QDialogButtonBox::Cancel)->isEnabled());
    Button(dialog, QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.SelectedDevice().has_value());
  }
  EXPECT_EQ(store_.ValueCount(SettingsHive::kCurrentUser), 0u);
}

TEST(BluetoothChannelDialogTest, ListsTheChannelsInDecimalAndReturnsThePick) {
  // Channels go in as bytes and must be listed as decimal text, not as characters or hex.
  const std::vector<std::uint8_t> channels{3, 12, 30};
  {
    CSelectBluetoothChannelDlg dialog(channels);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("channelList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), "3");
    EXPECT_EQ(list->item(1)->text().toStdString(), "12");
    EXPECT_EQ(list->item(2)->text().toStdString(), "30");
    // Row 1 holds 12, which OK must return.
    list->setCurrentRow(1);
    Button(dialog, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedChannel(), std::optional<std::uint8_t>(12));
  }
  {
    CSelectBluetoothChannelDlg dialog(channels);
    dialog.show();
    // A row is selected before Cancel, yet no channel may be returned.
    dialog.findChild<QListWidget*>(QStringLiteral("channelList"))->setCurrentRow(2);
    Button(dialog, QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.SelectedChannel().has_value());
  }
}

TEST(BluetoothChannelDialogTest, AChooserAskedFromALinkThreadShowsTheDialogOnTheGuiThread) {
  QtBluetoothChannelChooser chooser;
  // Answers the dialog from inside its own event loop, as a user would.
  std::atomic<bool> dialogOnGuiThread{false};
  // Runs on the GUI thread every 20 ms, looks for a visible channel dialog among the top-level
  // windows, picks row 1 and clicks OK once.
  QTimer user;
  user.setInterval(20);
  QObject::connect(&user, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<CSelectBluetoothChannelDlg*>(window);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      dialogOnGuiThread = dialog->thread() == qApp->thread();
      dialog->findChild<QListWidget*>(QStringLiteral("channelList"))->setCurrentRow(1);
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttons"))
          ->button(QDialogButtonBox::Ok)
          ->click();
      user.stop();
      return;
    }
  });
  user.start();

  std::atomic<bool> done{false};
  std::optional<std::uint8_t> chosen;
  // Choose is called off the GUI thread and blocks until the dialog is answered; the main thread
  // spins the event loop meanwhile so the dialog can show and the timer can fire.
  std::thread link([&] {
    const std::uint8_t offered[] = {5, 9};
    chosen = chooser.Choose(offered);
    done = true;
  });
  const bool answered = SpinUntil([&] { return done.load(); }, 5000);
  link.join();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(dialogOnGuiThread.load());
  // Row 1 of the offered {5, 9} is 9.
  EXPECT_EQ(chosen, std::optional<std::uint8_t>(9));
}

}  // namespace
}  // namespace orv::ui
