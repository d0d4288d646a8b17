// The main window itself: its making, the dispatch of commands, the view, field, pane and
// orientation commands, the menu checks, the timer, keys and taps, and the window events.
#include "ui/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/display_stats_page.h"
#include "app/guidance_texts.h"
#include "nav/navigation_database.h"
#include "platform/modem_manager_sms.h"
#include "platform/prompter.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame_internal.h"
#include "ui/frame/menu_table.h"
#include "ui/frame/start_offers.h"
#include "ui/qt_platform/keep_awake.h"
#include "ui/qt_platform/screen_metrics.h"
#include "ui/qt_platform/touch_style.h"
#include "ui/views/drive_canvas.h"

namespace orv::ui {

using main_frame_internal::kLoadTimerId;
using main_frame_internal::kWindowKey;
using main_frame_internal::ValuesOfViewCommand;
using main_frame_internal::ViewCommandValues;

namespace {

constexpr int kRedrawPeriodMs = 1000;      // timer 18
constexpr int kKeepAwakePeriodMs = 30000;  // timers 5 and 6
// Autosave is only started on each tick; the saving is done by its worker thread.
constexpr int kAutosavePeriodMs = 500;
constexpr int kRecordTimerId = 6;
// Import progress is polled 10 times a second.
constexpr int kImportProgressPeriodMs = 100;
// Degrees that each Left or Right key turns the guidance display while standing.
constexpr double kRotationStep = 20.0;

// Aero Pane commands in menu order and the content each shows.
constexpr PanelContent kPaneOfCommand[] = {
    PanelContent::kNotSelected, PanelContent::kRecordControl, PanelContent::kPlaybackControl,
    PanelContent::kTrackStatistics, PanelContent::kUserSelectableFields};

// Inverse of kPaneOfCommand: content at index i gives command kPaneFirst + i. Content that is not
// in the table gives kPaneFirst.
int PaneCommandOf(PanelContent content) {
  for (int i = 0; i < 5; ++i) {
    if (kPaneOfCommand[i] == content) return cmd::kPaneFirst + i;
  }
  return cmd::kPaneFirst;
}

}  // namespace

// Rounds to the nearest multiple of 96 dpi, at least 1: 96 gives 144/96 = 1, 144 gives 192/96 = 2,
// 240 gives 288/96 = 3, and 0 gives 0 and is raised to 1.
int CMainFrame::ScaleForDpi(int dpi) {
  return std::max(1, (dpi + 48) / 96);
}

int CMainFrame::ScreenScale() {
  // Computed once per process, as the screen's logical dpi does not change under us.
  static const int scale = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen both scales fall back to 96 dpi, which is scale 1.
    if (screen == nullptr) return ScaleForDpi(96);
    return ScaleForDpi(static_cast<int>(screen->logicalDotsPerInchX() + 0.5));
  }();
  return scale;
}

int CMainFrame::ScreenPictureScale() {
  static const int scale = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return ScaleForDpi(96);
    // A pixel ratio of 2 draws the pictures on twice the pixels: the doubled
    // set is the one that stays sharp there.
    const double dpi = screen->logicalDotsPerInchX() * screen->devicePixelRatio();
    // For example, 96 logical dpi at pixel ratio 2 gives 192, and (192 + 48) / 96 = 2.
    return ScaleForDpi(static_cast<int>(dpi + 0.5));
  }();
  return scale;
}

// A scale of 0 or less takes the screen's. The picture scale is never below the drawing scale.
CMainFrame::CMainFrame(Application& app, int scale)
    : app_(app),
      scale_(scale > 0 ? scale : ScreenScale()),
      pictureScale_(std::max(scale_, ScreenPictureScale())),
      keepAwake_(std::make_unique<KeepAwake>()),
      dayWidgetPalette_(QApplication::palette()),
      ownSmsSender_(std::make_unique<ModemManagerSmsSender>()),
      smsSender_(ownSmsSender_.get()) {
  setObjectName(QStringLiteral("OrvelleRecorder7"));
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  BuildMainMenu(*menuBar(), *this);
  // A driver picks the menus with a finger.
  TouchStyle::ApplyToMenuBar(*menuBar());
  // Only actions carrying data are connected; the data holds the command id that RunCommand
  // dispatches. This must follow BuildMainMenu, which creates the actions.
  for (QAction* action : findChildren<QAction*>()) {
    if (!action->data().isValid()) continue;
    connect(action, &QAction::triggered, this,
            [this, action] { RunCommand(action->data().toInt()); });
  }
  canvas_ = new DriveCanvas(this);
  canvas_->SetRenderer([this](QPainter& painter, const QSize& size) { Render(painter, size); });
  canvas_->SetTexts([this] { return ScreenTexts(); });
  connect(canvas_, &DriveCanvas::Tapped, this, &CMainFrame::OnTapped);
  connect(canvas_, &DriveCanvas::Swiped, this, &CMainFrame::OnSwiped);
  connect(canvas_, &DriveCanvas::KeyPressed, this, &CMainFrame::OnKey);
  connect(canvas_, &DriveCanvas::Dragged, this, &CMainFrame::OnDragged);
  connect(canvas_, &DriveCanvas::DoubleTapped, this, &CMainFrame::OnDoubleTapped);
  connect(canvas_, &DriveCanvas::Wheeled, this, &CMainFrame::OnWheeled);
  connect(canvas_, &DriveCanvas::Pinched, this, &CMainFrame::OnPinched);
  // Map tiles arriving later cause a repaint.
  trackMap_.SetOnTilesArrived([this] { canvas_->update(); });
  setCentralWidget(canvas_);
  canvas_->setFocus();
  // Runs after the menu exists, because registering a handler enables the action of the same id.
  RegisterCommands();

  redrawTimer_.setInterval(kRedrawPeriodMs);
  connect(&redrawTimer_, &QTimer::timeout, this, &CMainFrame::OnTimer18);
  redrawTimer_.start();
  loadTimer_.setInterval(kKeepAwakePeriodMs);
  // While the load timer runs, the wake hold under kLoadTimerId is renewed every 30 s.
  connect(&loadTimer_, &QTimer::timeout, this, [this] { keepAwake_->Hold(kLoadTimerId); });
  recordTimer_.setInterval(kKeepAwakePeriodMs);
  connect(&recordTimer_, &QTimer::timeout, this, [this] { keepAwake_->Hold(kRecordTimerId); });
  // The save itself runs on its worker thread; the tick only starts it.
  autosaveTimer_.setInterval(kAutosavePeriodMs);
  connect(&autosaveTimer_, &QTimer::timeout, this, [this] { app_.databaseFile().StartAutosave(); });
  autosaveTimer_.start();
  // A redraw timer that did not start is reported with a stop-icon prompt; the window stays open.
  if (!redrawTimer_.isActive()) {
    app_.prompter().Ask(
        {"SetTimer failed", kIrreparableErrorCaption, PromptIcon::kStop, PromptButtons::kOk, 0});
  }
  // The handler only queues OnTrackLoadFinished onto this window's event loop, so the window's
  // state is touched from its own thread.
  app_.trackReader().SetFinishedHandler([this](const TrackLoadOutcome&) {
    QMetaObject::invokeMethod(
        this, [this] { OnTrackLoadFinished(); }, Qt::QueuedConnection);
  });
  importProgressTimer_.setInterval(kImportProgressPeriodMs);
  connect(&importProgressTimer_, &QTimer::timeout, this, &CMainFrame::UpdateImportProgress);
  // The import calls this on its own thread; the queued call moves OnDocumentImportFinished onto
  // the window's thread.
  app_.documentImport().SetFinishedHandler([this](const ImportReport&) {
    QMetaObject::invokeMethod(
        this, [this] { OnDocumentImportFinished(); }, Qt::QueuedConnection);
  });
  // Sets the initial checks once every handler has been registered.
  SyncMenuChecks();
}

CMainFrame::~CMainFrame() {
  // The night palette was set for the whole application, so the day palette saved at construction
  // is put back.
  if (night_) QApplication::setPalette(dayWidgetPalette_);
  // A closed window has already waited for its import; this is for a window
  // destroyed without closing.
  app_.documentImport().Close();
  // The handlers capture this window; they are cleared after the waits, so a later import or load
  // cannot call into a destroyed window.
  app_.documentImport().SetFinishedHandler({});
  app_.trackReader().Close();
  app_.trackReader().SetFinishedHandler({});
}

void CMainFrame::SetCommandHandler(int id, CommandHandler handler) {
  // A later registration for the same id replaces the earlier handler.
  handlers_[id] = std::move(handler);
  if (QAction* action = Action(id)) action->setEnabled(true);
}

bool CMainFrame::RunCommand(int id) {
  const auto found = handlers_.find(id);
  if (found == handlers_.end()) return false;
  // A copy: the handler may register handlers itself.
  const CommandHandler handler = found->second;
  // After every command the menu checks are synced and the canvas repainted, so no handler needs
  // to do either itself.
  handler(id);
  SyncMenuChecks();
  canvas_->update();
  return true;
}

// Unlike SelectView, this also syncs the menu and repaints, for callers outside command dispatch.
void CMainFrame::ShowView(int viewCommand) {
  SelectView(viewCommand);
  SyncMenuChecks();
  canvas_->update();
}

void CMainFrame::SetRecordingKeepAwake(bool on) {
  if (on) {
    recordTimer_.start();
    // A record timer that did not start is reported with a stop-icon prompt.
    if (!recordTimer_.isActive()) {
      app_.prompter().Ask(
          {"SetTimer failed", kIrreparableErrorCaption, PromptIcon::kStop, PromptButtons::kOk, 0});
    }
    // The hold is taken at once as well as on each tick of the timer.
    keepAwake_->Hold(kRecordTimerId);
  } else {
    recordTimer_.stop();
    keepAwake_->Release(kRecordTimerId);
  }
}

Track& CMainFrame::ShownTrackForCommands() {
  Navigator& navigator = app_.navigator();
  // Engine 1 outside route guidance acts on the recorded track; route guidance and every other
  // engine act on the live recording.
  return kindOfEngine_ == 1 && kindOfView_ != ViewKind::kRouteGuidance ? navigator.Recorded()
                                                                       : navigator.Recording();
}

QAction* CMainFrame::Action(int id) const {
  // Actions are found by object name, so command 42 is the action named "cmd_42"; an id without an
  // action gives null.
  return findChild<QAction*>(QStringLiteral("cmd_%1").arg(id));
}

void CMainFrame::RegisterCommands() {
  // The view commands form a contiguous range of ids, each handled by SelectView.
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
  SetCommandHandler(cmd::kSaveMapOffline, [this](int) { SaveMapOfflineCommand(); });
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
  // Each setting is written only when its value changes.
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
  // The first field command maps to field 1, so command kNavigationFieldFirst + 2 selects field 3.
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
  // The choice is stored at once, then the widget palette follows.
  app_.settings().WriteDword(SettingId::kNightMode, night_ ? 1 : 0);
  ApplyWidgetPalette();
}

void CMainFrame::ApplyWidgetPalette() {
  // The dialogs and boxes over the driving views dim with them.
  QApplication::setPalette(night_ ? CurrentTheme().NightWidgetPalette() : dayWidgetPalette_);
}

Theme CMainFrame::CurrentTheme() const {
  // Rebuilt on each call from the night flag, the scale, the millimetre density of the canvas's
  // screen and the picture scale.
  return Theme(night_, scale_, DotsPerMm(ScreenOf(canvas_)), pictureScale_);
}

void CMainFrame::SelectPane(int id) {
  // Indexes the table by the command's offset from kPaneFirst; the statistics page starts again
  // from 0.
  pane_ = kPaneOfCommand[id - cmd::kPaneFirst];
  statsPage_ = 0;
}

void CMainFrame::SelectOrientation(int id) {
  // Each step is a quarter turn: kOrientation0 + 1 gives 90 degrees.
  orientation_ = (id - cmd::kOrientation0) * 90;
}

// --- Menu checks and caption ------------------------------------------------------------

void CMainFrame::SyncMenuChecks() {
  const auto check = [this](int id, bool on) {
    if (QAction* action = Action(id)) action->setChecked(on);
  };
  for (int id = cmd::kRouteGuidance; id <= cmd::kRecordingAltitude; ++id) {
    // Exactly the current view's item is checked.
    check(id, id == viewCommand_);
  }
  for (int id = cmd::kNavigationFieldFirst; id <= cmd::kNavigationFieldLast; ++id) {
    check(id, id - cmd::kNavigationFieldFirst + 1 == static_cast<int>(navigationField_));
  }
  for (int id = cmd::kDrivingFieldFirst; id <= cmd::kDrivingFieldLast; ++id) {
    check(id, id - cmd::kDrivingFieldFirst + 1 == static_cast<int>(drivingField_));
  }
  // The pane's item is found through PaneCommandOf, the inverse of the table SelectPane reads.
  for (int id = cmd::kPaneFirst; id <= cmd::kPaneLast; ++id) check(id, id == PaneCommandOf(pane_));
  for (int id = cmd::kOrientation0; id <= cmd::kOrientation270; ++id) {
    check(id, (id - cmd::kOrientation0) * 90 == orientation_);
  }
  check(cmd::kNightMode, night_);
  // Callbacks added by other parts of the program, such as the live links' menu, sync their own
  // items here.
  for (const auto& sync : menuSyncs_) sync();
  if (QAction* save = Action(cmd::kSaveChangesNow)) {
    save->setEnabled(app_.databaseFile().CanSaveNow());
  }
}

void CMainFrame::UpdateCaption() {
  const std::string name = ShownTrack().Name();
  // A track without a name shows the program title.
  setWindowTitle(QString::fromStdString(name.empty() ? std::string(kProgramTitle) : name));
}

const Track& CMainFrame::ShownTrack() const {
  Navigator& navigator = app_.navigator();
  return kindOfEngine_ == 1 && kindOfView_ != ViewKind::kRouteGuidance ? navigator.Recorded()
                                                                       : navigator.Recording();
}

// --- Timer, keys and taps ------------------------------------------------------------------

void CMainFrame::OnTimer18() {
  // Flips on every tick of the one-second timer before the refresh.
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
  // Without a valid position the speed counts as 0, so the display is never turned by a stale
  // course.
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
  // The larger scale shows kFollowingWaypointsLarge following waypoints.
  input.maxFollowing = scale_ >= 2 ? kFollowingWaypointsLarge : kFollowingWaypointsNormal;
  // With no fix, nullopt is passed to UpdateActiveTarget; the texts and nearTarget below are
  // filled only when it returns figures.
  input.figures = app_.guidance().UpdateActiveTarget(fix, app_.database(), now, input.maxFollowing);
  input.target = ActiveGuidanceTarget(app_.database());
  if (fix) input.position = fix->position;
  if (input.figures) {
    input.texts = MakeGuidanceTexts(*input.figures, units_, now);
    // Near means closer than the approach distance for the guidance kind at the current speed.
    input.nearTarget =
        input.figures->distance_nm < ApproachDistance(app_.guidance().Settings().kind, speed);
  }
  input.headingDegrees = rotation_;
  input.navigationField = navigationField_;
  // Kept until the next call, which replaces it whole.
  guidanceInput_ = std::move(input);
}

void CMainFrame::OnKey(int key) {
  const bool guidance = kindOfView_ == ViewKind::kRouteGuidance;
  const double speed = app_.navigator().Recording().CurrentPoint().SpeedKnots();
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int step = key == Qt::Key_Left ? -1 : 1;
      // On track views with the statistics pane, Left and Right turn its pages.
      if (pane_ == PanelContent::kTrackStatistics && !guidance) {
        const Layout layout = LayoutFor(canvas_->size());
        statsPage_ =
            TurnStatsPage(statsPage_, step, panel_.RowsPerPage(layout.panel, CurrentTheme()));
      } else if (guidance && !(speed > 0.0)) {
        rotation_ += key == Qt::Key_Left ? kRotationStep : -kRotationStep;
        // A full turn wraps to 0: 340 + 20 = 360 gives 0, and -340 - 20 = -360 gives 0.
        if (rotation_ >= 360.0 || rotation_ <= -360.0) rotation_ = 0.0;
        UpdateGuidance();
      }
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (guidance) {
        if (key == Qt::Key_Up) {
          // Up selects the next route leg and Down the previous one.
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
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // + unshifted on many keyboards
    case Qt::Key_Minus:
      // Zoom works only on the track map; on any other view the key is dropped without a repaint.
      if (kindOfView_ != ViewKind::kTrackMap) return;
      // Minus halves the scale; Plus and Equal double it.
      trackMap_.ZoomAboutCentre(key == Qt::Key_Minus ? 0.5 : 2.0);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // On a Recorded view, when no file is loading: Play/Pause while a
      // destination sends, else one step as Next does.
      if (!guidance && kindOfEngine_ == 1 && !app_.trackReader().IsBusy()) {
        if (live_.destinationActive && live_.destinationActive()) {
          // Toggles between Play and Pause according to the shown track's playback mode.
          RunCommand(ShownTrack().PlaybackMode() == 1 ? cmd::kPlay : cmd::kPause);
        } else {
          RunCommand(cmd::kGoToNext);
        }
      }
      break;
    default:
      // Unhandled keys return without a repaint.
      return;
  }
  canvas_->update();
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
  // F11 toggles full screen here; every other key goes on to QMainWindow.
  if (event->key() == Qt::Key_F11) {
    if (isFullScreen()) {
      showNormal();
    } else {
      ShowFullScreen();
    }
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void CMainFrame::OnSwiped(QPoint from, QPoint to) {
  if (pane_ != PanelContent::kTrackStatistics) return;
  // The canvas may be rotated, so screen points are mapped back into the logical layout before
  // testing.
  const QTransform toLogical = OrientationTransform(canvas_->size()).inverted();
  const QPoint start = toLogical.map(from);
  const QPoint moved = toLogical.map(to) - start;
  const Layout layout = LayoutFor(canvas_->size());
  const Theme theme = CurrentTheme();
  // A swipe starting on a tab or a page button was a tap that slipped: the tap has acted.
  if (!layout.panel.contains(start) ||
      panel_.HitTest(layout.panel, start, MakePanelInput(), theme) != PanelHit::kNone) {
    return;
  }
  // Sideways, as a page of a book is turned: to the left for the next page.
  if (std::abs(moved.x()) <= 2 * std::abs(moved.y())) return;
  statsPage_ =
      TurnStatsPage(statsPage_, moved.x() < 0 ? 1 : -1, panel_.RowsPerPage(layout.panel, theme));
  canvas_->update();
}

void CMainFrame::OnTapped(QPoint position) {
  // The tap is mapped into the unrotated layout; every hit test below uses the logical point.
  const QPointF logical = OrientationTransform(canvas_->size()).inverted().map(QPointF(position));
  const Layout layout = LayoutFor(canvas_->size());
  const Theme theme = CurrentTheme();
  const PanelInput input = MakePanelInput();
  switch (panel_.HitTest(layout.panel, logical.toPoint(), input, theme)) {
    case PanelHit::kPreviousPage:
    case PanelHit::kNextPage: {
      // The same hit test is repeated to tell the next-page button from the previous-page button.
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
      // Switching to statistics starts again at its first page.
      statsPage_ = 0;
      break;
    case PanelHit::kNone:
      // Map controls are tried first, then the start offers, then the view's own zones.
      if (RunMapControl(logical.toPoint())) break;
      if (const int offer = StartOffersView().HitTest(
              layout.view, logical.toPoint(),
              StartOffersOf(app_, live_.sourceActive && live_.sourceActive(),
                            Action(cmd::kRecordFrom)),
              theme);
          offer != 0) {
        RunCommand(offer);
      } else if (kindOfView_ == ViewKind::kAltitude && layout.view.contains(logical.toPoint())) {
        // A tap on the profile turns its bottom axis between distance and time of day.
        altitude_.ToggleAxis();
      } else if (kindOfView_ == ViewKind::kRouteGuidance &&
                 layout.view.contains(logical.toPoint()) &&
                 app_.database().Target().kind == TargetKind::kRoute) {
        // Four zones repeat the keys: left and right quarters turn the display,
        // the top and bottom halves of the middle step along the route.
        const QRect& v = layout.view;
        const int x = logical.toPoint().x() - v.left();
        // For a view 400 wide, x below 100 turns left, x above 300 turns right, and the middle
        // steps along the route.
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
      // Record only starts a recording; it never stops one.
      if (!(live_.sourceActive && live_.sourceActive())) RunCommand(cmd::kRecordFrom);
      break;
    case PanelHit::kStop:
      // The panel's Stop ends what the panel controls.
      if (pane_ == PanelContent::kRecordControl) {
        // With the record pane shown, Stop toggles recording off. Otherwise it toggles playback
        // off, and only while a destination runs.
        if (live_.sourceActive && live_.sourceActive()) RunCommand(cmd::kRecordFrom);
      } else if (live_.destinationActive && live_.destinationActive()) {
        RunCommand(cmd::kPlaybackTo);
      }
      break;
  }
  SyncMenuChecks();
  canvas_->update();
}

// --- The map's gestures ------------------------------------------------------------------

void CMainFrame::SetMapSource(std::shared_ptr<TileSource> source) {
  // A repaint follows every change of map source.
  trackMap_.SetMapSource(std::move(source));
  canvas_->update();
}

void CMainFrame::OverrideMapSource(std::shared_ptr<TileSource> source, std::string text) {
  // Marks the map source as overridden and keeps the text that goes with the override.
  mapOverridden_ = true;
  mapOverrideText_ = std::move(text);
  SetMapSource(std::move(source));
}

void CMainFrame::SetMapOrientation(MapOrientation orientation) {
  trackMap_.SetOrientation(orientation);
  canvas_->update();
}

std::optional<QPointF> CMainFrame::OnTrackMap(QPointF position) const {
  // Takes a screen point and gives its logical point, only on the track map, inside the view, and
  // while no start offers cover it.
  if (kindOfView_ != ViewKind::kTrackMap) return std::nullopt;
  const QPointF logical = OrientationTransform(canvas_->size()).inverted().map(position);
  if (!LayoutFor(canvas_->size()).view.contains(logical.toPoint())) return std::nullopt;
  if (!StartOffersOf(app_, live_.sourceActive && live_.sourceActive(), Action(cmd::kRecordFrom))
           .offers.empty()) {
    return std::nullopt;
  }
  return logical;
}

bool CMainFrame::RunMapControl(QPoint logical) {
  // The point arrives logical, but OnTrackMap expects screen coordinates, so it is mapped forward
  // first.
  if (!OnTrackMap(OrientationTransform(canvas_->size()).map(QPointF(logical)))) return false;
  switch (trackMap_.HitTest(logical, CurrentTheme())) {
    case MapControl::kFit:
      trackMap_.Fit();
      return true;
    case MapControl::kFollow:
      trackMap_.Follow();
      return true;
    case MapControl::kZoomIn:
      trackMap_.ZoomAboutCentre(2.0);
      return true;
    case MapControl::kZoomOut:
      trackMap_.ZoomAboutCentre(0.5);
      return true;
    case MapControl::kNone:
      return false;
  }
  return false;
}

void CMainFrame::OnDragged(QPoint pressedAt, QPoint from, QPoint to) {
  const auto start = OnTrackMap(QPointF(pressedAt));
  // A drag that began on a button or off the map is not the map's.
  if (!start || trackMap_.HitTest(start->toPoint(), CurrentTheme()) != MapControl::kNone) return;
  const QTransform toLogical = OrientationTransform(canvas_->size()).inverted();
  // The pan is the logical distance between the two screen points, so the map follows the finger
  // on a rotated screen too.
  trackMap_.Pan(toLogical.map(QPointF(to)) - toLogical.map(QPointF(from)));
  canvas_->update();
}

void CMainFrame::OnDoubleTapped(QPoint position) {
  const auto at = OnTrackMap(QPointF(position));
  // A double tap on a map button, or off the map, does nothing.
  if (!at || trackMap_.HitTest(at->toPoint(), CurrentTheme()) != MapControl::kNone) return;
  trackMap_.Fit();
  canvas_->update();
}

void CMainFrame::OnWheeled(QPoint position, double steps) {
  const auto at = OnTrackMap(QPointF(position));
  if (!at) return;
  // A notch is a zoom level, as on every slippy map.
  trackMap_.ZoomAbout(*at, std::exp2(steps));
  canvas_->update();
}

void CMainFrame::OnPinched(QPointF centre, double factor) {
  const auto at = OnTrackMap(centre);
  if (!at) return;
  trackMap_.ZoomAbout(*at, factor);
  canvas_->update();
}

// --- Window events -----------------------------------------------------------------------

void CMainFrame::changeEvent(QEvent* event) {
  // Startup settings are applied on an activation only while firstActivation_ is still set.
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

void CMainFrame::ShowFullScreen() {
  // Without a window manager nobody resizes a full-screen window: the
  // geometry is set first, so the window covers the screen either way.
  if (const QScreen* shown = ScreenOf(this)) setGeometry(shown->availableGeometry());
  showFullScreen();
}

void CMainFrame::StoreWindowSize() {
  // The size is stored only for a normal window, so full screen or maximized never overwrites it.
  if (isFullScreen() || isMaximized()) return;
  SettingsStore& store = app_.settingsStore();
  store.WriteDword(SettingsHive::kCurrentUser, kWindowKey, "Width", static_cast<uint32_t>(width()));
  store.WriteDword(SettingsHive::kCurrentUser, kWindowKey, "Height",
                   static_cast<uint32_t>(height()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (importing_) {
    // The import may be waiting for an answer on this thread: waiting for it
    // here could last for ever. It is told to stop at its next record, and
    // the window closes once its end has come back here.
    app_.documentImport().Cancel();
    closeAfterImport_ = true;
    event->ignore();
    return;
  }
  // The timers stop first, so no autosave, redraw or wake tick fires during shutdown. The close
  // hooks, such as stopping the live links, run before the size is stored and the application
  // closes.
  autosaveTimer_.stop();
  redrawTimer_.stop();
  loadTimer_.stop();
  keepAwake_->Release(kLoadTimerId);
  for (const auto& hook : closeHooks_) hook();
  StoreWindowSize();
  app_.Close();
  event->accept();
}

}  // namespace orv::ui
