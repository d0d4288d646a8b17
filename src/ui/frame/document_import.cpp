/*
 * Runs one document import at a time on a worker thread. Start resets the cancel flag and progress
 * counters, marks the import busy and launches Run. Run drives a FileImporter over the shared
 * navigator, database, prompter and track reader, publishes progress through atomics, then stores
 * the report under a mutex, clears busy and calls the finished handler. Close cancels and then
 * joins.
 */
#include "ui/frame/document_import.h"

#include <new>
#include <system_error>
#include <utility>

namespace orv::ui {

DocumentImport::DocumentImport(Navigator& navigator, NavigationDatabase& database,
                               Prompter& prompter, TrackFileReader& trackReader)
    : navigator_(navigator), database_(database), prompter_(prompter), trackReader_(trackReader) {}

DocumentImport::~DocumentImport() {
  Close();
}

bool DocumentImport::Start(const std::string& path, int kindOfRouteGuidance) {
  // A Start while busy is refused. Otherwise Wait joins a finished earlier thread, because
  // assigning to a still-joinable std::thread would terminate the program.
  if (busy_.load()) return false;
  Wait();
  path_ = path;
  cancel_.store(false);
  done_.store(0);
  total_.store(0);
  busy_.store(true);
  try {
    // If no thread can be created, Run executes on the caller's thread; Start then returns only
    // after the import has finished.
    thread_ = std::thread(&DocumentImport::Run, this, kindOfRouteGuidance);
  } catch (const std::system_error&) {
    // Slower for the screen, but the file still comes in.
    Run(kindOfRouteGuidance);
  }
  return true;
}

void DocumentImport::Close() {
  Cancel();
  Wait();
}

void DocumentImport::Wait() {
  if (thread_.joinable()) thread_.join();
}

ImportReport DocumentImport::LastReport() const {
  std::lock_guard lock(reportMutex_);
  return report_;
}

void DocumentImport::Run(int kindOfRouteGuidance) {
  ImportReport report;
  try {
    FileImporter importer(navigator_, database_, prompter_);
    importer.SetTrackFileReader(&trackReader_);
    importer.SetKindOfRouteGuidance(kindOfRouteGuidance);
    importer.SetCancelFlag(&cancel_);
    importer.SetProgressCallback([this](size_t done, size_t total) {
      total_.store(total);
      done_.store(done);
    });
    report = importer.ImportDocument(path_);
  } catch (const std::bad_alloc&) {
    // Past what the importer catches itself: the import thread must not die of it.
    report.failure = ImportReport::Failure::kOutOfMemory;
  }
  {
    std::lock_guard lock(reportMutex_);
    report_ = report;
  }
  // Busy is cleared only after the report is stored, so a caller that sees the import as not busy
  // gets this report from LastReport.
  busy_.store(false);
  // Called on the worker thread, or on the caller's thread in the fallback path.
  if (finishedHandler_) finishedHandler_(report);
}

}  // namespace orv::ui
