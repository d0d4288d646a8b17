#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "exchange/file_import.h"

namespace orv {
class Navigator;
class NavigationDatabase;
class Prompter;
class TrackFileReader;
}  // namespace orv

namespace orv::ui {

// A KML, KMZ or GPX document brought in on a thread of its own, so that the
// window keeps painting through a large file, with the progress it has made
// and a way to stop it. The import itself is the FileImporter's: its merge
// questions reach the user through the prompter, which asks on the GUI
// thread and blocks the import until the answer.
class DocumentImport {
 public:
  // Called on the import thread when an import has ended; set it while no
  // import runs.
  using FinishedHandler = std::function<void(const ImportReport&)>;

  struct Progress {
    size_t done = 0;
    size_t total = 0;  // 0 while the document is still being read
  };

  DocumentImport(Navigator& navigator, NavigationDatabase& database, Prompter& prompter,
                 TrackFileReader& trackReader);
  // Cancels a running import and waits for it.
  ~DocumentImport();
  DocumentImport(const DocumentImport&) = delete;
  DocumentImport& operator=(const DocumentImport&) = delete;

  // Starts importing `path` (ImportDocument), waypoints spaced by route
  // guidance kind `kindOfRouteGuidance`. False, with nothing done, while
  // another import runs. Without a thread the import runs here.
  bool Start(const std::string& path, int kindOfRouteGuidance);
  // True from Start until the import has ended.
  bool IsBusy() const { return busy_.load(); }
  // Asks a running import to stop at its next record; returns at once.
  void Cancel() { cancel_.store(true); }
  // Cancel and wait. Never from the thread the prompter asks on while the
  // import may be waiting for an answer there: it would wait for ever.
  void Close();
  // Waits for the thread of an import that has ended or is ending.
  void Wait();

  Progress CurrentProgress() const { return {done_.load(), total_.load()}; }
  // The document of the last import, and how it went once it has ended.
  const std::string& Path() const { return path_; }
  ImportReport LastReport() const;

  void SetFinishedHandler(FinishedHandler handler) { finishedHandler_ = std::move(handler); }

 private:
  void Run(int kindOfRouteGuidance);

  Navigator& navigator_;
  NavigationDatabase& database_;
  Prompter& prompter_;
  TrackFileReader& trackReader_;
  FinishedHandler finishedHandler_;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<size_t> done_{0};
  std::atomic<size_t> total_{0};
  mutable std::mutex reportMutex_;
  ImportReport report_;
};

}  // namespace orv::ui
