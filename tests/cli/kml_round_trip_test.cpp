#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// Our KML of a track, read back through its timed track, is written again as the same
// document: the same points, times, speeds and so the same segments and their names. Only
// the document's own name, which is the file's, differs.
TEST(KmlRoundTrip, ExportImportExportGivesTheSameDocument) {
  const fs::path folder = test::FreshTestFolder("orv-cli-kml-round-trip");
  const std::string first = (folder / "first.kml").string();
  const std::string second = (folder / "second.kml").string();
  for (const char* colored : {"1", "0"}) {
    SCOPED_TRACE(std::string("colored ") + colored);
    const auto out = RunCli({"export", std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea",
                             "-o", first, "--colored", colored});
    ASSERT_EQ(out.status, 0) << out.err;
    const auto again = RunCli({"export", first, "-o", second, "--colored", colored});
    ASSERT_EQ(again.status, 0) << again.err;
    std::string written = test::ReadWholeFile(first);
    const size_t name = written.find("<name>first.kml</name>");
    ASSERT_NE(name, std::string::npos);
    written.replace(name, 22, "<name>second.kml</name>");
    EXPECT_GT(written.size(), 10000u);
    EXPECT_EQ(test::ReadWholeFile(second), written);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orv::cli
