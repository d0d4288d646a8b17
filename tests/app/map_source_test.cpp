/*
 * Checks how a map-source setting text becomes a kind and a value and back again. ParseMapSource
 * trims the text and sorts it into no map, an MBTiles path or a tile URL template. FormatMapSource
 * must write any source so that parsing the text again gives an equal source. Bad templates must
 * come back with an error that names the problem and with the kind left at kNone. The known-server
 * table is checked against both functions and against BulkDownloadAllowed, which judges a URL by
 * its host rather than by any substring.
 */
#include "app/map_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

using ::testing::HasSubstr;

// Every case here must parse without error. The expected value is the trimmed text, with the case
// of the scheme and host kept as written.
TEST(MapSourceTest, ParsesEachKindAndRoundTrips) {
  struct Case {
    const char* text;
    MapSourceKind kind;
    const char* value;
  };
  const Case cases[] = {
      {"", MapSourceKind::kNone, ""},
      {" \t\n", MapSourceKind::kNone, ""},
      {"none", MapSourceKind::kNone, ""},
      {"None ", MapSourceKind::kNone, ""},
      {"/home/ann/maps/town.mbtiles", MapSourceKind::kMbtiles, "/home/ann/maps/town.mbtiles"},
      // The caller expands the home folder, not the parser.
      {"~/maps/town.mbtiles", MapSourceKind::kMbtiles, "~/maps/town.mbtiles"},
      {"maps/none", MapSourceKind::kMbtiles, "maps/none"},
      {"  relief.mbtiles\r\n", MapSourceKind::kMbtiles, "relief.mbtiles"},
      {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", MapSourceKind::kUrl,
       "https://tile.openstreetmap.org/{z}/{x}/{y}.png"},
      {" HTTP://{s}.tiles.example.org:8080/map/{z}/{x}/{y}@2x.jpg?key=abc ", MapSourceKind::kUrl,
       "HTTP://{s}.tiles.example.org:8080/map/{z}/{x}/{y}@2x.jpg?key=abc"},
      {"https://example.org/tiles?zoom={z}&row={y}&col={x}", MapSourceKind::kUrl,
       "https://example.org/tiles?zoom={z}&row={y}&col={x}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MapSourceParseResult parsed = ParseMapSource(c.text);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.source.kind, c.kind);
    EXPECT_EQ(parsed.source.value, c.value);
    // Round trip: formatting the parsed source and parsing that text again must give an equal
    // source and no error.
    const MapSourceParseResult again = ParseMapSource(FormatMapSource(parsed.source));
    EXPECT_EQ(again.error, "");
    EXPECT_EQ(again.source, parsed.source);
  }
}

// A default MapSource formats to the empty string, which parses back as kNone.
TEST(MapSourceTest, FormatKeepsAPathThatLooksLikeSomethingElseAPath) {
  EXPECT_EQ(FormatMapSource({}), "");
  // Paths that would otherwise parse as no map or as a URL get a "./" prefix, so parsing them
  // again still gives kMbtiles.
  for (const char* path : {"none", "NONE", "http://x/{z}/{x}/{y}"}) {
    SCOPED_TRACE(path);
    const std::string text = FormatMapSource({MapSourceKind::kMbtiles, path});
    EXPECT_EQ(text, std::string("./") + path);
    EXPECT_EQ(ParseMapSource(text).source.kind, MapSourceKind::kMbtiles);
  }
  // A path that already starts with "/" cannot be mistaken for anything else, so it is written
  // unchanged.
  EXPECT_EQ(FormatMapSource({MapSourceKind::kMbtiles, "/none"}), "/none");
}

// Each error must contain the given phrase. The second case shows that the message names every
// missing placeholder, not just the first.
TEST(MapSourceTest, RefusesBadTileAddressesSayingWhatIsWrong) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"https://example.org/{z}/{x}.png", "{y} is missing"},
      {"https://example.org/tiles.png", "{z}, {x} and {y} are missing"},
      {"https://example.org/{z}/{x}/{-y}.png", "{-y}"},
      {"https://example.org/{quadkey}.png", "{quadkey}"},
      {"https://example.org/{z}}/{x}/{y}.png", "\"}\" without"},
      {"https://example.org/{z}/{x}/{y.png", "\"{\" without"},
      {"https:///{z}/{x}/{y}.png", "no server"},
      {"https://user@:80/{z}/{x}/{y}.png", "no server"},
      {"https://example.org/{z}/{x}/{y}.png?key=a b", "spaces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MapSourceParseResult parsed = ParseMapSource(c.text);
    EXPECT_THAT(parsed.error, HasSubstr(c.says));
    // A refused text never yields a half-parsed URL source.
    EXPECT_EQ(parsed.source.kind, MapSourceKind::kNone);
  }
}

// Every table entry must itself parse as a URL and be found again by its own template.
// FindKnownMapServer returns a pointer into the table, so the entry is compared by address.
TEST(MapSourceTest, KnownServersAreUsableAndFoundByTheirTemplate) {
  ASSERT_FALSE(KnownMapServers().empty());
  for (const KnownMapServer& server : KnownMapServers()) {
    SCOPED_TRACE(server.name);
    const MapSourceParseResult parsed = ParseMapSource(server.urlTemplate);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.source.kind, MapSourceKind::kUrl);
    EXPECT_FALSE(server.attribution.empty());
    EXPECT_TRUE(server.termsUrl.starts_with("https://"));
    EXPECT_GT(server.maxZoom, 0);
    // A {s} placeholder in the template and a non-empty subdomain list must come together.
    EXPECT_EQ(server.urlTemplate.find("{s}") != std::string_view::npos, !server.subdomains.empty());
    EXPECT_EQ(FindKnownMapServer(server.urlTemplate), &server);
    EXPECT_EQ(BulkDownloadAllowed(parsed.source), server.bulkDownloadAllowed);
  }

  // The lookup ignores the scheme and the case of the host: an http template with a mixed-case
  // host still finds this entry.
  const KnownMapServer* osm = FindKnownMapServer("http://TILE.OpenStreetMap.org/{z}/{x}/{y}.png");
  ASSERT_NE(osm, nullptr);
  EXPECT_EQ(osm->attribution, "\u00a9 OpenStreetMap contributors");
  EXPECT_EQ(osm->termsUrl, "https://operations.osmfoundation.org/policies/tiles/");
  EXPECT_EQ(osm->maxZoom, 19);
  EXPECT_FALSE(osm->bulkDownloadAllowed);
  // The path is compared as it is: another layer on the same host is not this one.
  EXPECT_EQ(FindKnownMapServer("https://tile.openstreetmap.org/{z}/{x}/{y}.PNG"), nullptr);
  // A different host finds nothing.
  EXPECT_EQ(FindKnownMapServer("https://tiles.example.org/{z}/{x}/{y}.png"), nullptr);
}

// A default source (kNone) is refused, and a local MBTiles file is allowed. For a URL, the host is
// compared after dropping case, a trailing dot, user info, a port, and a subdomain or {s}
// placeholder. Hosts that only begin with the name, and queries that mention it, are allowed.
TEST(MapSourceTest, BulkDownloadIsRefusedWhereTheTermsForbidIt) {
  struct Case {
    MapSource source;
    bool allowed;
  };
  const auto url = [](const char* text) { return MapSource{MapSourceKind::kUrl, text}; };
  const Case cases[] = {
      {{}, false},
      {{MapSourceKind::kMbtiles, "/maps/town.mbtiles"}, true},
      {url("https://tile.openstreetmap.org/{z}/{x}/{y}.png"), false},
      // However the standard servers are named.
      {url("https://a.tile.openstreetmap.org/{z}/{x}/{y}.png"), false},
      {url("http://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png"), false},
      {url("https://TILE.OpenStreetMap.ORG./{z}/{x}/{y}.png"), false},
      {url("https://me@tile.openstreetmap.org:443/{z}/{x}/{y}.png"), false},
      {url("https://tile.openstreetmap.org/hot/{z}/{x}/{y}.png"), false},
      {url("https://tile.osm.org/{z}/{x}/{y}.png"), false},
      {url("https://{s}.tile.opentopomap.org/{z}/{x}/{y}.png"), false},
      // Other hosts that merely contain the name are someone else's.
      {url("https://tile.openstreetmap.org.example.com/{z}/{x}/{y}.png"), true},
      {url("https://mytile.openstreetmap.org.example.com/{z}/{x}/{y}.png"), true},
      {url("https://tiles.example.org/{z}/{x}/{y}.png?via=tile.openstreetmap.org"), true},
      {url("https://tiles.example.org/{z}/{x}/{y}.png"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.value);
    EXPECT_EQ(BulkDownloadAllowed(c.source), c.allowed);
  }
}

}  // namespace
}  // namespace orv
