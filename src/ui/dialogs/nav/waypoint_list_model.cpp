/*
 * Gives the text of each Waypoint List column for one waypoint: latitude and longitude as its
 * position formats them, and an empty cell for any column outside the four named ones.
 */
#include "ui/dialogs/nav/waypoint_list_model.h"

namespace orv::ui {

std::string WaypointListRows::Cell(const Waypoint& waypoint, int column) {
  switch (column) {
    case kNameColumn:
      return waypoint.Name();
    case kLatitudeColumn:
      return waypoint.Position().LatitudeText();
    case kLongitudeColumn:
      return waypoint.Position().LongitudeText();
    case kPlaceColumn:
      return waypoint.PlaceToStore();
    default:
      return {};
  }
}

}  // namespace orv::ui
