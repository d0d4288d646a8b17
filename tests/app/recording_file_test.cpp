#include "app/recording_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "app/track_file_reader.h"
#include "app/track_recorder.h"
#include "nmea/proprietary_lines.h"
#include "nmea_fixture.h"
#include "platform/scripted_prompter.h"
#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

using test::ReadWholeFile;

class RecordingFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-recording");
    path_ = (folder_ / "track.txt").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::string path_;
  ScriptedPrompter prompter_;
};

struct NameCase {
  int year, month, day, hour, minute, second, weekday;
  const char* expected;
};

TEST(RecordingFileNameTest, LocalTimeAndWeekdayAbbreviation) {
  const NameCase cases[] = {
      {2010, 2, 21, 13, 35, 6, 0, "2010_02_21_13_35_06_Sun.txt"},
      {2010, 2, 22, 0, 0, 0, 1, "2010_02_22_00_00_00_Mon.txt"},
      {2024, 3, 5, 9, 7, 59, 2, "2024_03_05_09_07_59_Tue.txt"},
      {2024, 12, 31, 23, 59, 59, 3, "2024_12_31_23_59_59_Wed.txt"},
      {2026, 1, 1, 1, 2, 3, 4, "2026_01_01_01_02_03_Thu.txt"},
      {2026, 1, 2, 10, 11, 12, 5, "2026_01_02_10_11_12_Fr.txt"},
      {2026, 1, 3, 10, 11, 12, 6, "2026_01_03_10_11_12_Sat.txt"},
  };
  for (const NameCase& c : cases) {
    std::tm time{};
    time.tm_year = c.year - 1900;
    time.tm_mon = c.month - 1;
    time.tm_mday = c.day;
    time.tm_hour = c.hour;
    time.tm_min = c.minute;
    time.tm_sec = c.second;
    time.tm_wday = c.weekday;
    EXPECT_EQ(RecordingFileName(time), c.expected);
  }
}

TEST_F(RecordingFileTest, HeadLinesThenSentencesAsReceived) {
  RecordingFile file;
  ASSERT_EQ(file.Create(path_), 0);
  file.WriteHead("/dev/ttyUSB0");
  EXPECT_FALSE(file.HasMovement());
  file.Write("$GPGGA,1*00\r\n", true);
  file.Write("", true);
  file.Write("$GPRMC,2*00\n", true);
  EXPECT_TRUE(file.HasMovement());
  // A file still open already holds every line: nothing waits in a buffer.
  EXPECT_EQ(ReadWholeFile(path_), ProductLine() + MakerLine() + *SourceLine("/dev/ttyUSB0") +
                                      "$GPGGA,1*00\r\n$GPRMC,2*00\n");
  prompter_.Script(PromptAnswer::kYes);
  EXPECT_EQ(file.Close(prompter_), path_);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(RecordingFileTest, SourceNameTooLongForTheHeadLeavesItsLineOut) {
  RecordingFile file;
  ASSERT_EQ(file.Create(path_), 0);
  file.WriteHead(std::string(80, 'p'));
  EXPECT_EQ(ReadWholeFile(path_), ProductLine() + MakerLine());
}

TEST_F(RecordingFileTest, ClosingDecidesWhetherTheFileStays) {
  struct Case {
    const char* legend;
    bool movement;
    PromptAnswer answer;
    bool kept;
    const char* prompt;
  };
  const Case cases[] = {
      {"head only", false, PromptAnswer::kYes, false,
       "No movement sentences have been recorded from receiver"},
      {"answered yes", true, PromptAnswer::kYes, true, nullptr},
      {"answered no", true, PromptAnswer::kNo, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    ScriptedPrompter prompter;
    prompter.Script(c.answer);
    RecordingFile file;
    ASSERT_EQ(file.Create(path_), 0);
    file.WriteHead("COM3:");
    // A non-receiver write (the head) never counts as movement.
    file.Write("$GPWPL,x*00\r\n", false);
    if (c.movement) file.Write("$GPGGA,1*00\r\n", true);
    EXPECT_EQ(file.Close(prompter), c.kept ? path_ : "");
    EXPECT_EQ(fs::exists(path_), c.kept);
    ASSERT_EQ(prompter.Asked().size(), 1u);
    const Prompt asked = prompter.Asked()[0];
    if (c.prompt != nullptr) {
      EXPECT_EQ(asked.text, c.prompt);
      EXPECT_EQ(asked.caption, "Irreparable Error");
      EXPECT_EQ(asked.icon, PromptIcon::kStop);
    } else {
      EXPECT_EQ(asked.text, "Do You want to save the currently-recorded Track '" + path_ + "'");
      EXPECT_EQ(asked.caption, "Question");
      EXPECT_EQ(asked.icon, PromptIcon::kQuestion);
      EXPECT_EQ(asked.buttons, PromptButtons::kYesNo);
    }
    fs::remove(path_);
  }
}

TEST_F(RecordingFileTest, ExistingFileIsNotTruncatedAndASecondWriterIsRefused) {
  { std::ofstream(path_, std::ios::binary) << "before\n"; }
  RecordingFile file;
  ASSERT_EQ(file.Create(path_), 0);
  file.Write("$GPGGA,1*00\r\n", true);
  EXPECT_EQ(ReadWholeFile(path_), "before\n$GPGGA,1*00\r\n");
  RecordingFile second;
  EXPECT_NE(second.Create(path_), 0);
  EXPECT_NE(RecordingFile().Create((folder_ / "missing" / "x.txt").string()), 0);
}

// A recorder killed in the middle of a recording leaves every sentence it
// had written; the kill comes while the child is still writing.
TEST_F(RecordingFileTest, KilledRecorderLeavesEverySentenceWritten) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    RecordingFile file;
    if (file.Create(path_) != 0) _exit(2);
    for (int i = 0;; ++i) {
      const std::string line = "$GPTXT," + std::to_string(i) + "*00\r\n";
      file.Write(line, true);
      // Tells the parent how many lines are surely written.
      if (write(ready[1], &i, sizeof i) != sizeof i) _exit(3);
      if (i >= 5000) pause();
    }
  }
  close(ready[1]);
  int last = -1;
  int count = 0;
  while (count < 2000 && read(ready[0], &last, sizeof last) == sizeof last) ++count;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 1999);

  const std::string text = ReadWholeFile(path_);
  std::istringstream lines(text);
  std::string line;
  int expected = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line, "$GPTXT," + std::to_string(expected) + "*00\r") << "line " << expected;
    ++expected;
  }
  // Every line the child reported is there, and no line is cut short.
  EXPECT_GE(expected, last + 1);
  EXPECT_EQ(text.back(), '\n');
}

// Runs `body` in a child process whose files cannot grow beyond `limit`
// bytes, as a disk that is full there: a write past it takes what fits and
// the next one fails with EFBIG (SIGXFSZ is ignored, as it would otherwise
// kill the child). `body` writes its findings to the descriptor it is given;
// they are returned, and the child's exit status goes to `status`.
template <typename Report, typename Body>
Report InChildWithFileSizeLimit(rlim_t limit, int& status, Body&& body) {
  Report report{};
  int channel[2];
  if (pipe(channel) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return report;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    signal(SIGXFSZ, SIG_IGN);
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(100);
    // Nothing of the child may return into the test runner.
    int code = 101;
    try {
      code = body(channel[1]);
    } catch (...) {
    }
    _exit(code);
  }
  close(channel[1]);
  status = -1;
  if (child < 0) {
    close(channel[0]);
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return report;
  }
  if (read(channel[0], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
    ADD_FAILURE() << "the child reported nothing";
  }
  close(channel[0]);
  int waited = 0;
  waitpid(child, &waited, 0);
  status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  return report;
}

// "Space comes back": the child's own file size limit is lifted.
bool LiftFileSizeLimit() {
  rlimit size{};
  getrlimit(RLIMIT_FSIZE, &size);
  size.rlim_cur = size.rlim_max;
  return setrlimit(RLIMIT_FSIZE, &size) == 0;
}

// Sixteen bytes each, so that a limit of 1000 cuts the 63rd line after 8.
std::string NumberedLine(int index) {
  std::string number = std::to_string(index);
  number.insert(0, 4 - number.size(), '0');
  return "$GPTXT," + number + "*00\r\n";
}

TEST(RecordingWriteFailedPromptTest, NamesTheFileAndTheSystemsText) {
  const Prompt full = RecordingWriteFailedPrompt("/home/ann/Documents/2026_%2_Fr.txt", ENOSPC);
  EXPECT_EQ(full.text,
            "The track file /home/ann/Documents/2026_%2_Fr.txt could not be written: " +
                std::string(std::strerror(ENOSPC)) +
                "\nIt keeps the sentences recorded until then; nothing more is written to it.");
  EXPECT_EQ(full.caption, "Warning");
  EXPECT_EQ(full.icon, PromptIcon::kExclamation);
  EXPECT_EQ(full.buttons, PromptButtons::kOk);
  // A code the system has no words for is given by its number.
  EXPECT_NE(RecordingWriteFailedPrompt("t.txt", 4321).text.find("written: error 4321\n"),
            std::string::npos);
}

struct WriteFailureReport {
  int written;       // lines taken before the first failure
  int error;         // WriteError() after it
  int writtenLater;  // lines taken once space came back
  int errorLater;    // WriteError() then
  int prompts;       // asked by Close
  bool kept;
};

// A full disk in the middle of a line: the part of the line that went in is
// cut off again, the file ends with the last whole line, and nothing is
// written any more, not even when space comes back.
TEST_F(RecordingFileTest, AFailedWriteIsCutBackToTheLastWholeLineAndEndsTheWriting) {
  int status = 0;
  const auto report = InChildWithFileSizeLimit<WriteFailureReport>(1000, status, [&](int out) {
    WriteFailureReport r{};
    RecordingFile file;
    if (file.Create(path_) != 0) return 2;
    while (r.written < 1000 && file.Write(NumberedLine(r.written), true)) ++r.written;
    r.error = file.WriteError();
    if (!LiftFileSizeLimit()) return 3;
    for (int i = 0; i < 10; ++i) {
      if (file.Write(NumberedLine(r.written + 1 + i), true)) ++r.writtenLater;
    }
    r.errorLater = file.WriteError();
    ScriptedPrompter prompter;
    prompter.Script(PromptAnswer::kYes);
    r.kept = file.Close(prompter) == path_;
    r.prompts = static_cast<int>(prompter.Asked().size());
    return write(out, &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 4;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(report.written, 62);
  EXPECT_EQ(report.error, EFBIG);
  EXPECT_EQ(report.writtenLater, 0);
  EXPECT_EQ(report.errorLater, EFBIG);
  // The failure is the recorder's to tell; Close only asks about keeping.
  EXPECT_EQ(report.prompts, 1);
  EXPECT_TRUE(report.kept);
  std::string expected;
  for (int i = 0; i < report.written; ++i) expected += NumberedLine(i);
  EXPECT_EQ(ReadWholeFile(path_), expected);
}

// The head itself does not fit: no receiver sentence reaches the file, so it
// has no movement and goes as an empty recording does.
TEST_F(RecordingFileTest, ADiskFullBeforeTheFirstSentenceLeavesNoMovement) {
  int status = 0;
  const auto report = InChildWithFileSizeLimit<WriteFailureReport>(20, status, [&](int out) {
    WriteFailureReport r{};
    RecordingFile file;
    if (file.Create(path_) != 0) return 2;
    r.written = file.WriteHead("/dev/ttyUSB0") ? 1 : 0;
    r.writtenLater = file.Write("$GPGGA,1*00\r\n", true) ? 1 : 0;
    r.error = file.WriteError();
    r.kept = file.HasMovement();
    file.Discard();
    return write(out, &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 4;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(report.written, 0);
  EXPECT_EQ(report.writtenLater, 0);
  EXPECT_EQ(report.error, EFBIG);
  EXPECT_FALSE(report.kept) << "movement without a sentence in the file";
}

struct RecorderFailureReport {
  int warnings;       // prompts before the keep question
  char warning[512];  // the first one's text
  int32_t pointsWhenStopped;
  int32_t livePoints;  // the live track's at the end
  int allLinesTaken;   // HandleLine never asked the thread to end
  int kept;
};

// The recorder as a receiving thread meets a full disk: one warning through
// the prompter, the live track goes on, and the points it says the file
// holds are the ones the file gives when loaded.
TEST_F(RecordingFileTest, TheRecorderWarnsOnceAndKnowsThePointsTheFileHolds) {
  int status = 0;
  const auto report = InChildWithFileSizeLimit<RecorderFailureReport>(3000, status, [&](int out) {
    RecorderFailureReport r{};
    Navigator navigator;
    ScriptedPrompter prompter;
    TrackRecorder recorder(navigator, prompter);
    recorder.SetFolderFinder([this] { return std::optional<std::string>(folder_.string()); });
    recorder.SetLocalClock([] {
      std::tm time{};
      time.tm_year = 126;
      time.tm_mday = 2;
      time.tm_wday = 5;
      return time;
    });
    if (!recorder.Begin()) return 2;
    recorder.WriteHead("/dev/ttyUSB0");
    r.allLinesTaken = 1;
    test::Fix fix;
    for (int i = 0; i < 60; ++i) {
      fix.second = 12 * 3600 + i;
      fix.northMetres = 20.0 * i;
      fix.knots = 20.0;
      for (const std::string& line : {test::Gga(fix), test::Gsa(), test::Rmc(fix)}) {
        if (!recorder.HandleLine(line, "/dev/ttyUSB0")) r.allLinesTaken = 0;
      }
      // Space comes back after the failure; the file still takes nothing.
      if (i == 40 && !LiftFileSizeLimit()) return 3;
    }
    const std::vector<Prompt> asked = prompter.Asked();
    r.warnings = static_cast<int>(asked.size());
    if (r.warnings > 0) {
      const std::string text = asked[0].caption + ": " + asked[0].text;
      std::strncpy(r.warning, text.c_str(), sizeof r.warning - 1);
    }
    r.pointsWhenStopped = recorder.PointsWhenWritingStopped().value_or(-1);
    r.livePoints = navigator.Recording().PointCount();
    prompter.Script(PromptAnswer::kYes);
    r.kept = recorder.End().empty() ? 0 : 1;
    return write(out, &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 4;
  });
  ASSERT_EQ(status, 0);
  const fs::path path = folder_ / "2026_01_02_00_00_00_Fr.txt";
  EXPECT_EQ(report.warnings, 1);
  EXPECT_EQ(std::string(report.warning), "Warning: The track file " + path.string() +
                                             " could not be written: " + std::strerror(EFBIG) +
                                             "\nIt keeps the sentences recorded until "
                                             "then; nothing more is written to it.");
  EXPECT_TRUE(report.allLinesTaken);
  EXPECT_EQ(report.livePoints, 60);
  EXPECT_GT(report.pointsWhenStopped, 0);
  EXPECT_LT(report.pointsWhenStopped, 60);
  ASSERT_TRUE(report.kept);

  const std::string text = ReadWholeFile(path);
  EXPECT_LE(text.size(), 3000u);
  EXPECT_EQ(text.back(), '\n');
  Navigator loaded;
  ScriptedPrompter loadPrompter;
  TrackFileReader reader(loaded, loadPrompter);
  ASSERT_TRUE(reader.LoadNow(path.string()));
  EXPECT_EQ(loaded.Recorded().PointCount(), report.pointsWhenStopped);
}

}  // namespace
}  // namespace orv
