#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_model.h"

namespace orv {

// The user settings the Options dialog edits, as its working copies. Numbers
// keep whatever was stored, even a value none of the dialog's choices has, so
// that such a value survives an OK on which the user picked nothing for it.
// The member defaults are those of the settings table.
struct OptionValues {
  std::int32_t distanceUnits = 3;  // 1 km/m, 2 statute miles/feet, 3 nautical miles/feet
  std::int32_t speedLimit = -1;    // -1 none, else 10 ... 990 in the speed unit
  bool googleTrackLineColored = true;
  std::int32_t antennaAltitudeMode = 1;  // 1 clamped to ground, 2 absolute
  std::string rescueNumber1;
  std::string rescueNumber2;
  std::string rescueNumber3;
  bool sendRescueSMSNumber2 = false;
  bool sendRescueSMSNumber3 = false;
  bool showFullDTStatistic = true;
  std::int32_t vSerialPort = -1;  // -1 none, else the COM index 0 ... 9
  bool showFullFFStatistic = true;
  bool automaticallyFollowTheRoute = true;
  std::int32_t kindOfRouteGuidance = 2;  // 1 walk, 2 drive, 3 flight
  std::string mapSource;                 // as ParseMapSource reads it; empty for no map
  std::string mapAttribution;            // credits a tile server the program does not know
  std::int32_t mapOrientation = 0;       // 0 north up, 1 heading up

  // The values in force: stored ones, the table's defaults for missing ones.
  static OptionValues Load(const SettingsModel& settings);

  bool operator==(const OptionValues&) const = default;
};

// Which of the values the running program applies changed on OK.
struct OptionChanges {
  bool units = false;             // "DistanceUnits": the tracks take the new units
  bool virtualPort = false;       // "VSerialPort": already re-registered by the store
  bool trackLineColored = false;  // "GoogleTrackLineColored": copied into every track
  bool guidanceKind = false;      // "KindOfRouteGuidance": the guidance thresholds
  bool altitudeMode = false;      // "AntennaAltitudeMode": copied into every track
  bool map = false;               // the map's source, attribution or orientation

  bool operator==(const OptionChanges&) const = default;
};

// Re-registers the virtual serial port for `newPort` (-1 for none) and stores
// "VSerialPort"; the program passes VirtualPortRegistration::Change.
using VirtualPortChange = std::function<void(std::int32_t newPort)>;

// The OK of the Options dialog: writes every value, changed or not, in the
// order the program has always written them, and tells which applied values
// differ from `before`. A rescue number's send flag is stored as 0 while its
// number is empty. When the virtual port changed, `changeVirtualPort` does
// that step (and its store); otherwise, or without one, "VSerialPort" is
// simply stored. Write failures are not reported.
OptionChanges StoreOptions(const OptionValues& before, const OptionValues& after,
                           SettingsModel& settings, const VirtualPortChange& changeVirtualPort);

// One choice of an options list: the value it stores and the text it shows.
struct OptionChoice {
  std::int32_t value;
  std::string text;

  bool operator==(const OptionChoice&) const = default;
};

std::vector<OptionChoice> DistanceUnitsChoices();
// "None", then 10 ... 990 in steps of 10 with the speed unit of `distanceUnits`
// (an unknown system shows knots, as the driving views do).
std::vector<OptionChoice> SpeedLimitChoices(std::int32_t distanceUnits);
std::vector<OptionChoice> AltitudeModeChoices();
// "None", then "COM0:" ... "COM9:".
std::vector<OptionChoice> VirtualPortChoices();
std::vector<OptionChoice> GuidanceKindChoices();
std::vector<OptionChoice> MapOrientationChoices();

}  // namespace orv
