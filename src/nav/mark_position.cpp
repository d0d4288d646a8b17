/*
 * Models the Mark Position dialog and carries out the Man Overboard command against the navigation
 * database. Update records the position; the first known one sets the default name and may create
 * a source route. While averaging is on, each position is also fed to the averager. Store, Cancel
 * or Close ends the session, and after that Update, Store and Cancel do nothing. The start numbers
 * in the settings step forward as names are used and step back when an empty source route is
 * dropped.
 */
#include "nav/mark_position.h"

#include "nav/navigation_database.h"
#include "nav/navigation_setting_keys.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"

namespace orv {
namespace {

constexpr std::uint32_t kLastStartNumber = 9999;

// Only these outcomes mean the waypoint is in the list; any other outcome counts as not stored.
bool WasStored(MergeOutcome outcome) {
  return outcome == MergeOutcome::kAppended || outcome == MergeOutcome::kMovedToEnd ||
         outcome == MergeOutcome::kReplaced || outcome == MergeOutcome::kRenamed;
}

LatLong ToLatLong(const GeoPoint& point) {
  LatLong position;
  position.SetDegrees(point.latitude, point.longitude);
  return position;
}

// StartNumber moves forward or back within 0..9999, wrapping at both ends.
void StepStartNumber(SettingsStore* settings, std::string_view key, bool forward) {
  // With no settings, the number neither steps nor wraps.
  if (settings == nullptr) return;
  const std::uint32_t number =
      settings->ReadDword(SettingsHive::kCurrentUser, key, kStartNumberValue).value_or(0);
  std::uint32_t next = 0;
  if (forward) {
    next = number >= kLastStartNumber ? 0 : number + 1;
  } else {
    // A missing value reads as 0. An out-of-range value such as 12000 steps back to 9999, and
    // steps forward to 0.
    next = (number == 0 || number > kLastStartNumber) ? kLastStartNumber : number - 1;
  }
  settings->WriteDword(SettingsHive::kCurrentUser, key, kStartNumberValue, next);
}

}  // namespace

MarkPositionSession::MarkPositionSession(NavigationDatabase& database, SettingsStore* settings,
                                         std::string source)
    : database_(database), settings_(settings), source_(std::move(source)) {
  if (settings_ != nullptr) {
    // A missing setting reads as 1, so averaging starts on. Null settings keep the member default,
    // which is also on.
    averaging_ =
        settings_->ReadDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, kAveragingValue)
            .value_or(1) != 0;
  }
}

void MarkPositionSession::ToggleAveraging(Prompter* prompter) {
  if (!averaging_) {
    averaging_ = true;
    return;
  }
  if (prompter != nullptr) {
    Prompt prompt;
    prompt.text = kAveragingQuestion;
    prompt.caption = "Question";
    prompt.icon = PromptIcon::kQuestion;
    prompt.buttons = PromptButtons::kYesNo;
    prompt.defaultButton = 1;
    // Any answer but Yes keeps averaging on and keeps the samples collected so far.
    if (prompter->Ask(prompt) != PromptAnswer::kYes) return;
  }
  averaging_ = false;
  averager_.Clear();
}

void MarkPositionSession::Update(const std::optional<GeoPoint>& current) {
  // A closed session ignores late ticks, so it neither refills nor samples.
  if (closed_) return;
  current_ = current;
  if (!current_) return;
  // The first fill happens on the first known position, not at construction, so a session that
  // never gets a fix creates no route.
  if (!filled_) FirstFill();
  if (averaging_) averager_.Offer(*current_);
}

void MarkPositionSession::FirstFill() {
  filled_ = true;
  name_ = database_.DefaultNewName(ItemKind::kWaypoint);

  const DatabaseContents contents = database_.Contents();
  for (const Route& route : contents.routes) {
    // An existing route for this source is reused and source_route_ stays empty, so this session
    // never removes it.
    if (route.PlaceToStore() == source_) return;
  }
  Route route(database_.DefaultNewName(ItemKind::kRoute), {}, RouteType::kComplete);
  const std::string name = route.Name();
  // The name is kept only when the route was appended. The route start number steps forward
  // whatever the outcome.
  if (database_.MergeRoute(std::move(route), source_, MergeMode::kSilent) ==
      MergeOutcome::kAppended) {
    source_route_ = name;
  }
  StepStartNumber(settings_, kRouteNamingKey, true);
}

std::optional<GeoPoint> MarkPositionSession::PositionToStore() const {
  if (averaging_) {
    if (const auto average = averager_.Average()) return average;
  }
  return current_;
}

bool MarkPositionSession::Store(std::string_view description) {
  // current_ is known here, so PositionToStore falls back to it and never returns empty.
  if (closed_ || !current_) return false;
  const std::optional<GeoPoint> position = PositionToStore();

  Waypoint waypoint(name_, ToLatLong(*position));
  waypoint.SetDescription(description);
  const bool stored =
      WasStored(database_.MergeWaypoint(std::move(waypoint), source_, MergeMode::kAsk));
  if (stored) {
    // The merge leaves the record it stored as the last used one; it may carry another
    // name when the user chose to save under a new one.
    const int index = database_.LastUsedWaypoint();
    database_.SetLastUsedWaypoint(index, true);
    const std::optional<Waypoint> kept = database_.WaypointAt(index);
    // The mark goes into the selected route under the name it was stored with.
    if (kept && selected_route_ >= 0) database_.AddWaypointToRoute(selected_route_, kept->Name());
  }

  // An empty source route goes; one that now holds waypoints becomes the last used route.
  if (!DropEmptySourceRoute()) {
    const int index = database_.FindRoute(source_route_);
    if (index >= 0) database_.SetLastUsedRoute(index, true);
  }
  // The waypoint number steps forward even when the merge stored nothing.
  StepStartNumber(settings_, kWaypointNamingKey, true);
  Close();
  return stored;
}

void MarkPositionSession::Cancel() {
  if (closed_) return;
  // A cancelled mark leaves nothing behind, not even the route made for it.
  DropEmptySourceRoute();
  Close();
}

bool MarkPositionSession::DropEmptySourceRoute() {
  // This session created no route, so there is nothing to drop.
  if (source_route_.empty()) return false;
  const int index = database_.FindRoute(source_route_);
  const std::optional<Route> route = database_.RouteAt(index);
  // A route that is gone, or that now holds waypoints, is left alone.
  if (!route || route->Size() != 0) return false;
  database_.RemoveRouteAt(index);
  // This undoes the route number step taken at the first fill.
  StepStartNumber(settings_, kRouteNamingKey, false);
  return true;
}

void MarkPositionSession::Close() {
  if (closed_) return;
  closed_ = true;
  averager_.Clear();
  // The averaging choice is saved as 1 or 0, so the next session starts the way this one ended.
  if (settings_ != nullptr) {
    settings_->WriteDword(SettingsHive::kCurrentUser, kGeneralSettingsKey, kAveragingValue,
                          averaging_ ? 1 : 0);
  }
}

bool MarkManOverboard(NavigationDatabase& database, bool live_source_active,
                      const std::optional<GeoPoint>& position, std::string_view source,
                      std::string_view description) {
  if (!live_source_active || !position) return false;
  Waypoint waypoint(kManOverboardName, ToLatLong(*position));
  waypoint.SetDescription(description);
  if (!WasStored(database.MergeWaypoint(std::move(waypoint), source, MergeMode::kAsk))) {
    return false;
  }
  // The merge leaves the record it stored as the last used one, so this index is the waypoint to
  // target.
  const int index = database.LastUsedWaypoint();
  database.SetLastUsedWaypoint(index, true);
  // Go To, but never as a toggle: a second alarm must not switch guidance off.
  if (database.Target() != ActiveTarget{TargetKind::kWaypoint, index}) database.GoTo(index);
  return true;
}

}  // namespace orv
