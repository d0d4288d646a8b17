#include "exchange/kml_coordinates.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "exchange/gpx_reader.h"
#include "exchange/message_parts.h"
#include "exchange/text_encoding.h"

namespace orv {
namespace {

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

std::u16string_view TrimWhiteSpace(std::u16string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A plain "[-]digits[.digits]" of up to 15 significant digits at the start
// of `text`, up to `end`: the mantissa and the power of ten are exact
// doubles, so their quotient is the correctly rounded value, the one
// from_chars gives. Anything else is left to ReadDecimal.
std::optional<double> PlainDecimalPrefix(std::u16string_view text, size_t& end) {
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == u'-';
  if (negative) ++i;
  uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - u'0');
      ++digits;
      if (point) ++fractionDigits;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || digits > 15) return std::nullopt;
  end = i;
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  return negative ? -value : value;
}

// The same for the whole of `field`.
std::optional<double> PlainDecimal(std::u16string_view field) {
  size_t end = 0;
  std::optional<double> value = PlainDecimalPrefix(field, end);
  if (end != field.size()) return std::nullopt;
  return value;
}

// Whether `field` is "[+|-]digits[.digits][(e|E)[+|-]digits]" (at least one
// digit before the exponent, on either side of the point), and nothing else.
bool IsDecimalNumber(std::u16string_view field) {
  size_t i = 0;
  if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) ++i;
  size_t digits = 0;
  for (; i < field.size() && IsDigit(field[i]); ++i) ++digits;
  if (i < field.size() && field[i] == u'.') {
    for (++i; i < field.size() && IsDigit(field[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < field.size() && (field[i] == u'e' || field[i] == u'E')) {
    ++i;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) ++i;
    size_t exponentDigits = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == field.size();
}

enum class NumberRead { kOk, kNotNumber, kOutOfRange };

// A decimal number and white space around it, read in the C number format
// whatever the process locale is.
NumberRead ReadDecimal(std::u16string_view field, double& value) {
  field = TrimWhiteSpace(field);
  if (const std::optional<double> plain = PlainDecimal(field)) {
    value = *plain;
    return NumberRead::kOk;
  }
  if (!IsDecimalNumber(field)) return NumberRead::kNotNumber;
  // from_chars takes no plus sign; only ASCII is left in the field.
  if (field.front() == u'+') field.remove_prefix(1);
  const std::string ascii(field.begin(), field.end());
  const auto result =
      std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
  // Valid text whose value no double holds: far too large, or too small.
  if (result.ec != std::errc() || !std::isfinite(value)) return NumberRead::kOutOfRange;
  return NumberRead::kOk;
}

struct Axis {
  std::string_view owner;
  std::string_view name;
  double limit;
  std::string_view low;
  std::string_view high;
};
constexpr Axis kLongitude{"coordinates", "longitude", 180.0, "-180", "180"};
constexpr Axis kLatitude{"coordinates", "latitude", 90.0, "-90", "90"};
constexpr Axis kTrackLongitude{"gx:coord", "longitude", 180.0, "-180", "180"};
constexpr Axis kTrackLatitude{"gx:coord", "latitude", 90.0, "-90", "90"};

// One number of a tuple; false, with the reason in `problem` when given,
// when it cannot be used.
bool ReadAxis(std::u16string_view field, const Axis& axis, double& value, std::string* problem) {
  const NumberRead read = ReadDecimal(field, value);
  if (read == NumberRead::kOk && std::fabs(value) <= axis.limit) return true;
  if (problem != nullptr) {
    const std::string shown = Shown(TrimWhiteSpace(field));
    *problem =
        read == NumberRead::kNotNumber
            ? GpxMessage(kGpxNotNumberText, {axis.owner, axis.name, shown})
            : GpxMessage(kGpxOutOfRangeText, {axis.owner, axis.name, shown, axis.low, axis.high});
  }
  return false;
}

// The first field of `text` up to white space, and the rest after it.
std::u16string_view TakeField(std::u16string_view& text) {
  text = TrimWhiteSpace(text);
  size_t end = 0;
  while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
  const std::u16string_view field = text.substr(0, end);
  text = TrimWhiteSpace(text.substr(end));
  return field;
}

bool IsListBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

LatLong KmlCoordinate::Position() const {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  return position;
}

std::optional<KmlCoordinate> ParseCoordinateDegrees(std::u16string_view tuple,
                                                    std::string* problem) {
  // The form nearly every tuple of a long line has, read in one pass.
  size_t longitudeEnd = 0;
  if (const std::optional<double> longitude = PlainDecimalPrefix(tuple, longitudeEnd);
      longitude && longitudeEnd < tuple.size() && tuple[longitudeEnd] == u',') {
    const std::u16string_view rest = tuple.substr(longitudeEnd + 1);
    size_t latitudeEnd = 0;
    if (const std::optional<double> latitude = PlainDecimalPrefix(rest, latitudeEnd);
        latitude && (latitudeEnd == rest.size() || rest[latitudeEnd] == u',') &&
        std::fabs(*latitude) <= kLatitude.limit && std::fabs(*longitude) <= kLongitude.limit) {
      return KmlCoordinate{*latitude, *longitude};
    }
  }
  const size_t comma = tuple.find(u',');
  if (comma == std::u16string_view::npos) {
    if (problem != nullptr) *problem = GpxMessage(kKmlNoLatitudeText, {Shown(tuple)});
    return std::nullopt;
  }
  // The latitude ends at the comma before the altitude, if there is one.
  std::u16string_view latitudeField = tuple.substr(comma + 1);
  latitudeField = latitudeField.substr(0, latitudeField.find(u','));
  KmlCoordinate coordinate;
  if (!ReadAxis(tuple.substr(0, comma), kLongitude, coordinate.longitude, problem) ||
      !ReadAxis(latitudeField, kLatitude, coordinate.latitude, problem)) {
    return std::nullopt;
  }
  return coordinate;
}

std::optional<LatLong> ParseCoordinateTuple(std::u16string_view tuple, std::string* problem) {
  const std::optional<KmlCoordinate> coordinate = ParseCoordinateDegrees(tuple, problem);
  if (!coordinate) return std::nullopt;
  return coordinate->Position();
}

std::optional<KmlTrackCoordinate> ParseTrackCoordinate(std::u16string_view text,
                                                       std::string* problem) {
  std::u16string_view rest = text;
  const std::u16string_view longitudeField = TakeField(rest);
  const std::u16string_view latitudeField = TakeField(rest);
  if (latitudeField.empty()) {
    if (problem != nullptr) {
      *problem = GpxMessage(kKmlTrackNoLatitudeText, {Shown(TrimWhiteSpace(text))});
    }
    return std::nullopt;
  }
  KmlTrackCoordinate coordinate;
  if (!ReadAxis(longitudeField, kTrackLongitude, coordinate.longitude, problem) ||
      !ReadAxis(latitudeField, kTrackLatitude, coordinate.latitude, problem)) {
    return std::nullopt;
  }
  // The rest, if anything, is the altitude: a fourth number makes it none.
  if (!rest.empty()) {
    double altitude = 0.0;
    if (ReadDecimal(rest, altitude) != NumberRead::kOk) {
      if (problem != nullptr) {
        *problem = GpxMessage(kGpxNotNumberText, {"gx:coord", "altitude", Shown(rest)});
      }
      return std::nullopt;
    }
    coordinate.altitude = altitude;
  }
  return coordinate;
}

void ParseCoordinateList(std::u16string_view text, std::vector<KmlCoordinate>& out,
                         const CoordinateProblemFn& problem) {
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsListBlank(text[pos])) ++pos;
    const size_t begin = pos;
    // Every separator is a control character or the blank.
    while (pos < text.size() && (text[pos] > u' ' || !IsListBlank(text[pos]))) ++pos;
    if (pos == begin) break;
    const std::u16string_view piece = text.substr(begin, pos - begin);
    // The reason is only put into words when someone asks for it.
    std::string why;
    if (const std::optional<KmlCoordinate> coordinate =
            ParseCoordinateDegrees(piece, problem ? &why : nullptr)) {
      out.push_back(*coordinate);
    } else if (problem) {
      problem(std::move(why));
    }
  }
}

}  // namespace orv
