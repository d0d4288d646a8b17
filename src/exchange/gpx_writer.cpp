#include "exchange/gpx_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

#include "exchange/gpx_reader.h"
#include "exchange/import_shared.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_escape.h"
#include "nav/navigation_database.h"
#include "nav/navigation_database_file.h"
#include "nav/utf8_text.h"
#include "nmea/number_text.h"
#include "platform/prompter.h"

namespace orv {
namespace {

// Points formatted per visit of the track: the track's lock is held for a
// fraction of a millisecond at a time, and a batch (under 400 bytes a point
// with its speed and course) fits into the buffer's reserve beyond kGpxBufferBytes.
constexpr int32_t kPointBatch = 512;

// Half a unit of the last decimal, for 0 to 9 decimals.
constexpr double kHalfUnit[] = {0.5, 0.05, 0.005, 0.0005, 0.00005, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};

// The largest speed the reader takes, in metres a second.
constexpr double kMaxSpeedMetresPerSecond = 1e6;

// The shortest plain decimal (no exponent, which xsd:decimal lacks) that
// reads back as `value`, cut to `maxDecimals` when it needs more; no "-0".
std::string_view ShortestDecimal(double value, int maxDecimals, char (&text)[400]) {
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  const char* point = std::find(text, end, '.');
  if (end - point - 1 > maxDecimals) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, maxDecimals).ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  std::string_view written(text, static_cast<size_t>(end - text));
  if (written == "-0") written.remove_prefix(1);
  return written;
}

// Knots as the GPX reader makes them of a speed in metres a second.
bool ReadsBackAs(std::string_view text, double knots) {
  double metresPerSecond = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), metresPerSecond);
  return metresPerSecond * kKnotsPerMetreSecond == knots;
}

// A speed in metres a second that the reader takes back as exactly `knots`,
// so that a track read back keeps its movement filter's decisions and its
// statistics to the last bit. Not every double of knots is the product of
// one in metres a second: such a speed is written as the nearest one that
// is, which then reads back and writes again unchanged.
std::string_view SpeedText(double knots, char (&text)[400], bool nearest = false) {
  const double estimate = knots / kKnotsPerMetreSecond;
  for (const double candidate : {estimate, std::nextafter(estimate, 0.0),
                                 std::nextafter(estimate, std::numeric_limits<double>::max())}) {
    const std::string_view written =
        ShortestDecimal(candidate, std::numeric_limits<int>::max(), text);
    if (ReadsBackAs(written, knots)) return written;
  }
  if (nearest) return ShortestDecimal(estimate, std::numeric_limits<int>::max(), text);
  return SpeedText(estimate * kKnotsPerMetreSecond, text, true);
}

// A recorded track is named by its file's path, of which the file name is
// written. A name ending in a slash (one read from a document) is no path and
// is written whole rather than as nothing.
std::string_view TrackNameOf(std::string_view name) {
  const std::string_view file = FileNameOfPath(name);
  return file.empty() ? name : file;
}

// A stored text as characters: UTF-8 where it is, else one character per byte
// (the 8-bit texts of older files). Characters XML cannot carry, and line
// breaks, which would split the element's line, become blanks.
std::u16string CharactersOf(std::string_view stored) {
  std::u16string text;
  if (IsUtf8(stored)) {
    // The decoder stops at a zero byte: the pieces around one are decoded
    // apart, the zero itself becomes a blank below.
    for (size_t begin = 0;;) {
      const size_t zero = std::min(stored.find('\0', begin), stored.size());
      text += Utf8ToUtf16(stored.substr(begin, zero - begin));
      if (zero == stored.size()) break;
      text += u'\0';
      begin = zero + 1;
    }
  } else {
    text.reserve(stored.size());
    for (const char c : stored) text.push_back(static_cast<unsigned char>(c));
  }
  for (char16_t& c : text) {
    if (c < 0x20) {
      c = u' ';
    } else if (c == 0xFFFE || c == 0xFFFF) {
      c = 0xFFFD;
    }
  }
  return text;
}

class GpxText {
 public:
  explicit GpxText(const std::function<int(std::string_view)>& drain) : drain_(drain) {
    out_.reserve(2 * kGpxBufferBytes);
  }

  std::string& Out() { return out_; }
  int Error() const { return error_; }

  // Hands the text on once it has grown past the buffer; false after a failure.
  bool Spill() {
    if (out_.size() >= kGpxBufferBytes) Drain();
    return error_ == 0;
  }
  int Finish() {
    if (!out_.empty()) Drain();
    return error_;
  }

  // Element text of a stored text, escaped.
  void Text(std::string_view stored) { out_ += Utf16ToUtf8(EscapeXmlText(CharactersOf(stored))); }
  void Attribute(std::string_view stored) {
    out_ += Utf16ToUtf8(EscapeXmlAttribute(CharactersOf(stored)));
  }
  void TextElement(std::string_view indent, std::string_view name, std::string_view stored) {
    out_ += indent;
    out_ += '<';
    out_ += name;
    out_ += '>';
    Text(stored);
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }

  // Fixed decimals in the C format; a value that rounds to zero is written
  // without a sign.
  void Decimal(double value, int decimals) {
    if (std::fabs(value) < kHalfUnit[decimals]) value = 0.0;
    AppendFixed(out_, value, decimals);
  }
  // <indent><name lat=".." lon="..">
  void PositionTag(std::string_view indent, std::string_view name, const LatLong& position) {
    out_ += indent;
    out_ += '<';
    out_ += name;
    out_ += " lat=\"";
    Decimal(position.LatitudeDegrees(), kGpxCoordinateDecimals);
    out_ += "\" lon=\"";
    // GPX takes -180 <= lon < 180: the meridian that would be written as 180 is
    // written as -180, the same line.
    double longitude = position.LongitudeDegrees();
    if (longitude >= 180.0 - kHalfUnit[kGpxCoordinateDecimals]) longitude -= 360.0;
    Decimal(longitude, kGpxCoordinateDecimals);
    out_ += "\">\n";
  }
  void Time(const FixTime& time) {
    AppendInteger(out_, time.Year(), 4, true);
    out_ += '-';
    AppendInteger(out_, time.Month(), 2, true);
    out_ += '-';
    AppendInteger(out_, time.Day(), 2, true);
    out_ += 'T';
    AppendInteger(out_, time.Hour(), 2, true);
    out_ += ':';
    AppendInteger(out_, time.Minute(), 2, true);
    out_ += ':';
    AppendInteger(out_, time.Second(), 2, true);
    out_ += 'Z';
  }

 private:
  void Drain() {
    if (error_ == 0) error_ = drain_(out_);
    out_.clear();
  }

  const std::function<int(std::string_view)>& drain_;
  std::string out_;
  int error_ = 0;
};

// The point's measured speed and course, within the ranges the extension's
// schema and the reader take, and its folded seconds of motion; nothing when
// it has none of them.
void WriteExtensions(std::string& out, const TrackPoint& point) {
  char text[400];
  const double knots = point.SpeedKnots();
  const bool hasSpeed = point.SpeedKnown() && knots >= 0.0 &&
                        knots / kKnotsPerMetreSecond <= kMaxSpeedMetresPerSecond;
  double course = point.CourseDegrees();
  // North may come as 360; the schema's degrees stop short of it.
  if (course == 360.0) course = 0.0;
  const bool hasCourse = point.CourseKnown() && course >= 0.0 && course < 360.0;
  const int32_t folded = point.FoldedMovingSeconds();
  if (!hasSpeed && !hasCourse && folded <= 0) return;
  out += "        <extensions>\n";
  if (hasSpeed || hasCourse) out += "          <gpxtpx:TrackPointExtension>\n";
  if (hasSpeed) {
    out += "            <gpxtpx:speed>";
    out += SpeedText(knots, text);
    out += "</gpxtpx:speed>\n";
  }
  if (hasCourse) {
    out += "            <gpxtpx:course>";
    out += ShortestDecimal(course, kGpxCoordinateDecimals, text);
    out += "</gpxtpx:course>\n";
  }
  if (hasSpeed || hasCourse) out += "          </gpxtpx:TrackPointExtension>\n";
  if (folded > 0) {
    out += "          <orv:foldedMovingSeconds>";
    AppendInteger(out, folded);
    out += "</orv:foldedMovingSeconds>\n";
  }
  out += "        </extensions>\n";
}

void WriteTrackPoint(GpxText& gpx, const TrackPoint& point) {
  if (!point.Position().IsValid()) return;
  std::string& out = gpx.Out();
  gpx.PositionTag("      ", "trkpt", point.Position());
  const double altitude = point.AltitudeMsl();
  if (altitude != TrackPoint::kUnknown && std::isfinite(altitude)) {
    char text[400];
    out += "        <ele>";
    out += ShortestDecimal(altitude, kGpxMaxElevationDecimals, text);
    out += "</ele>\n";
  }
  // A time of day without its date is no dateTime.
  if (!point.GetFixTime().IsTimeOnly()) {
    out += "        <time>";
    gpx.Time(point.GetFixTime());
    out += "</time>\n";
  }
  if (point.SatellitesInUse() >= 0) {
    out += "        <sat>";
    AppendInteger(out, point.SatellitesInUse());
    out += "</sat>\n";
  }
  WriteExtensions(out, point);
  out += "      </trkpt>\n";
}

bool WriteTrack(GpxText& gpx, const Track& track) {
  gpx.Out() += "  <trk>\n";
  const std::string name = track.Name();
  if (!name.empty()) gpx.TextElement("    ", "name", TrackNameOf(name));
  gpx.Out() += "    <trkseg>\n";
  // A track still recording grows meanwhile: what it held at the start is written.
  const int32_t count = track.PointCount();
  for (int32_t first = 0; first < count; first += kPointBatch) {
    track.ForEachPoint(first, std::min(count, first + kPointBatch),
                       [&gpx](int32_t, const TrackPoint& point) { WriteTrackPoint(gpx, point); });
    if (!gpx.Spill()) return false;
  }
  gpx.Out() += "    </trkseg>\n  </trk>\n";
  return true;
}

bool WriteDatabase(GpxText& gpx, const DatabaseContents& contents) {
  std::unordered_map<std::string_view, const Waypoint*> byName;
  byName.reserve(contents.waypoints.size());
  for (const Waypoint& waypoint : contents.waypoints) {
    if (!waypoint.HasKnownPosition()) continue;
    byName.emplace(waypoint.Name(), &waypoint);
    gpx.PositionTag("  ", "wpt", waypoint.Position());
    gpx.TextElement("    ", "name", waypoint.Name());
    if (!waypoint.Description().empty()) {
      gpx.TextElement("    ", "desc", waypoint.Description());
    }
    gpx.Out() += "  </wpt>\n";
    if (!gpx.Spill()) return false;
  }
  for (const Route& route : contents.routes) {
    gpx.Out() += "  <rte>\n";
    gpx.TextElement("    ", "name", route.Name());
    for (const std::string& entry : route.WaypointNames()) {
      const auto found = byName.find(entry);
      if (found == byName.end()) continue;
      gpx.PositionTag("    ", "rtept", found->second->Position());
      gpx.TextElement("      ", "name", entry);
      gpx.Out() += "    </rtept>\n";
    }
    gpx.Out() += "  </rte>\n";
    if (!gpx.Spill()) return false;
  }
  return true;
}

// Writes all of text to fd; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

std::string Insert(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

int WriteGpx(const GpxWriteContent& content, const std::function<int(std::string_view)>& drain) {
  GpxText gpx(drain);
  std::string& out = gpx.Out();
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"";
  gpx.Attribute(content.creator);
  out += "\" xmlns=\"";
  out += kGpxNamespace;
  out += '"';
  if (content.track != nullptr) {
    out += " xmlns:gpxtpx=\"";
    out += kTrackPointExtensionNamespace;
    out += "\" xmlns:orv=\"";
    out += kOrvelleExtensionNamespace;
    out += '"';
  }
  out += " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"";
  out += kGpxSchemaLocation;
  if (content.track != nullptr) {
    out += ' ';
    out += kTrackPointExtensionSchemaLocation;
  }
  out += "\">\n";
  // The schema's order: waypoints, routes, tracks.
  if (content.database != nullptr && !WriteDatabase(gpx, *content.database)) return gpx.Error();
  if (content.track != nullptr && !WriteTrack(gpx, *content.track)) return gpx.Error();
  out += "</gpx>\n";
  return gpx.Finish();
}

std::string GpxDocumentOf(const Track* track, const DatabaseContents* contents,
                          std::string_view creator) {
  std::string document;
  WriteGpx({track, contents, creator}, [&document](std::string_view text) {
    document += text;
    return 0;
  });
  return document;
}

TrackSaveOutcome SaveGpx(const std::string& path, const GpxWriteContent& content,
                         Prompter& prompter, bool confirm) {
  // Written beside the old file and renamed over it only when whole, so a
  // full disk leaves the old file as it was.
  const std::optional<FileError> error = ReplaceFileBy(path, [&](const std::string& temporary) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return errno;
    const int written =
        WriteGpx(content, [fd](std::string_view text) { return WriteAll(fd, text); });
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return written != 0 ? written : closed;
  });
  if (error) {
    ReportFileError(&prompter, *error);
    return TrackSaveOutcome::kFileFailed;
  }
  if (confirm) {
    prompter.Ask({Insert(kSaveConfirmationText, path), std::string(kSaveConfirmationCaption),
                  PromptIcon::kInformation, PromptButtons::kOk, 0});
  }
  return TrackSaveOutcome::kSaved;
}

}  // namespace orv
