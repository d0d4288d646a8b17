/*
 * Tests how OptionValues is loaded from a SettingsModel and how StoreOptions writes one set of
 * values over another. Each test works on a SettingsModel over a recording in-memory store.
 * StoreOptions writes the 14 common values in a fixed order, writes the map only when it changed,
 * hands a changed virtual port to an optional callback and returns flags for the changed values
 * that have one. The store's name log lets the tests check the order and number of writes. The
 * speed-limit and virtual-port choice lists are checked on their own.
 */
#include "app/option_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings_store_memory.h"

namespace orv {
namespace {

// Logs the name of every value written, in order.
class RecordingStore : public MemorySettingsStore {
 public:
  // Logs before delegating, so a name is recorded even if the write fails; callbacks in the tests
  // push "change" into the same log, which places the callback among the writes.
  bool WriteDword(SettingsHive hive, std::string_view key, std::string_view name,
                  std::uint32_t value) override {
    log.emplace_back(name);
    return MemorySettingsStore::WriteDword(hive, key, name, value);
  }
  bool WriteText(SettingsHive hive, std::string_view key, std::string_view name,
                 std::string_view value) override {
    log.emplace_back(name);
    return MemorySettingsStore::WriteText(hive, key, name, value);
  }

  // Grows over every StoreOptions call in a test, so later counts are taken as differences.
  std::vector<std::string> log;
};

class OptionValuesTest : public ::testing::Test {
 protected:
  OptionValues Stored() const { return OptionValues::Load(settings_); }

  // Declared before settings_ so it is built first; settings_ is constructed on a reference to it.
  RecordingStore store_;
  SettingsModel settings_{store_};
};

// Sets one value for each of the 14 names StoreOptions writes, so a round trip covers them all;
// port 4 is what the callback receives when these replace the defaults.
OptionValues SomeValues() {
  OptionValues values;
  values.distanceUnits = 1;
  values.speedLimit = 130;
  values.googleTrackLineColored = false;
  values.antennaAltitudeMode = 2;
  values.rescueNumber1 = "+49 160 1234567";
  values.rescueNumber2 = "112";
  values.rescueNumber3 = "0800 5551234";
  values.sendRescueSMSNumber2 = true;
  values.sendRescueSMSNumber3 = true;
  values.showFullDTStatistic = false;
  values.vSerialPort = 4;
  values.showFullFFStatistic = false;
  values.automaticallyFollowTheRoute = false;
  values.kindOfRouteGuidance = 3;
  return values;
}

TEST_F(OptionValuesTest, LoadTakesTheDefaultsAndKeepsValuesNoChoiceHas) {
  // With nothing stored, every value loads as its default.
  EXPECT_EQ(Stored(), OptionValues{});

  // Values no choice list offers (speed limit 15 where choices step by 10, port 12 beyond COM9:,
  // altitude mode -5) load back unchanged.
  settings_.WriteInt(SettingId::kDistanceUnits, 7);
  settings_.WriteInt(SettingId::kSpeedLimit, 15);
  settings_.WriteInt(SettingId::kVSerialPort, 12);
  settings_.WriteInt(SettingId::kKindOfRouteGuidance, 0);
  settings_.WriteInt(SettingId::kAntennaAltitudeMode, -5);
  settings_.WriteDword(SettingId::kGoogleTrackLineColored, 0);
  settings_.WriteText(SettingId::kEmRescueSMSNumber2, "112");
  const OptionValues loaded = Stored();
  EXPECT_EQ(loaded.distanceUnits, 7);
  EXPECT_EQ(loaded.speedLimit, 15);
  EXPECT_EQ(loaded.vSerialPort, 12);
  EXPECT_EQ(loaded.kindOfRouteGuidance, 0);
  EXPECT_EQ(loaded.antennaAltitudeMode, -5);
  EXPECT_FALSE(loaded.googleTrackLineColored);
  EXPECT_EQ(loaded.rescueNumber2, "112");
}

TEST_F(OptionValuesTest, StoresEveryValueInItsOrderAndTheVirtualPortThroughItsChange) {
  const OptionValues before;
  const OptionValues after = SomeValues();
  std::vector<std::int32_t> portChanges;
  // The callback runs exactly where VSerialPort would be written, between
  // AutomaticallyFollowTheRoute and GoogleTrackLineColored.
  StoreOptions(before, after, settings_, [&](std::int32_t port) {
    portChanges.push_back(port);
    store_.log.emplace_back("change");
  });
  const std::vector<std::string> expected = {"DistanceUnits",
                                             "ShowFullDTStatistic",
                                             "SpeedLimit",
                                             "EmRescueSMSNumber1",
                                             "SendRescueSMSNumber2",
                                             "EmRescueSMSNumber2",
                                             "SendRescueSMSNumber3",
                                             "EmRescueSMSNumber3",
                                             "ShowFullFFStatistic",
                                             "AutomaticallyFollowTheRoute",
                                             "change",
                                             "GoogleTrackLineColored",
                                             "KindOfRouteGuidance",
                                             "AntennaAltitudeMode"};
  EXPECT_EQ(store_.log, expected);
  EXPECT_EQ(portChanges, std::vector<std::int32_t>{4});
  // Everything but the port, which the change stores.
  OptionValues stored = after;
  // This callback stores nothing, so the port loads as -1, as it does from the empty store.
  stored.vSerialPort = -1;
  EXPECT_EQ(Stored(), stored);
}

TEST_F(OptionValuesTest, AnUnchangedOkStillStoresEverythingAndTheSamePortIsNotReRegistered) {
  const OptionValues values = SomeValues();
  bool changed = false;
  // Equal values set no flag and skip the callback; the port is then written plainly, as log entry
  // 10, the callback's slot above.
  const OptionChanges changes =
      StoreOptions(values, values, settings_, [&](std::int32_t) { changed = true; });
  EXPECT_FALSE(changed);
  EXPECT_EQ(changes, OptionChanges{});
  EXPECT_EQ(store_.log.size(), 14u);
  EXPECT_EQ(store_.log[10], "VSerialPort");
  EXPECT_EQ(Stored(), values);
}

TEST_F(OptionValuesTest, TheMapIsStoredOnlyWhenItChanged) {
  OptionValues after;
  after.mapSource = "/maps/alps.mbtiles";
  after.mapOrientation = 1;
  // mapSource and mapOrientation are outside the 14 common writes and are written only when they
  // differ from before.
  const OptionChanges changes = StoreOptions(OptionValues{}, after, settings_, nullptr);
  EXPECT_TRUE(changes.map);
  EXPECT_EQ(settings_.Text(SettingId::kMapSource), "/maps/alps.mbtiles");
  EXPECT_EQ(settings_.Int(SettingId::kMapOrientation), 1);
  EXPECT_EQ(OptionValues::Load(settings_), after);

  // A second call with the same values writes only the 14 common names.
  const size_t writes = store_.log.size();
  EXPECT_FALSE(StoreOptions(after, after, settings_, nullptr).map);
  EXPECT_EQ(store_.log.size() - writes, 14u) << "the map's values are not written again";
}

TEST_F(OptionValuesTest, AChangedPortWithoutAChangeIsStoredPlainly) {
  OptionValues after;
  after.vSerialPort = 0;
  // With no callback, a changed port is written like any value and still reported.
  const OptionChanges changes = StoreOptions(OptionValues{}, after, settings_, nullptr);
  EXPECT_TRUE(changes.virtualPort);
  EXPECT_EQ(settings_.Int(SettingId::kVSerialPort), 0);
}

TEST_F(OptionValuesTest, ASendFlagIsStoredOffWhileItsNumberIsEmpty) {
  struct Case {
    std::string number;
    bool send;
    std::uint32_t stored;
  };
  // The cases share one store and each overwrites the last. Only a non-empty number with send on
  // stores 1; an empty number forces 0, and the number is stored as given.
  for (const Case& c :
       {Case{"", true, 0}, Case{"112", true, 1}, Case{"112", false, 0}, Case{"", false, 0}}) {
    SCOPED_TRACE(c.number + (c.send ? " on" : " off"));
    OptionValues after;
    after.rescueNumber2 = after.rescueNumber3 = c.number;
    after.sendRescueSMSNumber2 = after.sendRescueSMSNumber3 = c.send;
    StoreOptions(OptionValues{}, after, settings_, nullptr);
    EXPECT_EQ(settings_.StoredDword(SettingId::kSendRescueSMSNumber2), c.stored);
    EXPECT_EQ(settings_.StoredDword(SettingId::kSendRescueSMSNumber3), c.stored);
    EXPECT_EQ(settings_.StoredText(SettingId::kEmRescueSMSNumber2), c.number);
  }
}

TEST_F(OptionValuesTest, ReportsEachAppliedValueThatChangedAndNoOther) {
  struct Case {
    const char* name;
    void (*change)(OptionValues&);
    OptionChanges expected;
  };
  // Each case changes one field from its default. A changed speed limit or rescue number has no
  // flag, though it is still written.
  const Case cases[] = {
      {"units", [](OptionValues& v) { v.distanceUnits = 2; }, {.units = true}},
      {"port", [](OptionValues& v) { v.vSerialPort = 9; }, {.virtualPort = true}},
      {"colored",
       [](OptionValues& v) { v.googleTrackLineColored = false; },
       {.trackLineColored = true}},
      {"guidance", [](OptionValues& v) { v.kindOfRouteGuidance = 1; }, {.guidanceKind = true}},
      {"altitude", [](OptionValues& v) { v.antennaAltitudeMode = 2; }, {.altitudeMode = true}},
      {"speed limit", [](OptionValues& v) { v.speedLimit = 50; }, {}},
      {"numbers", [](OptionValues& v) { v.rescueNumber1 = "1"; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionValues after;
    c.change(after);
    // A no-op callback takes the port case down the change path, which still sets virtualPort.
    EXPECT_EQ(StoreOptions(OptionValues{}, after, settings_, [](std::int32_t) {}), c.expected);
  }
}

TEST(OptionChoicesTest, SpeedLimitsCarryTheUnitOfTheSystemInForce) {
  struct Case {
    std::int32_t units;
    const char* first;
    const char* last;
  };
  for (const Case& c : {Case{1, "10 km/h", "990 km/h"}, Case{2, "10 mph", "990 mph"},
                        Case{3, "10 kn", "990 kn"}, Case{7, "10 kn", "990 kn"}}) {
    // Units 1 and 2 give km/h and mph; 3 and the unlisted 7 both give kn. After None come 10 to
    // 990 in steps of 10, so entry k holds 10k.
    const std::vector<OptionChoice> choices = SpeedLimitChoices(c.units);
    ASSERT_EQ(choices.size(), 100u);
    EXPECT_EQ(choices[0], (OptionChoice{-1, "None"}));
    EXPECT_EQ(choices[1], (OptionChoice{10, c.first}));
    // c.first + 2 skips the "10" of the first label, keeping the space and unit, so the expected
    // label is "500 km/h" for units 1.
    EXPECT_EQ(choices[50], (OptionChoice{500, std::to_string(500) + (c.first + 2)}));
    EXPECT_EQ(choices[99], (OptionChoice{990, c.last}));
  }
}

TEST(OptionChoicesTest, VirtualPortsAreNoneThenComZeroToNine) {
  // None at -1, then port k at index k+1.
  const std::vector<OptionChoice> choices = VirtualPortChoices();
  ASSERT_EQ(choices.size(), 11u);
  EXPECT_EQ(choices[0], (OptionChoice{-1, "None"}));
  EXPECT_EQ(choices[1], (OptionChoice{0, "COM0:"}));
  EXPECT_EQ(choices[10], (OptionChoice{9, "COM9:"}));
}

}  // namespace
}  // namespace orv
