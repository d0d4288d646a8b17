#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/recording_file.h"

namespace orv {

class Navigator;
class Prompter;
class Track;

inline constexpr std::string_view kRecordingTrackName = "Track Recording";
inline constexpr std::string_view kDocumentsFolderFailedText =
    "SHGetSpecialFolderPath failed at %1";
inline constexpr std::string_view kDocumentsFolderName = "CSIDL_PERSONAL";
inline constexpr std::string_view kRecordingFileOpenFailedText = "%1 file open failed";

// What a source does with the receiver's sentences while it records: each
// complete line is offered to the navigation database first, written to the
// track file when the database does not take it, and then given to the live
// Recording track. The receiving thread is the only caller of HandleLine.
//
// When the track file cannot be written (a full disk), the file keeps the
// whole lines written until then and takes nothing more; the user is warned
// once (RecordingWriteFailedPrompt), and the live track goes on, so a route
// being followed is still guided. The points the file holds stay known.
class TrackRecorder {
 public:
  using FolderFinder = std::function<std::optional<std::string>()>;
  using LocalClock = std::function<std::tm()>;
  // Shows the write failure warning. Called on the receiving thread.
  using WarningPoster = std::function<void(Prompt)>;

  TrackRecorder(Navigator& navigator, Prompter& prompter);
  TrackRecorder(const TrackRecorder&) = delete;
  TrackRecorder& operator=(const TrackRecorder&) = delete;

  // Where recordings go; the user's documents folder unless set.
  void SetFolderFinder(FolderFinder finder) { folderFinder_ = std::move(finder); }
  // The local time that names the file; the system clock unless set.
  void SetLocalClock(LocalClock clock) { localClock_ = std::move(clock); }
  // The track the receiver's lines build: the navigator's Recording track
  // unless set. A seam for tests that need a track whose store fails.
  void SetLiveTrack(Track& track) { liveTrack_ = &track; }
  // How the write failure warning reaches the user. Unset, the prompter is
  // asked on the receiving thread, which waits for the answer meanwhile; a
  // window posts it to its own thread instead, so that the live track goes
  // on while the message is up.
  void SetWarningPoster(WarningPoster poster) { warningPoster_ = std::move(poster); }

  // Creates the track file in the folder and makes it the Recording track's
  // file. False after the failure has been shown; nothing is recording then.
  bool Begin();
  bool IsRecording() const { return file_.IsOpen(); }
  const std::string& Path() const { return file_.Path(); }
  bool HasMovement() const { return file_.HasMovement(); }

  // The head lines, once, when the receiving thread starts.
  void WriteHead(std::string_view sourceName);
  // One complete line from the receiver. Without a file only the Recording
  // track sees it. False when the track ran out of memory: "Out of memory"
  // has been shown and the receiving thread must end.
  bool HandleLine(std::string_view line, std::string_view sourceName);

  // Writes text to the track file while one is open; a failure is warned
  // about as one of HandleLine's.
  void WriteToFile(std::string_view text, bool movement);

  // 0 while the track file has taken every line; else the errno of the
  // failed write (or flush). Any thread may ask; kept after End until the
  // next Begin.
  int WriteError() const { return file_.WriteError(); }
  // The live track's points when a write failed: the points the file holds.
  // Nothing while the file takes every line. Read after the receiving thread
  // has ended.
  std::optional<int32_t> PointsWhenWritingStopped() const;

  // Closes the file with the keep question (RecordingFile::Close); returns
  // the kept path or empty.
  std::string End();
  // Deletes the file silently, for a start that failed after Begin.
  void Discard() { file_.Discard(); }

  // After a recording: the live track is emptied and takes the program's
  // title again.
  void ResetRecordingTrack();

 private:
  void ShowError(std::string text);
  // After a write that did not go in: on the file's first failure notes the
  // live track's points and warns.
  void WarnOfWriteFailure();

  Navigator& navigator_;
  Prompter& prompter_;
  FolderFinder folderFinder_;
  LocalClock localClock_;
  Track* liveTrack_;
  WarningPoster warningPoster_;
  RecordingFile file_;
  std::atomic<int32_t> pointsWhenWritingStopped_{-1};
};

}  // namespace orv
