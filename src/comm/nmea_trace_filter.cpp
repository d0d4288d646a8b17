#include "comm/nmea_trace_filter.h"

namespace orv {
namespace {

// The address field of a sentence without its "$" and checksum: "GPGSV" of "$GPGSV,3,1,...".
std::string_view AddressOf(std::string_view line) {
  if (!line.empty() && (line.front() == '$' || line.front() == '!')) line.remove_prefix(1);
  return line.substr(0, line.find_first_of(",*"));
}

// The n-th comma-separated field after the address (1-based), up to the checksum.
std::string_view FieldOf(std::string_view line, int n) {
  line = line.substr(0, line.find('*'));
  for (int i = 0; i < n; ++i) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return {};
    line.remove_prefix(comma + 1);
  }
  return line.substr(0, line.find(','));
}

bool IsGsv(std::string_view address) {
  return address.size() >= 3 && address.substr(address.size() - 3) == "GSV";
}

std::string KindOf(std::string_view line) {
  const std::string_view address = AddressOf(line);
  std::string kind(address);
  // The parts of a satellite set share the address but are sentences of their own.
  if (IsGsv(address)) (kind += '#') += FieldOf(line, 2);
  return kind;
}

}  // namespace

std::string NmeaTraceFilter::NewSentences(std::string_view trace) {
  std::string bytes;
  while (!trace.empty()) {
    const size_t end = trace.find('\n');
    std::string_view line = trace.substr(0, end);
    trace.remove_prefix(end == std::string_view::npos ? trace.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string kind = KindOf(line);
    const auto last = lastOfKind_.find(kind);
    if (last != lastOfKind_.end() && last->second == line) continue;
    if (IsGsv(AddressOf(line)) && FieldOf(line, 2) == "1") {
      // A new set begins: its later parts are new even where they repeat the old set's.
      const std::string prefix = std::string(AddressOf(line)) + '#';
      for (auto it = lastOfKind_.lower_bound(prefix);
           it != lastOfKind_.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
        it = lastOfKind_.erase(it);
      }
    }
    lastOfKind_[kind] = std::string(line);
    bytes.append(line).append("\r\n");
  }
  return bytes;
}

}  // namespace orv
