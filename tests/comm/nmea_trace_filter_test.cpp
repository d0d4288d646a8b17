#include "comm/nmea_trace_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// Successive traces of one modem and what each hands on; checksums play no part here.
struct Step {
  std::string trace;
  std::string handedOn;
};

void ExpectSteps(const std::vector<Step>& steps) {
  NmeaTraceFilter filter;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("trace " + std::to_string(i));
    EXPECT_EQ(filter.NewSentences(steps[i].trace), steps[i].handedOn);
  }
}

TEST(NmeaTraceFilterTest, HandsOnEachSentenceOnceAsItChanges) {
  ExpectSteps({
      {"$GPGGA,100000*00\r\n$GPRMC,100000*01", "$GPGGA,100000*00\r\n$GPRMC,100000*01\r\n"},
      // Published again unchanged.
      {"$GPGGA,100000*00\r\n$GPRMC,100000*01", ""},
      // Taken in the middle of a second: only the GGA is new yet.
      {"$GPGGA,100001*00\r\n$GPRMC,100000*01", "$GPGGA,100001*00\r\n"},
      {"$GPGGA,100001*00\r\n$GPRMC,100001*01\r\n", "$GPRMC,100001*01\r\n"},
      // A kind seen for the first time, LF line ends and empty lines.
      {"$GPGGA,100002*00\n\n$GPRMC,100002*01\n$GPVTG,0.0*02\n",
       "$GPGGA,100002*00\r\n$GPRMC,100002*01\r\n$GPVTG,0.0*02\r\n"},
      // A sentence like one before the last of its kind is new again.
      {"$GPGGA,100000*00\r\n$GPRMC,100002*01\r\n$GPVTG,0.0*02", "$GPGGA,100000*00\r\n"},
  });
}

// The parts of a GSV set share one address, yet each is a sentence of its own; a new set
// begins with part 1, and its later parts are new even where they repeat the old set's.
TEST(NmeaTraceFilterTest, TakesTheGsvPartsAsSentencesOfTheirOwn) {
  const std::string gga = "$GPGGA,100000*00\r\n";
  const std::string part1 = "$GPGSV,3,1,09,01,40*10\r\n";
  const std::string part2 = "$GPGSV,3,2,09,02,41*11\r\n";
  const std::string part3 = "$GPGSV,3,3,09,03,42*12\r\n";
  const std::string newPart1 = "$GPGSV,3,1,09,01,45*13\r\n";
  const std::string glonass = "$GLGSV,1,1,02,70,30*14\r\n";
  ExpectSteps({
      {gga + part1 + part2 + part3 + glonass, gga + part1 + part2 + part3 + glonass},
      {gga + part1 + part2 + part3 + glonass, ""},
      // A new set whose later parts are as before, the other system's set unchanged.
      {gga + newPart1 + part2 + part3 + glonass, newPart1 + part2 + part3},
      // Taken while the next set had only its first part.
      {gga + part1, part1},
      {gga + part1 + part2, part2},
  });
}

}  // namespace
}  // namespace orv
