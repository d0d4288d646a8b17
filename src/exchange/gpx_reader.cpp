// The GPX reader's walk: the document parsed, its elements read into points,
// waypoints and routes, and each problem placed on its line.
#include "exchange/gpx_reader.h"
#include "exchange/message_parts.h"

#include <algorithm>
#include <cmath>

#include "exchange/gpx_reader_internal.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_tree.h"

namespace orv {

using gpx_reader_internal::DecodeText;
using gpx_reader_internal::IsXmlSpace;
using gpx_reader_internal::Trim;

namespace {

// How deep a speed or course is looked for inside <extensions>: one program's
// extension element and its children.
constexpr int kExtensionDepth = 3;

// A number element of a trkpt and the values it may take, with the texts of
// its bounds for the message.
struct NumberField {
  std::string_view name;
  double minimum;
  double maximum;
  // The bounds as the out-of-range message prints them, so the message shows "100000" rather than
  // however a double would be formatted.
  std::string_view low;
  std::string_view high;
};
// ReadNumber keeps a value equal to either bound: an ele of 100000 is kept, 100000.5 is reported
// and the whole trkpt dropped.
constexpr NumberField kElevation{"ele", -20000.0, 100000.0, "-20000", "100000"};
constexpr NumberField kSpeed{"speed", 0.0, 1e6, "0", "1000000"};
constexpr NumberField kCourse{"course", 0.0, 360.0, "0", "360"};
constexpr NumberField kGeoidHeight{"geoidheight", -1000.0, 1000.0, "-1000", "1000"};
// Read as a double like the other fields; ReadTrackPoint starts it at -1 so an empty sat element
// can be told apart from a given count.
constexpr NumberField kSatellites{"sat", 0.0, 999.0, "0", "999"};
// Some thirty years of motion folded into one point is the most anyone records.
constexpr double kMaxFoldedMovingSeconds = 1e9;

// Either quote may open an attribute value, and only the same quote closes it; LocateXmlFault and
// ForEachAttribute skip to that matching quote.
bool IsQuote(char16_t c) {
  return c == u'"' || c == u'\'';
}

// Ends a tag or attribute name, where the XML engine ends one.
bool EndsName(char16_t c) {
  // A name runs up to the first of these characters; a colon is not among them, so a prefix stays
  // part of the name until LocalName removes it.
  switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
    case u'"':
    case u'\'':
      return true;
    default:
      return false;
  }
}

// Drops everything up to the last colon, so "gpx:trkpt" and "trkpt" both give "trkpt"; the
// namespace the prefix stands for is not checked.
std::u16string_view LocalName(std::u16string_view name) {
  const size_t colon = name.rfind(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// Where a document that the XML engine refused goes wrong, for the line of
// the message: the first end tag that closes no open element or another one,
// a tag, comment or section that never ends, else the element left open
// last. The engine itself does not say where it stopped.
size_t LocateXmlFault(std::u16string_view text) {
  // The offset of the '<' is kept so that an element never closed can be reported at its own start
  // tag.
  struct Open {
    std::u16string_view name;
    size_t at;
  };
  std::vector<Open> open;
  // Tells a text with no element at all (fault at offset 0) from one whose elements all closed.
  bool sawElement = false;
  size_t pos = 0;
  for (;;) {
    const size_t lt = text.find(u'<', pos);
    if (lt == std::u16string_view::npos) break;
    const std::u16string_view rest = text.substr(lt);
    // Moves pos past the closing text on success; false means the construct never ends, and its
    // '<' is returned as the fault.
    const auto skipPast = [&](std::u16string_view close) {
      const size_t end = text.find(close, lt + 2);
      if (end == std::u16string_view::npos) return false;
      pos = end + close.size();
      return true;
    };
    if (rest.starts_with(u"<?")) {
      if (!skipPast(u"?>")) return lt;
      continue;
    }
    if (rest.starts_with(u"<!--")) {
      if (!skipPast(u"-->")) return lt;
      continue;
    }
    // Tested before the general "<!" case, which would also match it and scan it with bracket
    // counting.
    if (rest.starts_with(u"<![CDATA[")) {
      if (!skipPast(u"]]>")) return lt;
      continue;
    }
    // A DOCTYPE or other declaration: brackets are counted so a '>' inside an internal subset
    // "[...]" does not end it; the first '>' at depth zero or less does.
    if (rest.starts_with(u"<!")) {
      int depth = 0;
      size_t at = lt + 2;
      for (; at < text.size(); ++at) {
        if (text[at] == u'[') ++depth;
        if (text[at] == u']') --depth;
        if (text[at] == u'>' && depth <= 0) break;
      }
      if (at >= text.size()) return lt;
      pos = at + 1;
      continue;
    }
    // Spaces between '<' or "</" and the name are skipped, as NameOf does for the engine's
    // records.
    const bool closing = rest.size() > 1 && rest[1] == u'/';
    size_t nameBegin = lt + (closing ? 2 : 1);
    while (nameBegin < text.size() && IsXmlSpace(text[nameBegin])) ++nameBegin;
    size_t nameEnd = nameBegin;
    while (nameEnd < text.size() && !EndsName(text[nameEnd])) ++nameEnd;
    const std::u16string_view name = text.substr(nameBegin, nameEnd - nameBegin);
    size_t gt = nameEnd;
    // Quoted values are jumped over so that a '>' inside an attribute value does not end the tag;
    // a quote that never closes makes this tag the fault.
    while (gt < text.size() && text[gt] != u'>') {
      if (IsQuote(text[gt])) {
        gt = text.find(text[gt], gt + 1);
        if (gt == std::u16string_view::npos) return lt;
      }
      ++gt;
    }
    if (gt >= text.size() || name.empty()) return lt;
    // An end tag must name the innermost open element: for "<a><b></a>" the "</a>" is returned.
    if (closing) {
      if (open.empty() || open.back().name != name) return lt;
      open.pop_back();
      // The root has closed, so whatever the engine refused lies after it; the end of the text is
      // reported.
      if (open.empty()) return text.size();
    } else if (text[gt - 1] != u'/') {
      open.push_back({name, lt});
    } else if (open.empty()) {
      return text.size();
    }
    sawElement = true;
    pos = gt + 1;
  }
  // Every tag was well formed and matched, but an element was still open at the end: the one
  // opened last is blamed.
  if (!open.empty()) return open.back().at;
  return sawElement ? text.size() : 0;
}

// Walks a parsed document over the engine's index of elements, which keeps
// the document order: lines are counted once, however large the file.
class GpxWalker {
 public:
  // text_ is declared before lines_, so it is set first and lines_ counts over the document's
  // text; reordering those fields would hand LineCounter an empty view.
  GpxWalker(const XmlTree& tree, GpxContent& content)
      : tree_(tree), text_(tree.DocumentText()), lines_(text_), content_(content) {}

  void Read();

 private:
  const ElementRecord& Record(int element) const { return tree_.Record(element); }
  std::u16string_view NameOf(int element) const;
  std::u16string_view LocalNameOf(int element) const { return LocalName(NameOf(element)); }
  // The element's text, trimmed; empty for an element with child elements.
  std::u16string_view TextOf(int element, std::u16string& storage) const;
  std::string Utf8TextOf(int element) const;
  // Calls take(name, value) for each attribute of the start tag.
  template <typename Take>
  void ForEachAttribute(int element, Take&& take) const;

  void Problem(int element, std::string text);
  bool ReadPosition(int element, std::string_view owner, double& latitude, double& longitude);
  // A number child; false (after reporting it) when it cannot be used. An
  // empty element gives no value and no problem.
  bool ReadNumber(int element, std::string_view owner, const NumberField& field, double& value);
  void ReadTrack(int element);
  void ReadTrackPoint(int element);
  void ReadExtensions(int element, int depth, GpxTrackPoint& point);
  std::optional<GpxWaypoint> ReadWaypoint(int element, std::string_view owner);
  void ReadRoute(int element);

  const XmlTree& tree_;
  std::u16string_view text_;
  LineCounter lines_;
  GpxContent& content_;
};

// Record 0 stands for the document itself (Read takes the root as its first child), so 0 or an
// index past the records gives an empty name rather than reading a record.
std::u16string_view GpxWalker::NameOf(int element) const {
  if (element <= 0 || element >= tree_.RecordCount()) return {};
  const ElementRecord& record = Record(element);
  size_t pos = static_cast<size_t>(record.start_tag_begin) + 1;
  const auto end = static_cast<size_t>(record.start_tag_end);
  while (pos < end && IsXmlSpace(text_[pos])) ++pos;
  size_t nameEnd = pos;
  while (nameEnd < end && !EndsName(text_[nameEnd])) ++nameEnd;
  return text_.substr(pos, nameEnd - pos);
}

// The returned view either points into the document text or into storage, so storage must outlive
// it; text is copied and decoded only when a CDATA section or an entity is present.
std::u16string_view GpxWalker::TextOf(int element, std::u16string& storage) const {
  const ElementRecord& record = Record(element);
  // An element with children gives nothing here, so a name or number element holding markup reads
  // as empty.
  if (record.first_child != 0 || record.IsEmptyElement()) return {};
  const auto begin = static_cast<size_t>(record.start_tag_end) + 1;
  const auto end = static_cast<size_t>(record.end_tag_begin);
  if (end <= begin) return {};
  const std::u16string_view content = text_.substr(begin, end - begin);
  // CDATA is left to the engine's own text, since DecodeText would not remove the section markers.
  if (content.find(u"<![CDATA[") != std::u16string_view::npos) {
    storage = tree_.ElementTextOf(element);
    return Trim(storage);
  }
  if (content.find(u'&') == std::u16string_view::npos) return Trim(content);
  storage = DecodeText(content);
  return Trim(storage);
}

std::string GpxWalker::Utf8TextOf(int element) const {
  std::u16string storage;
  return Utf16ToUtf8(TextOf(element, storage));
}

template <typename Take>
void GpxWalker::ForEachAttribute(int element, Take&& take) const {
  const ElementRecord& record = Record(element);
  size_t pos = static_cast<size_t>(record.start_tag_begin) + 1;
  const auto end = static_cast<size_t>(record.start_tag_end);
  while (pos < end && IsXmlSpace(text_[pos])) ++pos;
  while (pos < end && !EndsName(text_[pos])) ++pos;
  while (pos < end) {
    while (pos < end && (IsXmlSpace(text_[pos]) || text_[pos] == u'/')) ++pos;
    const size_t nameBegin = pos;
    while (pos < end && !EndsName(text_[pos])) ++pos;
    const std::u16string_view name = text_.substr(nameBegin, pos - nameBegin);
    while (pos < end && IsXmlSpace(text_[pos])) ++pos;
    // Without progress (a quote or other name-ending character stands at pos) one character is
    // stepped over, so the loop always advances.
    if (pos >= end || text_[pos] != u'=') {
      // Not "name=": step over what stands there.
      if (pos == nameBegin) ++pos;
      continue;
    }
    ++pos;
    while (pos < end && IsXmlSpace(text_[pos])) ++pos;
    // An unquoted value is not taken; its characters are read as a name on the next pass.
    if (pos >= end || !IsQuote(text_[pos])) continue;
    const char16_t quote = text_[pos++];
    const size_t valueBegin = pos;
    while (pos < end && text_[pos] != quote) ++pos;
    const std::u16string_view value = text_.substr(valueBegin, pos - valueBegin);
    if (pos < end) ++pos;
    take(name, value);
  }
}

// Every problem is counted, but only the first kMaxKeptProblems keep a text and line; GpxImport
// lists some of those and states the rest as a number from problemCount.
void GpxWalker::Problem(int element, std::string text) {
  ++content_.problemCount;
  if (content_.problems.size() >= GpxContent::kMaxKeptProblems) return;
  const int32_t line = lines_.LineAt(static_cast<size_t>(Record(element).start_tag_begin));
  content_.problems.push_back({line, std::move(text)});
}

// The first lat and the first lon attribute count; repeats are ignored, and names are compared
// with any prefix left on.
bool GpxWalker::ReadPosition(int element, std::string_view owner, double& latitude,
                             double& longitude) {
  std::optional<std::u16string_view> latText;
  std::optional<std::u16string_view> lonText;
  ForEachAttribute(element, [&](std::u16string_view name, std::u16string_view value) {
    if (name == u"lat" && !latText) latText = value;
    if (name == u"lon" && !lonText) lonText = value;
  });
  // The limit is on the absolute value: a lat of -90 or 90 is kept, 90.5 is reported.
  const auto read = [&](const std::optional<std::u16string_view>& text, std::string_view field,
                        double limit, std::string_view low, std::string_view high, double& out) {
    if (!text) {
      Problem(element, GpxMessage(kGpxMissingAttributeText, {owner, field}));
      return false;
    }
    // Copied only for an entity: a day's points are two attributes each.
    std::u16string storage;
    std::u16string_view decoded = *text;
    if (decoded.find(u'&') != std::u16string_view::npos) decoded = storage = DecodeText(decoded);
    const std::optional<double> value = ParseGpxNumber(decoded);
    if (!value) {
      Problem(element, GpxMessage(kGpxNotNumberText, {owner, field, Shown(Trim(decoded))}));
      return false;
    }
    if (std::fabs(*value) > limit) {
      Problem(element,
              GpxMessage(kGpxOutOfRangeText, {owner, field, Shown(Trim(decoded)), low, high}));
      return false;
    }
    out = *value;
    return true;
  };
  // The && stops at a bad lat, so a point with both attributes bad reports only lat; either
  // failure makes the caller drop the point.
  return read(latText, "lat", 90.0, "-90", "90", latitude) &&
         read(lonText, "lon", 180.0, "-180", "180", longitude);
}

// An empty or child-bearing element leaves value untouched and returns true, so callers preset
// value to a mark they can recognise afterwards.
bool GpxWalker::ReadNumber(int element, std::string_view owner, const NumberField& field,
                           double& value) {
  std::u16string storage;
  const std::u16string_view text = TextOf(element, storage);
  if (text.empty()) return true;
  const std::optional<double> number = ParseGpxNumber(text);
  if (!number) {
    Problem(element, GpxMessage(kGpxNotNumberText, {owner, field.name, Shown(text)}));
    return false;
  }
  if (*number < field.minimum || *number > field.maximum) {
    Problem(element, GpxMessage(kGpxOutOfRangeText,
                                {owner, field.name, Shown(text), field.low, field.high}));
    return false;
  }
  value = *number;
  return true;
}

// depth counts the levels still searched below element; the first usable speed and course win, and
// only while the trkpt's own elements gave none.
void GpxWalker::ReadExtensions(int element, int depth, GpxTrackPoint& point) {
  // Foreign data: a value that cannot be read is passed over, the point kept.
  for (int child = Record(element).first_child; child != 0; child = Record(child).next_sibling) {
    const std::u16string_view name = LocalNameOf(child);
    std::u16string storage;
    if (name == u"speed" && point.speedKnots == GpxTrackPoint::kNotGiven) {
      const std::optional<double> speed = ParseGpxNumber(TextOf(child, storage));
      if (speed && *speed >= kSpeed.minimum && *speed <= kSpeed.maximum) {
        // The file gives metres per second; the point keeps knots, as its own speed element is
        // converted below.
        point.speedKnots = *speed * kKnotsPerMetreSecond;
      }
    } else if ((name == u"course" || name == u"heading") &&
               point.courseDegrees == GpxTrackPoint::kNotGiven) {
      const std::optional<double> course = ParseGpxNumber(TextOf(child, storage));
      if (course && *course >= kCourse.minimum && *course <= kCourse.maximum) {
        point.courseDegrees = *course;
      }
    } else if (name == u"foldedMovingSeconds") {
      const std::optional<double> seconds = ParseGpxNumber(TextOf(child, storage));
      // Only a whole number of seconds from 0 up is taken; each later usable one replaces the one
      // before.
      if (seconds && *seconds >= 0.0 && *seconds <= kMaxFoldedMovingSeconds &&
          *seconds == std::floor(*seconds)) {
        point.foldedMovingSeconds = static_cast<int32_t>(*seconds);
      }
    } else if (depth > 1) {
      ReadExtensions(child, depth - 1, point);
    }
  }
}

// Any child that cannot be read drops the whole point after its problem is reported; only points
// read without fault reach trackPoints.
void GpxWalker::ReadTrackPoint(int element) {
  constexpr std::string_view kOwner = "trkpt";
  GpxTrackPoint point;
  if (!ReadPosition(element, kOwner, point.latitude, point.longitude)) return;
  int extensions = 0;
  for (int child = Record(element).first_child; child != 0; child = Record(child).next_sibling) {
    const std::u16string_view name = LocalNameOf(child);
    bool ok = true;
    if (name == u"ele") {
      ok = ReadNumber(child, kOwner, kElevation, point.elevation);
    } else if (name == u"time") {
      std::u16string storage;
      const std::u16string_view text = TextOf(child, storage);
      const std::optional<int64_t> seconds = ParseGpxTime(text);
      if (seconds) {
        point.secondsSinceEpoch = *seconds;
        point.hasTime = true;
      } else if (!text.empty()) {
        Problem(child, GpxMessage(kGpxBadTimeText, {kOwner, Shown(text)}));
        ok = false;
      }
    } else if (name == u"speed") {
      // Started at kNotGiven so that an empty speed element leaves speedKnots unset instead of
      // storing a converted mark.
      double metresPerSecond = GpxTrackPoint::kNotGiven;
      ok = ReadNumber(child, kOwner, kSpeed, metresPerSecond);
      if (ok && metresPerSecond != GpxTrackPoint::kNotGiven) {
        point.speedKnots = metresPerSecond * kKnotsPerMetreSecond;
      }
    } else if (name == u"course") {
      ok = ReadNumber(child, kOwner, kCourse, point.courseDegrees);
    } else if (name == u"geoidheight") {
      ok = ReadNumber(child, kOwner, kGeoidHeight, point.geoidSeparation);
    } else if (name == u"sat") {
      double satellites = -1.0;
      ok = ReadNumber(child, kOwner, kSatellites, satellites);
      if (ok && satellites >= 0.0) point.satellites = static_cast<int32_t>(satellites);
    } else if (name == u"extensions" && extensions == 0) {
      extensions = child;
    }
    if (!ok) return;
  }
  // After the point's own elements, which come first where both say the same.
  if (extensions != 0) ReadExtensions(extensions, kExtensionDepth, point);
  content_.trackPoints.push_back(point);
}

// The trkseg elements of this track are appended in order to the one list shared by every trk; the
// first non-empty name among all tracks becomes trackName.
void GpxWalker::ReadTrack(int element) {
  for (int segment = Record(element).first_child; segment != 0;
       segment = Record(segment).next_sibling) {
    if (LocalNameOf(segment) == u"name" && content_.trackName.empty()) {
      content_.trackName = Utf8TextOf(segment);
      continue;
    }
    // Anything else, trkpt elements placed directly under trk included, is ignored.
    if (LocalNameOf(segment) != u"trkseg") continue;
    for (int point = Record(segment).first_child; point != 0; point = Record(point).next_sibling) {
      if (LocalNameOf(point) == u"trkpt") ReadTrackPoint(point);
    }
  }
}

// The first name, desc and cmt each count; cmt becomes the description only when there is no desc.
std::optional<GpxWaypoint> GpxWalker::ReadWaypoint(int element, std::string_view owner) {
  GpxWaypoint waypoint;
  if (!ReadPosition(element, owner, waypoint.latitude, waypoint.longitude)) return std::nullopt;
  std::string comment;
  for (int child = Record(element).first_child; child != 0; child = Record(child).next_sibling) {
    const std::u16string_view name = LocalNameOf(child);
    if (name == u"name" && waypoint.name.empty()) {
      waypoint.name = Utf8TextOf(child);
    } else if (name == u"desc" && waypoint.description.empty()) {
      waypoint.description = Utf8TextOf(child);
    } else if (name == u"cmt" && comment.empty()) {
      comment = Utf8TextOf(child);
    }
  }
  if (waypoint.description.empty()) waypoint.description = std::move(comment);
  return waypoint;
}

// A route none of whose points could be read is not kept, name and all, though its points'
// problems stay counted.
void GpxWalker::ReadRoute(int element) {
  GpxRoute route;
  for (int child = Record(element).first_child; child != 0; child = Record(child).next_sibling) {
    const std::u16string_view name = LocalNameOf(child);
    if (name == u"name" && route.name.empty()) {
      route.name = Utf8TextOf(child);
    } else if (name == u"rtept") {
      if (std::optional<GpxWaypoint> point = ReadWaypoint(child, "rtept")) {
        route.points.push_back(std::move(*point));
      }
    }
  }
  if (!route.points.empty()) content_.routes.push_back(std::move(route));
}

// The root must have the local name gpx, with any prefix; only its direct trk, wpt and rte
// children are read and all others ignored.
void GpxWalker::Read() {
  const int root = Record(0).first_child;
  if (LocalNameOf(root) != u"gpx") {
    // Without a root element the fault is placed at offset 0, the first line, and the message
    // shows an empty name.
    const auto at = root != 0 ? static_cast<size_t>(Record(root).start_tag_begin) : 0;
    content_.failure = GpxContent::Failure::kNotGpx;
    content_.failureProblem = {lines_.LineAt(at),
                               GpxMessage(kGpxNotGpxText, {Shown(NameOf(root))})};
    return;
  }
  for (int child = Record(root).first_child; child != 0; child = Record(child).next_sibling) {
    const std::u16string_view name = LocalNameOf(child);
    if (name == u"trk") {
      ReadTrack(child);
    } else if (name == u"wpt") {
      if (std::optional<GpxWaypoint> waypoint = ReadWaypoint(child, "wpt")) {
        content_.waypoints.push_back(std::move(*waypoint));
      }
    } else if (name == u"rte") {
      ReadRoute(child);
    }
  }
}

}  // namespace

// Parsing is done before any element is read, so a document the engine refuses yields no points,
// only the failure and its line.
GpxContent ReadGpxText(std::u16string text) {
  GpxContent content;
  XmlTree tree;
  if (!tree.ParseText(std::move(text))) {
    // The engine keeps the text it refused.
    const std::u16string& document = tree.DocumentText();
    LineCounter lines(document);
    content.failure = GpxContent::Failure::kNotXml;
    // The engine gives a reason but no place, so LocateXmlFault's guess supplies the line.
    content.failureProblem = {lines.LineAt(LocateXmlFault(document)),
                              GpxMessage(kGpxNotXmlText, {Utf16ToUtf8(tree.ErrorText())})};
    return content;
  }
  // The walker borrows tree and content and is dropped at the end of this statement, before tree
  // goes out of scope.
  GpxWalker(tree, content).Read();
  return content;
}

}  // namespace orv
