#include "app/recording_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "nmea/proprietary_lines.h"
#include "platform/prompter.h"
#include "platform/system_error.h"

namespace orv {
namespace {

// Indexed by tm_wday (0 = Sunday).
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fr",  "Sat"};

void AppendNumber(std::string& out, int value, int width) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<int>(result.ptr - digits);
  if (value >= 0 && length < width) out.append(static_cast<size_t>(width - length), '0');
  out.append(digits, result.ptr);
}

std::string WithPath(std::string_view pattern, std::string_view path) {
  std::string text(pattern);
  if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// A flush that the file cannot do (a special file) is no failure.
bool SyncFailed(int fd) {
  return fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS;
}

}  // namespace

std::string RecordingFileName(const std::tm& localTime) {
  std::string name;
  AppendNumber(name, localTime.tm_year + 1900, 2);
  for (const int part : {localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour,
                         localTime.tm_min, localTime.tm_sec}) {
    name += '_';
    AppendNumber(name, part, 2);
  }
  name += '_';
  if (localTime.tm_wday >= 0 && localTime.tm_wday < 7) name += kWeekdays[localTime.tm_wday];
  name += ".txt";
  return name;
}

Prompt RecordingWriteFailedPrompt(std::string_view path, int error) {
  std::string text(kRecordingWriteFailedText);
  // %2 first: a path may hold "%2", the system's words never hold "%1".
  if (const size_t at = text.find("%2"); at != std::string::npos) {
    std::string reason = SystemErrorMessage(error).value_or("");
    if (reason.empty()) {
      reason = "error ";
      AppendNumber(reason, error, 1);
    }
    text.replace(at, 2, reason);
  }
  return Prompt{WithPath(text, path), std::string(kWarningCaption), PromptIcon::kExclamation,
                PromptButtons::kOk, 0};
}

RecordingFile::~RecordingFile() {
  CloseDescriptor();
}

int RecordingFile::Create(const std::string& path) {
  CloseDescriptor();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  // A second recording in the same second appends to what is there.
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  fd_ = fd;
  path_ = path;
  length_ = status.st_size;
  movement_.store(0);
  writeError_.store(0);
  lastSync_ = std::chrono::steady_clock::now();
  return 0;
}

bool RecordingFile::WriteHead(std::string_view sourceName) {
  if (!Write(ProductLine(), false) || !Write(MakerLine(), false)) return false;
  // A source name too long for the line leaves the line out.
  if (const std::optional<std::string> line = SourceLine(sourceName)) return Write(*line, false);
  return true;
}

void RecordingFile::NoteFailure(int error) {
  int none = 0;
  writeError_.compare_exchange_strong(none, error);
}

bool RecordingFile::Write(std::string_view text, bool movement) {
  if (fd_ < 0 || writeError_.load() != 0) return false;
  if (text.empty()) return true;
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = write(fd_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing and names no error is a full disk too.
    const int error = written < 0 ? errno : ENOSPC;
    // The part that went in is cut off again, so the file ends with the
    // last whole text and no later write can be glued onto a cut one.
    if (rest.size() != text.size()) {
      while (ftruncate(fd_, length_) != 0 && errno == EINTR) {
      }
    }
    NoteFailure(error);
    return false;
  }
  length_ += static_cast<off_t>(text.size());
  if (movement) movement_.store(1);
  const auto now = std::chrono::steady_clock::now();
  if (now - lastSync_ >= kSyncInterval) {
    lastSync_ = now;
    // What the kernel could not store is lost, whatever the writes said.
    if (SyncFailed(fd_)) {
      NoteFailure(errno);
      return false;
    }
  }
  return true;
}

bool RecordingFile::CloseDescriptor() {
  if (fd_ < 0) return true;
  int error = SyncFailed(fd_) ? errno : 0;
  // Linux closes the descriptor even when close reports an error.
  if (close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  if (error == 0) return true;
  NoteFailure(error);
  return false;
}

void RecordingFile::Discard() {
  if (fd_ < 0) return;
  CloseDescriptor();
  unlink(path_.c_str());
  path_.clear();
}

std::string RecordingFile::Close(Prompter& prompter) {
  if (fd_ < 0) return {};
  const bool failedBefore = WriteError() != 0;
  // A failure during the recording has been told by the recorder; one the
  // last flush finds is told here, before the file is decided on.
  if (!CloseDescriptor() && !failedBefore) {
    prompter.Ask(RecordingWriteFailedPrompt(path_, WriteError()));
  }
  std::string path = std::move(path_);
  path_.clear();
  if (!HasMovement()) {
    unlink(path.c_str());
    prompter.Ask(Prompt{std::string(kNoMovementText), kIrreparableErrorCaption, PromptIcon::kStop,
                        PromptButtons::kOk, 0});
    return {};
  }
  const PromptAnswer answer =
      prompter.Ask(Prompt{WithPath(kKeepTrackQuestion, path), std::string(kQuestionCaption),
                          PromptIcon::kQuestion, PromptButtons::kYesNo, 0});
  if (answer == PromptAnswer::kYes) return path;
  unlink(path.c_str());
  return {};
}

}  // namespace orv
