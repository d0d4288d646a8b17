// Receiver bytes into the track engine, once as a serial port delivers them
// (the sentence cutter, then each line into the live track as
// TrackRecorder::HandleLine hands it on without a track file) and
// once as a track file holds them (TrackFileReader::LoadNow, beside the same
// line path read by hand). Invariants: every stored point is on the globe;
// every sentence the engine accepted carries a checksum that matches all of
// its bytes between "$" and "*"; the cutter hands on only lines that start
// with "$" and fit its buffer; the file reader cuts the same lines whatever
// its block size, and its load stores the same points as the line path.
// An input that starts with "#" has its checksums set right first.

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/line_reader.h"
#include "app/navigation_database_sink.h"
#include "app/navigator.h"
#include "app/track.h"
#include "app/track_file_reader.h"
#include "fuzz_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

// The cutter lives with the port code, whose library the harnesses do not
// link (it needs BlueZ); the cutter itself needs nothing but its header.
#include "comm/sentence_cutter.cpp"

namespace {

using namespace orv;

using orv::fuzz::Check;

void CheckLine(bool condition, const char* what, std::string_view line) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s: \"", what);
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", byte);
    }
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The checksum as the sentence format defines it, worked out apart from the
// engine: the XOR of every byte between "$" and the first "*" equals the hex
// number after the "*". The number is read as the engine reads it (blanks,
// a sign and a 0x prefix allowed, any digit count), since what is at stake
// here is which bytes the checksum vouches for.
bool HasGoodChecksum(std::string_view line) {
  if (line.empty() || line[0] != '$') return false;
  const size_t star = line.find('*');
  if (star == std::string_view::npos) return false;
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  std::string_view digits = line.substr(star + 1);
  while (!digits.empty() && (digits[0] == ' ' || (digits[0] >= '\t' && digits[0] <= '\r'))) {
    digits.remove_prefix(1);
  }
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
      HexValue(digits[2]) >= 0) {
    digits.remove_prefix(2);
  }
  // strtoul: too many digits give the largest value, a "-" negates modulo 2^64.
  unsigned __int128 value = 0;
  for (char c : digits) {
    const int digit = HexValue(c);
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
    if (value > UINT64_MAX) value = static_cast<unsigned __int128>(UINT64_MAX) + 1;
  }
  uint64_t number = value > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(value);
  if (negative && value <= UINT64_MAX) number = 0 - number;
  return number == sum;
}

bool OnTheGlobe(const LatLong& position) {
  const double latitude = position.LatitudeDegrees();
  const double longitude = position.LongitudeDegrees();
  return position.IsValid() && std::isfinite(latitude) && std::isfinite(longitude) &&
         std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
}

// Checks each point as it is stored, so that a bad one is caught at the
// sentence that produced it.
class CheckedTrack : public Track {
 public:
  using Track::Track;

 protected:
  void StorePoint(const TrackPoint& point) override {
    Check(OnTheGlobe(point.Position()), "a stored point off the globe");
    Track::StorePoint(point);
  }
};

void CheckStoredPoints(const Track& track) {
  track.ForEachPoint(0, track.PointCount(), [](int32_t, const TrackPoint& point) {
    Check(OnTheGlobe(point.Position()), "a track point off the globe");
  });
}

std::vector<LatLong> Positions(const Track& track) {
  std::vector<LatLong> positions;
  track.ForEachPoint(0, track.PointCount(), [&positions](int32_t, const TrackPoint& point) {
    positions.push_back(point.Position());
  });
  return positions;
}

// One line into the engine, as the recorder hands it on.
void Feed(Track& track, std::string_view line) {
  int outOfMemory = 0;
  if (track.ProcessSentence(line, outOfMemory)) {
    CheckLine(HasGoodChecksum(line), "a sentence accepted with a bad checksum", line);
  }
  Check(outOfMemory == 0, "out of memory");
}

void RunLive(std::string_view bytes) {
  CheckedTrack track(TrackKind::kRecording);
  SentenceCutter cutter;
  const auto onLine = [&track](std::string_view line) {
    CheckLine(!line.empty() && line[0] == '$' && line.size() <= SentenceCutter::kMaxLineLength,
              "the cutter handed on a line that is not one", line);
    Feed(track, line);
  };
  cutter.Feed(bytes, onLine);
  // The end of a stream completes its last line, as the serial link does.
  if (const std::optional<std::string_view> line = cutter.Feed('$')) onLine(*line);
  CheckStoredPoints(track);
}

// What a run leaves in its folder goes with the process.
void RemoveAtExit(const std::filesystem::path& folder) {
  static const std::string* const kept = new std::string(folder.string());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*kept, ignored);
  });
}

std::filesystem::path WorkFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
    std::filesystem::path path = base / ("orv-nmea-stream-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    RemoveAtExit(path);
    return path;
  }();
  return folder;
}

std::vector<std::string> ReadLines(int fd, size_t blockBytes) {
  Check(::lseek(fd, 0, SEEK_SET) == 0, "rewinding the track file");
  LineReader reader(fd, blockBytes);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  Check(!reader.ReadFailed(), "reading the track file failed");
  return lines;
}

void RunFile(std::string_view bytes) {
  const std::string path = (WorkFolder() / "track.nmea").string();
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0, "creating the track file");
    Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "writing the track file");
    ::close(fd);
  }

  // The line path the reader takes, by hand, so that each line's fate is seen.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Check(fd >= 0, "opening the track file");
  const std::vector<std::string> lines = ReadLines(fd, LineReader::kDefaultBlockBytes);
  // A block size from the input's length, small enough to split lines anywhere.
  Check(ReadLines(fd, 1 + bytes.size() % 13) == lines, "the lines depend on the block size");
  ::close(fd);
  CheckedTrack byHand(TrackKind::kRecorded);
  for (const std::string& line : lines) Feed(byHand, line);
  int outOfMemory = 0;
  byHand.FinishInput(outOfMemory);
  Check(outOfMemory == 0, "out of memory");
  CheckStoredPoints(byHand);

  // The reader itself, with the navigation database taking its lines first.
  Navigator navigator;
  NavigationDatabase database;
  NavigationDatabaseSink sink(database);
  navigator.SetNavigationSink(&sink);
  ScriptedPrompter prompter;
  TrackFileReader reader(navigator, prompter);
  Check(reader.LoadNow(path), "the track file did not open");
  const TrackLoadOutcome outcome = reader.LastOutcome();
  Check(!outcome.outOfMemory && !outcome.readFailed && !outcome.stopped, "a load that broke off");
  const Track& recorded = navigator.Recorded();
  Check(outcome.points == recorded.PointCount(), "the outcome miscounts the points");
  CheckStoredPoints(recorded);
  Check(Positions(recorded) == Positions(byHand), "the load stored other points than its lines");
  for (int i = 0; i < database.WaypointCount(); ++i) {
    Check(OnTheGlobe(database.WaypointAt(i)->Position()), "a waypoint off the globe");
  }
}

// An input that starts with "#" is the rest with the two characters after
// each "$...*" set to its checksum, so that mutations reach the fields of
// sentences instead of dying at the checksum.
std::string Prepared(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != '#') return std::string(bytes);
  std::string text(bytes.substr(1));
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t start = text.find('$'); start != std::string::npos;
       start = text.find('$', start + 1)) {
    const size_t star = text.find_first_of("$*", start + 1);
    if (star == std::string::npos || text[star] != '*') continue;
    unsigned sum = 0;
    for (size_t i = start + 1; i < star; ++i) sum ^= static_cast<unsigned char>(text[i]);
    if (star + 1 < text.size()) text[star + 1] = kHex[sum >> 4];
    if (star + 2 < text.size()) text[star + 2] = kHex[sum & 0xF];
    start = star;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = Prepared(std::string_view(reinterpret_cast<const char*>(data), size));
  RunLive(bytes);
  RunFile(bytes);
  return 0;
}
