/*
 * Tests the KML import path, from raw coordinate text up to the database and the recorded track.
 * The low-level cases call the coordinate parsers directly and check both the values read and the
 * exact problem text. The higher cases write a document into a temporary folder and run it through
 * a FileImporter wired to a fresh Navigator, NavigationDatabase and ScriptedPrompter. They then
 * inspect the ImportReport, the stored waypoints and routes, the recorded track and every prompt
 * shown. Further groups export tracks with SaveTrackAs and import them back, check how a repeated
 * import finds its own waypoints through ImportedWaypointIndex, and cancel imports through a flag
 * raised from the progress callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "exchange/file_import.h"
#include "exchange/imported_waypoint_index.h"
#include "exchange/kml_coordinates.h"
#include "exchange/kml_track_save.h"
#include "exchange/kmz_archive.h"
#include "exchange/text_encoding.h"
#include "kml_test_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

namespace orv {
namespace {

using testing::FeedFixes;
using testing::FixInput;
using testing::TempFolder;
using testing::WriteBytes;

// Turns each byte into one UTF-16 unit of the same value, so only ASCII text keeps its meaning;
// the tests use it to hand narrow literals to parsers that take std::u16string.
std::u16string Widen(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// One row for the tuple parser: the input text, and the latitude and longitude it must give, or
// none when the text must be refused.
struct TupleCase {
  const char* text;
  // Held as (latitude, longitude), the reverse of the text's longitude-first order, so "1,2,3" is
  // expected as {2.0, 1.0}.
  std::optional<std::pair<double, double>> latLon;
};

class CoordinateTuple : public ::testing::TestWithParam<TupleCase> {};

// The hemisphere is checked apart from the degrees because it follows from the sign: a negative
// latitude must read as south and a negative longitude as west, while zero counts as north and
// east.
TEST_P(CoordinateTuple, ReadsLongitudeThenLatitude) {
  const std::optional<LatLong> parsed = ParseCoordinateTuple(Widen(GetParam().text));
  ASSERT_EQ(parsed.has_value(), GetParam().latLon.has_value());
  // Once presence matches, a refused tuple has nothing more to compare.
  if (!parsed) return;
  EXPECT_DOUBLE_EQ(parsed->LatitudeDegrees(), GetParam().latLon->first);
  EXPECT_DOUBLE_EQ(parsed->LongitudeDegrees(), GetParam().latLon->second);
  EXPECT_EQ(parsed->LatitudeHemisphere(),
            GetParam().latLon->first < 0 ? NorthSouth::kSouth : NorthSouth::kNorth);
  EXPECT_EQ(parsed->LongitudeHemisphere(),
            GetParam().latLon->second < 0 ? EastWest::kWest : EastWest::kEast);
}

// The accepted rows show that leading white space, a leading plus, exponents in either case and a
// point with no digit on one side are all read. The range bounds themselves (180 with -90, -180
// with 90) pass, while 181 and -90.5 fail. The long mantissa checks that the exponent shifts the
// digits exactly: 0.0000000000000000012345678901234567890 times 10^18 is 1.2345678901234567890.
// The refused rows cover hexadecimal, trailing text, a second point, doubled signs, a bare
// exponent or sign, overflow, nan and inf in any spelling, and a non-ASCII digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoordinateTuple,
    ::testing::Values(
        TupleCase{"1,2,3", std::pair{2.0, 1.0}}, TupleCase{"-1.5,-2.25", std::pair{-2.25, -1.5}},
        TupleCase{"\r\n\t 11.5, 48.25,0", std::pair{48.25, 11.5}},
        TupleCase{"+7e-1,1E1", std::pair{10.0, 0.7}}, TupleCase{"1", std::nullopt},
        TupleCase{"east,2", std::nullopt}, TupleCase{"1,", std::nullopt},
        TupleCase{"181,0", std::nullopt}, TupleCase{"0,-90.5", std::nullopt},
        // The altitude is not used, and not read.
        TupleCase{"1,2,3\u00A0", std::pair{2.0, 1.0}}, TupleCase{"1,2,high", std::pair{2.0, 1.0}},
        TupleCase{"180,-90", std::pair{-90.0, 180.0}},
        TupleCase{"-180,90,0", std::pair{90.0, -180.0}}, TupleCase{".5,5.", std::pair{5.0, 0.5}},
        TupleCase{"1.5e1,-2.5E-1", std::pair{-0.25, 15.0}},
        TupleCase{"0.0000000000000000012345678901234567890e18,1",
                  std::pair{1.0, 1.2345678901234567890}},
        // Nothing but a plain decimal number: no hexadecimal, nothing after it.
        TupleCase{"0x10,45", std::nullopt}, TupleCase{"11,45abc", std::nullopt},
        TupleCase{"1,2x", std::nullopt}, TupleCase{"1,2 x", std::nullopt},
        TupleCase{"1,2.5.1", std::nullopt}, TupleCase{"1,+-2", std::nullopt},
        TupleCase{"1,2e", std::nullopt}, TupleCase{"1,e2", std::nullopt},
        TupleCase{"1,.", std::nullopt}, TupleCase{"1,-", std::nullopt},
        TupleCase{",1", std::nullopt}, TupleCase{"1,1e99999", std::nullopt},
        TupleCase{"nan,1", std::nullopt}, TupleCase{"1,inf", std::nullopt},
        TupleCase{"1,-infinity", std::nullopt}, TupleCase{"1,NaN", std::nullopt},
        TupleCase{"1,\u0661", std::nullopt}));

// Why a tuple gives no position, in the words of a GPX file's problems.
TEST(CoordinateTuple, SaysWhyItIsNoPosition) {
  // Each pair is an input tuple and the one problem line it must produce. A value that is no
  // decimal number is quoted as written, while a number outside its range is shown as read,
  // without quotes. 1e400 overflows and is reported as out of range rather than as no number. The
  // last case shows that leading white space is dropped and that a long token is cut to its first
  // 40 characters, followed by three dots.
  const std::pair<const char*, const char*> cases[] = {
      {"0x10,45", "<coordinates> longitude \"0x10\" is not a number"},
      {"11.5,45abc,0", "<coordinates> latitude \"45abc\" is not a number"},
      {"11.5,,0", "<coordinates> latitude \"\" is not a number"},
      {"11.5", "<coordinates> \"11.5\" has no latitude"},
      {"11.5,95", "<coordinates> latitude 95 is out of range (-90 to 90)"},
      {"-180.5,45", "<coordinates> longitude -180.5 is out of range (-180 to 180)"},
      {"1e400,45", "<coordinates> longitude 1e400 is out of range (-180 to 180)"},
      {"nan,45", "<coordinates> longitude \"nan\" is not a number"},
      {"11.5,-inf", "<coordinates> latitude \"-inf\" is not a number"},
      {"1,\t12345678901234567890123456789012345678901234567890x",
       "<coordinates> latitude \"1234567890123456789012345678901234567890...\" is not a number"},
  };
  // ParseCoordinateDegrees must return false and fill the problem for every row; the streamed text
  // names the failing tuple.
  for (const auto& [tuple, why] : cases) {
    std::string problem;
    EXPECT_FALSE(ParseCoordinateDegrees(Widen(tuple), &problem)) << tuple;
    EXPECT_EQ(problem, why) << tuple;
  }
  // On success the problem string must be left as it was, so a caller can keep one string across
  // many calls and see only real problems.
  std::string untouched = "before";
  EXPECT_TRUE(ParseCoordinateDegrees(u"11.5,48.25,0", &untouched));
  EXPECT_EQ(untouched, "before");
}

// Coordinates as programs write them, against the C library's reading of
// the same text: every digit count, sign and point position must give the
// very same double.
TEST(CoordinateTuple, DecimalsReadExactlyAsFromChars) {
  // The fixed seed makes the 20000 generated numbers the same on each run, so a failure can be
  // repeated.
  std::mt19937_64 random(7);
  // The four shapes are a whole number with a zero-padded fraction of `width` digits, a bare whole
  // number, a whole number ending in a point, and the first shape with a leading zero; i % 4
  // cycles through them.
  const char* const kForms[] = {"%s%d.%0*llu", "%s%d", "%s%d.", "%s0%d.%0*llu"};
  for (int i = 0; i < 20000; ++i) {
    const int whole = static_cast<int>(random() % 90);
    // Whole degrees stay below 90 and the fraction stays below 10^width, so with either sign the
    // value lies inside the latitude range and the tuple must be accepted.
    const int width = static_cast<int>(random() % 16);
    const unsigned long long fraction =
        width == 0 ? 0 : random() % static_cast<unsigned long long>(std::pow(10.0, width));
    const char* sign = random() % 2 == 0 ? "" : "-";
    const char* form = kForms[i % 4];
    char number[64];
    // The short shapes take only the sign and the whole part; the others also take the field width
    // and the fraction.
    if (form == kForms[1] || form == kForms[2]) {
      std::snprintf(number, sizeof number, form, sign, whole);
    } else {
      std::snprintf(number, sizeof number, form, sign, whole, width, fraction);
    }
    double expected = 0.0;
    // std::from_chars gives the correctly rounded double for the text, and this is the reference
    // the parser must match.
    std::from_chars(number, number + std::strlen(number), expected);
    const std::string tuple = std::string("1,") + number + ",0";
    const std::optional<LatLong> parsed = ParseCoordinateTuple(Widen(tuple));
    ASSERT_TRUE(parsed.has_value()) << tuple;
    // Exact equality, not a tolerance: the number sits in the latitude field and must equal the
    // reference bit for bit.
    ASSERT_EQ(parsed->LatitudeDegrees(), expected) << tuple;
  }
}

// One row for the list parser: the text, and how many coordinates it must yield.
struct ListCase {
  const char* text;
  size_t count;
};

class CoordinateList : public ::testing::TestWithParam<ListCase> {};

// Only the count is checked; a piece that is no valid tuple is dropped without stopping the pieces
// after it.
TEST_P(CoordinateList, ParsesEveryPieceBetweenSpacesAndTheTrimmedRest) {
  std::vector<KmlCoordinate> out;
  ParseCoordinateList(Widen(GetParam().text), out);
  EXPECT_EQ(out.size(), GetParam().count);
}

// Runs of spaces, tabs and line ends all separate tuples, and white space at either end adds
// nothing, so a tuple followed only by trailing blanks still gives one coordinate. The empty text,
// and text made only of non-tuples, give none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoordinateList,
    ::testing::Values(ListCase{"1,2,3", 1}, ListCase{"1,2,3 ", 1}, ListCase{"\r\n1,2,3 4,5,6 ", 2},
                      ListCase{"1,2,3  4,5,6 7,8,9", 3}, ListCase{"1,2,3 4,5,6\r\n\t", 2},
                      ListCase{"1,2,3 \t\r\n", 1}, ListCase{"", 0}, ListCase{" x y ", 0},
                      ListCase{" x y", 0},
                      // Tuples a line each, or apart by tabs.
                      ListCase{"1,2,3\n4,5,6\r\n7,8,9", 3}, ListCase{"1,2\t3,4", 2}));

// The optional third argument receives one problem string per refused piece, in the order the
// pieces appear in the text.
TEST(CoordinateList, NamesEveryPieceThatIsNoTupleInTextOrder) {
  std::vector<KmlCoordinate> out;
  std::vector<std::string> problems;
  ParseCoordinateList(u" 1,2,0  0x1,2,0\n3,4,0 5,1e999 \t", out,
                      [&problems](std::string problem) { problems.push_back(std::move(problem)); });
  // Of the four pieces, 1,2,0 and 3,4,0 are kept. 0x1,2,0 fails on its longitude, and 5,1e999
  // fails on its latitude, which overflows and so counts as out of range.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].longitude, 1.0);
  EXPECT_EQ(out[1].latitude, 4.0);
  EXPECT_EQ(problems,
            (std::vector<std::string>{"<coordinates> longitude \"0x1\" is not a number",
                                      "<coordinates> latitude 1e999 is out of range (-90 to 90)"}));
}

// One row for gx:coord text: the input, the coordinate it must give and, when it is refused, the
// exact problem line.
struct TrackCoordinateCase {
  const char* text;
  std::optional<KmlTrackCoordinate> read;  // none: the problem
  const char* problem;
};

class TrackCoordinate : public ::testing::TestWithParam<TrackCoordinateCase> {};

// Unlike a <coordinates> tuple, the three values are separated by white space, the altitude may be
// absent, and a refused value is reported with the <gx:coord> prefix.
TEST_P(TrackCoordinate, ReadsLongitudeLatitudeAndTheAltitudeApartByWhiteSpace) {
  std::string problem;
  const std::optional<KmlTrackCoordinate> read =
      ParseTrackCoordinate(Widen(GetParam().text), &problem);
  ASSERT_EQ(read.has_value(), GetParam().read.has_value()) << problem;
  if (!read) {
    EXPECT_EQ(problem, GetParam().problem);
    return;
  }
  EXPECT_EQ(read->longitude, GetParam().read->longitude);
  EXPECT_EQ(read->latitude, GetParam().read->latitude);
  EXPECT_EQ(read->altitude, GetParam().read->altitude);
}

// KmlTrackCoordinate is built as latitude, longitude, altitude, so "11.5 48.25 300.5" is expected
// as {48.25, 11.5, 300.5}, and an empty altitude means none was given. A fourth value is not
// ignored: it joins the altitude text, which then fails as "3 4". The test names are the row
// indexes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackCoordinate,
    ::testing::Values(
        TrackCoordinateCase{"11.5 48.25 300.5", KmlTrackCoordinate{48.25, 11.5, 300.5}, ""},
        TrackCoordinateCase{"-151.209296 -33.86882", KmlTrackCoordinate{-33.86882, -151.209296, {}},
                            ""},
        TrackCoordinateCase{"\r\n 1\t2  -0.5e1 ", KmlTrackCoordinate{2, 1, -5}, ""},
        TrackCoordinateCase{"\t11.5 ", std::nullopt, "<gx:coord> \"11.5\" has no latitude"},
        // A tuple's commas are no separators here.
        TrackCoordinateCase{"11.5,48.25,0", std::nullopt,
                            "<gx:coord> \"11.5,48.25,0\" has no latitude"},
        TrackCoordinateCase{"11.5 95 0", std::nullopt,
                            "<gx:coord> latitude 95 is out of range (-90 to 90)"},
        TrackCoordinateCase{"east 48 0", std::nullopt,
                            "<gx:coord> longitude \"east\" is not a number"},
        TrackCoordinateCase{"11.5 48.25 high", std::nullopt,
                            "<gx:coord> altitude \"high\" is not a number"},
        TrackCoordinateCase{"11.5 48.25 3 4", std::nullopt,
                            "<gx:coord> altitude \"3 4\" is not a number"}),
    [](const auto& info) { return std::to_string(info.index); });

// One importer on a fresh navigator and database.
struct ImportFixture {
  Navigator navigator;
  NavigationDatabase database;
  ScriptedPrompter prompter;
  // The importer is built from references to the three members above, so it must stay declared
  // after them. Members are constructed in declaration order, and moving it up would hand it
  // objects not yet constructed.
  FileImporter importer{navigator, database, prompter};
  TempFolder folder;

  // Writes the bytes to a file of that name in the temporary folder and imports it through the KML
  // path, so the test can compare paths against folder.File(name).
  ImportReport Import(const std::string& name, const std::string& bytes) {
    const std::string path = folder.File(name);
    WriteBytes(path, bytes);
    return importer.ImportKml(path);
  }
  // Collects the text of every prompt shown so far, in order, so a test can compare all messages
  // in one expectation.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const Prompt& p : prompter.Asked()) texts.push_back(p.text);
    return texts;
  }
};

// std::to_chars without a precision writes the shortest text that reads back to the same double,
// so a position written here parses to exactly the value given.
std::string Number(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Builds a named Point placemark whose coordinates are written longitude first, followed by an
// altitude of 0 and a blank, as in files that put a space after the last tuple.
std::string Placemark(std::string_view name, double lon, double lat) {
  return "<Placemark><name>" + std::string(name) + "</name><Point><coordinates>" + Number(lon) +
         "," + Number(lat) + ",0 </coordinates></Point></Placemark>";
}

// Prepends the two byte order mark bytes and follows each ASCII byte with a zero byte, which gives
// little-endian UTF-16 for ASCII input.
std::string Utf16WithBom(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

// Two named Points in a file called alpine.tour.kml: the route and the waypoint prefix both take
// the file name up to its first dot, and the waypoints are numbered from _0000.
TEST(KmlImport, PointsBecomeWaypointsOfANewRoute) {
  ImportFixture f;
  const std::string document = "<?xml version=\"1.0\"?>\n<kml><Document><name>x</name>" +
                               Placemark("Hut &amp; Co", 11.5, 48.25) +
                               Placemark("Peak", 11.6, 48.3) + "</Document></kml>";
  const ImportReport report = f.Import("alpine.tour.kml", document);
  ASSERT_TRUE(report.Ok());
  // The report lists the names in the order the Points appear, and the stored route holds the same
  // names.
  EXPECT_EQ(report.waypoints, (std::vector<std::string>{"alpine_0000", "alpine_0001"}));
  EXPECT_TRUE(report.routeStored);
  ASSERT_EQ(f.database.RouteCount(), 1);
  EXPECT_EQ(f.database.RouteAt(0)->Name(), "alpine");
  EXPECT_EQ(f.database.RouteAt(0)->WaypointNames(), report.waypoints);
  // The route records the imported file's full path as the place it is stored.
  EXPECT_EQ(f.database.RouteAt(0)->PlaceToStore(), f.folder.File("alpine.tour.kml"));
  // The XML entity in the name is decoded before the name becomes the waypoint's description.
  EXPECT_EQ(f.database.WaypointAt(0)->Description(), "Hut & Co");
  EXPECT_DOUBLE_EQ(f.database.WaypointAt(1)->Position().LatitudeDegrees(), 48.3);
  // The import makes the last waypoint and the new route the current ones. A file of Points alone
  // leaves the recorded track empty and shows no prompt.
  EXPECT_EQ(f.database.LastUsedWaypoint(), 1);
  EXPECT_EQ(f.database.LastUsedRoute(), 0);
  EXPECT_EQ(f.navigator.Recorded().PointCount(), 0);
  EXPECT_TRUE(f.Messages().empty());
}

// The same document, written once as UTF-8 and once as UTF-16 with a byte order mark, must give
// the same waypoint names.
TEST(KmlImport, Utf16WithByteOrderMarkReadsLikeUtf8) {
  const std::string document = "<kml><Document>" + Placemark("A", 1, 2) + "</Document></kml>";
  ImportFixture utf8, utf16;
  const ImportReport a = utf8.Import("a.kml", document);
  const ImportReport b = utf16.Import("a.kml", Utf16WithBom(document));
  ASSERT_TRUE(b.Ok());
  EXPECT_EQ(a.waypoints, b.waypoints);
  EXPECT_EQ(b.waypoints.size(), 1u);

  // Letters beyond ASCII: UTF-8 sequences, and single bytes of a Latin-1 file.
  ImportFixture letters;
  // The first name is valid UTF-8; the second holds a single byte above 127 that forms no valid
  // UTF-8 sequence.
  letters.Import("l.kml", "<kml><Document>" + Placemark("Gr\xC3\xBCn \xE2\x82\xAC", 1, 2) +
                              Placemark("M\xFChle", 3, 4) + "</Document></kml>");
  EXPECT_EQ(letters.database.WaypointAt(0)->Description(), "Gr\xC3\xBCn \xE2\x82\xAC");
  // That lone byte is taken as Latin-1 and stored in its two-byte UTF-8 form, while the valid
  // sequences are kept byte for byte.
  EXPECT_EQ(letters.database.WaypointAt(1)->Description(), "M\xC3\xBChle");
}

// One walk row: a legend for failures, the markup placed inside <kml>, and the counts of waypoints
// and line points the import must report.
struct WalkCase {
  const char* legend;
  std::string body;  // inside kml
  size_t waypoints;
  size_t linePoints;
};

class KmlWalk : public ::testing::TestWithParam<WalkCase> {};

// Every layout here imports without failure; the rows differ only in where the walk looks, and so
// in the counts.
TEST_P(KmlWalk, FindsPointsAndLinesWhereTheyMayBe) {
  ImportFixture f;
  const ImportReport report = f.Import("w.kml", "<kml>" + GetParam().body + "</kml>");
  EXPECT_TRUE(report.Ok());
  EXPECT_EQ(report.waypoints.size(), GetParam().waypoints);
  EXPECT_EQ(report.linePoints, GetParam().linePoints);
}

// A LineString of three tuples 0.001 degrees of longitude apart. It starts after a line break and
// carries tessellate and altitudeMode, and it must still give 3 line points.
const std::string kLine =
    "<LineString><tessellate>1</tessellate><altitudeMode>absolute"
    "</altitudeMode><coordinates>\r\n1,2,3 1.001,2,3 1.002,2,3 "
    "</coordinates></LineString>";

// Two timed points.
const std::string kTrack =
    "<gx:Track><when>2010-03-15T12:00:00Z</when><when>2010-03-15T12:00:01Z</when>"
    "<gx:coord>1 2 3</gx:coord><gx:coord>1.001 2 3</gx:coord></gx:Track>";

// The rows set out where the walk looks. A Point is seen only after the Placemark's name. Lines
// are read directly in a Placemark, in a MultiGeometry and in a GeometryCollection. The Document's
// first Folder is read only when the Document had no Point; without a Document, only the first
// Folder of kml is read, and for Points alone. A gx:Track or gx:MultiTrack in the Document
// replaces the lines, so linePoints counts the timed points, but one inside a Folder is not read.
INSTANTIATE_TEST_SUITE_P(
    Cases, KmlWalk,
    ::testing::Values(
        WalkCase{"a Point before the name is not seen",
                 "<Document><Placemark><Point><coordinates>1,2 </coordinates></Point>"
                 "<name>late</name></Placemark></Document>",
                 0, 0},
        WalkCase{"a Placemark without name",
                 "<Document><Placemark><Point><coordinates>1,2 "
                 "</coordinates></Point></Placemark></Document>",
                 1, 0},
        WalkCase{"a Point written without a trailing blank, as other programs do",
                 "<Document><Placemark><name>p</name><Point><coordinates>11.5,48.25,0"
                 "</coordinates></Point></Placemark></Document>",
                 1, 0},
        WalkCase{"the last tuple of a line ended by a line break",
                 "<Document><Placemark><LineString><coordinates>\n 1,2,0 1.001,2,0\n "
                 "</coordinates></LineString></Placemark></Document>",
                 0, 2},
        WalkCase{"lines directly in the Placemark",
                 "<Document><Placemark><name>t</name>" + kLine + kLine + "</Placemark></Document>",
                 0, 6},
        WalkCase{"lines in a MultiGeometry",
                 "<Document><Placemark><MultiGeometry>" + kLine + kLine +
                     "</MultiGeometry></Placemark></Document>",
                 0, 6},
        WalkCase{"lines in a GeometryCollection",
                 "<Document><Placemark><GeometryCollection>" + kLine +
                     "</GeometryCollection></Placemark></Document>",
                 0, 3},
        WalkCase{"the Document's first Folder when the Document had no Point",
                 "<Document><Placemark>" + kLine + "</Placemark><Folder>" + Placemark("a", 1, 2) +
                     "</Folder><Folder>" + Placemark("b", 3, 4) + "</Folder></Document>",
                 1, 3},
        WalkCase{"Folders are not read when the Document had a Point",
                 "<Document><Folder>" + Placemark("a", 1, 2) + "</Folder>" + Placemark("b", 3, 4) +
                     "</Document>",
                 1, 0},
        WalkCase{
            "without a Document the first Folder of kml, Points only",
            "<Folder><Placemark>" + kLine + "</Placemark>" + Placemark("a", 1, 2) + "</Folder>", 1,
            0},
        WalkCase{"a gx:Track anywhere in the Document is read in place of every line",
                 "<Document><Placemark>" + kLine + "</Placemark><Placemark><name>t</name>" +
                     kTrack + "</Placemark></Document>",
                 0, 2},
        WalkCase{"the gx:Tracks of a gx:MultiTrack",
                 "<Document><Placemark><gx:MultiTrack>" + kTrack + kTrack +
                     "</gx:MultiTrack></Placemark></Document>",
                 0, 4},
        WalkCase{"a gx:Track and lines in a MultiGeometry",
                 "<Document><Placemark><MultiGeometry>" + kLine + kTrack +
                     "</MultiGeometry></Placemark></Document>",
                 0, 2},
        WalkCase{"a Point's Placemark stays a waypoint beside a gx:Track",
                 "<Document>" + Placemark("a", 1, 2) + "<Placemark>" + kTrack +
                     "</Placemark></Document>",
                 1, 2},
        WalkCase{"a gx:Track in a Folder is not read, nor are lines there",
                 "<Document><Placemark>" + kLine + "</Placemark><Folder><Placemark>" + kTrack +
                     "</Placemark></Folder></Document>",
                 0, 3}),
    [](const auto& info) { return std::to_string(info.index); });

// One spacing row: the route guidance kind set on the importer, the distance between the three
// Points, and how many of them become waypoints.
struct SpacingCase {
  int kind;
  double metresApart;
  size_t waypoints;
};

class KmlWaypointSpacing : public ::testing::TestWithParam<SpacingCase> {};

// All three points are candidates whatever their spacing; the kind only decides how many are kept.
TEST_P(KmlWaypointSpacing, FollowsTheRouteGuidanceKind) {
  ImportFixture f;
  f.importer.SetKindOfRouteGuidance(GetParam().kind);
  // Three points in a row along the equator, each `metresApart` from the last.
  const double step = GetParam().metresApart / 1852.0 / 60.0;
  std::string body;
  for (int i = 0; i < 3; ++i) body += Placemark("p", step * i, 0.0);
  const ImportReport report = f.Import("s.kml", "<kml><Document>" + body + "</Document></kml>");
  // For kind 2 at 30 m, the second point lies 30 m from the first, under 50 m, and is skipped; the
  // third lies 60 m from the first and is kept, giving 2. For kind 1 at 15 m, the third point, 30
  // m from the first, passes the 20 m mark, also giving 2.
  EXPECT_EQ(report.waypoints.size(), GetParam().waypoints);
  EXPECT_EQ(report.pointCandidates, 3u);
}

// Walk keeps 20 m, Drive (and any other value) 50 m, Flight 300 m. Skipped
// points count from the last created one.
INSTANTIATE_TEST_SUITE_P(Kinds, KmlWaypointSpacing,
                         ::testing::Values(SpacingCase{2, 10.0, 1}, SpacingCase{1, 15.0, 2},
                                           SpacingCase{1, 25.0, 3}, SpacingCase{2, 30.0, 2},
                                           SpacingCase{7, 30.0, 2}, SpacingCase{3, 200.0, 2},
                                           SpacingCase{3, 350.0, 3}));

// Four good Points among nine bad ones, and a line with two bad tuples; a Placemark on each line.
constexpr std::string_view kBadPlaces =
    "<?xml version=\"1.0\"?>\n"                 // 1
    "<kml><Document><name>bad places</name>\n"  // 2
    "<Placemark><name>A</name><Point><coordinates>11.5,48.25,0</coordinates></Point></Placemark>\n"
    "<Placemark><name>hex</name><Point><coordinates>0x10,48,0</coordinates></Point></Placemark>\n"
    "<Placemark><name>tail</name><Point><coordinates>11.6,45abc</coordinates></Point></Placemark>\n"
    "<Placemark><name>empty</name><Point><coordinates> </coordinates></Point></Placemark>\n"
    "<Placemark><name>none</name><Point></Point></Placemark>\n"  // 7
    "<Placemark><name>B</name><Point><coordinates>-11.5,-48.25</coordinates></Point></Placemark>\n"
    "<Placemark><name>north</name><Point><coordinates>11.7,90.5</coordinates></Point></Placemark>\n"
    "<Placemark><name>east</name><Point><coordinates>180.01,48</coordinates></Point></Placemark>\n"
    "<Placemark><name>nan</name><Point><coordinates>nan,48</coordinates></Point></Placemark>\n"
    "<Placemark><name>C</name><Point><coordinates>+12.5e0,4.8E1</coordinates></Point></Placemark>\n"
    "<Placemark><name>inf</name><Point><coordinates>11.8,inf</coordinates></Point></Placemark>\n"
    "<Placemark><name>lone</name><Point><coordinates>11.9</coordinates></Point></Placemark>\n"
    "<Placemark><name>D</name><Point><coordinates>13,49,0 </coordinates></Point></Placemark>\n"
    "<Placemark><LineString><coordinates>\n"  // 16
    "1,2,0 1.001,2x,0\n"
    "1.002,2,0 1.003,,0 1.004,2,0\n"
    "</coordinates></LineString></Placemark>\n"
    "</Document></kml>\n";

// In kBadPlaces, 9 refused Points and 2 refused tuples in the line make 11 skipped. A, B, C and D
// are the 4 point candidates, and the line keeps 1,2,0, 1.002,2,0 and 1.004,2,0.
TEST(KmlImport, BadCoordinatesAreSkippedAndNamedWithTheirLines) {
  ImportFixture f;
  const ImportReport report = f.Import("bad.kml", std::string(kBadPlaces));
  ASSERT_TRUE(report.Ok());
  EXPECT_EQ(report.pointCandidates, 4u);
  EXPECT_EQ(report.linePoints, 3u);
  // The 3 kept line points become the recorded track, beside the route of the 4 waypoints.
  EXPECT_EQ(report.trackPoints, 3);
  EXPECT_EQ(report.skipped, 11u);
  ASSERT_EQ(f.database.WaypointCount(), 4);
  const std::pair<double, double> good[] = {{48.25, 11.5}, {-48.25, -11.5}, {48, 12.5}, {49, 13}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(f.database.WaypointAt(i)->Position().LatitudeDegrees(), good[i].first) << i;
    EXPECT_DOUBLE_EQ(f.database.WaypointAt(i)->Position().LongitudeDegrees(), good[i].second) << i;
  }
  // C was written as +12.5e0,4.8E1 and is still read; it is third in file order.
  EXPECT_EQ(f.database.WaypointAt(2)->Description(), "C");
  EXPECT_TRUE(report.routeStored);

  // One message for all of them, before the rest is applied, as for a GPX file.
  ASSERT_EQ(f.prompter.Asked().size(), 1u);
  // Skipped elements are reported with an exclamation icon under the same caption that failures
  // use with a stop icon.
  EXPECT_EQ(f.prompter.Asked()[0].caption, "Irreparable Error");
  EXPECT_EQ(f.prompter.Asked()[0].icon, PromptIcon::kExclamation);
  const std::string file = f.folder.File("bad.kml");
  // Each entry names the file and the line where the offending element starts. Both bad tuples of
  // the line are reported at the line where their Placemark and <coordinates> open, not at the
  // line holding the tuple. The message lists ten entries and folds the eleventh into "... and 1
  // more". A blank <coordinates> and a missing one both read as a Point without coordinates.
  EXPECT_EQ(f.Messages()[0],
            file + ": line 4: <coordinates> longitude \"0x10\" is not a number\n" +  //
                file + ": line 5: <coordinates> latitude \"45abc\" is not a number\n" + file +
                ": line 6: <Point> has no coordinates\n" +  //
                file + ": line 7: <Point> has no coordinates\n" + file +
                ": line 9: <coordinates> latitude 90.5 is out of range (-90 to 90)\n" + file +
                ": line 10: <coordinates> longitude 180.01 is out of range (-180 to 180)\n" + file +
                ": line 11: <coordinates> longitude \"nan\" is not a number\n" + file +
                ": line 13: <coordinates> latitude \"inf\" is not a number\n" + file +
                ": line 14: <coordinates> \"11.9\" has no latitude\n" + file +
                ": line 16: <coordinates> latitude \"2x\" is not a number\n" +
                "... and 1 more\n"
                "These elements were skipped; the rest of the file is imported.");
}

// An empty <coordinates/> in a LineString is one skipped element, and with no waypoint left, no
// route is stored.
TEST(KmlImport, ALineWithoutCoordinatesAndOnlyBadPointsAreNamed) {
  ImportFixture f;
  const ImportReport report =
      f.Import("x.kml",
               "<kml><Document>\n"
               "<Placemark><LineString><coordinates/></LineString></Placemark>\n"
               "<Placemark><Point><coordinates>1,2q</coordinates></Point></Placemark>\n"
               "</Document></kml>");
  ASSERT_TRUE(report.Ok());
  EXPECT_EQ(report.skipped, 2u);
  EXPECT_EQ(report.pointCandidates, 0u);
  EXPECT_EQ(report.linePoints, 0u);
  EXPECT_EQ(f.database.WaypointCount(), 0);
  EXPECT_EQ(f.database.RouteCount(), 0);
  const std::string file = f.folder.File("x.kml");
  EXPECT_EQ(f.Messages(), std::vector<std::string>{
                              file + ": line 2: <LineString> has no coordinates\n" + file +
                              ": line 3: <coordinates> latitude \"2q\" is not a number\n"
                              "These elements were skipped; the rest of the file is imported."});
}

// Indexes 0 to 9999 give the prefix, an underscore and four digits; index 10000 gives a name of
// twelve ASCII letters with no prefix.
TEST(KmlImport, WaypointNamesSkipNothingAndTurnRandomFrom10000) {
  EXPECT_EQ(ImportWaypointName("abcdef", 0), "abcdef_0000");
  EXPECT_EQ(ImportWaypointName("abcdef", 9999), "abcdef_9999");
  const std::string random = ImportWaypointName("abcdef", 10000);
  EXPECT_EQ(random.size(), 12u);
  EXPECT_EQ(random.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
            std::string::npos);
  // The route name stops at the first dot and keeps at most twelve characters; the waypoint prefix
  // also stops at the first dot.
  EXPECT_EQ(ImportRouteName("averyverylongname.kml"), "averyverylon");
  EXPECT_EQ(ImportWaypointPrefix("ab.c.kml"), "ab");
}

// A LineString alone gives no waypoint, so no route is stored, and its points replace the recorded
// track.
TEST(KmlImport, LineStringBecomesTheRecordedTrackDatedFrom2008) {
  ImportFixture f;
  const ImportReport report =
      f.Import("line.kml", "<kml><Document><Placemark>" + kLine + "</Placemark></Document></kml>");
  EXPECT_EQ(report.linePoints, 3u);
  EXPECT_EQ(report.trackPoints, 3);
  EXPECT_FALSE(report.routeStored);
  EXPECT_EQ(f.database.RouteCount(), 0);
  const Track& track = f.navigator.Recorded();
  ASSERT_EQ(track.PointCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const TrackPoint point = track.PointAt(i);
    // Untimed line points get invented times, one second apart from a fixed start, and a speed of
    // 0.
    EXPECT_EQ(point.GetFixTime(), FixTime::FromFields(2008, 1, 1, 12, 0, i));
    EXPECT_NEAR(point.Position().LongitudeDegrees(), 1.0 + 0.001 * i, 1e-6);
    EXPECT_NEAR(point.Position().LatitudeDegrees(), 2.0, 1e-6);
    EXPECT_EQ(point.SpeedKnots(), 0.0);
  }
  // The track keeps the full path as its file and the bare file name as its name.
  EXPECT_EQ(track.FilePath(), f.folder.File("line.kml"));
  EXPECT_EQ(track.Name(), "line.kml");
}

// As an exported document carries them, with a line of its own that is not read.
constexpr std::string_view kTimedRun =
    "<kml xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document>\n"
    "<Placemark><LineString><coordinates>1,2,0 0x1,2 </coordinates></LineString></Placemark>\n"
    "<Placemark><name>run</name><gx:MultiTrack><gx:Track>\n"
    "<when>2010-03-15T12:00:00Z</when>\n"
    "<when>2010-03-15T12:00:10.6Z</when>\n"
    "<when>2010-03-15T14:00:20+02:00</when>\n"
    "<gx:coord>11.5 48.25 300.5</gx:coord>\n"
    "<gx:coord>11.501 48.25</gx:coord>\n"
    "<gx:coord>11.502 48.25 -12</gx:coord>\n"
    "<ExtendedData><SchemaData schemaUrl=\"#TrackData\">"
    "<gx:SimpleArrayData name=\"speed_knots\"><gx:value>3.5</gx:value><gx:value/>"
    "<gx:value> 7 </gx:value></gx:SimpleArrayData></SchemaData></ExtendedData>\n"
    "</gx:Track></gx:MultiTrack></Placemark>\n"
    "</Document></kml>\n";

// kTimedRun holds a LineString with a bad tuple beside a gx:Track inside a gx:MultiTrack. The
// track is read in place of the line, and a speed array per point comes along in ExtendedData.
TEST(KmlImport, TimedTrackBecomesTheRecordedTrackWithItsTimes) {
  ImportFixture f;
  const ImportReport report = f.Import("run.kml", std::string(kTimedRun));
  ASSERT_TRUE(report.Ok());
  EXPECT_EQ(report.linePoints, 3u);
  EXPECT_EQ(report.trackPoints, 3);
  EXPECT_EQ(report.skipped, 0u);  // the line's bad tuple is never read
  EXPECT_TRUE(f.Messages().empty());
  const Track& track = f.navigator.Recorded();
  ASSERT_EQ(track.PointCount(), 3);
  const int seconds[] = {0, 11, 20};  // to the nearest second, in UTC
  const double longitudes[] = {11.5, 11.501, 11.502};
  // A point without altitude carries the last one on, as a receiver's does.
  const double altitudes[] = {300.5, 300.5, -12.0};
  for (int32_t i = 0; i < 3; ++i) {
    const TrackPoint point = track.PointAt(i);
    // The second time, 10.6 s, rounds to 11. The third, 14:00:20 at +02:00, converts to 12:00:20
    // UTC.
    EXPECT_EQ(point.GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, seconds[i])) << i;
    // The file's own degrees, not minutes rounded as a sentence would carry them.
    EXPECT_EQ(point.Position().LongitudeDegrees(), longitudes[i]) << i;
    EXPECT_EQ(point.Position().LatitudeDegrees(), 48.25) << i;
    EXPECT_EQ(point.AltitudeMsl(), altitudes[i]) << i;
  }
  // The speeds given are the receiver's; the one left empty is estimated
  // from the 74 m covered in 11 s.
  EXPECT_EQ(track.PointAt(0).SpeedKnots(), 3.5);
  EXPECT_TRUE(track.PointAt(0).SpeedKnown());
  // 74 m / 11 s is about 6.73 m/s; times 3600 / 1852 this gives about 13.08 knots, within 0.1 of
  // 13.1. SpeedKnown is false because the value was derived, not given.
  EXPECT_NEAR(track.PointAt(1).SpeedKnots(), 13.1, 0.1);
  EXPECT_FALSE(track.PointAt(1).SpeedKnown());
  EXPECT_EQ(track.PointAt(2).SpeedKnots(), 7.0);
  EXPECT_EQ(track.Name(), "run.kml");
}

// Six <when> against five <gx:coord>: the count mismatch is itself one problem, and times and
// coordinates are paired by position up to the shorter list, which leaves the sixth time unused.
TEST(KmlImport, BadTimedPointsAreSkippedAndNamedWithTheirLines) {
  ImportFixture f;
  const ImportReport report = f.Import("bad.kml",
                                       "<kml><Document>\n"
                                       "<Placemark><gx:Track>\n"
                                       "<when>2010-03-15T12:00:00Z</when>\n"
                                       "<when>yesterday</when>\n"
                                       "<when>2010-03-15T12:00:02Z</when>\n"
                                       "<when>2010-03-15T12:00:03Z</when>\n"
                                       "<when>2010-03-15T12:00:04Z</when>\n"
                                       "<when>2010-03-15T12:00:05Z</when>\n"
                                       "<gx:coord>11.5 48.25 0</gx:coord>\n"
                                       "<gx:coord>11.501 48.25 0</gx:coord>\n"
                                       "<gx:coord>11.502 95 0</gx:coord>\n"
                                       "<gx:coord>11.503</gx:coord>\n"
                                       "<gx:coord>11.504 48.25 0</gx:coord>\n"
                                       "</gx:Track></Placemark>\n"
                                       "</Document></kml>");
  ASSERT_TRUE(report.Ok());
  // Four are skipped: the count mismatch, the pair with "yesterday", the pair with latitude 95 and
  // the pair with no latitude. The "yesterday" pair takes its good coordinate 11.501 down with it,
  // so only pairs 0 and 4 remain.
  EXPECT_EQ(report.skipped, 4u);
  EXPECT_EQ(report.linePoints, 2u);
  const Track& track = f.navigator.Recorded();
  ASSERT_EQ(track.PointCount(), 2);
  EXPECT_EQ(track.PointAt(0).GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 0));
  EXPECT_EQ(track.PointAt(1).GetFixTime(), FixTime::FromFields(2010, 3, 15, 12, 0, 4));
  EXPECT_EQ(track.PointAt(1).Position().LongitudeDegrees(), 11.504);
  const std::string file = f.folder.File("bad.kml");
  // The mismatch is reported at the gx:Track's opening line, and each bad value at the line of its
  // own element.
  EXPECT_EQ(f.Messages(),
            std::vector<std::string>{
                file + ": line 2: <gx:Track> has 6 <when> and 5 <gx:coord>\n" + file +
                ": line 4: <when> time \"yesterday\" is not a UTC date and time such as "
                "2024-03-23T12:00:00Z from 1970 to 9999, other than on 1999-01-01\n" +
                file + ": line 11: <gx:coord> latitude 95 is out of range (-90 to 90)\n" + file +
                ": line 12: <gx:coord> \"11.503\" has no latitude\n"
                "These elements were skipped; the rest of the file is imported."});
}

// One failure row: a legend, the file name, the file's bytes (or none for a missing file), the
// failure kind the report must carry, and the single message shown.
struct FailureCase {
  const char* legend;
  std::string name;
  std::optional<std::string> bytes;  // none: the file does not exist
  ImportReport::Failure failure;
  std::string message;
};

class KmlImportFailure : public ::testing::TestWithParam<FailureCase> {};

// The file is written only when bytes are given, so the missing row reaches the importer with a
// path that does not exist.
TEST_P(KmlImportFailure, ShowsItsMessage) {
  ImportFixture f;
  const std::string path = f.folder.File(GetParam().name);
  if (GetParam().bytes) WriteBytes(path, *GetParam().bytes);
  EXPECT_EQ(f.importer.ImportKml(path).failure, GetParam().failure);
  ASSERT_EQ(f.Messages(), std::vector<std::string>{GetParam().message});
  EXPECT_EQ(f.prompter.Asked()[0].caption, "Irreparable Error");
  // A failure shows exactly one prompt, with a stop icon, unlike the exclamation icon used for
  // skipped elements.
  EXPECT_EQ(f.prompter.Asked()[0].icon, PromptIcon::kStop);
}

// Writes a KMZ archive whose content is the bytes in png, an eight-byte header followed by 200
// zero bytes, and returns the archive's raw bytes so the row can write them under its own name.
std::string ImageArchive() {
  TempFolder folder;
  const std::string path = folder.File("i.kmz");
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string(200, '\0');
  WriteKmzArchive(path, png);
  return testing::ReadBytes(path);
}

// A malformed document and an empty file both fail as a parse error. Zero bytes inside the text,
// in UTF-8 or in UTF-16, and a KMZ whose entry is binary all fail as binary data.
INSTANTIATE_TEST_SUITE_P(
    Cases, KmlImportFailure,
    ::testing::Values(
        FailureCase{"missing", "none.kml", std::nullopt, ImportReport::Failure::kOpen,
                    "Unable to open file"},
        FailureCase{"not xml", "bad.kml", "<kml><Document></kml>", ImportReport::Failure::kParse,
                    "Xml parse failed or empty document"},
        FailureCase{"empty", "empty.kml", "", ImportReport::Failure::kParse,
                    "Xml parse failed or empty document"},
        FailureCase{"binary", "bin.kml", "<kml>" + std::string(100, '\0') + "</kml>",
                    ImportReport::Failure::kBinary,
                    "Error converting file to string (may contain binary data)"},
        FailureCase{"binary UTF-16", "bin16.kml", Utf16WithBom("<kml>") + std::string(100, '\0'),
                    ImportReport::Failure::kBinary,
                    "Error converting file to string (may contain binary data)"},
        FailureCase{"image in a KMZ", "img.kmz", ImageArchive(), ImportReport::Failure::kBinary,
                    "Error converting file to string (may contain binary data)"}),
    [](const auto& info) { return std::to_string(info.index); });

// A single zero byte after the last text is accepted and does not mark the document binary, unlike
// the runs of zeros in the failure rows.
TEST(KmlImport, DecodingStopsAtAZeroButToleratesOneAtTheEnd) {
  EXPECT_FALSE(DecodeDocumentBytes("<kml/>" + std::string(20, ' ') + '\0').binary);
  // Three-byte characters decode to a third as many characters: still text.
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "\xE6\x97\xA5";
  // Each three-byte UTF-8 sequence becomes one UTF-16 unit, and converting back reproduces the
  // input bytes exactly.
  const DecodedDocument decoded = DecodeDocumentBytes(cjk);
  EXPECT_FALSE(decoded.binary);
  EXPECT_EQ(decoded.text, std::u16string(100, u'\u65E5'));
  EXPECT_EQ(Utf16ToUtf8(decoded.text), cjk);
}

// One round-trip row: a legend, whether the export is coloured, the file format, and whether the
// points carry full dates.
struct RoundTripCase {
  const char* legend;
  bool colored;
  TrackSaveFormat format;
  bool dated = false;
};

class KmlRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The fixes as stored points whose time is a time of day without a date, as
// a receiver that sends no RMC gives them: such a track has no timed track.
void FeedUndated(Track& track, const std::vector<FixInput>& fixes) {
  std::vector<TrackPoint> points;
  for (size_t i = 0; i < fixes.size(); ++i) {
    LatLong position;
    position.SetDegrees(fixes[i].latitude, fixes[i].longitude);
    // ImportedLinePoint only provides a TrackPoint to start from; its position, time, speed and
    // altitude are then all set from the fix.
    TrackPoint point = ImportedLinePoint(position, 0);
    point.SetPosition(position);
    // The time of day rises one second per point and carries no date.
    point.AssignFixTime(FixTime::TimeOfDay(12, 0, static_cast<int>(i)));
    point.SetSpeedKnots(fixes[i].knots);
    point.SetAltitudeMsl(fixes[i].altitude);
    points.push_back(point);
  }
  int error = 0;
  // The error value from AppendPoints is not checked here; the caller's PointCount assertion
  // confirms that all 25 were stored.
  track.AppendPoints(points, error);
}

// Without dates an exported track imports as its overview points (every
// tenth) followed by the segment ends; points within 5 m of the last stored
// one are dropped by the movement filter, as for a receiver. With dates it
// imports as every point with its time.
TEST_P(KmlRoundTrip, ExportedPointsComeBack) {
  // The 25 fixes move north 0.0002 degrees (about 22 m) per step up to index 12, then east 0.0003
  // degrees per step, with the same third and fourth values on each.
  Track source(TrackKind::kRecorded);
  std::vector<FixInput> fixes;
  for (int i = 0; i < 25; ++i) {
    // A bend after point 12 gives a second segment.
    const double lat = 48.0 + 0.0002 * std::min(i, 12);
    const double lon = 11.0 + 0.0003 * std::max(0, i - 12);
    fixes.push_back({lat, lon, 20.0, 300.0});
  }
  if (GetParam().dated) {
    FeedFixes(source, fixes);
  } else {
    FeedUndated(source, fixes);
  }
  ASSERT_EQ(source.PointCount(), 25);
  ImportFixture f;
  const std::string path =
      f.folder.File(GetParam().format == TrackSaveFormat::kKmz ? "r.kmz" : "r.kml");
  // The export must report kSaved. It uses the row's colour choice, option value 1 and kilometres,
  // and the prompter is the fixture's.
  ASSERT_EQ(SaveTrackAs(source, path, GetParam().format,
                        {GetParam().colored, 1, DistanceUnits::kKilometers}, f.prompter, false),
            TrackSaveOutcome::kSaved);
  const ImportReport report = f.importer.ImportKml(path);
  ASSERT_TRUE(report.Ok());

  // Undated, both kinds of export come back as indexes 0, 10 and 20, and the coloured one adds its
  // segment ends after them. Dated, all 25 come back.
  std::vector<int> expected = {0, 10, 20};
  if (GetParam().dated) {
    expected.clear();
    for (int i = 0; i < 25; ++i) expected.push_back(i);
  } else if (GetParam().colored) {
    // Segments 0-1, 1-13 (the bend), 13-14 (the new direction against the
    // bearing of 1-13), 14-24; each start repeats the last end.
    for (int end : {0, 1, 13, 14, 24}) expected.push_back(end);
  }
  // Consecutive expected points at the same position are merged, so a segment end repeated as the
  // next start is expected once; 20 followed by 0 differ, and both stay.
  std::vector<std::pair<double, double>> want, got;
  for (int index : expected) {
    const auto [lat, lon] = std::pair{fixes[index].latitude, fixes[index].longitude};
    if (!want.empty() && std::abs(want.back().first - lat) < 1e-9 &&
        std::abs(want.back().second - lon) < 1e-9) {
      continue;
    }
    want.emplace_back(lat, lon);
  }
  const Track& track = f.navigator.Recorded();
  for (int32_t i = 0; i < track.PointCount(); ++i) {
    got.emplace_back(track.PointAt(i).Position().LatitudeDegrees(),
                     track.PointAt(i).Position().LongitudeDegrees());
  }
  // 2e-6 degrees is about 0.2 m of latitude.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 2e-6) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 2e-6) << i;
    // Times are compared only for the dated rows, whose points carry their times through the
    // exported timed track.
    if (GetParam().dated) {
      EXPECT_EQ(track.PointAt(static_cast<int32_t>(i)).GetFixTime(),
                source.PointAt(static_cast<int32_t>(i)).GetFixTime())
          << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KmlRoundTrip,
    ::testing::Values(RoundTripCase{"plain kml", false, TrackSaveFormat::kKml},
                      RoundTripCase{"coloured kml", true, TrackSaveFormat::kKml},
                      RoundTripCase{"coloured kmz", true, TrackSaveFormat::kKmz},
                      RoundTripCase{"plain kml with dates", false, TrackSaveFormat::kKml, true},
                      RoundTripCase{"coloured kmz with dates", true, TrackSaveFormat::kKmz, true}),
    [](const auto& info) { return std::to_string(info.index); });

// One same-document row: a legend, the track options used for both exports, and the format.
struct SameDocumentCase {
  const char* legend;
  KmlTrackOptions options;
  TrackSaveFormat format;
};

class KmlSameDocument : public ::testing::TestWithParam<SameDocumentCase> {};

// The document an export writes, from the file or from inside the archive.
std::string ExportedDocument(const Track& track, const std::string& path, const SameDocumentCase& c,
                             ScriptedPrompter& prompter) {
  // When saving fails, this returns a marker text instead of a document, so the later comparison
  // fails with a readable value.
  if (SaveTrackAs(track, path, c.format, c.options, prompter, false) != TrackSaveOutcome::kSaved) {
    return "(not saved)";
  }
  // A KML export is the file itself; for KMZ the document is the content of the archive's last
  // entry.
  if (c.format == TrackSaveFormat::kKml) return testing::ReadBytes(path);
  const KmzReadResult archive = ReadLastKmzEntry(path);
  return archive.entry ? archive.entry->content : "(no entry)";
}

// Export, import, export: the same document, and a track of the same points
// at the same times. Speeds cross the document with the timed track, so the
// segments keep their classes and the movement filter keeps the stop that
// follows a run (2 m after the last point).
TEST_P(KmlSameDocument, ComesBackFromItsOwnExport) {
  std::vector<FixInput> fixes;
  // Fourteen points 0.0002 degrees (about 22 m) apart northwards, with the third value rising by 4
  // from 2 and the fourth by 1 from 300.
  for (int i = 0; i < 14; ++i) {
    fixes.push_back({48.0 + 0.0002 * i, 11.0, 2.0 + 4.0 * i, 300.0 + i});
  }
  // 48.00262 lies 0.00002 degrees, about 2.2 m, beyond the fourteenth point at 48.0026: this is
  // the stop after the run.
  fixes.push_back({48.00262, 11.0, 0.0, 320.0});
  fixes.push_back({48.00262, 11.00001, 0.0, 320.0});  // standing: not stored
  // Six points 0.0003 degrees of longitude apart, about 22 m at this latitude, form the next run.
  for (int i = 1; i <= 6; ++i) fixes.push_back({48.00262, 11.0 + 0.0003 * i, 15.0, 330.0});
  Track source(TrackKind::kRecorded);
  FeedFixes(source, fixes);
  // 14 run points, the stop and 6 more give 21 stored, with the standing fix left out.
  ASSERT_EQ(source.PointCount(), 21);

  ImportFixture f;
  const std::string path =
      f.folder.File(GetParam().format == TrackSaveFormat::kKmz ? "t.kmz" : "t.kml");
  const std::string first = ExportedDocument(source, path, GetParam(), f.prompter);
  // The export must hold a gx:Track, which carries the times the import has to restore.
  ASSERT_NE(first.find("<gx:Track>"), std::string::npos) << first;
  const ImportReport report = f.importer.ImportKml(path);
  ASSERT_TRUE(report.Ok());
  EXPECT_TRUE(f.Messages().empty());
  const Track& imported = f.navigator.Recorded();
  ASSERT_EQ(imported.PointCount(), source.PointCount());
  for (int32_t i = 0; i < source.PointCount(); ++i) {
    EXPECT_EQ(imported.PointAt(i).GetFixTime(), source.PointAt(i).GetFixTime()) << i;
  }
  // Exporting the imported track to the same path must give identical text, so anything the import
  // changes or loses shows up here.
  EXPECT_EQ(ExportedDocument(imported, path, GetParam(), f.prompter), first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KmlSameDocument,
    ::testing::Values(
        SameDocumentCase{
            "coloured, clamped", {true, 1, DistanceUnits::kKilometers}, TrackSaveFormat::kKml},
        SameDocumentCase{"coloured, absolute, statute miles",
                         {true, 2, DistanceUnits::kStatuteMiles},
                         TrackSaveFormat::kKml},
        SameDocumentCase{
            "plain, absolute", {false, 2, DistanceUnits::kNauticalMiles}, TrackSaveFormat::kKml},
        SameDocumentCase{
            "coloured archive", {true, 1, DistanceUnits::kNauticalMiles}, TrackSaveFormat::kKmz}),
    [](const auto& info) { return std::to_string(info.index); });

// `points` placemarks about 130 m apart, with digits beyond what the
// database file keeps, then a line of `linePoints` tuples when given.
std::string ManyPlacemarks(size_t points, size_t linePoints = 0) {
  // Latitude grows 0.00117357 degrees per placemark (about 130 m) and longitude 0.0000731; the
  // many digits go beyond what the database file keeps.
  std::string document = "<kml><Document>";
  for (size_t i = 0; i < points; ++i) {
    const double d = static_cast<double>(i);
    // Descriptions repeat every 7000 points, so a description alone cannot tell such placemarks
    // apart.
    document +=
        Placemark("Spot " + std::to_string(i % 7000), 11.0 + d * 0.0000731, 40.0 + d * 0.00117357);
  }
  // The line's tuples are 0.0001 degrees of longitude apart, at latitude 2.
  if (linePoints > 0) {
    document += "<Placemark><LineString><coordinates>";
    for (size_t i = 0; i < linePoints; ++i) {
      document += Number(1.0 + 0.0001 * static_cast<double>(i)) + ",2,0 ";
    }
    document += "</coordinates></LineString></Placemark>";
  }
  return document + "</Document></kml>";
}

// The same file again: every placemark finds the waypoint it made, the
// numbered ones and those named with random letters past the 10,000th alike.
TEST(KmlImport, ImportingTheSameFileAgainAddsNoWaypoint) {
  // Fifty points past the numbered names, so the last fifty get random names that can be found
  // again only by position and description.
  constexpr size_t kPoints = kNumberedImportNames + 50;
  ImportFixture f;
  const std::string path = f.folder.File("many.kml");
  WriteBytes(path, ManyPlacemarks(kPoints));

  const ImportReport first = f.importer.ImportKml(path);
  ASSERT_TRUE(first.Ok());
  ASSERT_EQ(first.waypoints.size(), kPoints);
  // The second import of the same path must reuse every waypoint: the count stays the same, the
  // route is not doubled, and the names match the first report in order.
  const ImportReport second = f.importer.ImportKml(path);
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(f.database.WaypointCount(), static_cast<int>(kPoints));
  EXPECT_EQ(f.database.RouteCount(), 1);
  EXPECT_EQ(second.waypoints, first.waypoints);
  EXPECT_TRUE(f.Messages().empty());
}

// Which stored waypoint a point past the 10,000th may take the name of. A
// record read back from the database file has lost its origin and the
// digits the file does not keep, and is still the one the file made.
TEST(ImportedWaypointIndex, FindsTheWaypointOfTheSameFileByPositionAndDescription) {
  // The database path stands for records read back from the database file, whose source is then no
  // longer the imported file.
  const std::string file = "/maps/many.kml";
  const std::string databaseFile = "/home/u/NaviStor7.ovr";
  // 48.123456789 degrees is 48 degrees and 7.4074 minutes, and 11.987654321 is 11 degrees and
  // 59.2593 minutes, which is what `written` holds to four decimals.
  LatLong exact;
  exact.SetDegrees(48.123456789, 11.987654321);
  LatLong written;  // as the database file keeps it: ddmm.mmmm
  written.SetLatitude(4807.4074, NorthSouth::kNorth);
  written.SetLongitude(1159.2593, EastWest::kEast);
  // One unit in the last kept digit of the minutes, 0.0001 minute or about 0.19 m of latitude,
  // must already count as another place.
  LatLong nextDigit;
  nextDigit.SetLatitude(4807.4075, NorthSouth::kNorth);
  nextDigit.SetLongitude(1159.2593, EastWest::kEast);
  struct Case {
    const char* legend;
    std::string source;
    LatLong position;
    std::string description;
    bool found;
  };
  // Each case stores one waypoint named Stored with its own source, position and description, then
  // asks an index built for `file` about the exact position.
  const Case cases[] = {
      {"this file", file, exact, "Spot 1", true},
      {"read back from the database file", databaseFile, written, "Spot 1", true},
      {"a description cut as it is kept", file, exact, std::string(60, 'x'), true},
      {"another file", "/maps/other.kml", exact, "Spot 1", false},
      {"made in the lists", std::string(Waypoint::kSelfCreatedPlace), exact, "Spot 1", false},
      {"another description", file, exact, "Spot 2", false},
      {"a position apart in the last digit", databaseFile, nextDigit, "Spot 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    NavigationDatabase database;
    database.SetDatabasePath(databaseFile);
    ASSERT_NE(database.MergeWaypoint(Waypoint("Stored", c.position, c.description), c.source,
                                     MergeMode::kSilent),
              MergeOutcome::kDropped);
    // A description over 50 characters is asked for in full against what the database stored.
    // Shorter cases always ask for "Spot 1", so the "Spot 2" row tests a description that differs.
    const std::string asked = c.description.size() > 50 ? c.description : "Spot 1";
    ImportedWaypointIndex index(database, file);
    // Take returns the stored name only when the source, position and description all fit.
    EXPECT_EQ(index.Take(exact, asked),
              c.found ? std::optional<std::string>("Stored") : std::nullopt);
  }

  // A file holding one point twice keeps both waypoints: each is given out once.
  NavigationDatabase database;
  // Two waypoints at one position, with one description, from the same file must both be appended
  // rather than merged.
  ASSERT_EQ(database.MergeWaypoint(Waypoint("A", exact, "Spot 1"), file, MergeMode::kSilent),
            MergeOutcome::kAppended);
  ASSERT_EQ(database.MergeWaypoint(Waypoint("B", exact, "Spot 1"), file, MergeMode::kSilent),
            MergeOutcome::kAppended);
  ImportedWaypointIndex index(database, file);
  std::vector<std::string> taken;
  // Three takes for two stored waypoints: each name is handed out once, and the third take finds
  // nothing.
  for (int i = 0; i < 3; ++i) {
    if (std::optional<std::string> name = index.Take(exact, "Spot 1")) taken.push_back(*name);
  }
  // Sorted, because the test does not depend on which of the two is given out first.
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<std::string>{"A", "B"}));
}

// One cancel row: a legend, the file name, the document, when the flag is raised, bounds on the
// waypoints kept, and whether the recorded track must end up replaced.
struct CancelCase {
  const char* legend;
  std::string name;
  std::string document;
  size_t cancelAt;         // records applied when the flag is set; 0: before the import
  size_t waypointsBefore;  // fewer than this many stay
  size_t waypointsAtLeast;
  bool trackReplaced;
};

class ImportCancel : public ::testing::TestWithParam<CancelCase> {};

// Cancelled from the progress callback, as a window's Cancel sets the flag
// from another thread: the import stops at a record, says so, keeps what it
// merged, stores no route and leaves the track alone until it gets to it.
TEST_P(ImportCancel, StopsEarlyAndSaysSo) {
  const CancelCase& c = GetParam();
  ImportFixture f;
  // The recorded track starts with two fixes, so the test can tell a replaced track from one left
  // alone.
  FeedFixes(f.navigator.Recorded(), {{48.0, 11.0}, {48.001, 11.0}});
  const int32_t trackBefore = f.navigator.Recorded().PointCount();
  ASSERT_GT(trackBefore, 0);
  const std::string path = f.folder.File(c.name);
  WriteBytes(path, c.document);
  // The flag is atomic, as it must be when another thread sets it; a row with cancelAt 0 starts
  // with the flag already set.
  std::atomic<bool> cancel{c.cancelAt == 0};
  size_t lastDone = 0;
  size_t total = 0;
  f.importer.SetCancelFlag(&cancel);
  // The callback records the last progress seen and raises the flag once the done count reaches
  // the row's cancelAt.
  f.importer.SetProgressCallback([&](size_t done, size_t of) {
    lastDone = done;
    total = of;
    if (c.cancelAt > 0 && done >= c.cancelAt) cancel = true;
  });

  // ImportDocument is used because the rows include GPX files as well as KML.
  const ImportReport report = f.importer.ImportDocument(path);
  EXPECT_EQ(report.failure, ImportReport::Failure::kCancelled);
  EXPECT_FALSE(report.Ok());
  EXPECT_LT(report.waypoints.size(), c.waypointsBefore);
  EXPECT_GE(report.waypoints.size(), c.waypointsAtLeast);
  // Waypoints merged before the stop stay in the database and in the report, so the two counts
  // must agree.
  EXPECT_EQ(f.database.WaypointCount(), static_cast<int>(report.waypoints.size()));
  EXPECT_EQ(f.database.RouteCount(), 0);
  EXPECT_FALSE(report.routeStored);
  const Track& track = f.navigator.Recorded();
  // When the stop falls inside the line, the track is replaced by part of it: some points, but
  // fewer than the line points read.
  if (c.trackReplaced) {
    EXPECT_EQ(track.FilePath(), path);
    EXPECT_GT(track.PointCount(), 0);
    EXPECT_LT(static_cast<size_t>(track.PointCount()), report.linePoints);
  } else {
    EXPECT_EQ(track.PointCount(), trackBefore);
  }
  // A stop during the import means the progress never reached its total.
  if (c.cancelAt > 0) {
    EXPECT_LT(lastDone, total);
  }
  EXPECT_TRUE(f.Messages().empty());
}

std::string ManyGpxPoints(size_t waypoints, size_t trackPoints) {
  std::string document = "<gpx version=\"1.1\"><trk><trkseg>";
  // The track points come before the waypoints in this document, so in the gpx track row a stop at
  // 2000 of the 4000 track points comes before any waypoint is merged.
  for (size_t i = 0; i < trackPoints; ++i) {
    document += "<trkpt lat=\"2\" lon=\"" + Number(1.0 + 0.0001 * static_cast<double>(i)) + "\"/>";
  }
  document += "</trkseg></trk>";
  for (size_t i = 0; i < waypoints; ++i) {
    document += "<wpt lat=\"" + Number(40.0 + 0.001 * static_cast<double>(i)) +
                "\" lon=\"11\"><name>W" + std::to_string(i) + "</name></wpt>";
  }
  return document + "</gpx>";
}

// In "in the line", the 1000 waypoints are applied first, so a stop at 2500 falls 1500 points into
// the 4000-point line with every waypoint kept. In "among the waypoints", a stop at 600 of 2000
// must keep at least 500 and fewer than 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportCancel,
    ::testing::Values(
        CancelCase{"before anything", "a.kml", ManyPlacemarks(10, 10), 0, 1, 0, false},
        CancelCase{"among the waypoints", "b.kml", ManyPlacemarks(2000, 2000), 600, 1000, 500,
                   false},
        CancelCase{"in the line", "c.kml", ManyPlacemarks(1000, 4000), 2500, 1001, 1000, true},
        CancelCase{"gpx waypoints", "d.gpx", ManyGpxPoints(2000, 0), 600, 1000, 500, false},
        CancelCase{"gpx track", "e.gpx", ManyGpxPoints(1000, 4000), 2000, 1, 0, true}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace orv
