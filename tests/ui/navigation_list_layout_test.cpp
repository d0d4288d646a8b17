// How the lists lay out what they show, as a driver reads it on the screen:
// whole headers, whole names and coordinates, no empty band on the right,
// and distances that name their unit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "navigation_lists_fixture.h"
#include "nmea/track_point.h"
#include "ui/dialogs/nav/nearest_waypoints_dlg.h"
#include "ui/dialogs/nav/route_list_dlg.h"
#include "ui/dialogs/nav/route_waypoints_dlg.h"
#include "ui/dialogs/nav/waypoint_list_dlg.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

constexpr const char* kLongName = "Lookout above the old quarry road";
constexpr const char* kLongRoute = "Sunday tour over the three passes";

// Every header and every cell's text fits its column, and the columns reach
// the right edge of the view.
void ExpectShownWhole(QTableView& table) {
  const QHeaderView& header = *table.horizontalHeader();
  const QAbstractItemModel& model = *table.model();
  const int headerMargin = table.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  const QFontMetrics headerFont(header.font());
  for (int column = 0; column < model.columnCount(); ++column) {
    const QString title = model.headerData(column, Qt::Horizontal).toString();
    EXPECT_LE(headerFont.horizontalAdvance(title) + 2 * headerMargin, header.sectionSize(column))
        << title.toStdString();
  }
  const int textMargin =
      table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
  const QFontMetrics cellFont(table.font());
  for (int row = 0; row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) {
      const QModelIndex index = model.index(row, column);
      const QString text = index.data().toString();
      int needed = cellFont.horizontalAdvance(text) + 2 * textMargin;
      if (index.data(Qt::DecorationRole).isValid()) needed += table.iconSize().width() + textMargin;
      EXPECT_LE(needed, table.columnWidth(column)) << text.toStdString();
    }
  }
  EXPECT_GE(header.length(), table.viewport()->width()) << table.objectName().toStdString();
}

class NavigationListLayoutTest : public NavigationListsTest {
 protected:
  void SetUp() override {
    NavigationListsTest::SetUp();
    AddWaypoints({{kLongName, At(-33.851873, 151.209297)},
                  {"B", At(47.37, 8.54)},
                  {"Harbour", At(-33.86, 151.2)}});
    AddRoute(kLongRoute, {"B", kLongName, "Harbour"});
    Db().SetLastUsedRoute(0, false);
  }

  // A window as the user sees it: shown, laid out and drawn.
  static QTableView& Shown(QDialog& window) {
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(window.grab().isNull());
    auto* table = window.findChild<QTableView*>();
    EXPECT_NE(table, nullptr);
    return *table;
  }

  std::optional<TrackPoint> point_;
};

TEST_F(NavigationListLayoutTest, EveryListShowsItsHeadersAndCellsWholeAcrossTheWidth) {
  struct Case {
    const char* window;
    std::function<std::unique_ptr<QDialog>(Application&, int scale)> open;
  };
  const std::vector<Case> cases = {
      {"Waypoint List",
       [](Application& app, int scale) {
         return std::make_unique<CWaypointListDlg>(app, NavigationListHooks{}, scale);
       }},
      {"Route List",
       [](Application& app, int scale) {
         return std::make_unique<CRouteListDlg>(app, NavigationListHooks{}, scale);
       }},
      {"Route Waypoints",
       [](Application& app, int scale) {
         return std::make_unique<CRouteWaypointsDlg>(app, NavigationListHooks{}, 0, scale);
       }},
      {"Nearest Waypoints",
       [this](Application& app, int scale) {
         return std::make_unique<CNearestWaypointsDlg>(
             app, [this] { return point_; }, 10, -1, Theme(false, scale));
       }},
  };
  TrackPoint here;
  here.SetPosition(At(-33.85, 151.21));
  here.SetSpeedKnots(20.0);
  here.SetCourseDegrees(90.0);
  point_ = here;
  for (const int scale : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.window) + " at scale " + std::to_string(scale));
      const std::unique_ptr<QDialog> window = c.open(app_, scale);
      QTableView& table = Shown(*window);
      ASSERT_GT(table.model()->rowCount(), 0);
      ExpectShownWhole(table);
    }
  }
  // Wide enough for the long texts, yet the window still fits the screen.
  CWaypointListDlg list(app_, {}, 1);
  Shown(list);
  EXPECT_LE(list.width(), list.screen()->availableGeometry().width());
}

// The list's first look costs a bounded number of rows however long it is;
// a name much longer than the rest is still shown whole when it is sampled.
TEST_F(NavigationListLayoutTest, AHugeListIsSizedFromASampleOfItsRows) {
  for (int i = 0; i < 5000; ++i) {
    ASSERT_TRUE(Db().AppendWaypoint(Waypoint("W" + std::to_string(i), At(i % 80, i % 170))));
  }
  CWaypointListDlg list(app_, {}, 1);
  QTableView& table = Shown(list);
  EXPECT_LT(list.Model().RowsFetched(), 100);
  const QFontMetrics font(table.font());
  EXPECT_GT(table.columnWidth(0), font.horizontalAdvance(QString::fromUtf8(kLongName)))
      << "the first row is always among those measured";
}

TEST_F(NavigationListLayoutTest, NearestDistancesCarryTheUsersUnit) {
  // 0.01 degrees north along a meridian: 1.106 km, 0.597 nmi, 0.687 mi.
  AddWaypoints({{"North", At(0.01, 0.0)}});
  TrackPoint here;
  here.SetPosition(At(0.0, 0.0));
  point_ = here;
  struct Case {
    std::uint32_t units;
    const char* unit;
    double distance;
  };
  for (const Case c : {Case{1, "km", 1.106}, Case{2, "mi", 0.687}, Case{3, "nmi", 0.597}}) {
    SCOPED_TRACE(c.unit);
    app_.settings().WriteDword(SettingId::kDistanceUnits, c.units);
    CNearestWaypointsDlg dialog(
        app_, [this] { return point_; }, 1, -1, Theme(false, 1));
    QTableView& table = Shown(dialog);
    ASSERT_EQ(table.model()->rowCount(), 1);
    const QString text =
        table.model()->index(0, NearestWaypointTableModel::kDistanceColumn).data().toString();
    const QStringList parts = text.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 2) << text.toStdString();
    EXPECT_EQ(parts[1].toStdString(), c.unit);
    EXPECT_NEAR(parts[0].toDouble(), c.distance, 0.002);
    ExpectShownWhole(table);
  }
}

}  // namespace
}  // namespace orv::ui
