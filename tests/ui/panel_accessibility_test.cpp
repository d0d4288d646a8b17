// The data panel as a screen reader reads it: through the accessibility interfaces of
// the drawing surface, in a window with its live links, recording from a pty.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/display_field_values.h"
#include "app/display_fields.h"
#include "app/display_panel_status.h"
#include "app/display_stats_page.h"
#include "app/settings_model.h"
#include "comm/bluetooth_test_fakes.h"
#include "comm/pty_support.h"
#include "live_window_fixture.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/live_links.h"
#include "ui/frame/main_frame.h"
#include "ui/views/drive_canvas.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Read = std::vector<std::pair<QString, QString>>;

using test_support::SpinUntil;

class PanelAccessibilityTest : public test_support::LiveWindowTest {
 protected:
  PanelAccessibilityTest() : LiveWindowTest("orv-ui-panel-a11y") {}

  // Every child of the canvas, name and value, as a screen reader walks them.
  Read ReadAloud() {
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(frame_->Canvas());
    Read read;
    if (canvas == nullptr) return read;
    for (int i = 0; i < canvas->childCount(); ++i) {
      QAccessibleInterface* child = canvas->child(i);
      read.emplace_back(child->text(QAccessible::Name), child->text(QAccessible::Value));
    }
    return read;
  }
  std::optional<QString> ValueOf(const char* name) {
    for (const auto& [n, v] : ReadAloud()) {
      if (n == QLatin1String(name)) return v;
    }
    return std::nullopt;
  }
  bool Reads(const std::string& name) {
    for (const auto& [n, v] : ReadAloud()) {
      if (n.toStdString() == name) return true;
    }
    return false;
  }
  QString Expected(DisplayField field) {
    const Track& track = frame_->ShownTrack();
    return QString::fromStdString(
        DisplayFieldValue(field, track.CurrentPoint(), track.Summary(), kDefaultDistanceUnits));
  }
  void LoadSampleDrive() {
    frame_->OpenPath(std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea");
    app_.trackReader().Wait();
    QCoreApplication::processEvents();
  }
  void StartRecordingFromPty() {
    QTimer::singleShot(0, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>(QStringLiteral("portEdit"))
          ->setText(QString::fromStdString(pty_.SlavePath()));
      dialog->accept();
    });
    frame_->Action(cmd::kRecordSerial)->trigger();
    ASSERT_TRUE(links_->SourceActive());
  }
  // Seconds `from` to `from + count` of the pty's drive.
  void Feed(int from, int count) {
    std::string fed;
    for (int i = from; i < from + count; ++i) {
      for (const std::string& line : test::DriveEpoch(i)) fed += line;
    }
    ASSERT_TRUE(test::WriteAll(pty_.Master(), fed, Clock::now() + std::chrono::seconds(10)));
  }
};

TEST_F(PanelAccessibilityTest, StatisticsPagesReadEveryFigureByName) {
  LoadSampleDrive();
  ASSERT_EQ(frame_->Pane(), PanelContent::kTrackStatistics);
  ASSERT_GT(frame_->ShownTrack().PointCount(), 0);

  // Nothing on the screen is an unnamed item a screen reader would skip.
  for (const auto& [name, value] : ReadAloud()) {
    EXPECT_FALSE(name.isEmpty()) << value.toStdString();
  }
  // Each row is read with the value the statistics page draws for it.
  auto rowsRead = [&] {
    std::set<std::string> names;
    for (const auto& [name, value] : ReadAloud()) {
      for (DisplayField field : StatsPageLayout()) {
        const QString label = QString::fromUtf8(DisplayFieldLabel(field)).trimmed();
        if (label.isEmpty() || label != name) continue;
        EXPECT_EQ(value, Expected(field)) << name.toStdString();
        names.insert(name.toStdString());
      }
    }
    return names;
  };
  EXPECT_TRUE(Reads("Track Statistics 1"));
  const std::set<std::string> page1 = rowsRead();
  EXPECT_TRUE(page1.count("TRIP:") && page1.count("MXSPD:")) << page1.size();
  EXPECT_NE(ValueOf("TRIP:"), QStringLiteral("0.000 nmi"));  // the drive's, not a fresh track's
  EXPECT_TRUE(ValueOf("Satellites:").has_value());

  // The next page is read as it is drawn: its own title and rows.
  QTest::keyClick(frame_->Canvas(), Qt::Key_Right);
  EXPECT_TRUE(Reads("Track Statistics 2"));
  EXPECT_FALSE(Reads("Track Statistics 1"));
  const std::set<std::string> page2 = rowsRead();
  EXPECT_FALSE(page2.empty());
  for (const std::string& name : page2) EXPECT_EQ(page1.count(name), 0u) << name;
}

TEST_F(PanelAccessibilityTest, UserFieldReadsItsTitleWithTheValue) {
  LoadSampleDrive();
  frame_->RunCommand(cmd::kPaneLast);  // User-Selectable Field
  ASSERT_EQ(frame_->Pane(), PanelContent::kUserSelectableFields);
  const struct {
    int command;
    const char* title;
    DisplayField field;
  } cases[] = {{cmd::kDrivingFieldFirst, "Trip Odometer(TRIP)", DisplayField::kTrip},
               {cmd::kDrivingFieldFirst + 1, "Ground Speed(SPD)", DisplayField::kSpeed},
               {cmd::kDrivingFieldFirst + 3, "MSL Altitude(ALT)", DisplayField::kAltitude}};
  for (const auto& c : cases) {
    frame_->RunCommand(c.command);
    EXPECT_EQ(ValueOf(c.title), Expected(c.field)) << c.title;
    EXPECT_TRUE(Reads("USF")) << c.title;
  }
  // The unit drawn under the large value is read too.
  frame_->RunCommand(cmd::kDrivingFieldFirst);
  EXPECT_TRUE(
      Reads(std::string(UserFieldUnitName(UserSelectableField::kTrip, kDefaultDistanceUnits))));
}

TEST_F(PanelAccessibilityTest, RecordPaneReadsItsStatusAndTheFiguresFollowTheDrive) {
  frame_->RunCommand(cmd::kPaneFirst + 1);  // Record Control
  ASSERT_EQ(frame_->Pane(), PanelContent::kRecordControl);
  EXPECT_EQ(ValueOf("Current Status:"), QString::fromUtf8(RecordStatusText(false)));
  EXPECT_TRUE(Reads("Record Control"));
  EXPECT_TRUE(Reads("Record"));
  EXPECT_TRUE(Reads("Stop"));

  StartRecordingFromPty();
  EXPECT_EQ(ValueOf("Current Status:"), QString::fromUtf8(RecordStatusText(true)));
  Feed(0, 4);
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20),
                        [&] { return app_.navigator().Recording().PointCount() >= 3; }));

  // The statistics of the recording, and a screen reader told when a figure moves on.
  frame_->RunCommand(cmd::kPaneFirst + 3);
  frame_->Canvas()->repaint();
  const std::optional<QString> before = ValueOf("TRIP:");
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(*before, Expected(DisplayField::kTrip));

  // Only what changed is announced: the row of the trip, not the page's title.
  DriveCanvas& canvas = *frame_->Canvas();
  canvas.AnnounceTextChanges();  // what the reader knows now
  // No paint meanwhile: each paint announces what changed, and one coming
  // between the feed and the check below (the redraw timer, a loaded
  // machine) would leave nothing to announce there.
  canvas.setUpdatesEnabled(false);
  Feed(4, 8);
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20), [&] {
    frame_->Refresh();  // the figures move on; with updates off, nothing paints
    return ValueOf("TRIP:") != before;
  })) << before->toStdString();
  EXPECT_EQ(ValueOf("TRIP:"), Expected(DisplayField::kTrip));
  std::set<std::string> announced;
  const auto texts = canvas.Texts();
  for (int index : canvas.AnnounceTextChanges()) {
    announced.insert(texts[static_cast<size_t>(index)].first);
  }
  EXPECT_EQ(announced.count("TRIP: "), 1u);
  EXPECT_EQ(announced.count(""), 0u) << "a title or caption announced unchanged";
  EXPECT_TRUE(canvas.AnnounceTextChanges().empty());
  canvas.setUpdatesEnabled(true);
}

TEST_F(PanelAccessibilityTest, PlaybackPaneReadsItsStatusAndButtons) {
  frame_->RunCommand(cmd::kPaneFirst + 2);
  ASSERT_EQ(frame_->Pane(), PanelContent::kPlaybackControl);
  EXPECT_TRUE(Reads("Playback Control"));
  EXPECT_EQ(ValueOf("Current Status:"),
            QString::fromUtf8(PlaybackStatusText(false, frame_->ShownTrack().PlaybackMode())));
  for (const char* button : {"Play", "Pause", "Stop", "RC", "PBC", "TS"}) {
    EXPECT_TRUE(Reads(button)) << button;
  }
}

}  // namespace
}  // namespace orv::ui
