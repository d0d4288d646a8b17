/*
 * Makes the names given to new waypoints and routes: a prefix and a per-kind number kept in the
 * settings store, or 12 random letters when the numbered name is taken. Taking a name moves the
 * stored number on, while DefaultNewName only shows the next one. Route names and their entries
 * are checked here too, and only faults other than an empty name are shown to the user.
 */
#include "nav/navigation_database.h"

#include <cstdint>
#include <random>

#include "nav/item_name.h"
#include "nav/navigation_setting_keys.h"
#include "nmea/number_text.h"
#include "platform/settings_store.h"

namespace orv {
namespace {

constexpr uint32_t kLastStartNumber = 9999;
constexpr size_t kRandomNameLength = 12;

std::string_view NamingKey(ItemKind kind) {
  return kind == ItemKind::kWaypoint ? kWaypointNamingKey : kRouteNamingKey;
}

std::string_view NamePrefix(ItemKind kind) {
  return kind == ItemKind::kWaypoint ? "WPL_" : "RTE_";
}

// The number of the kind's next generated name; 0 when unset.
uint32_t ReadStartNumber(SettingsStore* settings, ItemKind kind) {
  if (settings == nullptr) return 0;
  return settings->ReadDword(SettingsHive::kCurrentUser, NamingKey(kind), kStartNumberValue)
      .value_or(0);
}

// Moves the StartNumber on from `number`; 0 follows the last one.
void WriteNextStartNumber(SettingsStore* settings, ItemKind kind, uint32_t number) {
  if (settings == nullptr) return;
  // Example: 41 is followed by 42, and 9999, or any larger value, by 0.
  settings->WriteDword(SettingsHive::kCurrentUser, NamingKey(kind), kStartNumberValue,
                       number >= kLastStartNumber ? 0 : number + 1);
}

std::string NumberedName(ItemKind kind, uint32_t number) {
  std::string name(NamePrefix(kind));
  AppendInteger(name, number, 4, true);
  return name;
}

std::string RandomLetters() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  std::string name;
  for (size_t i = 0; i < kRandomNameLength; ++i) name.push_back(kLetters[pick(generator)]);
  return name;
}

}  // namespace

std::string NavigationDatabase::DefaultNewName(ItemKind kind) const {
  std::lock_guard lock(mutex_);
  return NumberedName(kind, ReadStartNumber(settings_, kind));
}

std::string NavigationDatabase::TakeGeneratedName(ItemKind kind) {
  std::lock_guard lock(mutex_);
  return TakeGeneratedNameLocked(kind);
}

// Needs mutex_ held so the taken-name check and the list cannot change apart. Random names are
// retried until one is free, and the number moves on even when a random name is used.
std::string NavigationDatabase::TakeGeneratedNameLocked(ItemKind kind) {
  const uint32_t number = ReadStartNumber(settings_, kind);
  std::string name = NumberedName(kind, number);
  const auto taken = [&](std::string_view candidate) {
    const int found =
        kind == ItemKind::kWaypoint ? waypoints_.Find(candidate) : routes_.Find(candidate);
    return found >= 0;
  };
  while (taken(name)) name = RandomLetters();
  WriteNextStartNumber(settings_, kind, number);
  return name;
}

void NavigationDatabase::AdvanceStartNumberLocked(ItemKind kind) {
  WriteNextStartNumber(settings_, kind, ReadStartNumber(settings_, kind));
}

// Checks the route's name first, then each entry in order, and returns the first unstorable one or
// an empty view when none is.
std::string_view NavigationDatabase::FirstUnstorableName(const Route& route) {
  // Entries may be empty (an empty field reads back), but not unreadable.
  const auto unstorable = [](std::string_view name) {
    const ItemNameFault fault = CheckItemName(name);
    return fault != ItemNameFault::kNone && fault != ItemNameFault::kEmpty;
  };
  if (unstorable(route.Name())) return route.Name();
  for (const std::string& name : route.WaypointNames()) {
    if (unstorable(name)) return name;
  }
  return {};
}

// An empty name is refused without a message; any other fault is shown to the user first.
bool NavigationDatabase::IsUsableNewName(std::string_view name) const {
  const ItemNameFault fault = CheckItemName(name);
  if (fault == ItemNameFault::kEmpty) return false;
  if (fault != ItemNameFault::kNone) {
    ShowNameFault(name);
    return false;
  }
  return true;
}

}  // namespace orv
