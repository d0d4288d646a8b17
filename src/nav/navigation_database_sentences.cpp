/*
 * Turns incoming WPD, WPL and RTE sentences into waypoints and routes that are merged into the
 * database, and writes the current waypoint or route back out as those sentences. Each source name
 * gets its own SourceParser with its own mutex, so lines from different sources never mix their
 * pending descriptions or partial routes. A WPD line only holds its description until a WPL line
 * of the same name arrives; the RTE response hands a finished route over through TakeRoute.
 * Generation uses one shared Generator whose RTE state is reloaded only when the current route
 * differs from generatorRoute_.
 */
#include "nav/navigation_database.h"

#include <utility>

#include "nav/item_name.h"
#include "nav/navigation_setting_keys.h"
#include "nmea/nmea_parser.h"
#include "nmea/rte_sentence.h"
#include "nmea/wpd_sentence.h"
#include "nmea/wpl_sentence.h"

namespace orv {

struct NavigationDatabase::SourceParser : RouteSink {
  SourceParser() {
    parser.AddResponse(wpd);
    parser.AddResponse(wpl);
    parser.AddResponse(rte);
    // Sorted once all responses are added.
    parser.SortResponses();
    // The RTE response hands each completed route back through TakeRoute, which leaves it in
    // finished for TakeSentence.
    rte.SetRouteSink(this);
  }
  void TakeRoute(RouteRecord route) override { finished = std::move(route); }
  void Reset() {
    hasPending = false;
    pendingName.clear();
    pendingDescription.clear();
    rte.Empty(1);
    finished.reset();
  }

  std::mutex mutex;
  NmeaParser parser;
  WpdSentence wpd;
  WplSentence wpl;
  RteSentence rte;
  std::optional<RouteRecord> finished;
  // The description of a WPD line, waiting for the WPL line of the same name.
  bool hasPending = false;
  std::string pendingName;
  std::string pendingDescription;
};

struct NavigationDatabase::Generator {
  WpdSentence wpd;
  WplSentence wpl;
  RteSentence rte;
};

// Here rather than beside the rest of the set-up: only this file sees the
// parser and the generator whole.
NavigationDatabase::NavigationDatabase()
    : waypoints_(TargetKind::kWaypoint, kWaypointLastUsedValue),
      routes_(TargetKind::kRoute, kRouteLastUsedValue),
      generator_(std::make_unique<Generator>()) {}

NavigationDatabase::~NavigationDatabase() = default;

// --- Reading -----------------------------------------------------------------

NavigationDatabase::SourceParser& NavigationDatabase::ParserFor(std::string_view source) {
  // parsersMutex_ guards only the map; the returned parser stays at the same address because the
  // map holds it through unique_ptr.
  std::lock_guard lock(parsersMutex_);
  auto found = parsers_.find(source);
  if (found == parsers_.end()) {
    found = parsers_.emplace(std::string(source), std::make_unique<SourceParser>()).first;
  }
  return *found->second;
}

void NavigationDatabase::ResetParsers() {
  std::lock_guard parsersLock(parsersMutex_);
  for (auto& [source, parser] : parsers_) {
    // Each parser's own lock is taken too, so a reset cannot run in the middle of TakeSentence on
    // that source.
    std::lock_guard parserLock(parser->mutex);
    parser->Reset();
  }
}

bool NavigationDatabase::TakeSentence(std::string_view text, std::string_view source) {
  SourceParser& parser = ParserFor(source);
  // Held across the merge so that the records of one source keep their order.
  std::lock_guard parserLock(parser.mutex);
  // Lines that are not accepted return false and leave the pending state as it was.
  if (parser.parser.Dispatch(text) != NmeaParser::Outcome::kAccepted) return false;
  const NmeaResponse* response = parser.parser.LastResponse();
  if (response == &parser.wpd) {
    parser.hasPending = true;
    parser.pendingName = parser.wpd.Name();
    parser.pendingDescription = parser.wpd.Description();
    return true;
  }
  if (response == &parser.wpl) {
    Waypoint waypoint(parser.wpl.Name(), parser.wpl.Position());
    // A description belongs only to the WPL line of its own name that follows it.
    if (parser.hasPending && parser.pendingName == waypoint.Name()) {
      waypoint.SetDescription(parser.pendingDescription);
    }
    parser.hasPending = false;
    // The merge runs whether or not the waypoint is storable; the result only reports whether it
    // had a known position and a valid name.
    const bool storable =
        waypoint.HasKnownPosition() && CheckItemName(waypoint.Name()) == ItemNameFault::kNone;
    MergeWaypoint(std::move(waypoint), source, MergeMode::kAsk);
    return storable;
  }
  if (response == &parser.rte && parser.finished) {
    Route route = Route::FromRecord(std::move(*parser.finished));
    // Cleared so a later RTE line that completes no route does not merge this one a second time.
    parser.finished.reset();
    parser.hasPending = false;
    const bool storable =
        CheckItemName(route.Name()) == ItemNameFault::kNone && FirstUnstorableName(route).empty();
    MergeRoute(std::move(route), source, MergeMode::kAsk);
    return storable;
  }
  // Accepted lines that finish nothing, such as an RTE line of a route still incomplete, count as
  // taken.
  return true;
}

// --- Generating ----------------------------------------------------------------

void NavigationDatabase::SetCurrentWaypoint(int index) {
  std::lock_guard lock(mutex_);
  waypoints_.SetCurrent(index);
}

void NavigationDatabase::SetCurrentRoute(int index) {
  std::lock_guard lock(mutex_);
  routes_.SetCurrent(index);
  // Forces the next RTE request to load the newly chosen route.
  generatorRoute_ = -1;
}

int NavigationDatabase::CurrentWaypoint() const {
  std::lock_guard lock(mutex_);
  return waypoints_.Current();
}

int NavigationDatabase::CurrentRoute() const {
  std::lock_guard lock(mutex_);
  return routes_.Current();
}

bool NavigationDatabase::GenerateSentence(std::string_view mnemonic, NmeaSentence& out) {
  std::lock_guard lock(mutex_);
  if (mnemonic == "WPD" || mnemonic == "WPL") {
    if (!waypoints_.Has(waypoints_.Current())) return false;
    const Waypoint& waypoint = waypoints_[waypoints_.Current()];
    if (mnemonic == "WPD") {
      generator_->wpd.SetDescription(waypoint.Name(), waypoint.Description());
      return generator_->wpd.Write(out);
    }
    generator_->wpl.SetWaypoint(waypoint.Position(), waypoint.Name());
    return generator_->wpl.Write(out);
  }
  if (mnemonic == "RTE") {
    const int route = routes_.Current();
    if (!routes_.Has(route)) return false;
    // The route is loaded into the RTE generator only when the current route changes, not on every
    // call.
    if (generatorRoute_ != route) {
      generator_->rte.SetRouteToWrite(routes_[route].ToRecord());
      generatorRoute_ = route;
    }
    return generator_->rte.Write(out);
  }
  // Any other mnemonic is not generated here.
  return false;
}

}  // namespace orv
