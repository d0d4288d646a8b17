/*
 * Loads a track file into a Navigator's recorded track, through the GPX import for paths
 * ImportFormatOfPath classes as GPX and through the track file reader otherwise. It also formats
 * doubles, strings and times for JSON output and parses bounded whole-number options.
 */
#include "cli/track_command_support.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "app/navigator.h"
#include "app/track_file_reader.h"
#include "cli/stream_prompter.h"
#include "exchange/file_import.h"
#include "exchange/gpx_import.h"
#include "nmea/fix_time.h"

namespace orv::cli {

LoadStatus LoadTrackFile(const std::string& path, Navigator& navigator, Io& io) {
  StreamPrompter prompter(io.err);
  if (ImportFormatOfPath(path) == ImportFormat::kGpx) {
    // Only the track: without a database the file's waypoints and routes are
    // checked and left out.
    GpxImport gpx(navigator, nullptr, prompter);
    const ImportReport report = gpx.Import(path);
    if (!report.Ok()) return LoadStatus::kNotOpened;
    // A report that is not Ok counts as not opened. An Ok report whose track ran out of memory is
    // a partial load.
    return report.trackOutOfMemory ? LoadStatus::kOutOfMemory : LoadStatus::kLoaded;
  }
  TrackFileReader reader(navigator, prompter);
  if (!reader.LoadNow(path)) return LoadStatus::kNotOpened;
  return reader.LastOutcome().outOfMemory ? LoadStatus::kOutOfMemory : LoadStatus::kLoaded;
}

void AppendShortest(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  // 32 bytes hold the longest shortest form of any double, 24 characters such as
  // -2.2250738585072014e-308, so the result pointer always marks the end of the text.
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xf]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string IsoTimeText(const FixTime& time) {
  return time.Format("%Y-%m-%dT%H:%M:%S");
}

bool ParseIntegerArg(std::string_view text, long long minimum, long long maximum,
                     long long& value) {
  long long parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // from_chars takes a leading minus but no plus sign or spaces. "12x" stops before the end and is
  // rejected, as is a number beyond the long long range.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  if (parsed < minimum || parsed > maximum) return false;
  // `value` is written only on success, so a caller's default survives a rejected argument.
  value = parsed;
  return true;
}

}  // namespace orv::cli
