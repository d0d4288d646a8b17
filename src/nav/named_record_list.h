#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nav/active_target.h"

namespace orv {

class SettingsStore;

// One kind of record of the navigation database (Waypoint or Route): the
// records in list order, a hashed index of their names, and the positions
// the program keeps into the list: the last used entry, the sentence
// generator's cursor and the guidance target while it points here. Every
// edit keeps those positions on their records, so that the rules exist once
// for both kinds. Not locked: the database guards it with its own mutex.
template <typename Record>
class NamedRecordList {
 public:
  // targetKind: the kind of ActiveTarget that points into this list;
  // lastUsedSetting: the value that persists LastUsed().
  NamedRecordList(TargetKind targetKind, std::string_view lastUsedSetting);

  size_t Size() const { return records_.size(); }
  bool Has(int index) const;
  std::optional<Record> At(int index) const;
  // Only for an index that Has() accepts. A name changes through Rename
  // alone, or the name index goes stale.
  const Record& operator[](int index) const { return records_[static_cast<size_t>(index)]; }
  Record& operator[](int index) { return records_[static_cast<size_t>(index)]; }
  const std::vector<Record>& Records() const { return records_; }
  // For edits of every record in place; names stay as they are.
  typename std::vector<Record>::iterator begin() { return records_.begin(); }
  typename std::vector<Record>::iterator end() { return records_.end(); }

  // Index of the name, or -1. Hashed: no scan of the array.
  int Find(std::string_view name) const;
  // The entry a command was started on, found again after a question.
  int Resolve(int index, std::string_view name) const;

  // The name must be free; returns the new entry's index.
  int Append(Record record);
  // An index up to Size() and a free name: later entries, and the positions
  // kept into them, move up one.
  void Insert(int index, Record record, ActiveTarget& target);
  // Guidance to the entry stops; later positions move down one. The last
  // used entry is written to `persistTo` when it moves (null: not persisted).
  void Erase(int index, ActiveTarget& target, SettingsStore* persistTo);
  // The stored record gives way to a newer one of its name, which goes to
  // the end: a target at or after it would now name another record.
  void EraseGivingWay(int index, ActiveTarget& target);
  // Drops a target into this list at or after `index`.
  void DropTargetFrom(int index, ActiveTarget& target) const;
  void Rename(int index, std::string_view newName);
  void Clear();

  int LastUsed() const { return lastUsed_; }
  // A negative index clears it; with `persistTo` the value is also written
  // there, so that the next run starts on the same entry.
  void SetLastUsed(int index, SettingsStore* persistTo);
  // The persisted index, where present and in range.
  void RestoreLastUsed(SettingsStore& settings);

  // The sentence generator's cursor; an index outside the list clears it.
  int Current() const { return current_; }
  void SetCurrent(int index);

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  void IndexNamesFrom(size_t first);
  // Removes the entry and moves the last used entry and the cursor with it.
  void EraseRecord(int index, SettingsStore* persistTo);

  const TargetKind targetKind_;
  const std::string_view lastUsedSetting_;
  std::vector<Record> records_;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> names_;
  int lastUsed_ = -1;
  int current_ = -1;
};

}  // namespace orv
