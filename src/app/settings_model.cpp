/*
 * Keeps one table that gives each SettingId its hive, key, value name, type and default, and reads
 * or writes the values through the SettingsStore in store_. Every accessor finds its row by using
 * the id as an index into kDefinitions, which a static_assert keeps in SettingId order. It then
 * checks the row's type and perDevice flag before calling the store. Defaults are applied only by
 * the reading wrappers (Dword, Int, Text, ColumnWidth), while the Stored* reads return the raw
 * value. Device and Bluetooth-list values go to the store by key directly, and ReadStartup calls
 * the other readers in kStartupLoadOrder.
 */
#include "app/settings_model.h"

#include <cmath>

#include "app/display_units.h"

namespace orv {

namespace {

using enum SettingId;
// Short aliases that keep each table row to one or two lines.
constexpr SettingsHive kUser = SettingsHive::kCurrentUser;
constexpr SettingsHive kMachine = SettingsHive::kLocalMachine;
constexpr SettingType kDword = SettingType::kDword;
constexpr SettingType kText = SettingType::kText;
constexpr SettingType kBinary = SettingType::kBinary;
constexpr SettingDefault kNumber = SettingDefault::kNumber;
constexpr SettingDefault kNone = SettingDefault::kNone;
constexpr SettingDefault kWidth = SettingDefault::kScaledWidth;

// Default for KindOfView, which KindOfView() also returns when the stored value is 0.
constexpr std::int32_t kViewRouteGuidance = 3;
// Default for KindOfEngine, taken from the TrackKind enumerator, so the default follows that
// enum's value.
constexpr std::int32_t kEngineRecording = static_cast<std::int32_t>(TrackKind::kRecording);

// The one place where each value's key, name, type and default are written.
constexpr SettingDefinition kDefinitions[] = {
    {kKindOfView, kUser, kGeneralKey, "KindOfView", kDword, kNumber, kViewRouteGuidance},
    {kKindOfEngine, kUser, kGeneralKey, "KindOfEngine", kDword, kNumber, kEngineRecording},
    {kDTUserSelectableField, kUser, kGeneralKey, "DTUserSelectableField", kDword, kNumber, 1},
    {kNavUserSelectableField, kUser, kGeneralKey, "NavUserSelectableField", kDword, kNumber, 1},
    {kDistanceUnits, kUser, kGeneralKey, "DistanceUnits", kDword, kNumber,
     static_cast<std::int32_t>(kDefaultDistanceUnits)},
    {kShowFullDTStatistic, kUser, kGeneralKey, "ShowFullDTStatistic", kDword, kNumber, 1},
    {kShowFullFFStatistic, kUser, kGeneralKey, "ShowFullFFStatistic", kDword, kNumber, 1},
    {kSpeedLimit, kUser, kGeneralKey, "SpeedLimit", kDword, kNumber, -1},
    {kNightMode, kUser, kGeneralKey, "NightMode", kDword, kNumber, 0},
    {kAutomaticallyFollowTheRoute, kUser, kGeneralKey, "AutomaticallyFollowTheRoute", kDword,
     kNumber, 1},
    {kCoordinateStyles, kUser, kGeneralKey, "CoordinateStyles", kDword, kNumber, 0},
    {kKindOfRouteGuidance, kUser, kGeneralKey, "KindOfRouteGuidance", kDword, kNumber, 2},
    {kGoogleTrackLineColored, kUser, kGeneralKey, "GoogleTrackLineColored", kDword, kNumber, 1},
    {kAntennaAltitudeMode, kUser, kGeneralKey, "AntennaAltitudeMode", kDword, kNumber, 1},
    {kVSerialPort, kUser, kGeneralKey, "VSerialPort", kDword, kNumber, -1},
    {kEmRescueSMSNumber1, kUser, kGeneralKey, "EmRescueSMSNumber1", kText, kNumber, 0},
    {kEmRescueSMSNumber2, kUser, kGeneralKey, "EmRescueSMSNumber2", kText, kNumber, 0},
    {kEmRescueSMSNumber3, kUser, kGeneralKey, "EmRescueSMSNumber3", kText, kNumber, 0},
    {kSendRescueSMSNumber2, kUser, kGeneralKey, "SendRescueSMSNumber2", kDword, kNumber, 0},
    {kSendRescueSMSNumber3, kUser, kGeneralKey, "SendRescueSMSNumber3", kDword, kNumber, 0},
    {kRouteLastUsedIndex, kUser, kGeneralKey, "RouteLastUsedIndex", kDword, kNumber, -1},
    {kWaypointLastUsedIndex, kUser, kGeneralKey, "WaypointLastUsedIndex", kDword, kNumber, -1},
    {kAveraging, kUser, kGeneralKey, "Averaging", kDword, kNumber, 1},

    {kFromFilePlaybackMode, kUser, kFromFileKey, "PlaybackMode", kDword, kNumber, kPlaybackPaused},
    {kFromFilePlaybackDirection, kUser, kFromFileKey, "PlaybackDirection", kDword, kNumber,
     kPlaybackForward},
    {kFromFileSpeedZoom, kUser, kFromFileKey, "SpeedZoom", kDword, kNumber, kSpeedZooms[0]},
    {kFromDirectPlaybackMode, kUser, kFromDirectKey, "PlaybackMode", kDword, kNumber,
     kPlaybackPaused},
    {kFromDirectPlaybackDirection, kUser, kFromDirectKey, "PlaybackDirection", kDword, kNumber,
     kPlaybackForward},
    {kFromDirectSpeedZoom, kUser, kFromDirectKey, "SpeedZoom", kDword, kNumber, kSpeedZooms[0]},

    {kUseGPSIntermediateDriver, kUser, kCommunicationKey, "UseGPSIntermediateDriver", kDword,
     kNumber, 1},
    {kSourceDeviceKind, kUser, kSourceKey, "DeviceKind", kText, kNone, 0},
    {kSourceSerialPort, kUser, kSourceKey, "SerialPort", kText, kNone, 0},
    {kSourceDeviceName, kUser, kSourceKey, "DeviceName", kText, kNone, 0},
    {kSourceRemoteDeviceAddress, kUser, kSourceKey, "RemoteDeviceAddress", kBinary, kNone, 0},
    {kDestinationDeviceKind, kUser, kDestinationKey, "DeviceKind", kText, kNone, 0},
    {kDestinationSerialPort, kUser, kDestinationKey, "SerialPort", kText, kNone, 0},
    {kDestinationDeviceName, kUser, kDestinationKey, "DeviceName", kText, kNone, 0},
    {kDestinationRemoteDeviceAddress, kUser, kDestinationKey, "RemoteDeviceAddress", kBinary, kNone,
     0},
    {kBluetoothDeviceName, kUser, kBluetoothDevicesKey, "DeviceName", kText, kNumber, 0, true},
    {kBluetoothDeviceRemoteAddress, kUser, kBluetoothDevicesKey, "RemoteDeviceAddress", kBinary,
     kNone, 0, true},

    {kGpsIsEnabled, kMachine, kGpsIntermediateDriverKey, "IsEnabled", kDword, kNumber, 1},
    {kGpsDriverInterface, kMachine, kGpsMultiplexerKey, "DriverInterface", kText, kNone, 0},

    {kServiceHandle, kUser, kVirtualSerialPortKey, "ServiceHandle", kDword, kNumber, 0},

    {kWaypointsStartNumber, kUser, kWaypointsNumberingKey, "StartNumber", kDword, kNumber, 0},
    {kRoutesStartNumber, kUser, kRoutesNumberingKey, "StartNumber", kDword, kNumber, 0},

    {kWaypointListWaypointNameWidth, kUser, kWaypointListKey, "WaypointNameColumnWidth", kDword,
     kWidth, 90},
    {kWaypointListLatitudeWidth, kUser, kWaypointListKey, "LatitudeColumnWidth", kDword, kWidth,
     90},
    {kWaypointListLongitudeWidth, kUser, kWaypointListKey, "LongitudeColumnWidth", kDword, kWidth,
     90},
    {kWaypointListPlaceToStoreWidth, kUser, kWaypointListKey, "PlaceToStoreColumnWidth", kDword,
     kWidth, 100},
    {kRouteListRouteNameWidth, kUser, kRouteListKey, "RouteNameColumnWidth", kDword, kWidth, 90},
    {kRouteListPlaceToStoreWidth, kUser, kRouteListKey, "PlaceToStoreColumnWidth", kDword, kWidth,
     100},
    {kRouteWPListNumberWidth, kUser, kRouteWPListKey, "NumberColumnWidth", kDword, kWidth, 45},
    {kRouteWPListWaypointNameWidth, kUser, kRouteWPListKey, "WaypointNameColumnWidth", kDword,
     kWidth, 90},
    {kRouteWPListDesiredTrackOfLegWidth, kUser, kRouteWPListKey, "DesiredTrackOfLegColumnWidth",
     kDword, kWidth, 90},
    {kRouteWPListLegDistanceWidth, kUser, kRouteWPListKey, "LegDistanceColumnWidth", kDword, kWidth,
     90},
    {kRouteWPListDistanceFromTheBeginWidth, kUser, kRouteWPListKey,
     "DistanceFromTheBeginColumnWidth", kDword, kWidth, 90},
    // The "Distance to the End" column has always been stored under this name.
    {kRouteWPListDistanceToTheEndWidth, kUser, kRouteWPListKey, "DistanceToTheBeginColumnWidth",
     kDword, kWidth, 90},
    {kNearestWaypointListNameWidth, kUser, kNearestWaypointListKey,
     "NearestWaypointNameColumnWidth", kDword, kWidth, 90},
    {kNearestWaypointListDSTWidth, kUser, kNearestWaypointListKey, "DSTColumnWidth", kDword, kWidth,
     90},
    {kNearestWaypointListBRGWidth, kUser, kNearestWaypointListKey, "BRGColumnWidth", kDword, kWidth,
     90},
    {kBluetoothDeviceListDeviceNameWidth, kUser, kBluetoothDeviceListKey, "DeviceNameColumnWidth",
     kDword, kWidth, 90},
    {kBluetoothDeviceListDeviceAddressWidth, kUser, kBluetoothDeviceListKey,
     "DeviceAddressColumnWidth", kDword, kWidth, 90},
    {kMapSource, kUser, kMapKey, "Source", kText, kNumber, 0},
    {kMapAttribution, kUser, kMapKey, "Attribution", kText, kNumber, 0},
    {kMapOrientation, kUser, kMapKey, "Orientation", kDword, kNumber, 0},
};

// Checked at compile time because Definition() indexes kDefinitions by the id's value. The table
// must have exactly kCount rows, and row i must carry id i. An id added without a row, or a row
// out of place, stops the build.
constexpr bool DefinitionsFollowTheIds() {
  if (std::size(kDefinitions) != static_cast<std::size_t>(SettingId::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kDefinitions); ++i) {
    if (static_cast<std::size_t>(kDefinitions[i].id) != i) return false;
  }
  return true;
}
static_assert(DefinitionsFollowTheIds(), "one definition per SettingId, in SettingId order");

// The values of one direction's device.
struct DeviceIds {
  SettingId kind;
  SettingId serialPort;
  SettingId deviceName;
  SettingId address;
  // The direction's parent key, which ClearDevice deletes as a whole.
  std::string_view key;
};

// Any direction other than kSource gets the destination ids.
DeviceIds IdsOf(LinkDirection direction) {
  if (direction == LinkDirection::kSource) {
    return {kSourceDeviceKind, kSourceSerialPort, kSourceDeviceName, kSourceRemoteDeviceAddress,
            kSourceKey};
  }
  return {kDestinationDeviceKind, kDestinationSerialPort, kDestinationDeviceName,
          kDestinationRemoteDeviceAddress, kDestinationKey};
}

// The three replay values of one track, so Playback and WritePlayback can share one mapping.
struct PlaybackIds {
  SettingId mode;
  SettingId direction;
  SettingId speedZoom;
};

// kRecorded maps to the FromFile rows; every other TrackKind, kRecording included, maps to the
// FromDirect rows.
PlaybackIds IdsOf(TrackKind track) {
  if (track == TrackKind::kRecorded) {
    return {kFromFilePlaybackMode, kFromFilePlaybackDirection, kFromFileSpeedZoom};
  }
  return {kFromDirectPlaybackMode, kFromDirectPlaybackDirection, kFromDirectSpeedZoom};
}

// Builds the sub-key of the device at index. Index 2 gives kBluetoothDevicesKey, a backslash, then
// "BluetoothDevice_2".
std::string DeviceSubKey(std::size_t index) {
  std::string key(kBluetoothDevicesKey);
  key += '\\';
  key += kBluetoothDeviceSubKeyPrefix;
  key += std::to_string(index);
  return key;
}

}  // namespace

// Splits the address into 8 bytes, least significant first, so 0x0000112233445566 gives 66 55 44
// 33 22 11 00 00. The size is always 8, even for a 48-bit address, so DeviceAddressFromBytes
// accepts whatever this returns.
std::vector<std::uint8_t> DeviceAddressBytes(std::uint64_t address) {
  std::vector<std::uint8_t> bytes(8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(address >> (8 * i));
  }
  return bytes;
}

// Inverse of DeviceAddressBytes. A span of any other size gives nothing rather than a partial or
// padded address.
std::optional<std::uint64_t> DeviceAddressFromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 8) return std::nullopt;
  std::uint64_t address = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Byte i lands in bits 8i to 8i+7. The widening cast comes before the shift, so shifts of up
    // to 56 bits fit.
    address |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  }
  return address;
}

// The table itself, in SettingId order, for callers that walk every setting.
std::span<const SettingDefinition> SettingsModel::Definitions() {
  return kDefinitions;
}

// No range check here, so id must name a real setting and not kCount.
const SettingDefinition& SettingsModel::Definition(SettingId id) {
  return kDefinitions[static_cast<std::size_t>(id)];
}

// Ids of another type, and per-device ids whose key needs an index the row lacks, give nothing
// without touching the store.
std::optional<std::uint32_t> SettingsModel::StoredDword(SettingId id) const {
  const SettingDefinition& definition = Definition(id);
  if (definition.type != SettingType::kDword || definition.perDevice) return std::nullopt;
  return store_.ReadDword(definition.hive, definition.key, definition.name);
}

std::optional<std::string> SettingsModel::StoredText(SettingId id) const {
  const SettingDefinition& definition = Definition(id);
  if (definition.type != SettingType::kText || definition.perDevice) return std::nullopt;
  return store_.ReadText(definition.hive, definition.key, definition.name);
}

// A stored value wins; otherwise the table's signed number is reinterpreted as unsigned. A default
// of -1 becomes 0xFFFFFFFF here, and Int turns it back into -1.
std::uint32_t SettingsModel::Dword(SettingId id) const {
  if (auto stored = StoredDword(id)) return *stored;
  return static_cast<std::uint32_t>(Definition(id).number);
}

std::int32_t SettingsModel::Int(SettingId id) const {
  return static_cast<std::int32_t>(Dword(id));
}

// Missing, wrongly typed or per-device text reads as empty. The row's number is never used for
// text, so a text row marked kNumber still defaults to "".
std::string SettingsModel::Text(SettingId id) const {
  return StoredText(id).value_or("");
}

// Writes nothing and returns false for a non-DWORD or per-device id; otherwise returns the store's
// result.
bool SettingsModel::WriteDword(SettingId id, std::uint32_t value) {
  const SettingDefinition& definition = Definition(id);
  if (definition.type != SettingType::kDword || definition.perDevice) return false;
  return store_.WriteDword(definition.hive, definition.key, definition.name, value);
}

// Same guards as WriteDword, applied to text rows.
bool SettingsModel::WriteText(SettingId id, std::string_view value) {
  const SettingDefinition& definition = Definition(id);
  if (definition.type != SettingType::kText || definition.perDevice) return false;
  return store_.WriteText(definition.hive, definition.key, definition.name, value);
}

// A stored 0 is treated like a missing value and replaced by the table default. Any other stored
// number is returned as it is.
std::int32_t SettingsModel::KindOfView() const {
  std::int32_t kind = Int(kKindOfView);
  return kind == 0 ? Definition(kKindOfView).number : kind;
}

// Same rule as KindOfView: a stored 0 gives the kKindOfEngine default.
std::int32_t SettingsModel::KindOfEngine() const {
  std::int32_t kind = Int(kKindOfEngine);
  return kind == 0 ? Definition(kKindOfEngine).number : kind;
}

// Each of the three values falls back to its own default separately, so a partly stored set mixes
// stored and default values.
PlaybackSettings SettingsModel::Playback(TrackKind track) const {
  PlaybackIds ids = IdsOf(track);
  return {Int(ids.mode), Int(ids.direction), Int(ids.speedZoom)};
}

// All three writes are tried even after one fails. The result is true only when all three succeed,
// because &= keeps a false.
bool SettingsModel::WritePlayback(TrackKind track, const PlaybackSettings& settings) {
  PlaybackIds ids = IdsOf(track);
  bool written = WriteInt(ids.mode, settings.mode);
  written &= WriteInt(ids.direction, settings.direction);
  written &= WriteInt(ids.speedZoom, settings.speedZoom);
  return written;
}

// The stored kind text decides which other values are read; values belonging to the other kind are
// ignored.
std::optional<LinkDevice> SettingsModel::Device(LinkDirection direction) const {
  DeviceIds ids = IdsOf(direction);
  auto kind = StoredText(ids.kind);
  if (!kind) return std::nullopt;
  // The comparison is exact, so only the two known kind texts select a device; any other text
  // gives nothing.
  if (*kind == kDeviceKindSerialPort) {
    auto port = StoredText(ids.serialPort);
    // A serial-port device needs its port text; without it the whole device reads as missing.
    if (!port) return std::nullopt;
    return LinkDevice{LinkDevice::Kind::kSerialPort, std::move(*port), {}};
  }
  if (*kind == kDeviceKindBluetooth) {
    auto name = StoredText(ids.deviceName);
    const SettingDefinition& address = Definition(ids.address);
    // The address is binary, which neither StoredText nor StoredDword reads, so the store is
    // called with the row's place directly.
    auto bytes = store_.ReadBinary(address.hive, address.key, address.name);
    std::optional<std::uint64_t> value;
    if (bytes) value = DeviceAddressFromBytes(*bytes);
    // Both the name and an address of exactly 8 bytes are needed; if either is missing, there is
    // no device.
    if (!name || !value) return std::nullopt;
    return LinkDevice{LinkDevice::Kind::kBluetooth, {}, {std::move(*name), *value}};
  }
  return std::nullopt;
}

// Removes the direction's whole key, so every value of either kind goes with it.
bool SettingsModel::ClearDevice(LinkDirection direction) {
  return store_.DeleteKey(kUser, IdsOf(direction).key);
}

bool SettingsModel::WriteDevice(LinkDirection direction, const LinkDevice& device) {
  DeviceIds ids = IdsOf(direction);
  // The key is cleared first so that values of a former kind are not left beside the new ones. The
  // delete's result counts toward the return value too, so a reported delete failure gives false
  // even when every write succeeds.
  bool written = ClearDevice(direction);
  if (device.kind == LinkDevice::Kind::kSerialPort) {
    written &= WriteText(ids.kind, kDeviceKindSerialPort);
    written &= WriteText(ids.serialPort, device.serialPort);
  } else {
    // Reached for every kind other than kSerialPort.
    written &= WriteText(ids.kind, kDeviceKindBluetooth);
    written &= WriteText(ids.deviceName, device.bluetooth.name);
    const SettingDefinition& address = Definition(ids.address);
    written &= store_.WriteBinary(address.hive, address.key, address.name,
                                  DeviceAddressBytes(device.bluetooth.address));
  }
  return written;
}

// Walks indices upward from 0 and stops at the first sub-key whose address is missing or not 8
// bytes. Entries after a gap are never returned.
std::vector<BluetoothDeviceEntry> SettingsModel::BluetoothDevices() const {
  const SettingDefinition& name = Definition(kBluetoothDeviceName);
  const SettingDefinition& address = Definition(kBluetoothDeviceRemoteAddress);
  std::vector<BluetoothDeviceEntry> devices;
  for (std::size_t index = 0;; ++index) {
    std::string key = DeviceSubKey(index);
    auto bytes = store_.ReadBinary(address.hive, key, address.name);
    if (!bytes) break;
    // An address of the wrong size cannot be read as 8 bytes: the list ends.
    auto value = DeviceAddressFromBytes(*bytes);
    if (!value) break;
    // The name comes from the same sub-key. A missing name becomes empty text but keeps the entry
    // in the list.
    devices.push_back({store_.ReadText(name.hive, key, name.name).value_or(""), *value});
  }
  return devices;
}

bool SettingsModel::WriteBluetoothDevices(std::span<const BluetoothDeviceEntry> devices) {
  const SettingDefinition& name = Definition(kBluetoothDeviceName);
  const SettingDefinition& address = Definition(kBluetoothDeviceRemoteAddress);
  // Every write is tried even after a failure, and the delete's result counts as well. Indices
  // follow the span's order, so BluetoothDevices reads the entries back in that order.
  bool written = store_.DeleteKey(kUser, kBluetoothDevicesKey);
  for (std::size_t index = 0; index < devices.size(); ++index) {
    std::string key = DeviceSubKey(index);
    written &= store_.WriteText(name.hive, key, name.name, devices[index].name);
    written &= store_.WriteBinary(address.hive, key, address.name,
                                  DeviceAddressBytes(devices[index].address));
  }
  return written;
}

// Enabled only when the machine's IsEnabled is non-zero (a missing value counts as 1 by the table)
// and a driver interface text is stored. Otherwise every field keeps its default, and use stays
// false whatever the user chose.
BuiltInGpsSettings SettingsModel::BuiltInGps() const {
  BuiltInGpsSettings gps;
  if (Dword(kGpsIsEnabled) == 0) return gps;
  auto driverInterface = StoredText(kGpsDriverInterface);
  if (!driverInterface) return gps;
  gps.enabled = true;
  gps.driverInterface = std::move(*driverInterface);
  // Read only once the GPS is found enabled, so it cannot be true for an unusable port.
  gps.use = Flag(kUseGPSIntermediateDriver);
  return gps;
}

// A stored width is returned unscaled; only the default is scaled by dpi. At 144 dpi a 90-pixel
// default gives lround(90 * 144 / 96) = 135. At 120 dpi a 45-pixel default gives lround(56.25) =
// 56.
std::int32_t SettingsModel::ColumnWidth(SettingId id, int dpi) const {
  const SettingDefinition& definition = Definition(id);
  if (auto stored = StoredDword(id)) return static_cast<std::int32_t>(*stored);
  // Rows that are not scaled widths fall back to their plain number and ignore dpi.
  if (definition.defaultKind != SettingDefault::kScaledWidth) return definition.number;
  return static_cast<std::int32_t>(
      std::lround(definition.number * static_cast<double>(dpi) / 96.0));
}

// Each step fills only its own fields, so kStartupLoadOrder fixes the order of the store reads,
// not what the result contains.
StartupSettings SettingsModel::ReadStartup() const {
  StartupSettings settings;
  for (StartupStep step : kStartupLoadOrder) {
    switch (step) {
      case StartupStep::kBluetoothDeviceList:
        settings.bluetoothDevices = BluetoothDevices();
        break;
      case StartupStep::kDestinationDevice:
        settings.destination = Device(LinkDirection::kDestination);
        break;
      case StartupStep::kSourceDevice:
        settings.source = Device(LinkDirection::kSource);
        break;
      case StartupStep::kBuiltInGps:
        settings.builtInGps = BuiltInGps();
        break;
      case StartupStep::kKindOfViewAndEngine:
        settings.kindOfView = KindOfView();
        settings.kindOfEngine = KindOfEngine();
        break;
      case StartupStep::kDTUserSelectableField:
        settings.dtUserSelectableField = Int(kDTUserSelectableField);
        break;
      case StartupStep::kNavUserSelectableField:
        settings.navUserSelectableField = Int(kNavUserSelectableField);
        break;
      case StartupStep::kPlaybackOfBothTracks:
        // Both tracks' replay settings come from one step, the recorded track first.
        settings.fromFile = Playback(TrackKind::kRecorded);
        settings.fromDirect = Playback(TrackKind::kRecording);
        break;
      case StartupStep::kDistanceUnits:
        settings.distanceUnits = Int(kDistanceUnits);
        break;
      case StartupStep::kShowFullDTStatistic:
        settings.showFullDTStatistic = Flag(kShowFullDTStatistic);
        break;
      case StartupStep::kSpeedLimit:
        settings.speedLimit = Int(kSpeedLimit);
        break;
      case StartupStep::kRescueNumbersAndFlags:
        // Missing rescue numbers read as empty text, as Text gives for any unreadable text value.
        settings.rescueNumbers = {Text(kEmRescueSMSNumber1), Text(kEmRescueSMSNumber2),
                                  Text(kEmRescueSMSNumber3)};
        settings.sendRescueSMSNumber2 = Flag(kSendRescueSMSNumber2);
        settings.sendRescueSMSNumber3 = Flag(kSendRescueSMSNumber3);
        break;
      case StartupStep::kShowFullFFStatistic:
        settings.showFullFFStatistic = Flag(kShowFullFFStatistic);
        break;
      case StartupStep::kAutomaticallyFollowTheRoute:
        settings.automaticallyFollowTheRoute = Flag(kAutomaticallyFollowTheRoute);
        break;
      case StartupStep::kCoordinateStyles:
        settings.coordinateStyles = Int(kCoordinateStyles);
        break;
      case StartupStep::kVSerialPort:
        settings.vSerialPort = Int(kVSerialPort);
        break;
      case StartupStep::kGoogleTrackLineColored:
        settings.googleTrackLineColored = Flag(kGoogleTrackLineColored);
        break;
      case StartupStep::kKindOfRouteGuidance:
        settings.kindOfRouteGuidance = Int(kKindOfRouteGuidance);
        break;
      case StartupStep::kAntennaAltitudeMode:
        settings.antennaAltitudeMode = Int(kAntennaAltitudeMode);
        break;
      case StartupStep::kNightMode:
        settings.nightMode = Flag(kNightMode);
        break;
    }
  }
  return settings;
}

}  // namespace orv
