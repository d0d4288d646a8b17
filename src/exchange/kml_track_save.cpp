/*
 * Picks a save format from a file name's extension, proposes a name for the save dialog and saves
 * a track. GPX goes straight to SaveGpx, while KML and KMZ documents are first built whole in
 * memory by KmlTrackWriter and then handed to ReplaceFileBy, which writes them as plain bytes or
 * packs them into an archive with WriteKmzArchive. Each failure is reported through the prompter
 * and mapped to a TrackSaveOutcome, and the confirmation is shown only after a successful write.
 */
#include "exchange/kml_track_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "exchange/gpx_writer.h"
#include "exchange/kmz_archive.h"
#include "nav/navigation_database_file.h"
#include "platform/prompter.h"

namespace orv {
namespace {

// Only the first "%1" is replaced, and a pattern without one comes back unchanged:
// kKmlWriteFailedText with "/a/b.kml" gives "The track could not be written to '/a/b.kml'".
std::string Insert(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Returns the part after the last '/', or the whole path when there is none: "/a/b.kml" gives
// "b.kml", and "dir/" gives "".
std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Writes all of content to the file at path; 0 or the errno of the failure.
int WriteWholeFile(const std::string& path, std::string_view content) {
  // Without O_CREAT, this opens only a file that already exists, and O_TRUNC empties it first.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return errno;
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    // An interrupted write is retried, and a write of zero bytes counts as EIO so the loop cannot
    // spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return error;
    }
    // A partial write only shortens the rest, and the loop goes on with the bytes that remain.
    content.remove_prefix(static_cast<size_t>(n));
  }
  // A failing close is reported as a failure too.
  return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace

TrackSaveFormat SaveFormatOfPath(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  // The extension is taken from the file name alone, so "/a.b/track" has none and saves as KML.
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return TrackSaveFormat::kKml;
  std::string extension(name.substr(dot + 1));
  // This is an ASCII upper-casing, so "Track.Kmz" is saved as KMZ.
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (extension == "KMZ") return TrackSaveFormat::kKmz;
  return extension == "GPX" ? TrackSaveFormat::kGpx : TrackSaveFormat::kKml;
}

std::string ProposedSaveName(std::string_view trackFilePath) {
  std::string_view name = FileNameOf(trackFilePath);
  const size_t dot = name.find_last_of('.');
  // Only the last extension is dropped: "a.b.kml" gives "a.b", and ".kml" gives "".
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

TrackSaveOutcome SaveTrackAs(const Track& track, const std::string& path, TrackSaveFormat format,
                             const KmlTrackOptions& options, Prompter& prompter, bool confirm) {
  if (format == TrackSaveFormat::kGpx) return SaveGpx(path, {.track = &track}, prompter, confirm);
  // An archive's document is named as if it had been written beside it as
  // "<name>.kml" and packed from there.
  const std::string documentName = format == TrackSaveFormat::kKml
                                       ? std::string(FileNameOf(path))
                                       : ProposedSaveName(path) + ".kml";
  const std::optional<std::string> document =
      KmlTrackWriter(options).BuildDocument(track, documentName);
  if (!document) {
    prompter.Ask({Insert(kKmlWriteFailedText, path), kIrreparableErrorCaption, PromptIcon::kStop,
                  PromptButtons::kOk, 0});
    return TrackSaveOutcome::kWriterFailed;
  }
  // Written beside the old file and renamed over it only when whole, so a
  // full disk or a failed archive leaves the old file as it was.
  const std::optional<FileError> error = ReplaceFileBy(path, [&](const std::string& temporary) {
    if (format == TrackSaveFormat::kKml) return WriteWholeFile(temporary, *document);
    // errno is cleared first, so a failed archive that sets no errno is reported as EIO rather
    // than with a stale reason.
    errno = 0;
    if (WriteKmzArchive(temporary, *document)) return 0;
    return errno != 0 ? errno : EIO;
  });
  if (error) {
    ReportFileError(&prompter, *error);
    return format == TrackSaveFormat::kKml ? TrackSaveOutcome::kFileFailed
                                           : TrackSaveOutcome::kArchiveFailed;
  }
  if (confirm) {
    prompter.Ask({Insert(kSaveConfirmationText, path), std::string(kSaveConfirmationCaption),
                  PromptIcon::kInformation, PromptButtons::kOk, 0});
  }
  return TrackSaveOutcome::kSaved;
}

}  // namespace orv
