/*
 * Tests for the GPX reader. Each test builds a document as UTF-8 text with small helpers, turns it
 * into UTF-16 and reads it with ReadGpxText, then checks the resulting GpxContent: counts of track
 * points, waypoints and routes, the values of each point, the problems kept with their line
 * numbers, and whole-document failures. Parameterized suites cover where elements are found, time
 * text, number text and failure kinds. Single tests cover value decoding, the cap on kept
 * problems, a long one-line file and message placeholders. The helpers share no state, so the
 * tests may run in any order.
 */
#include "exchange/gpx_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "exchange/text_encoding.h"
#include "nmea/fix_time.h"

namespace orv {
namespace {

// The reader takes UTF-16, so converting here lets every test write its documents as UTF-8
// literals, raw multibyte bytes included.
GpxContent Read(std::string_view utf8) {
  return ReadGpxText(Utf8ToUtf16(utf8));
}

std::string Gpx(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
         std::string(body) + "</gpx>\n";
}

// Number text in the C format whatever the test's locale is.
std::string Fixed(double value, int decimals) {
  // to_chars writes no terminator, so the string is built from `text` up to the returned end
  // pointer; Fixed(1.1, 7) gives "1.1000000" even under a decimal-comma locale.
  char text[64];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

// Each point ends in a newline, so a body of consecutive Trkpt calls puts one point on each line.
std::string Trkpt(double lat, double lon, std::string_view inside = {}) {
  return "<trkpt lat=\"" + Fixed(lat, 7) + "\" lon=\"" + Fixed(lon, 7) + "\">" +
         std::string(inside) + "</trkpt>\n";
}

// Expectations go through the same FixTime calendar arithmetic as the program, not hand-computed
// epoch numbers.
int64_t Seconds(int year, int month, int day, int hour, int minute, int second) {
  return FixTime::FromFields(year, month, day, hour, minute, second).SecondsSinceEpoch();
}

struct ShapeCase {
  const char* legend;
  std::string document;
  size_t trackPoints;
  size_t waypoints;
  size_t routes;
};

class GpxShape : public ::testing::TestWithParam<ShapeCase> {};

// problemCount must be zero as well, so every shape case has to be read without a single
// complaint, not just with the right counts.
TEST_P(GpxShape, FindsTheElementsWhereOtherProgramsPutThem) {
  const GpxContent content = Read(GetParam().document);
  ASSERT_EQ(content.failure, GpxContent::Failure::kNone) << content.failureProblem.text;
  EXPECT_EQ(content.trackPoints.size(), GetParam().trackPoints);
  EXPECT_EQ(content.waypoints.size(), GetParam().waypoints);
  EXPECT_EQ(content.routes.size(), GetParam().routes);
  EXPECT_EQ(content.problemCount, 0u);
}

// Tests are named by index because the legends contain blanks. In the first case the four points
// of two segments and two tracks all land in the one flat trackPoints list.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpxShape,
    ::testing::Values(
        ShapeCase{
            "segments and tracks joined",
            Gpx("<trk><trkseg>" + Trkpt(1, 2) + Trkpt(1.1, 2) + "</trkseg><trkseg>" +
                Trkpt(1.2, 2) + "</trkseg></trk><trk><trkseg>" + Trkpt(1.3, 2) + "</trkseg></trk>"),
            4, 0, 0},
        ShapeCase{"GPX 1.0 without a namespace, empty elements",
                  "<gpx version=\"1.0\"><wpt lat=\"1\" lon=\"2\"/><trk><trkseg><trkpt lat=\"1\" "
                  "lon=\"2\"/></trkseg></trk></gpx>",
                  1, 1, 0},
        ShapeCase{"prefixed elements",
                  "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:wpt lat=\"1\" "
                  "lon=\"2\"><g:name>a</g:name></g:wpt><g:rte><g:rtept lat=\"1\" lon=\"2\"/>"
                  "</g:rte><g:trk><g:trkseg><g:trkpt lat=\"1\" lon=\"2\"/></g:trkseg></g:trk>"
                  "</g:gpx>",
                  1, 1, 1},
        ShapeCase{"look-alikes inside metadata and extensions are not read",
                  Gpx("<metadata><extensions><wpt lat=\"1\" lon=\"2\"/></extensions></metadata>"
                      "<extensions><trk><trkseg>" +
                      Trkpt(1, 2) + "</trkseg></trk></extensions>"),
                  0, 0, 0},
        ShapeCase{"trkpt only inside a trkseg, rtept only inside an rte",
                  Gpx("<trk>" + Trkpt(1, 2) + "</trk><rtept lat=\"1\" lon=\"2\"/>"), 0, 0, 0},
        ShapeCase{"a route without points is no route", Gpx("<rte><name>empty</name></rte>"), 0, 0,
                  0},
        ShapeCase{"attributes in single quotes, with blanks and in any order",
                  Gpx("<wpt  lon = '2'\n lat='1' ></wpt>"), 0, 1, 0}),
    [](const auto& info) { return std::to_string(info.index); });

// Covers blanks around attribute numbers, a plus sign, an exponent ("1e1" reads as 10), a time
// with an offset and a fraction, speed given in metres a second, and motion taken from an
// extension.
TEST(GpxReader, TakesEveryValueOfAPointAsTheFileGivesIt) {
  const GpxContent content = Read(Gpx(
      "<trk><trkseg>"
      "<trkpt lat=\" -33.865\" lon=\"+151.2093 \"><ele>12.5</ele><time>2024-03-23T12:00:01Z</time>"
      "<course>271.5</course><speed>10</speed><geoidheight>22.1</geoidheight><sat>9</sat>"
      "<hdop>0.9</hdop></trkpt>"
      "<trkpt lat=\"1e1\" lon=\"0\"><time>2024-03-23T14:00:02.999+02:00</time>"
      "<extensions><x:TrackPointExtension xmlns:x=\"urn:x\"><x:speed>5</x:speed>"
      "<x:course>45</x:course></x:TrackPointExtension></extensions></trkpt>"
      "<trkpt lat=\"0\" lon=\"0\"><speed>1</speed><extensions><speed>9</speed></extensions>"
      "</trkpt>"
      "</trkseg></trk>"));
  ASSERT_EQ(content.trackPoints.size(), 3u);
  const GpxTrackPoint& first = content.trackPoints[0];
  EXPECT_DOUBLE_EQ(first.latitude, -33.865);
  EXPECT_DOUBLE_EQ(first.longitude, 151.2093);
  EXPECT_DOUBLE_EQ(first.elevation, 12.5);
  EXPECT_TRUE(first.hasTime);
  EXPECT_EQ(first.secondsSinceEpoch, Seconds(2024, 3, 23, 12, 0, 1));
  EXPECT_DOUBLE_EQ(first.courseDegrees, 271.5);
  EXPECT_NEAR(first.speedKnots, 10 * 3600.0 / 1852.0, 1e-9);  // metres a second in the file
  EXPECT_DOUBLE_EQ(first.geoidSeparation, 22.1);
  EXPECT_EQ(first.satellites, 9);

  const GpxTrackPoint& second = content.trackPoints[1];
  EXPECT_DOUBLE_EQ(second.latitude, 10.0);
  // 14:00:02.999+02:00 is 12:00:02.999 UTC, which rounds to 12:00:03.
  EXPECT_EQ(second.secondsSinceEpoch, Seconds(2024, 3, 23, 12, 0, 3));  // offset and fraction
  EXPECT_NEAR(second.speedKnots, 5 * 3600.0 / 1852.0, 1e-9);
  EXPECT_DOUBLE_EQ(second.courseDegrees, 45.0);
  // Absent decimals are marked with kNotGiven, while absent satellites are marked with -1.
  EXPECT_EQ(second.elevation, GpxTrackPoint::kNotGiven);
  EXPECT_EQ(second.geoidSeparation, GpxTrackPoint::kNotGiven);
  EXPECT_EQ(second.satellites, -1);

  // The point's own speed comes before an extension's.
  EXPECT_NEAR(content.trackPoints[2].speedKnots, 3600.0 / 1852.0, 1e-9);
  EXPECT_FALSE(content.trackPoints[2].hasTime);
  EXPECT_EQ(content.trackPoints[2].courseDegrees, GpxTrackPoint::kNotGiven);
}

// The track point extension under whatever prefix a program binds to it, and
// our own count of folded seconds of motion; a count that is no whole number
// of seconds is passed over and the point kept.
TEST(GpxReader, ReadsTheTrackPointExtensionUnderAnyPrefixAndOurFoldedSeconds) {
  // A Garmin-style extension under the prefix ns3, with an hr element beside speed and course that
  // must not disturb them.
  const std::string tpx =
      "<ns3:TrackPointExtension "
      "xmlns:ns3=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">"
      "<ns3:hr>120</ns3:hr><ns3:speed>2.5</ns3:speed><ns3:course>359.5</ns3:course>"
      "</ns3:TrackPointExtension>";
  // Only the opening tag is shared; each point closes it after its own count.
  const std::string folded = "<o:foldedMovingSeconds xmlns:o=\"urn:o\">";
  const GpxContent content = Read(Gpx(
      "<trk><trkseg>" +
      Trkpt(1, 2, "<extensions>" + tpx + folded + "7</o:foldedMovingSeconds>" + "</extensions>") +
      Trkpt(1, 2, "<extensions>" + folded + "2.5</o:foldedMovingSeconds></extensions>") +
      Trkpt(1, 2, "<extensions>" + folded + "-1</o:foldedMovingSeconds></extensions>") +
      Trkpt(1, 2) + "</trkseg></trk>"));
  ASSERT_EQ(content.trackPoints.size(), 4u);
  // The counts 2.5 and -1 raise no problem; both leave the point's folded seconds at 0, the same
  // as a point with no extension.
  EXPECT_EQ(content.problemCount, 0u);
  // Compared exactly, not nearly, so the reader must scale metres a second by kKnotsPerMetreSecond
  // and nothing else.
  EXPECT_EQ(content.trackPoints[0].speedKnots, 2.5 * kKnotsPerMetreSecond);
  EXPECT_EQ(content.trackPoints[0].courseDegrees, 359.5);
  const int32_t folds[] = {7, 0, 0, 0};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(content.trackPoints[i].foldedMovingSeconds, folds[i]);
}

TEST(GpxReader, NamesAndDescriptionsAreDecodedAndTrimmed) {
  const GpxContent content = Read(
      Gpx("<wpt lat=\"1\" lon=\"2\"><name>\n  Caf&#233; &amp; &#x1F600; &lt;x&gt; &nbsp;\n</name>"
          "<cmt>comment</cmt><desc> described </desc></wpt>"
          "<wpt lat=\"1\" lon=\"2\"><cmt>only a comment</cmt></wpt>"
          "<wpt lat=\"1\" lon=\"2\"><name>a&#1;b</name><desc>&#x1F;</desc></wpt>"
          "<rte><name><![CDATA[A <b> route]]></name><rtept lat=\"3\" lon=\"4\">"
          "<name>Gr\xC3\xBCn</name></rtept></rte>"));
  ASSERT_EQ(content.waypoints.size(), 3u);
  // &#233; and &#x1F600; become two-byte and four-byte UTF-8, &lt; and &gt; are decoded, "&nbsp;"
  // (not predefined in XML) stays as literal text, and the surrounding newlines and blanks are
  // trimmed.
  EXPECT_EQ(content.waypoints[0].name, "Caf\xC3\xA9 & \xF0\x9F\x98\x80 <x> &nbsp;");
  EXPECT_EQ(content.waypoints[0].description, "described");
  EXPECT_EQ(content.waypoints[1].name, "");
  // Without a desc the cmt becomes the description; the first waypoint shows that a desc wins over
  // a cmt.
  EXPECT_EQ(content.waypoints[1].description, "only a comment");
  // Controls XML may not carry are read as the blanks the writer makes of them.
  EXPECT_EQ(content.waypoints[2].name, "a b");
  // &#x1F; alone becomes a blank, which trimming then removes entirely.
  EXPECT_EQ(content.waypoints[2].description, "");
  ASSERT_EQ(content.routes.size(), 1u);
  // CDATA is taken verbatim, so "<b>" is not an element here.
  EXPECT_EQ(content.routes[0].name, "A <b> route");
  ASSERT_EQ(content.routes[0].points.size(), 1u);
  EXPECT_EQ(content.routes[0].points[0].name, "Gr\xC3\xBCn");
  EXPECT_DOUBLE_EQ(content.routes[0].points[0].latitude, 3.0);
}

struct TimeCase {
  const char* text;
  std::optional<int64_t> seconds;
};

class GpxTime : public ::testing::TestWithParam<TimeCase> {};

// A nullopt expectation means the text must be refused.
TEST_P(GpxTime, ReadsUtcDateAndTime) {
  EXPECT_EQ(ParseGpxTime(Utf8ToUtf16(GetParam().text)), GetParam().seconds) << GetParam().text;
}

// Fractions round to the nearest second, and the carry may cross a day or a year: 23:59:59.5 on 31
// December gives 1 January. A time without a zone is UTC, an offset may omit its colon, and second
// 60 rolls into the next minute. Refused are 29 February in a non-leap year, month 13, hour 24, a
// blank instead of T, missing seconds, a dot without digits, trailing text, offset +15:00, and UTC
// results before 1970, past 9999 or on 1999-01-01.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpxTime,
    ::testing::Values(
        TimeCase{"2024-03-23T12:00:00Z", Seconds(2024, 3, 23, 12, 0, 0)},
        // Fractions to the nearest second, as a receiver's times are read.
        TimeCase{" 2024-03-23T12:00:00.75Z\n", Seconds(2024, 3, 23, 12, 0, 1)},
        TimeCase{"2024-03-23T12:00:00.49Z", Seconds(2024, 3, 23, 12, 0, 0)},
        TimeCase{"2024-03-23T12:00:00.5Z", Seconds(2024, 3, 23, 12, 0, 1)},
        TimeCase{"2024-01-02T19:15:04.99Z", Seconds(2024, 1, 2, 19, 15, 5)},
        TimeCase{"2024-12-31T23:59:59.5Z", Seconds(2025, 1, 1, 0, 0, 0)},
        TimeCase{"2024-03-24T00:59:59.9+01:00", Seconds(2024, 3, 24, 0, 0, 0)},
        TimeCase{"2024-03-23T12:00:00", Seconds(2024, 3, 23, 12, 0, 0)},
        TimeCase{"2024-03-24T01:30:00+01:30", Seconds(2024, 3, 24, 0, 0, 0)},
        TimeCase{"2024-03-23T23:00:00-0100", Seconds(2024, 3, 24, 0, 0, 0)},
        TimeCase{"2024-02-29T00:00:00Z", Seconds(2024, 2, 29, 0, 0, 0)},
        TimeCase{"2016-12-31T23:59:60Z", Seconds(2017, 1, 1, 0, 0, 0)},
        TimeCase{"1970-01-01T00:00:00Z", 0}, TimeCase{"2023-02-29T00:00:00Z", {}},
        TimeCase{"2024-13-01T00:00:00Z", {}}, TimeCase{"2024-03-23T24:00:00Z", {}},
        TimeCase{"2024-03-23 12:00:00Z", {}}, TimeCase{"2024-03-23T12:00Z", {}},
        TimeCase{"2024-03-23T12:00:00.Z", {}}, TimeCase{"2024-03-23T12:00:00Zx", {}},
        TimeCase{"2024-03-23T12:00:00+15:00", {}}, TimeCase{"1969-12-31T23:59:59Z", {}},
        TimeCase{"", {}},
        // The range holds for the UTC time, after the offset; 1999-01-01
        // is the program's "no date".
        TimeCase{"1970-01-01T00:30:00+01:00", {}},
        TimeCase{"1970-01-01T23:30:00-01:00", Seconds(1970, 1, 2, 0, 30, 0)},
        TimeCase{"1969-12-31T23:30:00-01:00", Seconds(1970, 1, 1, 0, 30, 0)},
        TimeCase{"0000-01-01T00:00:00Z", {}}, TimeCase{"9999-12-31T23:59:59-01:00", {}},
        TimeCase{"9999-12-31T23:59:59Z", Seconds(9999, 12, 31, 23, 59, 59)},
        TimeCase{"1999-01-01T10:00:00Z", {}}, TimeCase{"1998-12-31T23:30:00-01:00", {}},
        TimeCase{"1999-01-02T00:00:00Z", Seconds(1999, 1, 2, 0, 0, 0)}, TimeCase{"yesterday", {}}));

struct NumberCase {
  const char* text;
  std::optional<double> value;
};

class GpxNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(GpxNumber, ReadsDecimalsOnly) {
  EXPECT_EQ(ParseGpxNumber(Utf8ToUtf16(GetParam().text)), GetParam().value) << GetParam().text;
}

// Accepted are blanks around the number, a sign, a leading dot and an exponent. Refused are nan,
// inf, overflow, a decimal comma, hex, a doubled sign, an inner blank and a trailing degree sign.
INSTANTIATE_TEST_SUITE_P(Cases, GpxNumber,
                         ::testing::Values(NumberCase{"48.1", 48.1}, NumberCase{" -0.5\t", -0.5},
                                           NumberCase{"+7", 7.0}, NumberCase{".25", 0.25},
                                           NumberCase{"1E2", 100.0}, NumberCase{"", {}},
                                           NumberCase{"nan", {}}, NumberCase{"inf", {}},
                                           NumberCase{"1e999", {}}, NumberCase{"1,5", {}},
                                           NumberCase{"0x10", {}}, NumberCase{"+-1", {}},
                                           NumberCase{"12 3", {}}, NumberCase{"4\xC2\xB0", {}}));

// Each bad element is named with its line; the good ones around it are kept.
TEST(GpxReader, LeavesOutBadElementsAndSaysWhereTheyAre) {
  const std::string document =
      "<gpx version=\"1.1\">\r\n"                                                 // 1
      "<wpt lon=\"8\"><name>no lat</name></wpt>\r\n"                              // 2
      "<wpt lat=\"95\" lon=\"8\"/>\n"                                             // 3
      "<wpt lat=\"47\" lon=\"8\"/>\r"                                             // 4
      "<rte><rtept lat=\"1\"/><rtept lat=\"1\" lon=\"-180.5\"/></rte>\n"          // 5
      "<trk><trkseg>\n"                                                           // 6
      "<trkpt lat=\"abc\" lon=\"1\"/>\n"                                          // 7
      "<trkpt lat=\"1\" lon=\"1\">\n<time>2024-02-30T00:00:00Z</time></trkpt>\n"  // 8, 9
      "<trkpt lat=\"1\" lon=\"1\"><ele>high</ele></trkpt>\n"                      // 10
      "<trkpt lat=\"1\" lon=\"1\"><speed>-2</speed></trkpt>\n"                    // 11
      "<trkpt lat=\"1\" lon=\"1\"><time> </time><ele/></trkpt>\n"                 // 12
      "</trkseg></trk>\n"
      "</gpx>\n";
  const GpxContent content = Read(document);
  ASSERT_EQ(content.failure, GpxContent::Failure::kNone);
  EXPECT_EQ(content.waypoints.size(), 1u);
  EXPECT_TRUE(content.routes.empty());
  ASSERT_EQ(content.trackPoints.size(), 1u);  // empty elements give no value and no problem
  EXPECT_FALSE(content.trackPoints[0].hasTime);
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {2, "<wpt> has no lat attribute"},
      {3, "<wpt> lat 95 is out of range (-90 to 90)"},
      {5, "<rtept> has no lon attribute"},
      {5, "<rtept> lon -180.5 is out of range (-180 to 180)"},
      {7, "<trkpt> lat \"abc\" is not a number"},
      {9,
       "<trkpt> time \"2024-02-30T00:00:00Z\" is not a UTC date and time such as "
       "2024-03-23T12:00:00Z from 1970 to 9999, other than on 1999-01-01"},
      {10, "<trkpt> ele \"high\" is not a number"},
      {11, "<trkpt> speed -2 is out of range (0 to 1000000)"},
  };
  // Comparing a single vector of pairs shows every mismatch at once.
  std::vector<std::pair<int32_t, std::string>> problems;
  for (const GpxProblem& problem : content.problems)
    problems.emplace_back(problem.line, problem.text);
  EXPECT_EQ(problems, expected);
  EXPECT_EQ(content.problemCount, expected.size());
}

// 250 refused points alternate with 250 good ones, so problems is capped while problemCount keeps
// counting.
TEST(GpxReader, KeepsTheFirstProblemsAndCountsTheRest) {
  std::string body = "<trk><trkseg>";
  for (int i = 0; i < 250; ++i) body += "<trkpt lat=\"91\" lon=\"0\"/>\n" + Trkpt(1, 1);
  const GpxContent content = Read(Gpx(body + "</trkseg></trk>"));
  EXPECT_EQ(content.trackPoints.size(), 250u);
  EXPECT_EQ(content.problemCount, 250u);
  ASSERT_EQ(content.problems.size(), GpxContent::kMaxKeptProblems);
  EXPECT_EQ(content.problems.back().line,
            3 + 2 * static_cast<int32_t>(GpxContent::kMaxKeptProblems - 1));
  // A refused value is quoted, but never at length.
  const GpxContent long_value =
      Read(Gpx("<wpt lat=\"" + std::string(5000, '7') + "x\" lon=\"0\"/>"));
  // Only lat is refused; the quote is cut to 40 characters followed by "...".
  ASSERT_EQ(long_value.problems.size(), 1u);
  EXPECT_EQ(long_value.problems[0].text,
            "<wpt> lat \"" + std::string(40, '7') + "...\" is not a number");
}

struct FailureCase {
  const char* legend;
  std::string document;
  GpxContent::Failure failure;
  int32_t line;
  std::string text;
};

class GpxFailure : public ::testing::TestWithParam<FailureCase> {};

// A failure keeps no points or waypoints at all, even those read before it.
TEST_P(GpxFailure, ReadsNothingAndSaysWhere) {
  const GpxContent content = Read(GetParam().document);
  EXPECT_EQ(content.failure, GetParam().failure);
  EXPECT_EQ(content.failureProblem.line, GetParam().line);
  EXPECT_EQ(content.failureProblem.text, GetParam().text);
  EXPECT_TRUE(content.trackPoints.empty());
  EXPECT_TRUE(content.waypoints.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GpxFailure,
    ::testing::Values(
        FailureCase{
            "an end tag that closes another element",
            "<gpx>\n<trk>\n<trkseg>\n<trkpt lat=\"1\" lon=\"2\">\n</trkseg>\n</trk>\n</gpx>",
            GpxContent::Failure::kNotXml, 5,
            "not well-formed XML (End tag does not correspond to trkpt)"},
        FailureCase{"an element never closed", "<gpx>\r\n<trk>\r\n<trkseg>\r\n</trk>",
                    GpxContent::Failure::kNotXml, 4,
                    "not well-formed XML (End tag does not correspond to trkseg)"},
        FailureCase{"a file cut off", "<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<name>x</name>\n",
                    GpxContent::Failure::kNotXml, 2,
                    "not well-formed XML (End tag of wpt element not found)"},
        FailureCase{"text", "hello,\nworld", GpxContent::Failure::kNotXml, 1,
                    "not well-formed XML (Element tag not found)"},
        FailureCase{"nothing", "", GpxContent::Failure::kNotXml, 1,
                    "not well-formed XML (Element tag not found)"},
        FailureCase{"another document", "<?xml version=\"1.0\"?>\n<kml><Document/></kml>",
                    GpxContent::Failure::kNotGpx, 2,
                    "not a GPX document (the top element is <kml>)"}),
    [](const auto& info) { return std::to_string(info.index); });

// A file of a day's points on one line, as some programs write it: read in
// one pass, every point and the last one's values intact.
TEST(GpxReader, ReadsALongOneLineFile) {
  constexpr int kPoints = 86400;
  std::string document =
      "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
      "<trk><trkseg>";
  // About 96 bytes a point, reserved up front to avoid repeated regrowth of a multi-megabyte
  // string.
  document.reserve(static_cast<size_t>(kPoints) * 96);
  for (int i = 0; i < kPoints; ++i) {
    char time[32];
    // For i = 86399 this gives 23:59:59.
    std::snprintf(time, sizeof time, "2024-03-23T%02d:%02d:%02dZ", i / 3600, i / 60 % 60, i % 60);
    document += "<trkpt lat=\"" + Fixed(48.0 + i * 1e-6, 6) + "\" lon=\"11.5\"><ele>" +
                std::to_string(i % 1000) + "</ele><time>" + time + "</time></trkpt>";
  }
  document += "</trkseg></trk><wpt lat=\"1\" lon=\"x\"/></gpx>";
  const GpxContent content = Read(document);
  ASSERT_EQ(content.trackPoints.size(), static_cast<size_t>(kPoints));
  const GpxTrackPoint& last = content.trackPoints.back();
  // 48 + 86399e-6 = 48.086399.
  EXPECT_NEAR(last.latitude, 48.0 + (kPoints - 1) * 1e-6, 1e-9);
  // 86399 % 1000 = 399.
  EXPECT_EQ(last.elevation, static_cast<double>((kPoints - 1) % 1000));
  EXPECT_EQ(last.secondsSinceEpoch, Seconds(2024, 3, 23, 23, 59, 59));
  ASSERT_EQ(content.problems.size(), 1u);
  EXPECT_EQ(content.problems[0].line, 1);
}

TEST(GpxReader, MessagesFillTheirPlaces) {
  // %n is replaced by the nth argument.
  EXPECT_EQ(GpxMessage("%1: line %2: %3", {"a.gpx", "7", "bad"}), "a.gpx: line 7: bad");
  // The placeholders may appear in any order, and a placeholder with no argument stays as literal
  // text.
  EXPECT_EQ(GpxMessage("%2 before %1, %3 missing", {"x", "y"}), "y before x, %3 missing");
}

}  // namespace
}  // namespace orv
