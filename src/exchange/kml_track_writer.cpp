#include "exchange/kml_track_writer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <vector>

#include "app/speed_class.h"
#include "app/track.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_escape.h"
#include "nav/geodesy.h"

namespace orv {
namespace {

// The few values of a point the document uses, copied out under the track's
// lock in one pass.
struct ExportPoint {
  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;  // a missing altitude already replaced by 75
  double speedKnots = 0.0;
  double tripNm = 0.0;
  FixTime time;
  bool hasPosition = false;
  bool hasTime = false;  // a date and time, not a time of day alone
};

// A segment's first and last point.
struct SegmentEnds {
  const ExportPoint* start;
  const ExportPoint* end;
};

void AppendFixed(std::string& out, double value, int decimals) {
  char buffer[400];  // fixed notation of the largest double needs 309 digits
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, result.ptr);
}

// The altitude as the document gives it: rounded to the metre; -0.4 is 0, not "-0".
void AppendMetres(std::string& out, double altitude) {
  const double metres = std::round(altitude);
  AppendFixed(out, metres == 0.0 ? 0.0 : metres, 0);
}

void AppendDigits(std::string& out, int value, int width) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (auto n = result.ptr - buffer; n < width; ++n) out.push_back('0');
  out.append(buffer, result.ptr);
}

// "2024-03-23T12:00:00Z".
void AppendTime(std::string& out, const FixTime& time) {
  AppendDigits(out, time.Year(), 4);
  out.push_back('-');
  AppendDigits(out, time.Month(), 2);
  out.push_back('-');
  AppendDigits(out, time.Day(), 2);
  out.push_back('T');
  AppendDigits(out, time.Hour(), 2);
  out.push_back(':');
  AppendDigits(out, time.Minute(), 2);
  out.push_back(':');
  AppendDigits(out, time.Second(), 2);
  out.push_back('Z');
}

void AppendElement(std::string& out, std::string_view name, std::string_view text) {
  out += '<';
  out += name;
  out += '>';
  out += text;
  out += "</";
  out += name;
  out += ">\r\n";
}

void Open(std::string& out, std::string_view name) {
  out += '<';
  out += name;
  out += ">\r\n";
}

void Close(std::string& out, std::string_view name) {
  out += "</";
  out += name;
  out += ">\r\n";
}

std::string Utf8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

// The speed class's style id as an XML id: the class names begin with a digit,
// which an xs:ID may not, so every one carries the same prefix.
std::string StyleId(const SpeedClass& speedClass) {
  return "speed_" + std::string(speedClass.style_id);
}

std::vector<ExportPoint> CopyPoints(const Track& track) {
  std::vector<ExportPoint> points;
  points.reserve(static_cast<size_t>(track.PointCount()));
  track.ForEachPoint(0, INT32_MAX, [&points](int32_t, const TrackPoint& point) {
    ExportPoint copy;
    copy.hasPosition = point.Position().IsValid();
    copy.latitude = point.Position().LatitudeDegrees();
    copy.longitude = point.Position().LongitudeDegrees();
    copy.altitude =
        point.AltitudeMsl() == TrackPoint::kUnknown ? kKmlMissingAltitude : point.AltitudeMsl();
    copy.speedKnots = point.SpeedKnots();
    copy.tripNm = point.TripAtPoint();
    copy.time = point.GetFixTime();
    copy.hasTime = !copy.time.IsTimeOnly();
    points.push_back(copy);
  });
  return points;
}

// A segment runs from its start to the first later point whose direction
// from the start deviates by more than half a degree from the direction of
// the previous segment; the first segment ends at the first point that
// moved, the last at the last point.
std::vector<SegmentEnds> CutSegments(const std::vector<ExportPoint>& points) {
  constexpr double kUnsetBearing = -1.0;
  constexpr double kCutDegrees = 0.5;
  std::vector<SegmentEnds> segments;
  const ExportPoint* start = nullptr;
  double bearing = kUnsetBearing;
  for (size_t i = 0; i < points.size(); ++i) {
    const ExportPoint& point = points[i];
    if (start == nullptr || !start->hasPosition) {
      start = &point;
      continue;
    }
    // Without a position there is no direction to measure.
    if (!point.hasPosition) continue;
    if (point.latitude == start->latitude && point.longitude == start->longitude) continue;
    const double b =
        GeoAzimuth(start->latitude, start->longitude, point.latitude, point.longitude) + 360.0;
    bool close = false;
    if (bearing == kUnsetBearing) {
      close = true;
    } else {
      double d = std::fabs(bearing - b);
      if (d > 180.0) d = 360.0 - d;
      close = d > kCutDegrees || i + 1 == points.size();
    }
    if (!close) continue;
    bearing = b;
    segments.push_back({start, &point});
    start = &point;
  }
  return segments;
}

// Writes the document into one string reserved for it up front; every
// number is formatted in place, nothing is allocated per point.
class DocumentWriter {
 public:
  DocumentWriter(const KmlTrackOptions& options, const KmlTrackWriter& writer)
      : options_(options), writer_(writer) {}

  std::optional<std::string> Build(const std::vector<ExportPoint>& points,
                                   std::string_view documentName) {
    const std::vector<SegmentEnds> segments =
        options_.colored ? CutSegments(points) : std::vector<SegmentEnds>();
    size_t timed = 0;
    for (const ExportPoint& p : points) timed += p.hasPosition && p.hasTime;
    // Generous per-item bounds of ordinary values; a longer document just grows.
    out_.reserve(8192 + documentName.size() * 6 + points.size() / 10 * 40 + segments.size() * 420 +
                 timed * 140);

    out_ += kKmlDeclaration;
    out_ += "<kml xmlns=\"";
    out_ += Utf8(kKmlNamespace);
    out_ += "\" xmlns:gx=\"";
    out_ += Utf8(kKmlGoogleExtensionNamespace);
    out_ += "\" xmlns:kml=\"";
    out_ += Utf8(kKmlNamespace);
    out_ += "\" xmlns:atom=\"";
    out_ += Utf8(kAtomNamespace);
    out_ += "\">\r\n";
    Open(out_, "Document");
    AppendElement(out_, "name", Utf16ToUtf8(EscapeXmlText(Utf8ToUtf16(documentName))));
    Styles();
    if (timed > 0) TrackSchema();
    Overview(points);
    for (const SegmentEnds& segment : segments) {
      if (!Segment(*segment.start, *segment.end)) return std::nullopt;
    }
    if (timed > 0) TimedTrack(points);
    Close(out_, "Document");
    Close(out_, "kml");
    return std::move(out_);
  }

 private:
  void Style(std::string_view id, std::string_view color, std::string_view width) {
    out_ += "<Style id=\"";
    out_ += id;
    out_ += "\">\r\n";
    Open(out_, "LineStyle");
    AppendElement(out_, "color", color);
    AppendElement(out_, "width", width);
    Close(out_, "LineStyle");
    Close(out_, "Style");
  }

  void Styles() {
    // A coloured track hides the overview line (it only carries the tour) behind
    // the segments; a plain one shows it as a broad opaque blue line.
    const std::string overviewId = Utf8(kOverviewStyleId);
    if (!options_.colored) {
      Style(overviewId, "ffff0000", "6");
      return;
    }
    Style(overviewId, "00ffffff", "1");
    for (const SpeedClass& speedClass : SpeedClasses()) {
      Style(StyleId(speedClass), KmlColorText(speedClass), "6");
    }
  }

  // Declares the per-point values the timed track carries beside its times.
  void TrackSchema() {
    out_ += "<Schema id=\"";
    out_ += Utf8(kKmlTrackSchemaId);
    out_ += "\">\r\n<gx:SimpleArrayField name=\"";
    out_ += Utf8(kKmlTrackSpeedField);
    out_ += "\" type=\"double\">\r\n";
    AppendElement(out_, "displayName", "Speed (kn)");
    Close(out_, "gx:SimpleArrayField");
    Close(out_, "Schema");
  }

  void AltitudeMode() {
    if (options_.Absolute()) AppendElement(out_, "altitudeMode", "absolute");
  }

  void PlacemarkHead(std::string_view name, std::string_view styleUrl) {
    Open(out_, "Placemark");
    AppendElement(out_, "name", name);
    out_ += "<styleUrl>#";
    out_ += styleUrl;
    out_ += "</styleUrl>\r\n";
  }

  void LineStringHead() {
    Open(out_, "LineString");
    AppendElement(out_, "tessellate", "1");
    AltitudeMode();
    out_ += "<coordinates>";
  }

  void LineStringTail() {
    out_ += "</coordinates>\r\n";
    Close(out_, "LineString");
    Close(out_, "Placemark");
  }

  void Overview(const std::vector<ExportPoint>& points) {
    PlacemarkHead(Utf8(kOverviewPlacemarkName), Utf8(kOverviewStyleId));
    LineStringHead();
    out_ += "\r\n";
    for (size_t i = 0; i < points.size(); i += 10) {
      const ExportPoint& p = points[i];
      if (p.hasPosition) KmlTrackWriter::AppendTuple(out_, p.latitude, p.longitude, p.altitude);
    }
    LineStringTail();
  }

  bool Segment(const ExportPoint& start, const ExportPoint& end) {
    const std::optional<size_t> row = SpeedClassForKml(start.speedKnots);
    if (!row) return false;
    Open(out_, "Placemark");
    out_ += "<name>";
    writer_.AppendSegmentName(out_, start.tripNm, start.speedKnots, start.altitude);
    out_ += "</name>\r\n<styleUrl>#speed_";
    out_ += SpeedClasses()[*row].style_id;
    out_ += "</styleUrl>\r\n";
    LineStringHead();
    KmlTrackWriter::AppendTuple(out_, start.latitude, start.longitude, start.altitude);
    KmlTrackWriter::AppendTuple(out_, end.latitude, end.longitude, end.altitude);
    LineStringTail();
    return true;
  }

  // Every point with a position and a date: its time, then its place, then
  // its speed, as gx:Track lists them.
  void TimedTrack(const std::vector<ExportPoint>& points) {
    PlacemarkHead(Utf8(kTimedTrackPlacemarkName), Utf8(kOverviewStyleId));
    Open(out_, "gx:Track");
    AltitudeMode();
    for (const ExportPoint& p : points) {
      if (!p.hasPosition || !p.hasTime) continue;
      out_ += "<when>";
      AppendTime(out_, p.time);
      out_ += "</when>\r\n";
    }
    for (const ExportPoint& p : points) {
      if (!p.hasPosition || !p.hasTime) continue;
      out_ += "<gx:coord>";
      KmlTrackWriter::AppendTrackCoordinate(out_, p.latitude, p.longitude, p.altitude);
      out_ += "</gx:coord>\r\n";
    }
    Open(out_, "ExtendedData");
    out_ += "<SchemaData schemaUrl=\"#";
    out_ += Utf8(kKmlTrackSchemaId);
    out_ += "\">\r\n<gx:SimpleArrayData name=\"";
    out_ += Utf8(kKmlTrackSpeedField);
    out_ += "\">\r\n";
    for (const ExportPoint& p : points) {
      if (!p.hasPosition || !p.hasTime) continue;
      out_ += "<gx:value>";
      // A speed that is no number is left empty: a reader takes none.
      if (std::isfinite(p.speedKnots)) {
        char buffer[32];
        const double knots = p.speedKnots == 0.0 ? 0.0 : p.speedKnots;
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, knots).ptr);
      }
      out_ += "</gx:value>\r\n";
    }
    Close(out_, "gx:SimpleArrayData");
    Close(out_, "SchemaData");
    Close(out_, "ExtendedData");
    Close(out_, "gx:Track");
    Close(out_, "Placemark");
  }

  const KmlTrackOptions& options_;
  const KmlTrackWriter& writer_;
  std::string out_;
};

// Plain decimal digits, never an exponent: the readers of coordinates take no other.
void AppendExactDegrees(std::string& out, double degrees) {
  char buffer[32];
  const double value = degrees == 0.0 ? 0.0 : degrees;
  out.append(buffer,
             std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr);
}

// The numbers of a point, `separator` between them.
void AppendPlace(std::string& out, double latitude, double longitude, double altitude,
                 char separator, bool exact) {
  if (exact) {
    AppendExactDegrees(out, longitude);
    out.push_back(separator);
    AppendExactDegrees(out, latitude);
  } else {
    AppendFixed(out, longitude, 6);
    out.push_back(separator);
    AppendFixed(out, latitude, 6);
  }
  out.push_back(separator);
  AppendMetres(out, altitude);
}

}  // namespace

void KmlTrackWriter::AppendTuple(std::string& out, double latitude, double longitude,
                                 double altitude) {
  AppendPlace(out, latitude, longitude, altitude, ',', false);
  out.push_back(' ');
}

void KmlTrackWriter::AppendTrackCoordinate(std::string& out, double latitude, double longitude,
                                           double altitude) {
  AppendPlace(out, latitude, longitude, altitude, ' ', true);
}

void KmlTrackWriter::AppendSegmentName(std::string& name, double tripNm, double speedKnots,
                                       double altitudeM) const {
  switch (options_.units) {
    case DistanceUnits::kKilometers:
      AppendFixed(name, tripNm * kKilometersPerNauticalMile, 3);
      name += "km, ";
      AppendFixed(name, speedKnots * kKilometersPerNauticalMile, 1);
      name += "kmh";
      break;
    case DistanceUnits::kStatuteMiles:
      AppendFixed(name, tripNm * kStatuteMilesPerNauticalMile, 3);
      name += "mi, ";
      AppendFixed(name, speedKnots * kStatuteMilesPerNauticalMile, 1);
      name += "mph";
      break;
    default:
      AppendFixed(name, tripNm, 3);
      name += "nmi, ";
      AppendFixed(name, speedKnots, 1);
      name += "kn";
      break;
  }
  if (options_.Absolute()) {
    name += ", ";
    if (options_.units == DistanceUnits::kKilometers) {
      AppendFixed(name, altitudeM, 1);
      name += "m";
    } else {
      AppendFixed(name, altitudeM * kFeetPerMetre, 1);
      name += "ft";
    }
  }
  name += ";";
}

std::string KmlTrackWriter::SegmentName(double tripNm, double speedKnots, double altitudeM) const {
  std::string name;
  AppendSegmentName(name, tripNm, speedKnots, altitudeM);
  return name;
}

std::optional<std::string> KmlTrackWriter::BuildDocument(const Track& track,
                                                         std::string_view documentName) const {
  return DocumentWriter(options_, *this).Build(CopyPoints(track), documentName);
}

bool KmlTrackWriter::Write(const Track& track, int fd, std::string_view documentName,
                           const Prompter* owner) const {
  if (owner == nullptr) return false;
  const std::optional<std::string> content = BuildDocument(track, documentName);
  if (!content) return false;
  size_t written = 0;
  while (written < content->size()) {
    const ssize_t n = ::write(fd, content->data() + written, content->size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace orv
