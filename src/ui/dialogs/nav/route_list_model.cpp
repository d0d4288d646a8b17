/*
 * Supplies the cell texts of the Route List and serves the Route Waypoints table.
 * RouteListRows::Cell maps a route and a column to the text the generic NavigationListModel shows.
 * RouteWaypointsModel holds one prebuilt RouteWaypointsView and returns only its strings. SetView
 * swaps the whole view inside a model reset.
 */
#include "ui/dialogs/nav/route_list_model.h"

#include <utility>

#include "ui/dialogs/nav/navigation_list_support.h"

namespace orv::ui {
// Any column other than name or place gives an empty text.
std::string RouteListRows::Cell(const Route& route, int column) {
  switch (column) {
    case kNameColumn:
      return route.Name();
    case kPlaceColumn:
      return route.PlaceToStore();
    default:
      return {};
  }
}

void RouteWaypointsModel::SetView(RouteWaypointsView view) {
  // The reset tells attached views to drop their indexes and selection, so a caller that wants a
  // row selected has to set it again after SetView.
  beginResetModel();
  view_ = std::move(view);
  endResetModel();
}

int RouteWaypointsModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(view_.rows.size());
}

int RouteWaypointsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant RouteWaypointsModel::data(const QModelIndex& index, int role) const {
  // Indexes beyond the current view give no data, even if a view asks for a stale row.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::TextAlignmentRole) {
    // Figures line up on their right edge.
    if (index.column() == kNameColumn) return {};
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  }
  // Tooltips repeat the display text, so a cell cut off by a narrow column can still be read in
  // full.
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
  // Headers come from the shared column layout for this list, not from the model.
  return ListHeader(NavigationList::kRouteWaypointList, section, orientation, role);
}

}  // namespace orv::ui
