#pragma once

#include <QString>
#include <cstdint>

#include "app/map_view_state.h"

namespace orv::ui {

// The most tiles a demo map takes: a town over a handful of zooms needs a few hundred.
inline constexpr std::int64_t kDemoMapTileLimit = 4000;

// Writes a new MBTiles file of made-up shaded relief with a grid at round degrees, drawn
// from arithmetic alone, so the map view can be shown and tested without any map data or
// network. Every tile covering `box` at each zoom from `minZoom` to `maxZoom` is drawn;
// the same place always looks the same, at any zoom and across tile edges. False with the
// reason in `error` when the zooms are not a range within [0, 22], the box needs more than
// kDemoMapTileLimit tiles, the file exists or cannot be written (a file it started is
// removed again). Needs a QGuiApplication for the lettering.
bool MakeDemoMap(const QString& path, const GeoBox& box, int minZoom, int maxZoom, QString* error);

}  // namespace orv::ui
