/*
 * Reads and writes the fields of one NMEA sentence. IndexOf makes one pass that records separator
 * offsets, the data-field count, the checksum field number, the XOR checksum and its verdict. When
 * there is no index, each reader falls back to a Scan function that walks the text from its start;
 * this happens with NUL bytes, too many separators, text that is too long, or text changed by an
 * Append. Every field reader goes through FieldView, and every Append writes a comma-led field and
 * marks the index stale.
 */
#include "nmea/nmea_sentence.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nmea/lat_long.h"
#include "nmea/number_text.h"

namespace orv {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// The enum values of these codes are the letters themselves, cast one way when reading and the
// other way when writing.
constexpr char kTransducerLetters[] = "ACDFHNPRTV";
constexpr char kCommunicationsLetters[] = "demoqswx{|";
constexpr char kModeLetters[] = "ADEMSNV";

// A NUL ends a field too, so on the scanning path a NUL cuts a field short.
bool EndsField(char c) {
  return c == ',' || c == '*' || c == '\0';
}

// Value of a two-character slice read as decimal, atoi-style.
int TwoDigitValue(std::string_view text, size_t offset) {
  // Callers range-check the result, as SecondOfDay does.
  return ParseInteger(text.substr(offset, 2));
}

// What a byte means to the one-pass index.
enum ByteClass : uint8_t { kPlain, kComma, kStar, kLineEnd, kNul };

// Every byte is kPlain except comma, star, CR, LF and NUL, so the scalar loop needs only one
// branch for the common plain byte.
constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  classes[static_cast<uint8_t>(',')] = kComma;
  classes[static_cast<uint8_t>('*')] = kStar;
  classes[static_cast<uint8_t>('\r')] = kLineEnd;
  classes[static_cast<uint8_t>('\n')] = kLineEnd;
  classes[0] = kNul;
  return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

}  // namespace

NmeaSentence::Index NmeaSentence::IndexOf(std::string_view text) {
  Index index;
  const size_t size = text.size();
  // Separator offsets are stored as uint16_t, so longer texts are left to the scanning readers, as
  // are texts with at most one byte.
  if (size < 2 || size > UINT16_MAX) return index;
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  int separators = 0;
  int commas = 0;
  int checksumField = -1;
  // All ones while the checksum still takes bytes, zero after the first *, CR or LF.
  uint8_t sumMask = 0xff;
  uint8_t checksum = 0;
  bool lineEndBeforeStar = false;
  // A comma, star or line end at offset i; false when the index is full.
  auto mark = [&](size_t i, uint8_t byteClass) {
    // A line end stops the sum but is not stored, because it ends no field.
    if (byteClass == kLineEnd) {
      sumMask = 0;
      if (checksumField < 0) lineEndBeforeStar = true;
      return true;
    }
    if (byteClass == kComma) {
      // Only commas before the first star count as data fields, and the star's field is one past
      // them: "$GPGGA,1,2*hh" has 2 data fields and checksum field 3.
      if (checksumField < 0) ++commas;
    } else {
      // The first star stops the sum; later stars are still stored as separators but change
      // neither count.
      sumMask = 0;
      if (checksumField < 0) checksumField = commas + 1;
    }
    // With more than kIndexedSeparators separators, returning false makes IndexOf return with
    // indexed false, so the sentence is scanned instead.
    if (separators == kIndexedSeparators) return false;
    index.separators[separators++] = static_cast<uint16_t>(i);
    return true;
  };
  // Byte 0, the "$", is neither summed nor a separator.
  size_t i = 1;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the checksum folds whole vectors up to the first
  // star or line end, and only the few separator bytes are handled one by one.
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i star = _mm_set1_epi8('*');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  // Lane numbers, compared with the lane of the first stop so that only the bytes before it are
  // summed.
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m128i folded = _mm_setzero_si128();
  for (; i < size; i += 16) {
    __m128i v;
    unsigned lanesIn = 0xffff;
    if (i + 16 <= size) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    } else {
      // The last few bytes, padded with zeros: no separator, nothing to the
      // checksum, and not counted as NULs.
      alignas(16) uint8_t tail[16] = {};
      std::memcpy(tail, data + i, size - i);
      v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
      // Only the lanes holding real bytes: with 5 bytes left the mask is 0x1f.
      lanesIn = (1u << (size - i)) - 1;
    }
    const unsigned nulBits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & lanesIn;
    if (nulBits != 0) return index;  // NUL: leave it to the scanning readers
    const unsigned commaBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)));
    const unsigned starBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, star)));
    const unsigned endBits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    // The fold happens before the marks below clear sumMask, so the vector that holds the first
    // stop still adds its bytes before that stop.
    if (sumMask != 0) {
      const unsigned stopBits = starBits | endBits;
      if (stopBits == 0) {
        folded = _mm_xor_si128(folded, v);
      } else {
        // ctz gives the lane of the first star or line end: a stop at lane 5 keeps lanes 0 to 4.
        const __m128i before =
            _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(__builtin_ctz(stopBits))));
        folded = _mm_xor_si128(folded, _mm_and_si128(v, before));
      }
    }
    // Clearing the lowest bit each time visits the lanes in ascending order, so offsets are stored
    // in text order, as on the scalar path.
    for (unsigned bits = commaBits | starBits | endBits; bits != 0; bits &= bits - 1) {
      const unsigned lane = static_cast<unsigned>(__builtin_ctz(bits));
      const uint8_t byteClass = (commaBits >> lane) & 1u  ? kComma
                                : (starBits >> lane) & 1u ? kStar
                                                          : kLineEnd;
      if (!mark(i + lane, byteClass)) return index;
    }
  }
  // The sixteen lanes folded into one byte.
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 8));
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 4));
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 2));
  folded = _mm_xor_si128(folded, _mm_srli_si128(folded, 1));
  checksum = static_cast<uint8_t>(_mm_cvtsi128_si32(folded) & 0xff);
#endif
  // Without SSE2 this loop does all the work; after the vector loop, i is already at or past size.
  for (; i < size; ++i) {
    const uint8_t c = data[i];
    const uint8_t byteClass = kByteClasses[c];
    if (byteClass == kPlain) {
      checksum ^= c & sumMask;
      continue;
    }
    if (byteClass == kNul) return index;  // NUL: leave it to the scanning readers
    // Commas are summed, while stars and line ends are not, because they stop the sum.
    if (byteClass == kComma) checksum ^= c & sumMask;
    if (!mark(i, byteClass)) return index;
  }
  index.separatorCount = static_cast<int16_t>(separators);
  index.dataFieldCount = static_cast<int16_t>(commas);
  index.checksumFieldNumber = static_cast<int16_t>(checksumField);
  index.checksum = checksum;
  index.lineEndBeforeStar = lineEndBeforeStar;
  index.indexed = true;
  // The checksum's verdict too, so that the readers of a sentence indexed
  // beforehand (on another thread) find it done.
  if (checksumField != -1 && checksumField <= separators) {
    const size_t start = size_t{index.separators[checksumField - 1]} + 1;
    const size_t end = checksumField < separators ? index.separators[checksumField] : size;
    const std::string_view digits = text.substr(start, end - start);
    if (!digits.empty()) {
      // The checks run in the same order as in IsChecksumBad: a line break before the star gives
      // kTrue whatever the digits say.
      index.checksumBad = lineEndBeforeStar || ParseHexUnsigned(digits) != checksum
                              ? NmeaBoolean::kTrue
                              : NmeaBoolean::kFalse;
    }
  }
  return index;
}

// Field n runs from just after separator n-1 up to separator n, and field 0 starts at offset 1. In
// "$GPGGA,12*5B\r\n" field 1 is "12" and field 2 is "5B\r\n", because the last field runs to the
// end of the text.
std::string_view NmeaSentence::FieldView(int field) const {
  if (!index_.indexed) return ScanField(field);
  // A negative field, or one past the last separator, gives an empty view, just as scanning does.
  if (field < 0 || field > index_.separatorCount) return {};
  const size_t start = field == 0 ? 1 : size_t{index_.separators[field - 1]} + 1;
  const size_t end = field < index_.separatorCount ? index_.separators[field] : text_.size();
  return std::string_view(text_.data() + start, end - start);
}

// Counts commas and stars from offset 1 until the field-th one, then reads up to the next comma,
// star or NUL; a missing field gives an empty view.
std::string_view NmeaSentence::ScanField(int field) const {
  const size_t size = text_.size();
  if (field < 0 || size < 2) return {};
  const char* data = text_.data();
  size_t i = 1;
  if (field > 0) {
    int separators = 0;
    for (; i < size; ++i) {
      const char c = data[i];
      if ((c == ',' || c == '*') && ++separators == field) break;
    }
    if (i == size) return {};
    ++i;
  }
  const size_t start = i;
  while (i < size && !EndsField(data[i])) ++i;
  return std::string_view(data + start, i - start);
}

std::string NmeaSentence::GetField(int field) const {
  return std::string(FieldView(field));
}

char NmeaSentence::SingleLetter(int field) const {
  std::string_view text = FieldView(field);
  // An empty field also gives '\0', so the letter readers return kUnset for both missing and wrong
  // letters.
  return text.size() == 1 ? text[0] : '\0';
}

NmeaBoolean NmeaSentence::GetBoolean(int field) const {
  switch (SingleLetter(field)) {
    case 'A':
      return NmeaBoolean::kTrue;
    case 'V':
      return NmeaBoolean::kFalse;
    default:
      return NmeaBoolean::kUnset;
  }
}

NorthSouth NmeaSentence::GetNorthSouth(int field) const {
  switch (SingleLetter(field)) {
    case 'N':
      return NorthSouth::kNorth;
    case 'S':
      return NorthSouth::kSouth;
    default:
      return NorthSouth::kUnset;
  }
}

EastWest NmeaSentence::GetEastWest(int field) const {
  switch (SingleLetter(field)) {
    case 'E':
      return EastWest::kEast;
    case 'W':
      return EastWest::kWest;
    default:
      return EastWest::kUnset;
  }
}

LeftRight NmeaSentence::GetLeftRight(int field) const {
  switch (SingleLetter(field)) {
    case 'L':
      return LeftRight::kLeft;
    case 'R':
      return LeftRight::kRight;
    default:
      return LeftRight::kUnset;
  }
}

Reference NmeaSentence::GetReference(int field) const {
  switch (SingleLetter(field)) {
    case 'B':
      return Reference::kBottomTrack;
    case 'M':
      return Reference::kManuallyEntered;
    case 'W':
      return Reference::kWaterReferenced;
    case 'R':
      return Reference::kRadarTracking;
    case 'P':
      return Reference::kPositioningSystem;
    default:
      return Reference::kUnset;
  }
}

TransducerType NmeaSentence::ReadTransducerType(int field) const {
  const char letter = SingleLetter(field);
  // strchr finds the terminating NUL when searching for '\0', hence the explicit test.
  return letter != '\0' && std::strchr(kTransducerLetters, letter) != nullptr
             ? static_cast<TransducerType>(letter)
             : TransducerType::kUnset;
}

CommunicationsMode NmeaSentence::GetCommunicationsMode(int field) const {
  const char letter = SingleLetter(field);
  return letter != '\0' && std::strchr(kCommunicationsLetters, letter) != nullptr
             ? static_cast<CommunicationsMode>(letter)
             : CommunicationsMode::kUnset;
}

ModeIndicator NmeaSentence::GetModeIndicator(int field) const {
  const char letter = SingleLetter(field);
  return letter != '\0' && std::strchr(kModeLetters, letter) != nullptr
             ? static_cast<ModeIndicator>(letter)
             : ModeIndicator::kUnset;
}

double NmeaSentence::GetDouble(int field) const {
  return ParseDouble(FieldView(field));
}

int32_t NmeaSentence::GetInteger(int field) const {
  return ParseInteger(FieldView(field));
}

// Parts out of range become 0 instead of failing: "256099" reads as 0. "191504.99" gives 19*3600 +
// 15*60 + 4 + 1 = 69305.
int32_t NmeaSentence::SecondOfDay(std::string_view timeText) {
  if (timeText.size() < 6) return -1;
  int hour = TwoDigitValue(timeText, 0);
  int minute = TwoDigitValue(timeText, 2);
  int second = TwoDigitValue(timeText, 4);
  if (hour < 0 || hour > 23) hour = 0;
  if (minute < 0 || minute > 59) minute = 0;
  if (second < 0 || second > 59) second = 0;
  // Cut off, 191504.99 would be stamped a second before the fix it belongs to
  // and share its second with the fix of 191504.00.
  const bool roundUp =
      timeText.size() > 7 && timeText[6] == '.' && timeText[7] >= '5' && timeText[7] <= '9';
  return hour * 3600 + minute * 60 + second + (roundUp ? 1 : 0);
}

bool NmeaSentence::GetTime(int timeField, int dateField, FixTime& outTime,
                           std::string& outText) const {
  const std::string_view timeText = FieldView(timeField);
  // The text is filled before the length check, so even a failed read reports the field's text.
  outText.assign(timeText);
  const int32_t secondOfDay = SecondOfDay(timeText);
  if (secondOfDay < 0) return false;
  int year = FixTime::kSentinelYear;
  int month = 1;
  int day = 1;
  // A dateField of 0 means no date; a date field of any length other than 6 also leaves the
  // sentinel year.
  if (dateField != 0) {
    const std::string_view date = FieldView(dateField);
    if (date.size() == 6) {
      day = TwoDigitValue(date, 0);
      month = TwoDigitValue(date, 2);
      // Two-digit years are taken as 20yy: "150923" gives 2023-09-15.
      year = 2000 + TwoDigitValue(date, 4);
    }
  }
  // Month and day are each clamped to their own range only and are not checked against each other.
  if (month < 1 || month > 12) month = 1;
  if (day < 1 || day > 31) day = 1;
  if (year == FixTime::kSentinelYear) {
    // A time of day stays one: rounded past midnight it is 00:00:00, and the
    // date that comes with it in another sentence is already the next day's.
    outTime = FixTime::TimeOfDay(0, 0, secondOfDay % 86400);
  } else {
    // 24:00:00 rolls over into the next day, month and year.
    outTime = FixTime::FromFields(year, month, day, secondOfDay / 3600, secondOfDay / 60 % 60,
                                  secondOfDay % 60);
  }
  return true;
}

int NmeaSentence::GetDataFieldCount() const {
  // The cached count and the scan both count the commas before the first star.
  return index_.indexed ? index_.dataFieldCount : ScanDataFieldCount();
}

int NmeaSentence::ScanDataFieldCount() const {
  const size_t size = text_.size();
  if (size < 2) return 0;
  int commas = 0;
  for (size_t i = 1; i < size && text_[i] != '*'; ++i) commas += text_[i] == ',';
  return commas;
}

int NmeaSentence::GetChecksumFieldNumber() const {
  return index_.indexed ? index_.checksumFieldNumber : ScanChecksumFieldNumber();
}

int NmeaSentence::ScanChecksumFieldNumber() const {
  const size_t size = text_.size();
  if (size < 2) return -1;
  int commas = 0;
  for (size_t i = 1; i < size; ++i) {
    if (text_[i] == '*') return commas + 1;
    commas += text_[i] == ',';
  }
  return -1;
}

uint8_t NmeaSentence::ComputeChecksum() const {
  return index_.indexed ? index_.checksum : ScanChecksum();
}

// XOR of the bytes between "$" and the first star or line break, commas included: the same span
// that IndexOf sums.
uint8_t NmeaSentence::ScanChecksum() const {
  const size_t size = text_.size();
  uint8_t checksum = 0;
  for (size_t i = 1; i < size; ++i) {
    const char c = text_[i];
    if (c == '*' || c == '\r' || c == '\n') break;
    checksum ^= static_cast<uint8_t>(c);
  }
  return checksum;
}

bool NmeaSentence::ScanLineEndBeforeStar() const {
  for (size_t i = 1; i < text_.size() && text_[i] != '*'; ++i) {
    if (text_[i] == '\r' || text_[i] == '\n') return true;
  }
  return false;
}

NmeaBoolean NmeaSentence::IsChecksumBad() const {
  // An indexed sentence answers from the verdict IndexOf stored; the lines below apply the same
  // checks, in the same order, to a scanned sentence.
  if (index_.indexed) return index_.checksumBad;
  const int checksumField = GetChecksumFieldNumber();
  if (checksumField == -1) return NmeaBoolean::kUnset;
  const std::string_view digits = FieldView(checksumField);
  if (digits.empty()) return NmeaBoolean::kUnset;
  // Noise can put a line break anywhere; the sum would then cover only the bytes before it.
  if (index_.indexed ? index_.lineEndBeforeStar : ScanLineEndBeforeStar())
    return NmeaBoolean::kTrue;
  // A NUL adds nothing to the sum but ends a field, so the fields read would
  // not be the ones summed. The index is never built over a NUL.
  if (!index_.indexed && text_.find('\0') < text_.find('*')) return NmeaBoolean::kTrue;
  // The digits are read as hex and compared with the XOR of the summed span: digits "4B" against a
  // sum of 0x4B give kFalse.
  return ParseHexUnsigned(digits) == ComputeChecksum() ? NmeaBoolean::kFalse : NmeaBoolean::kTrue;
}

void NmeaSentence::Finish() {
  // The sum covers only what was written before the tail, and a sum of 0x4B appends "*4B\r\n".
  const uint8_t checksum = ComputeChecksum();
  // Reads after Finish scan the text.
  index_.indexed = false;
  const char tail[] = {'*', kHexDigits[checksum >> 4], kHexDigits[checksum & 0xF], '\r', '\n'};
  text_.append(tail, sizeof tail);
}

void NmeaSentence::AppendLetter(int32_t code, const char* letters) {
  StartField();
  // Codes outside 1 to 127, or not in the list, leave the field empty; the range check also keeps
  // the char cast in range and keeps strchr from matching the terminator.
  if (code > 0 && code < 128 && std::strchr(letters, code) != nullptr) {
    text_.push_back(static_cast<char>(code));
  }
}

void NmeaSentence::Append(ModeIndicator value) {
  AppendLetter(static_cast<int32_t>(value), kModeLetters);
}

void NmeaSentence::Append(TransducerType value) {
  AppendLetter(static_cast<int32_t>(value), kTransducerLetters);
}

void NmeaSentence::Append(CommunicationsMode value) {
  AppendLetter(static_cast<int32_t>(value), kCommunicationsLetters);
}

void NmeaSentence::Append(NorthSouth value) {
  StartField();
  if (value == NorthSouth::kNorth) text_.push_back('N');
  if (value == NorthSouth::kSouth) text_.push_back('S');
}

void NmeaSentence::Append(EastWest value) {
  StartField();
  if (value == EastWest::kEast) text_.push_back('E');
  if (value == EastWest::kWest) text_.push_back('W');
}

void NmeaSentence::Append(NmeaBoolean value) {
  StartField();
  if (value == NmeaBoolean::kTrue) text_.push_back('A');
  if (value == NmeaBoolean::kFalse) text_.push_back('V');
}

void NmeaSentence::Append(const FixTime& value) {
  StartField();
  value.AppendFormatted(text_, "%H%M%S");
}

void NmeaSentence::Append(const LatLong& value) {
  value.AppendTo(text_);
}

void NmeaSentence::Append(int32_t value) {
  StartField();
  // Zero and an absent value both come out as an empty field, and GetInteger reads either one back
  // as 0.
  if (value != 0) AppendInteger(text_, value);
}

void NmeaSentence::Append(uint32_t value) {
  StartField();
  if (value != 0) AppendInteger(text_, value);
}

void NmeaSentence::Append(double value) {
  StartField();
  // Only a value equal to 0.0 is left empty, and -0.0 compares equal, so it is left empty too.
  if (value != 0.0) AppendFixed(text_, value, 1);
}

void NmeaSentence::Append(std::string_view text) {
  StartField();
  // The text goes in as it is, so a comma or star inside it splits it into more fields on reading.
  text_.append(text);
}

}  // namespace orv
