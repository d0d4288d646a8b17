// A KML or KMZ document opened in the window: what it says when a KMZ cannot
// be read, through the prompter, in the words of `orvelle-cli import`.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange/file_import.h"
#include "exchange/kmz_archive.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/main_frame.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

// A window over a fresh in-memory settings store and its own documents folder.
class DocumentOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-open");
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
    frame_ = std::make_unique<CMainFrame>(app_, 1);
    frame_->resize(800, 480);
    frame_->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    frame_.reset();
    app_.Close();
    fs::remove_all(folder_);
  }

  // The messages the window showed since `from`.
  std::vector<Prompt> ShownSince(std::size_t from) const {
    const std::vector<Prompt> asked = prompter_.Asked();
    return {asked.begin() + static_cast<std::ptrdiff_t>(std::min(from, asked.size())), asked.end()};
  }

  // Opens `path` as "Open..." does and expects exactly the one message the
  // command line gives, with nothing brought in.
  void ExpectRefused(const fs::path& path, const std::string& reason) {
    SCOPED_TRACE(path.filename().string());
    const std::size_t before = prompter_.Asked().size();
    frame_->OpenPath(path.string());
    QCoreApplication::processEvents();
    const std::vector<Prompt> shown = ShownSince(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, path.string() + ": " + reason);
    EXPECT_EQ(shown[0].caption, "Irreparable Error");
    EXPECT_EQ(shown[0].icon, PromptIcon::kStop);
    EXPECT_EQ(shown[0].buttons, PromptButtons::kOk);
    EXPECT_EQ(app_.database().WaypointCount(), 0);
    EXPECT_EQ(app_.database().RouteCount(), 0);
  }

  static std::string SamplePlaces() {
    return test::ReadWholeFile(fs::path(ORV_SOURCE_DIR) / "samples" / "sample-places.kml");
  }

  fs::path folder_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_;
  Application app_{prompter_, store_};
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(DocumentOpenTest, ASoundKmzIsBroughtInWithoutAMessage) {
  const fs::path kmz = folder_ / "places.kmz";
  ASSERT_TRUE(WriteKmzArchive(kmz.string(), SamplePlaces()));
  // The import is done when OpenPath returns; the route list it posts is
  // dropped with the window.
  frame_->OpenPath(kmz.string());
  EXPECT_TRUE(prompter_.Asked().empty());
  EXPECT_EQ(app_.database().WaypointCount(), 5);
  EXPECT_EQ(app_.database().RouteCount(), 1);
}

TEST_F(DocumentOpenTest, AnUnreadableKmzIsRefusedWithTheCommandLinesReason) {
  const fs::path whole = folder_ / "whole.kmz";
  ASSERT_TRUE(WriteKmzArchive(whole.string(), SamplePlaces()));
  const std::string bytes = test::ReadWholeFile(whole);
  ASSERT_GT(bytes.size(), 100u);
  const fs::path truncated = folder_ / "truncated.kmz";
  std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const fs::path text = folder_ / "notes.kmz";
  std::ofstream(text, std::ios::binary) << "These are notes, not a zip archive.\n";
  const fs::path empty = folder_ / "empty.kmz";
  std::ofstream(empty, std::ios::binary).flush();

  ExpectRefused(truncated, "not a readable KMZ archive");
  ExpectRefused(text, "not a readable KMZ archive");
  ExpectRefused(empty, "not a readable KMZ archive");
}

TEST_F(DocumentOpenTest, AMissingKmzIsRefusedToo) {
  ExpectRefused(folder_ / "gone.kmz", "not a readable KMZ archive");
}

TEST(DocumentOpenMessages, TheReasonsOfAnUnreadableArchive) {
  EXPECT_EQ(UnreadableArchiveText(ImportReport::Failure::kArchive, "/d/a.kmz"),
            "/d/a.kmz: not a readable KMZ archive");
  // Over the bound: an archive that big is costly to make in a test; the
  // bound is the one the importer uses.
  EXPECT_EQ(kMaxKmzEntryBytes, 512ull * 1024 * 1024);
  EXPECT_EQ(UnreadableArchiveText(ImportReport::Failure::kArchiveTooLarge, "/d/bomb.kmz"),
            "/d/bomb.kmz: the KMZ document inflates to more than 512 MiB");
  // Every other outcome has its own message from the importer, or none.
  for (const ImportReport::Failure failure :
       {ImportReport::Failure::kNone, ImportReport::Failure::kOpen,
        ImportReport::Failure::kOutOfMemory, ImportReport::Failure::kBinary,
        ImportReport::Failure::kParse, ImportReport::Failure::kNotGpx}) {
    EXPECT_EQ(UnreadableArchiveText(failure, "/d/a.kmz"), "") << static_cast<int>(failure);
  }
}

}  // namespace
}  // namespace orv::ui
