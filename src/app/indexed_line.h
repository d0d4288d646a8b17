#pragma once

#include <string_view>

#include "nmea/nmea_sentence.h"

namespace orv {

// A line of a track file and its NmeaSentence::IndexOf, made beforehand.
struct IndexedLine {
  std::string_view text;
  const NmeaSentence::Index* index = nullptr;
};

}  // namespace orv
