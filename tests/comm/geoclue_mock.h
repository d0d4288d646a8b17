#pragma once

// The GeoClue stand-in of geoclue_template.py on a private bus; for the tests of the
// desktop's location as a source and of the command line recording from it.

#include <string>

#include "dbusmock_service.h"

namespace orv::test {

inline constexpr const char* kGeoclueTemplate = ORV_SOURCE_DIR "/tests/comm/geoclue_template.py";

class GeoclueMock : public TemplateMock {
 public:
  GeoclueMock(std::string busAddress, std::filesystem::path recordDir)
      : TemplateMock(kGeoclueTemplate, std::move(busAddress), std::move(recordDir)) {}
};

}  // namespace orv::test
