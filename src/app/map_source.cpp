#include "app/map_source.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orv {
namespace {

constexpr std::string_view kSpaces = " \t\r\n\f\v";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpaces);
  // For "  ab " first is 2 and last is 3, so the result is "ab".
  return text.substr(first, last - first + 1);
}

char LowerAscii(char c) {
  // Only ASCII letters change, with no locale involved, so bytes above 127 pass through unchanged.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
  return lowered;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The prefix must already be lower case, since only the text's part is lowered before comparing.
  return text.size() >= prefix.size() && Lowered(text.substr(0, prefix.size())) == prefix;
}

// What follows "http://" or "https://"; empty when neither starts the text.
std::string_view AfterScheme(std::string_view url) {
  for (const std::string_view scheme :
       {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWithNoCase(url, scheme)) return url.substr(scheme.size());
  }
  return {};
}

bool IsUrl(std::string_view text) {
  return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

// The authority part of an address: up to the path, query or fragment.
std::string_view AuthorityOf(std::string_view url) {
  const std::string_view rest = AfterScheme(url);
  return rest.substr(0, rest.find_first_of("/?#"));
}

// The host name of an address, lower case, without user, port or a final dot.
std::string HostOf(std::string_view url) {
  std::string_view host = AuthorityOf(url);
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) {
    host.remove_prefix(at + 1);
  }
  if (!host.empty() && host.front() == '[') {
    // Without a ']', find returns npos and npos + 1 wraps to zero, which leaves the host empty.
    host = host.substr(0, host.find(']') + 1);  // an IPv6 literal keeps its colons
  } else {
    host = host.substr(0, host.find(':'));
  }
  while (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return Lowered(host);
}

bool IsOnHost(const std::string& host, std::string_view domain) {
  // Matches the domain or any subdomain of it, requiring a dot before the suffix: "a.tile.osm.org"
  // matches "tile.osm.org", but "xtile.osm.org" does not.
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

std::string CheckUrlTemplate(std::string_view url) {
  // Bytes up to the space and DEL are refused. Bytes above 127 pass, because they compare as
  // unsigned.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; })) {
    return "The tile address must not contain spaces or control characters.";
  }
  if (HostOf(url).empty()) return "The tile address names no server.";
  bool has_z = false;
  bool has_x = false;
  bool has_y = false;
  // Setting i to the closing brace skips each placeholder whole, so any '}' met here has no '{'
  // before it. A '{' inside a name becomes part of that name and is refused as unknown.
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '}') return "The tile address has a \"}\" without its \"{\".";
    if (url[i] != '{') continue;
    const std::size_t close = url.find('}', i + 1);
    if (close == std::string_view::npos) return "The tile address has a \"{\" without its \"}\".";
    const std::string_view name = url.substr(i + 1, close - i - 1);
    if (name == "z") {
      has_z = true;
    } else if (name == "x") {
      has_x = true;
    } else if (name == "y") {
      has_y = true;
    } else if (name != "s") {
      return "The tile address holds {" + std::string(name) +
             "}, which is not known: only {s}, {z}, {x} and {y} may be used.";
    }
    i = close;
  }
  std::vector<std::string_view> missing;
  if (!has_z) missing.push_back("{z}");
  if (!has_x) missing.push_back("{x}");
  if (!has_y) missing.push_back("{y}");
  if (missing.empty()) return {};
  std::string list;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // With {x} and {y} missing, the list reads "{x} and {y}". With all three missing, it reads
    // "{z}, {x} and {y}".
    if (i > 0) list += i + 1 == missing.size() ? " and " : ", ";
    list += missing[i];
  }
  return "The tile address must hold {z}, {x} and {y}; " + list +
         (missing.size() == 1 ? " is" : " are") + " missing.";
}

// Scheme and host without regard to case, http and https alike; the path as it is.
std::string ComparableTemplate(std::string_view url) {
  const std::string_view rest = AfterScheme(url);
  // min turns npos into rest.size() when there is no path, query or fragment.
  const std::size_t path = std::min(rest.find_first_of("/?#"), rest.size());
  return Lowered(rest.substr(0, path)) + std::string(rest.substr(path));
}

constexpr std::array kKnownServers = {
    KnownMapServer{
        .name = "OpenStreetMap",
        .urlTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png",
        .subdomains = "",
        .attribution = "\u00a9 OpenStreetMap contributors",
        .termsUrl = "https://operations.osmfoundation.org/policies/tiles/",
        .maxZoom = 19,
        // The tile usage policy forbids bulk download and offline prefetching.
        .bulkDownloadAllowed = false,
    },
    KnownMapServer{
        .name = "OpenTopoMap",
        .urlTemplate = "https://{s}.tile.opentopomap.org/{z}/{x}/{y}.png",
        .subdomains = "abc",
        .attribution =
            "Map data: \u00a9 OpenStreetMap contributors, SRTM | Map style: \u00a9 OpenTopoMap "
            "(CC-BY-SA)",
        .termsUrl = "https://opentopomap.org/about",
        .maxZoom = 17,
        // Run on donated servers; light interactive use only.
        .bulkDownloadAllowed = false,
    },
};

// Served by the OpenStreetMap Foundation under its tile usage policy; tile.osm.org is an
// alias of the same servers.
constexpr std::array<std::string_view, 2> kNoBulkDomains = {"tile.openstreetmap.org",
                                                            "tile.osm.org"};

}  // namespace

MapSourceParseResult ParseMapSource(std::string_view text) {
  MapSourceParseResult result;
  const std::string_view trimmed = Trimmed(text);
  // Empty text and "none" in any case return the result untouched, with no source set and an empty
  // error.
  if (trimmed.empty() || Lowered(trimmed) == "none") return result;
  if (IsUrl(trimmed)) {
    result.error = CheckUrlTemplate(trimmed);
    if (result.error.empty()) result.source = {MapSourceKind::kUrl, std::string(trimmed)};
    return result;
  }
  // Any text that is not an address is taken as a file path, without checking that the file
  // exists.
  result.source = {MapSourceKind::kMbtiles, std::string(trimmed)};
  return result;
}

std::string FormatMapSource(const MapSource& source) {
  switch (source.kind) {
    case MapSourceKind::kNone:
      return {};
    case MapSourceKind::kUrl:
      return source.value;
    case MapSourceKind::kMbtiles:
      if (!source.value.empty() && source.value.front() != '/' &&
          ParseMapSource(source.value).source != source) {
        return "./" + source.value;
      }
      return source.value;
  }
  return {};
}

std::span<const KnownMapServer> KnownMapServers() {
  return kKnownServers;
}

const KnownMapServer* FindKnownMapServer(std::string_view urlTemplate) {
  const std::string_view trimmed = Trimmed(urlTemplate);
  if (!IsUrl(trimmed)) return nullptr;
  const std::string wanted = ComparableTemplate(trimmed);
  for (const KnownMapServer& server : kKnownServers) {
    if (ComparableTemplate(server.urlTemplate) == wanted) return &server;
  }
  return nullptr;
}

bool BulkDownloadAllowed(const MapSource& source) {
  switch (source.kind) {
    case MapSourceKind::kNone:
      return false;
    case MapSourceKind::kMbtiles:
      return true;
    case MapSourceKind::kUrl:
      break;
  }
  // The host check comes first and covers every path and subdomain on the listed domains. The
  // known-server list then decides for exact templates, and any other address is allowed.
  const std::string host = HostOf(source.value);
  for (const std::string_view domain : kNoBulkDomains) {
    if (IsOnHost(host, domain)) return false;
  }
  if (const KnownMapServer* server = FindKnownMapServer(source.value)) {
    return server->bulkDownloadAllowed;
  }
  return true;
}

}  // namespace orv
