#include "ui/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <ctime>

#include "app/display_stats_page.h"
#include "app/guidance_texts.h"
#include "app/option_values.h"
#include "exchange/file_import.h"
#include "exchange/gpx_writer.h"
#include "exchange/kml_track_save.h"
#include "nav/navigation_database.h"
#include "platform/modem_manager_sms.h"
#include "platform/prompter.h"
#include "ui/dialogs/options/options_dlg.h"
#include "ui/dialogs/rescue/rescue_dlg.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/menu_table.h"
#include "ui/qt_platform/keep_awake.h"
#include "ui/views/drive_canvas.h"
#include "vserial/virtual_port_registration.h"

namespace orv::ui {
namespace {

constexpr int kRedrawPeriodMs = 1000;      // timer 18
constexpr int kKeepAwakePeriodMs = 30000;  // timers 5 and 6
constexpr int kLoadTimerId = 5;
constexpr int kRecordTimerId = 6;
constexpr double kRotationStep = 20.0;

// Screens this small run the program full screen, as on the handheld.
constexpr int kSmallScreenWidth = 800;
constexpr int kSmallScreenHeight = 600;

constexpr std::string_view kWindowKey =
    "Software\\Orvelle Records2010\\Orvelle Recorder7\\Settings\\Window";

constexpr const char* kWarningParagraphs[] = {
    "Failure to avoid the following potentially hazardous situations could result in an "
    "accident or collision resulting in death or serious injury.",
    "Always operate the vehicle in a safe manner.",
    "Do not become distracted by the software while driving, and always be fully aware of all "
    "driving conditions.",
    "Minimize the amount of time spent viewing the unit's screen while driving.",
    "Do not input information, change settings, or access any functions requiring prolonged "
    "use of the software's controls while driving.",
    "Pull over in a safe and legal manner before attempting such operations.",
};

// The dialog filters of the core ("Text (*.a;*.b)|*.a;*.b||") in Qt's form
// ("Text (*.a *.b)", one per ";;").
QString QtFilterOf(std::string_view filter) {
  QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
  QStringList described;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString text = parts[i];
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open >= 0) text.replace(open, text.size() - open, text.mid(open).replace(';', ' '));
    described << text;
  }
  return described.join(QStringLiteral(";;"));
}

// The view command of a stored KindOfView and KindOfEngine (0 counts as missing).
int ViewCommandOf(int kindOfView, int kindOfEngine) {
  if (kindOfView != 1 && kindOfView != 2) return cmd::kRouteGuidance;
  const bool recorded = kindOfEngine == 1;
  if (kindOfView == 1) return recorded ? cmd::kRecordedTrack : cmd::kRecordingTrack;
  return recorded ? cmd::kRecordedAltitude : cmd::kRecordingAltitude;
}

struct ViewCommandValues {
  ViewKind view;
  int engine;
};

ViewCommandValues ValuesOfViewCommand(int id) {
  switch (id) {
    case cmd::kRecordedTrack:
      return {ViewKind::kTrackMap, 1};
    case cmd::kRecordedAltitude:
      return {ViewKind::kAltitude, 1};
    case cmd::kRecordingTrack:
      return {ViewKind::kTrackMap, 2};
    case cmd::kRecordingAltitude:
      return {ViewKind::kAltitude, 2};
    default:
      return {ViewKind::kRouteGuidance, 2};
  }
}

// Aero Pane commands in menu order and the content each shows.
constexpr PanelContent kPaneOfCommand[] = {
    PanelContent::kNotSelected, PanelContent::kRecordControl, PanelContent::kPlaybackControl,
    PanelContent::kTrackStatistics, PanelContent::kUserSelectableFields};

int PaneCommandOf(PanelContent content) {
  for (int i = 0; i < 5; ++i) {
    if (kPaneOfCommand[i] == content) return cmd::kPaneFirst + i;
  }
  return cmd::kPaneFirst;
}

DistanceUnits UnitsOf(int value) {
  return value >= 1 && value <= 3 ? static_cast<DistanceUnits>(value) : kDefaultDistanceUnits;
}

}  // namespace

int CMainFrame::ScaleForDpi(int dpi) {
  return std::max(1, (dpi + 48) / 96);
}

int CMainFrame::ScreenScale() {
  // Computed once per process, as the screen's logical dpi does not change under us.
  static const int scale = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
    return ScaleForDpi(dpi);
  }();
  return scale;
}

CMainFrame::CMainFrame(Application& app, int scale)
    : app_(app),
      scale_(scale > 0 ? scale : ScreenScale()),
      keepAwake_(std::make_unique<KeepAwake>()),
      dayWidgetPalette_(QApplication::palette()),
      ownSmsSender_(std::make_unique<ModemManagerSmsSender>()),
      smsSender_(ownSmsSender_.get()) {
  setObjectName(QStringLiteral("OrvelleRecorder7"));
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  BuildMainMenu(*menuBar(), *this);
  for (QAction* action : findChildren<QAction*>()) {
    if (!action->data().isValid()) continue;
    connect(action, &QAction::triggered, this,
            [this, action] { RunCommand(action->data().toInt()); });
  }
  canvas_ = new DriveCanvas(this);
  canvas_->SetRenderer([this](QPainter& painter, const QSize& size) { Render(painter, size); });
  canvas_->SetTexts([this] { return ScreenTexts(); });
  connect(canvas_, &DriveCanvas::Tapped, this, &CMainFrame::OnTapped);
  connect(canvas_, &DriveCanvas::KeyPressed, this, &CMainFrame::OnKey);
  setCentralWidget(canvas_);
  canvas_->setFocus();
  RegisterCommands();

  redrawTimer_.setInterval(kRedrawPeriodMs);
  connect(&redrawTimer_, &QTimer::timeout, this, &CMainFrame::OnTimer18);
  redrawTimer_.start();
  loadTimer_.setInterval(kKeepAwakePeriodMs);
  connect(&loadTimer_, &QTimer::timeout, this, [this] { keepAwake_->Hold(kLoadTimerId); });
  recordTimer_.setInterval(kKeepAwakePeriodMs);
  connect(&recordTimer_, &QTimer::timeout, this, [this] { keepAwake_->Hold(kRecordTimerId); });
  if (!redrawTimer_.isActive()) {
    app_.prompter().Ask(
        {"SetTimer failed", kIrreparableErrorCaption, PromptIcon::kStop, PromptButtons::kOk, 0});
  }
  app_.trackReader().SetFinishedHandler([this](const TrackLoadOutcome&) {
    QMetaObject::invokeMethod(
        this, [this] { OnTrackLoadFinished(); }, Qt::QueuedConnection);
  });
  SyncMenuChecks();
}

CMainFrame::~CMainFrame() {
  if (night_) QApplication::setPalette(dayWidgetPalette_);
  app_.trackReader().Close();
  app_.trackReader().SetFinishedHandler({});
}

void CMainFrame::SetCommandHandler(int id, CommandHandler handler) {
  handlers_[id] = std::move(handler);
  if (QAction* action = Action(id)) action->setEnabled(true);
}

bool CMainFrame::RunCommand(int id) {
  const auto found = handlers_.find(id);
  if (found == handlers_.end()) return false;
  // A copy: the handler may register handlers itself.
  const CommandHandler handler = found->second;
  handler(id);
  SyncMenuChecks();
  canvas_->update();
  return true;
}

void CMainFrame::ShowView(int viewCommand) {
  SelectView(viewCommand);
  SyncMenuChecks();
  canvas_->update();
}

void CMainFrame::SetRecordingKeepAwake(bool on) {
  if (on) {
    recordTimer_.start();
    if (!recordTimer_.isActive()) {
      app_.prompter().Ask(
          {"SetTimer failed", kIrreparableErrorCaption, PromptIcon::kStop, PromptButtons::kOk, 0});
    }
    keepAwake_->Hold(kRecordTimerId);
  } else {
    recordTimer_.stop();
    keepAwake_->Release(kRecordTimerId);
  }
}

Track& CMainFrame::ShownTrackForCommands() {
  Navigator& navigator = app_.navigator();
  return kindOfEngine_ == 1 && kindOfView_ != ViewKind::kRouteGuidance ? navigator.Recorded()
                                                                       : navigator.Recording();
}

QAction* CMainFrame::Action(int id) const {
  return findChild<QAction*>(QStringLiteral("cmd_%1").arg(id));
}

void CMainFrame::RegisterCommands() {
  for (int id = cmd::kRouteGuidance; id <= cmd::kRecordingAltitude; ++id) {
    SetCommandHandler(id, [this](int command) { SelectView(command); });
  }
  for (int id = cmd::kNavigationFieldFirst; id <= cmd::kNavigationFieldLast; ++id) {
    SetCommandHandler(id, [this](int command) { SelectNavigationField(command); });
  }
  for (int id = cmd::kDrivingFieldFirst; id <= cmd::kDrivingFieldLast; ++id) {
    SetCommandHandler(id, [this](int command) { SelectDrivingField(command); });
  }
  for (int id = cmd::kPaneFirst; id <= cmd::kPaneLast; ++id) {
    SetCommandHandler(id, [this](int command) { SelectPane(command); });
  }
  for (int id = cmd::kOrientation0; id <= cmd::kOrientation270; ++id) {
    SetCommandHandler(id, [this](int command) { SelectOrientation(command); });
  }
  SetCommandHandler(cmd::kNightMode, [this](int) { ToggleNightMode(); });
  SetCommandHandler(cmd::kOpen, [this](int) { OpenFileCommand(); });
  SetCommandHandler(cmd::kSaveAs, [this](int) { SaveAsCommand(); });
  SetCommandHandler(cmd::kSaveChangesNow, [this](int) { SaveChangesNow(); });
  SetCommandHandler(cmd::kOptions, [this](int) { OptionsCommand(); });
  SetCommandHandler(cmd::kRescue, [this](int) { RescueCommand(); });
  SetCommandHandler(cmd::kHelpContents, [this](int) { ShowHelpContents(); });
  SetCommandHandler(cmd::kWarnings, [this](int) { ShowWarnings(); });
  SetCommandHandler(cmd::kAbout, [this](int) { ShowAbout(); });
  SetCommandHandler(cmd::kExit, [this](int) { close(); });
}

// --- View commands -----------------------------------------------------------------------

void CMainFrame::SelectView(int id) {
  if (id == viewCommand_) return;  // the current view again does nothing
  const ViewCommandValues values = ValuesOfViewCommand(id);
  SettingsModel& settings = app_.settings();
  if (values.view != kindOfView_) {
    settings.WriteDword(SettingId::kKindOfView, static_cast<uint32_t>(values.view));
  }
  if (values.engine != kindOfEngine_) {
    settings.WriteDword(SettingId::kKindOfEngine, static_cast<uint32_t>(values.engine));
  }
  viewCommand_ = id;
  kindOfView_ = values.view;
  kindOfEngine_ = values.engine;
  statsPage_ = 0;  // the panel layout starts afresh with each view
  UpdateCaption();
  UpdateGuidance();
}

void CMainFrame::SelectNavigationField(int id) {
  const auto field = static_cast<NavigationField>(id - cmd::kNavigationFieldFirst + 1);
  if (field == navigationField_) return;
  navigationField_ = field;
  app_.settings().WriteDword(SettingId::kNavUserSelectableField, static_cast<uint32_t>(field));
}

void CMainFrame::SelectDrivingField(int id) {
  const auto field = static_cast<UserSelectableField>(id - cmd::kDrivingFieldFirst + 1);
  if (field == drivingField_) return;
  drivingField_ = field;
  app_.settings().WriteDword(SettingId::kDTUserSelectableField, static_cast<uint32_t>(field));
}

void CMainFrame::ToggleNightMode() {
  night_ = !night_;
  app_.settings().WriteDword(SettingId::kNightMode, night_ ? 1 : 0);
  ApplyWidgetPalette();
}

void CMainFrame::ApplyWidgetPalette() {
  // The dialogs and boxes over the driving views dim with them.
  QApplication::setPalette(night_ ? CurrentTheme().NightWidgetPalette() : dayWidgetPalette_);
}

void CMainFrame::SelectPane(int id) {
  pane_ = kPaneOfCommand[id - cmd::kPaneFirst];
  statsPage_ = 0;
}

void CMainFrame::SelectOrientation(int id) {
  orientation_ = (id - cmd::kOrientation0) * 90;
}

// --- Files -------------------------------------------------------------------------------

void CMainFrame::OpenFileCommand() {
  const QString path = QFileDialog::getOpenFileName(this, QString::fromUtf8(kOpenDialogTitle),
                                                    QString::fromStdString(lastFolder_),
                                                    QtFilterOf(kOpenDialogFilter));
  if (path.isEmpty()) return;
  lastFolder_ = QFileInfo(path).absolutePath().toStdString();
  app_.settingsStore().WriteText(SettingsHive::kCurrentUser, kWindowKey, "OpenFolder", lastFolder_);
  OpenPath(path.toStdString());
}

void CMainFrame::OpenPath(const std::string& path) {
  if (ImportFormatOfPath(path) == ImportFormat::kTrackFile) {
    trackMap_.Invalidate();
    altitude_.Invalidate();
    if (!app_.trackReader().Start(path)) return;
    loadTimer_.start();
    keepAwake_->Hold(kLoadTimerId);
    SelectView(cmd::kRecordedTrack);
  } else {
    FileImporter importer(app_.navigator(), app_.database(), app_.prompter());
    importer.SetTrackFileReader(&app_.trackReader());
    importer.SetKindOfRouteGuidance(static_cast<int>(app_.guidance().Settings().kind));
    trackMap_.Invalidate();
    altitude_.Invalidate();
    const ImportReport report = importer.ImportDocument(path);
    if (report.Ok()) QApplication::beep();  // the short vibration of an import
    if (report.trackPoints > 0) SelectView(cmd::kRecordedTrack);
    if (report.Ok()) PostListCommand(cmd::kRouteList);
  }
  UpdateCaption();
  SyncMenuChecks();
  canvas_->update();
}

void CMainFrame::OnTrackLoadFinished() {
  loadTimer_.stop();
  keepAwake_->Release(kLoadTimerId);
  // The long vibration at the end of a load: the desktop's stand-in is the bell.
  QApplication::beep();
  UpdateCaption();
  canvas_->update();
  // Waypoints or routes found in the file are shown at once.
  const TrackLoadOutcome outcome = app_.trackReader().LastOutcome();
  if (outcome.OpensWaypointList()) PostListCommand(cmd::kWaypointList);
  if (outcome.OpensRouteList()) PostListCommand(cmd::kRouteList);
}

void CMainFrame::PostListCommand(int id) {
  // Only over the window the user is looking at, never over another program
  // or a dialog of this one.
  QTimer::singleShot(0, this, [this, id] {
    if (isActiveWindow() && QApplication::activeModalWidget() == nullptr) RunCommand(id);
  });
}

void CMainFrame::SaveAsCommand() {
  const Track& track = ShownTrack();
  QString selected;
  const QString proposed =
      QString::fromStdString(lastFolder_.empty() ? std::string() : lastFolder_ + "/") +
      QString::fromStdString(ProposedSaveName(track.FilePath()));
  const QString filters = QtFilterOf(kSaveDialogFilter);
  QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8(kSaveDialogTitle), proposed,
                                              filters, &selected);
  if (path.isEmpty()) return;
  const QStringList choices = filters.split(QStringLiteral(";;"));
  const TrackSaveFormat format = selected == choices.value(2)   ? TrackSaveFormat::kGpx
                                 : selected == choices.value(1) ? TrackSaveFormat::kKml
                                                                : TrackSaveFormat::kKmz;
  const QString extension = format == TrackSaveFormat::kGpx   ? QStringLiteral(".gpx")
                            : format == TrackSaveFormat::kKml ? QStringLiteral(".kml")
                                                              : QStringLiteral(".kmz");
  if (!path.endsWith(extension, Qt::CaseInsensitive)) path += extension;
  if (format == TrackSaveFormat::kGpx) {
    // GPX carries the waypoints and routes beside the track, as other
    // programs expect of it.
    const DatabaseContents contents = app_.database().Contents();
    if (SaveGpx(path.toStdString(), {.track = &track, .database = &contents}, app_.prompter()) ==
        TrackSaveOutcome::kSaved) {
      QApplication::beep();
    }
    return;
  }
  KmlTrackOptions options;
  options.colored = app_.settings().Flag(SettingId::kGoogleTrackLineColored);
  options.altitudeMode = static_cast<int>(app_.settings().Dword(SettingId::kAntennaAltitudeMode));
  options.units = units_;
  if (SaveTrackAs(track, path.toStdString(), format, options, app_.prompter()) ==
      TrackSaveOutcome::kSaved) {
    QApplication::beep();
  }
}

void CMainFrame::SaveChangesNow() {
  if (!app_.databaseFile().StartSaveNow()) QApplication::beep();
}

// --- Help --------------------------------------------------------------------------------

void CMainFrame::ShowHelpContents() {
  // Beside the program, not in the current folder.
  const QString manual =
      QCoreApplication::applicationDirPath() + QStringLiteral("/UserManual.html");
  QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

void CMainFrame::ShowWarnings() {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("warningsDialog"));
  dialog.setWindowTitle(QStringLiteral("Warnings"));
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName(QStringLiteral("warningsText"));
  text->setReadOnly(true);
  QString paragraphs;
  for (const char* paragraph : kWarningParagraphs) {
    paragraphs += QStringLiteral("\t") + QString::fromUtf8(paragraph) + QStringLiteral("\r\n");
  }
  text->setPlainText(paragraphs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(text);
  layout->addWidget(buttons);
  dialog.resize(480 * scale_, 320 * scale_);
  dialog.exec();
}

void CMainFrame::ShowAbout() {
  app_.prompter().Ask({std::string(kProgramTitle) + "\nVersion 7.9.85\n\nGPS track recorder and "
                                                    "waypoint and route navigator.",
                       "About " + std::string(kProgramTitle), PromptIcon::kInformation,
                       PromptButtons::kOk, 0});
}

// --- Settings ----------------------------------------------------------------------------

void CMainFrame::ApplyStartupSettings() {
  const StartupSettings stored = app_.settings().ReadStartup();
  // The stored view is shown as it was read: nothing is written back.
  viewCommand_ = ViewCommandOf(stored.kindOfView, stored.kindOfEngine);
  const ViewCommandValues view = ValuesOfViewCommand(viewCommand_);
  kindOfView_ = view.view;
  kindOfEngine_ = view.engine;
  UpdateCaption();
  if (stored.dtUserSelectableField >= 1 && stored.dtUserSelectableField <= 5) {
    drivingField_ = static_cast<UserSelectableField>(stored.dtUserSelectableField);
  }
  if (stored.navUserSelectableField >= 1 && stored.navUserSelectableField <= 4) {
    navigationField_ = static_cast<NavigationField>(stored.navUserSelectableField);
  }
  app_.navigator().Recorded().SetPlayback(stored.fromFile);
  app_.navigator().Recording().SetPlayback(stored.fromDirect);
  units_ = UnitsOf(stored.distanceUnits);
  speedLimit_ = stored.speedLimit;
  GuidanceSettings guidance;
  guidance.kind = GuidanceKindFromSetting(static_cast<uint32_t>(stored.kindOfRouteGuidance));
  guidance.follow_route = stored.automaticallyFollowTheRoute;
  app_.guidance().SetSettings(guidance);
  night_ = stored.nightMode;
  ApplyWidgetPalette();
  const std::optional<std::string> folder =
      app_.settingsStore().ReadText(SettingsHive::kCurrentUser, kWindowKey, "OpenFolder");
  if (folder) lastFolder_ = *folder;
  firstActivation_ = false;
  UpdateGuidance();
  SyncMenuChecks();
  canvas_->update();
}

void CMainFrame::OptionsCommand() {
  const OptionValues before = OptionValues::Load(app_.settings());
  COVROptionsDlg dialog(before, CurrentTheme(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  VirtualPortChange changePort;
  if (VirtualPortRegistration* registration = app_.virtualPort()) {
    changePort = [registration](std::int32_t port) { registration->Change(port); };
  }
  const OptionChanges changes = StoreOptions(before, dialog.Values(), app_.settings(), changePort);
  ApplyOptionSettings(changes.units);
  QApplication::restoreOverrideCursor();
}

void CMainFrame::RescueCommand() {
  // The newest point of the live track: a rescue is about where you are now.
  const auto position = [this]() -> std::optional<LatLong> {
    const LatLong latest = app_.navigator().Recording().CurrentPoint().Position();
    if (!latest.IsValid()) return std::nullopt;
    return latest;
  };
  CRescueDlg dialog(app_.settings(), app_.prompter(), *smsSender_, position, CurrentTheme(), this);
  dialog.exec();
}

void CMainFrame::ApplyOptionSettings(bool unitsChanged) {
  const SettingsModel& settings = app_.settings();
  units_ = UnitsOf(settings.Int(SettingId::kDistanceUnits));
  speedLimit_ = settings.Int(SettingId::kSpeedLimit);
  GuidanceSettings guidance;
  guidance.kind = GuidanceKindFromSetting(settings.Dword(SettingId::kKindOfRouteGuidance));
  guidance.follow_route = settings.Flag(SettingId::kAutomaticallyFollowTheRoute);
  app_.guidance().SetSettings(guidance);
  if (unitsChanged) {
    // The axes and labels carry the unit: drawn afresh.
    trackMap_.Invalidate();
    altitude_.Invalidate();
  }
  UpdateGuidance();
  canvas_->update();
}

void CMainFrame::SyncMenuChecks() {
  const auto check = [this](int id, bool on) {
    if (QAction* action = Action(id)) action->setChecked(on);
  };
  for (int id = cmd::kRouteGuidance; id <= cmd::kRecordingAltitude; ++id) {
    check(id, id == viewCommand_);
  }
  for (int id = cmd::kNavigationFieldFirst; id <= cmd::kNavigationFieldLast; ++id) {
    check(id, id - cmd::kNavigationFieldFirst + 1 == static_cast<int>(navigationField_));
  }
  for (int id = cmd::kDrivingFieldFirst; id <= cmd::kDrivingFieldLast; ++id) {
    check(id, id - cmd::kDrivingFieldFirst + 1 == static_cast<int>(drivingField_));
  }
  for (int id = cmd::kPaneFirst; id <= cmd::kPaneLast; ++id) check(id, id == PaneCommandOf(pane_));
  for (int id = cmd::kOrientation0; id <= cmd::kOrientation270; ++id) {
    check(id, (id - cmd::kOrientation0) * 90 == orientation_);
  }
  check(cmd::kNightMode, night_);
  for (const auto& sync : menuSyncs_) sync();
  if (QAction* save = Action(cmd::kSaveChangesNow)) {
    save->setEnabled(app_.databaseFile().CanSaveNow());
  }
}

void CMainFrame::UpdateCaption() {
  const std::string name = ShownTrack().Name();
  setWindowTitle(QString::fromStdString(name.empty() ? std::string(kProgramTitle) : name));
}

const Track& CMainFrame::ShownTrack() const {
  Navigator& navigator = app_.navigator();
  return kindOfEngine_ == 1 && kindOfView_ != ViewKind::kRouteGuidance ? navigator.Recorded()
                                                                       : navigator.Recording();
}

// --- Timer, keys and taps ------------------------------------------------------------------

void CMainFrame::OnTimer18() {
  blink_ = !blink_;
  Refresh();
}

void CMainFrame::Refresh() {
  UpdateGuidance();
  if (QAction* save = Action(cmd::kSaveChangesNow)) {
    save->setEnabled(app_.databaseFile().CanSaveNow());
  }
  canvas_->update();
}

void CMainFrame::UpdateGuidance() {
  const TrackPoint point = app_.navigator().Recording().CurrentPoint();
  std::optional<GuidanceFix> fix;
  const double speed = point.Position().IsValid() ? point.SpeedKnots() : 0.0;
  if (point.Position().IsValid()) {
    fix = GuidanceFix{
        GeoPoint{point.Position().LatitudeDegrees(), point.Position().LongitudeDegrees()},
        point.SpeedKnots(), point.CourseDegrees()};
  }
  // Moving, the display turns with the course; standing, the keys turn it.
  if (speed > 0.0) rotation_ = point.CourseDegrees();
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  GuidanceViewInput input;
  input.maxFollowing = scale_ >= 2 ? kFollowingWaypointsLarge : kFollowingWaypointsNormal;
  input.figures = app_.guidance().UpdateActiveTarget(fix, app_.database(), now, input.maxFollowing);
  input.target = ActiveGuidanceTarget(app_.database());
  if (fix) input.position = fix->position;
  if (input.figures) {
    input.texts = MakeGuidanceTexts(*input.figures, units_, now);
    input.nearTarget =
        input.figures->distance_nm < ApproachDistance(app_.guidance().Settings().kind, speed);
  }
  input.headingDegrees = rotation_;
  input.navigationField = navigationField_;
  guidanceInput_ = std::move(input);
}

void CMainFrame::OnKey(int key) {
  const bool guidance = kindOfView_ == ViewKind::kRouteGuidance;
  const double speed = app_.navigator().Recording().CurrentPoint().SpeedKnots();
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int step = key == Qt::Key_Left ? -1 : 1;
      if (pane_ == PanelContent::kTrackStatistics && !guidance) {
        const Layout layout = LayoutFor(canvas_->size());
        statsPage_ =
            TurnStatsPage(statsPage_, step, panel_.RowsPerPage(layout.panel, CurrentTheme()));
      } else if (guidance && !(speed > 0.0)) {
        rotation_ += key == Qt::Key_Left ? kRotationStep : -kRotationStep;
        if (rotation_ >= 360.0 || rotation_ <= -360.0) rotation_ = 0.0;
        UpdateGuidance();
      }
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (guidance) {
        if (key == Qt::Key_Up) {
          app_.database().SelectNextRouteLeg();
        } else {
          app_.database().SelectPreviousRouteLeg();
        }
        UpdateGuidance();
      } else if (ShownTrack().PointCount() > 0) {
        const bool map = kindOfView_ == ViewKind::kTrackMap;
        SelectView(kindOfEngine_ == 1 ? (map ? cmd::kRecordedAltitude : cmd::kRecordedTrack)
                                      : (map ? cmd::kRecordingAltitude : cmd::kRecordingTrack));
        SyncMenuChecks();
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // On a Recorded view, when no file is loading: Play/Pause while a
      // destination sends, else one step as Next does.
      if (!guidance && kindOfEngine_ == 1 && !app_.trackReader().IsBusy()) {
        if (live_.destinationActive && live_.destinationActive()) {
          RunCommand(ShownTrack().PlaybackMode() == 1 ? cmd::kPlay : cmd::kPause);
        } else {
          RunCommand(cmd::kGoToNext);
        }
      }
      break;
    default:
      return;
  }
  canvas_->update();
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11) {
    if (isFullScreen()) {
      showNormal();
    } else {
      showFullScreen();
    }
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void CMainFrame::OnTapped(QPoint position) {
  const QPointF logical = OrientationTransform(canvas_->size()).inverted().map(QPointF(position));
  const Layout layout = LayoutFor(canvas_->size());
  const Theme theme = CurrentTheme();
  const PanelInput input = MakePanelInput();
  switch (panel_.HitTest(layout.panel, logical.toPoint(), input, theme)) {
    case PanelHit::kPreviousPage:
    case PanelHit::kNextPage: {
      const int step =
          panel_.HitTest(layout.panel, logical.toPoint(), input, theme) == PanelHit::kNextPage ? 1
                                                                                               : -1;
      statsPage_ = TurnStatsPage(statsPage_, step, panel_.RowsPerPage(layout.panel, theme));
      break;
    }
    case PanelHit::kRecordTab:
      pane_ = PanelContent::kRecordControl;
      break;
    case PanelHit::kPlaybackTab:
      pane_ = PanelContent::kPlaybackControl;
      break;
    case PanelHit::kStatisticsTab:
      pane_ = PanelContent::kTrackStatistics;
      statsPage_ = 0;
      break;
    case PanelHit::kNone:
      if (kindOfView_ == ViewKind::kRouteGuidance && layout.view.contains(logical.toPoint()) &&
          app_.database().Target().kind == TargetKind::kRoute) {
        // Four zones repeat the keys: left and right quarters turn the display,
        // the top and bottom halves of the middle step along the route.
        const QRect& v = layout.view;
        const int x = logical.toPoint().x() - v.left();
        if (x < v.width() / 4) {
          OnKey(Qt::Key_Left);
        } else if (x > v.width() * 3 / 4) {
          OnKey(Qt::Key_Right);
        } else {
          OnKey(logical.y() < v.center().y() ? Qt::Key_Up : Qt::Key_Down);
        }
      }
      break;
    case PanelHit::kPlay:
      RunCommand(cmd::kPlay);
      break;
    case PanelHit::kPause:
      RunCommand(cmd::kPause);
      break;
    case PanelHit::kRecord:
      if (!(live_.sourceActive && live_.sourceActive())) RunCommand(cmd::kRecordFrom);
      break;
    case PanelHit::kStop:
      // The panel's Stop ends what the panel controls.
      if (pane_ == PanelContent::kRecordControl) {
        if (live_.sourceActive && live_.sourceActive()) RunCommand(cmd::kRecordFrom);
      } else if (live_.destinationActive && live_.destinationActive()) {
        RunCommand(cmd::kPlaybackTo);
      }
      break;
  }
  SyncMenuChecks();
  canvas_->update();
}

// --- Drawing -----------------------------------------------------------------------------

QTransform CMainFrame::OrientationTransform(const QSize& size) const {
  QTransform transform;
  switch (orientation_) {
    case 90:
      transform.translate(size.width(), 0);
      transform.rotate(90);
      break;
    case 180:
      transform.translate(size.width(), size.height());
      transform.rotate(180);
      break;
    case 270:
      transform.translate(0, size.height());
      transform.rotate(270);
      break;
    default:
      break;
  }
  return transform;
}

CMainFrame::Layout CMainFrame::LayoutFor(const QSize& size) const {
  Layout layout;
  layout.screen = orientation_ == 90 || orientation_ == 270 ? size.transposed() : size;
  const int w = layout.screen.width();
  const int h = layout.screen.height();
  const int tabStrip = 30 * scale_;
  if (pane_ == PanelContent::kNotSelected) {
    // Only the tabs: a strip in the corner, the view takes the screen.
    const int tabsWidth = std::min(w, 150 * scale_);
    layout.view = QRect(0, 0, w, h);
    layout.panel = QRect(w - tabsWidth, 0, tabsWidth, tabStrip);
  } else if (w >= h) {
    const int panelWidth = std::clamp(w * 2 / 5, std::min(w / 2, 190 * scale_), 460 * scale_);
    layout.view = QRect(0, 0, w - panelWidth, h);
    layout.panel = QRect(w - panelWidth, 0, panelWidth, h);
  } else {
    const int panelHeight = std::clamp(h * 2 / 5, std::min(h / 2, 200 * scale_), 520 * scale_);
    layout.view = QRect(0, 0, w, h - panelHeight);
    layout.panel = QRect(0, h - panelHeight, w, panelHeight);
  }
  return layout;
}

PanelInput CMainFrame::MakePanelInput() const {
  const Track& track = ShownTrack();
  const Track& live = app_.navigator().Recording();
  PanelInput input;
  input.content = pane_;
  input.statsPage = statsPage_;
  input.current = track.CurrentPoint();
  input.summary = track.Summary();
  input.units = units_;
  input.userField = drivingField_;
  input.satellitesInView = live.RememberedSatellitesInView();
  input.satellitesInUse = live.RememberedSatellitesInUse();
  const TrackPoint::PrnList prns = live.RememberedPrns();
  input.prns.assign(prns.begin(), prns.end());
  input.playbackMode = track.PlaybackMode();
  input.sourceActive = live_.sourceActive && live_.sourceActive();
  input.destinationActive = live_.destinationActive && live_.destinationActive();
  input.blink = blink_;
  input.speedLimit = speedLimit_;
  return input;
}

void CMainFrame::Render(QPainter& painter, const QSize& size) {
  const Theme theme = CurrentTheme();
  painter.fillRect(QRect(QPoint(0, 0), size), theme.Colors().background);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setTransform(OrientationTransform(size));
  const Layout layout = LayoutFor(size);
  painter.save();
  painter.setClipRect(layout.view);
  switch (kindOfView_) {
    case ViewKind::kTrackMap:
      trackMap_.Render(painter, layout.view, ShownTrack(), theme);
      break;
    case ViewKind::kAltitude:
      altitude_.Render(painter, layout.view, ShownTrack(), theme);
      break;
    case ViewKind::kRouteGuidance:
      guidanceView_.Render(painter, layout.view, guidanceInput_, theme);
      break;
  }
  painter.restore();
  painter.save();
  painter.setClipRect(layout.panel);
  panel_.Render(painter, layout.panel, MakePanelInput(), theme);
  painter.restore();
}

std::vector<std::pair<std::string, std::string>> CMainFrame::ScreenTexts() const {
  std::vector<std::pair<std::string, std::string>> texts;
  static constexpr const char* kViewNames[] = {"", "Track", "Altitude", "Route Guidance"};
  texts.emplace_back("View", kViewNames[static_cast<int>(kindOfView_)]);
  if (kindOfView_ == ViewKind::kRouteGuidance) {
    for (auto& text : guidanceView_.Texts(guidanceInput_)) texts.push_back(std::move(text));
  }
  const Layout layout = LayoutFor(canvas_->size());
  for (auto& text : panel_.Texts(layout.panel, MakePanelInput(), CurrentTheme())) {
    texts.push_back(std::move(text));
  }
  return texts;
}

QImage CMainFrame::Screenshot(const QSize& size) {
  const QSize target = size.isValid() ? size : canvas_->size();
  QImage image(target, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  Render(painter, target);
  return image;
}

// --- Window events -----------------------------------------------------------------------

void CMainFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstActivation_) {
    ApplyStartupSettings();
  }
  QMainWindow::changeEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event) {
  // Offscreen and some window managers never activate the window: the
  // settings are applied on the first show as well.
  if (firstActivation_) ApplyStartupSettings();
  QMainWindow::showEvent(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
}

void CMainFrame::StoreWindowSize() {
  if (isFullScreen() || isMaximized()) return;
  SettingsStore& store = app_.settingsStore();
  store.WriteDword(SettingsHive::kCurrentUser, kWindowKey, "Width", static_cast<uint32_t>(width()));
  store.WriteDword(SettingsHive::kCurrentUser, kWindowKey, "Height",
                   static_cast<uint32_t>(height()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  redrawTimer_.stop();
  loadTimer_.stop();
  keepAwake_->Release(kLoadTimerId);
  for (const auto& hook : closeHooks_) hook();
  StoreWindowSize();
  app_.Close();
  event->accept();
}

}  // namespace orv::ui
