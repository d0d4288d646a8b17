// What the lists show: column widths kept in the settings, a huge list read row by row, and
// records a worker adds while a list is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTableView>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "comm/pty_support.h"
#include "navigation_lists_fixture.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"

namespace orv::ui {
namespace {

// A stored width is kept where it shows the column whole and widened where
// it does not; only the widths the user dragged go back on close.
TEST_F(NavigationListsTest, ColumnWidthsComeFromTheSettingsAndDraggedOnesGoBackOnClose) {
  AddWaypoints({{"A", At(1, 1)}});
  app_.settings().WriteDword(SettingId::kWaypointListLatitudeWidth, 300);
  app_.settings().WriteDword(SettingId::kWaypointListLongitudeWidth, 5);
  CWaypointListDlg list(app_, {}, 1);
  QTableView& table = Table(list, "waypointTable");
  EXPECT_EQ(table.columnWidth(1), 300);
  EXPECT_GT(table.columnWidth(2),
            QFontMetrics(table.font()).horizontalAdvance(QStringLiteral("Longitude")));
  const std::vector<std::string> headers = {"Waypoint name", "Latitude", "Longitude",
                                            "Place to store waypoints"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(table.model()->headerData(column, Qt::Horizontal).toString().toStdString(),
              headers[static_cast<size_t>(column)]);
  }
  const int dragged = table.columnWidth(0) + 40;
  table.setColumnWidth(0, dragged);
  list.reject();
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointListWaypointNameWidth),
            static_cast<std::uint32_t>(dragged));
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointListLatitudeWidth), 300u);
  EXPECT_EQ(app_.settings().StoredDword(SettingId::kWaypointListLongitudeWidth), 5u);
  // The last column follows the window's width, not the user's choice.
  EXPECT_FALSE(app_.settings().StoredDword(SettingId::kWaypointListPlaceToStoreWidth));
  EXPECT_EQ(Saved().waypoints, Names{"A"});

  CWaypointListDlg again(app_, {}, 1);
  EXPECT_EQ(Table(again, "waypointTable").columnWidth(0), dragged);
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
