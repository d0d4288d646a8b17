// A KML or KMZ document opened in the window: imported on its own thread
// behind a progress dialog with Cancel, and what it says when a KMZ cannot
// be read, through the prompter, in the words of `orvelle-cli import`.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/file_import.h"
#include "exchange/kmz_archive.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the events until `condition` holds; false when `limit` passes first.
template <typename Condition>
bool SpinUntil(std::chrono::seconds limit, Condition&& condition) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Records prompts as ScriptedPrompter does; while shut, a question from
// another thread than the test's waits at the gate, as an import thread
// waits for the user's answer.
class GatedPrompter : public Prompter {
 public:
  PromptAnswer Ask(const Prompt& prompt) override {
    if (std::this_thread::get_id() != gui_) {
      std::unique_lock lock(mutex_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
      --waiting_;
    }
    return recorded_.Ask(prompt);
  }
  std::vector<Prompt> Asked() const { return recorded_.Asked(); }
  void Shut() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  const std::thread::id gui_ = std::this_thread::get_id();
  ScriptedPrompter recorded_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int waiting_ = 0;
};

// `count` placemarks 130 m apart, named "Spot <i>".
std::string Placemarks(int count) {
  std::string document = "<kml><Document>";
  for (int i = 0; i < count; ++i) {
    // Number text of its own: std::to_string follows a decimal-comma locale.
    char latitude[32];
    const auto written = std::to_chars(latitude, latitude + sizeof latitude, 40.0 + 0.00117 * i,
                                       std::chars_format::fixed, 6);
    document += "<Placemark><name>Spot " + std::to_string(i) + "</name><Point><coordinates>11," +
                std::string(latitude, written.ptr) + ",0</coordinates></Point></Placemark>";
  }
  return document + "</Document></kml>";
}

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
    // A failed test must not leave the import waiting for ever.
    prompter_.Open();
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
    ASSERT_TRUE(WaitForImport());
    const std::vector<Prompt> shown = ShownSince(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, path.string() + ": " + reason);
    EXPECT_EQ(shown[0].caption, "Irreparable Error");
    EXPECT_EQ(shown[0].icon, PromptIcon::kStop);
    EXPECT_EQ(shown[0].buttons, PromptButtons::kOk);
    EXPECT_EQ(app_.database().WaypointCount(), 0);
    EXPECT_EQ(app_.database().RouteCount(), 0);
  }

  // Until the window has handled the end of its import.
  bool WaitForImport() {
    return SpinUntil(std::chrono::seconds(20), [&] { return !frame_->ImportInProgress(); });
  }

  // A file of `count` placemarks, the sixth of which asks: a waypoint of
  // the name it gets is stored elsewhere. While the gate is shut the import
  // waits there, half done.
  fs::path FileThatAsks(int count) {
    LatLong elsewhere;
    elsewhere.SetDegrees(10.0, 10.0);
    EXPECT_TRUE(app_.database().AppendWaypoint(Waypoint("big_0005", elsewhere)));
    const fs::path path = folder_ / "big.kml";
    std::ofstream(path, std::ios::binary) << Placemarks(count);
    prompter_.Shut();
    return path;
  }

  static std::string SamplePlaces() {
    return test::ReadWholeFile(fs::path(ORV_SOURCE_DIR) / "samples" / "sample-places.kml");
  }

  fs::path folder_;
  GatedPrompter prompter_;
  MemorySettingsStore store_;
  Application app_{prompter_, store_};
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(DocumentOpenTest, ASoundKmzIsBroughtInWithoutAMessage) {
  const fs::path kmz = folder_ / "places.kmz";
  ASSERT_TRUE(WriteKmzArchive(kmz.string(), SamplePlaces()));
  frame_->activateWindow();
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(5), [&] { return frame_->isActiveWindow(); }));
  int routeLists = 0;
  frame_->SetCommandHandler(cmd::kRouteList, [&](int) { ++routeLists; });
  frame_->OpenPath(kmz.string());
  ASSERT_TRUE(WaitForImport());
  // The list of what came in opens at the end, once.
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(5), [&] { return routeLists > 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(routeLists, 1);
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

// The window keeps running its events while the import waits in the middle
// of the file; a second document is refused meanwhile, and the progress
// dialog's Cancel stops the import at its next record with what it merged.
TEST_F(DocumentOpenTest, AnImportRunsBesideTheWindowAndCancelStopsIt) {
  const fs::path big = FileThatAsks(3000);
  const fs::path other = folder_ / "other.kml";
  std::ofstream(other, std::ios::binary) << Placemarks(1);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(5);

  frame_->OpenPath(big.string());
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20), [&] { return prompter_.Waiting() == 1; }));
  const int ticked = ticks;
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20), [&] { return ticks >= ticked + 3; }));
  EXPECT_TRUE(frame_->ImportInProgress());
  frame_->OpenPath(other.string());

  auto* progress = frame_->findChild<QProgressDialog*>(QStringLiteral("importProgress"));
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20), [&] { return progress->isVisible(); }));
  auto* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  prompter_.Open();
  ASSERT_TRUE(WaitForImport());

  EXPECT_EQ(app_.documentImport().LastReport().failure, ImportReport::Failure::kCancelled);
  EXPECT_EQ(app_.documentImport().Path(), big.string());
  const int waypoints = app_.database().WaypointCount();
  EXPECT_GE(waypoints, 6);  // the five before the question and the one stored before
  EXPECT_LT(waypoints, 100);
  EXPECT_EQ(app_.database().RouteCount(), 0);
  EXPECT_EQ(app_.database().FindWaypoint("other_0000"), -1);
  // Gone with the import.
  EXPECT_TRUE(SpinUntil(std::chrono::seconds(5), [&] {
    return frame_->findChild<QProgressDialog*>(QStringLiteral("importProgress")) == nullptr;
  }));
}

// Closing the window during an import does not wait on the thread, which
// may wait on the window: the import is cancelled, the window closes once
// it has ended, and what came in is in the database file saved at exit.
TEST_F(DocumentOpenTest, ClosingDuringAnImportCancelsItAndSavesWhatCameIn) {
  const fs::path big = FileThatAsks(3000);
  frame_->OpenPath(big.string());
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20), [&] { return prompter_.Waiting() == 1; }));
  EXPECT_FALSE(frame_->close());
  EXPECT_TRUE(frame_->isVisible());
  prompter_.Open();
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20), [&] { return !frame_->isVisible(); }));
  EXPECT_FALSE(app_.documentImport().IsBusy());
  EXPECT_EQ(app_.documentImport().LastReport().failure, ImportReport::Failure::kCancelled);
  EXPECT_EQ(app_.database().RouteCount(), 0);
  EXPECT_TRUE(app_.database().IsSaved());
  const std::string saved = test::ReadWholeFile(folder_ / "NaviStor7.ovr");
  EXPECT_NE(saved.find("big_0004"), std::string::npos);
  EXPECT_EQ(saved.find("big_0100"), std::string::npos);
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
        ImportReport::Failure::kParse, ImportReport::Failure::kNotGpx,
        ImportReport::Failure::kCancelled}) {
    EXPECT_EQ(UnreadableArchiveText(failure, "/d/a.kmz"), "") << static_cast<int>(failure);
  }
}

}  // namespace
}  // namespace orv::ui
