#include "exchange/kml_reader.h"
#include "exchange/message_parts.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "exchange/kml_coordinates.h"
#include "exchange/kml_track_writer.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_tree.h"
#include "platform/large_buffer.h"

namespace orv {
namespace {

enum class PlacemarkScope { kPointsAndLines, kPointsOnly };

bool IsXmlBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool EndsXmlName(char16_t c) {
  return IsXmlBlank(c) || c == u'>' || c == u'/' || c == u'=';
}

// The elements that hold gx:Tracks: a gx:MultiTrack, and the geometry groups
// that hold LineStrings.
bool HoldsTracks(std::u16string_view name) {
  return name == u"gx:MultiTrack" || name == u"MultiGeometry" || name == u"GeometryCollection";
}

// One point of a gx:Track as far as it has been read.
struct TrackTime {
  int element = 0;
  std::optional<int64_t> seconds;
};
struct TrackPlace {
  int element = 0;
  std::optional<KmlTrackCoordinate> coordinate;
};

class KmlWalker {
 public:
  explicit KmlWalker(XmlTree& tree) : tree_(tree), lines_(tree.DocumentText()) {}

  KmlContent Read();

 private:
  void ReadPlacemarks(PlacemarkScope scope);
  void ReadPlacemark(PlacemarkScope scope);
  void ReadFirstFolder();
  bool EnterDocument();
  // Whether any Placemark of the Document holds a gx:Track; the cursor ends
  // at the Document's start.
  bool DocumentHasTrack();
  bool HasTrackBelow(int depth);
  void TakeLineStrings();
  // The gx:Tracks among the current element's children, and in those that
  // hold tracks, down to `depth` levels.
  void TakeTracks(int depth);
  // The current gx:Track.
  void TakeTrack();
  // The speeds of the current ExtendedData, when it holds our field.
  void TakeTrackSpeeds();
  // The current element's name, as it stands in the start tag.
  std::u16string_view CurrentName() const;
  // The text of an element passed earlier, without a copy where it holds no
  // entity and no markup.
  std::u16string_view TextOf(int element, std::u16string& storage) const;
  // The value of the attribute `name` of the current element's start tag.
  std::optional<std::u16string_view> CurrentAttribute(std::u16string_view name) const;
  // In the current element: the coordinates text of the first "coordinates"
  // child, parsed into `out`; `bad` is told why for each piece that is no
  // tuple. False when there is no piece at all, good or bad. The cursor ends
  // where it started.
  bool TakeCoordinates(std::vector<KmlCoordinate>& out, const CoordinateProblemFn& bad);
  // A problem of the Placemark being read, or of one of its elements.
  void Problem(std::string text, int element = 0);

  XmlTree& tree_;
  LineCounter lines_;
  KmlContent content_;
  int placemark_ = 0;    // the element of the Placemark being read
  bool tracks_ = false;  // the Document has a gx:Track: lines are read from those
  // The parts of the gx:Track being read, kept for the next one.
  std::vector<TrackTime> times_;
  std::vector<TrackPlace> places_;
  std::vector<int> speeds_;
};

std::u16string_view KmlWalker::CurrentName() const {
  const int element = tree_.CurrentElement();
  if (element <= 0) return {};
  const std::u16string_view text(tree_.DocumentText());
  const ElementRecord& record = tree_.Record(element);
  const auto begin = static_cast<size_t>(record.start_tag_begin) + 1;
  const auto limit = static_cast<size_t>(record.start_tag_end);
  size_t end = begin;
  while (end < limit && !EndsXmlName(text[end])) ++end;
  return text.substr(begin, end - begin);
}

std::u16string_view KmlWalker::TextOf(int element, std::u16string& storage) const {
  const ElementRecord& record = tree_.Record(element);
  if (record.IsEmptyElement()) return {};
  const auto begin = static_cast<size_t>(record.start_tag_end) + 1;
  const std::u16string_view text =
      std::u16string_view(tree_.DocumentText())
          .substr(begin, static_cast<size_t>(record.end_tag_begin) - begin);
  if (text.find_first_of(u"&<") == std::u16string_view::npos) return text;
  storage = tree_.ElementTextOf(element);
  return storage;
}

std::optional<std::u16string_view> KmlWalker::CurrentAttribute(std::u16string_view name) const {
  const std::u16string_view text(tree_.DocumentText());
  const ElementRecord& record = tree_.Record(tree_.CurrentElement());
  size_t pos = static_cast<size_t>(record.start_tag_begin) + 1 + CurrentName().size();
  const auto end = static_cast<size_t>(record.start_tag_end);
  while (pos < end) {
    while (pos < end && (IsXmlBlank(text[pos]) || text[pos] == u'/')) ++pos;
    const size_t nameBegin = pos;
    while (pos < end && !EndsXmlName(text[pos])) ++pos;
    const std::u16string_view attribute = text.substr(nameBegin, pos - nameBegin);
    while (pos < end && IsXmlBlank(text[pos])) ++pos;
    if (pos >= end || text[pos] != u'=') {
      if (pos == nameBegin) ++pos;
      continue;
    }
    ++pos;
    while (pos < end && IsXmlBlank(text[pos])) ++pos;
    if (pos >= end || (text[pos] != u'"' && text[pos] != u'\'')) continue;
    const char16_t quote = text[pos++];
    const size_t valueBegin = pos;
    while (pos < end && text[pos] != quote) ++pos;
    if (attribute == name) return text.substr(valueBegin, pos - valueBegin);
    if (pos < end) ++pos;
  }
  return std::nullopt;
}

bool KmlWalker::TakeCoordinates(std::vector<KmlCoordinate>& out, const CoordinateProblemFn& bad) {
  if (!tree_.EnterElement()) return false;
  const size_t before = out.size();
  bool badTuple = false;
  if (tree_.FindElement(u"coordinates")) {
    std::u16string decoded;
    ParseCoordinateList(tree_.ElementTextView(decoded), out, [&](std::string problem) {
      badTuple = true;
      bad(std::move(problem));
    });
  }
  tree_.LeaveElement();
  return out.size() != before || badTuple;
}

void KmlWalker::Problem(std::string text, int element) {
  ++content_.problemCount;
  if (content_.problems.size() >= GpxContent::kMaxKeptProblems) return;
  const int32_t line = lines_.LineAt(
      static_cast<size_t>(tree_.Record(element != 0 ? element : placemark_).start_tag_begin));
  content_.problems.push_back({line, std::move(text)});
}

void KmlWalker::TakeLineStrings() {
  while (tree_.FindElement(u"LineString")) {
    // A bad tuple is left out of the line, which goes on without it.
    if (!TakeCoordinates(content_.linePoints,
                         [this](std::string problem) { Problem(std::move(problem)); })) {
      Problem(GpxMessage(kKmlNoCoordinatesText, {"LineString"}));
    }
  }
}

void KmlWalker::TakeTrackSpeeds() {
  if (!tree_.EnterElement()) return;
  while (tree_.FindElement(u"SchemaData")) {
    if (!tree_.EnterElement()) break;
    while (tree_.FindElement(u"gx:SimpleArrayData")) {
      if (CurrentAttribute(u"name") != kKmlTrackSpeedField || !tree_.EnterElement()) continue;
      speeds_.clear();
      while (tree_.FindElement(u"gx:value")) speeds_.push_back(tree_.CurrentElement());
      tree_.LeaveElement();
    }
    tree_.LeaveElement();
  }
  tree_.LeaveElement();
}

void KmlWalker::TakeTrack() {
  const int track = tree_.CurrentElement();
  if (!tree_.EnterElement()) return;
  times_.clear();
  places_.clear();
  speeds_.clear();
  std::u16string decoded;
  std::string why;
  while (tree_.FindElement()) {
    const std::u16string_view name = CurrentName();
    if (name == u"when") {
      const int element = tree_.CurrentElement();
      const std::u16string_view text = tree_.ElementTextView(decoded);
      const std::optional<int64_t> seconds = ParseGpxTime(text);
      if (!seconds) Problem(GpxMessage(kGpxBadTimeText, {"when", Shown(text)}), element);
      times_.push_back({element, seconds});
    } else if (name == u"gx:coord") {
      const int element = tree_.CurrentElement();
      std::optional<KmlTrackCoordinate> coordinate =
          ParseTrackCoordinate(tree_.ElementTextView(decoded), &why);
      if (!coordinate) Problem(std::move(why), element);
      places_.push_back({element, coordinate});
    } else if (name == u"ExtendedData") {
      TakeTrackSpeeds();
    }
  }
  tree_.LeaveElement();
  if (times_.size() != places_.size()) {
    Problem(GpxMessage(kKmlTrackCountsText,
                       {std::to_string(times_.size()), std::to_string(places_.size())}),
            track);
  }
  // Speeds that do not go with the points one for one are not used.
  const bool withSpeeds = speeds_.size() == times_.size();
  const size_t count = std::min(times_.size(), places_.size());
  for (size_t i = 0; i < count; ++i) {
    if (!times_[i].seconds || !places_[i].coordinate) continue;
    const KmlTrackCoordinate& place = *places_[i].coordinate;
    GpxTrackPoint point;
    point.latitude = place.latitude;
    point.longitude = place.longitude;
    if (place.altitude) point.elevation = *place.altitude;
    point.hasTime = true;
    point.secondsSinceEpoch = *times_[i].seconds;
    if (withSpeeds) {
      const std::optional<double> knots = ParseGpxNumber(TextOf(speeds_[i], decoded));
      if (knots && *knots >= 0.0) point.speedKnots = *knots;
    }
    content_.trackPoints.push_back(point);
  }
}

void KmlWalker::TakeTracks(int depth) {
  while (tree_.FindElement()) {
    const std::u16string_view name = CurrentName();
    if (name == u"gx:Track") {
      TakeTrack();
    } else if (depth > 0 && HoldsTracks(name) && tree_.EnterElement()) {
      TakeTracks(depth - 1);
      tree_.LeaveElement();
    }
  }
}

bool KmlWalker::HasTrackBelow(int depth) {
  bool found = false;
  while (!found && tree_.FindElement()) {
    const std::u16string_view name = CurrentName();
    found = name == u"gx:Track";
    if (!found && depth > 0 && HoldsTracks(name) && tree_.EnterElement()) {
      found = HasTrackBelow(depth - 1);
      tree_.LeaveElement();
    }
  }
  return found;
}

bool KmlWalker::EnterDocument() {
  // Back to the start: the cursor only moves forward.
  tree_.ResetCursor();
  return tree_.FindElement(u"kml") && tree_.EnterElement() && tree_.FindElement(u"Document") &&
         tree_.EnterElement();
}

bool KmlWalker::DocumentHasTrack() {
  bool found = false;
  while (!found && tree_.FindElement(u"Placemark")) {
    if (!tree_.EnterElement()) break;
    // Looked for where ReadPlacemark looks: after the name, in a Placemark
    // that is no Point.
    tree_.FindElement(u"name");
    found = !tree_.FindElement(u"Point") && HasTrackBelow(2);
    tree_.LeaveElement();
  }
  EnterDocument();
  return found;
}

void KmlWalker::ReadPlacemark(PlacemarkScope scope) {
  placemark_ = tree_.CurrentElement();
  if (!tree_.EnterElement()) return;
  // The name is read only for a Point: the placemarks of a long line
  // carry thousands of names that are never used.
  const int nameElement = tree_.FindElement(u"name") ? tree_.CurrentElement() : 0;
  // The Point is looked for after the name only.
  if (tree_.FindElement(u"Point")) {
    // One bad tuple and the whole Placemark is left out, named by its first problem.
    std::vector<KmlCoordinate> positions;
    std::string firstProblem;
    bool bad = false;
    if (!TakeCoordinates(positions, [&](std::string problem) {
          if (!bad) firstProblem = std::move(problem);
          bad = true;
        })) {
      bad = true;
      firstProblem = GpxMessage(kKmlNoCoordinatesText, {"Point"});
    }
    if (bad) {
      Problem(std::move(firstProblem));
    } else {
      const std::string name =
          nameElement != 0 ? Utf16ToUtf8(tree_.ElementTextOf(nameElement)) : "";
      for (const KmlCoordinate& position : positions) {
        content_.points.push_back({position.Position(), name});
      }
    }
  } else if (scope == PlacemarkScope::kPointsAndLines && tracks_) {
    TakeTracks(2);
  } else if (scope == PlacemarkScope::kPointsAndLines) {
    if (tree_.FindElement(u"MultiGeometry") || tree_.FindElement(u"GeometryCollection")) {
      if (tree_.EnterElement()) {
        TakeLineStrings();
        tree_.LeaveElement();
      }
    } else {
      TakeLineStrings();
    }
  }
  tree_.LeaveElement();
}

void KmlWalker::ReadPlacemarks(PlacemarkScope scope) {
  while (tree_.FindElement(u"Placemark")) ReadPlacemark(scope);
}

// Enters the first Folder of the current level (from its beginning) and
// reads its Placemarks for Points.
void KmlWalker::ReadFirstFolder() {
  if (!tree_.FindElement(u"Folder") || !tree_.EnterElement()) return;
  ReadPlacemarks(PlacemarkScope::kPointsOnly);
  tree_.LeaveElement();
}

// A tuple takes at least three characters and a separator, so a quarter of
// the document's length bounds the line points: with room for all of them,
// a line of a day's seconds is never copied to grow. Room that is reserved
// but not filled is never touched. Only a hint: when that much cannot be
// had, the list grows as usual.
void ReserveLinePoints(std::u16string_view text, std::vector<KmlCoordinate>& linePoints) {
  try {
    const size_t bound = text.size() / 4 + 1;
    linePoints.reserve(bound);
    AdviseLargeBuffer(linePoints.data(), bound * sizeof(KmlCoordinate));
  } catch (const std::exception&) {
  }
}

KmlContent KmlWalker::Read() {
  tree_.ResetCursor();
  if (tree_.FindElement(u"kml") && tree_.EnterElement()) {
    if (tree_.FindElement(u"Document") && tree_.EnterElement()) {
      tracks_ = DocumentHasTrack();
      if (!tracks_) ReserveLinePoints(tree_.DocumentText(), content_.linePoints);
      ReadPlacemarks(PlacemarkScope::kPointsAndLines);
      if (content_.points.empty() && EnterDocument()) ReadFirstFolder();
    } else {
      ReadFirstFolder();
    }
  }
  // A Folder read after the Document's own Placemarks may come before some of them.
  std::stable_sort(content_.problems.begin(), content_.problems.end(),
                   [](const GpxProblem& a, const GpxProblem& b) { return a.line < b.line; });
  return std::move(content_);
}

}  // namespace

KmlContent ReadKmlContent(XmlTree& tree) {
  return KmlWalker(tree).Read();
}

}  // namespace orv
