#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/navigation_database_sink.h"
#include "app/navigator.h"
#include "app/settings_model.h"
#include "app/track_file_reader.h"
#include "nav/navigation_database.h"
#include "nav/navigation_database_file.h"
#include "nav/route_guidance.h"
#include "ui/frame/document_import.h"

namespace orv {
class Prompter;
class SettingsStore;
class ServiceRegistry;
class VirtualPortRegistration;
}  // namespace orv

namespace orv::ui {

inline constexpr std::string_view kProgramTitle = "Orvelle Recorder 7 Beta";
inline constexpr std::string_view kDocumentsFolderFailedText =
    "SHGetSpecialFolderPath failed at CSIDL_PERSONAL";

// The application object: everything that lives as long as the process and
// is no widget. The Navigator with its tracks, the navigation database and
// its file, the track-file reader, the document import, the settings and the
// virtual port registration. The main window turns commands into calls on these.
class Application {
 public:
  Application(Prompter& prompter, SettingsStore& settings);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Prompter& prompter() { return prompter_; }
  Navigator& navigator() { return navigator_; }
  NavigationDatabase& database() { return database_; }
  NavigationDatabaseFile& databaseFile() { return databaseFile_; }
  TrackFileReader& trackReader() { return trackReader_; }
  DocumentImport& documentImport() { return documentImport_; }
  SettingsModel& settings() { return settings_; }
  SettingsStore& settingsStore() { return store_; }
  RouteGuidance& guidance() { return guidance_; }

  // Start-up: finds the documents folder (`documentsFolder` overrides the
  // lookup, for tests) and starts loading the database on its worker
  // thread. False, after its message, when the program cannot go on.
  bool StartDatabase(const std::optional<std::string>& documentsFolder);

  // The configured virtual port registered or removed, as the settings say;
  // `services` stays owned by the caller and must outlive this object.
  void ApplyVirtualPort(ServiceRegistry& services);
  // The registration made by ApplyVirtualPort; null before it.
  VirtualPortRegistration* virtualPort() { return virtualPort_.get(); }

  // Closing: a document import cancelled and waited for, the track reader
  // stopped, the database loader stopped and the database saved when it
  // changed, the tracks cleared. The window waits for a running import
  // before it gets here: an import waiting for an answer on the GUI thread
  // would never end.
  void Close();

 private:
  Prompter& prompter_;
  SettingsStore& store_;
  SettingsModel settings_;
  Navigator navigator_;
  NavigationDatabase database_;
  NavigationDatabaseSink sink_{database_};
  NavigationDatabaseFile databaseFile_;
  TrackFileReader trackReader_;
  DocumentImport documentImport_{navigator_, database_, prompter_, trackReader_};
  RouteGuidance guidance_;
  std::unique_ptr<VirtualPortRegistration> virtualPort_;
  bool closed_ = false;
};

}  // namespace orv::ui
