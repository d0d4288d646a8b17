#include "ui/dialogs/nav/route_list_model.h"

#include <utility>

#include "nav/list_column_layout.h"
#include "ui/dialogs/nav/navigation_list_support.h"

namespace orv::ui {
namespace {

QVariant HeaderOf(NavigationList list, int section, Qt::Orientation orientation, int role) {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  const auto columns = ListColumns(list);
  if (section < 0 || static_cast<size_t>(section) >= columns.size()) return {};
  return ToQt(columns[static_cast<size_t>(section)].header);
}

}  // namespace

RouteListModel::RouteListModel(const NavigationDatabase& database, QObject* parent)
    : QAbstractTableModel(parent),
      database_(database),
      count_(database.RouteCount()),
      changeCount_(database.ChangeCount()) {}

bool RouteListModel::Reload() {
  // Records of the database file arrive without moving the change count.
  if (database_.ChangeCount() == changeCount_ && database_.RouteCount() == count_) return false;
  ForceReload();
  return true;
}

void RouteListModel::ForceReload() {
  beginResetModel();
  changeCount_ = database_.ChangeCount();
  count_ = database_.RouteCount();
  cache_.Clear();
  cache_.ResetCount();
  endResetModel();
}

std::optional<Route> RouteListModel::RouteAtRow(int row) const {
  return database_.RouteAt(row);
}

int RouteListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count_;
}

int RouteListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant RouteListModel::data(const QModelIndex& index, int role) const {
  // The tooltip shows the whole text of a cell too narrow for it.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
      index.row() >= count_) {
    return {};
  }
  const std::optional<Route>& route =
      cache_.Get(index.row(), [this](int row) { return database_.RouteAt(row); });
  if (!route) return {};
  switch (index.column()) {
    case kNameColumn:
      return ToQt(route->Name());
    case kPlaceColumn:
      return ToQt(route->PlaceToStore());
    default:
      return {};
  }
}

QVariant RouteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return HeaderOf(NavigationList::kRouteList, section, orientation, role);
}

void RouteWaypointsModel::SetView(RouteWaypointsView view) {
  beginResetModel();
  view_ = std::move(view);
  endResetModel();
}

int RouteWaypointsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(view_.rows.size());
}

int RouteWaypointsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant RouteWaypointsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::TextAlignmentRole) {
    // Figures line up on their right edge.
    if (index.column() == kNameColumn) return {};
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const RouteWaypointRow& row = view_.rows[static_cast<size_t>(index.row())];
  switch (index.column()) {
    case kNumberColumn:
      return ToQt(row.number);
    case kNameColumn:
      return ToQt(row.waypointName);
    case kDesiredTrackColumn:
      return ToQt(row.desiredTrack);
    case kLegDistanceColumn:
      return ToQt(row.legDistance);
    case kFromBeginColumn:
      return ToQt(row.distanceFromBegin);
    case kToEndColumn:
      return ToQt(row.distanceToEnd);
    default:
      return {};
  }
}

QVariant RouteWaypointsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return HeaderOf(NavigationList::kRouteWaypointList, section, orientation, role);
}

}  // namespace orv::ui
