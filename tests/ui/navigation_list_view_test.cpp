// What the lists show: column widths, a huge list read row by row, and
// records a worker adds while a list is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "comm/pty_support.h"
#include "navigation_lists_fixture.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"

namespace orv::ui {
namespace {

TEST_F(NavigationListsTest, ColumnWidthsComeFromTheSettingsAndGoBackOnClose) {
  app_.settings().WriteDword(SettingId::kWaypointListLatitudeWidth, 123);
  CWaypointListDlg list(app_, {}, 1);
  QTableView& table = Table(list, "waypointTable");
  EXPECT_EQ(table.columnWidth(1), 123);
  EXPECT_EQ(table.columnWidth(3), static_cast<int>(std::lround(100.0 * list.logicalDpiX() / 96)));
  const std::vector<std::string> headers = {"Waypoint name", "Latitude", "Longitude",
                                            "Place to store waypoints"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(table.model()->headerData(column, Qt::Horizontal).toString().toStdString(),
              headers[static_cast<size_t>(column)]);
  }
  table.setColumnWidth(0, 150);
  list.reject();
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointListWaypointNameWidth), 150u);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointListLatitudeWidth), 123u);
  EXPECT_TRUE(Saved().waypoints.empty());
}

// Ten thousand waypoints: the list opens on the last used one and reads
// only the rows it shows.
TEST_F(NavigationListsTest, AHugeListOpensWithoutReadingEveryRow) {
  constexpr int kCount = 10000;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(Db().AppendWaypoint(Waypoint("W" + std::to_string(i), At(i % 80, i % 170))));
  }
  Db().SetLastUsedWaypoint(kCount - 1, false);
  CWaypointListDlg list(app_, {}, 1);
  list.show();
  QApplication::processEvents();
  EXPECT_EQ(list.Model().rowCount(), kCount);
  EXPECT_EQ(list.SelectedRow(), kCount - 1);
  // The rows on screen were read, and only they.
  EXPECT_GT(list.Model().RowsFetched(), 0);
  EXPECT_LT(list.Model().RowsFetched(), 100);
  EXPECT_EQ(Cell(Table(list, "waypointTable"), kCount - 1, 0), "W9999");
  // Nothing changed: Refresh-free reloads keep the rows already read.
  EXPECT_FALSE(list.Model().Reload());
  ASSERT_TRUE(Db().RemoveWaypointAt(0));
  EXPECT_TRUE(list.Model().Reload());
  EXPECT_EQ(list.Model().rowCount(), kCount - 1);
  EXPECT_EQ(Saved().waypoints.size(), static_cast<size_t>(kCount - 1));
}

TEST_F(NavigationListsTest, AnOpenListFollowsRecordsAWorkerAdds) {
  AddWaypoints({{"A", At(1, 1)}});
  AddRoute("R", {"A"});
  CWaypointListDlg waypoints(app_, {}, 1);
  CRouteListDlg routes(app_, {}, 1);
  waypoints.show();
  routes.show();
  // A receiver's WPL and RTE arrive on its own thread while the lists are open.
  std::thread receiver([this] {
    Db().TakeSentence(test::Checksummed("GPWPL,4807.0380,N,01131.0000,E,BRAVO"), "/dev/ttyUSB0");
    Db().TakeSentence(test::Checksummed("GPRTE,1,1,C,TOUR,A,BRAVO"), "/dev/ttyUSB0");
  });
  receiver.join();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((waypoints.Model().rowCount() < 2 || routes.Model().rowCount() < 2) &&
         std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(waypoints.Model().rowCount(), 2);
  EXPECT_EQ(Cell(Table(waypoints, "waypointTable"), 1, 0), "BRAVO");
  EXPECT_EQ(routes.Model().rowCount(), 2);
  EXPECT_EQ(Cell(Table(routes, "routeTable"), 1, 0), "TOUR");
}

}  // namespace
}  // namespace orv::ui
