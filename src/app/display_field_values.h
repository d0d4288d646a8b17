#pragma once

#include <string>

#include "app/display_fields.h"
#include "app/display_units.h"
#include "app/trip_statistics.h"
#include "nmea/track_point.h"

namespace orv {

// The value text of a data field as the panel and the statistics pages show it, from the
// shown track's current point and its summary; empty for kBlank. Speed, course and
// altitude are those of the summary (a live track shows what its statistics keep).
std::string DisplayFieldValue(DisplayField field, const TrackPoint& current,
                              const TripSummary& summary, DistanceUnits units);

// The large user-selectable field's value: the driving field it stands for.
DisplayField DisplayFieldOf(UserSelectableField field);

}  // namespace orv
