/*
 * Exercises NmeaSentence: how it numbers fields from the character after the first, where its
 * checksum sum stops, and how it compares the digits after the star. It also covers the typed
 * field readers and the Append and Finish writers. A sentence built from text is read through an
 * index, and one filled by AppendRaw is read by scanning; a randomized test holds the two to the
 * same answers. Long and binary text is fed in as well.
 */
#include "nmea/nmea_sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

// A complete GLL with correct checksum 31 and CR LF. Finish must reproduce it exactly.
constexpr char kGll[] = "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n";

TEST(NmeaSentenceFields, NumbersFieldsFromTheAddressAndCountsTheStarAsSeparator) {
  NmeaSentence s(kGll);
  // Field 0 is the address, counted from after the first character. The star acts as a separator,
  // so the checksum digits form field 7.
  EXPECT_EQ(s.GetField(0), "GPGLL");
  EXPECT_EQ(s.GetField(1), "4916.45");
  EXPECT_EQ(s.GetField(4), "W");
  EXPECT_EQ(s.GetField(6), "A");
  EXPECT_EQ(s.GetField(7), "31\r\n");  // CR and LF do not end a field
  // Numbers past the last field, however large, and negative numbers give an empty field.
  EXPECT_EQ(s.GetField(8), "");
  EXPECT_EQ(s.GetField(20), "");
  EXPECT_EQ(s.GetField(1000000), "");
  EXPECT_EQ(s.GetField(-1), "");
  // Data fields are those between the address and the star: 6 here, with the digits in field 7.
  EXPECT_EQ(s.GetDataFieldCount(), 6);
  EXPECT_EQ(s.GetChecksumFieldNumber(), 7);
}

TEST(NmeaSentenceFields, WithoutStarTheLastFieldCarriesCrLf) {
  NmeaSentence s("$GPRMC,a,,b\r\n");
  EXPECT_EQ(s.GetField(0), "GPRMC");
  EXPECT_EQ(s.GetField(2), "");
  EXPECT_EQ(s.GetField(3), "b\r\n");
  EXPECT_EQ(s.GetDataFieldCount(), 3);
  // Without a star there is no checksum field, reported as -1, and every field after the address
  // counts as data.
  EXPECT_EQ(s.GetChecksumFieldNumber(), -1);
}

TEST(NmeaSentenceFields, NulEndsAFieldButNotTheText) {
  // The explicit length keeps the bytes after the NUL in the string.
  const std::string text("$GPXXX,ab\0cd,ef*00", 18);
  NmeaSentence s(text);
  // The NUL cuts field 1 to "ab", yet the comma after "cd" still starts field 2.
  EXPECT_EQ(s.GetField(1), "ab");
  EXPECT_EQ(s.GetField(2), "ef");

  // The NUL adds nothing to the sum, so the sum of the whole text cannot vouch
  // for the shortened field: such a sentence is damaged. After the star it is not.
  NmeaSentence whole;
  whole.AppendRaw("$GPXXX,abcd,ef");
  whole.Finish();
  std::string nulInField = whole.Text();
  // Offset 9 is just after "$GPXXX,ab", inside the field abcd.
  nulInField.insert(9, 1, '\0');
  EXPECT_EQ(NmeaSentence(nulInField).IsChecksumBad(), NmeaBoolean::kTrue);
  std::string nulAfterStar = whole.Text();
  // size() − 2 places the NUL after the hex digits, just before CR LF.
  nulAfterStar.insert(nulAfterStar.size() - 2, 1, '\0');
  EXPECT_EQ(NmeaSentence(nulAfterStar).IsChecksumBad(), NmeaBoolean::kFalse);
}

TEST(NmeaSentenceFields, TheFirstCharacterIsNeverExamined) {
  // The first character is skipped whatever it is, so a leading comma or star neither separates
  // fields nor ends anything.
  EXPECT_EQ(NmeaSentence(",A,B").GetField(0), "A");
  EXPECT_EQ(NmeaSentence("*A,B").GetDataFieldCount(), 1);
  EXPECT_EQ(NmeaSentence("$*12").GetField(0), "");
  EXPECT_EQ(NmeaSentence("$*12").GetField(1), "12");
  EXPECT_EQ(NmeaSentence("$").GetDataFieldCount(), 0);
  EXPECT_EQ(NmeaSentence("$").GetChecksumFieldNumber(), -1);
  EXPECT_EQ(NmeaSentence("").GetField(0), "");
  // Empty text sums to 0 and has no digits to compare, hence kUnset.
  EXPECT_EQ(NmeaSentence("").ComputeChecksum(), 0);
  EXPECT_EQ(NmeaSentence("").IsChecksumBad(), NmeaBoolean::kUnset);
}

struct ChecksumCase {
  const char* legend;
  const char* text;
  // kFalse means the digits match the sum, kTrue that they differ, and kUnset that there is
  // nothing to compare.
  NmeaBoolean expected;
};

class NmeaChecksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(NmeaChecksum, ReadsTheDigitsAfterTheStar) {
  // Digits are read as hex in full, so "5c" and "0x31" match while "131" differs from 0x31. An
  // empty digit field ended by CR LF compares as 0: "$AA*" passes because 'A' ^ 'A' is 0, while a
  // star that ends the text gives kUnset.
  EXPECT_EQ(NmeaSentence(GetParam().text).IsChecksumBad(), GetParam().expected)
      << GetParam().legend;
}

// The legends contain spaces, which test names may not, so the cases are named by index.
INSTANTIATE_TEST_SUITE_P(
    Cases, NmeaChecksum,
    ::testing::Values(
        ChecksumCase{"right", "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n", NmeaBoolean::kFalse},
        ChecksumCase{"wrong", "$GPGLL,4916.45,N,12311.12,W,225444,A*32\r\n", NmeaBoolean::kTrue},
        ChecksumCase{"no line end", "$GPGLL,4916.45,N,12311.12,W,225444,A*31", NmeaBoolean::kFalse},
        ChecksumCase{"lower-case hex", "$GPVTG,45.0,T,,M,10.0,N,18.5,K*5c\r\n",
                     NmeaBoolean::kFalse},
        ChecksumCase{"star last", "$GPGLL,4916.45,N,12311.12,W,225444,A*", NmeaBoolean::kUnset},
        ChecksumCase{"star then CR LF", "$GPGLL,4916.45,N,12311.12,W,225444,A*\r\n",
                     NmeaBoolean::kTrue},
        ChecksumCase{"star then CR LF, sum 0", "$AA*\r\n", NmeaBoolean::kFalse},
        ChecksumCase{"no star", "$GPGLL,4916.45,N,12311.12,W,225444,A\r\n", NmeaBoolean::kUnset},
        ChecksumCase{"0x prefix passes", "$GPGLL,4916.45,N,12311.12,W,225444,A*0x31\r\n",
                     NmeaBoolean::kFalse},
        ChecksumCase{"three digits compared in full",
                     "$GPGLL,4916.45,N,12311.12,W,225444,A*131\r\n", NmeaBoolean::kTrue},
        ChecksumCase{"star right after dollar", "$*00\r\n", NmeaBoolean::kFalse},
        ChecksumCase{"overlong digits", "$AA*FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\r\n",
                     NmeaBoolean::kTrue},
        // The digits match the sum up to the line break, which leaves the rest unchecked.
        ChecksumCase{"line break inside the fields",
                     "$GPGLL,4916.45,N\r\n,12311.12,W,225444,A*3B\r\n", NmeaBoolean::kTrue},
        ChecksumCase{"line break first, no digit", "$\rGLL,,,,,,*\r\n", NmeaBoolean::kTrue},
        ChecksumCase{"line break after the star", "$AA*00\r\nXYZ\r\n", NmeaBoolean::kFalse}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(NmeaSentenceChecksum, StopsAtStarCrOrLf) {
  // The trailing "*99" and "\r\nXYZ" leave the sum at 0x31, the same as the correct GLL's.
  EXPECT_EQ(NmeaSentence("$GPGLL,4916.45,N,12311.12,W,225444,A*99").ComputeChecksum(), 0x31);
  EXPECT_EQ(NmeaSentence("$GPGLL,4916.45,N,12311.12,W,225444,A\r\nXYZ").ComputeChecksum(), 0x31);
  // Bytes above 127 take part like any other byte.
  EXPECT_EQ(NmeaSentence("$\xff\x01").ComputeChecksum(), 0xfe);
}

TEST(NmeaSentenceReaders, NumbersFollowTheCLibraryRulesWhateverTheLocale) {
  // Leading spaces are skipped, exponents and 0x hex are taken, and reading stops at the first
  // unusable character. nan and inf are accepted, overflow gives infinity and underflow gives 0.
  // An empty field, a lone "-" or a missing field gives 0.
  NmeaSentence s("$GPXXX,  -12.5e1,+7,12abc,,0x1A,-,3.25 ,nan,1e999,1e-999*00\r\n");
  EXPECT_DOUBLE_EQ(s.GetDouble(1), -125.0);
  EXPECT_DOUBLE_EQ(s.GetDouble(2), 7.0);
  EXPECT_DOUBLE_EQ(s.GetDouble(3), 12.0);
  EXPECT_DOUBLE_EQ(s.GetDouble(4), 0.0);
  EXPECT_DOUBLE_EQ(s.GetDouble(5), 26.0);
  EXPECT_DOUBLE_EQ(s.GetDouble(6), 0.0);
  EXPECT_DOUBLE_EQ(s.GetDouble(7), 3.25);
  EXPECT_TRUE(std::isnan(s.GetDouble(8)));
  EXPECT_TRUE(std::isinf(s.GetDouble(9)));
  EXPECT_DOUBLE_EQ(s.GetDouble(10), 0.0);
  EXPECT_DOUBLE_EQ(s.GetDouble(99), 0.0);
  // GetInteger reads decimal digits only: -12.5e1 stops at the point, and 0x1A stops at the x.
  EXPECT_EQ(s.GetInteger(1), -12);
  EXPECT_EQ(s.GetInteger(2), 7);
  EXPECT_EQ(s.GetInteger(3), 12);
  EXPECT_EQ(s.GetInteger(5), 0);
  EXPECT_EQ(s.GetInteger(6), 0);
  // Values beyond 32 bits clamp to the int32 limits.
  EXPECT_EQ(NmeaSentence("$X,99999999999999*").GetInteger(1), 2147483647);
  EXPECT_EQ(NmeaSentence("$X,-99999999999999*").GetInteger(1), -2147483647 - 1);

  // Plain decimals, the receivers' usual fields, read to the same correctly rounded double.
  std::mt19937 random(7);
  for (int n = 0; n < 20000; ++n) {
    // Up to 9 + 7 digits are cut to between one and all of them. In three cases of four, a point
    // is inserted anywhere, including first or last.
    std::string digits =
        std::to_string(random() % 1000000000u) + std::to_string(random() % 10000000u);
    digits.resize(1 + random() % digits.size());
    if (random() % 4 != 0) digits.insert(random() % (digits.size() + 1), ".");
    const NmeaSentence sentence("$X," + digits + "*");
    double expected = 0.0;
    // std::from_chars supplies the correctly rounded double to compare against.
    std::from_chars(digits.data(), digits.data() + digits.size(), expected);
    EXPECT_EQ(sentence.GetDouble(1), expected) << digits;
    // Only point-free inputs of at most nine digits fit stoi without overflow.
    if (digits.find('.') == std::string::npos && digits.size() <= 9) {
      EXPECT_EQ(sentence.GetInteger(1), std::stoi(digits)) << digits;
    }
  }
}

TEST(NmeaSentenceReaders, LettersMatchTheWholeFieldExactly) {
  // Each letter reader accepts only a field that is exactly one known letter, so lower-case "a"
  // and "A " with a space read as unset. E reads as east but as no NorthSouth value.
  NmeaSentence s("$GPXXX,A,V,a,A ,N,S,E,W,L,R,B,P,D,|,{,D,Z,*00\r\n");
  EXPECT_EQ(s.GetBoolean(1), NmeaBoolean::kTrue);
  EXPECT_EQ(s.GetBoolean(2), NmeaBoolean::kFalse);
  EXPECT_EQ(s.GetBoolean(3), NmeaBoolean::kUnset);
  EXPECT_EQ(s.GetBoolean(4), NmeaBoolean::kUnset);
  EXPECT_EQ(s.GetNorthSouth(5), NorthSouth::kNorth);
  EXPECT_EQ(s.GetNorthSouth(6), NorthSouth::kSouth);
  EXPECT_EQ(s.GetNorthSouth(7), NorthSouth::kUnset);
  EXPECT_EQ(s.GetEastWest(7), EastWest::kEast);
  EXPECT_EQ(s.GetEastWest(8), EastWest::kWest);
  EXPECT_EQ(s.GetLeftRight(9), LeftRight::kLeft);
  EXPECT_EQ(s.GetLeftRight(10), LeftRight::kRight);
  EXPECT_EQ(s.GetReference(11), Reference::kBottomTrack);
  EXPECT_EQ(s.GetReference(12), Reference::kPositioningSystem);
  EXPECT_EQ(s.GetReference(1), Reference::kUnset);
  EXPECT_EQ(s.ReadTransducerType(13), TransducerType::kDepth);
  EXPECT_EQ(s.ReadTransducerType(17), TransducerType::kUnset);
  EXPECT_EQ(s.GetCommunicationsMode(14), CommunicationsMode::kFacsimile);
  EXPECT_EQ(s.GetCommunicationsMode(15), CommunicationsMode::kMorseKey);
  EXPECT_EQ(s.GetCommunicationsMode(1), CommunicationsMode::kUnset);
  EXPECT_EQ(s.GetModeIndicator(16), ModeIndicator::kDifferential);
  EXPECT_EQ(s.GetModeIndicator(17), ModeIndicator::kUnset);
  EXPECT_EQ(s.GetModeIndicator(18), ModeIndicator::kUnset);
  EXPECT_EQ(s.GetModeIndicator(50), ModeIndicator::kUnset);
}

struct TimeCase {
  const char* legend;
  const char* text;
  // A dateField of 0 means there is no date to read.
  int dateField;
  FixTime expected;
};

class NmeaGetTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(NmeaGetTime, BuildsTheCalendarTime) {
  NmeaSentence s(GetParam().text);
  // The time starts at a value no case expects, so each case shows that every part is overwritten.
  // Without a date only a time of day results.
  FixTime time = FixTime::FromFields(2000, 6, 6, 6, 6, 6);
  std::string text;
  // GetTime reports success for all of these, even for garbage digits.
  EXPECT_TRUE(s.GetTime(1, GetParam().dateField, time, text));
  EXPECT_EQ(time, GetParam().expected)
      << GetParam().legend << ": " << time.Format("%Y-%m-%d %H:%M:%S");
}

// Two-digit years become 20yy, and a date other than six characters long is ignored. Out of range,
// an hour, minute or second reads as 0, and a month or day as 1. A day past the month's end rolls
// on: 31 February 2024 is 29 + 2, so 2 March. Fractions round at .5 and carry through minutes,
// hours, days and years, while a bare time of day wraps to 00:00:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, NmeaGetTime,
    ::testing::Values(
        TimeCase{"with date", "$X,123519.00,230394*", 2,
                 FixTime::FromFields(2094, 3, 23, 12, 35, 19)},
        TimeCase{"no date field", "$X,123519.00,230394*", 0, FixTime::TimeOfDay(12, 35, 19)},
        TimeCase{"date of 5 characters", "$X,123519,23039*", 2, FixTime::TimeOfDay(12, 35, 19)},
        TimeCase{"date of 7 characters", "$X,123519,2303941*", 2, FixTime::TimeOfDay(12, 35, 19)},
        TimeCase{"hour 25", "$X,253519*", 0, FixTime::TimeOfDay(0, 35, 19)},
        TimeCase{"minute 60, second 99", "$X,126099*", 0, FixTime::TimeOfDay(12, 0, 0)},
        TimeCase{"month 13, day 0", "$X,120000,001399*", 2,
                 FixTime::FromFields(2099, 1, 1, 12, 0, 0)},
        TimeCase{"day 32", "$X,120000,320124*", 2, FixTime::FromFields(2024, 1, 1, 12, 0, 0)},
        TimeCase{"31 February rolls into March (leap year)", "$X,120000,310224*", 2,
                 FixTime::FromFields(2024, 3, 2, 12, 0, 0)},
        TimeCase{"31 April is 1 May", "$X,235959,310425*", 2,
                 FixTime::FromFields(2025, 5, 1, 23, 59, 59)},
        TimeCase{"garbage digits", "$X,ab:cd:,xxxxxx*", 2,
                 FixTime::FromFields(2000, 1, 1, 0, 0, 0)},
        // Fractions go to the nearest second: cut off, .99 would share its
        // second with the fix before it.
        TimeCase{".49 stays in its second", "$X,191504.49,020124*", 2,
                 FixTime::FromFields(2024, 1, 2, 19, 15, 4)},
        TimeCase{".4999 too", "$X,191504.4999*", 0, FixTime::TimeOfDay(19, 15, 4)},
        TimeCase{".5 is the next second", "$X,191504.5,020124*", 2,
                 FixTime::FromFields(2024, 1, 2, 19, 15, 5)},
        TimeCase{".99 is the next second", "$X,191504.99*", 0, FixTime::TimeOfDay(19, 15, 5)},
        TimeCase{"a point without digits", "$X,191504.*", 0, FixTime::TimeOfDay(19, 15, 4)},
        TimeCase{"59.99 at the end of a minute", "$X,191559.99,020124*", 2,
                 FixTime::FromFields(2024, 1, 2, 19, 16, 0)},
        TimeCase{"59.5 at the end of an hour", "$X,195959.50*", 0, FixTime::TimeOfDay(20, 0, 0)},
        TimeCase{"at the end of a year it is the next day's date", "$X,235959.6,311224*", 2,
                 FixTime::FromFields(2025, 1, 1, 0, 0, 0)},
        TimeCase{"at the end of 28 February of a leap year", "$X,235959.99,280224*", 2,
                 FixTime::FromFields(2024, 2, 29, 0, 0, 0)},
        TimeCase{"a time of day past midnight stays one", "$X,235959.6*", 0,
                 FixTime::TimeOfDay(0, 0, 0)},
        TimeCase{"23:59:59.4 stays on its day", "$X,235959.4,311224*", 2,
                 FixTime::FromFields(2024, 12, 31, 23, 59, 59)}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(NmeaGetTimeShort, AShortTimeFieldSetsOnlyTheText) {
  NmeaSentence s("$X,12351,230394*");
  const FixTime before = FixTime::FromFields(2001, 2, 3, 4, 5, 6);
  FixTime time = before;
  std::string text;
  // Five characters are too few for hhmmss. false is returned, the raw text is still handed back,
  // and the time keeps its earlier value.
  EXPECT_FALSE(s.GetTime(1, 2, time, text));
  EXPECT_EQ(text, "12351");
  EXPECT_EQ(time, before);
}

TEST(NmeaSentenceAppend, ZerosLeaveEmptyFields) {
  NmeaSentence s("$GPVTG");
  // Zero of each numeric type is written as an empty field, not as 0.
  s.Append(0.0);
  s.Append("T");
  s.Append(0.0);
  s.Append("M");
  s.Append(int32_t{0});
  s.Append("N");
  s.Append(uint32_t{0});
  s.Append("K");
  EXPECT_EQ(s.Text(), "$GPVTG,,T,,M,,N,,K");
  s.Finish();
  // Finish appends the star, two upper-case hex digits and CR LF.
  EXPECT_EQ(s.Text(), "$GPVTG,,T,,M,,N,,K*4E\r\n");
  EXPECT_EQ(s.IsChecksumBad(), NmeaBoolean::kFalse);
}

TEST(NmeaSentenceAppend, WritesEveryKindOfValue) {
  NmeaSentence s("$GPXXX");
  s.Append(18.52);
  s.Append(-0.04);
  s.Append(int32_t{-7});
  s.Append(uint32_t{4000000000u});
  s.Append(NmeaBoolean::kTrue);
  s.Append(NmeaBoolean::kFalse);
  s.Append(NmeaBoolean::kUnset);
  s.Append(NorthSouth::kSouth);
  s.Append(EastWest::kEast);
  s.Append(ModeIndicator::kAutonomous);
  s.Append(static_cast<ModeIndicator>('Z'));
  s.Append(TransducerType::kTemperature);
  s.Append(CommunicationsMode::kMorseKey);
  s.Append(FixTime::FromFields(2094, 3, 23, 2, 5, 9));
  s.Append(std::string("text"));
  // Doubles get one decimal, so 18.52 gives 18.5 and -0.04 gives -0.0. An unset or unknown enum
  // value gives an empty field, and a FixTime writes only its hhmmss.
  EXPECT_EQ(s.Text(), "$GPXXX,18.5,-0.0,-7,4000000000,A,V,,S,E,A,,C,{,020509,text");
}

TEST(NmeaSentenceAppend, FinishWritesUpperCaseHexAndCrLf) {
  NmeaSentence s("$GPGLL,4916.45,N,12311.12,W,225444,A");
  s.Finish();
  EXPECT_EQ(s.Text(), kGll);
  NmeaSentence high("$\xff");
  high.Finish();
  // The sum of a lone 0xff byte is FF.
  EXPECT_EQ(high.Text(), "$\xff*FF\r\n");
}

// An assigned sentence is read from an index built in one pass, a sentence
// under construction by scanning; both must give the same answers.
TEST(NmeaSentenceReaders, IndexedAndScannedReadingsAgree) {
  // Fixed texts cover empty and bare "$" input, stars in odd places, line breaks and a NUL inside
  // fields, and runs of 39, 40 and 41 commas.
  const std::string texts[] = {
      "",
      "$",
      "$*",
      "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n",
      "$GPGLL,4916.45,N,12311.12,W,225444,A\r\n",
      "$A*1*2,3*\r\n",
      "x,,*,\r,\n*",
      "$\rGLL,,,,,,*\r\n",
      "$GPGLL,4916.45,N\r\n,12311.12,W,225444,A*3B\r\n",
      std::string("$A,b\0c,d*00\r\n", 14),
      "$" + std::string(39, ',') + "*7F\r\n",
      "$" + std::string(40, ',') + "*7F\r\n",
      "$" + std::string(41, ',') + "*7F\r\n",
  };
  std::vector<std::string> cases(std::begin(texts), std::end(texts));
  // Separators, line ends and NULs at every offset of the sixteen-byte blocks.
  std::mt19937 random(11);
  // The comma appears twice, making it two picks in ten.
  const char alphabet[] = {'a', 'Z', ',', ',', '*', '\r', '\n', '\0', '\xff', '5'};
  for (int n = 0; n < 3000; ++n) {
    // Lengths run from 1 to 90, led by "$". Each later byte is replaced by one from the alphabet
    // in one case of three.
    std::string text(1 + random() % 90, 'a');
    text[0] = '$';
    for (size_t i = 1; i < text.size(); ++i) {
      if (random() % 3 == 0) text[i] = alphabet[random() % sizeof alphabet];
    }
    // Half the texts lose their NULs, so texts with and without them are both compared.
    if (random() % 2 == 0) text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    cases.push_back(text);
  }
  for (const std::string& text : cases) {
    const NmeaSentence indexed(text);
    NmeaSentence scanned;
    scanned.AppendRaw(text);
    // Field numbers from -1 to 44 cover a negative number and numbers past the end of the shorter
    // texts.
    for (int field = -1; field < 45; ++field) {
      EXPECT_EQ(indexed.GetField(field), scanned.GetField(field)) << text << " field " << field;
    }
    EXPECT_EQ(indexed.GetDataFieldCount(), scanned.GetDataFieldCount()) << text;
    EXPECT_EQ(indexed.GetChecksumFieldNumber(), scanned.GetChecksumFieldNumber()) << text;
    EXPECT_EQ(indexed.ComputeChecksum(), scanned.ComputeChecksum()) << text;
    EXPECT_EQ(indexed.IsChecksumBad(), scanned.IsChecksumBad()) << text;
  }
}

TEST(NmeaSentenceBadInput, LongAndBinaryTextNeverReadsOutOfBounds) {
  // "$" and 99999 commas give an empty address and 99999 data fields. The last of them is the two
  // high bytes, ended by the star.
  std::string text(100000, ',');
  text[0] = '$';
  text += "\xff\x80*";
  NmeaSentence s(text);
  EXPECT_EQ(s.GetDataFieldCount(), 99999);
  EXPECT_EQ(s.GetField(99999), "\xff\x80");
  EXPECT_EQ(s.GetField(100000), "");
  // Nothing follows the star, so there are no digits to compare.
  EXPECT_EQ(s.IsChecksumBad(), NmeaBoolean::kUnset);
  FixTime time;
  std::string timeText;
  // Fields 5 and 6 are empty, so no time can be read.
  EXPECT_FALSE(s.GetTime(5, 6, time, timeText));
}

}  // namespace
}  // namespace orv
