#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/display_fields.h"
#include "app/display_units.h"
#include "ui/views/altitude_view.h"
#include "ui/views/data_panel.h"
#include "ui/views/route_guidance_view.h"
#include "ui/views/theme.h"
#include "ui/views/track_map_view.h"

class QAction;
class QProgressDialog;

namespace orv {
class SmsSender;
class Track;
}  // namespace orv

namespace orv::ui {

class Application;
class DriveCanvas;
class KeepAwake;

// KindOfView values.
enum class ViewKind : int { kTrackMap = 1, kAltitude = 2, kRouteGuidance = 3 };

// The main window: the menu bar of command ids, the drawing surface with the
// current driving view and the data panel, the timers, and the handlers of
// the commands. Handlers are registered by command id; the live commands
// and the dialogs of later work plug in the same way.
class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  using CommandHandler = std::function<void(int id)>;

  // `scale` 0 takes the screen scale, (logical dpi + 48) / 96.
  CMainFrame(Application& app, int scale = 0);
  ~CMainFrame() override;

  // Binds a handler to a command id and enables its menu item.
  void SetCommandHandler(int id, CommandHandler handler);
  // Runs a command as its menu item would; false for an id without a handler.
  bool RunCommand(int id);
  QAction* Action(int id) const;

  // First activation: every setting read in the start-up order and applied.
  void ApplyStartupSettings();

  // "&Open..." without its dialog: a track file is loaded into Recorded on
  // the reader thread, a KML, KMZ or GPX document imported on the import
  // thread behind a progress dialog with Cancel. Refused with a beep while
  // an import runs.
  void OpenPath(const std::string& path);
  // From OpenPath of a document until the window has handled its end.
  bool ImportInProgress() const { return importing_; }

  // The whole screen as it is drawn now, at the window's size or `size`.
  QImage Screenshot(const QSize& size = QSize());
  // Redraws the guidance figures and the screen, as timer 18 does.
  void Refresh();

  // What the live links tell the panel, the tabs and the Enter key.
  struct LiveState {
    std::function<bool()> sourceActive;
    std::function<bool()> destinationActive;
    // The recording source and what it gives (empty while none records), and whether
    // that is trouble: anything short of a fix, or silence.
    std::function<std::pair<std::string, bool>()> sourceStatus;
  };
  void SetLiveState(LiveState state) { live_ = std::move(state); }
  // The tiles under the track map (null for none) and how the map turns.
  void SetMapSource(std::shared_ptr<TileSource> source);
  // For this run only (`orvelle --map`): the stored map setting is then left alone.
  void OverrideMapSource(std::shared_ptr<TileSource> source, std::string text);
  void SetMapOrientation(MapOrientation orientation);
  const TrackMapView& TrackMap() const { return trackMap_; }
  // Run after every command, for the checks and captions of items the frame
  // does not own.
  void AddMenuSync(std::function<void()> sync) { menuSyncs_.push_back(std::move(sync)); }
  // Run first when the window closes: the links stop before the database is saved.
  void AddCloseHook(std::function<void()> hook) { closeHooks_.push_back(std::move(hook)); }
  // Shows a view as its command does (recording and the lists switch views).
  void ShowView(int viewCommand);
  // The route-guidance display turned back to north (a recording stopped).
  void ResetGuidanceRotation() { rotation_ = 0.0; }
  // The option values read again after the Options dialog stored them: units,
  // speed limit, guidance; the views redrawn in the new units.
  void ApplyOptionSettings(bool unitsChanged);
  // Full screen on the screen the window is on, with or without a window manager.
  void ShowFullScreen();
  // Timer 6 while recording: keeps the screen awake.
  void SetRecordingKeepAwake(bool on);
  void UpdateCaption();
  // The track the playback commands act on: the shown view's.
  Track& ShownTrackForCommands();

  // Rescue SMS go through `sender` (tests); by default through ModemManager.
  void SetSmsSender(SmsSender& sender) { smsSender_ = &sender; }

  // What the display shows, for tests.
  ViewKind KindOfView() const { return kindOfView_; }
  int KindOfEngine() const { return kindOfEngine_; }
  bool NightMode() const { return night_; }
  PanelContent Pane() const { return pane_; }
  int Orientation() const { return orientation_; }
  int Scale() const { return scale_; }
  int PictureScale() const { return pictureScale_; }
  double GuidanceRotation() const { return rotation_; }
  DriveCanvas* Canvas() const { return canvas_; }
  Application& App() { return app_; }
  // The track the current view shows.
  const Track& ShownTrack() const;

  // (logical dpi + 48) / 96, at least 1: 96 and 120 dpi give 1, 192 dpi 2.
  static int ScaleForDpi(int dpi);
  // The sizes' scale: ScaleForDpi of the primary screen's logical dpi.
  static int ScreenScale();
  // The pictures' set: ScaleForDpi of the dpi in device pixels, so a 192-dpi
  // screen and a pixel ratio of 2 (whatever sets it) both take the doubled set.
  static int ScreenPictureScale();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RegisterCommands();
  void SelectView(int id);
  void SelectNavigationField(int id);
  void SelectDrivingField(int id);
  void ToggleNightMode();
  void ApplyWidgetPalette();
  void SelectPane(int id);
  void SelectOrientation(int id);
  void OpenFileCommand();
  void SaveAsCommand();
  void SaveChangesNow();
  void OptionsCommand();
  // The stored map source and orientation, opened and applied (unless overridden).
  void ApplyMapSettings();
  void SaveMapOfflineCommand();
  void RescueCommand();
  void ShowHelpContents();
  void ShowWarnings();
  void ShowAbout();

  void OnTimer18();
  void OnTapped(QPoint position);
  void OnSwiped(QPoint from, QPoint to);
  void OnKey(int key);
  // The map's gestures; each acts only over the track map.
  void OnDragged(QPoint pressedAt, QPoint from, QPoint to);
  void OnDoubleTapped(QPoint position);
  void OnWheeled(QPoint position, double steps);
  void OnPinched(QPointF centre, double factor);
  // Where a canvas position lands on the track map, in the drawing's coordinates; none
  // when the track map is not what is shown there.
  std::optional<QPointF> OnTrackMap(QPointF position) const;
  // A tap on one of the map's buttons.
  bool RunMapControl(QPoint logical);
  void SyncMenuChecks();
  void UpdateGuidance();
  void OnTrackLoadFinished();
  void ShowImportProgress(const std::string& path);
  void UpdateImportProgress();
  // On the GUI thread: what follows an import (its messages, the view, the list).
  void OnDocumentImportFinished();
  // Opens a list window after a load, as its menu item would.
  void PostListCommand(int id);
  void StoreWindowSize();

  // Render into any painter: the canvas, screenshots and tests.
  void Render(QPainter& painter, const QSize& size);
  // The rotated logical screen and the rects of the view and the panel in it.
  struct Layout {
    QSize screen;
    QRect view;
    QRect panel;
  };
  Layout LayoutFor(const QSize& size) const;
  QTransform OrientationTransform(const QSize& size) const;
  PanelInput MakePanelInput() const;
  std::vector<std::pair<std::string, std::string>> ScreenTexts() const;
  // The theme of the mode, sized for the screen the window is on.
  Theme CurrentTheme() const;

  Application& app_;
  int scale_;
  int pictureScale_;
  DriveCanvas* canvas_ = nullptr;
  std::map<int, CommandHandler> handlers_;
  QTimer redrawTimer_;    // timer 18
  QTimer loadTimer_;      // timer 5: keep awake while a track file loads
  QTimer autosaveTimer_;  // every change to the database is on disk within two seconds
  std::unique_ptr<KeepAwake> keepAwake_;

  TrackMapView trackMap_;
  AltitudeView altitude_;
  RouteGuidanceView guidanceView_;
  DataPanel panel_;
  GuidanceViewInput guidanceInput_;

  bool firstActivation_ = true;
  bool mapOverridden_ = false;
  std::string mapOverrideText_;  // the source given for this run
  ViewKind kindOfView_ = ViewKind::kRouteGuidance;
  int kindOfEngine_ = 2;
  int viewCommand_ = 0;  // the checked view command, 0 before the first selection
  UserSelectableField drivingField_ = UserSelectableField::kTrip;
  NavigationField navigationField_ = NavigationField::kNotSelected;
  DistanceUnits units_ = kDefaultDistanceUnits;
  int speedLimit_ = kNoSpeedLimit;
  bool night_ = false;
  PanelContent pane_ = PanelContent::kTrackStatistics;
  int statsPage_ = 0;
  bool blink_ = false;
  int orientation_ = 0;    // degrees the drawing is turned by
  double rotation_ = 0.0;  // the route-guidance heading while standing
  std::string lastFolder_;
  LiveState live_;
  std::vector<std::function<void()>> menuSyncs_;
  std::vector<std::function<void()>> closeHooks_;
  QTimer recordTimer_;          // timer 6: keep awake while recording
  QTimer importProgressTimer_;  // reads the import's progress into its dialog
  QPointer<QProgressDialog> importProgress_;
  bool importing_ = false;
  bool closeAfterImport_ = false;            // the window was closed during an import
  QPalette dayWidgetPalette_;                // the desktop's, taken when the window is made
  std::unique_ptr<SmsSender> ownSmsSender_;  // ModemManager on the system bus
  SmsSender* smsSender_;
};

}  // namespace orv::ui
