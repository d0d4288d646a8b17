/*
 * Moves the Options dialog's values between the settings and the dialog, and builds the value and
 * text pairs that its lists offer. Load reads each edited setting into an OptionValues through the
 * typed Int, Flag and Text readers. StoreOptions takes an edited copy and a `before` copy. It
 * writes the edited values back to the same SettingsModel and returns which applied values differ.
 * The choice builders use the numbers that OptionValues documents, with -1 standing for "None".
 */
#include "app/option_values.h"

namespace orv {

namespace {

using enum SettingId;

// Stored for the "None" entry of the speed limit and virtual port lists, matching the -1 that
// OptionValues uses for "none".
constexpr std::int32_t kNoChoice = -1;
// With the maximum below, the list holds 10, 20, ... 990, which is 99 limits after "None".
constexpr std::int32_t kSpeedLimitStep = 10;
constexpr std::int32_t kSpeedLimitMax = 990;
constexpr std::int32_t kVirtualPortCount = 10;

// Flags are stored as DWORDs, so true becomes 1 and false 0.
std::uint32_t AsDword(bool flag) {
  return flag ? 1u : 0u;
}

}  // namespace

// The map's three values are read too, so StoreOptions can tell whether the user touched them.
OptionValues OptionValues::Load(const SettingsModel& settings) {
  OptionValues values;
  values.distanceUnits = settings.Int(kDistanceUnits);
  values.speedLimit = settings.Int(kSpeedLimit);
  values.googleTrackLineColored = settings.Flag(kGoogleTrackLineColored);
  values.antennaAltitudeMode = settings.Int(kAntennaAltitudeMode);
  values.rescueNumber1 = settings.Text(kEmRescueSMSNumber1);
  values.rescueNumber2 = settings.Text(kEmRescueSMSNumber2);
  values.rescueNumber3 = settings.Text(kEmRescueSMSNumber3);
  values.sendRescueSMSNumber2 = settings.Flag(kSendRescueSMSNumber2);
  values.sendRescueSMSNumber3 = settings.Flag(kSendRescueSMSNumber3);
  values.showFullDTStatistic = settings.Flag(kShowFullDTStatistic);
  values.vSerialPort = settings.Int(kVSerialPort);
  values.showFullFFStatistic = settings.Flag(kShowFullFFStatistic);
  values.automaticallyFollowTheRoute = settings.Flag(kAutomaticallyFollowTheRoute);
  values.kindOfRouteGuidance = settings.Int(kKindOfRouteGuidance);
  values.mapSource = settings.Text(kMapSource);
  values.mapAttribution = settings.Text(kMapAttribution);
  values.mapOrientation = settings.Int(kMapOrientation);
  return values;
}

// Each change flag is taken before its value is written. Apart from the map group, every write
// happens whether the value changed or not.
OptionChanges StoreOptions(const OptionValues& before, const OptionValues& after,
                           SettingsModel& settings, const VirtualPortChange& changeVirtualPort) {
  OptionChanges changes;
  changes.units = after.distanceUnits != before.distanceUnits;
  settings.WriteInt(kDistanceUnits, after.distanceUnits);
  settings.WriteDword(kShowFullDTStatistic, AsDword(after.showFullDTStatistic));
  settings.WriteInt(kSpeedLimit, after.speedLimit);

  // A flag without its number would send to nobody.
  settings.WriteText(kEmRescueSMSNumber1, after.rescueNumber1);
  // The flag is stored before its number, and the number is written even when empty. For example,
  // sendRescueSMSNumber2 true with an empty rescueNumber2 stores 0, so a later Load reads false.
  settings.WriteDword(kSendRescueSMSNumber2,
                      AsDword(after.sendRescueSMSNumber2 && !after.rescueNumber2.empty()));
  settings.WriteText(kEmRescueSMSNumber2, after.rescueNumber2);
  settings.WriteDword(kSendRescueSMSNumber3,
                      AsDword(after.sendRescueSMSNumber3 && !after.rescueNumber3.empty()));
  settings.WriteText(kEmRescueSMSNumber3, after.rescueNumber3);

  settings.WriteDword(kShowFullFFStatistic, AsDword(after.showFullFFStatistic));
  settings.WriteDword(kAutomaticallyFollowTheRoute, AsDword(after.automaticallyFollowTheRoute));

  // An empty std::function tests false, so without a callback the port is stored below. For
  // example, going from -1 to 2 with a callback calls changeVirtualPort(2) and writes nothing
  // here.
  changes.virtualPort = after.vSerialPort != before.vSerialPort;
  if (changes.virtualPort && changeVirtualPort) {
    changeVirtualPort(after.vSerialPort);
  } else {
    // An unchanged port is also rewritten here, even when a callback exists.
    settings.WriteInt(kVSerialPort, after.vSerialPort);
  }

  changes.trackLineColored = after.googleTrackLineColored != before.googleTrackLineColored;
  settings.WriteDword(kGoogleTrackLineColored, AsDword(after.googleTrackLineColored));
  changes.guidanceKind = after.kindOfRouteGuidance != before.kindOfRouteGuidance;
  settings.WriteInt(kKindOfRouteGuidance, after.kindOfRouteGuidance);
  changes.altitudeMode = after.antennaAltitudeMode != before.antennaAltitudeMode;
  settings.WriteInt(kAntennaAltitudeMode, after.antennaAltitudeMode);

  // The map's values are written only when they changed: a user who never picked a map
  // finds no trace of one in the settings.
  changes.map = after.mapSource != before.mapSource ||
                after.mapAttribution != before.mapAttribution ||
                after.mapOrientation != before.mapOrientation;
  // A change to any one value writes all three. For example, orientation going from 0 to 1 with no
  // map also stores the empty source and attribution.
  if (changes.map) {
    settings.WriteText(kMapSource, after.mapSource);
    settings.WriteText(kMapAttribution, after.mapAttribution);
    settings.WriteInt(kMapOrientation, after.mapOrientation);
  }
  return changes;
}

std::vector<OptionChoice> MapOrientationChoices() {
  return {{0, "North up"}, {1, "Heading up"}};
}

std::vector<OptionChoice> DistanceUnitsChoices() {
  return {{1, "Kilometers/Meters"}, {2, "Statute Miles/Feet"}, {3, "Nautical Miles/Feet"}};
}

std::vector<OptionChoice> SpeedLimitChoices(std::int32_t distanceUnits) {
  // Unit 1 gives km/h and 2 gives mph; 3 and any other value give knots.
  const char* suffix = distanceUnits == 1 ? " km/h" : distanceUnits == 2 ? " mph" : " kn";
  std::vector<OptionChoice> choices = {{kNoChoice, "None"}};
  // With units 1, the entries after "None" run "10 km/h", "20 km/h" ... "990 km/h".
  for (std::int32_t limit = kSpeedLimitStep; limit <= kSpeedLimitMax; limit += kSpeedLimitStep) {
    choices.push_back({limit, std::to_string(limit) + suffix});
  }
  return choices;
}

std::vector<OptionChoice> AltitudeModeChoices() {
  return {{1, "Clamped to ground"}, {2, "Absolute"}};
}

std::vector<OptionChoice> VirtualPortChoices() {
  std::vector<OptionChoice> choices = {{kNoChoice, "None"}};
  for (std::int32_t port = 0; port < kVirtualPortCount; ++port) {
    // The value is the port index itself, so port 4 shows "COM4:" and stores 4.
    choices.push_back({port, "COM" + std::to_string(port) + ":"});
  }
  return choices;
}

std::vector<OptionChoice> GuidanceKindChoices() {
  return {{1, "Walk"}, {2, "Drive"}, {3, "Flight"}};
}

}  // namespace orv
