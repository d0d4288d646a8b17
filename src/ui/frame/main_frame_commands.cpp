// The main window's File, Help and Settings commands: opening and saving tracks, the help
// windows, the startup settings and the Options and Rescue dialogs.
#include "ui/frame/main_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/option_values.h"
#include "exchange/file_import.h"
#include "exchange/gpx_writer.h"
#include "exchange/kml_track_save.h"
#include "nav/navigation_database.h"
#include "platform/prompter.h"
#include "ui/dialogs/map/save_offline_map_dlg.h"
#include "ui/dialogs/options/options_dlg.h"
#include "ui/dialogs/rescue/rescue_dlg.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/document_import.h"
#include "ui/frame/main_frame_internal.h"
#include "ui/qt_platform/keep_awake.h"
#include "ui/qt_platform/map_source_opener.h"
#include "ui/views/drive_canvas.h"
#include "vserial/virtual_port_registration.h"

namespace orv::ui {

using main_frame_internal::kLoadTimerId;
using main_frame_internal::kWindowKey;
using main_frame_internal::ValuesOfViewCommand;
using main_frame_internal::ViewCommandValues;

namespace {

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

// The import's progress dialog shows only for an import that lasts longer.
constexpr int kImportProgressDelayMs = 500;
// The dialog's bar runs in steps of a thousandth: a count of records may
// exceed what the bar holds.
constexpr int kImportProgressSteps = 1000;

DistanceUnits UnitsOf(int value) {
  return value >= 1 && value <= 3 ? static_cast<DistanceUnits>(value) : kDefaultDistanceUnits;
}

}  // namespace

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
  // Both would write the Recorded track; the user waits for the import or
  // cancels it.
  if (importing_) {
    QApplication::beep();
    return;
  }
  if (ImportFormatOfPath(path) == ImportFormat::kTrackFile) {
    trackMap_.Invalidate();
    altitude_.Invalidate();
    if (!app_.trackReader().Start(path)) return;
    loadTimer_.start();
    keepAwake_->Hold(kLoadTimerId);
    SelectView(cmd::kRecordedTrack);
  } else {
    trackMap_.Invalidate();
    altitude_.Invalidate();
    // Off this thread: a large document would keep the window from painting.
    if (!app_.documentImport().Start(path, static_cast<int>(app_.guidance().Settings().kind))) {
      QApplication::beep();
      return;
    }
    importing_ = true;
    ShowImportProgress(path);
  }
  UpdateCaption();
  SyncMenuChecks();
  canvas_->update();
}

void CMainFrame::ShowImportProgress(const std::string& path) {
  auto* dialog = new QProgressDialog(
      QStringLiteral("Importing %1").arg(QString::fromStdString(std::string(FileNameOfPath(path)))),
      QStringLiteral("Cancel"), 0, 0, this);
  dialog->setObjectName(QStringLiteral("importProgress"));
  dialog->setWindowTitle(QString::fromUtf8(kProgramTitle));
  // The menus wait, the window paints on.
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAutoReset(false);
  dialog->setAutoClose(false);
  dialog->setMinimumDuration(kImportProgressDelayMs);
  connect(dialog, &QProgressDialog::canceled, this, [this] { app_.documentImport().Cancel(); });
  // Starts the delay after which the dialog shows itself; a busy bar until
  // the document is read.
  dialog->setValue(0);
  importProgress_ = dialog;
  importProgressTimer_.start();
}

void CMainFrame::UpdateImportProgress() {
  if (importProgress_ == nullptr || importProgress_->wasCanceled()) return;
  const DocumentImport::Progress progress = app_.documentImport().CurrentProgress();
  if (progress.total == 0) return;
  if (importProgress_->maximum() != kImportProgressSteps) {
    importProgress_->setRange(0, kImportProgressSteps);
  }
  const auto step = static_cast<int>(std::min(progress.done, progress.total) *
                                     static_cast<double>(kImportProgressSteps) /
                                     static_cast<double>(progress.total));
  // A modal progress dialog runs the events on each new value: the import's
  // end may be handled in there, which is why it only hides the dialog.
  importProgress_->setValue(step);
  canvas_->update();  // the track grows while a line comes in
}

void CMainFrame::OnDocumentImportFinished() {
  importProgressTimer_.stop();
  if (importProgress_ != nullptr) {
    importProgress_->hide();
    // Not deleted here: this may run inside its setValue.
    importProgress_->deleteLater();
    importProgress_ = nullptr;
  }
  DocumentImport& import = app_.documentImport();
  import.Wait();
  importing_ = false;
  trackMap_.Invalidate();
  altitude_.Invalidate();
  if (closeAfterImport_) {
    // Closed meanwhile: nothing more to tell.
    closeAfterImport_ = false;
    close();
    return;
  }
  const ImportReport report = import.LastReport();
  const std::string& path = import.Path();
  // The importer says nothing of a KMZ it could not read; the reason is told here.
  const std::string unreadable = UnreadableArchiveText(report.failure, path);
  if (!unreadable.empty()) {
    app_.prompter().Ask(
        {unreadable, kIrreparableErrorCaption, PromptIcon::kStop, PromptButtons::kOk, 0});
  }
  // A cancelled import is no success: no beep, no list, but a track it
  // began is shown.
  if (report.Ok()) QApplication::beep();  // the short vibration of an import
  if (report.trackPoints > 0) SelectView(cmd::kRecordedTrack);
  if (report.Ok()) PostListCommand(cmd::kRouteList);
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
    if (isVisible() && isActiveWindow() && QApplication::activeModalWidget() == nullptr) {
      RunCommand(id);
    }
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
  ApplyMapSettings();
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
  if (changes.map) {
    // The user chose a map now: it replaces one given for this run.
    mapOverridden_ = false;
    ApplyMapSettings();
  }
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

void CMainFrame::SaveMapOfflineCommand() {
  const SettingsModel& settings = app_.settings();
  OfflineMapRequest request;
  request.sourceText = mapOverridden_ ? mapOverrideText_ : settings.Text(SettingId::kMapSource);
  request.attribution = settings.Text(SettingId::kMapAttribution);
  // The map as it would be shown now, even while another view is up or before its first
  // paint: the area and zoom come from that drawing.
  {
    QImage mapOnly(canvas_->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&mapOnly);
    trackMap_.Render(painter, LayoutFor(canvas_->size()).view, ShownTrack(), CurrentTheme(),
                     units_);
  }
  request.shownArea = trackMap_.ShownArea();
  request.currentZoom = trackMap_.ShownTileZoom();
  // The route guidance follows, if any: its corridor is offered too.
  const NavigationDatabase& database = app_.database();
  std::string name = "Map";
  if (database.Target().kind == TargetKind::kRoute) {
    if (const std::optional<Route> route = database.RouteAt(database.Target().index)) {
      for (const std::string& waypointName : route->WaypointNames()) {
        const std::optional<Waypoint> waypoint =
            database.WaypointAt(database.FindWaypoint(waypointName));
        if (!waypoint || !waypoint->HasKnownPosition()) continue;
        request.route.push_back(
            {waypoint->Position().LatitudeDegrees(), waypoint->Position().LongitudeDegrees()});
      }
      request.routeName = route->Name();
      name = route->Name();
    }
  }
  const std::string folder = lastFolder_.empty() ? QDir::homePath().toStdString() : lastFolder_;
  request.suggestedPath = folder + "/" + name + ".mbtiles";
  CSaveOfflineMapDlg dialog(std::move(request), CurrentTheme(), this);
  dialog.exec();
}

void CMainFrame::ApplyMapSettings() {
  const SettingsModel& settings = app_.settings();
  SetMapOrientation(settings.Int(SettingId::kMapOrientation) == 1 ? MapOrientation::kHeadingUp
                                                                  : MapOrientation::kNorthUp);
  if (mapOverridden_) return;
  const OpenedMapSource opened = OpenMapSource(settings.Text(SettingId::kMapSource),
                                               settings.Text(SettingId::kMapAttribution));
  SetMapSource(opened.source);
  if (!opened.error.isEmpty()) {
    // The setting stays: the file may be on a card that is out for now. Told once the
    // window is up, not from inside its first show.
    const std::string text = "The map cannot be shown.\n" + opened.error.toStdString();
    QTimer::singleShot(0, this, [this, text] {
      app_.prompter().Ask(
          {text, std::string(kProgramTitle), PromptIcon::kExclamation, PromptButtons::kOk, 0});
    });
  }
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

}  // namespace orv::ui
