/*
 * Fetches map tiles over HTTP through a Qt network manager with a disk cache, and turns each reply
 * into a TileResult. Request collects callbacks per tile in pending_ and queues new tiles on
 * waiting_. StartWaiting starts the newest queued tiles while fewer than kMaxInFlight are running,
 * Start sends the GET, and Finish removes the entry, builds the result with Answer, starts more
 * queued tiles and then runs the callbacks. Answer sets the offline state, falls back to the
 * cache, and records the outcomes kept in failed_, so Lookup and Request return them without
 * asking again.
 */
#include "ui/qt_platform/http_tile_source.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace orv::ui {
namespace {

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Each byte goes through unsigned char so that std::tolower never receives a negative value for
// bytes above 127.
std::string Lowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Names a tile for messages as z/x/y; for example, z 3, x 4, y 5 gives "3/4/5".
std::string TileName(const TileKey& key) {
  return std::to_string(key.z) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y);
}

TileResult Failure(std::string why) {
  TileResult result;
  result.status = TileStatus::kError;
  result.error = std::move(why);
  return result;
}

// The image format the template's file name promises, empty when it names none.
std::string FormatOfTemplate(std::string_view urlTemplate) {
  // Only the part before any query or fragment counts, and case is ignored. For example,
  // ".../{y}.PNG?key=1" gives the path ".../{y}.png", which yields "png".
  const std::string path = Lowered(urlTemplate.substr(0, urlTemplate.find_first_of("?#")));
  auto endsWith = [&path](std::string_view suffix) { return path.ends_with(suffix); };
  if (endsWith(".png")) return "png";
  if (endsWith(".jpg") || endsWith(".jpeg")) return "jpg";
  if (endsWith(".webp")) return "webp";
  return {};
}

// maxZoom is clamped to at least minZoom, so the range is never inverted: min 5 and max 3 become 5
// and 5.
HttpTileSource::Config WithDefaults(HttpTileSource::Config config) {
  if (config.cacheFolder.empty()) config.cacheFolder = HttpTileSource::DefaultCacheFolder();
  if (config.userAgent.empty()) config.userAgent = HttpTileSource::DefaultUserAgent();
  config.minZoom = std::clamp(config.minZoom, 0, kMaxTileZoom);
  config.maxZoom = std::clamp(config.maxZoom, config.minZoom, kMaxTileZoom);
  return config;
}

// The server is out of reach (or something between pretends to be it), as opposed to a
// server that answers but refuses the tile.
bool IsUnreachable(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:   // the transfer timeout ends a reply so
    case QNetworkReply::SslHandshakeFailedError:  // a captive portal, most often
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return true;
    default:
      // Every Qt proxy error code from ProxyConnectionRefusedError to UnknownProxyError also
      // counts as unreachable, because of where those codes sit in Qt's enum.
      return error >= QNetworkReply::ProxyConnectionRefusedError &&
             error <= QNetworkReply::UnknownProxyError;
  }
}

bool IsServerFailure(QNetworkReply::NetworkError error) {
  // Covers the span of Qt's server-side error codes. These are the failures Answer leaves
  // unremembered so they can be retried.
  return error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
}

// Takes the first header whose name matches, ignoring case, and returns its value lowercased, so
// callers can search for "max-age" or "no-cache" in any spelling. Returns empty when the header is
// absent.
QByteArray CachedHeader(const QNetworkCacheMetaData& meta, const QByteArray& name) {
  for (const auto& [header, value] : meta.rawHeaders()) {
    if (header.compare(name, Qt::CaseInsensitive) == 0) return value.toLower();
  }
  return {};
}

// Whether the server said how long the tile stays fresh (max-age or Expires).
bool StatesFreshness(const QNetworkCacheMetaData& meta) {
  // Any Expires header counts, whatever its value.
  if (CachedHeader(meta, "Cache-Control").contains("max-age")) return true;
  for (const auto& [header, value] : meta.rawHeaders()) {
    if (header.compare("Expires", Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Whether Qt will answer from the cache without asking the server, by the same rule.
bool IsFresh(const QNetworkCacheMetaData& meta) {
  // Without a valid expiration date nothing is fresh, and no-cache always forces revalidation. The
  // tile stays fresh up to and including its expiration second (secsTo is 0 or more).
  if (!meta.isValid() || !meta.expirationDate().isValid()) return false;
  if (CachedHeader(meta, "Cache-Control").contains("no-cache")) return false;
  return QDateTime::currentDateTimeUtc().secsTo(meta.expirationDate()) >= 0;
}

}  // namespace

// Returns the message for the first problem found, checking in this order: empty, scheme, braces
// and names, missing z/x/y, sub-domains, and finally parsing as a URL.
std::string HttpTileSource::CheckTemplate(std::string_view urlTemplate,
                                          std::string_view subdomains) {
  if (urlTemplate.empty()) return "No tile server address is given.";
  const std::string lower = Lowered(urlTemplate);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
    return "The tile server address " + Quoted(urlTemplate) +
           " must start with http:// or https://.";
  }
  // The order matches "zxys", so the position found in that string indexes this array.
  bool has[4] = {};  // z, x, y, s
  for (std::size_t i = 0; i < urlTemplate.size(); ++i) {
    // A } reached here has no {, because a matched } is skipped by setting i to close.
    if (urlTemplate[i] == '}') {
      return "The tile server address " + Quoted(urlTemplate) + " has a } without its {.";
    }
    if (urlTemplate[i] != '{') continue;
    const std::size_t close = urlTemplate.find('}', i);
    if (close == std::string_view::npos) {
      return "The tile server address " + Quoted(urlTemplate) + " has a { without its }.";
    }
    const std::string_view name = urlTemplate.substr(i + 1, close - i - 1);
    // The size check is needed because find also matches longer or empty names. For example,
    // "{xy}" is found at 1 and "{}" at 0, but both are refused.
    const std::size_t known = std::string_view("zxys").find(name);
    if (name.size() != 1 || known == std::string_view::npos) {
      return "The tile server address " + Quoted(urlTemplate) + " has {" + std::string(name) +
             "}; only {z}, {x}, {y} and {s} are filled in.";
    }
    has[known] = true;
    i = close;
  }
  std::string missing;
  // Only z, x and y are required; a template with just {z} is told it "lacks {x}, {y}".
  for (int i = 0; i < 3; ++i) {
    if (has[i]) continue;
    if (!missing.empty()) missing += ", ";
    missing += std::string("{") + "zxy"[i] + "}";
  }
  if (!missing.empty()) {
    return "The tile server address " + Quoted(urlTemplate) + " lacks " + missing +
           ": it must name the tile by {z}, {x} and {y}.";
  }
  if (has[3]) {
    if (subdomains.empty()) {
      return "The tile server address " + Quoted(urlTemplate) +
             " uses {s}, but no sub-domain letters are given.";
    }
    for (const char c : subdomains) {
      if (!std::isalnum(static_cast<unsigned char>(c))) {
        return "The sub-domains " + Quoted(subdomains) + " must be letters or digits.";
      }
    }
  }
  // Fills the template for tile 0/0/0 and parses it strictly. An address that parses but has no
  // host is told it names no server.
  const QUrl url(QString::fromStdString(TileUrl(urlTemplate, subdomains, TileKey{})),
                 QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) {
    std::string why = url.isValid() ? "it names no server" : url.errorString().toStdString();
    return "The tile server address " + Quoted(urlTemplate) + " is not valid: " + why + ".";
  }
  return {};
}

// Copies the template one character at a time and replaces each known placeholder. Anything else
// is copied unchanged, including {s} when no sub-domains are given and a { with no }.
std::string HttpTileSource::TileUrl(std::string_view urlTemplate, std::string_view subdomains,
                                    const TileKey& key) {
  std::string url;
  url.reserve(urlTemplate.size() + 16);
  for (std::size_t i = 0; i < urlTemplate.size(); ++i) {
    const std::size_t close =
        urlTemplate[i] == '{' ? urlTemplate.find('}', i) : std::string_view::npos;
    const std::string_view name =
        close == std::string_view::npos ? "" : urlTemplate.substr(i + 1, close - i - 1);
    if (name == "z") {
      url += std::to_string(key.z);
    } else if (name == "x") {
      url += std::to_string(key.x);
    } else if (name == "y") {
      url += std::to_string(key.y);
    } else if (name == "s" && !subdomains.empty()) {
      const std::int64_t count = std::ssize(subdomains);
      // Summing in int64 avoids int overflow, and the second modulo keeps the index non-negative
      // if x + y is negative. For example, "abc" with x 5 and y 3 gives 8 mod 3 = 2, which picks
      // 'c'.
      const std::int64_t pick = ((std::int64_t{key.x} + key.y) % count + count) % count;
      url += subdomains[static_cast<std::size_t>(pick)];
    } else {
      url += urlTemplate[i];
      continue;
    }
    // Jumps to the }, so the loop carries on after the placeholder.
    i = close;
  }
  return url;
}

std::string HttpTileSource::DefaultCacheFolder() {
  return (QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tiles").toStdString();
}

std::string HttpTileSource::DefaultUserAgent() {
  const QString version = QCoreApplication::applicationVersion();
  std::string agent = "Orvelle";
  if (!version.isEmpty()) agent += "/" + version.toStdString();
  return agent + " (GPS track recorder for Linux)";
}

// config_ is declared before templateError_, so it is built first and CheckTemplate sees the
// config with its defaults already applied.
HttpTileSource::HttpTileSource(Config config)
    : config_(WithDefaults(std::move(config))),
      templateError_(CheckTemplate(config_.urlTemplate, config_.subdomains)),
      manager_(std::make_unique<QNetworkAccessManager>()) {
  info_.name = config_.name;
  info_.attribution = config_.attribution;
  info_.format = FormatOfTemplate(config_.urlTemplate);
  info_.minZoom = config_.minZoom;
  info_.maxZoom = config_.maxZoom;

  auto* cache = new QNetworkDiskCache(manager_.get());
  cache->setCacheDirectory(QString::fromStdString(config_.cacheFolder));
  cache->setMaximumCacheSize(config_.cacheBytes);
  manager_->setCache(cache);  // the manager owns it
  // cache_ is a plain pointer that is valid only as long as manager_ lives.
  cache_ = cache;
}

HttpTileSource::~HttpTileSource() {
  // Disconnects every running reply, so none of them can call Finish on a destroyed source.
  CancelPending();
}

TileResult HttpTileSource::Lookup(const TileKey& key) {
  if (!templateError_.empty()) return Failure(templateError_);
  // The template error comes first, then tiles outside the grid or the zoom range get an empty
  // result without touching the cache.
  if (!IsTileInGrid(key) || key.z < info_.minZoom || key.z > info_.maxZoom) return {};
  // failed_ holds both errors and empty "no tile here" results.
  if (auto failed = failed_.find({key.z, key.x, key.y}); failed != failed_.end()) {
    return failed->second;
  }
  return FromCache(UrlOf(key));
}

void HttpTileSource::Request(const TileKey& key, TileCallback done) {
  const Key id{key.z, key.x, key.y};
  if (!templateError_.empty()) return done(key, Failure(templateError_));
  if (!IsTileInGrid(key) || key.z < info_.minZoom || key.z > info_.maxZoom) {
    return done(key, TileResult{});
  }
  if (auto failed = failed_.find(id); failed != failed_.end()) return done(key, failed->second);

  // The callback is added whether or not the tile was already pending, so repeated requests share
  // one fetch. Only the first request queues it.
  auto [entry, added] = pending_.try_emplace(id);
  entry->second.callbacks.push_back(std::move(done));
  if (!added) return;
  entry->second.url = UrlOf(key);
  waiting_.push_back(id);
  StartWaiting();
}

void HttpTileSource::CancelPending() {
  // pending_ is swapped out first, so pending_ is already empty by the time the replies are
  // aborted. Callbacks of dropped entries are never called.
  std::map<Key, Pending> dropped;
  dropped.swap(pending_);
  waiting_.clear();
  inFlight_ = 0;
  for (auto& [id, pending] : dropped) {
    // Entries still waiting for their turn have no reply and are simply discarded.
    if (pending.reply == nullptr) continue;
    // Aborting finishes the reply at once: cut it loose first so no callback runs.
    QObject::disconnect(pending.finished);
    pending.reply->abort();
    pending.reply->deleteLater();
  }
}

void HttpTileSource::StartWaiting() {
  while (inFlight_ < kMaxInFlight && !waiting_.empty()) {
    // Takes from the back, so the tile asked for last starts first. Ids with no pending entry are
    // skipped.
    const Key id = waiting_.back();
    waiting_.pop_back();
    if (auto entry = pending_.find(id); entry != pending_.end()) Start(id, entry->second);
  }
}

void HttpTileSource::Start(const Key& id, Pending& pending) {
  QNetworkRequest request(pending.url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(config_.userAgent));
  // Qt then answers fresh tiles from the cache and asks conditionally for stale ones.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setTransferTimeout(config_.timeoutMs);
  // Decided before the request is sent. If the cached copy is stale, Qt has to ask the server, so
  // even an answer served from the cache then proves the server is reachable.
  pending.mayReachServer = !IsFresh(cache_->metaData(pending.url));
  QNetworkReply* reply = manager_->get(request);
  pending.reply = reply;
  ++inFlight_;
  // Capturing the reply lets Finish ignore a reply that no longer belongs to the entry. Using
  // manager_ as the context ends the connection when the manager goes away.
  pending.finished = QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                                      [this, id, reply] { Finish(id, reply); });
}

void HttpTileSource::Finish(const Key& id, QNetworkReply* reply) {
  // Scheduled first, so the reply is freed on every path, including the early return.
  reply->deleteLater();
  auto entry = pending_.find(id);
  // A reply that was cut loose, or that belongs to an entry replaced after cancelling, is dropped
  // here.
  if (entry == pending_.end() || entry->second.reply != reply) return;
  // The entry is moved out and erased before the callbacks run, so a callback that asks for the
  // same tile starts a new fetch.
  Pending pending = std::move(entry->second);
  pending_.erase(entry);
  --inFlight_;
  const TileResult result = Answer(id, *reply, pending);
  // Queued tiles start before the callbacks run, while this is still certain to be alive.
  StartWaiting();
  const TileKey key{std::get<0>(id), std::get<1>(id), std::get<2>(id)};
  // Only locals from here on: a callback may end this source.
  for (TileCallback& done : pending.callbacks) done(key, result);
}

TileResult HttpTileSource::Answer(const Key& id, QNetworkReply& reply, const Pending& pending) {
  const TileKey key{std::get<0>(id), std::get<1>(id), std::get<2>(id)};
  const QNetworkReply::NetworkError error = reply.error();
  if (error == QNetworkReply::NoError) {
    const bool fromCache = reply.attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    // A fresh cache hit says nothing about the server, so it leaves the offline state as it is.
    if (!fromCache || pending.mayReachServer) SetOffline(false);
    std::string bytes = reply.readAll().toStdString();
    // An empty body is dropped from the cache and remembered as an empty result.
    if (bytes.empty()) {
      cache_->remove(pending.url);
      return Remember(id, TileResult{});  // "no tile here", as some servers answer the sea
    }
    const std::string format(SniffTileFormat(bytes));
    if (format.empty()) {
      // Out of the cache too, so that no later run takes it for a tile.
      cache_->remove(pending.url);
      return Remember(id, Failure("Tile " + TileName(key) + " from " +
                                  pending.url.toString().toStdString() + " is not an image."));
    }
    KeepUnstatedTile(pending.url);
    TileResult found;
    found.status = TileStatus::kFound;
    found.bytes = std::move(bytes);
    found.format = format;
    return found;
  }

  TileResult failure = Failure("Tile " + TileName(key) + ": " + reply.errorString().toStdString());
  // Not remembered: the cached copy is served whatever its age, and a later request tries the
  // server again.
  if (IsUnreachable(error)) {
    SetOffline(true);
    TileResult cached = FromCache(pending.url);
    return cached.status == TileStatus::kFound ? cached : failure;
  }
  SetOffline(false);  // the server answered, if only to fail
  // Worth asking again later; Qt has already answered from the cache if it could.
  if (IsServerFailure(error)) return failure;
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // 404 and 410 are remembered as no tile. Any other refusal, such as 403, is remembered as an
  // error.
  if (status == 404 || status == 410) return Remember(id, TileResult{});
  return Remember(id, failure);
}

TileResult HttpTileSource::FromCache(const QUrl& url) const {
  // The unique_ptr takes ownership of the device that data() returns. Cached bytes that are not an
  // image count as nothing cached.
  const std::unique_ptr<QIODevice> device(cache_->data(url));
  if (!device) return {};
  TileResult result;
  result.bytes = device->readAll().toStdString();
  result.format = SniffTileFormat(result.bytes);
  if (result.format.empty()) return {};
  result.status = TileStatus::kFound;
  return result;
}

void HttpTileSource::KeepUnstatedTile(const QUrl& url) {
  QNetworkCacheMetaData meta = cache_->metaData(url);
  // Only entries whose server gave neither max-age nor Expires get a date set here.
  if (!meta.isValid() || StatesFreshness(meta)) return;
  // A tile revalidated after its week comes back with the old date: start a new week.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (meta.expirationDate().isValid() && meta.expirationDate() > now) return;
  // A tile fetched now without cache headers stays fresh until now plus kKeepDaysWhenUnstated
  // days.
  meta.setExpirationDate(now.addDays(kKeepDaysWhenUnstated));
  cache_->updateMetaData(meta);
}

TileResult HttpTileSource::Remember(const Key& id, TileResult result) {
  // Overwrites any earlier entry for the tile. Nothing removes entries, so they last as long as
  // the source.
  failed_[id] = result;
  return result;
}

void HttpTileSource::SetOffline(bool offline) {
  // The callback runs only on a real change.
  if (offline_ == offline) return;
  offline_ = offline;
  if (onOfflineChanged_) onOfflineChanged_(offline);
}

QUrl HttpTileSource::UrlOf(const TileKey& key) const {
  return QUrl(QString::fromStdString(TileUrl(config_.urlTemplate, config_.subdomains, key)));
}

}  // namespace orv::ui
