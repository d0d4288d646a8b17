// What the KML and the GPX imports share: the document read from its file, the names made
// from the file's name, and the Recorded track replaced by the imported points.
#include "exchange/import_shared.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <new>
#include <random>

#include "app/navigator.h"
#include "app/track_file_reader.h"
#include "exchange/document_text_decoder.h"
#include "exchange/kmz_archive.h"
#include "nav/item_name.h"
#include "nav/utf8_text.h"
#include "platform/prompter.h"

namespace orv {

namespace {

std::string_view NameBeforeFirstDot(std::string_view fileName) {
  return fileName.substr(0, fileName.find('.'));
}

std::string RandomLetters(size_t count) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  std::string text;
  for (size_t i = 0; i < count; ++i) text.push_back(kLetters[pick(generator)]);
  return text;
}

// A coordinate as a position sentence carries it: minutes to four decimals.
double RawAsWritten(double raw) {
  const double scaled = raw * 1e4;
  const double fraction = scaled - std::floor(scaled);
  // Away from a rounding tie the scaled value rounds the same way the
  // decimal text would; near one, the text itself decides.
  if (std::fabs(fraction - 0.5) > 1e-6 && std::isfinite(scaled)) {
    return LatLong::CarryRoundedMinutes(std::round(scaled) / 1e4);
  }
  char text[400];
  const auto written =
      std::to_chars(text, text + sizeof text, raw, std::chars_format::fixed, 4).ptr;
  double value = 0.0;
  std::from_chars(text, written, value);
  return LatLong::CarryRoundedMinutes(value);
}

}  // namespace

TrackPoint ImportedLinePoint(const LatLong& position, int64_t secondsSinceEpoch) {
  // What a plain GPS fix of twelve satellites yields when the point is
  // played in as a GGA and an RMC sentence of its second.
  TrackPoint point;
  LatLong written;
  written.SetLatitude(RawAsWritten(position.LatitudeRaw()), position.LatitudeHemisphere());
  written.SetLongitude(RawAsWritten(position.LongitudeRaw()), position.LongitudeHemisphere());
  point.SetPosition(written);
  point.AssignFixTime(FixTime::FromSecondsSinceEpoch(secondsSinceEpoch));
  point.SetTimeSet(true);
  point.SetSatellitesInUse(12);
  point.SetAltitudeMsl(0.0);
  point.SetGeoidSeparation(0.0);
  point.SetGgaSeen(true);
  point.SetRmcSeen(true);
  point.SetLastWasRmc(true);
  point.RecomputeComplete();
  return point;
}

std::string_view FileNameOfPath(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

ImportFormat ImportFormatOfPath(std::string_view path) {
  const std::string_view name = FileNameOfPath(path);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return ImportFormat::kTrackFile;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (extension == "KML") return ImportFormat::kKml;
  if (extension == "KMZ") return ImportFormat::kKmz;
  if (extension == "GPX") return ImportFormat::kGpx;
  return ImportFormat::kTrackFile;
}

double ImportWaypointSpacing(int kindOfRouteGuidance) {
  switch (kindOfRouteGuidance) {
    case 1:
      return 0.010799136;
    case 3:
      return 0.16198704;
    default:
      return 0.02699784;
  }
}

// Characters, not bytes, of a UTF-8 file name: a cut inside one would make
// a name that is no text.
std::string ImportRouteName(std::string_view fileName) {
  const std::string_view name = NameBeforeFirstDot(fileName);
  return std::string(name.substr(0, PrefixLength(name, 12, kMaxItemNameBytes)));
}

std::string ImportWaypointPrefix(std::string_view fileName) {
  const std::string_view name = NameBeforeFirstDot(fileName);
  return std::string(name.substr(0, PrefixLength(name, 6, kMaxItemNameBytes - 5)));
}

std::string ImportWaypointName(std::string_view prefix, size_t index) {
  if (index >= kNumberedImportNames) return RandomLetters(12);
  std::string name(prefix);
  name += '_';
  const std::string digits = std::to_string(index);
  name.append(4 - digits.size(), '0');
  name += digits;
  return name;
}

std::string UnreadableArchiveText(ImportReport::Failure failure, std::string_view path) {
  switch (failure) {
    case ImportReport::Failure::kArchive:
      return std::string(path) + ": not a readable KMZ archive";
    case ImportReport::Failure::kArchiveTooLarge:
      return std::string(path) + ": the KMZ document inflates to more than " +
             std::to_string(kMaxKmzEntryBytes / (1024 * 1024)) + " MiB";
    default:
      return {};
  }
}

std::optional<DecodedDocument> ReadDocumentFile(const std::string& path,
                                                ImportReport::Failure& failure) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failure = ImportReport::Failure::kOpen;
    return std::nullopt;
  }
  struct stat info {};
  bool readOk = ::fstat(fd, &info) == 0;
  std::optional<DecodedDocument> decoded;
  try {
    DocumentTextDecoder decoder(readOk && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
    constexpr size_t kBlockBytes = 256u << 10;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    while (readOk) {
      const ssize_t n = ::read(fd, block.get(), kBlockBytes);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) readOk = false;
      if (n <= 0) break;
      decoder.Feed(std::string_view(block.get(), static_cast<size_t>(n)));
    }
    decoded = decoder.Finish();
  } catch (const std::bad_alloc&) {
    ::close(fd);
    failure = ImportReport::Failure::kOutOfMemory;
    return std::nullopt;
  }
  ::close(fd);
  if (!readOk) {
    failure = ImportReport::Failure::kOpen;
    return std::nullopt;
  }
  return decoded;
}

void ReplaceRecordedTrack(const RecordedTrackTarget& target, size_t count,
                          const std::function<TrackPoint(size_t)>& make, ImportReport& report) {
  ImportProgress* const progress = target.progress;
  if (progress != nullptr && progress->StopHere()) return;
  if (target.reader != nullptr) target.reader->Close();
  Track& track = target.navigator.Recorded();
  track.Clear();
  int error = 0;
  try {
    // Prepared a batch at a time in one small buffer that stays in the
    // cache, rather than a second copy of the whole line.
    constexpr size_t kBatch = 512;
    std::vector<TrackPoint> fixes;
    fixes.reserve(std::min(kBatch, count));
    for (size_t first = 0; first < count && error == 0; first += kBatch) {
      if (progress != nullptr && progress->StopHere()) break;
      fixes.clear();
      const size_t last = std::min(count, first + kBatch);
      for (size_t i = first; i < last; ++i) fixes.push_back(make(i));
      track.AppendPoints(fixes, error);
      if (progress != nullptr) progress->Advance(last - first);
    }
  } catch (const std::bad_alloc&) {
    error = 1;
  }
  if (error != 0) {
    target.prompter.Ask({std::string(kImportOutOfMemoryText), kIrreparableErrorCaption,
                         PromptIcon::kStop, PromptButtons::kOk, 0});
    report.trackOutOfMemory = true;
  }
  track.SetFilePath(target.path);
  track.SetName(FileNameOfPath(target.path));
  report.trackPoints = track.PointCount();
}

}  // namespace orv
