#pragma once

#include <string>
#include <string_view>

#include "exchange/kml_track_writer.h"

namespace orv {

class Prompter;
class Track;

// The choices of the save dialog's filter, in its order.
enum class TrackSaveFormat { kKmz = 1, kKml = 2, kGpx = 3 };

inline constexpr std::string_view kSaveDialogTitle = "Save Orvelle as";
inline constexpr std::string_view kSaveDialogFilter =
    "Google Earth (*.kmz)|*.kmz|Google Earth (*.kml)|*.kml|GPS Exchange (*.gpx)|*.gpx||";
inline constexpr std::string_view kSaveConfirmationText =
    "The file '%1' was successfully saved. Please! Use the File Explorer to copy or move the "
    "file.";
inline constexpr std::string_view kSaveConfirmationCaption = "Orvelle Recorder 7 Beta";
inline constexpr std::string_view kKmlWriteFailedText = "The track could not be written to '%1'";

// .kmz (any case) is an archive, .gpx (any case) a GPX document, everything
// else a plain KML document.
TrackSaveFormat SaveFormatOfPath(std::string_view path);

// The proposed name of the save dialog: the track file's name without its
// folder and its last extension.
std::string ProposedSaveName(std::string_view trackFilePath);

enum class TrackSaveOutcome {
  kSaved,
  kFileFailed,     // the document could not be written
  kWriterFailed,   // the document could not be built (a NaN speed)
  kArchiveFailed,  // the archive could not be created, filled or closed
};

// The save after the dialog: the document is built in memory (a KML one
// named after the file; a KMZ archive's single entry "doc.kml" named
// "<name>.kml"), written to a temporary file beside `path` and renamed over
// it once complete and synced, so a failure leaves an existing file intact
// and nothing behind. A file or archive failure is reported as a system
// error naming the system's reason, a writer failure with kKmlWriteFailedText.
// On success the confirmation is shown when `confirm` is set. kGpx writes the
// track alone as SaveGpx (exchange/gpx_writer.h) does; `options` do not apply.
TrackSaveOutcome SaveTrackAs(const Track& track, const std::string& path, TrackSaveFormat format,
                             const KmlTrackOptions& options, Prompter& prompter,
                             bool confirm = true);

}  // namespace orv
