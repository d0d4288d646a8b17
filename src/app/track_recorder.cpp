/*
 * Connects a receiver's sentences to a recording track file and to a live track. Begin has to
 * succeed first: it finds the folder, names the file from the local time, creates it, and points
 * the live track at it. Each later HandleLine offers the line to the navigator, writes it to the
 * file when the navigator returns 0, and always passes it to the live track. The first failed
 * write saves the live track's point count in an atomic whose -1 means no failure yet. End closes
 * the file through the prompter.
 */
#include "app/track_recorder.h"

#include "app/navigator.h"
#include "app/track.h"
#include "platform/documents_folder.h"
#include "platform/prompter.h"

namespace orv {
namespace {

// Only the first "%1" is replaced, and a pattern without one comes back unchanged: "%1 file open
// failed" with "/d/t.txt" gives "/d/t.txt file open failed".
std::string WithInsertion(std::string_view pattern, std::string_view insertion) {
  std::string text(pattern);
  if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, insertion);
  return text;
}

// localtime_r fills the caller's struct, so it never depends on a shared static result; the struct
// starts zeroed.
std::tm SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

TrackRecorder::TrackRecorder(Navigator& navigator, Prompter& prompter)
    : navigator_(navigator),
      prompter_(prompter),
      folderFinder_([] { return FindDocumentsFolder(); }),
      localClock_(SystemLocalTime),
      liveTrack_(&navigator.Recording()) {}

void TrackRecorder::ShowError(std::string text) {
  prompter_.Ask(
      Prompt{std::move(text), kIrreparableErrorCaption, PromptIcon::kStop, PromptButtons::kOk, 0});
}

bool TrackRecorder::Begin() {
  const std::optional<std::string> folder = folderFinder_();
  if (!folder) {
    ShowError(WithInsertion(kDocumentsFolderFailedText, kDocumentsFolderName));
    return false;
  }
  const std::string path = JoinPath(*folder, RecordingFileName(localClock_()));
  if (file_.Create(path) != 0) {
    ShowError(WithInsertion(kRecordingFileOpenFailedText, path));
    return false;
  }
  // Resetting to -1 lets a new recording warn again after a failure in the previous one.
  pointsWhenWritingStopped_.store(-1);
  liveTrack_->SetFilePath(path);
  liveTrack_->SetName(kRecordingTrackName);
  return true;
}

void TrackRecorder::WarnOfWriteFailure() {
  // Once: the first failure ends the writing.
  if (file_.WriteError() == 0 || pointsWhenWritingStopped_.load() >= 0) return;
  // The line that failed has not reached the live track yet.
  pointsWhenWritingStopped_.store(liveTrack_->PointCount());
  Prompt warning = RecordingWriteFailedPrompt(file_.Path(), file_.WriteError());
  if (warningPoster_) {
    warningPoster_(std::move(warning));
  } else {
    prompter_.Ask(warning);
  }
}

void TrackRecorder::WriteToFile(std::string_view text, bool movement) {
  if (!file_.Write(text, movement)) WarnOfWriteFailure();
}

std::optional<int32_t> TrackRecorder::PointsWhenWritingStopped() const {
  const int32_t points = pointsWhenWritingStopped_.load();
  // A negative value is the "no failure yet" mark, so nothing is returned for it.
  if (points < 0) return std::nullopt;
  return points;
}

void TrackRecorder::WriteHead(std::string_view sourceName) {
  if (!file_.WriteHead(sourceName)) WarnOfWriteFailure();
}

bool TrackRecorder::HandleLine(std::string_view line, std::string_view sourceName) {
  int outOfMemory = 0;
  if (file_.IsOpen()) {
    // outOfMemory is shared by both calls, so a report from either of them ends the receiving
    // thread.
    if (navigator_.ProcessSentence(Navigator::kNavigationId, line, outOfMemory, sourceName) == 0) {
      WriteToFile(line, true);
    }
  }
  // The live track sees every line, even with no file open or when the navigator returned
  // non-zero.
  liveTrack_->ProcessSentence(line, outOfMemory);
  if (outOfMemory != 0) {
    ShowError(std::string(kOutOfMemoryText));
    return false;
  }
  return true;
}

std::string TrackRecorder::End() {
  return file_.Close(prompter_);
}

void TrackRecorder::ResetRecordingTrack() {
  liveTrack_->Clear();
  liveTrack_->SetName(kProgramTitle);
  liveTrack_->SetFilePath({});
}

}  // namespace orv
