#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>

#include "nav/navigation_database.h"
#include "nav/route_waypoint_rows.h"
#include "ui/dialogs/nav/waypoint_list_model.h"

namespace orv::ui {

// The Route List over the navigation database: "Route name" and "Place to
// store routes", in the database's order, each row read when it is shown.
class RouteListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn = 0, kPlaceColumn = 1, kColumnCount = 2 };

  explicit RouteListModel(const NavigationDatabase& database, QObject* parent = nullptr);

  // Resets the model when the database changed since the last look; true then.
  bool Reload();
  void ForceReload();

  std::optional<Route> RouteAtRow(int row) const;
  int RowsFetched() const { return cache_.Fetched(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const NavigationDatabase& database_;
  int count_ = 0;
  std::uint64_t changeCount_ = 0;
  DatabaseRowCache<Route> cache_;
};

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
