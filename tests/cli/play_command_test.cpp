/*
 * Checks the play command's output for a ten-point drive, where each burst of sentences starts
 * with a GGA whose time shows the point under the cursor. Bursts splits the output into bursts,
 * and Times reduces them to their GGA times, so a run's cursor path compares as a list of times.
 * One test runs a table of options against expected paths. The other checks the sentence order
 * within each burst.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "track_fixture.h"

namespace orv::cli {
namespace {

using namespace testing;

// Ten points, 12:00:00 to 12:00:09: the time in a burst tells the cursor.
constexpr Epoch kTenPoints[] = {
    {"36.0", "500.0"}, {"36.0", "500.0"}, {"36.0", "500.0"}, {"36.0", "500.0"}, {"36.0", "500.0"},
    {"36.0", "500.0"}, {"36.0", "500.0"}, {"36.0", "500.0"}, {"36.0", "500.0"}, {"36.0", "500.0"}};

// One burst: its sentence types in order of arrival, and the six-digit time from its GGA.
struct Burst {
  std::string mnemonics;  // e.g. "GGA GSA RMC VTG GLL"
  std::string ggaTime;
};

// Splits the output into bursts, each starting with its GGA.
std::vector<Burst> Bursts(const std::string& out) {
  std::vector<Burst> bursts;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find("\r\n", at);
    if (end == std::string::npos) break;
    const std::string line = out.substr(at, end - at);
    at = end + 2;
    // In a line like "$GPGGA,120000,..." bytes 3–5 are the type and bytes 7–12 the time. Lines
    // before the first GGA are dropped, and text after the last "\r\n" is never read.
    const std::string mnemonic = line.substr(3, 3);
    if (mnemonic == "GGA") bursts.push_back({"", line.substr(7, 6)});
    if (bursts.empty()) continue;
    if (!bursts.back().mnemonics.empty()) bursts.back().mnemonics += ' ';
    bursts.back().mnemonics += mnemonic;
  }
  return bursts;
}

std::vector<std::string> Times(const std::vector<Burst>& bursts) {
  std::vector<std::string> times;
  for (const Burst& b : bursts) times.push_back(b.ggaTime);
  return times;
}

TEST(PlayCommand, CursorFollowsZoomDirectionAndMode) {
  const TempFile file("ten.txt", Drive(kTenPoints));
  struct PlayCase {
    const char* legend;
    Args options;
    std::vector<std::string> times;
  };
  // At zoom 3 the cursor moves three points a step (0, 3, 6, 9). At zoom 5 with four steps it goes
  // 0, 5, then clamps at 9 and stays there.
  const PlayCase cases[] = {
      {"forward x3 from the first point to the last, each once",
       {"--zoom", "3"},
       {"120000", "120003", "120006", "120009"}},
      {"reverse x3 from the last point to the first",
       {"--zoom", "3", "--reverse"},
       {"120009", "120006", "120003", "120000"}},
      {"x100 clamps at the last point", {"--zoom", "100"}, {"120000", "120009"}},
      {"paused sends the point under the cursor once", {"--pause"}, {"120000"}},
      {"paused keeps sending it", {"--pause", "--steps", "3"}, {"120000", "120000", "120000"}},
      {"steps limit a forward run", {"--steps", "2"}, {"120000", "120001"}},
      {"steps beyond the end repeat the last point",
       {"--zoom", "5", "--steps", "4"},
       {"120000", "120005", "120009", "120009"}},
      {"a plain run sends all ten once",
       {},
       {"120000", "120001", "120002", "120003", "120004", "120005", "120006", "120007", "120008",
        "120009"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    Args args{"play", file.path()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Times(Bursts(r.out)), c.times);
  }
}

TEST(PlayCommand, BurstOrderWithGsvOnEveryFifthStep) {
  const TempFile file("ten.txt", Drive(kTenPoints));
  const auto bursts = Bursts(RunCli({"play", file.path(), "--steps", "10"}).out);
  ASSERT_EQ(bursts.size(), 10u);
  for (size_t step = 1; step <= bursts.size(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Steps 5 and 10 add GSV, so only the start and end are compared and any number of GSV
    // sentences may sit between them.
    if (step % 5 == 0) {
      EXPECT_EQ(bursts[step - 1].mnemonics.substr(0, 12), "GGA GSA GSV ");
      EXPECT_EQ(bursts[step - 1].mnemonics.substr(bursts[step - 1].mnemonics.size() - 12),
                " RMC VTG GLL");
    } else {
      EXPECT_EQ(bursts[step - 1].mnemonics, "GGA GSA RMC VTG GLL");
    }
  }
}

}  // namespace
}  // namespace orv::cli
