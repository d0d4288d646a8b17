/*
 * Loads the database file on a loader thread and writes it back either on a saver thread or on the
 * caller's thread. StartLoading creates the file when it is missing, resets the load state and
 * starts Load, which hands each line to a handler and counts lines that were lost. When it
 * finishes, Load records the contents it read as the base for later merges. A save runs only after
 * a complete load and holds saveMutex_ and the folder lock. It takes in another writer's changes
 * when the file's stamp has moved, keeps aside a file whose load left lines out, then replaces the
 * whole file. Destruction stops the loader and waits for the saver.
 */
#include "nav/navigation_database_file.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "nav/navigation_database_file_internal.h"
#include "platform/prompter.h"

namespace orv {

using navigation_database_file_internal::ErrorOf;
using navigation_database_file_internal::InsertPath;
using navigation_database_file_internal::ShowWarning;

namespace {

// InsertPath fills %1 with the path of the exported file.
constexpr std::string_view kRouteSavedText =
    "The file '%1' was successfully saved. Please! Use the File Explorer to copy or move the "
    "file.";
constexpr std::string_view kRouteSavedCaption = "Information";
constexpr std::string_view kOutOfMemoryText = "Out of memory";

// True when the lock is held; otherwise tells why not.
bool IsLockHeld(const DatabaseFolderLock& lock, const std::string& path, Prompter* prompter) {
  if (lock.IsHeld()) return true;
  // EWOULDBLOCK means another holder kept the lock for the whole wait, which is shown as a busy
  // warning. Any other errno is reported as a failed open of the folder.
  if (lock.Error() == EWOULDBLOCK) {
    ShowWarning(prompter, InsertPath(kDatabaseBusyText, path));
  } else {
    ReportFileError(prompter, ErrorOf("CreateFile", FolderOf(path), lock.Error()));
  }
  return false;
}

}  // namespace

NavigationDatabaseFile::NavigationDatabaseFile(NavigationDatabase& database, Prompter* prompter)
    : database_(database), prompter_(prompter) {}

NavigationDatabaseFile::~NavigationDatabaseFile() {
  // Both threads are joined here, before the members they use are destroyed.
  StopLoading();
  WaitForSave();
}

bool NavigationDatabaseFile::HoldFolderLock(std::string_view documentsFolder) {
  const std::string path = DatabaseFilePath(documentsFolder);
  // A lock that is not held is destroyed on return, so heldLock_ only ever keeps a held lock.
  auto lock = std::make_unique<DatabaseFolderLock>(path);
  if (!IsLockHeld(*lock, path, prompter_)) return false;
  heldLock_ = std::move(lock);
  return true;
}

bool NavigationDatabaseFile::StartLoading(std::string_view documentsFolder, LineHandler handler) {
  // A finished loader is joined before loader_ is assigned again, because assigning to a joinable
  // std::thread terminates the program.
  if (loading_.load() || saving_.load()) return false;
  if (loader_.joinable()) loader_.join();
  path_ = DatabaseFilePath(documentsFolder);
  // The file always exists once the program has started.
  FileDescriptor probe(::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
  if (!probe.IsOpen()) {
    ReportFileError(prompter_, ErrorOf("CreateFile", path_));
    return false;
  }
  probe.Close();
  database_.SetDatabasePath(path_);
  // Reading the database is no import: it must open no list.
  database_.ResetImportResult();
  // With no handler given, each line goes to the database with the file path as its source.
  if (!handler) {
    handler = [this](std::string_view line) {
      return database_.TakeSentence(line, path_) ? LineVerdict::kTaken : LineVerdict::kNotTaken;
    };
  }
  stopLoading_ = false;
  unreadLines_ = 0;
  {
    std::lock_guard lock(saveMutex_);
    keptAside_ = false;
    // Taken before the first line is read: a writer that changes the file
    // while it loads is noticed at the next save.
    knownStamp_ = StampOf(path_);
    knownContents_ = {};
  }
  // loadComplete_ is cleared before the thread starts, so no save can write a database that is
  // still loading.
  loadComplete_ = false;
  loading_ = true;
  loader_ =
      std::thread([this, handler = std::move(handler)]() mutable { Load(std::move(handler)); });
  return true;
}

void NavigationDatabaseFile::Load(LineHandler handler) {
  bool outOfMemory = false;
  bool stopped = false;
  size_t unread = 0;
  const std::optional<FileError> error = ReadFileLines(
      path_,
      [&](std::string_view line) {
        // Returning false ends ReadFileLines. Stopping and running out of memory end the read
        // without reading the rest.
        if (stopLoading_.load()) {
          stopped = true;
          return false;
        }
        const LineVerdict verdict = handler(line);
        if (verdict == LineVerdict::kOutOfMemory) {
          outOfMemory = true;
          return false;
        }
        // Blank lines and head lines do not count. unread also receives the overlong lines that
        // ReadFileLines skips.
        if (verdict == LineVerdict::kNotTaken && IsLostDatabaseLine(line)) ++unread;
        return true;
      },
      &stopLoading_, &unread);
  // A stop can arrive after the last line has been read, and errors caused by stopping are not
  // reported.
  if (stopLoading_.load()) stopped = true;
  if (error && !stopped) ReportFileError(prompter_, *error);
  if (outOfMemory && prompter_ != nullptr) {
    Prompt prompt;
    prompt.text = kOutOfMemoryText;
    prompt.caption = kIrreparableErrorCaption;
    prompt.icon = PromptIcon::kStop;
    prompt.buttons = PromptButtons::kOk;
    prompter_->Ask(prompt);
  }
  database_.RestoreLastUsed();
  database_.ResetImportResult();
  unreadLines_ = unread;
  if (unread > 0 && !stopped) ReportUnreadLines(prompter_, unread, path_);
  {
    std::lock_guard lock(saveMutex_);
    // knownContents_ is the base that TakeChangesOfOthers compares against when the next save
    // finds the file changed.
    knownContents_ = database_.Contents();
  }
  // loadComplete_ is set before loading_ is cleared, so CanSaveNow never sees the load as idle and
  // complete before both flags are final.
  loadComplete_ = !error && !outOfMemory && !stopped;
  loading_ = false;
}

void NavigationDatabaseFile::StopLoading() {
  stopLoading_ = true;
  if (loader_.joinable()) loader_.join();
}

void NavigationDatabaseFile::WaitForLoad() {
  if (loader_.joinable()) loader_.join();
}

bool NavigationDatabaseFile::CanSaveNow() const {
  return !database_.IsSaved() && !path_.empty() && loadComplete_.load() && !loading_.load() &&
         !saving_.load();
}

bool NavigationDatabaseFile::StartSaveNow() {
  if (!CanSaveNow()) return false;
  // The previous saver, already finished because saving_ is false, is joined before saver_ is
  // reassigned.
  if (saver_.joinable()) saver_.join();
  saving_ = true;
  saver_ = std::thread([this] {
    lastSaveFailed_ = !Save();
    saving_ = false;
  });
  return true;
}

bool NavigationDatabaseFile::StartAutosave() {
  if (!CanSaveNow()) return false;
  if (saver_.joinable()) saver_.join();
  const auto now = std::chrono::steady_clock::now();
  // Example: a save fails at time t. The next call sets the retry time to t+30s and returns false
  // until then. A call at t+30s saves, silently, and moves the retry time to t+60s. A successful
  // save clears the failed state.
  if (lastSaveFailed_.load()) {
    if (!autosaveFailed_) {
      autosaveFailed_ = true;
      autosaveRetryAt_ = now + kAutosaveRetryPause;
    }
    if (now < autosaveRetryAt_) return false;
    autosaveRetryAt_ = now + kAutosaveRetryPause;
  } else {
    autosaveFailed_ = false;
  }
  // The first failure is told; the retries after it are not.
  Prompter* reportTo = autosaveFailed_ ? nullptr : prompter_;
  saving_ = true;
  saver_ = std::thread([this, reportTo] {
    lastSaveFailed_ = !SaveReporting(reportTo);
    saving_ = false;
  });
  return true;
}

void NavigationDatabaseFile::WaitForSave() {
  if (saver_.joinable()) saver_.join();
}

bool NavigationDatabaseFile::SaveAtExit() {
  StopLoading();
  WaitForSave();
  // With nothing loaded or nothing unsaved there is nothing to write, which counts as success.
  if (path_.empty() || !loadComplete_.load() || database_.IsSaved()) return true;
  return Save();
}

bool NavigationDatabaseFile::Save() {
  return SaveReporting(prompter_);
}

bool NavigationDatabaseFile::SaveReporting(Prompter* reportTo) {
  // Without a file or a complete load there is nothing that may be written, and the failure is not
  // reported.
  if (path_.empty() || !loadComplete_.load()) return false;
  std::lock_guard lock(saveMutex_);
  std::optional<DatabaseFolderLock> folderLock;
  // Without a lock held by HoldFolderLock, the folder is locked for this save only and released
  // when folderLock leaves scope.
  if (!heldLock_) {
    folderLock.emplace(path_);
    if (!IsLockHeld(*folderLock, path_, reportTo)) return false;
  }
  const std::optional<FileStamp> stamp = StampOf(path_);
  // A changed stamp means another writer touched the file, so its changes are merged in first. A
  // missing file has no stamp and skips the merge.
  if (stamp && stamp != knownStamp_ && !TakeChangesFromFile(reportTo)) return false;
  // keptAside_ limits this to one copy per load.
  if (unreadLines_.load() > 0 && !keptAside_) {
    if (const auto error = KeepUnreadDatabaseAside(path_, reportTo)) {
      ReportFileError(reportTo, *error);
      return false;
    }
    keptAside_ = true;
  }
  RemoveStaleSaveTemporaries(path_);
  // The snapshot carries changeCount, so an edit made during the write leaves the database
  // unsaved.
  DatabaseContents contents = database_.Contents();
  const std::string text = DatabaseFileText(contents);
  if (const auto error = ReplaceFileContents(path_, text, BackupPathOf(path_))) {
    ReportFileError(reportTo, *error);
    return false;
  }
  // The new stamp keeps this program's own write from being mistaken for another writer's at the
  // next save.
  knownStamp_ = StampOf(path_);
  database_.MarkSavedIfUnchanged(contents.changeCount);
  knownContents_ = std::move(contents);
  return true;
}

bool NavigationDatabaseFile::TakeChangesFromFile(Prompter* reportTo) {
  // A separate database reads the other writer's file, so the live lists stay untouched until the
  // merge.
  NavigationDatabase theirs;
  theirs.SetDatabasePath(path_);
  size_t unread = 0;
  const std::optional<FileError> error = ReadFileLines(
      path_,
      [&](std::string_view line) {
        if (!theirs.TakeSentence(line, path_) && IsLostDatabaseLine(line)) ++unread;
        return true;
      },
      nullptr, &unread);
  if (error) {
    ReportFileError(reportTo, *error);
    return false;
  }
  // What the other writer stored that cannot be read here is kept, as at load.
  if (unread > 0) {
    if (const auto keepError = KeepUnreadDatabaseAside(path_, reportTo)) {
      ReportFileError(reportTo, *keepError);
      return false;
    }
  }
  // The merge compares the last known contents with what is on disk now.
  database_.TakeChangesOfOthers(knownContents_, theirs.Contents());
  return true;
}

bool NavigationDatabaseFile::ExportRoute(int routeIndex, const std::string& path) {
  const std::string text = RouteFileText(database_, routeIndex);
  // An empty text means there is no such route, so no file is written.
  if (text.empty()) return false;
  // Never truncated in place: a failed write leaves the file it replaces whole.
  if (const std::optional<FileError> error = ReplaceFileContents(path, text, {})) {
    ReportFileError(prompter_, *error);
    return false;
  }
  if (prompter_ != nullptr) {
    Prompt prompt;
    prompt.text = InsertPath(kRouteSavedText, path);
    prompt.caption = kRouteSavedCaption;
    prompt.icon = PromptIcon::kInformation;
    prompt.buttons = PromptButtons::kOk;
    prompter_->Ask(prompt);
  }
  return true;
}

}  // namespace orv
