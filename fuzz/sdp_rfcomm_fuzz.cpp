// The service discovery response parser over any bytes. Invariants: every
// RFCOMM channel found is 1..30 and found once; cutting the response short
// keeps a leading part of the channels (the ones of the elements that are
// still whole); every data element read lies inside what it was read from,
// and the members of a list that reads to its end fill it exactly.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "comm/sdp_data_element.h"
#include "comm/sdp_rfcomm_channels.h"
#include "fuzz_support.h"

// orv_comm is not among the libraries the harnesses link (it brings BlueZ
// along); the parser's two sources have no other dependency.
#include "comm/sdp_data_element.cpp"
#include "comm/sdp_rfcomm_channels.cpp"

namespace {

using namespace orv;
using Bytes = std::span<const uint8_t>;

using orv::fuzz::Check;

bool Within(Bytes inner, Bytes outer) {
  return inner.data() >= outer.data() && inner.data() + inner.size() <= outer.data() + outer.size();
}

// Every element of the buffer and, depth first, of the lists in it; an
// explicit stack because nesting is as deep as the input makes it.
void WalkElements(Bytes bytes) {
  std::vector<Bytes> pending{bytes};
  while (!pending.empty()) {
    const Bytes level = pending.back();
    pending.pop_back();
    SdpElementCursor cursor(level);
    size_t filled = 0;
    while (std::optional<SdpDataElement> element = cursor.Next()) {
      Check(Within(element->value, level), "an element outside its buffer");
      Check(element->value.data() >= level.data() + filled, "elements overlap");
      filled = static_cast<size_t>(element->value.data() + element->value.size() - level.data());
      if (const std::optional<uint64_t> number = element->Unsigned()) {
        Check(element->value.size() <= 8, "an unsigned of more than 8 bytes");
        Check(element->value.size() == 8 || *number >> (8 * element->value.size()) == 0,
              "an unsigned wider than its bytes");
      }
      if (element->ShortUuid()) {
        const size_t length = element->value.size();
        Check(length == 2 || length == 4 || length == 16, "a UUID of an odd size");
      }
      if (element->IsList()) pending.push_back(element->value);
    }
    if (!cursor.Malformed()) Check(filled == level.size(), "a list not filled by its members");
  }
}

bool IsLeadingPart(const std::vector<uint8_t>& part, const std::vector<uint8_t>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes response(data, size);
  WalkElements(response);

  const std::vector<uint8_t> channels = RfcommChannelsFromSdpResponse(response);
  for (size_t i = 0; i < channels.size(); ++i) {
    Check(channels[i] >= 1 && channels[i] <= kMaxRfcommChannel, "a channel outside 1..30");
    for (size_t j = 0; j < i; ++j) Check(channels[j] != channels[i], "a channel found twice");
  }

  // Cut where the input's last byte says, and in the middle.
  if (size > 1) {
    for (const size_t cut : {size / 2, static_cast<size_t>(data[size - 1]) % size}) {
      Check(IsLeadingPart(RfcommChannelsFromSdpResponse(response.first(cut)), channels),
            "a cut response found other channels");
    }
  }
  return 0;
}
