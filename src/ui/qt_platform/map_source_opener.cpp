/*
 * Turns the user's map source text into an open tile source, or into the parse or open error.
 * ParseMapSource picks the kind. An MBTiles path has "~/" expanded before opening, and a server
 * address is set up from the known-server table or from the caller's attribution. A server
 * template is checked before the source is built.
 */
#include "ui/qt_platform/map_source_opener.h"

#include <QDir>

#include "app/map_source.h"
#include "platform/mbtiles_tile_source.h"
#include "ui/qt_platform/http_tile_source.h"

namespace orv::ui {

OpenedMapSource OpenMapSource(const std::string& text, const std::string& attribution) {
  const MapSourceParseResult parsed = ParseMapSource(text);
  if (!parsed.error.empty()) return {nullptr, QString::fromStdString(parsed.error)};
  switch (parsed.source.kind) {
    case MapSourceKind::kNone:
      return {};
    case MapSourceKind::kMbtiles: {
      std::string path = parsed.source.value;
      // For example, "~/maps/a.mbtiles" becomes the home folder followed by "/maps/a.mbtiles".
      if (path.rfind("~/", 0) == 0) path = QDir::homePath().toStdString() + path.substr(1);
      auto opened = MbtilesTileSource::Open(path);
      if (!opened.source) return {nullptr, QString::fromStdString(opened.error)};
      return {std::shared_ptr<TileSource>(std::move(opened.source)), {}};
    }
    case MapSourceKind::kUrl: {
      HttpTileSource::Config config;
      config.urlTemplate = parsed.source.value;
      // A known server supplies its name, sub-domains, attribution and maxZoom. The caller's
      // attribution is used only for unknown servers.
      if (const KnownMapServer* known = FindKnownMapServer(parsed.source.value)) {
        config.name = known->name;
        config.subdomains = known->subdomains;
        config.attribution = known->attribution;
        config.maxZoom = known->maxZoom;
      } else {
        config.attribution = attribution;
      }
      // Checking here yields an error instead of a source that fails every tile.
      const std::string problem =
          HttpTileSource::CheckTemplate(config.urlTemplate, config.subdomains);
      if (!problem.empty()) return {nullptr, QString::fromStdString(problem)};
      return {std::make_shared<HttpTileSource>(std::move(config)), {}};
    }
  }
  return {};
}

}  // namespace orv::ui
