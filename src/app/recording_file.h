#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/prompter.h"

namespace orv {

inline constexpr std::string_view kNoMovementText =
    "No movement sentences have been recorded from receiver";
inline constexpr std::string_view kKeepTrackQuestion =
    "Do You want to save the currently-recorded Track '%1'";
inline constexpr std::string_view kQuestionCaption = "Question";
// %1 the track file, %2 the system's text for the error.
inline constexpr std::string_view kRecordingWriteFailedText =
    "The track file %1 could not be written: %2\n"
    "It keeps the sentences recorded until then; nothing more is written to it.";
inline constexpr std::string_view kWarningCaption = "Warning";

// "2010_02_21_13_35_06_Sun.txt" for the given local time; Friday is "Fr".
std::string RecordingFileName(const std::tm& localTime);

// The warning that a track file could not be written (a full disk, a file
// size limit, an I/O error): kRecordingWriteFailedText with the path and the
// system's text for `error`.
Prompt RecordingWriteFailedPrompt(std::string_view path, int error);

// The track file a recording writes: the receiver's sentences as received.
// Each write goes to the kernel at once, and the data is flushed to the
// disk every few seconds, so a crash of the program loses nothing that was
// written and a crash of the machine at most the last seconds.
//
// The first write that fails (a full disk, EFBIG past a file size limit, an
// I/O error, also a failed flush) ends the writing: what the failed write
// put of its text is cut off again, so the file ends with the last whole
// text written, and nothing is written after it, even when space comes back.
// WriteError() tells the failure; saying so to the user is the caller's.
class RecordingFile {
 public:
  // How long written data may wait before it is flushed to the disk.
  static constexpr std::chrono::seconds kSyncInterval{2};

  RecordingFile() = default;
  // Closes the file without asking; it stays on disk.
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Opens the file for writing, created when missing and not truncated (a
  // second recording in the same second appends), other writers refused.
  // Returns 0 or the errno of the failure.
  int Create(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // The three head lines: product, maker, and the source's name. False as
  // Write is.
  bool WriteHead(std::string_view sourceName);
  // Writes the text (whole sentences) when the file is open and the text is
  // not empty; `movement` marks a receiver sentence. True when the text is in
  // the file (or empty); false when the file is closed, when this write
  // failed, or when an earlier one did: then nothing is written.
  bool Write(std::string_view text, bool movement);
  // A receiver sentence is in the file.
  bool HasMovement() const { return movement_.load() != 0; }
  // 0 while every write went through; else the errno of the first failure.
  // Kept after Close until the next Create. Any thread may ask.
  int WriteError() const { return writeError_.load(); }

  // Closes the file. When its last flush fails now, the write failure
  // warning is shown first. Without movement it is deleted with the "No
  // movement" message; otherwise the user is asked whether to keep it, and
  // a No deletes it. Returns the kept path, or empty.
  std::string Close(Prompter& prompter);
  // Closes and deletes the file without a word, for a start that failed.
  void Discard();

 private:
  // Flushes and closes; false when the flush or the close failed (noted as
  // the write error unless there was one).
  bool CloseDescriptor();
  // Notes the first failure; later ones change nothing.
  void NoteFailure(int error);

  int fd_ = -1;
  std::string path_;
  // The length of the file up to the end of the last text written whole.
  off_t length_ = 0;
  std::atomic<int> movement_{0};
  std::atomic<int> writeError_{0};
  std::chrono::steady_clock::time_point lastSync_{};
};

}  // namespace orv
