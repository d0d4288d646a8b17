#include "ui/dialogs/nav/waypoint_list_model.h"

#include "nav/list_column_layout.h"
#include "ui/dialogs/nav/navigation_list_support.h"

namespace orv::ui {

WaypointListModel::WaypointListModel(const NavigationDatabase& database, QObject* parent)
    : QAbstractTableModel(parent),
      database_(database),
      count_(database.WaypointCount()),
      changeCount_(database.ChangeCount()) {}

bool WaypointListModel::Reload() {
  // Records of the database file arrive without moving the change count.
  if (database_.ChangeCount() == changeCount_ && database_.WaypointCount() == count_) return false;
  ForceReload();
  return true;
}

void WaypointListModel::ForceReload() {
  beginResetModel();
  changeCount_ = database_.ChangeCount();
  count_ = database_.WaypointCount();
  cache_.Clear();
  cache_.ResetCount();
  endResetModel();
}

std::optional<Waypoint> WaypointListModel::WaypointAtRow(int row) const {
  return database_.WaypointAt(row);
}

int WaypointListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count_;
}

int WaypointListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant WaypointListModel::data(const QModelIndex& index, int role) const {
  // The tooltip shows the whole text of a cell too narrow for it.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
      index.row() >= count_) {
    return {};
  }
  const std::optional<Waypoint>& waypoint =
      cache_.Get(index.row(), [this](int row) { return database_.WaypointAt(row); });
  // Gone since the last reload (another thread removed it): an empty row
  // until the list is reloaded.
  if (!waypoint) return {};
  switch (index.column()) {
    case kNameColumn:
      return ToQt(waypoint->Name());
    case kLatitudeColumn:
      return ToQt(waypoint->Position().LatitudeText());
    case kLongitudeColumn:
      return ToQt(waypoint->Position().LongitudeText());
    case kPlaceColumn:
      return ToQt(waypoint->PlaceToStore());
    default:
      return {};
  }
}

QVariant WaypointListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  const auto columns = ListColumns(NavigationList::kWaypointList);
  if (section < 0 || static_cast<size_t>(section) >= columns.size()) return {};
  return ToQt(columns[static_cast<size_t>(section)].header);
}

}  // namespace orv::ui
