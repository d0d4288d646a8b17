#include "nav/named_record_list.h"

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
  return index >= 0 && static_cast<size_t>(index) < records_.size();
}

template <typename Record>
std::optional<Record> NamedRecordList<Record>::At(int index) const {
  if (!Has(index)) return std::nullopt;
  return (*this)[index];
}

template <typename Record>
int NamedRecordList<Record>::Find(std::string_view name) const {
  const auto found = names_.find(name);
  return found == names_.end() ? -1 : found->second;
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
  names_.emplace(record.Name(), index);
  records_.push_back(std::move(record));
  return index;
}

template <typename Record>
void NamedRecordList<Record>::Insert(int index, Record record, ActiveTarget& target) {
  records_.insert(records_.begin() + index, std::move(record));
  IndexNamesFrom(static_cast<size_t>(index));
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
void NamedRecordList<Record>::EraseGivingWay(int index, ActiveTarget& target) {
  DropTargetFrom(index, target);
  EraseRecord(index, nullptr);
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
  names_.emplace(record.Name(), index);
}

template <typename Record>
void NamedRecordList<Record>::Clear() {
  records_.clear();
  names_.clear();
  lastUsed_ = -1;
  current_ = -1;
}

template <typename Record>
void NamedRecordList<Record>::SetLastUsed(int index, SettingsStore* persistTo) {
  lastUsed_ = index < 0 ? -1 : index;
  if (persistTo != nullptr) {
    persistTo->WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, lastUsedSetting_,
                          static_cast<uint32_t>(lastUsed_));
  }
}

template <typename Record>
void NamedRecordList<Record>::RestoreLastUsed(SettingsStore& settings) {
  // -1 is stored as 0xFFFFFFFF, which is out of range like any stale index.
  const auto stored =
      settings.ReadDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, lastUsedSetting_);
  if (stored && *stored < records_.size()) lastUsed_ = static_cast<int>(*stored);
}

template <typename Record>
void NamedRecordList<Record>::SetCurrent(int index) {
  current_ = Has(index) ? index : -1;
}

template <typename Record>
void NamedRecordList<Record>::IndexNamesFrom(size_t first) {
  for (size_t i = first; i < records_.size(); ++i) {
    names_[records_[i].Name()] = static_cast<int>(i);
  }
}

template <typename Record>
void NamedRecordList<Record>::EraseRecord(int index, SettingsStore* persistTo) {
  const int lastUsed = IndexAfterRemoval(lastUsed_, index);
  if (lastUsed != lastUsed_) SetLastUsed(lastUsed, persistTo);
  current_ = IndexAfterRemoval(current_, index);
  names_.erase((*this)[index].Name());
  records_.erase(records_.begin() + index);
  IndexNamesFrom(static_cast<size_t>(index));
}

// The database keeps exactly these two lists.
template class NamedRecordList<Waypoint>;
template class NamedRecordList<Route>;

}  // namespace orv
