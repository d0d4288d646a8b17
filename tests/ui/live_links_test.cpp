/*
 * Tests the live links as the window drives them: recording from a serial port, a receiver that
 * vanishes mid-recording, gpsd as the built-in GPS, and playback sent out to a port. Each test
 * writes NMEA into the master side of the fixture's pty and watches the program read the slave
 * side, spinning the event loop until points arrive. Stopping a recording asks whether to keep the
 * file, so the prompter is scripted before each stop. A kept file is only checked as the Recorded
 * track after the track reader's Wait.
 */
#include "ui/frame/live_links.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_model.h"
#include "comm/bluetooth_test_fakes.h"
#include "comm/gpsd_support.h"
#include "comm/pty_support.h"
#include "live_window_fixture.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using test_support::SpinUntil;

// The window with its live links over a pty standing in for the receiver.
class LiveLinksTest : public test_support::LiveWindowTest {
 protected:
  LiveLinksTest() : LiveWindowTest("orv-ui-live") {}
  // Lists only the folder's top-level ".txt" files. The fixture's SetUp points the recorder at
  // this folder, so the tests count exactly the track files it wrote here.
  std::vector<fs::path> TrackFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    return files;
  }
};

TEST_F(LiveLinksTest, RecordingFromAPortKeepsTheFileAndShowsItAsRecorded) {
  // Record > Serial...: the device typed into the dialog's free entry. The
  // choice is stored and, nothing running yet, the recording starts at once.
  QTimer::singleShot(0, [this] {
    // A zero-delay timer fires only inside a running event loop. Here that is the modal loop
    // opened by trigger() below, so the dialog is already the active modal widget when this runs.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("portEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(pty_.SlavePath()));
    dialog->accept();
  });
  frame_->Action(cmd::kRecordSerial)->trigger();
  EXPECT_EQ(app_.settings().StoredText(SettingId::kSourceSerialPort), pty_.SlavePath());
  QAction* record = frame_->Action(cmd::kRecordFrom);
  EXPECT_EQ(record->text().toStdString(), "Record &from " + pty_.SlavePath());
  ASSERT_TRUE(links_->SourceActive());
  EXPECT_TRUE(record->isChecked());
  EXPECT_EQ(frame_->KindOfView(), ViewKind::kTrackMap);
  // Engine 2 while recording; once the kept file is opened below, the engine becomes 1.
  EXPECT_EQ(frame_->KindOfEngine(), 2);
  EXPECT_EQ(frame_->windowTitle().toStdString(), "Track Recording");

  std::string fed;
  for (const std::string& sentence : test::Drive(12)) fed += sentence;
  ASSERT_TRUE(test::WriteAll(pty_.Master(), fed, Clock::now() + std::chrono::seconds(10)));
  // This waits for 11 points, not 12, because the last sentence is only complete once a following
  // "$" arrives.
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20),
                        [&] { return app_.navigator().Recording().PointCount() >= 11; }));

  prompter_.Script(PromptAnswer::kYes);  // keep the track file
  record->trigger();
  EXPECT_FALSE(links_->SourceActive());
  const std::vector<fs::path> files = TrackFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string kept = test::ReadWholeFile(files[0]);
  EXPECT_EQ(kept.rfind("$POVRPVD,Orvelle Recorder 7 Beta,v7.9.85*", 0), 0u);
  EXPECT_NE(kept.find("$POVRSRC," + pty_.SlavePath() + "*"), std::string::npos);
  // Every sentence but the last, which no following "$" completed, byte for byte.
  const std::string last = test::Drive(12).back();
  EXPECT_NE(kept.find(fed.substr(0, fed.size() - last.size())), std::string::npos);
  // The last prompt must be the save question for the one track file, answered Yes by the script
  // above.
  ASSERT_FALSE(prompter_.Asked().empty());
  EXPECT_EQ(prompter_.Asked().back().text,
            "Do You want to save the currently-recorded Track '" + files[0].string() + "'");
  // Kept: opened as the Recorded track and shown.
  app_.trackReader().Wait();
  EXPECT_EQ(frame_->KindOfEngine(), 1);
  EXPECT_EQ(frame_->KindOfView(), ViewKind::kTrackMap);
  EXPECT_EQ(app_.navigator().Recorded().FilePath(), files[0].string());
  EXPECT_EQ(app_.navigator().Recording().PointCount(), 0);
}

TEST_F(LiveLinksTest, APulledReceiverIsReportedAndTheFileKeepsWhatArrived) {
  // Starts recording without storing the port; the final check relies on this.
  ASSERT_TRUE(links_->RecordFromUnstoredPort(pty_.SlavePath()));
  std::string fed;
  for (const std::string& sentence : test::Drive(5)) fed += sentence;
  ASSERT_TRUE(test::WriteAll(pty_.Master(), fed, Clock::now() + std::chrono::seconds(10)));
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20),
                        [&] { return app_.navigator().Recording().PointCount() >= 4; }));
  // Closing the master takes the receiver away under a running read. The failure is expected to
  // reach the prompter as a message starting "ReadFile failed".
  pty_.CloseMaster();
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20), [&] {
    for (const Prompt& prompt : prompter_.Asked()) {
      if (prompt.text.starts_with("ReadFile failed")) return true;
    }
    return false;
  }));
  // The program goes on; stopping asks about the file as always.
  prompter_.Script(PromptAnswer::kYes);
  // Stopping still writes the file, holding every complete sentence that arrived before the close.
  frame_->RunCommand(cmd::kRecordFrom);
  const std::vector<fs::path> files = TrackFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string last = test::Drive(5).back();
  EXPECT_NE(test::ReadWholeFile(files[0]).find(fed.substr(0, fed.size() - last.size())),
            std::string::npos);
  // The demo's port was not stored as the source.
  EXPECT_FALSE(app_.settings().StoredText(SettingId::kSourceSerialPort).has_value());
}

TEST_F(LiveLinksTest, TheBuiltInGpsIsGpsdAndFeedsTheLiveTrack) {
  if (!test::GpsdProcess::Installed()) GTEST_SKIP() << "gpsd is not installed";
  // gpsd reads the pty's slave side and listens on a socket inside the test folder, which TearDown
  // removes.
  const test::GpsdProcess gpsd(pty_.SlavePath(), (folder_ / "gpsd.sock").string());
  ASSERT_TRUE(gpsd.WaitUntilListening()) << "gpsd did not come up";
  // The machine publishes gpsd as its GPS; with no choice stored, it is the source.
  store_.WriteDword(SettingsHive::kLocalMachine, kGpsIntermediateDriverKey, "IsEnabled", 1);
  store_.WriteText(SettingsHive::kLocalMachine, kGpsMultiplexerKey, "DriverInterface",
                   gpsd.Address());
  links_->LoadSelection();
  EXPECT_TRUE(frame_->Action(cmd::kBuiltInGps)->isChecked());
  EXPECT_EQ(frame_->Action(cmd::kRecordFrom)->text().toStdString(), "Record &from built-in GPS");
  frame_->RunCommand(cmd::kRecordFrom);
  ASSERT_TRUE(links_->SourceActive());
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  // Epochs are written one by one, for at most 600 epochs or 20 seconds, until at least 10 points
  // are recorded. Processing events between writes lets the window take in gpsd's reports.
  for (int i = 0; i < 600 && app_.navigator().Recording().PointCount() < 10; ++i) {
    for (const std::string& line : test::DriveEpoch(i)) {
      ASSERT_TRUE(test::WriteAll(pty_.Master(), line, deadline));
    }
    // Paced like a fast receiver, so gpsd takes every line as it comes.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Clock::now() > deadline) break;
  }
  EXPECT_GE(app_.navigator().Recording().PointCount(), 10);
  prompter_.Script(PromptAnswer::kNo);
  frame_->RunCommand(cmd::kRecordFrom);
  EXPECT_FALSE(links_->SourceActive());
  EXPECT_TRUE(TrackFiles().empty());  // No: the file is deleted
}

TEST_F(LiveLinksTest, PlaybackSendsABurstASecondWithGsvEveryFifth) {
  frame_->OpenPath(std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea");
  app_.trackReader().Wait();
  QCoreApplication::processEvents();
  ASSERT_GT(app_.navigator().Recorded().PointCount(), 10);
  // The port is chosen as the playback destination and then reloaded, so the Playback To command
  // targets it.
  ASSERT_TRUE(links_->Selection().ChooseSerialPort(LinkDirection::kDestination, pty_.SlavePath()));
  links_->LoadSelection();
  frame_->RunCommand(cmd::kPlay);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kFromFilePlaybackMode), 2u);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kFromDirectPlaybackMode), 1u);
  frame_->RunCommand(cmd::kPlaybackTo);
  ASSERT_TRUE(links_->DestinationActive());
  std::string read;
  // Counts every occurrence by restarting one character past each match. For example,
  // "GPRMC..GPRMC" gives 2.
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(test::ReadUntil(pty_.Master(), read, Clock::now() + std::chrono::seconds(20),
                              [&](const std::string& text) { return count(text, "GPRMC") >= 6; }));
  frame_->RunCommand(cmd::kPlaybackTo);
  EXPECT_FALSE(links_->DestinationActive());
  // Bursts begin with GGA; every fifth one carries the sky (GSV).
  std::vector<bool> withSky;
  // Cuts the text at each "$GPGGA". The last burst has no next start, so next is npos and substr
  // runs to the end of the text.
  for (size_t at = read.find("$GPGGA"); at != std::string::npos;) {
    const size_t next = read.find("$GPGGA", at + 1);
    withSky.push_back(read.substr(at, next - at).find("GPGSV") != std::string::npos);
    at = next;
  }
  ASSERT_GE(withSky.size(), 6u);
  std::vector<size_t> skies;
  for (size_t i = 0; i < withSky.size(); ++i) {
    if (withSky[i]) skies.push_back(i);
  }
  ASSERT_FALSE(skies.empty());
  // Bursts with GSV must lie exactly five apart. For example, sky bursts at indices 1 and 6 pass,
  // while 1 and 5 fail.
  for (size_t i = 1; i < skies.size(); ++i) EXPECT_EQ(skies[i] - skies[i - 1], 5u);
  // Playing: the cursor moved on.
  EXPECT_GT(app_.navigator().Recorded().Cursor(), 0);
}

}  // namespace
}  // namespace orv::ui
