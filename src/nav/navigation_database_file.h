#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "nav/navigation_database.h"

namespace orv {

class Prompter;

inline constexpr std::string_view kDatabaseFileName = "NaviStor7.ovr";
inline constexpr std::string_view kDatabaseBackupFileName = "NaviStor7.ov~";

// "<documents folder>/NaviStor7.ovr"; a "/" is added unless the folder ends in one.
std::string DatabaseFilePath(std::string_view documentsFolder);
// The path with its last character replaced by "~".
std::string BackupPathOf(std::string_view databasePath);

// The whole database file: the seven head lines, then WPD and WPL of every
// waypoint, then the RTE sentences of every route.
std::string DatabaseFileText(const DatabaseContents& contents);
// A route saved on its own: its head lines, WPD and WPL of each of its
// waypoints in route order (missing names skipped, repeated ones repeated),
// then its RTE sentences. Empty when the route does not exist.
std::string RouteFileText(const NavigationDatabase& database, int routeIndex);
// Appends a generated sentence only if a reader can take it back: "$" first,
// CR LF last, no other line break, at most 81 characters. False otherwise.
bool AppendWritableSentence(std::string& out, std::string_view sentence);

// A failed file operation: the name of the call, errno and the path.
struct FileError {
  std::string operation;
  int error = 0;
  std::string context;
};

// The system-error report: "%s failed\n\nError:(%d)\n\n%s\nContext:%s" with
// the stop icon and the caption "Irreparable Error".
void ReportFileError(Prompter* prompter, const FileError& error);

// The path a chain of symbolic links ends at (relative links taken from
// their own folder); the path itself when it is no link.
std::string ResolveLinks(std::string path);

// "~" + 12 digits and letters + ".tmp": the temporary files of the saves.
bool IsTemporaryFileName(std::string_view name);
// Removes the saves' temporary files in `folder` that were last written
// longer ago than `olderThan`: a save writes its file without pause, so an
// old one was left by a save that died. Returns how many went.
size_t RemoveStaleTemporaryFiles(const std::string& folder, std::chrono::seconds olderThan);

// Under the database's folder lock, before a save: removes the stale
// temporary files beside the database and beside the file its link leads to.
inline constexpr std::chrono::seconds kStaleTemporaryAge{120};
void RemoveStaleSaveTemporaries(const std::string& databasePath);

// What tells whether a file was replaced or written since it was last seen.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file a path (or its links) names; nothing when it is not there.
std::optional<FileStamp> StampOf(const std::string& path);

// Replaces the file at `path` by `contents` so that whatever moment the
// process dies at, `path` holds either its old or its new content in full:
// the new content goes to a temporary file in the same folder and is synced;
// the old file is kept as `backupPath` (hard link, or a synced copy where
// links are not possible); then the temporary file is renamed over `path`
// and the folder is synced. An empty backupPath keeps no backup. When
// `path` is a symbolic link, the file it leads to is replaced and the link
// stays.
std::optional<FileError> ReplaceFileContents(const std::string& path, std::string_view contents,
                                             const std::string& backupPath);

// Replaces the file at `path` by what `fill` writes into a new temporary
// file beside it, whose path it is given; fill returns 0 or the errno of its
// failure. The temporary file is synced and renamed over `path`, then the
// folder is synced. On any failure `path` is untouched, the temporary file is
// gone and the error names `path`.
std::optional<FileError> ReplaceFileBy(const std::string& path,
                                       const std::function<int(const std::string&)>& fill);

// Reads a text file line by line, handing each line to onLine until it
// returns false or `stop` becomes true. Every line is handed on ending in
// CR LF, whether it ended in CR LF, LF alone or (the last) in nothing. Lines
// far longer than any sentence are skipped and counted in overlongLines.
std::optional<FileError> ReadFileLines(const std::string& path,
                                       const std::function<bool(std::string_view)>& onLine,
                                       const std::atomic<bool>* stop = nullptr,
                                       size_t* overlongLines = nullptr);

// A line of the database file that the database did not take and that held
// something: blank lines and the program's own "$POVR" head lines are no loss.
bool IsLostDatabaseLine(std::string_view line);

inline constexpr std::string_view kUnreadLinesText =
    "%1 lines of the navigation database '%2' could not be read and are left out. The file "
    "as it is now will be kept aside before the database is saved.";
inline constexpr std::string_view kKeptAsideText =
    "The navigation database with lines that could not be read has been kept as '%1'.";
inline constexpr std::string_view kDatabaseWarningCaption = "Warning";
inline constexpr std::string_view kDatabaseBusyText =
    "The navigation database '%1' is being changed by another program. Please try again.";

// Shows kUnreadLinesText for a load that left `count` lines out.
void ReportUnreadLines(Prompter* prompter, size_t count, const std::string& path);

// Keeps the database file as it is under the first free name of
// "NaviStor7-unread-lines.ovr", "NaviStor7-unread-lines-2.ovr", ... beside
// it (a hard link, or a synced copy), never over another file, and shows
// kKeptAsideText. Called before a save replaces a file whose load left lines
// out, so that what could not be read is never lost.
std::optional<FileError> KeepUnreadDatabaseAside(const std::string& path, Prompter* prompter);

// An exclusive advisory lock on the folder of a database file, held across
// each read-modify-write of it, so that two programs (the desktop program
// and the command line, or two commands) never lose each other's edits. The
// folder is locked rather than the file because a save renames a new file
// over the old one. Waits up to `wait` for the other holder.
class DatabaseFolderLock {
 public:
  explicit DatabaseFolderLock(const std::string& databasePath,
                              std::chrono::milliseconds wait = std::chrono::seconds(10));
  ~DatabaseFolderLock();
  DatabaseFolderLock(const DatabaseFolderLock&) = delete;
  DatabaseFolderLock& operator=(const DatabaseFolderLock&) = delete;
  bool IsHeld() const { return held_; }
  // Why the lock is not held: the errno of opening the folder, or EWOULDBLOCK
  // when another holder kept it for the whole wait.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  int error_ = 0;
};

// Loading and saving the database file on worker threads.
class NavigationDatabaseFile {
 public:
  enum class LineVerdict { kTaken, kNotTaken, kOutOfMemory };
  // Where each loaded line goes; the default hands it to the database with
  // the file path as its source. The application passes every line through
  // the Navigator instead, which also feeds the track engine. Lines not
  // taken that held something are counted (UnreadLines).
  using LineHandler = std::function<LineVerdict(std::string_view line)>;

  NavigationDatabaseFile(NavigationDatabase& database, Prompter* prompter);
  ~NavigationDatabaseFile();
  NavigationDatabaseFile(const NavigationDatabaseFile&) = delete;
  NavigationDatabaseFile& operator=(const NavigationDatabaseFile&) = delete;

  // Locks the database's folder until this object goes, for a caller that
  // reads, changes and saves the database in one go (the command line);
  // saves then use this lock. False after telling why when it is not had.
  bool HoldFolderLock(std::string_view documentsFolder);

  // Opens (creating it empty when missing) "NaviStor7.ovr" in the documents
  // folder and reads it on a worker thread. False when the file cannot be
  // opened (reported) or a load is already running.
  bool StartLoading(std::string_view documentsFolder, LineHandler handler = {});
  // Asks the loader to stop after the current line and waits for it.
  void StopLoading();
  void WaitForLoad();
  bool IsLoading() const { return loading_.load(); }
  // True once a load has read the whole file; a database read only in part
  // is never written back over the full file.
  bool IsLoadComplete() const { return loadComplete_.load(); }

  const std::string& Path() const { return path_; }
  // Lines of the last load that could not be read; the first save after
  // such a load keeps the old file aside.
  size_t UnreadLines() const { return unreadLines_.load(); }

  // "Save Changes Now" is offered while there are unsaved changes, the file
  // is known and neither the loader nor an earlier save is busy.
  bool CanSaveNow() const;
  bool StartSaveNow();
  // The save the program makes by itself soon after every change, so that a
  // crash loses nothing marked or imported: as Save Changes Now, but after a
  // failure it says nothing more and tries again only after a pause, until
  // a save succeeds.
  bool StartAutosave();
  static constexpr std::chrono::seconds kAutosaveRetryPause{30};
  void WaitForSave();
  bool IsSaving() const { return saving_.load(); }
  // At exit, after the workers: writes when there are unsaved changes.
  bool SaveAtExit();
  // Writes the database now on the calling thread; true on success. When
  // another program saved the file since this one read it, what it changed
  // is taken in first (NavigationDatabase::TakeChangesOfOthers).
  bool Save();

  // Save (NMEA): writes the single-route file and confirms it.
  bool ExportRoute(int routeIndex, const std::string& path);

 private:
  void Load(LineHandler handler);
  // Save with failures told to `reportTo` (null: not told).
  bool SaveReporting(Prompter* reportTo);
  // Reads the file another writer left and takes in its changes; false
  // (told to reportTo) when it cannot be read. Needs saveMutex_.
  bool TakeChangesFromFile(Prompter* reportTo);

  NavigationDatabase& database_;
  Prompter* prompter_;
  std::string path_;
  std::mutex saveMutex_;  // one writer of the file at a time
  std::thread loader_;
  std::thread saver_;
  std::atomic<bool> loading_{false};
  std::atomic<bool> loadComplete_{false};
  std::atomic<bool> stopLoading_{false};
  std::atomic<bool> saving_{false};
  std::atomic<size_t> unreadLines_{0};
  std::unique_ptr<DatabaseFolderLock> heldLock_;
  // Guarded by saveMutex_: the file as this program last read or wrote it.
  bool keptAside_ = false;
  std::optional<FileStamp> knownStamp_;
  DatabaseContents knownContents_;
  // Autosave's state, used by the thread that starts saves.
  bool autosaveFailed_ = false;
  std::chrono::steady_clock::time_point autosaveRetryAt_{};
  std::atomic<bool> lastSaveFailed_{false};
};

}  // namespace orv
