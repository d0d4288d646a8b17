/*
 * Connects the four links (serial and Bluetooth, each as source and as destination) to the main
 * window. The constructor registers one handler per command id with the frame, plus a menu sync
 * callback, a close hook and three live-state queries. LoadSelection pushes the stored
 * LinkSelection into the links. The device dialogs and the built-in GPS toggle change it, and
 * ApplyChoice pushes it again, restarting a running link by running its toggle command. Recording
 * and playback both prefer the serial link when it has a port and fall back to the Bluetooth link
 * when it has a device. unstoredSource_ holds the demo's port from RecordFromUnstoredPort until
 * StopRecording. While it is set, the stored serial choice is not applied to the source and the
 * built-in GPS is off.
 */
#include "ui/frame/live_links.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <chrono>
#include <future>

#include "app/playback_control.h"
#include "comm/bluetooth_address.h"
#include "comm/route_transfer.h"
#include "platform/prompter.h"
#include "ui/dialogs/comm/select_bluetooth_channel_dlg.h"
#include "ui/dialogs/comm/select_bluetooth_device_dlg.h"
#include "ui/dialogs/comm/select_serial_port_dlg.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"
#include "vserial/virtual_port_paths.h"
#include "vserial/virtual_port_stream.h"

namespace orv::ui {
namespace {

// Passed to RecordCommandText as the base of the Record action's text, and used as that text
// unchanged when the selection offers none.
constexpr std::string_view kRecordCaption = "Record &from";
// The live track carries this name only while a recording runs; StopRecording renames it to
// kProgramTitle.
constexpr std::string_view kTrackRecordingName = "Track Recording";

// The channel of a device with several, asked on the GUI thread. Without a
// window to ask in (tests), the first channel.
class FirstChannelChooser : public BluetoothChannelChooser {
 public:
  // An empty list gives no channel; otherwise the first is taken, so {3, 5} gives 3.
  std::optional<std::uint8_t> Choose(std::span<const std::uint8_t> channels) override {
    if (channels.empty()) return std::nullopt;
    return channels.front();
  }
};

// Several channels are asked about in a dialog on the GUI thread; offscreen
// (tests) nobody is there to pick, so the first one is taken.
std::unique_ptr<BluetoothChannelChooser> MakeChooser(CMainFrame& frame) {
  // Compares the Qt platform plugin's name, so only the offscreen platform gets the chooser that
  // never asks.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    return std::make_unique<FirstChannelChooser>();
  }
  auto chooser = std::make_unique<QtBluetoothChannelChooser>();
  chooser->SetOwner(&frame);
  return chooser;
}

}  // namespace

// The header declares sockets_ and chooser_ before the two BluetoothLink members, so both exist
// when the links are built with references to them. Moving those declarations below the links
// would hand the links a dangling reference.
LiveLinks::LiveLinks(Application& app, CMainFrame& frame, BluetoothDiscovery& discovery)
    : app_(app),
      frame_(frame),
      discovery_(discovery),
      chooser_(MakeChooser(frame)),
      selection_(app.settings()),
      serialSource_(app.navigator(), app.prompter()),
      serialDestination_(app.navigator(), app.prompter()),
      bluetoothSource_(app.navigator(), app.prompter(), discovery, sockets_, *chooser_),
      bluetoothDestination_(app.navigator(), app.prompter(), discovery, sockets_, *chooser_) {
  // Installs the virtual-port opener before LoadSelection can set a virtual port number on the
  // destination.
  ConfigureDestination();
  // A track file that cannot be written is warned of on the window's thread,
  // so the live track goes on while the message is up.
  const auto postWarning = [&frame = frame_, &prompter = app_.prompter()](Prompt warning) {
    // The queued connection runs the prompt later from the frame's event loop instead of inside
    // the recorder's call. The warning is moved into the lambda, so it outlives the call that
    // posted it.
    QMetaObject::invokeMethod(
        &frame, [&prompter, warning = std::move(warning)] { prompter.Ask(warning); },
        Qt::QueuedConnection);
  };
  serialSource_.Recorder().SetWarningPoster(postWarning);
  bluetoothSource_.Recorder().SetWarningPoster(postWarning);
  // The frame asks about live state only through these callbacks: source active, destination
  // active, and the panel's status text.
  frame_.SetLiveState({[this] { return SourceActive(); }, [this] { return DestinationActive(); },
                       [this] { return SourceStatus(); }});
  // Runs each time the frame syncs its menu checks, so the Record and Playback items follow the
  // links' state.
  frame_.AddMenuSync([this] { SyncMenu(); });
  // Closing the window ends a recording, which may open its kept file, and stops both destinations
  // before the application closes.
  frame_.AddCloseHook([this] { StopAll(); });
  RegisterCommands();
}

LiveLinks::~LiveLinks() {
  // Each of the four links is stopped in turn, whatever its state.
  serialSource_.Stop();
  serialDestination_.Stop();
  bluetoothSource_.Stop();
  bluetoothDestination_.Stop();
}

void LiveLinks::ConfigureDestination() {
  // The program's own virtual ports COM0: to COM9: are fed as their writer,
  // not opened as a reader's device.
  serialDestination_.SetVirtualPortOpener([](int index, int& error) -> std::unique_ptr<ByteStream> {
    // The opener reports failure through `error`. The link opens the program's own virtual port by
    // index instead of a device path.
    return VirtualPortStream::Open(index, error);
  });
}

void LiveLinks::LoadSelection() {
  // Reads the stored choices first; the links below only copy from the selection.
  selection_.LoadAtStartup();
  const DirectionChoice& destination = selection_.Choice(LinkDirection::kDestination);
  serialDestination_.SetPortName(destination.serialPort);
  // A virtual port number is set only when the port name is one of the virtual ports; any other
  // name leaves the number as it was.
  if (const std::optional<int> index = VirtualPortIndexOf(destination.serialPort)) {
    serialDestination_.SetVirtualPortNumber(*index);
  }
  if (destination.bluetooth) bluetoothDestination_.SetDevice(*destination.bluetooth);
  const DirectionChoice& source = selection_.Choice(LinkDirection::kSource);
  serialSource_.SetPortName(source.serialPort);
  if (source.bluetooth) bluetoothSource_.SetDevice(*source.bluetooth);
  // The menu texts depend on the choices just loaded.
  SyncMenu();
}

bool LiveLinks::SourceActive() const {
  return serialSource_.IsActive() || bluetoothSource_.IsActive();
}

bool LiveLinks::DestinationActive() const {
  return serialDestination_.IsActive() || bluetoothDestination_.IsActive();
}

void LiveLinks::RegisterCommands() {
  // Each handler ignores or forwards the command id it receives; the frame calls it by the id it
  // was registered under.
  frame_.SetCommandHandler(cmd::kRecordFrom, [this](int) { ToggleRecording(); });
  frame_.SetCommandHandler(cmd::kPlaybackTo, [this](int) { TogglePlayback(); });
  for (int id : {cmd::kPlay, cmd::kPause, cmd::kForward, cmd::kReverse}) {
    frame_.SetCommandHandler(id, [this](int command) { SetPlayback(command); });
  }
  // Every id in the contiguous speed-zoom range gets the same handler, which turns the id into an
  // index into kSpeedZooms.
  for (int id = cmd::kSpeedZoomFirst; id <= cmd::kSpeedZoomLast; ++id) {
    frame_.SetCommandHandler(id, [this](int command) { SetPlayback(command); });
  }
  for (int id : {cmd::kGoToBegin, cmd::kGoToEnd, cmd::kGoToMaxSpeed, cmd::kGoToMaxAltitude,
                 cmd::kGoToMinAltitude, cmd::kGoToNext, cmd::kGoToPrevious}) {
    frame_.SetCommandHandler(id, [this](int command) { GoTo(command); });
  }
  frame_.SetCommandHandler(cmd::kBuiltInGps, [this](int) { ToggleBuiltInGps(); });
  frame_.SetCommandHandler(cmd::kRecordSerial,
                           [this](int) { ChooseSerial(LinkDirection::kSource); });
  frame_.SetCommandHandler(cmd::kPlaybackSerial,
                           [this](int) { ChooseSerial(LinkDirection::kDestination); });
  frame_.SetCommandHandler(cmd::kRecordBluetooth,
                           [this](int) { ChooseBluetooth(LinkDirection::kSource); });
  frame_.SetCommandHandler(cmd::kPlaybackBluetooth,
                           [this](int) { ChooseBluetooth(LinkDirection::kDestination); });
}

// --- Recording -----------------------------------------------------------------------------

void LiveLinks::ToggleRecording() {
  // A single command both starts and stops recording, by whether any source is active.
  if (SourceActive()) {
    StopRecording();
  } else {
    StartRecording();
  }
}

bool LiveLinks::StartRecording() {
  // The serial source when it has a port, else the Bluetooth source when it has a device.
  bool started = false;
  // The serial source wins whenever it has a port. The built-in GPS is used only for the stored
  // choice, never for the demo's unstored port.
  if (!serialSource_.PortName().empty()) {
    serialSource_.SetBuiltInGps(selection_.UseBuiltInGps() && !unstoredSource_);
    started = serialSource_.StartRecording();
  } else if (bluetoothSource_.Device().address != 0) {
    started = bluetoothSource_.StartRecording();
  } else {
    return false;
  }
  // On failure the demo marker is dropped, so a later start is not treated as the demo's.
  if (!started) {
    unstoredSource_.reset();
    return false;
  }
  // Keeps the device awake for as long as the recording runs; StopRecording releases it.
  frame_.SetRecordingKeepAwake(true);
  app_.navigator().Recording().SetName(kTrackRecordingName);
  frame_.UpdateCaption();
  // A route being followed is guided along; otherwise the live track is shown.
  const bool following = app_.database().Target().kind == TargetKind::kRoute;
  // A route target switches to route guidance; any other target shows the recording track view.
  frame_.ShowView(following ? cmd::kRouteGuidance : cmd::kRecordingTrack);
  return true;
}

void LiveLinks::StopRecording() {
  std::string kept;
  // When both sources are active, the Bluetooth source's returned path replaces the serial one's.
  if (serialSource_.IsActive()) kept = serialSource_.Stop();
  if (bluetoothSource_.IsActive()) kept = bluetoothSource_.Stop();
  // The demo's port is replaced by the stored source port, so the next Record uses the user's
  // choice again.
  if (unstoredSource_) {
    // The demo's port goes with its recording; the stored source comes back.
    serialSource_.SetPortName(selection_.Choice(LinkDirection::kSource).serialPort);
    unstoredSource_.reset();
  }
  Track& live = app_.navigator().Recording();
  // Clears the live track and restores the program title, so the caption set by UpdateCaption no
  // longer names a recording.
  live.Clear();
  live.SetName(kProgramTitle);
  frame_.ResetGuidanceRotation();
  frame_.SetRecordingKeepAwake(false);
  frame_.UpdateCaption();
  // A non-empty path is the file the stop kept; it is opened in the window.
  if (!kept.empty()) frame_.OpenPath(kept);
}

bool LiveLinks::RecordFromUnstoredPort(const std::string& port) {
  // Stops any running recording first, so StartRecording starts afresh with the demo's port.
  if (SourceActive()) StopRecording();
  // Set before StartRecording, so the built-in GPS is turned off for this recording.
  unstoredSource_ = port;
  serialSource_.SetPortName(port);
  return StartRecording();
}

// --- Playback -----------------------------------------------------------------------------

void LiveLinks::TogglePlayback() {
  // A second Playback command stops both destinations, whichever of them was running.
  if (DestinationActive()) {
    serialDestination_.Stop();
    bluetoothDestination_.Stop();
    return;
  }
  // The track of the shown view is sent; its cursor moves one step a burst.
  const int trackId = frame_.ShownTrackForCommands().Kind() == TrackKind::kRecorded
                          ? Navigator::kRecordedId
                          : Navigator::kRecordingId;
  // As with recording, the serial destination is preferred. With neither a port nor a device,
  // nothing starts.
  if (!serialDestination_.PortName().empty()) {
    serialDestination_.SetPlaybackTrackId(trackId);
    serialDestination_.StartPlayback();
  } else if (bluetoothDestination_.Device().address != 0) {
    bluetoothDestination_.SetPlaybackTrackId(trackId);
    bluetoothDestination_.StartPlayback();
  }
}

void LiveLinks::SetPlayback(int id) {
  Track& track = frame_.ShownTrackForCommands();
  if (id == cmd::kPlay || id == cmd::kPause) {
    // Play and Pause set the mode, Forward and Reverse set the direction. Any other id is a speed
    // zoom: kSpeedZoomFirst + 2 selects kSpeedZooms[2].
    track.SetPlaybackMode(id == cmd::kPlay ? kPlaybackPlaying : kPlaybackPaused);
  } else if (id == cmd::kForward || id == cmd::kReverse) {
    track.SetPlaybackDirection(id == cmd::kForward ? kPlaybackForward : kPlaybackReverse);
  } else {
    track.SetSpeedZoom(kSpeedZooms[static_cast<size_t>(id - cmd::kSpeedZoomFirst)]);
  }
  // Stored for both tracks, each with its own values.
  Navigator& navigator = app_.navigator();
  // Both tracks' settings are written after every change, whichever track the command acted on.
  app_.settings().WritePlayback(TrackKind::kRecorded, navigator.Recorded().Playback());
  app_.settings().WritePlayback(TrackKind::kRecording, navigator.Recording().Playback());
}

void LiveLinks::GoTo(int id) {
  Track& track = frame_.ShownTrackForCommands();
  // Each Go-to command moves the cursor of the shown track; an id that is not a Go-to command does
  // nothing.
  switch (id) {
    case cmd::kGoToBegin:
      track.GoToBegin();
      break;
    case cmd::kGoToEnd:
      track.GoToEnd();
      break;
    case cmd::kGoToMaxSpeed:
      track.GoToMaxSpeedPoint();
      break;
    case cmd::kGoToMaxAltitude:
      track.GoToMaxAltitudePoint();
      break;
    case cmd::kGoToMinAltitude:
      track.GoToMinAltitudePoint();
      break;
    case cmd::kGoToNext:
      track.StepNext();
      break;
    case cmd::kGoToPrevious:
      track.StepPrevious();
      break;
    default:
      break;
  }
}

// --- Device choices -------------------------------------------------------------------------

void LiveLinks::ApplyChoice(LinkDirection direction, bool changed) {
  const DirectionChoice& choice = selection_.Choice(direction);
  if (direction == LinkDirection::kSource) {
    // While the demo records, its port stays in the serial source. The stored port is applied when
    // StopRecording restores it.
    if (!unstoredSource_) serialSource_.SetPortName(choice.serialPort);
    // A choice without a Bluetooth device sets an empty entry, which has address 0, so that link
    // no longer counts as chosen.
    bluetoothSource_.SetDevice(choice.bluetooth.value_or(BluetoothDeviceEntry{}));
  } else {
    serialDestination_.SetPortName(choice.serialPort);
    // A port that is not virtual sets the number -1.
    serialDestination_.SetVirtualPortNumber(VirtualPortIndexOf(choice.serialPort).value_or(-1));
    bluetoothDestination_.SetDevice(choice.bluetooth.value_or(BluetoothDeviceEntry{}));
  }
  // Whether the direction runs is read after the new choice has been applied to the links.
  const bool running = direction == LinkDirection::kSource ? SourceActive() : DestinationActive();
  switch (DecideRestart(changed, running)) {
    case RestartAction::kNone:
      break;
    case RestartAction::kStart:
      // The command toggles the link, so while it is stopped one run starts it with the new
      // choice.
      frame_.RunCommand(direction == LinkDirection::kSource ? cmd::kRecordFrom : cmd::kPlaybackTo);
      break;
    case RestartAction::kRestart: {
      const int command = direction == LinkDirection::kSource ? cmd::kRecordFrom : cmd::kPlaybackTo;
      // The toggle command run twice stops the running link and starts it again on the new device.
      frame_.RunCommand(command);
      frame_.RunCommand(command);
      break;
    }
  }
}

void LiveLinks::ChooseSerial(LinkDirection direction) {
  CSelectSerialPortDlg dialog(direction, selection_.Choice(direction).serialPort,
                              app_.settings().BuiltInGps(), frame_.Scale(), &frame_);
  // A cancelled dialog, or one accepted without a port, leaves the selection as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.SelectedPort().empty()) return;
  const bool changed = selection_.ChooseSerialPort(direction, dialog.SelectedPort());
  ApplyChoice(direction, changed);
}

void LiveLinks::ChooseBluetooth(LinkDirection direction) {
  CSelectBluetoothDeviceDlg dialog(discovery_, app_.settings(), &app_.prompter(), &frame_);
  if (dialog.exec() != QDialog::Accepted || !dialog.SelectedDevice()) return;
  const bool changed = selection_.ChooseBluetooth(direction, *dialog.SelectedDevice());
  ApplyChoice(direction, changed);
}

void LiveLinks::ToggleBuiltInGps() {
  // The built-in GPS belongs to the source only, so only that direction is reapplied.
  const bool changed = selection_.ToggleBuiltInGps();
  ApplyChoice(LinkDirection::kSource, changed);
}

void LiveLinks::StopAll() {
  // StopRecording runs only for an active source, because it also clears the live track and
  // updates the window.
  if (SourceActive()) StopRecording();
  serialDestination_.Stop();
  bluetoothDestination_.Stop();
}

// --- The lists' Play and Upload ------------------------------------------------------------

bool LiveLinks::PlayEventSet() const {
  // The play event counts only for a destination that is active; an idle link's stored flag is
  // ignored.
  return (serialDestination_.IsActive() && serialDestination_.PlayEvent()) ||
         (bluetoothDestination_.IsActive() && bluetoothDestination_.PlayEvent());
}

void LiveLinks::SetPlayEvent(bool on) {
  if (serialDestination_.IsActive()) serialDestination_.SetPlayEvent(on);
  if (bluetoothDestination_.IsActive()) bluetoothDestination_.SetPlayEvent(on);
}

bool LiveLinks::UploadRoute(int routeIndex) {
  // A route that gives no transfer fails at once, before any link is checked.
  std::optional<RouteTransfer> transfer = RouteTransferFor(app_.database(), routeIndex);
  if (!transfer) return false;
  // The serial destination is preferred when both are active.
  CommLink* link = serialDestination_.IsActive()      ? static_cast<CommLink*>(&serialDestination_)
                   : bluetoothDestination_.IsActive() ? &bluetoothDestination_
                                                      : nullptr;
  if (link == nullptr) return false;
  // The sender pauses 250 ms after each WPL and RTE sentence and may be in the
  // middle of a burst: a generous allowance per waypoint over a fixed start.
  const qint64 timeoutMs = 5000 + 1000 * static_cast<qint64>(transfer->waypoints.size() + 1);
  std::future<bool> done = link->RequestRouteTransfer(std::move(*transfer));
  QElapsedTimer elapsed;
  elapsed.start();
  // The list stays modal over the window; the window keeps drawing meanwhile.
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    // Once the limit has passed, false is returned without waiting for the transfer to end.
    if (elapsed.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
  // The link's own result: true only when it reports the transfer as done.
  return done.get();
}

std::optional<std::string> LiveLinks::LiveSourceName() const {
  if (bluetoothSource_.IsActive()) {
    const BluetoothDeviceEntry device = bluetoothSource_.Device();
    // A device without a name is shown by its address text.
    return device.name.empty() ? BluetoothAddressText(device.address) : device.name;
  }
  if (serialSource_.IsActive()) return serialSource_.PortName();
  return std::nullopt;
}

std::pair<std::string, bool> LiveLinks::SourceStatus() const {
  std::optional<std::string> name = LiveSourceName();
  // With no active source this is an empty text and false, which means no trouble.
  if (!name) return {};
  // The built-in GPS says which of its ways answered.
  if (!bluetoothSource_.IsActive() && selection_.UseBuiltInGps() && !unstoredSource_) {
    name = std::string(kBuiltInGpsMenuName) + " (" + serialSource_.OpenedPortName() + ")";
  }
  const CommLink& link =
      bluetoothSource_.IsActive() ? static_cast<const CommLink&>(bluetoothSource_) : serialSource_;
  // The health reading is taken now from whichever link is recording, the Bluetooth one first.
  const SourceReading reading = link.Health().Read(SourceHealth::Clock::now());
  return {*name + ": " + SourceReadingText(reading),
          reading.state != SourceState::kRecording || reading.silentSeconds > 0};
}

void LiveLinks::SyncMenu() {
  if (QAction* record = frame_.Action(cmd::kRecordFrom)) {
    const std::optional<std::string> text = selection_.RecordCommandText(kRecordCaption);
    record->setText(QString::fromStdString(text.value_or(std::string(kRecordCaption))));
    // The item stays enabled while a source runs even with no choice made, so a recording can
    // always be stopped.
    record->setEnabled(text.has_value() || SourceActive());
    record->setCheckable(true);
    record->setChecked(SourceActive());
  }
  if (QAction* playback = frame_.Action(cmd::kPlaybackTo)) {
    playback->setCheckable(true);
    playback->setChecked(DestinationActive());
  }
  if (QAction* gps = frame_.Action(cmd::kBuiltInGps)) {
    gps->setChecked(selection_.UseBuiltInGps());
  }
  // The playback checks follow the track the commands act on, so they change when the view
  // changes.
  const Track& track = frame_.ShownTrackForCommands();
  const auto check = [this](int id, bool on) {
    if (QAction* action = frame_.Action(id)) action->setChecked(on);
  };
  check(cmd::kPlay, track.PlaybackMode() == kPlaybackPlaying);
  // Pause is checked for every mode other than playing, so exactly one of Play and Pause is
  // checked.
  check(cmd::kPause, track.PlaybackMode() != kPlaybackPlaying);
  check(cmd::kForward, track.PlaybackDirection() != kPlaybackReverse);
  check(cmd::kReverse, track.PlaybackDirection() == kPlaybackReverse);
  for (int id = cmd::kSpeedZoomFirst; id <= cmd::kSpeedZoomLast; ++id) {
    // Checks the zoom whose table value equals the track's current zoom; when none equals it, none
    // is checked.
    check(id, kSpeedZooms[static_cast<size_t>(id - cmd::kSpeedZoomFirst)] == track.SpeedZoom());
  }
}

}  // namespace orv::ui
