#include "nmea/lat_long.h"

#include <cmath>

#include "nmea/nmea_sentence.h"
#include "nmea/number_text.h"

namespace orv {
namespace {

constexpr char kUnknownText[] = "UNKNOWN\xC2\xB0";
constexpr char kDegreeSign[] = "\xC2\xB0";

int ClampToInt(double value) {
  if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(value);
}

int32_t HemisphereOfLetter(char letter, char positive, char negative) {
  if (letter == positive) return 1;
  if (letter == negative) return 2;
  return 0;
}

// The largest raw ddmm.mmmm value of each part: 90 and 180 degrees.
constexpr double kLatitudeRawLimit = 9000.0;
constexpr double kLongitudeRawLimit = 18000.0;

// A raw value a position can be: finite, whole degrees within the part's
// range, minutes below 60 and no more than the limit as a whole.
bool IsPossibleRaw(double raw, bool isLatitude) {
  if (!std::isfinite(raw) || raw < 0.0) return false;
  if (raw > (isLatitude ? kLatitudeRawLimit : kLongitudeRawLimit)) return false;
  return raw - 100.0 * std::trunc(raw / 100.0) < 60.0;
}

// The number of a position field: plain decimal digits with at most one
// point. Anything else ("inf", "nan", "1e3", a sign) is no position.
double RawOfField(std::string_view field) {
  bool digit = false;
  bool point = false;
  for (const char c : field) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return LatLong::kNotSet;
    }
  }
  return digit ? ParseDouble(field) : LatLong::kNotSet;
}

// Writes raw as "%0N.4f", with minutes that round up to 60 carried into the
// degrees, so that the text reads back as a position.
void AppendRaw(std::string& out, double raw, int width) {
  std::string text;
  AppendFixed(text, raw, 4, width, true);
  const size_t point = text.find('.');
  if (point != std::string::npos && point >= 2 && text.compare(point - 2, 2, "60") == 0) {
    const double carried = LatLong::CarryRoundedMinutes(ParseDouble(text));
    text.clear();
    AppendFixed(text, carried, 4, width, true);
  }
  out += text;
}

void AppendPartText(std::string& out, int wholeDegrees, double minutes, int degreeWidth) {
  AppendInteger(out, wholeDegrees, degreeWidth, true);
  out.append(kDegreeSign);
  AppendFixed(out, minutes, 4, 7, true);
  out.push_back('\'');
}

}  // namespace

void LatLong::Part::Set(double rawValue, int32_t hemisphereCode, bool isLatitude) {
  if (!IsPossibleRaw(rawValue, isLatitude)) {
    // Not a position: unset, as an unreadable field would leave it.
    raw = kNotSet;
    hemisphere = 0;
    return;
  }
  raw = rawValue;
  hemisphere = hemisphereCode;
  if (hemisphereCode == 0) return;
  const double decimal = WholeDegreesOfRaw() + (raw - 100.0 * WholeDegreesOfRaw()) / 60.0;
  const bool positive = hemisphereCode == 1;
  degrees = positive ? decimal : -decimal;
  if (isLatitude) {
    fromReference = positive ? 90.0 - decimal : 90.0 + decimal;
  } else {
    fromReference = positive ? 180.0 + decimal : 180.0 - decimal;
  }
}

double LatLong::Part::WholeDegreesOfRaw() const {
  // The raw value truncated to an integer, then divided by 100 in integer
  // arithmetic; done in double so that huge or odd input cannot overflow.
  return std::trunc(std::trunc(raw) / 100.0);
}

int LatLong::Part::WholeDegrees() const {
  const double decimal = WholeDegreesOfRaw() + (raw - 100.0 * WholeDegreesOfRaw()) / 60.0;
  return ClampToInt(std::floor(std::fabs(decimal)));
}

double LatLong::Part::Minutes() const {
  return raw - 100.0 * WholeDegreesOfRaw();
}

double LatLong::Part::Seconds() const {
  const double minutes = Minutes();
  return (minutes - std::floor(minutes)) * 60.0;
}

bool LatLong::Part::operator==(const Part& other) const {
  return hemisphere == other.hemisphere && std::fabs(raw - other.raw) < 0.0001;
}

bool LatLong::Decode(const NmeaSentence& sentence, int firstField) {
  const std::string_view latitudeLetter = sentence.FieldView(firstField + 1);
  latitude_.Set(RawOfField(sentence.FieldView(firstField)),
                HemisphereOfLetter(latitudeLetter.empty() ? '\0' : latitudeLetter[0], 'N', 'S'),
                true);
  const std::string_view longitudeLetter = sentence.FieldView(firstField + 3);
  longitude_.Set(RawOfField(sentence.FieldView(firstField + 2)),
                 HemisphereOfLetter(longitudeLetter.empty() ? '\0' : longitudeLetter[0], 'E', 'W'),
                 false);
  return IsValid();
}

double LatLong::CarryRoundedMinutes(double roundedRaw) {
  const double degrees = std::trunc(roundedRaw / 100.0);
  return roundedRaw - 100.0 * degrees >= 60.0 ? 100.0 * (degrees + 1.0) : roundedRaw;
}

void LatLong::SetLatitude(double raw, NorthSouth hemisphere) {
  latitude_.Set(raw, static_cast<int32_t>(hemisphere), true);
}

void LatLong::SetLongitude(double raw, EastWest hemisphere) {
  longitude_.Set(raw, static_cast<int32_t>(hemisphere), false);
}

void LatLong::SetDegrees(double latitude, double longitude) {
  auto toRaw = [](double degrees) {
    const double magnitude = std::fabs(degrees);
    const double whole = std::floor(magnitude);
    // Just below a whole degree the sum rounds to 60 minutes: the next degree.
    return CarryRoundedMinutes(whole * 100.0 + (magnitude - whole) * 60.0);
  };
  latitude_.Set(toRaw(latitude), latitude < 0 ? 2 : 1, true);
  longitude_.Set(toRaw(longitude), longitude < 0 ? 2 : 1, false);
  // Keep the caller's degrees exactly rather than the round trip through minutes.
  if (latitude_.IsValid()) latitude_.degrees = latitude;
  if (longitude_.IsValid()) longitude_.degrees = longitude;
}

void LatLong::AppendTo(std::string& out) const {
  out.push_back(',');
  if (latitude_.raw != kNotSet) AppendRaw(out, latitude_.raw, 9);
  out.push_back(',');
  if (latitude_.hemisphere == 1) out.push_back('N');
  if (latitude_.hemisphere == 2) out.push_back('S');
  out.push_back(',');
  if (longitude_.raw != kNotSet) AppendRaw(out, longitude_.raw, 10);
  out.push_back(',');
  if (longitude_.hemisphere == 1) out.push_back('E');
  if (longitude_.hemisphere == 2) out.push_back('W');
}

std::string LatLong::LatitudeText() const {
  if (!latitude_.IsValid()) return kUnknownText;
  std::string text = latitude_.hemisphere == 1 ? "N " : "S ";
  AppendPartText(text, latitude_.WholeDegrees(), latitude_.Minutes(), 2);
  return text;
}

std::string LatLong::LongitudeText() const {
  if (!longitude_.IsValid()) return kUnknownText;
  std::string text = longitude_.hemisphere == 1 ? "E " : "W ";
  AppendPartText(text, longitude_.WholeDegrees(), longitude_.Minutes(), 3);
  return text;
}

std::string LatLong::PlainEnglish() const {
  std::string text = "Latitude ";
  AppendInteger(text, latitude_.WholeDegrees());
  text.push_back(' ');
  AppendFixed(text, latitude_.Minutes(), 5, 8);
  text.append(latitude_.hemisphere == 1 ? " North, " : " South, ");
  text.append("Longitude ");
  AppendInteger(text, longitude_.WholeDegrees());
  text.push_back(' ');
  AppendFixed(text, longitude_.Minutes(), 5, 8);
  text.append(longitude_.hemisphere == 1 ? " East" : " West");
  return text;
}

bool operator==(const LatLong& a, const LatLong& b) {
  return a.latitude_ == b.latitude_ && a.longitude_ == b.longitude_;
}

}  // namespace orv
