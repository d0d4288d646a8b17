#pragma once

#include <optional>
#include <string>

#include "nav/list_column_layout.h"
#include "nav/navigation_database.h"
#include "ui/dialogs/nav/navigation_list_model.h"

namespace orv::ui {

// The rows of the Waypoint List: "Waypoint name", "Latitude", "Longitude",
// "Place to store waypoints".
struct WaypointListRows {
  using Item = Waypoint;
  enum Column { kNameColumn = 0, kLatitudeColumn = 1, kLongitudeColumn = 2, kPlaceColumn = 3 };
  static constexpr NavigationList kList = NavigationList::kWaypointList;

  static int Count(const NavigationDatabase& database) { return database.WaypointCount(); }
  static std::optional<Waypoint> At(const NavigationDatabase& database, int row) {
    return database.WaypointAt(row);
  }
  static std::string Cell(const Waypoint& waypoint, int column);
};

using WaypointListModel = NavigationListModel<WaypointListRows>;

}  // namespace orv::ui
