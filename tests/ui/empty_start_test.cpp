// The empty start: a window with no track and nothing recording says what to do and
// offers it as large buttons that run the real commands.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comm/bluetooth_test_fakes.h"
#include "comm/pty_support.h"
#include "exchange/file_import.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/live_links.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/start_offers.h"
#include "ui/views/drive_canvas.h"
#include "ui/views/start_offers_view.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

class EmptyStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-empty-start");
    ASSERT_TRUE(pty_.IsOpen()) << pty_.Error();
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
  }
  void TearDown() override {
    if (links_) links_->StopAll();
    links_.reset();
    frame_.reset();
    app_.Close();
    fs::remove_all(folder_);
  }
  CMainFrame& Frame(QSize size = QSize(800, 480)) {
    if (!frame_) {
      frame_ = std::make_unique<CMainFrame>(app_, 1);
      frame_->resize(size);
      frame_->show();
      links_ = std::make_unique<LiveLinks>(app_, *frame_, discovery_);
      links_->LoadSelection();
      const auto folder = [dir = folder_.string()] { return std::optional<std::string>(dir); };
      links_->SerialSource().Recorder().SetFolderFinder(folder);
    }
    return *frame_;
  }
  // The accessible names on the canvas, as a screen reader lists them.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(Frame().Canvas());
    for (int i = 0; i < canvas->childCount(); ++i) {
      names.push_back(canvas->child(i)->text(QAccessible::Name).toStdString());
    }
    return names;
  }
  bool Offered(std::string_view caption) {
    const std::vector<std::string> names = Names();
    return std::find(names.begin(), names.end(), caption) != names.end();
  }
  // Where an offer is drawn, with the pane hidden so the view is the whole canvas.
  QPoint OfferCentre(std::string_view caption) {
    Frame().RunCommand(cmd::kPaneFirst);  // Not Selected
    const StartOffersInput input = StartOffersOf(app_, false, Frame().Action(cmd::kRecordFrom));
    const QRect view(QPoint(0, 0), Frame().Canvas()->size());
    const std::vector<QRect> rects =
        StartOffersView().OfferRects(view, input, Theme(Frame().NightMode(), Frame().Scale()));
    for (size_t i = 0; i < input.offers.size(); ++i) {
      if (input.offers[i].caption == caption) return rects[i].center();
    }
    ADD_FAILURE() << "no offer " << caption;
    return {};
  }
  // Taps and answers the modal dialog the tap opens; its title, empty when none opened.
  std::string TapAndCloseDialog(QPoint at) {
    std::string title;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        title = dialog->windowTitle().toStdString();
        dialog->reject();
      }
    });
    poll.start();
    QTest::mouseClick(Frame().Canvas(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    return title;
  }
  void LoadSampleDrive() {
    Frame().OpenPath(std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea");
    app_.trackReader().Wait();
    QCoreApplication::processEvents();
  }

  fs::path folder_;
  test::PtyPair pty_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_{/*machineHiveWritable=*/true};
  Application app_{prompter_, store_};
  testing::FakeBluetoothDiscovery discovery_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<LiveLinks> links_;
};

TEST_F(EmptyStartTest, TheEmptyWindowSaysWhatToDoInEveryViewAndSize) {
  for (const QSize size : {QSize(800, 480), QSize(480, 272)}) {
    links_.reset();
    frame_.reset();
    Frame(size);
    for (const int view : {cmd::kRouteGuidance, cmd::kRecordedTrack, cmd::kRecordingAltitude}) {
      SCOPED_TRACE(view);
      Frame().RunCommand(view);
      EXPECT_TRUE(Offered(kNoTrackHeading));
      EXPECT_TRUE(Offered(kOpenTrackOffer));
      EXPECT_TRUE(Offered(kRecordOffer));
      // The guidance view's own "No position" gives way to the offers.
      EXPECT_FALSE(Offered("No position"));
    }
  }
  // The buttons are large enough for a finger and lie inside the view beside the panel.
  const QRect view(0, 0, 480 - 192, 272);
  const StartOffersInput input = StartOffersOf(app_, false, nullptr);
  const std::vector<QRect> rects = StartOffersView().OfferRects(view, input, Theme(false, 1));
  ASSERT_GE(rects.size(), 2u);
  for (size_t i = 0; i < input.offers.size(); ++i) {
    if (input.offers[i].command == 0) continue;
    EXPECT_GE(rects[i].height(), 36) << input.offers[i].caption;
    EXPECT_TRUE(view.contains(rects[i])) << input.offers[i].caption;
  }
}

TEST_F(EmptyStartTest, TapsRunTheRealCommands) {
  // Open runs Menu > Open...: its file dialog comes up.
  EXPECT_EQ(TapAndCloseDialog(OfferCentre(kOpenTrackOffer)), std::string(kOpenDialogTitle));
  // Without a chosen source, recording starts with the choice of the serial port.
  const StartOffersInput input = StartOffersOf(app_, false, Frame().Action(cmd::kRecordFrom));
  ASSERT_EQ(input.offers[1].command, cmd::kRecordSerial);
  int ranOpen = 0;
  Frame().SetCommandHandler(cmd::kOpen, [&](int) { ++ranOpen; });
  QTimer::singleShot(0, [this] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("portEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(pty_.SlavePath()));
    dialog->accept();
  });
  QTest::mouseClick(Frame().Canvas(), Qt::LeftButton, {}, OfferCentre(kRecordOffer));
  ASSERT_TRUE(links_->SourceActive());
  // A recording runs: the hint is gone, before the first fix, and its place taps nothing.
  EXPECT_FALSE(Offered(kOpenTrackOffer));
  EXPECT_FALSE(Offered(kNoTrackHeading));
  QTest::mouseClick(Frame().Canvas(), Qt::LeftButton, {}, QPoint(400, 240));
  EXPECT_EQ(ranOpen, 0);
}

TEST_F(EmptyStartTest, ARecordFromWithItsSourceChosenIsOfferedDirectly) {
  QAction* recordFrom = Frame().Action(cmd::kRecordFrom);
  ASSERT_NE(recordFrom, nullptr);
  recordFrom->setEnabled(true);
  EXPECT_EQ(StartOffersOf(app_, false, recordFrom).offers[1].command, cmd::kRecordFrom);
  recordFrom->setEnabled(false);
  EXPECT_EQ(StartOffersOf(app_, false, recordFrom).offers[1].command, cmd::kRecordSerial);
  EXPECT_TRUE(StartOffersOf(app_, true, recordFrom).offers.empty());
}

TEST_F(EmptyStartTest, ALoadedTrackEndsTheHint) {
  ASSERT_TRUE(Offered(kOpenTrackOffer));
  int ranOpen = 0;
  Frame().SetCommandHandler(cmd::kOpen, [&](int) { ++ranOpen; });
  const QPoint open = OfferCentre(kOpenTrackOffer);
  LoadSampleDrive();
  EXPECT_FALSE(Offered(kOpenTrackOffer));
  EXPECT_FALSE(Offered(kRecordOffer));
  EXPECT_FALSE(Offered(kNoTrackHeading));
  QTest::mouseClick(Frame().Canvas(), Qt::LeftButton, {}, open);
  EXPECT_EQ(ranOpen, 0);
  // The picture is the track's, not the offers': no offer button's colour where it was.
  const QImage shot = Frame().Screenshot();
  EXPECT_NE(shot.pixelColor(open), Theme(Frame().NightMode(), Frame().Scale()).Colors().accent);
}

}  // namespace
}  // namespace orv::ui
