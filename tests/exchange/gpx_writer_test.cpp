#include "exchange/gpx_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/track.h"
#include "exchange/gpx_reader.h"
#include "exchange/kml_track_save.h"
#include "exchange/text_encoding.h"
#include "exchange/xml_tree.h"
#include "gpx_document_heads.h"
#include "kml_test_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

namespace orv {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

using test::kHead;
using test::kTrackHead;

LatLong At(double latitude, double longitude) {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  return position;
}

// A fix as a receiver's GGA and RMC of one second leave it; kUnknown and -1
// for what the receiver did not tell.
TrackPoint Fix(double latitude, double longitude, const FixTime& time, double altitude,
               int satellitesInUse) {
  TrackPoint point;
  point.SetPosition(At(latitude, longitude));
  point.AssignFixTime(time);
  point.SetTimeSet(true);
  point.SetAltitudeMsl(altitude);
  point.SetSatellitesInUse(satellitesInUse);
  point.SetGgaSeen(true);
  point.SetRmcSeen(true);
  point.RecomputeComplete();
  return point;
}

// The fix with the speed and course an RMC gave it.
TrackPoint Moving(TrackPoint point, double knots, double course) {
  point.SetSpeedKnots(knots);
  point.SetCourseDegrees(course);
  return point;
}

void Append(Track& track, const std::vector<TrackPoint>& points) {
  int error = 0;
  track.AppendPoints(points, error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(track.PointCount(), static_cast<int32_t>(points.size()));
}

// The first fix knows neither its altitude, its satellites, its date nor
// its motion; the second moves and the third stands, heading north as 360;
// the last lies a hair south-west of 0/0 and a hair below sea level.
void FillTinyTrack(Track& track) {
  track.SetName("/data/logs/Trip & Co\t<1>.nmea");
  Append(
      track,
      {Fix(48.1234567891, 11.5, FixTime::TimeOfDay(23, 59, 58), TrackPoint::kUnknown, -1),
       Moving(Fix(48.1173, 11.5166666667, FixTime::FromFields(2024, 2, 29, 23, 59, 59), 512.3, 7),
              6.5, 92.308),
       Moving(Fix(-33.8568, 151.2153, FixTime::FromFields(2024, 3, 1, 0, 0, 0), -12.34, 0), 0.0,
              360.0),
       Fix(-0.0000000001, -0.0000000004, FixTime::FromFields(2024, 3, 1, 0, 0, 1), -0.04, 12)});
}

constexpr std::string_view kTinyTrackBody =
    "  <trk>\n"
    "    <name>Trip &amp; Co &lt;1&gt;.nmea</name>\n"
    "    <trkseg>\n"
    "      <trkpt lat=\"48.123456789\" lon=\"11.500000000\">\n"
    "      </trkpt>\n"
    "      <trkpt lat=\"48.117300000\" lon=\"11.516666667\">\n"
    "        <ele>512.3</ele>\n"
    "        <time>2024-02-29T23:59:59Z</time>\n"
    "        <sat>7</sat>\n"
    "        <extensions>\n"
    "          <gpxtpx:TrackPointExtension>\n"
    "            <gpxtpx:speed>3.343888888888889</gpxtpx:speed>\n"
    "            <gpxtpx:course>92.308</gpxtpx:course>\n"
    "          </gpxtpx:TrackPointExtension>\n"
    "        </extensions>\n"
    "      </trkpt>\n"
    "      <trkpt lat=\"-33.856800000\" lon=\"151.215300000\">\n"
    "        <ele>-12.34</ele>\n"
    "        <time>2024-03-01T00:00:00Z</time>\n"
    "        <sat>0</sat>\n"
    "        <extensions>\n"
    "          <gpxtpx:TrackPointExtension>\n"
    "            <gpxtpx:speed>0</gpxtpx:speed>\n"
    "            <gpxtpx:course>0</gpxtpx:course>\n"
    "          </gpxtpx:TrackPointExtension>\n"
    "        </extensions>\n"
    "      </trkpt>\n"
    "      <trkpt lat=\"0.000000000\" lon=\"0.000000000\">\n"
    "        <ele>-0.04</ele>\n"
    "        <time>2024-03-01T00:00:01Z</time>\n"
    "        <sat>12</sat>\n"
    "      </trkpt>\n"
    "    </trkseg>\n"
    "  </trk>\n";

// Names and descriptions in UTF-8 and in 8-bit characters ("M\xFChle" is
// Latin-1), XML's special characters, a waypoint without a position and
// route entries whose waypoint is gone.
DatabaseContents TinyDatabase() {
  DatabaseContents contents;
  contents.waypoints = {Waypoint("HARBOUR", At(48.1173, 11.5166666667), "pier <3> & \"quay\""),
                        Waypoint("M\xFChle", At(47.0, -8.25), "Gr\xFC\xDF"),
                        Waypoint("Caf\xC3\xA9", At(-1.5, -2.5), "cr\xC3\xA8me"),
                        Waypoint("NOWHERE", LatLong())};
  contents.routes = {Route("TOUR", {"HARBOUR", "GONE", "M\xFChle", "HARBOUR", "NOWHERE"}),
                     Route("EMPTY", {})};
  return contents;
}

constexpr std::string_view kTinyDatabaseBody =
    "  <wpt lat=\"48.117300000\" lon=\"11.516666667\">\n"
    "    <name>HARBOUR</name>\n"
    "    <desc>pier &lt;3&gt; &amp; \"quay\"</desc>\n"
    "  </wpt>\n"
    "  <wpt lat=\"47.000000000\" lon=\"-8.250000000\">\n"
    "    <name>M\xC3\xBChle</name>\n"
    "    <desc>Gr\xC3\xBC\xC3\x9F</desc>\n"
    "  </wpt>\n"
    "  <wpt lat=\"-1.500000000\" lon=\"-2.500000000\">\n"
    "    <name>Caf\xC3\xA9</name>\n"
    "    <desc>cr\xC3\xA8me</desc>\n"
    "  </wpt>\n"
    "  <rte>\n"
    "    <name>TOUR</name>\n"
    "    <rtept lat=\"48.117300000\" lon=\"11.516666667\">\n"
    "      <name>HARBOUR</name>\n"
    "    </rtept>\n"
    "    <rtept lat=\"47.000000000\" lon=\"-8.250000000\">\n"
    "      <name>M\xC3\xBChle</name>\n"
    "    </rtept>\n"
    "    <rtept lat=\"48.117300000\" lon=\"11.516666667\">\n"
    "      <name>HARBOUR</name>\n"
    "    </rtept>\n"
    "  </rte>\n"
    "  <rte>\n"
    "    <name>EMPTY</name>\n"
    "  </rte>\n";

// The texts of `child` in every `parent` under the root, as the program's
// XML engine reads them back; one entry "(parse failed)" for a document it
// cannot read.
std::vector<std::string> TextsOf(const std::string& document, std::u16string_view parent,
                                 std::u16string_view child) {
  XmlTree tree;
  if (!tree.ParseText(Utf8ToUtf16(document))) return {"(parse failed)"};
  std::vector<std::string> texts;
  if (!tree.FindElement(u"gpx") || !tree.EnterElement()) return texts;
  while (tree.FindElement(parent)) {
    tree.EnterElement();
    if (tree.FindElement(child)) texts.push_back(Utf16ToUtf8(tree.ElementText()));
    tree.LeaveElement();
  }
  return texts;
}

// The process's C and C++ locales set to German (decimal comma) while in
// scope, as a desktop session of a German user has them.
class GermanGlobalLocale {
 public:
  GermanGlobalLocale() : previousC_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      try {
        previous_ = std::locale::global(std::locale(name));
      } catch (const std::runtime_error&) {
        continue;
      }
      active_ = std::setlocale(LC_ALL, name) != nullptr;
      break;
    }
  }
  ~GermanGlobalLocale() {
    std::locale::global(previous_);
    std::setlocale(LC_ALL, previousC_.c_str());
  }
  GermanGlobalLocale(const GermanGlobalLocale&) = delete;
  GermanGlobalLocale& operator=(const GermanGlobalLocale&) = delete;

  bool Active() const { return active_; }

 private:
  std::string previousC_;
  std::locale previous_;
  bool active_ = false;
};

TEST(GpxWriter, TrackDocumentInTheCNumberFormatWhateverTheLocale) {
  Track track(TrackKind::kRecorded);
  FillTinyTrack(track);
  const std::string expected = std::string(kTrackHead) + std::string(kTinyTrackBody) + "</gpx>\n";
  EXPECT_EQ(GpxDocumentOf(&track, nullptr), expected);

  GermanGlobalLocale german;
  if (!german.Active()) GTEST_SKIP() << "no German locale installed";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  ASSERT_STREQ(text, "1,5");  // the locale does write decimal commas
  EXPECT_EQ(GpxDocumentOf(&track, nullptr), expected);
}

TEST(GpxWriter, DatabaseDocumentDecodesEscapesAndSkipsWhatHasNoPosition) {
  const DatabaseContents contents = TinyDatabase();
  const std::string document = GpxDocumentOf(nullptr, &contents, "Orvelle \"CLI\" & co");
  std::string expected(kHead);
  expected.replace(expected.find("Orvelle Recorder 7 Beta"), 23,
                   "Orvelle &quot;CLI&quot; &amp; co");
  expected += std::string(kTinyDatabaseBody) + "</gpx>\n";
  EXPECT_EQ(document, expected);

  // What a reader takes back is what the database holds, in UTF-8.
  EXPECT_EQ(TextsOf(document, u"wpt", u"name"),
            (std::vector<std::string>{"HARBOUR", "M\xC3\xBChle", "Caf\xC3\xA9"}));
  EXPECT_EQ(
      TextsOf(document, u"wpt", u"desc"),
      (std::vector<std::string>{"pier <3> & \"quay\"", "Gr\xC3\xBC\xC3\x9F", "cr\xC3\xA8me"}));
}

// GPX takes -180 <= lon < 180: the antimeridian is written as -180, also where a
// longitude a hair under 180 would round to it.
TEST(GpxWriter, TheAntimeridianIsWrittenAsMinus180) {
  struct Case {
    double longitude;
    const char* written;
  };
  const Case cases[] = {{180.0, "-180.000000000"},
                        {179.9999999996, "-180.000000000"},
                        {179.9999999994, "179.999999999"},
                        {-180.0, "-180.000000000"}};
  for (const Case& c : cases) {
    Track track(TrackKind::kRecorded);
    Append(track, {Fix(10.0, c.longitude, FixTime::TimeOfDay(12, 0, 0), 0.0, 5)});
    const std::string document = GpxDocumentOf(&track, nullptr, "t");
    EXPECT_NE(document.find("lon=\"" + std::string(c.written) + "\""), std::string::npos)
        << c.longitude << "\n"
        << document;
  }
}

// The one trkpt of a track of `point`, from "<ele>" (or what stands first) on.
std::string PointBodyOf(const TrackPoint& point) {
  Track track(TrackKind::kRecorded);
  int error = 0;
  track.AppendPoints(std::vector<TrackPoint>{point}, error);
  const std::string document = GpxDocumentOf(&track, nullptr, "t");
  const size_t begin = document.find(">\n", document.find("<trkpt ")) + 2;
  return document.substr(begin, document.find("      </trkpt>") - begin);
}

// An altitude keeps the digits the receiver gave, and only those: the
// shortest text that reads back as the same value, noise past the ninth
// decimal cut off.
TEST(GpxWriter, ElevationsKeepTheirOwnDigits) {
  struct Case {
    double altitude;
    const char* written;
  };
  const Case cases[] = {{278.161, "278.161"},
                        {278.02, "278.02"},
                        {545.4, "545.4"},
                        {100.0, "100"},
                        {-0.04, "-0.04"},
                        {-1e-12, "0"},
                        {0.1 + 0.2, "0.3"},
                        {1e-5, "0.00001"},
                        {-12345.678901234, "-12345.678901234"},
                        {8848.86000001, "8848.86000001"}};
  for (const Case& c : cases) {
    const std::string body =
        PointBodyOf(Fix(10.0, 20.0, FixTime::TimeOfDay(12, 0, 0), c.altitude, -1));
    EXPECT_EQ(body, "        <ele>" + std::string(c.written) + "</ele>\n") << c.altitude;
  }
}

// A speed is written in metres a second so that our reader takes back the
// very same knots; where no speed in metres a second gives those knots, the
// nearest that does, which is then written again unchanged. The movement
// filter and the statistics of a track read back depend on it.
TEST(GpxWriter, SpeedsReadBackAsTheKnotsTheyWere) {
  struct Case {
    double knots;
    bool exact;  // false: these knots are no product of metres a second
  };
  const Case cases[] = {{0.0, true},   {0.1, true},   {0.105, true}, {1.5, true},  {6.5, true},
                        {181.3, true}, {1.95, false}, {3.9, false},  {7.9, false}, {1e5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.knots);
    Track track(TrackKind::kRecorded);
    Append(track, {Moving(Fix(10.0, 20.0, FixTime::FromFields(2024, 3, 23, 12, 0, 0), 1.0, 5),
                          c.knots, 45.0)});
    const std::string document = GpxDocumentOf(&track, nullptr, "t");
    const GpxContent content = ReadGpxText(Utf8ToUtf16(document));
    ASSERT_EQ(content.trackPoints.size(), 1u);
    const double knots = content.trackPoints[0].speedKnots;
    if (c.exact) {
      EXPECT_EQ(knots, c.knots);
    } else {
      EXPECT_NE(knots, c.knots);
      EXPECT_TRUE(knots == std::nextafter(c.knots, 0.0) || knots == std::nextafter(c.knots, 1e9))
          << knots;
    }
    Track again(TrackKind::kRecorded);
    Append(again, {Moving(Fix(10.0, 20.0, FixTime::FromFields(2024, 3, 23, 12, 0, 0), 1.0, 5),
                          knots, 45.0)});
    EXPECT_EQ(GpxDocumentOf(&again, nullptr, "t"), document);
  }
}

// Only what the point knows goes into the extension, and only values its
// schema and our reader take; without any of them there is no extension.
TEST(GpxWriter, UnknownOrImpossibleMotionIsLeftOut) {
  const TrackPoint still = Fix(10.0, 20.0, FixTime::TimeOfDay(12, 0, 0), TrackPoint::kUnknown, -1);
  TrackPoint estimated = still;
  estimated.SetEstimatedMotion(3.0, 90.0);
  TrackPoint courseOnly = still;
  courseOnly.SetCourseDegrees(359.99);
  TrackPoint folded = still;
  folded.SetFoldedMovingSeconds(12);
  struct Case {
    const char* legend;
    TrackPoint point;
    const char* extensions;  // between <extensions> and </extensions>; null: none at all
  };
  const Case cases[] = {
      {"nothing given", still, nullptr},
      {"estimated from positions", estimated, nullptr},
      {"a negative speed and a course beyond a turn", Moving(still, -1.0, 361.0), nullptr},
      {"no number", Moving(still, std::nan(""), std::nan("")), nullptr},
      {"faster than a reader takes", Moving(still, 2e6 * kKnotsPerMetreSecond, -0.5), nullptr},
      {"a course alone", courseOnly,
       "          <gpxtpx:TrackPointExtension>\n"
       "            <gpxtpx:course>359.99</gpxtpx:course>\n"
       "          </gpxtpx:TrackPointExtension>\n"},
      {"folded seconds of motion alone", folded,
       "          <orv:foldedMovingSeconds>12</orv:foldedMovingSeconds>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::string body = PointBodyOf(c.point);
    if (c.extensions == nullptr) {
      EXPECT_EQ(body.find("extensions"), std::string::npos) << body;
    } else {
      EXPECT_EQ(body,
                "        <extensions>\n" + std::string(c.extensions) + "        </extensions>\n");
    }
  }
}

TEST(GpxWriter, WaypointsAndRoutesComeBeforeTheTrack) {
  Track track(TrackKind::kRecorded);
  FillTinyTrack(track);
  const DatabaseContents contents = TinyDatabase();
  const std::string document = GpxDocumentOf(&track, &contents);
  EXPECT_EQ(document, std::string(kTrackHead) + std::string(kTinyDatabaseBody) +
                          std::string(kTinyTrackBody) + "</gpx>\n");
  EXPECT_EQ(TextsOf(document, u"trk", u"name"), std::vector<std::string>{"Trip & Co <1>.nmea"});
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

size_t Occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(GpxSave, WritesADayOfPointsInPiecesAndConfirms) {
  // Several buffers of text: every piece must arrive once and in order.
  constexpr int kPoints = 6000;
  std::vector<TrackPoint> points;
  for (int i = 0; i < kPoints; ++i) {
    points.push_back(
        Fix(48.0 + 0.0001 * i, 11.0, FixTime::FromSecondsSinceEpoch(1711195200 + i), 100.0 + i, 9));
  }
  Track track(TrackKind::kRecorded);
  Append(track, points);
  track.SetName("day.nmea");
  const DatabaseContents contents = TinyDatabase();

  TempFolder folder;
  const std::string path = folder.File("day.gpx");
  ScriptedPrompter prompter;
  ASSERT_EQ(SaveGpx(path, {.track = &track, .database = &contents}, prompter),
            TrackSaveOutcome::kSaved);
  const std::string written = ReadBytes(path);
  EXPECT_GT(written.size(), 2 * kGpxBufferBytes);
  EXPECT_EQ(written, GpxDocumentOf(&track, &contents));
  EXPECT_EQ(Occurrences(written, "<trkpt lat="), static_cast<size_t>(kPoints));
  EXPECT_EQ(Occurrences(written, "</trkpt>\n"), static_cast<size_t>(kPoints));
  EXPECT_TRUE(written.starts_with(std::string(kTrackHead) + std::string(kTinyDatabaseBody) +
                                  "  <trk>\n    <name>day.nmea</name>\n    <trkseg>\n"
                                  "      <trkpt lat=\"48.000000000\" lon=\"11.000000000\">\n"
                                  "        <ele>100</ele>\n"
                                  "        <time>2024-03-23T12:00:00Z</time>\n"));
  EXPECT_TRUE(
      written.ends_with("      <trkpt lat=\"48.599900000\" lon=\"11.000000000\">\n"
                        "        <ele>6099</ele>\n"
                        "        <time>2024-03-23T13:39:59Z</time>\n"
                        "        <sat>9</sat>\n"
                        "      </trkpt>\n"
                        "    </trkseg>\n"
                        "  </trk>\n"
                        "</gpx>\n"));
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"day.gpx"});
  ASSERT_EQ(prompter.Asked().size(), 1u);
  EXPECT_EQ(prompter.Asked()[0].text, "The file '" + path +
                                          "' was successfully saved. Please! Use the File "
                                          "Explorer to copy or move the file.");
  EXPECT_EQ(prompter.Asked()[0].caption, "Orvelle Recorder 7 Beta");
  EXPECT_EQ(prompter.Asked()[0].icon, PromptIcon::kInformation);
}

TEST(GpxSave, SaveAsTakesTheGpxFormatFromTheExtensionAndWritesTheTrackAlone) {
  EXPECT_EQ(SaveFormatOfPath("/home/u/Day.GPX"), TrackSaveFormat::kGpx);
  EXPECT_EQ(SaveFormatOfPath("/home/u.gpx/day"), TrackSaveFormat::kKml);
  EXPECT_EQ(SaveFormatOfPath("day.gpx.kmz"), TrackSaveFormat::kKmz);

  Track track(TrackKind::kRecorded);
  FillTinyTrack(track);
  TempFolder folder;
  const std::string path = folder.File("Day.GPX");
  ScriptedPrompter prompter;
  ASSERT_EQ(SaveTrackAs(track, path, SaveFormatOfPath(path), {}, prompter, /*confirm=*/false),
            TrackSaveOutcome::kSaved);
  EXPECT_EQ(ReadBytes(path), GpxDocumentOf(&track, nullptr));
  EXPECT_TRUE(prompter.Asked().empty());
}

// SaveGpx in a child process whose files may grow to `limit` bytes, as on a
// full disk: its outcome and the texts it showed.
std::pair<int, std::string> SaveWithFileSizeLimit(const std::string& path, const Track& track,
                                                  rlim_t limit) {
  int ends[2];
  if (pipe(ends) != 0) return {-1, "pipe failed"};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    ScriptedPrompter prompter;
    const TrackSaveOutcome outcome = SaveGpx(path, {.track = &track}, prompter);
    std::string texts;
    for (const Prompt& prompt : prompter.Asked()) texts += prompt.text + "\n";
    (void)!write(ends[1], texts.data(), texts.size());
    _exit(static_cast<int>(outcome));
  }
  close(ends[1]);
  std::string texts;
  char buffer[512];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) texts.append(buffer, n);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, texts};
}

TEST(GpxSave, AFailedWriteLeavesTheOldFileWholeAndNothingBeside) {
  std::vector<TrackPoint> points;
  for (int i = 0; i < 100; ++i) {
    points.push_back(
        Fix(48.0 + 0.0001 * i, 11.0, FixTime::FromSecondsSinceEpoch(1711195200 + i), 100.0, 8));
  }
  Track track(TrackKind::kRecorded);
  Append(track, points);
  TempFolder folder;
  const std::string path = folder.File("old.gpx");
  const std::string old = "the export of last week, which must survive";
  WriteBytes(path, old);

  {
    SCOPED_TRACE("the disk fills up");
    const auto [outcome, texts] = SaveWithFileSizeLimit(path, track, 2000);
    EXPECT_EQ(outcome, static_cast<int>(TrackSaveOutcome::kFileFailed));
    EXPECT_EQ(texts.rfind("WriteFile failed\n\nError:(" + std::to_string(EFBIG) + ")", 0), 0u)
        << texts;
    EXPECT_NE(texts.find(path), std::string::npos) << texts;
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"old.gpx"});
  }

  // The superuser writes into any folder: only the full disk stops root.
  if (geteuid() == 0) return;
  SCOPED_TRACE("the folder is read-only");
  ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
  ScriptedPrompter prompter;
  EXPECT_EQ(SaveGpx(path, {.track = &track}, prompter), TrackSaveOutcome::kFileFailed);
  chmod(folder.Path().c_str(), 0755);
  ASSERT_EQ(prompter.Asked().size(), 1u);
  EXPECT_EQ(prompter.Asked()[0].text.rfind(
                "CreateFile failed\n\nError:(" + std::to_string(EACCES) + ")", 0),
            0u);
  EXPECT_EQ(prompter.Asked()[0].caption, "Irreparable Error");
  EXPECT_EQ(prompter.Asked()[0].icon, PromptIcon::kStop);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"old.gpx"});
}

}  // namespace
}  // namespace orv
