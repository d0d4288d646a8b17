// The XML engine and the KML import over any bytes. Invariants: a parsed
// document's index describes its tags (each record's offsets point at its
// "<" and ">", children lie inside their parent in order, and the cursor
// reaches every record once); every position read or imported is finite and
// on the globe, and an imported line point is the tuple it came from (a
// timed point the gx:Track point, with its time); an import that fails
// leaves the Recorded track and the navigation database as they were.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/navigator.h"
#include "exchange/file_import.h"
#include "exchange/kml_reader.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_tree.h"
#include "fuzz_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

namespace {

using namespace orv;

using orv::fuzz::Check;

// Takes raw degrees, so it serves the KML tuples and gx:Track points as well as LatLong values;
// NaN fails isfinite and would also fail the range tests, but infinities must be stopped before
// fabs.
bool OnTheGlobe(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
         std::fabs(longitude) <= 180.0;
}

// A LatLong must first count itself valid; only then are its degrees held to the globe.
bool IsGoodPosition(const LatLong& position) {
  return position.IsValid() && OnTheGlobe(position.LatitudeDegrees(), position.LongitudeDegrees());
}

// The index of a parsed document, record by record and as a tree.
void CheckIndex(const XmlTree& tree) {
  // Offsets index UTF-16 code units of the decoded document text, not the input bytes.
  const std::u16string& text = tree.DocumentText();
  // The bounds check comes before the indexing, so an offset off the text aborts with a message
  // instead of reading outside the string.
  const auto at = [&text](int32_t offset) -> char16_t {
    Check(offset >= 0 && static_cast<size_t>(offset) < text.size(), "an offset off the text");
    return text[static_cast<size_t>(offset)];
  };
  const int count = tree.RecordCount();
  // Record 0 stands for the document itself, whose one child must be the top element at record 1;
  // because of that, 0 can mean "no child" in first_child and next_sibling.
  Check(count >= 2, "a parsed document without an element");
  Check(tree.Record(0).first_child == 1 && tree.Record(0).last_child == 1,
        "the top element is not the first record");
  // With each parent recorded before its children, walking records in index order always meets a
  // parent first.
  for (int i = 1; i < count; ++i) {
    const ElementRecord& record = tree.Record(i);
    Check(record.parent >= 0 && record.parent < i, "a parent recorded after its child");
    Check(at(record.start_tag_begin) == u'<' && at(record.start_tag_end) == u'>' &&
              record.start_tag_begin < record.start_tag_end,
          "a start tag that is not one");
    // In an empty element "<a/>" the end tag begin points at the "/" and both tag ends share the
    // one ">".
    if (record.IsEmptyElement()) {
      Check(at(record.end_tag_begin) == u'/' && record.end_tag_end == record.start_tag_end,
            "an empty element that does not end in \"/>\"");
      Check(record.first_child == 0, "an empty element with children");
    } else {
      Check(record.start_tag_end < record.end_tag_begin &&
                record.end_tag_begin < record.end_tag_end && at(record.end_tag_begin) == u'<' &&
                at(record.end_tag_end) == u'>',
            "an end tag that is not one");
    }
    // Each child must begin after the previous one ends, the first after the parent's start tag:
    // with a start tag ending at 10 and a first child spanning 12..20, the next child must begin
    // past 20.
    int32_t previousEnd = record.start_tag_end;
    int last = 0;
    for (int child = record.first_child; child != 0; child = tree.Record(child).next_sibling) {
      Check(child > i && child < count, "a child recorded before its parent");
      const ElementRecord& inner = tree.Record(child);
      Check(inner.parent == i, "a child that names another parent");
      Check(inner.start_tag_begin > previousEnd, "children out of order or outside the parent");
      previousEnd = inner.end_tag_end;
      last = child;
    }
    Check(last == record.last_child, "last_child is not the last child");
    // Only an element with children is held to this; an empty one has none, and its end_tag_begin
    // is the "/" inside its own start tag.
    if (last != 0) Check(previousEnd < record.end_tag_begin, "a child past its parent's end tag");
  }
}

// Walks every element with the cursor, reading each one's name and text.
void WalkWithCursor(XmlTree& tree) {
  // Each element found is entered at once, and a level with nothing left is left; the loop ends
  // when LeaveElement fails, so the walk goes depth first over the whole tree.
  tree.ResetCursor();
  int visited = 0;
  for (;;) {
    if (tree.FindElement()) {
      ++visited;
      const int element = tree.CurrentElement();
      Check(element > 0 && element < tree.RecordCount(), "the cursor off the index");
      Check(tree.Record(element).parent == tree.ParentElement(), "the cursor lost its parent");
      // Read only so that name extraction runs on every element; the result is not checked.
      tree.ElementName();
      std::u16string storage;
      // The view may rest on the scratch storage or on the document text; either way it must equal
      // the copied text.
      Check(tree.ElementTextView(storage) == tree.ElementText(),
            "the text view and the text differ");
      Check(tree.EnterElement(), "an element found but not entered");
    } else if (!tree.LeaveElement()) {
      break;
    }
  }
  // Every record but the document record must be found exactly once.
  Check(visited == tree.RecordCount() - 1, "the cursor does not reach every record once");
}

void CheckKmlContent(const KmlContent& content) {
  for (const KmlPointCandidate& point : content.points) {
    Check(IsGoodPosition(point.position), "a Point off the globe");
  }
  for (const KmlCoordinate& point : content.linePoints) {
    Check(OnTheGlobe(point.latitude, point.longitude), "a LineString tuple off the globe");
  }
  for (const GpxTrackPoint& point : content.trackPoints) {
    Check(OnTheGlobe(point.latitude, point.longitude), "a gx:Track point off the globe");
    // A gx:Track point is taken only together with its time.
    Check(point.hasTime, "a gx:Track point without its time");
  }
  // A document read as a gx:Track yields no LineString tuples, so the two lists are never both
  // filled.
  Check(content.trackPoints.empty() || content.linePoints.empty(), "lines read beside a gx:Track");
}

// What a failed import must leave alone.
struct Before {
  int32_t points;
  std::vector<std::string> pointTimes;
  std::string trackName;
  std::string trackPath;
  int waypoints;
  int routes;
  // The change counter catches edits that leave the counts unchanged, such as a waypoint replaced.
  uint64_t changes;
};

std::vector<std::string> PointTimes(const Track& track) {
  std::vector<std::string> times;
  track.ForEachPoint(0, track.PointCount(), [&times](int32_t, const TrackPoint& point) {
    // Times are compared as text to the second, which is all the track's times are checked to.
    times.push_back(point.GetFixTime().Format("%Y-%m-%d %H:%M:%S"));
  });
  return times;
}

Before Take(const Navigator& navigator, const NavigationDatabase& database) {
  const Track& track = navigator.Recorded();
  return {track.PointCount(),       PointTimes(track),     track.Name(),          track.FilePath(),
          database.WaypointCount(), database.RouteCount(), database.ChangeCount()};
}

// A track and a database that are not empty, so that a failed import clearing or replacing them
// shows in the snapshot; the three fixes lie 0.001 degrees of latitude and one second apart.
void SeedProgram(Navigator& navigator, NavigationDatabase& database) {
  std::vector<TrackPoint> fixes;
  for (int i = 0; i < 3; ++i) {
    LatLong position;
    position.SetDegrees(48.0 + 0.001 * i, 11.0);
    fixes.push_back(ImportedLinePoint(position, 1700000000 + i));
  }
  int error = 0;
  navigator.Recorded().AppendPoints(fixes, error);
  navigator.Recorded().SetName("before.txt");
  navigator.Recorded().SetFilePath("/before.txt");
  LatLong home;
  home.SetDegrees(48.1, 11.5);
  database.AppendWaypoint(Waypoint("HOME", home));
  database.AppendRoute(Route("TOUR", {"HOME"}));
}

// An imported line point carries its tuple to four decimals of a minute.
constexpr double kLineTolerance = 1e-5;

// The track keeps the tuples in order, leaving out those too close to the
// point before; a point left out moves the time of the one kept to its own
// second. So each point is a tuple at or before its second's index, after
// the tuple of the point before it.
void CheckLine(const Track& track, const std::vector<KmlCoordinate>& tuples) {
  // next is the first tuple a following point may still match; a point dated second 4 after one
  // that matched tuple 1 must match tuple 2, 3 or 4.
  size_t next = 0;
  track.ForEachPoint(0, track.PointCount(), [&](int32_t, const TrackPoint& point) {
    Check(IsGoodPosition(point.Position()), "a track point off the globe");
    // Imported line points are dated one second per tuple from kImportedLineFirstSecond, so the
    // offset is an index into the tuples.
    const int64_t second = point.GetFixTime().SecondsSinceEpoch() - kImportedLineFirstSecond;
    Check(second >= 0 && static_cast<size_t>(second) < tuples.size(),
          "a track point dated outside the line");
    const double latitude = point.Position().LatitudeDegrees();
    const double longitude = point.Position().LongitudeDegrees();
    // Skips tuples left out by the track until one matches, but never past the point's own second.
    while (next <= static_cast<size_t>(second) &&
           !(std::fabs(latitude - tuples[next].latitude) <= kLineTolerance &&
             std::fabs(longitude - tuples[next].longitude) <= kLineTolerance)) {
      ++next;
    }
    Check(next <= static_cast<size_t>(second), "a track point that is no tuple of the line");
    // Moves past the matched tuple so that the next point must match a later one, which keeps the
    // order.
    ++next;
  });
}

// The track keeps the gx:Track points in order, leaving out those the
// movement filter drops; each keeps its place and its time.
void CheckTimedTrack(const Track& track, const std::vector<GpxTrackPoint>& points) {
  size_t next = 0;
  track.ForEachPoint(0, track.PointCount(), [&](int32_t, const TrackPoint& point) {
    Check(IsGoodPosition(point.Position()), "a track point off the globe");
    const double latitude = point.Position().LatitudeDegrees();
    const double longitude = point.Position().LongitudeDegrees();
    const int64_t second = point.GetFixTime().SecondsSinceEpoch();
    // The same second and latitude, and a longitude equal or a full 360 degrees apart, so that
    // -180 and 180 count as one meridian.
    const auto same = [&](const GpxTrackPoint& p) {
      const double east = std::fabs(longitude - p.longitude);
      return p.secondsSinceEpoch == second && std::fabs(latitude - p.latitude) <= 1e-9 &&
             (east <= 1e-9 || east >= 360.0 - 1e-9);
    };
    while (next < points.size() && !same(points[next])) ++next;
    Check(next < points.size(), "a track point that is no gx:Track point");
    ++next;
  });
}

// expected is held against the import only when parsed is true; otherwise it stays empty.
void CheckImport(std::string_view bytes, const KmlContent& expected, bool parsed) {
  Navigator navigator;
  NavigationDatabase database;
  ScriptedPrompter prompter;
  database.SetPrompter(&prompter);
  SeedProgram(navigator, database);
  const Before before = Take(navigator, database);

  FileImporter importer(navigator, database, prompter);
  // The importer gets the raw bytes and decodes them itself, so its decoding is checked alongside
  // the reader's.
  const ImportReport report = importer.ImportKmlBytes(bytes, "/fuzz/input.kml");
  const Track& track = navigator.Recorded();
  const bool trackUntouched =
      track.PointCount() == before.points && PointTimes(track) == before.pointTimes &&
      track.Name() == before.trackName && track.FilePath() == before.trackPath;
  // A document the parser took may fail only for lack of memory, and any failure must have told
  // the user and left the track and database untouched.
  if (!report.Ok()) {
    Check(!parsed || report.failure == ImportReport::Failure::kOutOfMemory,
          "a document that parses failed to import");
    Check(!prompter.Asked().empty(), "a failure without a message");
    Check(trackUntouched, "a failed import changed the track");
    Check(database.WaypointCount() == before.waypoints && database.RouteCount() == before.routes &&
              database.ChangeCount() == before.changes,
          "a failed import changed the database");
    return;
  }
  // Without line points, the track, names included, must be as seeded; without Points, the
  // database counts must be.
  if (report.linePoints == 0) Check(trackUntouched, "the track changed without a line");
  if (report.pointCandidates == 0) {
    Check(database.WaypointCount() == before.waypoints && database.RouteCount() == before.routes,
          "the database changed without a Point");
  }
  if (parsed) {
    // The report counts LineString tuples and gx:Track points together as line points.
    Check(report.linePoints == expected.linePoints.size() + expected.trackPoints.size() &&
              report.pointCandidates == expected.points.size(),
          "the import read other content than the reader");
  }
  Check(report.waypoints.size() <= report.pointCandidates, "more waypoints than Points");
  if (report.linePoints != 0) {
    Check(report.trackPoints == track.PointCount(), "the report miscounts the track");
    // A track that was replaced takes the last part of the import path as its name and the whole
    // path as its file path.
    Check(track.Name() == "input.kml" && track.FilePath() == "/fuzz/input.kml",
          "the track is not named after the file");
  }
  // Which check applies follows the reader: gx:Track points if it found any, else the LineString
  // tuples.
  if (report.linePoints != 0 && parsed) {
    if (expected.trackPoints.empty()) {
      CheckLine(track, expected.linePoints);
    } else {
      CheckTimedTrack(track, expected.trackPoints);
    }
  }
  for (int i = 0; i < database.WaypointCount(); ++i) {
    Check(IsGoodPosition(database.WaypointAt(i)->Position()), "a waypoint off the globe");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The bytes are decoded into the text the tree parses.
  const DecodedDocument decoded = DecodeDocumentBytes(bytes);

  XmlTree tree;
  const bool parsed = tree.ParseText(decoded.text);
  KmlContent content;
  if (parsed) {
    Check(tree.ErrorText().empty(), "a parsed document with an error");
    CheckIndex(tree);
    WalkWithCursor(tree);
    content = ReadKmlContent(tree);
    CheckKmlContent(content);
  } else {
    Check(!tree.ErrorText().empty(), "a parse that failed without saying why");
    // After a failed parse only the document record remains.
    Check(tree.RecordCount() == 1, "a failed parse kept records");
  }

  // Reader and import are compared only when the parse succeeded and the bytes did not decode as
  // binary.
  CheckImport(bytes, content, parsed && !decoded.binary);
  return 0;
}
