/*
 * Checks the KML text that KmlTrackWriter builds from a Track, comparing whole documents put
 * together from the helpers below and probing single features with find. Fixes go into a recorded
 * Track through FeedFixes, and BuildDocument renders them. The options set colouring by speed
 * class, an altitude mode and the distance units of the segment names: mode 2 writes absolute
 * altitudes and puts them in the names, mode 1 leaves both out. Segment cutting, name formatting,
 * tuple rounding, the timed gx:Track of dated points and the failure paths of BuildDocument and
 * Write each have their own tests.
 */
#include "exchange/kml_track_writer.h"

#include <gtest/gtest.h>

#include <charconv>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/speed_class.h"
#include "app/track.h"
#include "exchange/file_import.h"
#include "kml_test_support.h"
#include "platform/scripted_prompter.h"

namespace orv {
namespace {

using testing::FeedFixes;
using testing::FixInput;

// Every line the writer emits ends in CR LF; the document name is the second argument of
// BuildDocument, which is "t.kml" whenever Build is used.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
    "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">\r\n"
    "<Document>\r\n"
    "<name>t.kml</name>\r\n";

// Declared when the document has a timed track: the field of its speeds.
constexpr std::string_view kSpeedSchema =
    "<Schema id=\"TrackData\">\r\n"
    "<gx:SimpleArrayField name=\"speed_knots\" type=\"double\">\r\n"
    "<displayName>Speed (kn)</displayName>\r\n</gx:SimpleArrayField>\r\n</Schema>\r\n";

// The timed track's placemark around the given lines of its gx:Track.
std::string TimedTrack(std::string_view lines) {
  // The placemark's name and style are fixed; the given lines, each already ending in CR LF, are
  // pasted in unchanged.
  return "<Placemark>\r\n<name>Track with times</name>\r\n<styleUrl>#AllPathStyle</styleUrl>\r\n"
         "<gx:Track>\r\n" +
         std::string(lines) + "</gx:Track>\r\n</Placemark>\r\n";
}

// Wraps the gx:value lines of the timed track in the ExtendedData that refers to the TrackData
// schema of kSpeedSchema; the values are the points' speeds in knots.
std::string SpeedValues(std::string_view values) {
  return "<ExtendedData>\r\n<SchemaData schemaUrl=\"#TrackData\">\r\n"
         "<gx:SimpleArrayData name=\"speed_knots\">\r\n" +
         std::string(values) + "</gx:SimpleArrayData>\r\n</SchemaData>\r\n</ExtendedData>\r\n";
}

// KML colours are written alpha first, then blue, green and red, so "00ffffff" is a fully
// transparent white and "ffff0000" an opaque blue.
std::string Style(std::string_view id, std::string_view color, std::string_view width) {
  return "<Style id=\"" + std::string(id) + "\">\r\n<LineStyle>\r\n<color>" + std::string(color) +
         "</color>\r\n<width>" + std::string(width) + "</width>\r\n</LineStyle>\r\n</Style>\r\n";
}

// North, then east twice: three segments, each with another speed class.
const std::vector<FixInput> kTurningTrack = {{48.0, 11.0, 2.0, 500.4},
                                             {48.001, 11.0, 10.0, 505.6},
                                             {48.001, 11.001, 50.0, -0.4},
                                             {48.001, 11.002, 50.0, 510.0}};

// A failed build shows up as the text "(failed)", so EXPECT_EQ prints a readable difference
// instead of value() throwing.
std::string Build(const std::vector<FixInput>& fixes, const KmlTrackOptions& options) {
  Track track(TrackKind::kRecorded);
  FeedFixes(track, fixes);
  const std::optional<std::string> text = KmlTrackWriter(options).BuildDocument(track, "t.kml");
  return text.value_or("(failed)");
}

// Coloured, absolute altitudes, kilometres. Each segment's name gives the distance covered before
// it, then its first point's speed and altitude. 2, 10 and 50 kn are 3.7, 18.5 and 92.6 km/h,
// which pick speed_0-5_kmh, speed_11-20_kmh and speed_91-100_kmh. The east step at 48 N adds about
// 0.075 km to the 0.111 km north step, giving 0.186 km.
TEST(KmlTrackWriter, ColouredAbsoluteMetricDocument) {
  std::string expected(kHead);
  // In coloured mode the overview line is invisible, being transparent and 1 wide, and the
  // coloured segments, 6 wide, carry the track.
  expected += Style("AllPathStyle", "00ffffff", "1");
  // One style per speed class is declared, in the order SpeedClasses lists them, including classes
  // that no segment uses.
  for (const SpeedClass& row : SpeedClasses()) {
    expected += Style("speed_" + std::string(row.style_id), KmlColorText(row), "6");
  }
  expected += kSpeedSchema;
  // Here the overview holds only the first point. Tuples round the altitude, so 505.6 becomes 506
  // and -0.4 becomes 0, while the names keep one decimal.
  expected +=
      "<Placemark>\r\n<name>Select and click Play Tour</name>\r\n"
      "<styleUrl>#AllPathStyle</styleUrl>\r\n<LineString>\r\n<tessellate>1</tessellate>\r\n"
      "<altitudeMode>absolute</altitudeMode>\r\n"
      "<coordinates>\r\n11.000000,48.000000,500 </coordinates>\r\n</LineString>\r\n</Placemark>\r\n"
      "<Placemark>\r\n<name>0.000km, 3.7kmh, "
      "500.4m;</name>\r\n<styleUrl>#speed_0-5_kmh</styleUrl>\r\n"
      "<LineString>\r\n<tessellate>1</tessellate>\r\n<altitudeMode>absolute</altitudeMode>\r\n"
      "<coordinates>11.000000,48.000000,500 11.000000,48.001000,506 </coordinates>\r\n"
      "</LineString>\r\n</Placemark>\r\n"
      "<Placemark>\r\n<name>0.111km, 18.5kmh, "
      "505.6m;</name>\r\n<styleUrl>#speed_11-20_kmh</styleUrl>\r\n"
      "<LineString>\r\n<tessellate>1</tessellate>\r\n<altitudeMode>absolute</altitudeMode>\r\n"
      "<coordinates>11.000000,48.001000,506 11.001000,48.001000,0 </coordinates>\r\n"
      "</LineString>\r\n</Placemark>\r\n"
      "<Placemark>\r\n<name>0.186km, 92.6kmh, "
      "-0.4m;</name>\r\n<styleUrl>#speed_91-100_kmh</styleUrl>\r\n"
      "<LineString>\r\n<tessellate>1</tessellate>\r\n<altitudeMode>absolute</altitudeMode>\r\n"
      "<coordinates>11.001000,48.001000,0 11.002000,48.001000,510 </coordinates>\r\n"
      "</LineString>\r\n</Placemark>\r\n";
  // Every point again with its time, the altitudes as in the tuples, and its speed.
  expected += TimedTrack(
      "<altitudeMode>absolute</altitudeMode>\r\n"
      "<when>2024-03-23T12:00:00Z</when>\r\n<when>2024-03-23T12:00:01Z</when>\r\n"
      "<when>2024-03-23T12:00:02Z</when>\r\n<when>2024-03-23T12:00:03Z</when>\r\n"
      // The degrees the track holds (minutes over 60), to the last digit.
      "<gx:coord>11 48 500</gx:coord>\r\n"
      "<gx:coord>11 48.001000000000005 506</gx:coord>\r\n"
      "<gx:coord>11.001 48.001000000000005 0</gx:coord>\r\n"
      "<gx:coord>11.001999999999999 48.001000000000005 510</gx:coord>\r\n" +
      SpeedValues("<gx:value>2</gx:value>\r\n<gx:value>10</gx:value>\r\n"
                  "<gx:value>50</gx:value>\r\n<gx:value>50</gx:value>\r\n"));
  expected += "</Document>\r\n</kml>\r\n";
  // The options are, in order, colouring, altitude mode and distance units.
  EXPECT_EQ(Build(kTurningTrack, {true, 2, DistanceUnits::kKilometers}), expected);
}

// Without colouring there is only the opaque blue overview, 6 wide, with no speed styles and no
// segment placemarks, and mode 1 drops the altitudeMode element. Of the twelve points, the
// overview lists those at index 0 and 10, while the timed track lists all twelve.
TEST(KmlTrackWriter, PlainClampedDocumentHasOnlyTheBlueOverview) {
  std::vector<FixInput> fixes;
  for (int i = 0; i < 12; ++i) fixes.push_back({48.0 + 0.001 * i, 11.0, 5.0, 100.0 + i});
  // The timed track gives the latitudes the track holds, to the last digit.
  Track track(TrackKind::kRecorded);
  FeedFixes(track, fixes);
  // Formats the stored latitude as the timed track does: std::to_chars in fixed notation gives the
  // shortest text that reads back to the same double, so the digits of 48 + 0.001 i need not be
  // written out by hand.
  const auto heldLatitude = [&track](int i) {
    char text[32];
    const double degrees = track.PointAt(i).Position().LatitudeDegrees();
    return std::string(
        text, std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed).ptr);
  };
  std::string whens, coords, speeds;
  for (int i = 0; i < 12; ++i) {
    // Seconds are padded to two digits: point 9 is at 12:00:09, point 10 at 12:00:10.
    whens += "<when>2024-03-23T12:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
             "Z</when>\r\n";
    // A longitude of exactly 11 prints as "11"; the altitudes 100 to 111 are whole, so rounding
    // leaves them as they are.
    coords += "<gx:coord>11 " + heldLatitude(i) + " " + std::to_string(100 + i) + "</gx:coord>\r\n";
    speeds += "<gx:value>5</gx:value>\r\n";
  }
  const std::string expected =
      std::string(kHead) + Style("AllPathStyle", "ffff0000", "6") + std::string(kSpeedSchema) +
      "<Placemark>\r\n<name>Select and click Play Tour</name>\r\n"
      "<styleUrl>#AllPathStyle</styleUrl>\r\n<LineString>\r\n<tessellate>1</tessellate>\r\n"
      "<coordinates>\r\n11.000000,48.000000,100 11.000000,48.010000,110 </coordinates>\r\n"
      "</LineString>\r\n</Placemark>\r\n" +
      TimedTrack(whens + coords + SpeedValues(speeds)) + "</Document>\r\n</kml>\r\n";
  EXPECT_EQ(Build(fixes, {false, 1, DistanceUnits::kNauticalMiles}), expected);
}

// An empty track still yields the header, every speed style up to the open-ended last class, and
// an overview whose coordinates hold just a line break. Mode 1 writes no altitudeMode. The
// overview's name is the last name element, so no segment placemark or timed track follows it.
TEST(KmlTrackWriter, EmptyTrackHasStylesAndAnOverviewOfALineBreak) {
  const std::string text = Build({}, {true, 1, DistanceUnits::kKilometers});
  EXPECT_NE(text.find("<coordinates>\r\n</coordinates>"), std::string::npos);
  EXPECT_NE(text.find("<Style id=\"speed_901-1000_kmh_and_more\">"), std::string::npos);
  EXPECT_EQ(text.find("<altitudeMode>"), std::string::npos);
  // rfind finds the last name element; adding the six characters of its opening tag gives the
  // position of the first character of its content.
  EXPECT_EQ(text.find("Select and click Play Tour"), text.rfind("<name>") + 6);
}

// Collects the content of each segment's coordinates element, without its trailing blank, in
// document order. The overview's coordinates begin with a line break and are skipped, so only
// segments are returned.
std::vector<std::string> SegmentCoordinates(const std::string& text) {
  std::vector<std::string> found;
  const std::string open = "<coordinates>", close = " </coordinates>";
  // Searching again from at + 1 moves past the element just handled; the search for the closing
  // text starts at begin, so it finds this element's own close.
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const size_t begin = at + open.size();
    if (text.compare(begin, 2, "\r\n") == 0) continue;  // the overview line
    found.push_back(text.substr(begin, text.find(close, begin) - begin));
  }
  return found;
}

struct CutCase {
  const char* legend;
  std::vector<FixInput> fixes;
  std::vector<std::string> segments;
};

class KmlSegmentCut : public ::testing::TestWithParam<CutCase> {};

// Colouring with mode 1 keeps the segment placemarks. Their altitudes come out as 0 because these
// fixes give none.
TEST_P(KmlSegmentCut, CutsWhereTheDirectionTurnsBeyondHalfADegree) {
  EXPECT_EQ(SegmentCoordinates(Build(GetParam().fixes, {true, 1, DistanceUnits::kKilometers})),
            GetParam().segments);
}

// From 48 N 11 E northwards 0.001 degrees (111 m) a step. Seen from the
// second point, 0.0000209 degrees east at 48.003 N is a turn of 0.40
// degrees, 0.0000315 one of 0.60 degrees.
INSTANTIATE_TEST_SUITE_P(
    Cases, KmlSegmentCut,
    ::testing::Values(
        CutCase{"straight: first step, then the rest as one",
                {{48.0, 11.0}, {48.001, 11.0}, {48.002, 11.0}, {48.003, 11.0}, {48.004, 11.0}},
                {"11.000000,48.000000,0 11.000000,48.001000,0",
                 "11.000000,48.001000,0 11.000000,48.004000,0"}},
        CutCase{"a turn of 0.4 degrees stays in the segment",
                {{48.0, 11.0}, {48.001, 11.0}, {48.003, 11.0000209}, {48.004, 11.0}},
                {"11.000000,48.000000,0 11.000000,48.001000,0",
                 "11.000000,48.001000,0 11.000000,48.004000,0"}},
        CutCase{"a turn of 0.6 degrees ends it at the turning point",
                {{48.0, 11.0}, {48.001, 11.0}, {48.003, 11.0000315}, {48.004, 11.0}},
                {"11.000000,48.000000,0 11.000000,48.001000,0",
                 "11.000000,48.001000,0 11.000032,48.003000,0",
                 "11.000032,48.003000,0 11.000000,48.004000,0"}},
        CutCase{"points at the start's position are skipped",
                {{48.0, 11.0}, {48.0, 11.0}, {48.001, 11.0}, {48.001, 11.0}, {48.002, 11.0}},
                {"11.000000,48.000000,0 11.000000,48.001000,0",
                 "11.000000,48.001000,0 11.000000,48.002000,0"}},
        CutCase{"a single point makes no segment", {{48.0, 11.0}}, {}}),
    [](const auto& info) { return std::to_string(info.index); });

// The altitude mode decides whether the expected name carries an altitude.
struct UnitCase {
  DistanceUnits units;
  int altitudeMode;
  const char* name;
};

class KmlSegmentName : public ::testing::TestWithParam<UnitCase> {};

// SegmentName receives a distance of 10 nautical miles, a speed of 20 kn and an altitude of 100 m.
// 10 nmi is 18.520 km or 11.508 mi, 20 kn is 37.0 km/h or 23.0 mph, and 100 m is 328.1 ft. The
// altitude appears only in mode 2: in metres with kilometres, otherwise in feet.
TEST_P(KmlSegmentName, SpeaksTheDistanceUnits) {
  const KmlTrackOptions options{true, GetParam().altitudeMode, GetParam().units};
  EXPECT_EQ(KmlTrackWriter(options).SegmentName(10.0, 20.0, 100.0), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Units, KmlSegmentName,
    ::testing::Values(UnitCase{DistanceUnits::kKilometers, 1, "18.520km, 37.0kmh;"},
                      UnitCase{DistanceUnits::kKilometers, 2, "18.520km, 37.0kmh, 100.0m;"},
                      UnitCase{DistanceUnits::kStatuteMiles, 2, "11.508mi, 23.0mph, 328.1ft;"},
                      UnitCase{DistanceUnits::kNauticalMiles, 2, "10.000nmi, 20.0kn, 328.1ft;"},
                      UnitCase{DistanceUnits::kNauticalMiles, 1, "10.000nmi, 20.0kn;"}));

// The writer puts 75 into the tuples in place of the missing altitude. The segment name turns that
// into 246.1 ft because the units are statute miles. Only the first two points form this segment.
TEST(KmlTrackWriter, MissingAltitudeIsWrittenAs75) {
  // RMC-only fixes carry no altitude; the last one waits for another RMC.
  const std::string text = Build({{48.0, 11.0, 5.0, 0.0, true},
                                  {48.001, 11.0, 5.0, 0.0, true},
                                  {48.002, 11.0, 5.0, 0.0, true}},
                                 {true, 2, DistanceUnits::kStatuteMiles});
  EXPECT_NE(text.find("<coordinates>11.000000,48.000000,75 11.000000,48.001000,75 </coordinates>"),
            std::string::npos);
  EXPECT_NE(text.find(", 246.1ft;</name>"), std::string::npos);  // 75 m in feet
}

// AppendTuple takes latitude, then longitude, then altitude, but writes the longitude first, both
// with six decimals, and the altitude rounded to a whole number, each tuple followed by a blank.
// -33.8688197 becomes -33.868820, 0.0000004 becomes 0.000000, 1234.99 becomes 1235, -12.7 becomes
// -13, and -0.4 is written as 0, not -0.
TEST(KmlTrackWriter, TupleRoundsTheAltitudeAndKeepsSixDecimals) {
  std::string out;
  KmlTrackWriter::AppendTuple(out, -33.8688197, -151.2092956, 1234.99);
  KmlTrackWriter::AppendTuple(out, 0.0000004, 0.0, -12.7);
  KmlTrackWriter::AppendTuple(out, 1.0, 2.0, 371.9);
  KmlTrackWriter::AppendTuple(out, 1.0, 2.0, -0.4);
  EXPECT_EQ(out,
            "-151.209296,-33.868820,1235 0.000000,0.000000,-13 2.000000,1.000000,372 "
            "2.000000,1.000000,0 ");
}

// A stored point as an import makes it, with the given time, speed and altitude.
TrackPoint StoredPoint(double latitude, double longitude, const FixTime& time, double knots,
                       double altitude) {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  TrackPoint point = ImportedLinePoint(position, 0);
  point.SetPosition(position);
  point.AssignFixTime(time);
  point.SetSpeedKnots(knots);
  point.SetAltitudeMsl(altitude);
  return point;
}

// AppendPoints reports problems through its out parameter; a nonzero error marks the test failed
// and returns from this helper only.
void Append(Track& track, const std::vector<TrackPoint>& points) {
  int error = 0;
  track.AppendPoints(points, error);
  ASSERT_EQ(error, 0);
}

// Only points with a date have a time to give; the rest stay in the lines only.
TEST(KmlTrackWriter, TimedTrackHoldsThePointsWithADate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Track track(TrackKind::kRecorded);
  // Three points have a full date and the second has only a time of day. Their speeds differ, so
  // the value list shows which points were kept: an empty value for NaN, then 12.25 and 20.
  Append(track,
         {
             StoredPoint(48.0, 11.0, FixTime::FromFields(2010, 3, 15, 12, 0, 0), nan,
                         TrackPoint::kUnknown),
             StoredPoint(48.0, 11.001, FixTime::TimeOfDay(12, 0, 1), 20.0, 400.0),
             StoredPoint(48.0, 11.002, FixTime::FromFields(2010, 3, 15, 12, 0, 2), 12.25, -0.4),
             StoredPoint(-33.8688197, -151.2092956, FixTime::FromFields(2010, 3, 16, 0, 0, 3), 20.0,
                         1234.5),
         });
  // All four points are accepted, the undated one included, so its absence from the timed track
  // comes from the writer.
  ASSERT_EQ(track.PointCount(), 4);
  const std::string text =
      KmlTrackWriter({false, 1, DistanceUnits::kKilometers}).BuildDocument(track, "t").value();
  // Degrees as exactly as the track holds them; a missing altitude is 75 as in
  // the tuples, -0.4 is 0, and a speed that is no number is left empty.
  const std::string timed = TimedTrack(
      "<when>2010-03-15T12:00:00Z</when>\r\n<when>2010-03-15T12:00:02Z</when>\r\n"
      "<when>2010-03-16T00:00:03Z</when>\r\n"
      "<gx:coord>11 48 75</gx:coord>\r\n"
      "<gx:coord>11.002 48 0</gx:coord>\r\n"
      "<gx:coord>-151.2092956 -33.8688197 1235</gx:coord>\r\n" +
      SpeedValues("<gx:value></gx:value>\r\n<gx:value>12.25</gx:value>\r\n"
                  "<gx:value>20</gx:value>\r\n"));
  // The timed track follows the last placemark directly and is followed only by the end of the
  // document; the schema sits right before the first placemark.
  EXPECT_NE(text.find("</Placemark>\r\n" + timed + "</Document>"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(kSpeedSchema) + "<Placemark>"), std::string::npos) << text;

  // Without any date there is no timed track, and no schema for it.
  Track undated(TrackKind::kRecorded);
  Append(undated, {StoredPoint(48.0, 11.0, FixTime::TimeOfDay(12, 0, 0), 20, 1),
                   StoredPoint(48.0, 11.001, FixTime::TimeOfDay(12, 0, 1), 20, 1)});
  // Neither mode writes the timed track or its schema for a track that has no date.
  for (const bool colored : {false, true}) {
    const std::string plain = KmlTrackWriter({colored, 2, DistanceUnits::kKilometers})
                                  .BuildDocument(undated, "t")
                                  .value();
    EXPECT_EQ(plain.find("gx:Track"), std::string::npos);
    EXPECT_EQ(plain.find("<Schema"), std::string::npos);
  }
}

// The first point's NaN speed falls into no speed class, so a colouring writer fails to build. A
// plain writer never looks the speed up and succeeds.
TEST(KmlTrackWriter, FailsWithoutOwnerOrForASpeedInNoClass) {
  Track track(TrackKind::kRecorded);
  FeedFixes(track, {{48.0, 11.0, std::numeric_limits<double>::quiet_NaN(), 0.0},
                    {48.001, 11.0, 1.0, 0.0}});
  const KmlTrackWriter writer({true, 1, DistanceUnits::kKilometers});
  EXPECT_FALSE(writer.BuildDocument(track, "t.kml"));
  // Without colouring the speed is never looked up.
  EXPECT_TRUE(KmlTrackWriter({false, 1, DistanceUnits::kKilometers}).BuildDocument(track, "t"));

  // Write fails in both cases: the colouring writer because its build fails, the plain one because
  // it gets a null owner.
  testing::TempFolder folder;
  const std::string path = folder.File("t.kml");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ScriptedPrompter owner;
  EXPECT_FALSE(writer.Write(track, fd, "t.kml", &owner));
  EXPECT_FALSE(
      KmlTrackWriter({false, 1, DistanceUnits::kKilometers}).Write(track, fd, "t", nullptr));
  ::close(fd);
  // No bytes reach the file when Write returns false.
  EXPECT_EQ(testing::ReadBytes(path), "");
}

}  // namespace
}  // namespace orv
