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
//
// A record that gives way to a newer copy of itself during a merge leaves a
// retired slot behind instead of moving every later record down one: an
// import that meets all its stored points again would otherwise cost the
// whole list per point. The slots are compacted, in one pass that keeps the
// order, by the next access by index, which sees exactly the list that
// erasing at once would have left. The merge itself works on slots
// (FindSlot, InSlot, GiveWay), which never compact; an index equals its
// slot while nothing is retired.
template <typename Record>
class NamedRecordList {
 public:
  // targetKind: the kind of ActiveTarget that points into this list;
  // lastUsedSetting: the value that persists LastUsed().
  NamedRecordList(TargetKind targetKind, std::string_view lastUsedSetting);
  // The entries beside the slots point into this list's own name index.
  NamedRecordList(const NamedRecordList&) = delete;
  NamedRecordList& operator=(const NamedRecordList&) = delete;

  size_t Size() const { return records_.size() - retired_; }
  bool Has(int index) const;
  std::optional<Record> At(int index) const;
  // Only for an index that Has() accepts. A name changes through Rename
  // alone, or the name index goes stale.
  const Record& operator[](int index) const;
  Record& operator[](int index);
  const std::vector<Record>& Records() const;
  // For edits of every record in place; names stay as they are.
  typename std::vector<Record>::iterator begin();
  typename std::vector<Record>::iterator end();

  // Index of the name, or -1. Hashed: no scan of the array.
  int Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return names_.contains(name); }
  // The entry a command was started on, found again after a question.
  int Resolve(int index, std::string_view name) const;

  // The name must be free; returns the new entry's slot (its index is Size() - 1).
  int Append(Record record);
  // An index up to Size() and a free name: later entries, and the positions
  // kept into them, move up one.
  void Insert(int index, Record record, ActiveTarget& target);
  // Guidance to the entry stops; later positions move down one. The last
  // used entry is written to `persistTo` when it moves (null: not persisted).
  void Erase(int index, ActiveTarget& target, SettingsStore* persistTo);

  // --- Merging: by slot, without compacting.
  // Slot of the name, or -1.
  int FindSlot(std::string_view name) const;
  // Only for a slot that FindSlot or Append gave since the last compaction.
  const Record& InSlot(int slot) const { return records_[static_cast<size_t>(slot)]; }
  Record& InSlot(int slot) { return records_[static_cast<size_t>(slot)]; }
  // The stored record gives way to `record`, a newer one of its name, which
  // goes to the end: a target at or after it would now name another record.
  // The stored one's slot is retired and the last used entry and the cursor
  // leave it. Returns the new record's slot.
  int GiveWay(int slot, Record record, ActiveTarget& target);
  void SetLastUsedSlot(int slot) { lastUsed_ = slot; }
  // The index the record in `slot` has.
  int IndexOfSlot(int slot) const;
  // Drops a target into this list at or after `index`.
  void DropTargetFrom(int index, ActiveTarget& target) const;
  void Rename(int index, std::string_view newName);
  void Clear();

  int LastUsed() const;
  // A negative index clears it; with `persistTo` the value is also written
  // there, so that the next run starts on the same entry.
  void SetLastUsed(int index, SettingsStore* persistTo);
  // The persisted index, where present and in range.
  void RestoreLastUsed(SettingsStore& settings);

  // The sentence generator's cursor; an index outside the list clears it.
  int Current() const;
  void SetCurrent(int index);

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  // Each name from `first` on points at its record's slot again.
  void RenumberFrom(size_t first) const;
  bool IsRetired(size_t slot) const { return slot < retiredSlots_.size() && retiredSlots_[slot]; }
  // Removes the entry and moves the last used entry and the cursor with it.
  void EraseRecord(int index, SettingsStore* persistTo);
  // Drops the retired slots; every index held here moves with its record.
  // Const because a read by index compacts first: the database's mutex
  // guards reads and edits alike.
  void Compact() const;

  const TargetKind targetKind_;
  const std::string_view lastUsedSetting_;
  // Compacted by const reads, hence mutable; the slots below hold the same
  // entries as indices once compacted.
  mutable std::vector<Record> records_;
  using NameEntry = std::pair<const std::string, int>;
  mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> names_;
  // Beside each slot, its record's entry in `names_` (entries keep their
  // address when the table grows): moving records renumbers their names
  // without hashing one.
  mutable std::vector<NameEntry*> entries_;
  // The slot after the one a name was last found in: an import that meets
  // its stored points again asks for them in list order, and each is then
  // found without a lookup in a table too large for the caches.
  mutable size_t predicted_ = 0;
  mutable int lastUsed_ = -1;  // a slot
  mutable int current_ = -1;   // a slot
  // Which slots are retired (sized on the first retirement), how many, and
  // the lowest: below it, slot and index agree.
  mutable std::vector<bool> retiredSlots_;
  mutable size_t retired_ = 0;
  mutable size_t firstRetired_ = kNoneRetired;
  static constexpr size_t kNoneRetired = static_cast<size_t>(-1);
};

}  // namespace orv
