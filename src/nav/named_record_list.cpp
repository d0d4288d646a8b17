#include "nav/named_record_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "nav/navigation_setting_keys.h"
#include "nav/route.h"
#include "nav/waypoint.h"
#include "platform/settings_store.h"

namespace orv {
namespace {

// An index into an array that lost the entry at `removed`: -1 when it was
// that entry, one less when it came after it.
int IndexAfterRemoval(int index, int removed) {
  if (index == removed) return -1;
  return index > removed ? index - 1 : index;
}

}  // namespace

template <typename Record>
NamedRecordList<Record>::NamedRecordList(TargetKind targetKind, std::string_view lastUsedSetting)
    : targetKind_(targetKind), lastUsedSetting_(lastUsedSetting) {}

template <typename Record>
bool NamedRecordList<Record>::Has(int index) const {
  return index >= 0 && static_cast<size_t>(index) < Size();
}

template <typename Record>
std::optional<Record> NamedRecordList<Record>::At(int index) const {
  if (!Has(index)) return std::nullopt;
  return (*this)[index];
}

template <typename Record>
const Record& NamedRecordList<Record>::operator[](int index) const {
  Compact();
  return records_[static_cast<size_t>(index)];
}

template <typename Record>
Record& NamedRecordList<Record>::operator[](int index) {
  Compact();
  return records_[static_cast<size_t>(index)];
}

template <typename Record>
const std::vector<Record>& NamedRecordList<Record>::Records() const {
  Compact();
  return records_;
}

template <typename Record>
typename std::vector<Record>::iterator NamedRecordList<Record>::begin() {
  Compact();
  return records_.begin();
}

template <typename Record>
typename std::vector<Record>::iterator NamedRecordList<Record>::end() {
  Compact();
  return records_.end();
}

template <typename Record>
int NamedRecordList<Record>::Find(std::string_view name) const {
  const int slot = FindSlot(name);
  // Below the first retired slot the slot is the index: a name looked up
  // during a merge costs no compaction.
  if (slot < 0 || static_cast<size_t>(slot) < firstRetired_) return slot;
  Compact();
  return FindSlot(name);
}

template <typename Record>
int NamedRecordList<Record>::FindSlot(std::string_view name) const {
  int slot = -1;
  if (predicted_ < records_.size() && !IsRetired(predicted_) &&
      records_[predicted_].Name() == name) {
    // A live record of the name is the one the index holds: no hashing.
    slot = static_cast<int>(predicted_);
  } else {
    const auto found = names_.find(name);
    if (found == names_.end()) return -1;
    slot = found->second;
  }
  predicted_ = static_cast<size_t>(slot) + 1;
  return slot;
}

// The list may have changed while the user thought about a question.
template <typename Record>
int NamedRecordList<Record>::Resolve(int index, std::string_view name) const {
  if (Has(index) && (*this)[index].Name() == name) return index;
  return Find(name);
}

template <typename Record>
int NamedRecordList<Record>::Append(Record record) {
  const int index = static_cast<int>(records_.size());
  entries_.push_back(&*names_.emplace(record.Name(), index).first);
  records_.push_back(std::move(record));
  return index;
}

template <typename Record>
void NamedRecordList<Record>::Insert(int index, Record record, ActiveTarget& target) {
  Compact();
  const auto at = static_cast<std::ptrdiff_t>(index);
  entries_.insert(entries_.begin() + at, &*names_.emplace(record.Name(), index).first);
  records_.insert(records_.begin() + at, std::move(record));
  RenumberFrom(static_cast<size_t>(index) + 1);
  const auto shift = [index](int& value) {
    if (value >= index) ++value;
  };
  if (target.kind == targetKind_) shift(target.index);
  shift(lastUsed_);
  shift(current_);
}

template <typename Record>
void NamedRecordList<Record>::Erase(int index, ActiveTarget& target, SettingsStore* persistTo) {
  if (target.kind == targetKind_) {
    // Guidance to this entry stops; a later target keeps its entry.
    target.index = IndexAfterRemoval(target.index, index);
    if (target.index < 0) target = ActiveTarget();
  }
  EraseRecord(index, persistTo);
}

template <typename Record>
int NamedRecordList<Record>::GiveWay(int slot, Record record, ActiveTarget& target) {
  if (target.kind == targetKind_) {
    // A target below every retired slot has its index as its slot; one set
    // beyond them while they were retired is compared by index.
    const bool bySlot = target.index < 0 || static_cast<size_t>(target.index) < firstRetired_;
    if (target.index >= (bySlot ? slot : IndexOfSlot(slot))) target = ActiveTarget();
  }
  const auto at = static_cast<size_t>(slot);
  if (retiredSlots_.size() < records_.size()) retiredSlots_.resize(records_.capacity(), false);
  retiredSlots_[at] = true;
  ++retired_;
  if (at < firstRetired_) firstRetired_ = at;
  // The cursors leave the record, as an erase would take them off it; the
  // last used entry is not persisted for it, as for any give-way.
  if (lastUsed_ == slot) lastUsed_ = -1;
  if (current_ == slot) current_ = -1;
  // Same name: its entry in the name index moves to the new slot.
  const int newSlot = static_cast<int>(records_.size());
  NameEntry* entry = entries_[at];
  entry->second = newSlot;
  entries_.push_back(entry);
  records_.push_back(std::move(record));
  return newSlot;
}

template <typename Record>
int NamedRecordList<Record>::IndexOfSlot(int slot) const {
  if (slot < 0 || static_cast<size_t>(slot) <= firstRetired_) return slot;
  const size_t end = std::min(static_cast<size_t>(slot), retiredSlots_.size());
  int index = slot;
  for (size_t i = firstRetired_; i < end; ++i) index -= retiredSlots_[i] ? 1 : 0;
  return index;
}

template <typename Record>
void NamedRecordList<Record>::DropTargetFrom(int index, ActiveTarget& target) const {
  if (target.kind == targetKind_ && target.index >= index) target = ActiveTarget();
}

template <typename Record>
void NamedRecordList<Record>::Rename(int index, std::string_view newName) {
  Record& record = (*this)[index];
  names_.erase(record.Name());
  record.SetName(newName);
  entries_[static_cast<size_t>(index)] = &*names_.emplace(record.Name(), index).first;
}

template <typename Record>
void NamedRecordList<Record>::Clear() {
  records_.clear();
  names_.clear();
  entries_.clear();
  predicted_ = 0;
  retiredSlots_.clear();
  retired_ = 0;
  firstRetired_ = kNoneRetired;
  lastUsed_ = -1;
  current_ = -1;
}

template <typename Record>
int NamedRecordList<Record>::LastUsed() const {
  Compact();
  return lastUsed_;
}

template <typename Record>
int NamedRecordList<Record>::Current() const {
  Compact();
  return current_;
}

template <typename Record>
void NamedRecordList<Record>::SetLastUsed(int index, SettingsStore* persistTo) {
  Compact();
  lastUsed_ = index < 0 ? -1 : index;
  if (persistTo != nullptr) {
    persistTo->WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, lastUsedSetting_,
                          static_cast<uint32_t>(lastUsed_));
  }
}

template <typename Record>
void NamedRecordList<Record>::RestoreLastUsed(SettingsStore& settings) {
  // -1 is stored as 0xFFFFFFFF, which is out of range like any stale index.
  Compact();
  const auto stored =
      settings.ReadDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, lastUsedSetting_);
  if (stored && *stored < records_.size()) lastUsed_ = static_cast<int>(*stored);
}

template <typename Record>
void NamedRecordList<Record>::SetCurrent(int index) {
  Compact();
  current_ = Has(index) ? index : -1;
}

template <typename Record>
void NamedRecordList<Record>::RenumberFrom(size_t first) const {
  for (size_t i = first; i < entries_.size(); ++i) entries_[i]->second = static_cast<int>(i);
}

template <typename Record>
void NamedRecordList<Record>::EraseRecord(int index, SettingsStore* persistTo) {
  Compact();
  const int lastUsed = IndexAfterRemoval(lastUsed_, index);
  if (lastUsed != lastUsed_) SetLastUsed(lastUsed, persistTo);
  current_ = IndexAfterRemoval(current_, index);
  names_.erase((*this)[index].Name());
  entries_.erase(entries_.begin() + index);
  records_.erase(records_.begin() + index);
  RenumberFrom(static_cast<size_t>(index));
}

template <typename Record>
void NamedRecordList<Record>::Compact() const {
  if (retired_ == 0) return;
  size_t kept = firstRetired_;
  int lastUsed = lastUsed_ < static_cast<int>(firstRetired_) ? lastUsed_ : -1;
  int current = current_ < static_cast<int>(firstRetired_) ? current_ : -1;
  for (size_t slot = firstRetired_; slot < records_.size(); ++slot) {
    if (IsRetired(slot)) continue;
    if (static_cast<int>(slot) == lastUsed_) lastUsed = static_cast<int>(kept);
    if (static_cast<int>(slot) == current_) current = static_cast<int>(kept);
    // The first slot read is retired: from then on `kept` trails `slot`.
    entries_[kept] = entries_[slot];
    entries_[kept]->second = static_cast<int>(kept);
    records_[kept++] = std::move(records_[slot]);
  }
  entries_.resize(kept);
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(kept), records_.end());
  lastUsed_ = lastUsed;
  current_ = current;
  retiredSlots_.clear();
  retired_ = 0;
  firstRetired_ = kNoneRetired;
}

// The database keeps exactly these two lists.
template class NamedRecordList<Waypoint>;
template class NamedRecordList<Route>;

}  // namespace orv
