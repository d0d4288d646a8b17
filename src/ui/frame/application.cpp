#include "ui/frame/application.h"

#include "platform/documents_folder.h"
#include "platform/prompter.h"
#include "vserial/virtual_port_registration.h"

namespace orv::ui {

Application::Application(Prompter& prompter, SettingsStore& settings)
    : prompter_(prompter),
      store_(settings),
      settings_(settings),
      databaseFile_(database_, &prompter),
      trackReader_(navigator_, prompter) {
  database_.SetPrompter(&prompter_);
  database_.SetSettings(&store_);
  navigator_.SetNavigationSink(&sink_);
}

Application::~Application() {
  Close();
  navigator_.SetNavigationSink(nullptr);
}

bool Application::StartDatabase(const std::optional<std::string>& documentsFolder) {
  const std::optional<std::string> folder =
      documentsFolder ? documentsFolder : FindDocumentsFolder();
  if (!folder) {
    prompter_.Ask({std::string(kDocumentsFolderFailedText), kIrreparableErrorCaption,
                   PromptIcon::kStop, PromptButtons::kOk, 0});
    return false;
  }
  // Every line goes through the Navigator, as the program reads any file:
  // waypoints and routes to the database, the rest to the Recorded engine,
  // whose out-of-memory report stops the load.
  return databaseFile_.StartLoading(*folder, [this](std::string_view line) {
    int error = 0;
    const bool taken = navigator_.ProcessSentence(Navigator::kNavigationId, line, error,
                                                  databaseFile_.Path()) == 1;
    if (!taken) navigator_.ProcessSentence(Navigator::kRecordedId, line, error);
    if (error != 0) return NavigationDatabaseFile::LineVerdict::kOutOfMemory;
    return taken ? NavigationDatabaseFile::LineVerdict::kTaken
                 : NavigationDatabaseFile::LineVerdict::kNotTaken;
  });
}

void Application::ApplyVirtualPort(ServiceRegistry& services) {
  virtualPort_ = std::make_unique<VirtualPortRegistration>(settings_, services, prompter_);
  virtualPort_->ApplyAtStartup();
}

void Application::Close() {
  if (closed_) return;
  closed_ = true;
  // Before the save, so that what it merged is written.
  documentImport_.Close();
  trackReader_.Close();
  databaseFile_.SaveAtExit();
  navigator_.ClearTracks();
}

}  // namespace orv::ui
