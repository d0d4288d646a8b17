#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orv {

// A name from a file as the navigation database can keep it: "," and "*"
// become ";", control characters blanks, blanks around it go and it is cut
// to kMaxItemNameBytes without splitting a character. Empty when nothing is
// left.
std::string FitImportedName(std::string_view name);

// What a rename leaves to say: "<file's name>" was stored as "<stored>".
inline constexpr std::string_view kNameKeptShortText =
    "\"%1\" was stored as \"%2\": names are kept to 40 bytes.";
inline constexpr std::string_view kNameKeptShortCaption = "Warning";

// The name one import gives an item of one kind (waypoints, or routes).
struct ImportedName {
  std::string name;      // to store it under; empty when the file's name leaves nothing
  std::string original;  // the file's whole name when `name` had to differ from its cut, else empty
};

// The names of one kind that one import stores. Cut to kMaxItemNameBytes,
// two different names of the file could come out the same, and the second
// would then replace the first or be dropped as a name taken. The first of
// them keeps the cut name, unless the file spells that text out whole as a
// name needing no cut; any other is cut further, never inside a character,
// and numbered ("...~2", "...~3") within the same bytes, past every name of
// the file. The same file gives the same names on every import, so that
// importing it again meets the waypoints it stored. A name the file gives
// again (a route point naming a waypoint of the file) gets the same name.
class ImportedNames {
 public:
  ImportedNames() = default;
  // Every name of the file, in the order NameFor will see them.
  explicit ImportedNames(const std::vector<std::string_view>& fileNames);

  ImportedName NameFor(std::string_view fileName);
  // How many of the names leave nothing, so that the item is named otherwise.
  size_t Unnamed() const { return unnamed_; }

 private:
  size_t unnamed_ = 0;
  // Cut text -> the cut name that keeps it, or empty when the file spells
  // the text out whole. Only names that need the cut are kept, so that a
  // file of short names costs nothing more.
  std::unordered_map<std::string, std::string> owners_;
  // With any cut name: every name the file's names are stored under, and
  // the numbered ones given so far, by the whole name.
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, std::string> numbered_;
  // Cut text -> the last number given to a name cut to it.
  std::unordered_map<std::string, size_t> lastNumbers_;
};

}  // namespace orv
