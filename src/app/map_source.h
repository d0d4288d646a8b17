#pragma once

#include <span>
#include <string>
#include <string_view>

// Where the map under the track comes from, as the user names it in one line of text:
// nothing, an MBTiles file, or the address template of a tile server. Plain values, so
// the settings, the command line and the dialogs share one reading of that text.
namespace orv {

enum class MapSourceKind {
  kNone,
  kMbtiles,
  kUrl,
};

struct MapSource {
  MapSourceKind kind = MapSourceKind::kNone;
  // The file's path for kMbtiles, the address template for kUrl, empty for kNone.
  std::string value;

  friend bool operator==(const MapSource&, const MapSource&) = default;
};

struct MapSourceParseResult {
  MapSource source;   // kNone when the text was refused
  std::string error;  // why the text was refused; empty when it was taken
};

// Reads the text, trimmed of surrounding white space:
// - "" or "none" (any case): no map;
// - starting with http:// or https:// (any case): a tile server's address template, which
//   must name a host and hold {z}, {x} and {y}, may hold {s} (a sub-domain) and no other
//   placeholder, and no white space;
// - anything else: the path of an MBTiles file, taken as it is ("~/" is the caller's to
//   expand).
MapSourceParseResult ParseMapSource(std::string_view text);

// The text ParseMapSource reads back as `source`: empty for kNone, the value otherwise. A
// relative path that would read as something else ("none", say) gets "./" before it, which
// names the same file.
std::string FormatMapSource(const MapSource& source);

// A public tile server whose published terms allow an interactive program's light use
// with the attribution shown on the map.
struct KnownMapServer {
  std::string_view name;
  std::string_view urlTemplate;
  // The letters {s} stands for, one server each; empty when the template has no {s}.
  std::string_view subdomains;
  std::string_view attribution;
  std::string_view termsUrl;
  int maxZoom = 0;
  // Whether the terms allow saving tiles in advance for use offline.
  bool bulkDownloadAllowed = false;
};

std::span<const KnownMapServer> KnownMapServers();

// The known server with this template (scheme and host compared without regard to case,
// http and https alike), or null.
const KnownMapServer* FindKnownMapServer(std::string_view urlTemplate);

// Whether the tiles of a source may be saved in bulk for use offline. An MBTiles file is
// already on this machine, so copying from it is fine. A known server follows its terms.
// The OpenStreetMap Foundation's standard tile servers forbid it whatever the address
// looks like. Any other server was typed in by the user, who answers for its terms:
// allowed. No source has nothing to save.
bool BulkDownloadAllowed(const MapSource& source);

}  // namespace orv
