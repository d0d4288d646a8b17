#include "ui/frame/main_frame.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/nmea_fixture.h"
#include "app/settings_model.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/menu_table.h"
#include "ui/views/drive_canvas.h"

extern char** environ;

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// A window over a fresh in-memory settings store and its own documents folder.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-frame");
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
  }
  void TearDown() override {
    frame_.reset();
    app_.Close();
    fs::remove_all(folder_);
  }
  // Scale 0: the screen's, so a run on a 192-dpi screen draws at scale 2.
  CMainFrame& Frame(int scale = 0) {
    if (!frame_) {
      frame_ = std::make_unique<CMainFrame>(app_, scale);
      frame_->resize(800, 480);
      frame_->show();  // the first activation applies the stored settings
    }
    return *frame_;
  }
  std::optional<uint32_t> Stored(SettingId id) { return app_.settings().StoredDword(id); }
  void Trigger(int id) {
    QAction* action = Frame().Action(id);
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
  }
  void LoadSampleDrive() {
    Frame().OpenPath(std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea");
    app_.trackReader().Wait();
    QCoreApplication::processEvents();
  }

  fs::path folder_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_;
  Application app_{prompter_, store_};
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(FrameTest, AFirstStartShowsRouteGuidanceOfTheLiveTrackAndWritesNothing) {
  CMainFrame& frame = Frame();
  // The sizes' scale follows the logical dpi: 2 in the run on a 192-dpi screen. The
  // pictures' set follows the device pixels: 2 in the run with QT_SCALE_FACTOR=2 too,
  // where the sizes stay those of 96 dpi.
  const double factor =
      std::getenv("QT_SCALE_FACTOR") != nullptr ? std::atof(std::getenv("QT_SCALE_FACTOR")) : 1.0;
  const int dpi =
      std::getenv("QT_FONT_DPI") != nullptr ? std::atoi(std::getenv("QT_FONT_DPI")) : 96;
  EXPECT_EQ(frame.Scale(), CMainFrame::ScaleForDpi(dpi));
  EXPECT_EQ(frame.PictureScale(), CMainFrame::ScaleForDpi(static_cast<int>(factor * dpi)));
  EXPECT_EQ(frame.KindOfView(), ViewKind::kRouteGuidance);
  EXPECT_EQ(frame.KindOfEngine(), 2);
  EXPECT_FALSE(frame.NightMode());
  EXPECT_TRUE(frame.Action(cmd::kRouteGuidance)->isChecked());
  EXPECT_TRUE(frame.Action(cmd::kDrivingFieldFirst)->isChecked());
  EXPECT_TRUE(frame.Action(cmd::kNavigationFieldFirst)->isChecked());
  EXPECT_FALSE(Stored(SettingId::kKindOfView));
  EXPECT_FALSE(Stored(SettingId::kKindOfEngine));
  EXPECT_EQ(frame.windowTitle().toStdString(), "Orvelle Recorder 7 Beta");
  EXPECT_TRUE(prompter_.Asked().empty());
}

TEST_F(FrameTest, EveryMenuItemCarriesItsIdAndOnlyLaterDialogsAreDisabled) {
  CMainFrame& frame = Frame();
  for (const MenuEntry& entry : MainMenuTable()) {
    if (entry.id == 0) continue;
    QAction* action = frame.Action(entry.id);
    ASSERT_NE(action, nullptr) << entry.text;
    EXPECT_EQ(action->data().toInt(), entry.id);
    EXPECT_EQ(action->text().toStdString(), entry.text);
  }
  for (const int id :
       {cmd::kOpen, cmd::kSaveAs, cmd::kNightMode, cmd::kExit, cmd::kWarnings, cmd::kOptions,
        cmd::kRescue, cmd::kAbout, cmd::kHelpContents, 32775, 32899}) {
    EXPECT_TRUE(frame.Action(id)->isEnabled()) << id;
  }
  for (const int id : {cmd::kRecordFrom}) {
    EXPECT_FALSE(frame.Action(id)->isEnabled()) << id;
  }
}

TEST_F(FrameTest, ViewCommandsWriteOnlyTheValuesThatChanged) {
  struct Step {
    int command;
    ViewKind view;
    int engine;
    bool writesView;
    bool writesEngine;
  };
  const Step steps[] = {
      {cmd::kRecordedTrack, ViewKind::kTrackMap, 1, true, true},
      {cmd::kRecordedTrack, ViewKind::kTrackMap, 1, false, false},  // again: nothing
      {cmd::kRecordedAltitude, ViewKind::kAltitude, 1, true, false},
      {cmd::kRecordingAltitude, ViewKind::kAltitude, 2, false, true},
      {cmd::kRouteGuidance, ViewKind::kRouteGuidance, 2, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    // Forgotten before each step: a value written again reappears.
    store_.DeleteKey(SettingsHive::kCurrentUser, kGeneralKey);
    Trigger(step.command);
    EXPECT_EQ(Frame().KindOfView(), step.view);
    EXPECT_EQ(Frame().KindOfEngine(), step.engine);
    EXPECT_TRUE(Frame().Action(step.command)->isChecked());
    EXPECT_EQ(Stored(SettingId::kKindOfView).has_value(), step.writesView);
    EXPECT_EQ(Stored(SettingId::kKindOfEngine).has_value(), step.writesEngine);
    if (step.writesView) {
      EXPECT_EQ(*Stored(SettingId::kKindOfView), static_cast<uint32_t>(step.view));
    }
  }
}

TEST_F(FrameTest, StoredSettingsAreAppliedAtTheFirstActivation) {
  SettingsModel& settings = app_.settings();
  settings.WriteDword(SettingId::kKindOfView, 2);
  settings.WriteDword(SettingId::kKindOfEngine, 1);
  settings.WriteDword(SettingId::kNightMode, 1);
  settings.WriteDword(SettingId::kDTUserSelectableField, 3);
  settings.WriteDword(SettingId::kNavUserSelectableField, 4);
  CMainFrame& frame = Frame();
  EXPECT_EQ(frame.KindOfView(), ViewKind::kAltitude);
  EXPECT_EQ(frame.KindOfEngine(), 1);
  EXPECT_TRUE(frame.NightMode());
  EXPECT_TRUE(frame.Action(cmd::kRecordedAltitude)->isChecked());
  EXPECT_TRUE(frame.Action(cmd::kNightMode)->isChecked());
  EXPECT_TRUE(frame.Action(cmd::kDrivingFieldFirst + 2)->isChecked());
  EXPECT_TRUE(frame.Action(cmd::kNavigationFieldLast)->isChecked());
}

TEST_F(FrameTest, FieldAndNightModeCommandsStoreTheirValues) {
  Trigger(cmd::kDrivingFieldFirst + 1);  // SPD
  EXPECT_EQ(Stored(SettingId::kDTUserSelectableField), 2u);
  Trigger(cmd::kNavigationFieldFirst + 2);  // ETA
  EXPECT_EQ(Stored(SettingId::kNavUserSelectableField), 3u);
  Trigger(cmd::kNightMode);
  EXPECT_EQ(Stored(SettingId::kNightMode), 1u);
  EXPECT_TRUE(Frame().NightMode());
  // Night covers the whole screen: view and panel.
  const QImage night = Frame().Screenshot(QSize(800, 480));
  EXPECT_EQ(night.pixelColor(2, 2), Theme(true, 1).Colors().background);
  EXPECT_LT(night.pixelColor(790, 470).lightness(), 60);
  // So do the dialogs and boxes opened over it, until day comes back.
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 40);
  EXPECT_LT(QApplication::palette().color(QPalette::Base).lightness(), 40);
  Trigger(cmd::kNightMode);
  EXPECT_EQ(Stored(SettingId::kNightMode), 0u);
  EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 150);
  EXPECT_EQ(Frame().Screenshot(QSize(800, 480)).pixelColor(2, 2),
            Theme(false, 1).Colors().background);
}

TEST_F(FrameTest, OptionsStoreOnOkAndTheRunningProgramFollows) {
  Frame();
  const auto answer = [](bool ok) {
    QTimer::singleShot(0, [ok] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* units = dialog->findChild<QComboBox*>(QStringLiteral("distanceUnitsCombo"));
      auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("guidanceKindCombo"));
      ASSERT_NE(units, nullptr);
      ASSERT_NE(kind, nullptr);
      units->setCurrentIndex(units->findData(1));  // Kilometers/Meters
      kind->setCurrentIndex(kind->findData(1));    // Walk
      ok ? dialog->accept() : dialog->reject();
    });
  };
  answer(false);
  Trigger(cmd::kOptions);
  EXPECT_FALSE(Stored(SettingId::kDistanceUnits));  // Cancel touches nothing
  EXPECT_EQ(app_.guidance().Settings().kind, GuidanceKind::kDrive);
  answer(true);
  Trigger(cmd::kOptions);
  EXPECT_EQ(Stored(SettingId::kDistanceUnits), 1u);
  EXPECT_EQ(Stored(SettingId::kKindOfRouteGuidance), 1u);
  EXPECT_EQ(Stored(SettingId::kVSerialPort), 0xFFFFFFFFu);  // every value is written on OK
  EXPECT_EQ(app_.guidance().Settings().kind, GuidanceKind::kWalk);
}

TEST_F(FrameTest, OpeningATrackFileShowsItsMapAndCaption) {
  LoadSampleDrive();
  CMainFrame& frame = Frame();
  EXPECT_EQ(frame.KindOfView(), ViewKind::kTrackMap);
  EXPECT_EQ(frame.KindOfEngine(), 1);
  EXPECT_GT(app_.navigator().Recorded().PointCount(), 100);
  EXPECT_EQ(frame.windowTitle().toStdString(), app_.navigator().Recorded().Name());
  const QImage shot = frame.Screenshot(QSize(800, 480));
  // The track is drawn: pixels other than the background in the view's half.
  int drawn = 0;
  const QColor ground = Theme(false, 1).Colors().background;
  for (int y = 0; y < 480; y += 4) {
    for (int x = 0; x < 400; x += 4) drawn += shot.pixelColor(x, y) != ground;
  }
  EXPECT_GT(drawn, 100);
  // The panel tells the driver what it shows, readable by a screen reader.
  bool trip = false;
  for (const auto& [label, value] : frame.Canvas()->Texts()) trip |= label == "TRIP: ";
  EXPECT_TRUE(trip);
}

TEST_F(FrameTest, OrientationTurnsTheDrawing) {
  LoadSampleDrive();
  const QImage upright = Frame().Screenshot(QSize(800, 480));
  Trigger(cmd::kOrientation0 + 2);  // 180°
  EXPECT_EQ(Frame().Orientation(), 180);
  const QImage turned = Frame().Screenshot(QSize(800, 480));
  // Half a turn: each pixel lands at the mirrored place.
  int same = 0, probes = 0;
  for (int y = 10; y < 470; y += 23) {
    for (int x = 10; x < 790; x += 31) {
      ++probes;
      same += upright.pixelColor(x, y) == turned.pixelColor(799 - x, 479 - y);
    }
  }
  EXPECT_GT(same, probes * 9 / 10);
}

TEST_F(FrameTest, RouteGuidanceFollowsTheLiveFixAndTheActiveRoute) {
  // A live fix heading north at 48°00' N 11° E, and a route ahead of it.
  Track& live = app_.navigator().Recording();
  test::Fix fix;
  fix.knots = 20.0;
  for (int i = 0; i < 3; ++i) {
    fix.second = 12 * 3600 + i;
    fix.northMetres = 150.0 * i;
    test::FeedEpoch(live, fix);
  }
  NavigationDatabase& database = app_.database();
  const auto at = [](double latitude, double longitude) {
    LatLong position;
    position.SetDegrees(latitude, longitude);
    return position;
  };
  ASSERT_TRUE(database.AppendWaypoint(Waypoint("NORTH", at(48.05, 11.0))));
  ASSERT_TRUE(database.AppendWaypoint(Waypoint("EAST", at(48.05, 11.08))));
  ASSERT_TRUE(database.AppendRoute(Route("TOUR", {"NORTH", "EAST"})));
  database.GoAlong(0);
  CMainFrame& frame = Frame();
  frame.Refresh();
  EXPECT_NEAR(frame.GuidanceRotation(), 0.0, 1e-9);  // moving: the display follows the course
  std::map<std::string, std::string> texts;
  for (const auto& [label, value] : frame.Canvas()->Texts()) texts[label] = value;
  EXPECT_EQ(texts["View"], "Route Guidance");
  EXPECT_EQ(texts["BRG"].substr(0, 3), "0.0");  // due north
  EXPECT_FALSE(texts["DST"].empty());
  // Every painted text reaches assistive technology.
  QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(frame.Canvas());
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->childCount(), static_cast<int>(frame.Canvas()->Texts().size()));
  bool bearing = false;
  for (int i = 0; i < canvas->childCount(); ++i) {
    QAccessibleInterface* child = canvas->child(i);
    bearing |= child->text(QAccessible::Name) == QStringLiteral("BRG") &&
               child->text(QAccessible::Value).startsWith(QStringLiteral("0.0"));
  }
  EXPECT_TRUE(bearing);
  const QImage shot = frame.Screenshot(QSize(800, 480));
  shot.save(QStringLiteral(ORV_BINARY_DIR "/route-guidance-test.png"));
  // Standing still, the keys turn the display by 20° steps, wrapping at a full turn.
  fix.knots = 0.0;
  fix.second += 1;
  test::FeedEpoch(live, fix);
  frame.Refresh();
  for (int step = 1; step <= 18; ++step) {
    QTest::keyClick(frame.Canvas(), Qt::Key_Left);
    EXPECT_NEAR(frame.GuidanceRotation(), step == 18 ? 0.0 : 20.0 * step, 1e-9) << step;
  }
  QTest::keyClick(frame.Canvas(), Qt::Key_Right);
  EXPECT_NEAR(frame.GuidanceRotation(), -20.0, 1e-9);
}

// A sideways swipe over the statistics turns the page as the arrows do; a tap that
// wanders a little, an up-and-down drag or a swipe off the panel does not.
TEST_F(FrameTest, ASwipeOnThePanelTurnsTheStatisticsPage) {
  CMainFrame& frame = Frame(1);
  LoadSampleDrive();                      // no start offers on the map: a press there does nothing
  frame.RunCommand(cmd::kPaneFirst + 3);  // Track Statistics
  auto title = [&] {
    for (const auto& [label, value] : frame.Canvas()->Texts()) {
      if (label.empty() && value.rfind("Track Statistics", 0) == 0) return value;
    }
    return std::string();
  };
  auto drag = [&](QPoint from, QPoint to) {
    QTest::mousePress(frame.Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(frame.Canvas(), to);
    QTest::mouseRelease(frame.Canvas(), Qt::LeftButton, {}, to);
  };
  // The middle of the panel, at the right of an 800-wide window, holds rows, not buttons.
  const QPoint middle(frame.Canvas()->width() - 150, frame.Canvas()->height() / 2);
  ASSERT_EQ(title(), "Track Statistics 1");
  drag(middle, middle + QPoint(-120, 10));
  EXPECT_EQ(title(), "Track Statistics 2");
  drag(middle, middle + QPoint(120, -10));
  EXPECT_EQ(title(), "Track Statistics 1");
  drag(middle, middle + QPoint(-8, 0));  // a tap, 2 mm astray
  drag(middle, middle + QPoint(-40, 120));
  drag(QPoint(200, 200), QPoint(80, 200));  // over the map
  EXPECT_EQ(title(), "Track Statistics 1");
}

TEST_F(FrameTest, TheMapZoomsPansAndFitsByHand) {
  CMainFrame& frame = Frame(1);
  LoadSampleDrive();
  QWidget* canvas = frame.Canvas();
  const TrackMapView& map = frame.TrackMap();
  frame.Screenshot(QSize(800, 480));
  ASSERT_TRUE(map.Fitted());
  const QPoint over(150, 240);  // the map's side of an 800-wide window

  // A notch of the wheel is a zoom level in, about the pointer.
  QWheelEvent wheel(QPointF(over), canvas->mapToGlobal(QPointF(over)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(canvas, &wheel);
  ASSERT_FALSE(map.Fitted());
  const double zoomed = map.State().zoom();
  QTest::keyClick(canvas, Qt::Key_Minus);
  EXPECT_NEAR(map.State().zoom(), zoomed - 1.0, 1e-9);
  QTest::keyClick(canvas, Qt::Key_Plus);
  EXPECT_NEAR(map.State().zoom(), zoomed, 1e-9);

  // A drag moves the map with the finger.
  const GeoPoint before = map.State().centre();
  QTest::mousePress(canvas, Qt::LeftButton, {}, over);
  QTest::mouseMove(canvas, over + QPoint(30, 0));
  QTest::mouseMove(canvas, over + QPoint(90, 0));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, over + QPoint(90, 0));
  EXPECT_LT(map.State().centre().longitude, before.longitude) << "dragged east, shows the west";
  EXPECT_NEAR(map.State().centre().latitude, before.latitude, 1e-9);

  // A double tap, like the Fit button, brings the whole track back.
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, over);
  EXPECT_TRUE(map.Fitted());
  // Over the panel the wheel leaves the map alone.
  QWheelEvent overPanel(QPointF(700, 240), canvas->mapToGlobal(QPointF(700, 240)), QPoint(),
                        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(canvas, &overPanel);
  EXPECT_TRUE(map.Fitted());
}

// Full screen covers the screen even where no window manager sizes the
// window; F11 turns it on and off.
TEST_F(FrameTest, F11FillsTheScreenAndTurnsFullScreenOff) {
  CMainFrame& frame = Frame();
  const QRect available = frame.screen()->availableGeometry();
  QTest::keyClick(&frame, Qt::Key_F11);
  EXPECT_TRUE(frame.isFullScreen());
  EXPECT_EQ(frame.geometry(), available);
  QTest::keyClick(&frame, Qt::Key_F11);
  EXPECT_FALSE(frame.isFullScreen());
}

TEST(ScreenScaleTest, DpiPicksTheImageSet) {
  EXPECT_EQ(CMainFrame::ScaleForDpi(96), 1);
  EXPECT_EQ(CMainFrame::ScaleForDpi(120), 1);
  EXPECT_EQ(CMainFrame::ScaleForDpi(144), 2);
  EXPECT_EQ(CMainFrame::ScaleForDpi(192), 2);
  const Theme doubled(false, 2);
  const QImage marker = doubled.Image(kArrowStraightImage);
  ASSERT_FALSE(marker.isNull());
  EXPECT_EQ(marker.width(), 200);
  // A pixel ratio of 2 at the normal sizes: the doubled picture, drawn at the normal
  // size on twice the pixels.
  const Theme sharp(false, 1, 0.0, 2);
  const QImage sharpMarker = sharp.Image(kArrowStraightImage);
  EXPECT_EQ(sharpMarker.width(), 200);
  EXPECT_EQ(sharpMarker.devicePixelRatio(), 2.0);
  EXPECT_EQ(PictureSize(sharpMarker, 1), QSize(100, 100));
  EXPECT_EQ(PictureSize(Theme(false, 1).Image(kArrowStraightImage), 1), QSize(100, 100));
}

// The program itself, run as a user runs it.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-program");
    fs::create_directories(folder_ / "config");
    fs::create_directories(folder_ / "Documents");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(folder_);
  }
  // offscreen false: no display of any kind, as on a bare terminal.
  void Spawn(const std::string& program, std::vector<std::string> args, bool offscreen = true) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"ORVELLE_UNATTENDED=1", "HOME=" + folder_.string(),
                                    "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                    "XDG_RUNTIME_DIR=" + folder_.string()};
    if (offscreen) env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  int WaitForExit(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err() const { return test::ReadWholeFile(folder_ / "err"); }
  // Waits until the process has a handler for `signal` (its SigCgt mask).
  bool WaitUntilCatching(int signal) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const fs::path status = "/proc/" + std::to_string(pid_) + "/status";
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(status);
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        if ((mask >> (signal - 1)) & 1) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  fs::path folder_;
  pid_t pid_ = -1;
};

TEST_F(ProgramTest, WithoutItsPicturesThereIsNoWindow) {
  const fs::path lone = folder_ / "orvelle";
  fs::copy_file(ORV_GUI_PATH, lone);
  Spawn(lone.string(), {});
  EXPECT_EQ(WaitForExit(std::chrono::seconds(30)), 1);
  EXPECT_NE(Err().find("Irreparable Error: Main window creation failed"), std::string::npos)
      << Err();
}

TEST_F(ProgramTest, HelpAndVersionNeedNoDisplay) {
  for (const char* option : {"--help", "--version"}) {
    Spawn(ORV_GUI_PATH, {option}, false);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(30)), 0) << option << Err();
  }
}

TEST_F(ProgramTest, ATerminationSignalClosesItAsExitDoes) {
  // A database change that only the closing save can keep.
  const std::string body = "GPWPL,4807.0380,N,01131.0000,E,HOME";
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "*%02X\r\n", sum);
  std::ofstream(folder_ / "drive.nmea") << "$" << body << checksum;
  Spawn(ORV_GUI_PATH, {(folder_ / "drive.nmea").string()});
  const fs::path database = folder_ / "Documents" / "NaviStor7.ovr";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(database) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid_, SIGTERM);
  EXPECT_EQ(WaitForExit(std::chrono::seconds(30)), 0) << Err();
  EXPECT_NE(test::ReadWholeFile(database).find(",HOME*"), std::string::npos);
}

// Waypoints in an opened file, as "$GPWPL" lines with their checksums.
std::string WaypointLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char body[64];
    std::snprintf(body, sizeof body, "GPWPL,%02d%02d.0000,N,01131.0000,E,KILL%05d", 10 + i / 60,
                  i % 60, i);
    unsigned sum = 0;
    for (const char* c = body; *c != 0; ++c) sum ^= static_cast<unsigned char>(*c);
    char line[96];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
    text += line;
  }
  return text;
}

TEST_F(ProgramTest, AKilledWindowHasKeptWhatItImported) {
  std::ofstream(folder_ / "places.nmea") << WaypointLines(1);
  Spawn(ORV_GUI_PATH, {(folder_ / "places.nmea").string()});
  const fs::path database = folder_ / "Documents" / "NaviStor7.ovr";
  // Saved by itself, with no Exit and no Save Changes Now.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (test::ReadWholeFile(database).find(",KILL00000*") == std::string::npos &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  EXPECT_NE(test::ReadWholeFile(database).find(",KILL00000*"), std::string::npos) << Err();
}

TEST_F(ProgramTest, AKillAtAnyMomentOfAnAutosaveLeavesWholeFiles) {
  constexpr int kWaypoints = 3000;
  std::ofstream(folder_ / "places.nmea") << WaypointLines(kWaypoints);
  const fs::path database = folder_ / "Documents" / "NaviStor7.ovr";
  // Whole lines only, each a sentence whose checksum holds.
  const auto isWhole = [](const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      if (end == std::string::npos) return false;
      const std::string line = text.substr(start, end - start);
      const size_t star = line.rfind('*');
      if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 != line.size())
        return false;
      unsigned sum = 0;
      for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
      char expected[3];
      std::snprintf(expected, sizeof expected, "%02X", sum);
      if (line.compare(star + 1, 2, expected) != 0) return false;
      start = end + 2;
    }
    return true;
  };
  std::srand(static_cast<unsigned>(getpid()));
  for (int round = 0; round < 6; ++round) {
    Spawn(ORV_GUI_PATH, {(folder_ / "places.nmea").string()});
    // The first round waits for the first autosave, so that every round has a
    // database to break; each import moves the waypoints and saves again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (test::ReadWholeFile(database).empty() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(test::ReadWholeFile(database).empty()) << "no autosave in round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 1500));
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // The file and its backup: each whole, whatever moment the kill came at.
    for (const fs::path& file : {database, fs::path(folder_ / "Documents" / "NaviStor7.ov~")}) {
      EXPECT_TRUE(isWhole(test::ReadWholeFile(file))) << file << " round " << round;
    }
  }
}

TEST_F(ProgramTest, AStopSignalAtAnyMomentOfStartUpEndsItCleanly) {
  // A database to load and a track to open, each still busy for the early signals.
  const fs::path database = folder_ / "Documents" / "NaviStor7.ovr";
  std::ofstream(database, std::ios::binary) << WaypointLines(2000);
  const std::string before = test::ReadWholeFile(database);
  // Both cores busy, as on a loaded machine: start-up stretches and the
  // signal meets it at every stage.
  std::atomic<bool> busy{true};
  std::thread load([&busy] {
    volatile unsigned spin = 0;
    while (busy.load(std::memory_order_relaxed)) spin = spin + 1;
  });
  std::srand(static_cast<unsigned>(getpid()));
  for (int round = 0; round < 100; ++round) {
    Spawn(ORV_GUI_PATH, {std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea"});
    // From the moment the program catches the signal (before that the
    // process is still being loaded and has nothing to lose).
    ASSERT_TRUE(WaitUntilCatching(SIGTERM)) << Err();
    // Half the rounds within the first 100 ms, where the program is still
    // being set up; the others spread over loading and the first activation.
    const int delay = round % 2 == 0 ? std::rand() % 100 : std::rand() % 1500;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(pid_, SIGTERM);
    EXPECT_EQ(WaitForExit(std::chrono::seconds(60)), 0)
        << "round " << round << " after " << delay << " ms: " << Err();
    EXPECT_EQ(test::ReadWholeFile(database), before) << "round " << round;
  }
  busy = false;
  load.join();
}

TEST_F(ProgramTest, TheScreenshotModeSavesThePicture) {
  const fs::path shot = folder_ / "shot.png";
  Spawn(ORV_GUI_PATH, {"--size", "480x272", "--command", "32898", "--screenshot", shot.string(),
                       std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea"});
  ASSERT_EQ(WaitForExit(std::chrono::seconds(60)), 0) << Err();
  const QImage image(QString::fromStdString(shot.string()));
  ASSERT_EQ(image.size(), QSize(480, 272));
  EXPECT_EQ(image.pixelColor(1, 1), Theme(true, 1).Colors().background);
}

}  // namespace
}  // namespace orv::ui
