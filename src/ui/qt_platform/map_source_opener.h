#pragma once

#include <QString>
#include <memory>
#include <string>

#include "platform/tile_source.h"

namespace orv::ui {

struct OpenedMapSource {
  std::shared_ptr<TileSource> source;  // null for no map, or when it failed
  QString error;                       // why it failed; empty otherwise
};

// The tile source the user named (see ParseMapSource): none, an MBTiles file ("~/" is
// the home folder) opened read-only, or a tile server through the disk cache.
// `attribution` credits a server the program does not know; a known one brings its own.
// Opening a server sends no request: tiles are asked for when the map is drawn.
OpenedMapSource OpenMapSource(const std::string& text, const std::string& attribution = {});

}  // namespace orv::ui
