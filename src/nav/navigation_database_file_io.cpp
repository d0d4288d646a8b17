/*
 * Writes a file by putting the new text in a synced temporary file beside it, renaming that over
 * the old file and then syncing the folder. Before the rename, a backup can be swapped in the same
 * way. Reading works in blocks, and each line goes to a callback with its line ending set to CR
 * LF. The temporary names follow one pattern, so leftovers from runs that died can be found by
 * name and age and removed. An exclusive flock on the database's folder lets callers keep their
 * work on it apart.
 */
#include "nav/navigation_database_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "nav/navigation_database_file_internal.h"
#include "nmea/number_text.h"
#include "platform/prompter.h"

// The file system side of the database file: replacing a file whole,
// reading it line by line, keeping an unreadable one aside, the folder lock
// and the report of a failed call.

namespace orv {

using navigation_database_file_internal::ErrorOf;
using navigation_database_file_internal::InsertPath;
using navigation_database_file_internal::ShowWarning;

namespace {

// Lines are handed on whole up to this length and left to the sentence
// framing test; anything longer cannot be a sentence and is skipped.
constexpr size_t kLongestReadLine = 256;
// Bytes asked of each read(). A line may straddle two blocks, so its first part waits in `line`
// until the rest arrives.
constexpr size_t kReadBlockSize = 64 * 1024;

// "~" + 12 digits and letters + ".tmp", in the folder of the file it stands in for.
std::string TemporaryPathBeside(const std::string& path) {
  // The 12 characters are drawn from these 62, so every name made here passes IsTemporaryFileName.
  static constexpr std::string_view kCharacters =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Each thread has its own generator, seeded once, so saves on different threads need no lock
  // around it.
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kCharacters.size() - 1);
  std::string temporary = FolderOf(path);
  if (temporary.back() != '/') temporary.push_back('/');
  temporary.push_back('~');
  for (int i = 0; i < 12; ++i) temporary.push_back(kCharacters[pick(generator)]);
  temporary.append(".tmp");
  return temporary;
}

// Loops because write() may take only part of the data. EINTR is retried, and any other failure is
// reported against `path`.
std::optional<FileError> WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return ErrorOf("WriteFile", path);
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return std::nullopt;
}

// Creates a new temporary file beside `target` holding `data`, synced to
// the disk, and names it in `created`. A name left behind by an earlier run
// that died is skipped, not overwritten.
std::optional<FileError> WriteTemporaryFile(const std::string& target, std::string_view data,
                                            std::string& created) {
  constexpr int kNameAttempts = 100;
  FileDescriptor fd;
  // Tries up to 100 fresh names as long as open fails with EEXIST. Any other error stops the loop
  // at once and is reported with the last name tried.
  for (int attempt = 0; attempt < kNameAttempts && !fd.IsOpen(); ++attempt) {
    created = TemporaryPathBeside(target);
    fd.Reset(::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.IsOpen() && errno != EEXIST) break;
  }
  if (!fd.IsOpen()) return ErrorOf("CreateFile", created);
  std::optional<FileError> error = WriteAll(fd.Get(), data, created);
  // The data reaches the disk before the caller renames the file into place, so the rename never
  // exposes contents that are still only cached.
  if (!error && ::fsync(fd.Get()) != 0) error = ErrorOf("FlushFileBuffers", created);
  if (!error && fd.Close() != 0) error = ErrorOf("CloseHandle", created);
  // On a failure after creation the partial file is removed, so no temporary file is left behind.
  if (error) ::unlink(created.c_str());
  return error;
}

// Hands on a line with the CR LF its sentence needs: files edited or copied
// with Unix tools end their lines in LF alone, or the last one in nothing.
bool HandOn(std::string& line, const std::function<bool(std::string_view)>& onLine) {
  // "ABC\r\n", "ABC\n" and "ABC" all become "ABC\r\n"; a lone trailing CR, as in "ABC\r", is
  // replaced the same way.
  if (line.ends_with('\n')) line.pop_back();
  if (line.ends_with('\r')) line.pop_back();
  line.append("\r\n");
  return onLine(line);
}

// Returns an error only when read() fails. A stop request or onLine returning false ends the
// reading early, with no error.
std::optional<FileError> ReadLinesFrom(int fd, const std::string& path,
                                       const std::function<bool(std::string_view)>& onLine,
                                       const std::atomic<bool>* stop, size_t* overlongLines) {
  std::vector<char> block(kReadBlockSize);
  std::string line;
  bool lineTooLong = false;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return ErrorOf("ReadFile", path);
    }
    if (got == 0) break;
    std::string_view rest(block.data(), static_cast<size_t>(got));
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string_view piece =
          rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
      rest.remove_prefix(piece.size());
      if (!lineTooLong) {
        line.append(piece);
        // Example: pieces of 200 and then 100 bytes make 300 > 256, so the line is dropped and the
        // rest of it, up to its LF, is skipped.
        if (line.size() > kLongestReadLine) {
          lineTooLong = true;
          line.clear();
        }
      }
      if (end == std::string_view::npos) continue;
      if (!lineTooLong) {
        // The stop flag is checked before each line is handed on, so a stop takes effect between
        // lines.
        if (stop != nullptr && stop->load()) return std::nullopt;
        if (!HandOn(line, onLine)) return std::nullopt;
      } else if (overlongLines != nullptr) {
        // An overlong line is counted once, at its LF, however many blocks it spans.
        ++*overlongLines;
      }
      line.clear();
      lineTooLong = false;
    }
  }
  if (stop != nullptr && stop->load()) return std::nullopt;
  // At the end of the file, a last line with no LF is still counted if it is overlong, or handed
  // on if it is not.
  if (lineTooLong && overlongLines != nullptr) ++*overlongLines;
  if (!line.empty() && !lineTooLong) HandOn(line, onLine);
  return std::nullopt;
}

}  // namespace

// %1 takes the count and %2 the path.
void ReportUnreadLines(Prompter* prompter, size_t count, const std::string& path) {
  std::string text = InsertPath(kUnreadLinesText, std::to_string(count));
  const size_t at = text.find("%2");
  if (at != std::string::npos) text.replace(at, 2, path);
  ShowWarning(prompter, std::move(text));
}

// If KeepFileAside fails, the user is told nothing and the failure comes back labelled CreateFile.
// Only on success does the warning name the kept file.
std::optional<FileError> KeepUnreadDatabaseAside(const std::string& path, Prompter* prompter) {
  std::string kept;
  if (const std::optional<FileFailure> failure =
          KeepFileAside(ResolveLinks(path), path, "-unread-lines", kept)) {
    return ErrorOf("CreateFile", failure->path, failure->error);
  }
  ShowWarning(prompter, InsertPath(kKeptAsideText, kept));
  return std::nullopt;
}

// Locks the folder rather than the file, because saving replaces the file by rename. Non-blocking
// attempts repeat every 20 ms until `wait` has passed. On failure held_ stays false and error_
// keeps the last errno.
DatabaseFolderLock::DatabaseFolderLock(const std::string& databasePath,
                                       std::chrono::milliseconds wait) {
  fd_ = ::open(FolderOf(databasePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    // EWOULDBLOCK means someone else holds the lock, and EINTR is retried too. Any other error
    // gives up without waiting.
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error_ = errno;
}

DatabaseFolderLock::~DatabaseFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

// The message is the operation followed by " failed", the errno in parentheses, the system's text
// for it and the context if there is one. An error of 0 shows nothing.
void ReportFileError(Prompter* prompter, const FileError& error) {
  if (prompter == nullptr || error.error == 0) return;
  char buffer[256];
  // GNU strerror_r: returns the message, which may or may not be in buffer.
  const char* systemText = ::strerror_r(error.error, buffer, sizeof buffer);
  std::string text = error.operation;
  text.append(" failed\n\nError:(");
  AppendInteger(text, error.error);
  text.append(")\n\n");
  text.append(systemText != nullptr ? systemText : "");
  if (!error.context.empty()) {
    text.append("\nContext:");
    text.append(error.context);
  }
  Prompt prompt;
  prompt.text = std::move(text);
  prompt.caption = kIrreparableErrorCaption;
  prompt.icon = PromptIcon::kStop;
  prompt.buttons = PromptButtons::kOk;
  prompter->Ask(prompt);
}

std::string ResolveLinks(std::string path) {
  LinkTarget target;
  // A loop of links is left to the call that uses the path, which reports it.
  if (FollowLinks(path, target)) return path;
  return target.path;
}

// Example: "~a1B2c3D4e5F6.tmp" is 1 + 12 + 4 = 17 characters and matches; "~a1B2.tmp" does not,
// and neither does a name with '_' among its twelve characters.
bool IsTemporaryFileName(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  constexpr size_t kRandomLength = 12;
  if (name.size() != 1 + kRandomLength + kSuffix.size()) return false;
  if (name.front() != '~' || !name.ends_with(kSuffix)) return false;
  for (size_t i = 1; i <= kRandomLength; ++i) {
    const char c = name[i];
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

// Returns how many files were removed, or 0 when the folder cannot be opened.
size_t RemoveStaleTemporaryFiles(const std::string& folder, std::chrono::seconds olderThan) {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return 0;
  // Example: with olderThan at 3600 s, a file modified two hours ago is at or past the cutoff and
  // is removed, while one modified ten minutes ago stays.
  const std::time_t cutoff = std::time(nullptr) - olderThan.count();
  size_t removed = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (!IsTemporaryFileName(entry->d_name)) continue;
    struct stat info {};
    // The link is not followed, so a link that carries such a name fails S_ISREG and stays, and
    // its target is never touched.
    if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_mtime > cutoff) continue;
    if (::unlinkat(::dirfd(directory), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(directory);
  return removed;
}

// Saving through a link writes temporaries in the target's folder, so both folders are swept.
void RemoveStaleSaveTemporaries(const std::string& databasePath) {
  const std::string folder = FolderOf(databasePath);
  RemoveStaleTemporaryFiles(folder, kStaleTemporaryAge);
  const std::string targetFolder = FolderOf(ResolveLinks(databasePath));
  if (targetFolder != folder) RemoveStaleTemporaryFiles(targetFolder, kStaleTemporaryAge);
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modifiedSeconds = info.st_mtim.tv_sec;
  stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
  return stamp;
}

// Order: new text to a synced temporary, then the backup, then the rename over the target, then a
// sync of the folder. If the backup fails, the temporary is removed and the target is left as it
// was.
std::optional<FileError> ReplaceFileContents(const std::string& linkOrPath,
                                             std::string_view contents,
                                             const std::string& backupPath) {
  // A link (into a synced folder, say) stays a link: its target is replaced,
  // in the target's own folder so that the rename stays on one file system.
  const std::string path = ResolveLinks(linkOrPath);
  std::string temporary;
  if (auto error = WriteTemporaryFile(path, contents, temporary)) return error;

  // The backup is swapped in by rename as well, so it too is always whole.
  struct stat current {};
  // No backup is made when none is asked for or the target does not exist yet.
  if (!backupPath.empty() && ::stat(path.c_str(), &current) == 0) {
    std::string backupTemporary;
    std::optional<FileError> error;
    bool linked = false;
    // A hard link makes a backup of the current file without copying it; as in WriteTemporaryFile,
    // a new name is tried only on EEXIST.
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      backupTemporary = TemporaryPathBeside(backupPath);
      linked = ::link(path.c_str(), backupTemporary.c_str()) == 0;
      if (!linked && errno != EEXIST) break;
    }
    if (!linked) {
      // No hard links here (some shared or removable file systems): copy.
      std::string old;
      if (const auto failure = ReadFileContents(path, old)) {
        error = ErrorOf("ReadFile", failure->path, failure->error);
      }
      if (!error) error = WriteTemporaryFile(backupPath, old, backupTemporary);
    }
    if (!error && ::rename(backupTemporary.c_str(), backupPath.c_str()) != 0) {
      error = ErrorOf("MoveFile", backupTemporary);
      ::unlink(backupTemporary.c_str());
    }
    if (error) {
      ::unlink(temporary.c_str());
      return error;
    }
  }

  // A rename within one folder replaces the target in one step, so readers see either the old file
  // or the new one.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    FileError error = ErrorOf("MoveFile", temporary);
    ::unlink(temporary.c_str());
    return error;
  }
  const std::string folder = FolderOf(path);
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd.IsOpen() || ::fsync(folderFd.Get()) != 0) {
    return ErrorOf("FlushFileBuffers", folder);
  }
  return std::nullopt;
}

// Like ReplaceFileContents but with no backup. `fill` writes the temporary file by its path and
// returns 0 or an errno value.
std::optional<FileError> ReplaceFileBy(const std::string& linkOrPath,
                                       const std::function<int(const std::string&)>& fill) {
  const std::string path = ResolveLinks(linkOrPath);
  std::string temporary;
  // An empty temporary file is made first to claim a unique name for `fill`.
  if (auto error = WriteTemporaryFile(path, {}, temporary)) return error;
  const auto fail = [&](std::string_view operation, int error) {
    ::unlink(temporary.c_str());
    return std::optional<FileError>(ErrorOf(operation, path, error));
  };
  if (const int error = fill(temporary); error != 0) return fail("WriteFile", error);
  FileDescriptor fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return fail("CreateFile", errno);
  if (::fsync(fd.Get()) != 0 || fd.Close() != 0) return fail("FlushFileBuffers", errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("MoveFile", errno);
  const std::string folder = FolderOf(path);
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd.IsOpen() || ::fsync(folderFd.Get()) != 0) {
    return ErrorOf("FlushFileBuffers", folder);
  }
  return std::nullopt;
}

std::optional<FileError> ReadFileLines(const std::string& path,
                                       const std::function<bool(std::string_view)>& onLine,
                                       const std::atomic<bool>* stop, size_t* overlongLines) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return ErrorOf("CreateFile", path);
  return ReadLinesFrom(fd.Get(), path, onLine, stop, overlongLines);
}

}  // namespace orv
