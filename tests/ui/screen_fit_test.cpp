// The window and the dialogs on small screens, and their touch sizes: the
// program run on screens of a handheld's sizes, and the dialogs measured in
// millimetres on the screen the tests run on.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/option_values.h"
#include "app/settings_model.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "platform/sms_sender.h"
#include "test_folder.h"
#include "ui/dialogs/comm/select_bluetooth_channel_dlg.h"
#include "ui/dialogs/comm/select_serial_port_dlg.h"
#include "ui/dialogs/options/options_dlg.h"
#include "ui/dialogs/rescue/rescue_dlg.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// The smallest height a finger hits reliably.
constexpr double kFingerMm = 9.0;

// Millimetres of `pixels` on the screen `widget` is on: its physical dpi, or
// 96 dpi where it reports no physical size.
double Millimetres(int pixels, const QWidget& widget) {
  const QScreen* screen = widget.screen();
  const double dpi = screen != nullptr && screen->physicalSize().height() > 0.0
                         ? screen->physicalDotsPerInchY()
                         : 96.0;
  return pixels * 25.4 / dpi;
}

// Every row of `menu` and of the menus under it; separators are not hit.
void ExpectFingerHighRows(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    EXPECT_GE(Millimetres(menu.actionGeometry(action).height(), menu), kFingerMm)
        << menu.title().toStdString() << " > " << action->text().toStdString();
    if (action->menu() != nullptr) ExpectFingerHighRows(*action->menu());
  }
}

void ExpectFingerHighBar(QMenuBar& bar, const std::string& where) {
  ASSERT_FALSE(bar.actions().isEmpty()) << where;
  for (QAction* action : bar.actions()) {
    EXPECT_GE(Millimetres(bar.actionGeometry(action).height(), bar), kFingerMm)
        << where << ": " << action->text().toStdString();
  }
}

void ExpectFingerHighButtons(const QWidget& dialog, const std::string& where) {
  const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
  ASSERT_FALSE(buttons.isEmpty()) << where;
  for (const QPushButton* button : buttons) {
    if (button->isHidden()) continue;
    EXPECT_GE(Millimetres(button->height(), *button), kFingerMm)
        << where << ": " << button->text().toStdString();
  }
}

class NoSms : public SmsSender {
 public:
  bool Send(const std::string&, const std::string&) override { return false; }
};

TEST(TouchTargetTest, TheMainMenuItsRowsAndTheDialogButtonsTakeAFinger) {
  const fs::path folder = test::FreshTestFolder("orv-ui-touch");
  ScriptedPrompter prompter;
  MemorySettingsStore store;
  {
    Application app(prompter, store);
    ASSERT_TRUE(app.StartDatabase(folder.string()));
    app.databaseFile().WaitForLoad();
    CMainFrame frame(app);
    frame.resize(800, 480);
    frame.show();
    ExpectFingerHighBar(*frame.menuBar(), "main menu");
    for (QAction* action : frame.menuBar()->actions()) {
      ASSERT_NE(action->menu(), nullptr);
      ExpectFingerHighRows(*action->menu());
    }
    app.Close();
  }
  fs::remove_all(folder);

  const Theme theme(false, 1);
  COVROptionsDlg options(OptionValues{}, theme);
  options.show();
  ExpectFingerHighBar(*options.MenuBar(), "Options");
  ExpectFingerHighButtons(options, "Options");
  const QList<QTabBar*> tabBars = options.findChildren<QTabBar*>();
  ASSERT_FALSE(tabBars.isEmpty());
  for (const QTabBar* bar : tabBars) {
    for (int i = 0; i < bar->count(); ++i) {
      EXPECT_GE(Millimetres(bar->tabRect(i).height(), *bar), kFingerMm)
          << "Options tab " << bar->tabText(i).toStdString();
      EXPECT_GE(Millimetres(bar->tabRect(i).width(), *bar), kFingerMm)
          << "Options tab " << bar->tabText(i).toStdString();
    }
  }

  SettingsModel settings(store);
  NoSms sms;
  CRescueDlg rescue(
      settings, prompter, sms, [] { return std::optional<LatLong>(); }, theme);
  rescue.show();
  auto* rescueBar = rescue.findChild<QMenuBar*>(QStringLiteral("menuBar"));
  ASSERT_NE(rescueBar, nullptr);
  ExpectFingerHighBar(*rescueBar, "Rescue");
  ExpectFingerHighButtons(rescue, "Rescue");

  CSelectSerialPortDlg serial(LinkDirection::kSource, "", BuiltInGpsSettings{}, 1);
  serial.show();
  ExpectFingerHighButtons(serial, "Serial port");

  const std::vector<std::uint8_t> channels = {1, 3};
  CSelectBluetoothChannelDlg channel(channels);
  channel.show();
  ExpectFingerHighButtons(channel, "Bluetooth channel");
}

// On a screen as small as a handheld's the Options dialog shrinks to it; the
// pages scroll and OK and Cancel stay whole in sight under them.
TEST(SmallScreenDialogTest, OptionsKeepOkAndCancelInSightAtAHandheldsSize) {
  for (const QSize screen : {QSize(480, 272), QSize(360, 720), QSize(800, 480)}) {
    SCOPED_TRACE(screen.width());
    COVROptionsDlg dialog(OptionValues{}, Theme(false, 1));
    const QSize least = dialog.minimumSizeHint();
    EXPECT_LE(least.width(), screen.width());
    EXPECT_LE(least.height(), screen.height());
    dialog.resize(dialog.size().boundedTo(screen));
    dialog.show();
    ASSERT_LE(dialog.width(), screen.width());
    ASSERT_LE(dialog.height(), screen.height());
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
      const QRect shown(button->mapTo(&dialog, QPoint(0, 0)), button->size());
      EXPECT_TRUE(button->isVisible());
      EXPECT_TRUE(dialog.rect().contains(shown))
          << button->text().toStdString() << " at " << shown.y() << "+" << shown.height();
    }
  }
}

// The program itself on a screen of a given size: the offscreen platform's
// one screen, set by a configuration file.
class ScreenRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-screen");
    fs::create_directories(folder_ / "config");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // `screen` in logical pixels; a `ratio` of 2 gives it twice as many device pixels.
  QProcessEnvironment Environment(const QSize& screen, int ratio = 1) const {
    const fs::path config = folder_ / "screen.json";
    QFile file(QString::fromStdString(config.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,"
                              "\"height\":%2,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":%3}]}")
                   .arg(screen.width())
                   .arg(screen.height())
                   .arg(ratio)
                   .toUtf8());
    file.close();
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVELLE_UNATTENDED"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(folder_.string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
               QString::fromStdString((folder_ / "config").string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder_.string()));
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + QString::fromStdString(config.string()));
    return env;
  }

  // The picture the screenshot mode saves: the drawing under the menu bar,
  // or the dialog `command` opened.
  QImage Shot(const QString& program, QStringList args, const QProcessEnvironment& env,
              int command = 0) {
    const QString shot = QString::fromStdString((folder_ / "shot.png").string());
    QFile::remove(shot);
    if (command != 0) args << QStringLiteral("--command") << QString::number(command);
    args << QStringLiteral("--screenshot") << shot
         << QStringLiteral(ORV_SOURCE_DIR) + QStringLiteral("/samples/sample-drive.nmea");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(90000))
        << program.toStdString() << ": " << process.errorString().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage(shot);
  }
  QImage Shot(const QSize& screen, int command = 0) {
    return Shot(QStringLiteral(ORV_GUI_PATH), {}, Environment(screen), command);
  }

  fs::path folder_;
};

// The main window covers a small screen but for its menu bar, which is a
// finger high: the drawing is as wide as the screen and only the bar above it
// takes height. The dialogs keep within the screen.
TEST_F(ScreenRunTest, OnAHandheldsScreenTheWindowFillsItAndTheDialogsStayOnIt) {
  for (const QSize screen : {QSize(480, 272), QSize(360, 720), QSize(800, 480), QSize(600, 800)}) {
    SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    const QImage drawing = Shot(screen);
    ASSERT_FALSE(drawing.isNull());
    EXPECT_EQ(drawing.width(), screen.width());
    const int bar = screen.height() - drawing.height();
    EXPECT_GE(bar, 30);  // 9 mm at 96 dpi and more
    EXPECT_LE(bar, 80);
    for (const int command : {cmd::kOptions, cmd::kRescue}) {
      const QImage dialog = Shot(screen, command);
      ASSERT_FALSE(dialog.isNull()) << command;
      EXPECT_LE(dialog.width(), screen.width()) << command;
      EXPECT_LE(dialog.height(), screen.height()) << command;
    }
  }
}

// A phone held upright: the map on top, the data panel under it across the whole width,
// by day and at night. The panel's selected tab is the one band of colour many rows
// high and wider than a quarter of the screen (the track is a thin line, the buttons round).
TEST_F(ScreenRunTest, InPortraitThePanelStacksUnderTheMapByDayAndAtNight) {
  const QSize screen(360, 720);
  const auto colourful = [](QRgb pixel) {
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return high - low > 90;
  };
  double lightness[2] = {0.0, 0.0};
  for (const int night : {0, 1}) {
    SCOPED_TRACE(night != 0 ? "night" : "day");
    const QImage shot = Shot(screen, night != 0 ? cmd::kNightMode : 0);
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.width(), screen.width());
    int bandTop = -1;
    int bandRows = 0;
    for (int y = 0; y < shot.height() && bandRows < 20; ++y) {
      int count = 0;
      for (int x = 0; x < shot.width(); ++x) count += colourful(shot.pixel(x, y)) ? 1 : 0;
      if (count * 4 > shot.width()) {
        if (bandRows++ == 0) bandTop = y;
      } else {
        bandRows = 0;
      }
    }
    ASSERT_GE(bandRows, 20) << "no selected tab";
    // Under the map, which keeps more than half the height.
    EXPECT_GT(bandTop, shot.height() / 2);
    for (int y = 0; y < shot.height(); y += 4) {
      for (int x = 0; x < shot.width(); x += 4) lightness[night] += qGray(shot.pixel(x, y));
    }
    lightness[night] /= (shot.height() / 4.0) * (shot.width() / 4.0);
  }
  // Night is dark throughout, the day light.
  EXPECT_GT(lightness[0], 180.0);
  EXPECT_LT(lightness[1], 60.0);
}

TEST_F(ScreenRunTest, OnALargeScreenTheWindowKeepsItsOwnSize) {
  const QImage drawing = Shot(QSize(1280, 1024));
  ASSERT_FALSE(drawing.isNull());
  EXPECT_EQ(drawing.width(), 1000);  // the first start's width
  EXPECT_LT(drawing.height(), 620);
}

// QT_SCALE_FACTOR=2 draws as a 192-dpi screen does: the doubled pictures on
// the screen's own pixels, not the normal ones enlarged.
TEST_F(ScreenRunTest, AScaleFactorOfTwoDrawsAsA192DpiScreen) {
  const QSize screen(800, 480);
  QProcessEnvironment factor = Environment(screen);
  factor.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
  QProcessEnvironment dpi = Environment(screen);
  dpi.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("192"));
  const QImage byFactor = Shot(QStringLiteral(ORV_GUI_PATH), {}, factor);
  const QImage byDpi = Shot(QStringLiteral(ORV_GUI_PATH), {}, dpi);
  ASSERT_FALSE(byFactor.isNull());
  EXPECT_EQ(byFactor.width(), screen.width());
  EXPECT_EQ(byFactor.convertToFormat(QImage::Format_RGB32),
            byDpi.convertToFormat(QImage::Format_RGB32));
}

// A pixel ratio of 2 set by the screen itself (not by QT_SCALE_FACTOR) keeps the
// sizes of its logical dpi: the map is drawn as on the same screen at ratio 1, not
// at twice the size. Only the pictures come from the doubled set.
TEST_F(ScreenRunTest, AScreensOwnPixelRatioOfTwoKeepsTheSizes) {
  const QSize screen(800, 480);
  const QImage plain = Shot(QStringLiteral(ORV_GUI_PATH), {}, Environment(screen, 1));
  const QImage doubled = Shot(QStringLiteral(ORV_GUI_PATH), {}, Environment(screen, 2));
  ASSERT_FALSE(plain.isNull());
  ASSERT_EQ(doubled.size(), plain.size());
  // The map, left of the panel: drawn, not pictures.
  const QRect map(0, 0, plain.width() / 2, plain.height());
  EXPECT_EQ(doubled.copy(map).convertToFormat(QImage::Format_RGB32),
            plain.copy(map).convertToFormat(QImage::Format_RGB32));
}

// A real X server without a window manager: nobody but the program sizes the
// window, and full screen still covers the screen.
TEST_F(ScreenRunTest, WithoutAWindowManagerTheWindowStillFillsASmallScreen) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "no xvfb-run";
  QProcessEnvironment env = Environment(QSize(480, 272));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  const QImage drawing =
      Shot(xvfb,
           {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 480x272x24"),
            QStringLiteral(ORV_GUI_PATH)},
           env);
  ASSERT_FALSE(drawing.isNull());
  EXPECT_EQ(drawing.width(), 480);
  EXPECT_GE(drawing.height(), 272 - 80);
}

}  // namespace
}  // namespace orv::ui
