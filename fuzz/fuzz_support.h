#pragma once

#include <cstdio>
#include <cstdlib>

namespace orv::fuzz {

// A property the harness checks beyond "no crash": a broken one aborts, so
// that libFuzzer keeps the input as a finding.
inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace orv::fuzz
