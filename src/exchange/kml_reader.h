#pragma once

#include <string>
#include <vector>

#include "exchange/gpx_reader.h"
#include "exchange/kml_coordinates.h"
#include "nmea/lat_long.h"

namespace orv {

class XmlTree;

// A Point of a Placemark, with the name of that Placemark.
struct KmlPointCandidate {
  LatLong position;
  std::string name;  // UTF-8; empty when the Placemark had none before the Point
};

inline constexpr std::string_view kKmlTrackCountsText =
    "<gx:Track> has %1 <when> and %2 <gx:coord>";

// What an import takes from a KML document.
struct KmlContent {
  std::vector<KmlPointCandidate> points;  // waypoint candidates, in document order
  std::vector<KmlCoordinate> linePoints;  // every good LineString tuple, in document order
  // The points of every gx:Track, in document order, each with its time,
  // its altitude when its gx:coord has one and its speed when the track
  // carries one in the field kKmlTrackSpeedField. When there are any, the
  // track is made of them: they carry times, which LineStrings do not, and
  // the LineStrings are not read at all (linePoints stays empty).
  std::vector<GpxTrackPoint> trackPoints;
  // What was left out for bad coordinates, each on the line of its
  // Placemark, as a GPX document's problems are: the Placemark of a Point
  // with a tuple that is no position or without any tuple (once, by its
  // first problem); a LineString tuple that is no position (the line goes
  // on without it); a LineString without any tuple. Of a gx:Track, on their
  // own lines: a when that is no UTC date and time or a gx:coord that is no
  // position (the point is left out), and, on the track's line, a track
  // whose numbers of when and gx:coord differ (the points without a partner
  // are left out). The first GpxContent::kMaxKeptProblems keep their text,
  // by line; all are counted.
  std::vector<GpxProblem> problems;
  size_t problemCount = 0;
};

// Walks a parsed document: kml, then its Document and every Placemark in
// it (a Point after the Placemark's name, else the LineStrings of a
// MultiGeometry or GeometryCollection, else its own LineStrings; in a
// Document with a gx:Track, the gx:Tracks of a Placemark, of its
// gx:MultiTrack or of its MultiGeometry in place of LineStrings). When the
// Document gave no Point, the Placemarks of its first Folder are read for
// Points; without a Document, those of the first Folder of kml. Missing
// elements are skipped; bad coordinates are problems (KmlContent).
KmlContent ReadKmlContent(XmlTree& tree);

}  // namespace orv
