// The machine settings file the package installs (data/settings.ini), read as
// the program reads /etc/orvelle/settings.ini.
#include <gtest/gtest.h>

#include <string>

#include "app/settings_model.h"
#include "platform/qt_settings_store.h"

namespace orv {
namespace {

TEST(SystemSettingsFile, OffersTheBuiltInGpsThroughTheLocalGpsd) {
  QtSettingsStore store({"", std::string(ORV_SOURCE_DIR) + "/data/settings.ini"});
  EXPECT_EQ(store.ReadDword(SettingsHive::kLocalMachine, kGpsIntermediateDriverKey, "IsEnabled"),
            1u);
  const BuiltInGpsSettings gps = SettingsModel(store).BuiltInGps();
  EXPECT_TRUE(gps.enabled);
  EXPECT_EQ(gps.driverInterface, "gpsd://127.0.0.1:2947");
}

}  // namespace
}  // namespace orv
