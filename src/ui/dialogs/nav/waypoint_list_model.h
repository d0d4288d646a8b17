#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>

#include "nav/navigation_database.h"

namespace orv::ui {

// The last row read from the database, so that the cells of one row (which
// a view asks for one after the other) cost one copy of the record.
template <typename Item>
class DatabaseRowCache {
 public:
  template <typename Fetch>
  const std::optional<Item>& Get(int row, Fetch fetch) const {
    if (row != row_) {
      item_ = fetch(row);
      row_ = row;
      ++fetched_;
    }
    return item_;
  }
  void Clear() {
    row_ = -1;
    item_.reset();
  }
  // Rows read since the last ResetCount.
  int Fetched() const { return fetched_; }
  void ResetCount() { fetched_ = 0; }

 private:
  mutable int row_ = -1;
  mutable std::optional<Item> item_;
  mutable int fetched_ = 0;
};

// The Waypoint List over the navigation database: "Waypoint name",
// "Latitude", "Longitude", "Place to store waypoints", in the database's
// order. Nothing is copied up front: a cell reads its row through the
// database's accessors when the view shows it, so a list of ten thousand
// waypoints opens at once.
class WaypointListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kNameColumn = 0,
    kLatitudeColumn = 1,
    kLongitudeColumn = 2,
    kPlaceColumn = 3,
    kColumnCount = 4
  };

  explicit WaypointListModel(const NavigationDatabase& database, QObject* parent = nullptr);

  // Resets the model when the database changed since the last look (its
  // change count moved, or records were loaded); true then.
  bool Reload();
  // Resets whatever happened (the Refresh command).
  void ForceReload();

  // The waypoint of a row as the database holds it now.
  std::optional<Waypoint> WaypointAtRow(int row) const;
  // Rows read from the database since the last reset.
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
  DatabaseRowCache<Waypoint> cache_;
};

}  // namespace orv::ui
