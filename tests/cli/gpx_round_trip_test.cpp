#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "exchange/gpx_reader.h"
#include "exchange/text_encoding.h"
#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// The sample drive exported, read back by us and by gpsbabel.
class GpxRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-cli-gpx-round-trip");
    const auto r = RunCli(
        {"export", std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea", "-o", First()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string First() const { return (folder_ / "first.gpx").string(); }

  fs::path folder_;
};

TEST_F(GpxRoundTrip, ExportImportExportGivesTheSameFile) {
  const std::string second = (folder_ / "second.gpx").string();
  const auto r = RunCli({"export", First(), "-o", second});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string first = test::ReadWholeFile(First());
  EXPECT_GT(first.size(), 10000u);
  EXPECT_EQ(test::ReadWholeFile(second), first);
}

TEST_F(GpxRoundTrip, GpsbabelReadsExactlyOurPointsAndTimes) {
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gpsbabel";
  // gpsbabel reads our file and writes what it understood as GPX of its own.
  const fs::path theirs = folder_ / "babel.gpx";
  const std::string command = "gpsbabel -t -i gpx -f '" + First() + "' -o gpx,gpxver=1.1 -F '" +
                              theirs.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const GpxContent ours = ReadGpxText(Utf8ToUtf16(test::ReadWholeFile(First())));
  const GpxContent read = ReadGpxText(Utf8ToUtf16(test::ReadWholeFile(theirs)));
  ASSERT_GT(ours.trackPoints.size(), 100u);
  ASSERT_EQ(read.trackPoints.size(), ours.trackPoints.size());
  for (size_t i = 0; i < ours.trackPoints.size(); ++i) {
    SCOPED_TRACE(i);
    const GpxTrackPoint& a = ours.trackPoints[i];
    const GpxTrackPoint& b = read.trackPoints[i];
    EXPECT_NEAR(b.latitude, a.latitude, 1e-7);
    EXPECT_NEAR(b.longitude, a.longitude, 1e-7);
    EXPECT_NEAR(b.elevation, a.elevation, 1e-3);
    ASSERT_TRUE(a.hasTime && b.hasTime);
    EXPECT_EQ(b.secondsSinceEpoch, a.secondsSinceEpoch);
  }
}

}  // namespace
}  // namespace orv::cli
