#include "exchange/kml_reader.h"
#include "exchange/message_parts.h"

#include <algorithm>
#include <exception>

#include "exchange/kml_coordinates.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_tree.h"
#include "platform/large_buffer.h"

namespace orv {
namespace {

enum class PlacemarkScope { kPointsAndLines, kPointsOnly };

class KmlWalker {
 public:
  explicit KmlWalker(XmlTree& tree) : tree_(tree), lines_(tree.DocumentText()) {}

  KmlContent Read();

 private:
  void ReadPlacemarks(PlacemarkScope scope);
  void ReadPlacemark(PlacemarkScope scope);
  void ReadFirstFolder();
  void TakeLineStrings();
  // In the current element: the coordinates text of the first "coordinates"
  // child, parsed into `out`; `bad` is told why for each piece that is no
  // tuple. False when there is no piece at all, good or bad. The cursor ends
  // where it started.
  bool TakeCoordinates(std::vector<KmlCoordinate>& out, const CoordinateProblemFn& bad);
  // A problem of the Placemark being read.
  void Problem(std::string text);

  XmlTree& tree_;
  LineCounter lines_;
  KmlContent content_;
  int placemark_ = 0;  // the element of the Placemark being read
};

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

void KmlWalker::Problem(std::string text) {
  ++content_.problemCount;
  if (content_.problems.size() >= GpxContent::kMaxKeptProblems) return;
  const int32_t line = lines_.LineAt(static_cast<size_t>(tree_.Record(placemark_).start_tag_begin));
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
  ReserveLinePoints(tree_.DocumentText(), content_.linePoints);
  tree_.ResetCursor();
  if (tree_.FindElement(u"kml") && tree_.EnterElement()) {
    if (tree_.FindElement(u"Document") && tree_.EnterElement()) {
      ReadPlacemarks(PlacemarkScope::kPointsAndLines);
      if (content_.points.empty()) {
        // Back to the Document's first child: the cursor only moves forward.
        tree_.ResetCursor();
        if (tree_.FindElement(u"kml") && tree_.EnterElement() && tree_.FindElement(u"Document") &&
            tree_.EnterElement()) {
          ReadFirstFolder();
        }
      }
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
