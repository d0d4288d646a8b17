// orvelle: the desktop program.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResource>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "comm/bluetooth_bluez_discovery.h"
#include "platform/prompter.h"
#include "platform/qt_settings_store.h"
#include "platform/settings_store_paths.h"
#include "platform/system_error.h"
#include "ui/frame/application.h"
#include "ui/frame/live_links.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/navigation_commands.h"
#include "ui/qt_platform/demo_feeder.h"
#include "ui/qt_platform/demo_map.h"
#include "ui/qt_platform/map_source_opener.h"
#include "ui/qt_platform/qt_prompter.h"
#include "ui/qt_platform/screen_metrics.h"
#include "ui/qt_platform/vector_state.h"
#include "ui/views/drive_canvas.h"
#include "vserial/host_service_registry.h"

namespace {

constexpr const char* kMainWindowFailedText = "Main window creation failed";
constexpr std::string_view kWindowKey =
    "Software\\Orvelle Records2010\\Orvelle Recorder7\\Settings\\Window";

int signalPipe[2] = {-1, -1};

// ORVELLE_TIMING=1: the start-up figures the benchmark script reads, on
// standard error: when the window first painted, how often the GUI thread
// ran its timers and paints while the track file loaded, and when the load ended.
class StartupTiming : public QObject {
 public:
  // `clock` runs from the start of the process.
  StartupTiming(QWidget& canvas, orv::TrackFileReader& reader, const QElapsedTimer& clock)
      : reader_(reader), clock_(clock) {
    canvas.installEventFilter(this);
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
      if (reader_.IsBusy()) {
        loadSeen_ = true;
        // This 5 ms timer only fires while the GUI thread is free: its ticks
        // during the load show the window answering meanwhile.
        ++ticksWhileLoading_;
      } else if (loadSeen_) {
        std::fprintf(stderr,
                     "track loaded: %lld ms, 5 ms ticks while loading: %d, paints while "
                     "loading: %d\n",
                     static_cast<long long>(clock_.elapsed()), ticksWhileLoading_,
                     paintsWhileLoading_);
        poll->stop();
      }
    });
    poll->start(5);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (!painted_) {
        painted_ = true;
        std::fprintf(stderr, "first paint: %lld ms\n", static_cast<long long>(clock_.elapsed()));
      }
      if (reader_.IsBusy()) ++paintsWhileLoading_;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  orv::TrackFileReader& reader_;
  QElapsedTimer clock_;
  bool painted_ = false;
  bool loadSeen_ = false;
  int paintsWhileLoading_ = 0;
  int ticksWhileLoading_ = 0;
};

// SIGTERM (logout) and SIGINT (Ctrl-C) close the window as the Exit command
// does; the handler only writes a byte, the GUI thread does the rest. The
// handler is in place from the first moment of start-up: a signal that comes
// before the window exists waits in the pipe until the event loop runs.
void OnStopSignal(int) {
  const char byte = 1;
  (void)!write(signalPipe[1], &byte, 1);
}

void CatchStopSignals() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Closes the window once no dialog is up: a question still open would
// otherwise return into a program that has already closed its files. Then
// ends the event loop itself, as no last-window-closed quit comes for a
// window closed before the loop ran, and keeps watching until the loop has
// ended: a dialog that work finishing meanwhile opens is closed as well.
void CloseWhenNoDialogIsUp(QWidget& window) {
  if (QWidget* dialog = QApplication::activeModalWidget()) {
    if (auto* box = qobject_cast<QDialog*>(dialog)) {
      box->reject();
    } else {
      dialog->close();
    }
  } else {
    // A close the window refuses (an import still stopping) is asked again.
    if (window.isVisible()) window.close();
    if (!window.isVisible()) QCoreApplication::exit(0);
  }
  QTimer::singleShot(50, &window, [&window] { CloseWhenNoDialogIsUp(window); });
}

void CloseOnStopSignals(QWidget& window) {
  if (signalPipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char byte = 0;
    while (read(signalPipe[0], &byte, 1) > 0) {
    }
    CloseWhenNoDialogIsUp(window);
  });
}

// Full screen where the screen is as small as a handheld's, in either
// orientation, else the size the window had last time.
void ShowAtStartSize(orv::ui::CMainFrame& window, orv::SettingsStore& store) {
  const QSize available = orv::ui::AvailableSize(&window);
  if (orv::ui::IsSmallScreen(available)) {
    window.ShowFullScreen();
    return;
  }
  const auto width = store.ReadDword(orv::SettingsHive::kCurrentUser, kWindowKey, "Width");
  const auto height = store.ReadDword(orv::SettingsHive::kCurrentUser, kWindowKey, "Height");
  QSize size(1000, 620);
  if (width && height && *width >= 320 && *height >= 240) {
    size = QSize(static_cast<int>(*width), static_cast<int>(*height));
  }
  window.resize(size.boundedTo(available));
  window.show();
}

// QT_SCALE_FACTOR would have Qt enlarge the finished picture, the pictures
// and text pixel-doubled. The factor becomes the program's own scale instead,
// as on a screen of that many times the dpi: the doubled pictures and fonts
// drawn on the real pixels.
void TakeOverQtScaleFactor() {
  bool ok = false;
  const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  if (!ok || factor <= 0.0) return;
  const int fontDpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
  const int dpi = qRound((fontDpi > 0 ? fontDpi : 96) * factor);
  qputenv("QT_FONT_DPI", QByteArray::number(dpi));
  qunsetenv("QT_SCALE_FACTOR");
}

// The demo drive's map: made-up relief round the sample drive, drawn once into the cache
// folder, so the demo shows a map without any map data or network.
void ShowDemoMap(orv::ui::CMainFrame& frame) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  const QString path = folder + QStringLiteral("/demo-relief.mbtiles");
  if (!QFileInfo::exists(path)) {
    constexpr orv::GeoBox kSampleDriveArea{47.33, 8.49, 47.39, 8.58};
    QString error;
    QDir().mkpath(folder);
    if (!orv::ui::MakeDemoMap(path, kSampleDriveArea, 10, 17, &error)) {
      std::fprintf(stderr, "orvelle: the demo map: %s\n", error.toLocal8Bit().constData());
      return;
    }
  }
  const orv::ui::OpenedMapSource opened = orv::ui::OpenMapSource(path.toStdString());
  if (opened.source) frame.OverrideMapSource(opened.source, path.toStdString());
}

bool WantsOnlyText(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
        argument == "--version") {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  // The program scales its drawing itself by the screen scale, (logical dpi +
  // 48) / 96: sizes and the doubled pictures. Qt must not scale it again.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    TakeOverQtScaleFactor();
  }
  // Help and version are text for a terminal: they need no display, which a
  // widget application would insist on.
  std::unique_ptr<QCoreApplication> application;
  if (WantsOnlyText(argc, argv)) {
    application = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    CatchStopSignals();
    application = std::make_unique<QApplication>(argc, argv);
  }
  orv::ui::ClearUpperVectorState();
  QApplication::setApplicationName(QStringLiteral("orvelle"));
  QApplication::setApplicationVersion(QStringLiteral("7.9.85"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Orvelle Recorder 7 Beta: GPS track recorder and waypoint and route navigator.\n"
      "FILE is opened as Menu > Open... opens it: a track file (NMEA text) into the\n"
      "Recorded track, a .kml or .kmz document through the import."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Once FILE has loaded, save the window's picture as OUT.png and quit."),
      QStringLiteral("OUT.png"));
  const QCommandLineOption size(QStringLiteral("size"),
                                QStringLiteral("The screenshot's size, e.g. 800x480."),
                                QStringLiteral("WxH"));
  const QCommandLineOption demo(
      QStringLiteral("demo"),
      QStringLiteral("Record a demo drive without a receiver: FILE (default: the bundled sample "
                     "drive) is fed at its recorded pace through a pseudo-terminal, as a receiver "
                     "on a serial port would send it. The demo is never stored as the source."));
  const QCommandLineOption command(
      QStringLiteral("command"),
      QStringLiteral("Run a menu command by its id after start-up (repeatable), e.g. 32898 "
                     "for Night Mode, 32781 for Recorded > Track."),
      QStringLiteral("ID"));
  const QCommandLineOption wait(QStringLiteral("wait"),
                                QStringLiteral("Wait this long before the screenshot (a demo "
                                               "drive moving on)."),
                                QStringLiteral("SECONDS"));
  const QCommandLineOption demoPace(
      QStringLiteral("demo-pace"),
      QStringLiteral("Seconds between the demo's fixes (default 1; 0 feeds as fast as the "
                     "terminal takes it, for measurements)."),
      QStringLiteral("SECONDS"), QStringLiteral("1"));
  const QCommandLineOption map(
      QStringLiteral("map"),
      QStringLiteral("Show the track map over SOURCE for this run: an MBTiles file, a tile "
                     "server's address with {z}, {x}, {y} (and {s}), or none. The map chosen "
                     "in Options stays stored."),
      QStringLiteral("SOURCE"));
  parser.addOptions({screenshot, size, command, demo, wait, demoPace, map});
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A file to open."),
                               QStringLiteral("[FILE]"));
  parser.process(*application);
  if (qobject_cast<QApplication*>(application.get()) == nullptr) return 0;

  orv::ui::QtPrompter prompter;
  // The store tells through the prompter when it keeps an unreadable settings
  // file aside and, once per run, when settings cannot be saved.
  orv::QtSettingsStore store(orv::DefaultSettingsFilePaths(), &prompter);
  orv::ui::Application app(prompter, store);

  // The pictures are opened when the main window is made; without them there is no window.
  const QString images = QCoreApplication::applicationDirPath() + QStringLiteral("/orvimages.rcc");
  if (!QResource::registerResource(images)) {
    prompter.Ask({kMainWindowFailedText, orv::kIrreparableErrorCaption, orv::PromptIcon::kStop,
                  orv::PromptButtons::kOk, 0});
    return 1;
  }
  orv::ui::InstallCanvasAccessibility();
  orv::ui::CMainFrame frame(app);
  prompter.SetOwner(&frame);
  // From the close on, a worker that asks gets its default answer: the GUI
  // thread is about to wait for the workers and must not wait on their boxes.
  frame.AddCloseHook([&prompter] { prompter.SetClosing(true); });
  orv::BluezBluetoothDiscovery bluetooth;
  orv::ui::LiveLinks links(app, frame, bluetooth);
  orv::ui::NavigationCommands navigation(app, frame, links);
  std::unique_ptr<StartupTiming> timing;
  if (qEnvironmentVariableIntValue("ORVELLE_TIMING") == 1) {
    timing = std::make_unique<StartupTiming>(*frame.Canvas(), app.trackReader(), sinceStart);
  }
  if (parser.isSet(map)) {
    // Refused where it enters: a run asked for with a map that cannot be shown does not
    // start without it.
    const orv::ui::OpenedMapSource opened = orv::ui::OpenMapSource(parser.value(map).toStdString());
    if (!opened.error.isEmpty()) {
      std::fprintf(stderr, "orvelle: %s\n", opened.error.toLocal8Bit().constData());
      return 2;
    }
    frame.OverrideMapSource(opened.source, parser.value(map).toStdString());
  }
  if (!app.StartDatabase(std::nullopt)) return 1;
  CloseOnStopSignals(frame);

  const bool takingScreenshot = parser.isSet(screenshot);
  QSize shotSize;
  if (parser.isSet(size)) {
    const QStringList parts = parser.value(size).split(QLatin1Char('x'));
    if (parts.size() == 2) shotSize = QSize(parts[0].toInt(), parts[1].toInt());
  }
  if (takingScreenshot && shotSize.isValid()) {
    frame.resize(shotSize);
    frame.show();
  } else {
    ShowAtStartSize(frame, store);
  }

  links.LoadSelection();
  orv::HostServiceRegistry services;
  app.ApplyVirtualPort(services);

  const QStringList files = parser.positionalArguments();
  orv::ui::DemoFeeder feeder;
  if (parser.isSet(demo)) {
    const QString log = files.isEmpty() ? QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/sample-drive.nmea")
                                        : QDir::current().absoluteFilePath(files[0]);
    int error = 0;
    // The demo drive's own area has a demo map; another log's area has none.
    const bool sampleDrive =
        files.isEmpty() || QFileInfo(files[0]).fileName() == QStringLiteral("sample-drive.nmea");
    if (sampleDrive && !parser.isSet(map) &&
        app.settings().Text(orv::SettingId::kMapSource).empty()) {
      ShowDemoMap(frame);
    }
    if (!feeder.Start(log.toStdString(), error, parser.value(demoPace).toDouble())) {
      orv::ReportSystemError(prompter, orv::kCreateFileOperation, log.toStdString(), error);
    } else {
      links.RecordFromUnstoredPort(feeder.PortPath());
    }
  } else if (!files.isEmpty()) {
    frame.OpenPath(QDir::current().absoluteFilePath(files[0]).toStdString());
  }
  if (takingScreenshot) {
    const QString out = parser.value(screenshot);
    QElapsedTimer waited;
    waited.start();
    const qint64 waitMs = static_cast<qint64>(parser.value(wait).toDouble() * 1000.0);
    auto* poll = new QTimer(&frame);
    QObject::connect(poll, &QTimer::timeout, &frame, [&, out, poll, waited, waitMs] {
      if (app.trackReader().IsBusy() || app.databaseFile().IsLoading() ||
          app.documentImport().IsBusy()) {
        return;
      }
      if (waited.elapsed() < waitMs) return;
      poll->stop();
      frame.Refresh();
      // A dialog a command opened is what the picture shows.
      QWidget* dialog = QApplication::activeModalWidget();
      const bool saved =
          dialog != nullptr ? dialog->grab().save(out) : frame.Screenshot(shotSize).save(out);
      std::fprintf(saved ? stdout : stderr, saved ? "%s\n" : "orvelle: cannot write %s\n",
                   out.toLocal8Bit().constData());
      if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
      frame.close();
      QCoreApplication::exit(saved ? 0 : 1);
    });
    poll->start(50);
  }
  // Posted, so that a command opening a dialog runs inside the event loop and
  // the screenshot's timer still fires while the dialog is up.
  const QStringList commands = parser.values(command);
  QTimer::singleShot(0, &frame, [&frame, commands] {
    for (const QString& id : commands) {
      bool ok = false;
      const int value = id.toInt(&ok);
      if (!ok || !frame.RunCommand(value)) {
        std::fprintf(stderr, "orvelle: no command %s\n", id.toLocal8Bit().constData());
      }
    }
  });
  return QApplication::exec();
}
