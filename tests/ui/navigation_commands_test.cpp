/*
 * Drives the navigation commands of the running program end to end, from menu actions and open
 * files through dialogs, live links over a pty, and the database file on disk. The fixture builds
 * the window and links, and NavigationCommands is made over them after the base SetUp and dropped
 * before the base TearDown. WithDialogOf queues a zero-delay timer before a command runs, so the
 * check fires inside the modal dialog's own event loop. Written saves the database and returns the
 * file's text, which the tests search for the names they stored.
 */
#include "ui/frame/navigation_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "comm/bluetooth_test_fakes.h"
#include "comm/pty_support.h"
#include "live_window_fixture.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/dialogs/nav/mark_position_dlg.h"
#include "ui/dialogs/nav/nearest_waypoints_dlg.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/live_links.h"
#include "ui/frame/main_frame.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::SpinUntil;

// Builds a position from decimal degrees, negative for south or west, so the tests can place
// waypoints in one call.
LatLong At(double latitude, double longitude) {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  return position;
}

// The Destinations menu of the whole program: the window, its live links over
// a pty and the navigation commands, as the program puts them together.
class NavigationCommandsTest : public test_support::LiveWindowTest {
 protected:
  NavigationCommandsTest() : LiveWindowTest("orv-ui-navcmd") {}
  void SetUp() override {
    LiveWindowTest::SetUp();
    // Created only after the base SetUp has run and reset before the base TearDown, so it never
    // outlives the application, frame and links it was given.
    navigation_ = std::make_unique<NavigationCommands>(app_, *frame_, *links_);
  }
  void TearDown() override {
    navigation_.reset();
    LiveWindowTest::TearDown();
  }

  // Runs `command` and hands the dialog it opens to `inspect`, which closes it.
  template <typename Dialog>
  bool WithDialogOf(int command, const std::function<void(Dialog&)>& inspect) {
    bool seen = false;
    // The timer is queued before RunCommand, so it runs once the command's modal dialog spins its
    // event loop. A modal of another type is rejected so the command can return, and `seen` stays
    // false.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
          other->reject();
        return;
      }
      seen = true;
      inspect(*dialog);
      // `inspect` may already have accepted or rejected the dialog, so it is only rejected while
      // still shown.
      if (dialog->isVisible()) dialog->reject();
    });
    frame_->RunCommand(command);
    return seen;
  }

  // Loads the sample drive and waits for the track reader. processEvents then lets queued results
  // reach the window before the test checks that more than 100 points were recorded.
  void OpenDrive() {
    frame_->OpenPath(std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea");
    app_.trackReader().Wait();
    QCoreApplication::processEvents();
    ASSERT_GT(app_.navigator().Recorded().PointCount(), 100);
  }

  // The database file as the program writes it.
  std::string Written() {
    // The file must be saved first: the tests read what is on disk, not what is in memory.
    EXPECT_TRUE(app_.databaseFile().Save());
    return test::ReadWholeFile(folder_ / "NaviStor7.ovr");
  }

  std::unique_ptr<NavigationCommands> navigation_;
};

// With an empty database all seven commands are enabled, but the waypoint list reports no
// waypoints.
TEST_F(NavigationCommandsTest, TheDestinationsMenuIsWired) {
  for (int id : {cmd::kWaypointList, cmd::kRouteList, cmd::kCurrentRoute, cmd::kMarkPosition,
                 cmd::kManOverboard, cmd::kNearestFirst, cmd::kNearestLast}) {
    EXPECT_TRUE(frame_->Action(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(WithDialogOf<CWaypointListDlg>(cmd::kWaypointList, [](CWaypointListDlg& list) {
    EXPECT_EQ(list.StatusText().toStdString(), "There are not Waypoints");
  }));
  EXPECT_TRUE(WithDialogOf<CRouteListDlg>(cmd::kRouteList, [](CRouteListDlg&) {}));
  // Current Route without any route opens nothing.
  EXPECT_FALSE(WithDialogOf<QDialog>(cmd::kCurrentRoute, [](QDialog&) {}));
}

// Each case writes a short track file of three drive sentences plus its own NMEA sentences. It
// then checks which list dialog the load opens: waypoints alone open the waypoint list, and a
// route opens the route list.
TEST_F(NavigationCommandsTest, ATrackFileWithWaypointsOrRoutesOpensTheirList) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    int expected;  // the list command that opens
  };
  const Case cases[] = {
      {"waypoints",
       {test::Checksummed("GPWPL,4807.0380,N,01131.0000,E,ALPHA")},
       cmd::kWaypointList},
      {"a route",
       {test::Checksummed("GPWPL,4807.0380,N,01131.0000,E,ALPHA"),
        test::Checksummed("GPWPL,4808.0000,N,01132.0000,E,BRAVO"),
        test::Checksummed("GPRTE,1,1,C,ONE,ALPHA,BRAVO")},
       cmd::kRouteList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / (std::string(c.name) + ".txt");
    {
      std::ofstream out(file, std::ios::binary);
      for (const std::string& line : test::Drive(3)) out << line;
      for (const std::string& line : c.extra) out << line;
    }
    frame_->activateWindow();
    // The window is made active and the test waits for that before the file is opened.
    ASSERT_TRUE(SpinUntil(std::chrono::seconds(5), [&] { return frame_->isActiveWindow(); }));
    int opened = 0;
    // The list is posted at the end of the load; it closes at once here.
    QTimer* watch = new QTimer(frame_.get());
    QObject::connect(watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      if (qobject_cast<CWaypointListDlg*>(modal) != nullptr) opened = cmd::kWaypointList;
      if (qobject_cast<CRouteListDlg*>(modal) != nullptr) opened = cmd::kRouteList;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    watch->start(10);
    frame_->OpenPath(file.string());
    ASSERT_TRUE(SpinUntil(std::chrono::seconds(10), [&] { return opened != 0; }));
    // Deleted before the next case so its handler, which captures this iteration's locals, cannot
    // fire again.
    delete watch;
    EXPECT_EQ(opened, c.expected);
  }
  // After both loads, ALPHA has reached the saved database.
  EXPECT_NE(Written().find("ALPHA"), std::string::npos);
}

// The waypoint FAR at 0,0 is far from the drive, so once the mark is stored it ranks second in the
// nearest list and the mark ranks first.
TEST_F(NavigationCommandsTest, MarkAndNearestMeasureFromTheRecordedDrivesCursor) {
  OpenDrive();
  // Moves the recorded drive's cursor to its maximum-speed point, which the mark and the nearest
  // list measure from.
  frame_->RunCommand(cmd::kGoToMaxSpeed);
  const TrackPoint at = app_.navigator().Recorded().CurrentPoint();
  ASSERT_TRUE(at.Position().IsValid());
  ASSERT_TRUE(app_.database().CreateWaypoint("FAR", At(0.0, 0.0)));

  std::string name;
  EXPECT_TRUE(WithDialogOf<CMarkPositionDlg>(cmd::kMarkPosition, [&](CMarkPositionDlg& mark) {
    // Tick is called before the default name is read from the name field.
    mark.Tick();
    name = mark.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->text().toStdString();
    mark.accept();
    EXPECT_TRUE(mark.Stored());
  }));
  const std::string drive = app_.navigator().Recorded().FilePath();
  const int marked = app_.database().FindWaypoint(name);
  ASSERT_GE(marked, 0) << name;
  const Waypoint waypoint = *app_.database().WaypointAt(marked);
  EXPECT_EQ(waypoint.Position(), at.Position());
  // A marked position takes the drive's file path as its place to store.
  EXPECT_EQ(waypoint.PlaceToStore(), drive);

  prompter_.Script(PromptAnswer::kYes);  // "All" is asked about first
  EXPECT_TRUE(
      WithDialogOf<CNearestWaypointsDlg>(cmd::kNearestLast, [&](CNearestWaypointsDlg& near) {
        const auto& rows = near.Model().Rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].name, name);
        // The mark sits exactly on the cursor point, so its distance formats as 0.000.
        EXPECT_EQ(rows[0].distance, "0.000");
        EXPECT_EQ(rows[1].name, "FAR");
      }));
  const std::string file = Written();
  // The name must appear as the last field before a checksum, as in a waypoint sentence.
  EXPECT_NE(file.find("," + name + "*"), std::string::npos);
}

TEST_F(NavigationCommandsTest, ManOverboardNeedsALiveSourceAndPointsBackAtOnce) {
  OpenDrive();
  // Man Overboard on a replayed file must add no waypoint.
  frame_->RunCommand(cmd::kManOverboard);  // a replayed drive is no live source
  EXPECT_EQ(app_.database().FindWaypoint("ManOverboard"), -1);

  // Records from the pty's slave end; six drive sentences are written to the master, and the test
  // waits for at least five recorded points.
  ASSERT_TRUE(links_->RecordFromUnstoredPort(pty_.SlavePath()));
  std::string fed;
  for (const std::string& sentence : test::Drive(6)) fed += sentence;
  ASSERT_TRUE(test::WriteAll(pty_.Master(), fed, Clock::now() + std::chrono::seconds(10)));
  ASSERT_TRUE(SpinUntil(std::chrono::seconds(20),
                        [&] { return app_.navigator().Recording().PointCount() >= 5; }));
  const LatLong there = app_.navigator().Recording().CurrentPoint().Position();
  frame_->ShowView(cmd::kRecordingTrack);
  // Run from the recording-track view, the command stores ManOverboard at the current live point
  // with the port path as its place. It makes that waypoint the target and switches to route
  // guidance.
  frame_->RunCommand(cmd::kManOverboard);
  const int index = app_.database().FindWaypoint("ManOverboard");
  ASSERT_GE(index, 0);
  EXPECT_EQ(app_.database().WaypointAt(index)->Position(), there);
  EXPECT_EQ(app_.database().WaypointAt(index)->PlaceToStore(), pty_.SlavePath());
  EXPECT_EQ(app_.database().Target().kind, TargetKind::kWaypoint);
  EXPECT_EQ(app_.database().Target().index, index);
  EXPECT_EQ(frame_->KindOfView(), ViewKind::kRouteGuidance);
  EXPECT_NE(Written().find("ManOverboard"), std::string::npos);
  // The next prompt is answered No before Record From runs again.
  prompter_.Script(PromptAnswer::kNo);
  frame_->RunCommand(cmd::kRecordFrom);
}

// Route TOUR, index 0, holds ALPHA and BRAVO. Choosing the pty as the destination port and running
// Playback To must leave the destination active before an upload is tried.
TEST_F(NavigationCommandsTest, UploadAndPlayGoThroughThePlaybackPort) {
  NavigationDatabase& database = app_.database();
  ASSERT_TRUE(database.CreateWaypoint("ALPHA", At(48.1, 11.5)));
  ASSERT_TRUE(database.CreateWaypoint("BRAVO", At(48.2, 11.6)));
  ASSERT_TRUE(database.CreateRoute("TOUR"));
  ASSERT_TRUE(database.AddWaypointToRoute(0, "ALPHA"));
  ASSERT_TRUE(database.AddWaypointToRoute(0, "BRAVO"));
  OpenDrive();
  ASSERT_TRUE(links_->Selection().ChooseSerialPort(LinkDirection::kDestination, pty_.SlavePath()));
  links_->LoadSelection();
  frame_->RunCommand(cmd::kPlaybackTo);
  ASSERT_TRUE(links_->DestinationActive());

  EXPECT_TRUE(WithDialogOf<CRouteListDlg>(cmd::kRouteList, [](CRouteListDlg& list) {
    list.SelectRow(0);
    QAction* upload = list.findChild<QAction*>(QStringLiteral("action_Upload_(NMEA)"));
    ASSERT_NE(upload, nullptr);
    ASSERT_TRUE(upload->isEnabled());
    upload->trigger();
  }));
  std::string read;
  // Reads the master until a route sentence arrives, so the waypoint sentences sent before it are
  // already in `read`.
  ASSERT_TRUE(test::ReadUntil(
      pty_.Master(), read, Clock::now() + std::chrono::seconds(20),
      [](const std::string& text) { return text.find("$GPRTE") != std::string::npos; }));
  // 48.1 degrees is 48 degrees 6 minutes, giving 4806.0000, and 11.5 is 11 degrees 30 minutes,
  // giving 01130.0000. BRAVO's 48.2 and 11.6 give 4812.0000 and 01136.0000.
  EXPECT_NE(read.find("$GPWPL,4806.0000,N,01130.0000,E,ALPHA*"), std::string::npos) << read;
  EXPECT_NE(read.find("$GPWPL,4812.0000,N,01136.0000,E,BRAVO*"), std::string::npos);
  EXPECT_NE(read.find(",TOUR,ALPHA,BRAVO*"), std::string::npos);
  // No prompt may report the upload as timed out.
  for (const Prompt& prompt : prompter_.Asked()) {
    EXPECT_NE(prompt.text, "Upload of a Route failed with time-out");
  }

  // Play is offered once a waypoint is the target, and toggles the event.
  database.GoTo(0);
  // Shared by both runs: each trigger of Play flips the play event, so the first run sets it and
  // the second clears it.
  const auto togglePlay = [](CWaypointListDlg& list) {
    QAction* play = list.findChild<QAction*>(QStringLiteral("action_Play"));
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->isEnabled());
    play->trigger();
  };
  EXPECT_TRUE(WithDialogOf<CWaypointListDlg>(cmd::kWaypointList, togglePlay));
  EXPECT_TRUE(links_->PlayEventSet());
  EXPECT_TRUE(WithDialogOf<CWaypointListDlg>(cmd::kWaypointList, togglePlay));
  EXPECT_FALSE(links_->PlayEventSet());
  frame_->RunCommand(cmd::kPlaybackTo);
}

}  // namespace
}  // namespace orv::ui
