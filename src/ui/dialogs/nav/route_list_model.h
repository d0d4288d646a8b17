#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <string>

#include "nav/list_column_layout.h"
#include "nav/navigation_database.h"
#include "nav/route_waypoint_rows.h"
#include "ui/dialogs/nav/navigation_list_model.h"

namespace orv::ui {

// The rows of the Route List: "Route name" and "Place to store routes".
struct RouteListRows {
  using Item = Route;
  enum Column { kNameColumn = 0, kPlaceColumn = 1 };
  static constexpr NavigationList kList = NavigationList::kRouteList;

  static int Count(const NavigationDatabase& database) { return database.RouteCount(); }
  static std::optional<Route> At(const NavigationDatabase& database, int row) {
    return database.RouteAt(row);
  }
  static std::string Cell(const Route& route, int column);
};

using RouteListModel = NavigationListModel<RouteListRows>;

// The Route Waypoints list of one route: "Number", "Waypoint name",
// "Desired Track of Leg", "Leg Distance", "Distance from the Begin",
// "Distance to the End", with the texts the core computes for the legs.
class RouteWaypointsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kNumberColumn = 0,
    kNameColumn = 1,
    kDesiredTrackColumn = 2,
    kLegDistanceColumn = 3,
    kFromBeginColumn = 4,
    kToEndColumn = 5,
    kColumnCount = 6
  };

  using QAbstractTableModel::QAbstractTableModel;

  void SetView(RouteWaypointsView view);
  const RouteWaypointsView& View() const { return view_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  RouteWaypointsView view_;
};

}  // namespace orv::ui
