#include "exchange/imported_names.h"

#include "nav/item_name.h"
#include "nav/utf8_text.h"

namespace orv {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The file's name with what no sentence field can hold replaced, not cut.
std::string WholeName(std::string_view name) {
  std::string whole(name);
  for (char& c : whole) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ',' || c == '*') {
      c = ';';
    } else if (byte < 0x20 || byte == 0x7F) {
      c = ' ';
    }
  }
  return std::string(TrimBlanks(whole));
}

std::string Cut(std::string_view whole, size_t maxBytes) {
  return std::string(TrimBlanks(whole.substr(0, PrefixLength(whole, whole.size(), maxBytes))));
}

}  // namespace

std::string FitImportedName(std::string_view name) {
  return Cut(WholeName(name), kMaxItemNameBytes);
}

ImportedNames::ImportedNames(const std::vector<std::string_view>& fileNames) {
  // A name of at most kMaxItemNameBytes (blanks trimmed already) needs no cut.
  for (const std::string_view name : fileNames) {
    std::string whole = WholeName(name);
    if (whole.empty()) ++unnamed_;
    if (whole.size() > kMaxItemNameBytes) owners_.try_emplace(Cut(whole, kMaxItemNameBytes), whole);
  }
  if (owners_.empty()) return;
  for (const std::string_view name : fileNames) {
    std::string whole = WholeName(name);
    if (whole.size() > kMaxItemNameBytes) {
      taken_.insert(Cut(whole, kMaxItemNameBytes));
      continue;
    }
    if (const auto owner = owners_.find(whole); owner != owners_.end()) owner->second.clear();
    taken_.insert(std::move(whole));
  }
}

ImportedName ImportedNames::NameFor(std::string_view fileName) {
  std::string whole = WholeName(fileName);
  if (whole.size() <= kMaxItemNameBytes) return {std::move(whole), {}};
  std::string cut = Cut(whole, kMaxItemNameBytes);
  const auto owner = owners_.find(cut);
  if (owner == owners_.end() || owner->second == whole) return {std::move(cut), {}};
  auto [numbered, added] = numbered_.try_emplace(whole);
  if (added) {
    // Each cut text counts on from its last number: a file of thousands of
    // names alike in their first 40 bytes costs no search from 2 for each.
    size_t& number = lastNumbers_.try_emplace(std::move(cut), 1).first->second;
    for (;;) {
      const std::string suffix = "~" + std::to_string(++number);
      std::string name = Cut(whole, kMaxItemNameBytes - suffix.size()) + suffix;
      if (taken_.insert(name).second) {
        numbered->second = std::move(name);
        break;
      }
    }
  }
  return {numbered->second, std::move(whole)};
}

}  // namespace orv
