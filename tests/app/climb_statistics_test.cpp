// Ascent and descent with the turning-point threshold, over altitude series
// shaped like what receivers report.
#include "app/climb_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "nmea/track_point.h"

namespace orv {
namespace {

constexpr double kUnknown = TrackPoint::kUnknown;

// Deterministic noise in [-amplitude, +amplitude], so a failure repeats.
std::vector<double> Noise(size_t count, double amplitude) {
  std::vector<double> noise;
  uint32_t state = 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    noise.push_back((static_cast<double>(state >> 8) / (1u << 24) * 2.0 - 1.0) * amplitude);
  }
  return noise;
}

std::vector<double> Ramp(double from, double to, double step) {
  std::vector<double> ramp;
  const double sign = to >= from ? 1.0 : -1.0;
  for (double a = from; sign * (to - a) >= -1e-9; a += sign * step) ramp.push_back(a);
  return ramp;
}

std::vector<double> Sawtooth(double base, double amplitude, int teeth) {
  std::vector<double> saw{base};
  for (int i = 0; i < teeth; ++i) {
    saw.push_back(base + amplitude);
    saw.push_back(base);
  }
  return saw;
}

TEST(ClimbStatisticsTest, CountsLegsOnlyBeyondTheThreshold) {
  struct Case {
    const char* name;
    std::vector<double> altitudes;
    double ascent;
    double descent;
  };
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"one point", {300}, 0, 0},
      {"a clean climb", Ramp(100, 200, 1), 100, 0},
      {"a clean descent", Ramp(200, 150, 0.5), 0, 50},
      {"a climb in one jump", {100, 180}, 80, 0},
      {"teeth of 4 m stay below the threshold", Sawtooth(300, 4, 20), 0, 0},
      {"teeth of exactly 5 m do not pass it", Sawtooth(300, 5, 20), 0, 0},
      {"teeth of 10 m count whole", Sawtooth(300, 10, 3), 30, 30},
      {"teeth of 5.5 m count whole", Sawtooth(300, 5.5, 4), 22, 22},
      // The first climb starts from the dip before it, not from the first point.
      {"a dip before the first climb", {100, 97, 106}, 9, 0},
      // A pause inside a climb smaller than the threshold does not split it.
      {"a climb with a 4 m setback", {100, 120, 116, 140}, 40, 0},
      {"a climb, a descent and a climb", {100, 150, 120, 130}, 60, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClimbTotals totals = CountClimb(c.altitudes);
    EXPECT_DOUBLE_EQ(totals.ascent, c.ascent);
    EXPECT_DOUBLE_EQ(totals.descent, c.descent);
  }
}

TEST(ClimbStatisticsTest, ReceiverNoiseDoesNotInflateTheTotals) {
  const std::vector<double> noise = Noise(2000, 2.0);

  // Standing still: the noise never moves 5 m from a turning point.
  std::vector<double> flat;
  double naive = 0;
  for (size_t i = 0; i < noise.size(); ++i) {
    flat.push_back(420 + noise[i]);
    if (i > 0 && flat[i] > flat[i - 1]) naive += flat[i] - flat[i - 1];
  }
  ASSERT_GT(naive, 1000);  // what summing every rise would report
  const ClimbTotals still = CountClimb(flat);
  EXPECT_EQ(still.ascent, 0);
  EXPECT_EQ(still.descent, 0);

  // A 200 m climb and a 200 m descent under the same noise: off by at most
  // the noise band at each end, never by the sum of the wiggles.
  std::vector<double> hill = Ramp(500, 700, 0.2);
  const std::vector<double> down = Ramp(700, 500, 0.2);
  hill.insert(hill.end(), down.begin(), down.end());
  for (size_t i = 0; i < hill.size(); ++i) hill[i] += noise[i % noise.size()];
  const ClimbTotals over = CountClimb(hill);
  EXPECT_NEAR(over.ascent, 200, 4.0);
  EXPECT_NEAR(over.descent, 200, 4.0);
}

TEST(ClimbStatisticsTest, SkipsUnknownAltitudes) {
  const std::vector<double> known = {100, 150, 120, 130, 90};
  std::vector<double> gappy = {kUnknown};
  for (const double a : known) {
    gappy.push_back(a);
    gappy.push_back(kUnknown);
  }
  const ClimbTotals expected = CountClimb(known);
  ASSERT_EQ(expected.ascent, 60);
  ASSERT_EQ(expected.descent, 70);
  const ClimbTotals totals = CountClimb(gappy);
  EXPECT_EQ(totals.ascent, expected.ascent);
  EXPECT_EQ(totals.descent, expected.descent);
  EXPECT_EQ(CountClimb(std::vector<double>{kUnknown, kUnknown}).ascent, 0);

  // Fed one at a time, the totals so far include the leg under way.
  ClimbCounter counter;
  counter.Add(100);
  counter.Add(kUnknown);
  counter.Add(130);
  EXPECT_EQ(counter.Totals().ascent, 30);
  counter.Add(110);
  EXPECT_EQ(counter.Totals().ascent, 30);
  EXPECT_EQ(counter.Totals().descent, 20);
}

}  // namespace
}  // namespace orv
