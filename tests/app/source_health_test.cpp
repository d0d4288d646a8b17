/*
 * Tests SourceHealth, which turns what a source delivered into one reading shown as text. Each
 * parameterised case calls Opened, then feeds NoteBytes and NoteLine for every heard line at its
 * second after opening, and then reads at readAt. The cases cover silence, framing noise, bad
 * checksums, no fix, a refused fix, and a fix that later goes quiet. A last test walks the device
 * lifecycle of Opened, Lost and Opened again.
 */
#include "app/source_health.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "nmea_fixture.h"

namespace orv {
namespace {

using Clock = SourceHealth::Clock;

// A line of what a source gave, at a second after it was opened.
struct Heard {
  int second;
  // An empty line still counts bytes (64, in the test below) but is never passed to NoteLine.
  std::string line;  // empty: bytes only, none of them a sentence
};

struct HealthCase {
  const char* name;
  std::vector<Heard> heard;
  int readAt;  // seconds after the opening
  std::string text;
};

// Flips the first checksum digit after '*' so the checksum can no longer match. A '4' becomes '0'
// and a '0' becomes '1', so "*47" reads "*07".
std::string Broken(std::string line) {
  line[line.find('*') + 1] = line[line.find('*') + 1] == '0' ? '1' : '0';
  return line;
}

// hdop is kept as text, as a sentence carries it, so a value like "12.5" appears in the reading
// text unchanged.
test::Fix FixOf(int quality, const char* hdop) {
  test::Fix fix;
  fix.quality = quality;
  fix.hdop = hdop;
  return fix;
}

class SourceHealthCases : public ::testing::TestWithParam<HealthCase> {};

TEST_P(SourceHealthCases, SaysWhatTheSourceGives) {
  const Clock::time_point opened = Clock::now();
  SourceHealth health;
  health.Opened();
  for (const Heard& heard : GetParam().heard) {
    const Clock::time_point at = opened + std::chrono::seconds(heard.second);
    // NoteBytes always comes before NoteLine for the same moment, just as a reader receives bytes
    // before it splits them into lines.
    health.NoteBytes(heard.line.empty() ? 64 : heard.line.size(), at);
    if (!heard.line.empty()) health.NoteLine(heard.line, at);
  }
  const SourceReading reading = health.Read(opened + std::chrono::seconds(GetParam().readAt));
  EXPECT_EQ(SourceReadingText(reading), GetParam().text);
}

const test::Fix kGood = FixOf(1, "0.9");
const test::Fix kNoFix = FixOf(0, "99.0");
const test::Fix kPoor = FixOf(1, "12.5");

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceHealthCases,
    ::testing::Values(
        HealthCase{"nothing yet", {}, 3, "waiting for data"},
        HealthCase{"noise at the wrong speed",
                   {{0, ""}, {1, "$\x8F\x13,\x01"}},
                   1,
                   "data but no NMEA sentences"},
        HealthCase{
            "checksums that never hold", {{0, Broken(test::Gga(kGood))}}, 1, "only bad checksums"},
        HealthCase{
            "no fix yet", {{0, test::Gga(kNoFix)}, {0, test::Rmc(kNoFix, 'V')}}, 1, "no fix"},
        HealthCase{"a fix too poor to take",
                   {{0, test::Gga(kPoor)}, {0, test::Rmc(kPoor)}},
                   1,
                   "fix refused (HDOP 12.5 over 10)"},
        HealthCase{"a good fix", {{0, test::Gga(kGood)}, {0, test::Gsa()}}, 1, "fix"},
        // RMC decides only where no GGA speaks.
        HealthCase{"RMC alone", {{0, test::Rmc(kGood)}}, 1, "fix"},
        HealthCase{"the newer of fix and refusal",
                   {{0, test::Gga(kPoor)}, {2, test::Gga(kGood)}},
                   2,
                   "fix"},
        HealthCase{"a fix lost", {{0, test::Gga(kGood)}, {6, test::Gga(kNoFix)}}, 6, "no fix"},
        HealthCase{"gone silent", {{0, test::Gga(kGood)}, {1, ""}}, 8, "fix, silent for 7 s"},
        HealthCase{"not yet silent", {{0, test::Gga(kGood)}}, 5, "fix"}),
    [](const ::testing::TestParamInfo<HealthCase>& info) {
      // gtest parameter names allow only letters, digits and underscores, so every other character
      // becomes '_'. For example, "a fix lost" becomes "a_fix_lost".
      std::string name;
      for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(SourceHealth, ADeviceThatWentAwayOrNeverOpenedIsNoDevice) {
  SourceHealth health;
  // Before Opened, the reading is kNoDevice even though nothing has been noted yet.
  EXPECT_EQ(health.Read(Clock::now()).state, SourceState::kNoDevice);
  health.Opened();
  health.NoteLine(test::Gga(kGood), Clock::now());
  health.NoteBytes(80, Clock::now());
  EXPECT_EQ(health.Read(Clock::now()).state, SourceState::kRecording);
  health.Lost();
  EXPECT_EQ(SourceReadingText(health.Read(Clock::now())), "no device");
  // Opened again, it starts afresh.
  health.Opened();
  // kNoBytes rather than kRecording shows that Opened dropped the GGA and bytes noted before Lost.
  EXPECT_EQ(health.Read(Clock::now()).state, SourceState::kNoBytes);
}

}  // namespace
}  // namespace orv
