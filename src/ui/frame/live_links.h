#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "comm/bluetooth_bluez_discovery.h"
#include "comm/bluetooth_channel_search.h"
#include "comm/bluetooth_link.h"
#include "comm/bluetooth_socket_factory.h"
#include "comm/link_selection.h"
#include "comm/serial_link.h"

namespace orv::ui {

class Application;
class CMainFrame;

// The four communication objects of the program and the commands that run
// them: "Record &from", "Playback &to", the Playback and Record menus (the
// replay settings, Go to, the device choices, the built-in GPS). Each command
// is a handler registered with the main window by its id.
class LiveLinks {
 public:
  // `discovery` stays owned by the caller (BlueZ in the program, a fake in tests).
  LiveLinks(Application& app, CMainFrame& frame, BluetoothDiscovery& discovery);
  ~LiveLinks();
  LiveLinks(const LiveLinks&) = delete;
  LiveLinks& operator=(const LiveLinks&) = delete;

  // The stored choices read (at the first activation, after the settings).
  void LoadSelection();

  bool SourceActive() const;
  bool DestinationActive() const;

  // Records from `port` without storing it as the source (the demo drive).
  bool RecordFromUnstoredPort(const std::string& port);

  // Stops every link, a recording asking whether to keep its file.
  void StopAll();

  // The Play command of the lists: the play event of the active destinations.
  bool PlayEventSet() const;
  void SetPlayEvent(bool on);
  // Upload (NMEA): the route's WPL and RTE sentences through the active
  // destination, waited for with the window kept alive; false when nothing
  // is sending or the transfer did not finish in time.
  bool UploadRoute(int routeIndex);
  // The name the active live source goes by (its port, or the Bluetooth
  // device), the Bluetooth source first; nothing while none records.
  std::optional<std::string> LiveSourceName() const;
  // "<source>: <what it gives>" for the panel, and whether that is trouble; empty while
  // none records.
  std::pair<std::string, bool> SourceStatus() const;

  LinkSelection& Selection() { return selection_; }
  SerialLink& SerialSource() { return serialSource_; }
  SerialLink& SerialDestination() { return serialDestination_; }

 private:
  void RegisterCommands();
  void ToggleRecording();
  bool StartRecording();
  void StopRecording();
  void TogglePlayback();
  void ChooseSerial(LinkDirection direction);
  void ChooseBluetooth(LinkDirection direction);
  void ToggleBuiltInGps();
  // Applies a changed choice to its direction's link: restarts it when running.
  void ApplyChoice(LinkDirection direction, bool changed);
  void SetPlayback(int id);
  void GoTo(int id);
  void SyncMenu();
  void ConfigureDestination();

  Application& app_;
  CMainFrame& frame_;
  BluetoothDiscovery& discovery_;
  RfcommSocketFactory sockets_;
  std::unique_ptr<BluetoothChannelChooser> chooser_;
  LinkSelection selection_;
  SerialLink serialSource_;
  SerialLink serialDestination_;
  BluetoothLink bluetoothSource_;
  BluetoothLink bluetoothDestination_;
  std::optional<std::string> unstoredSource_;  // the demo's port while it records
};

}  // namespace orv::ui
