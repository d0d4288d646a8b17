/*
 * Tests TrackFileReader, which loads an NMEA text file into the Navigator's recorded track. It can
 * load synchronously through LoadNow or on a thread through Start, followed by Wait or Close. Each
 * test writes files into a per-process temporary folder, loads them, and compares the stored
 * points as text. The tests cover CR LF and LF-only files, files without points, files that cannot
 * be opened, batched and concurrent loads, and the order in which a NavigationSentenceSink sees
 * lines compared with when the track stores them.
 */
#include "app/track_file_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "platform/scripted_prompter.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// "$BODY*HH\r\n" with the checksum of BODY.
std::string Sentence(const std::string& body) {
  // The checksum is the XOR of every byte between '$' and '*', written as two upper-case hex
  // digits.
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// A drive north at 36 knots, one GGA and RMC per second, each fix 0.01' (about 18 m)
// beyond the last, so that the movement filter stores every epoch.
std::string Drive(int seconds, int first_second = 0) {
  std::string text;
  for (int s = first_second; s < first_second + seconds; ++s) {
    char time[32], lat[32];  // room for any int, as the compiler checks
    std::snprintf(time, sizeof time, "12%02d%02d", s / 60, s % 60);
    // Latitude minutes are 7 plus s hundredths. At s = 0 this gives "4807.0000", and at s = 3 it
    // gives "4807.0300", which is the 48°07.0300' that the first test expects.
    std::snprintf(lat, sizeof lat, "48%02d.%02d00", (700 + s) / 100, (700 + s) % 100);
    const std::string t = time, la = lat;
    // Fix quality 1 and HDOP 0.9 make every epoch an accepted fix.
    text += Sentence("GPGGA," + t + "," + la + ",N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,");
    text += Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    // The date field 230324 gives 2024-03-23 in the stored fix times.
    text += Sentence("GPRMC," + t + ",A," + la + ",N,01131.0000,E,036.0,000.0,230324,003.1,W");
  }
  return text;
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

class TrackFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes from sharing or deleting each other's folder.
    dir_ = fs::temp_directory_path() / ("orv_track_file_reader_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // Binary mode writes the bytes unchanged, so the CRs that a test keeps or strips reach the
    // file exactly as built.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Fix time, position and speed of every stored point, as text to compare whole tracks.
  std::vector<std::string> Points() const {
    std::vector<std::string> points;
    // The index range from 0 to INT32_MAX takes in every stored point.
    navigator_.Recorded().ForEachPoint(0, INT32_MAX, [&](int32_t, const TrackPoint& p) {
      points.push_back(p.GetFixTime().Format("%Y-%m-%d %H:%M:%S ") + p.Position().LatitudeText() +
                       " " + p.Position().LongitudeText() + " " +
                       std::to_string(static_cast<int>(p.SpeedKnots())));
    });
    return points;
  }

  fs::path dir_;
  Navigator navigator_;
  ScriptedPrompter prompter_;
};

TEST_F(TrackFileReaderTest, LoadsEveryEpochAndNamesTheTrackAfterTheFile) {
  const std::string crlf = WriteFile("drive.txt", Drive(4));
  const std::string lf_only = WriteFile("drive-lf.txt", WithoutCr(Drive(4)));
  TrackFileReader reader(navigator_, prompter_);

  ASSERT_TRUE(reader.LoadNow(crlf));
  const std::vector<std::string> from_crlf = Points();
  // Four seconds of driving store four points, one per epoch.
  ASSERT_EQ(from_crlf.size(), 4u);
  EXPECT_EQ(from_crlf[0], "2024-03-23 12:00:00 N 48°07.0000' E 011°31.0000' 36");
  EXPECT_EQ(from_crlf[3], "2024-03-23 12:00:03 N 48°07.0300' E 011°31.0000' 36");
  EXPECT_EQ(navigator_.Recorded().Name(), crlf);
  EXPECT_EQ(navigator_.Recorded().FilePath(), crlf);
  // After a load, the cursor stands on the first point.
  EXPECT_EQ(navigator_.Recorded().Cursor(), 0);
  EXPECT_EQ(reader.LastOutcome().points, 4);

  // A file whose CRs were lost on the way gives the same track, not an empty one.
  ASSERT_TRUE(reader.LoadNow(lf_only));
  EXPECT_EQ(Points(), from_crlf);
  EXPECT_EQ(navigator_.Recorded().Name(), lf_only);
  // The LF-only file loads with no prompt, so it is not treated as an error.
  EXPECT_TRUE(prompter_.Asked().empty());
}

TEST_F(TrackFileReaderTest, FileWithoutPointsClearsTheTrackAndRevertsTheName) {
  const std::string drive = WriteFile("drive.txt", Drive(3));
  // The file has a GSA with mode 1, raw control bytes and a proprietary line, but no GGA or RMC.
  // The file opens, yet it yields no point.
  const std::string no_fix = WriteFile("nofix.txt", Sentence("GPGSA,A,1,,,,,,,,,,,,,,,") +
                                                        "\x01\x02garbage\n" + Sentence("PORVX,1"));
  TrackFileReader reader(navigator_, prompter_);
  ASSERT_TRUE(reader.LoadNow(drive));
  // LoadNow still returns true because the file opened. Clearing the earlier track and restoring
  // the title is the outcome.
  ASSERT_TRUE(reader.LoadNow(no_fix));
  EXPECT_EQ(navigator_.Recorded().PointCount(), 0);
  // A cursor of -1 marks a track with no points.
  EXPECT_EQ(navigator_.Recorded().Cursor(), -1);
  EXPECT_EQ(navigator_.Recorded().Name(), kProgramTitle);
  EXPECT_TRUE(prompter_.Asked().empty());
}

TEST_F(TrackFileReaderTest, UnopenableFileShowsOnlyTheOpenFailure) {
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string folder = dir_.string();
  // A missing path and a directory must fail in the same way.
  for (const std::string& path : {missing, folder}) {
    SCOPED_TRACE(path);
    // A fresh prompter per path keeps each path's prompt count at exactly the two from this
    // iteration.
    ScriptedPrompter prompter;
    TrackFileReader reader(navigator_, prompter);
    EXPECT_FALSE(reader.LoadNow(path));
    EXPECT_FALSE(reader.Start(path));
    EXPECT_FALSE(reader.IsBusy());
    // LoadNow and Start each fail and each raise one prompt, which makes two.
    ASSERT_EQ(prompter.Asked().size(), 2u);
    for (const Prompt& prompt : prompter.Asked()) {
      EXPECT_EQ(prompt.text, path + " file open failed");
      EXPECT_EQ(prompt.caption, "Irreparable Error");
      EXPECT_EQ(prompt.icon, PromptIcon::kStop);
      EXPECT_EQ(prompt.buttons, PromptButtons::kOk);
    }
    EXPECT_EQ(navigator_.Recorded().Name(), kProgramTitle);
  }
}

TEST_F(TrackFileReaderTest, ConcurrentLoadMatchesTheDirectLoad) {
  // The direct load fixes the expected points, and the threaded load of the same file must
  // reproduce them.
  const std::string drive = WriteFile("drive.txt", Drive(30));
  TrackFileReader reader(navigator_, prompter_);
  ASSERT_TRUE(reader.LoadNow(drive));
  const std::vector<std::string> direct = Points();

  TrackLoadOutcome reported;
  reader.SetFinishedHandler([&](const TrackLoadOutcome& outcome) { reported = outcome; });
  ASSERT_TRUE(reader.Start(drive));
  // Wait blocks until the thread ends, so the handler has already run when the checks follow.
  reader.Wait();
  EXPECT_FALSE(reader.IsBusy());
  EXPECT_EQ(Points(), direct);
  EXPECT_EQ(reported.points, 30);
  EXPECT_FALSE(reported.stopped);
  EXPECT_EQ(navigator_.Recorded().Name(), drive);
}

// Some 9,000 lines: the reader thread hands them over in several batches,
// which must come out as the lines fed one by one.
TEST_F(TrackFileReaderTest, ALoadOfManyBatchesMatchesTheLinesFedOneByOne) {
  // 3000 seconds of three sentences each make 9000 lines.
  const std::string text = Drive(3000);
  const std::string drive = WriteFile("many.txt", text);
  TrackFileReader reader(navigator_, prompter_);
  ASSERT_TRUE(reader.LoadNow(drive));
  const std::vector<std::string> loaded = Points();
  ASSERT_EQ(loaded.size(), 3000u);

  // Clearing and refeeding line by line through ProcessSentence gives the reference to compare the
  // batched load against.
  navigator_.Recorded().Clear();
  int error = 0;
  for (size_t begin = 0; begin < text.size();) {
    // Each slice runs up to and including its '\n', so the CR LF goes with its sentence. Drive
    // ends every sentence in CR LF, so find never misses.
    const size_t end = text.find('\n', begin) + 1;
    navigator_.Recorded().ProcessSentence(std::string_view(text).substr(begin, end - begin), error);
    begin = end;
  }
  // FinishInput closes out whatever epoch is still pending after the last line.
  navigator_.Recorded().FinishInput(error);
  EXPECT_EQ(Points(), loaded);
}

TEST_F(TrackFileReaderTest, ConcurrentNewLoadClosesTheBusyReaderFirst) {
  // Long enough that the first load is still running when the second one starts.
  const std::string long_drive = WriteFile("long.txt", Drive(3000));
  // The short drive starts at second 7, so its first point tells it apart from the long one.
  const std::string short_drive = WriteFile("short.txt", Drive(5, 7));
  TrackFileReader reader(navigator_, prompter_);
  ASSERT_TRUE(reader.Start(long_drive));
  ASSERT_TRUE(reader.Start(short_drive));
  reader.Wait();
  const std::vector<std::string> points = Points();
  ASSERT_EQ(points.size(), 5u);
  // Only the short file's five points remain, so nothing from the interrupted long load reached
  // the track.
  EXPECT_EQ(points[0].substr(0, 19), "2024-03-23 12:00:07");
  EXPECT_EQ(navigator_.Recorded().Name(), short_drive);

  // Closing a running load stops it; the destructor would join it as well.
  ASSERT_TRUE(reader.Start(long_drive));
  reader.Close();
  EXPECT_FALSE(reader.IsBusy());
  // A stopped load may leave anywhere from none to all of the 3000 points, so only the upper bound
  // is checked.
  EXPECT_LE(navigator_.Recorded().PointCount(), 3000);
}

// Records what the navigation database is offered.
class RecordingSink : public NavigationSentenceSink {
 public:
  explicit RecordingSink(const Navigator& navigator) : navigator_(navigator) {}
  // The sink records each offered line, its source and the point count at that moment. It returns
  // true only for lines starting with "$GPWPL".
  bool TakeSentence(std::string_view text, std::string_view source) override {
    lines.emplace_back(text);
    sources.emplace_back(source);
    points_when_offered.push_back(navigator_.Recorded().PointCount());
    return text.starts_with("$GPWPL");
  }
  void Clear() override {}

  const Navigator& navigator_;
  std::vector<std::string> lines, sources;
  std::vector<int32_t> points_when_offered;
};

TEST_F(TrackFileReaderTest, OffersEveryLineToTheDatabaseBeforeTheTrack) {
  const std::string waypoint = Sentence("GPWPL,4807.038,N,01131.000,E,WPTNME");
  // The file has one epoch, then the waypoint, then a second epoch, all with CRs stripped.
  const std::string path = WriteFile("mixed.txt", WithoutCr(Drive(1) + waypoint + Drive(1, 1)));
  RecordingSink sink(navigator_);
  navigator_.SetNavigationSink(&sink);
  TrackFileReader reader(navigator_, prompter_);
  ASSERT_TRUE(reader.LoadNow(path));
  navigator_.SetNavigationSink(nullptr);

  // Three lines per epoch plus the waypoint make seven offers, so every line is offered, including
  // the two GSAs.
  ASSERT_EQ(sink.lines.size(), 7u);
  EXPECT_EQ(sink.lines[3], waypoint);  // with its CR LF restored
  for (const std::string& source : sink.sources) EXPECT_EQ(source, path);
  // The first RMC completes the first point only after the database has seen it.
  EXPECT_EQ(sink.points_when_offered[2], 0);
  EXPECT_EQ(sink.points_when_offered[3], 1);
  // Two points are stored, one per epoch, and the waypoint line adds none.
  EXPECT_EQ(navigator_.Recorded().PointCount(), 2);
}

}  // namespace
}  // namespace orv
