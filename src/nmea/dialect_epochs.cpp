#include "nmea/dialect_epochs.h"

namespace orv {
namespace {

// While the stream is undecided, at most this many seconds with a position
// wait; older ones go. A stream with RMC fixes but no GGA fix stays undecided
// for good and must not grow without bound.
constexpr size_t kMaxHeldSeconds = 64;

}  // namespace

FixTime DialectEpochs::TimeOfDayOf(const FixTime& time) {
  return FixTime::TimeOfDay(time.Hour(), time.Minute(), time.Second());
}

void DialectEpochs::Enter(const FixTime& time) {
  ended_ = false;
  const FixTime timeOfDay = TimeOfDayOf(time);
  const bool backwards = hasLastTime_ && timeOfDay < lastTimeOfDay_;
  hasLastTime_ = true;
  lastTimeOfDay_ = timeOfDay;
  if (hasOpen_ && open_.timeOfDay == timeOfDay) return;
  CloseOpen();
  // Past midnight (or a capture joined to an older one) the last date no
  // longer tells the day; the second just closed still had it.
  if (backwards) hasCarriedDate_ = false;
  open_ = Second();
  open_.timeOfDay = timeOfDay;
  hasOpen_ = true;
}

void DialectEpochs::CloseOpen() {
  if (!hasOpen_) return;
  hasOpen_ = false;
  if (!open_.dateSet && hasCarriedDate_ && TimeOfDayOf(carriedDate_) <= open_.timeOfDay) {
    open_.dateSet = true;
    open_.date = carriedDate_;
  }
  if (open_.fixFromGga) ++fixSecondsClosed_;
  if (open_.positionSet) {
    closed_.push_back(open_);
    if (dialect_ == Dialect::kUndecided && closed_.size() > kMaxHeldSeconds) closed_.pop_front();
  }
  if (dialect_ == Dialect::kUndecided && fixSecondsClosed_ >= kSecondsToDecide) {
    dialect_ = Dialect::kSeparate;
  }
}

void DialectEpochs::CheckPair() {
  if (!open_.ggaSeen || !open_.rmcSeen) return;
  // A receiver of the common kind: its seconds belong to the track's own rule.
  dialect_ = Dialect::kPaired;
  hasOpen_ = false;
  closed_.clear();
}

void DialectEpochs::TakeDate(const FixTime& dated, bool fromRmc) {
  hasCarriedDate_ = true;
  carriedDate_ = dated;
  if (!hasOpen_) return;
  if (!open_.dateSet || (fromRmc && !open_.dateFromRmc)) {
    open_.dateSet = true;
    open_.dateFromRmc = fromRmc;
    open_.date = dated;
  }
}

void DialectEpochs::NoteGga(const FixTime& time, bool timeKnown) {
  if (Off()) return;
  if (timeKnown) Enter(time);
  if (!hasOpen_) return;
  open_.ggaSeen = true;
  CheckPair();
}

void DialectEpochs::NoteGns(const FixTime& time, bool timeKnown) {
  if (Off()) return;
  if (timeKnown) Enter(time);
}

void DialectEpochs::NoteFix(const FixTime& time, const LatLong& position, double altitudeMsl,
                            double geoidSeparation, int32_t satellitesInUse) {
  if (Off()) return;
  Enter(time);
  open_.fixFromGga = true;
  if (!open_.positionSet) {
    open_.positionSet = true;
    open_.position = position;
  }
  open_.altitudeMsl = altitudeMsl;
  open_.geoidSeparation = geoidSeparation;
  open_.satellitesInUse = satellitesInUse;
}

void DialectEpochs::NoteRmc(const FixTime& time, bool timeKnown) {
  if (Off()) return;
  if (timeKnown) Enter(time);
  if (!hasOpen_) return;
  open_.rmcSeen = true;
  CheckPair();
}

void DialectEpochs::NoteRmcFix(const FixTime& dated, const LatLong& position, double speedKnots,
                               double courseDegrees, double magneticVariation,
                               EastWest variationDirection) {
  if (Off()) return;
  Enter(dated);
  open_.rmcFix = true;
  if (!open_.positionSet) {
    open_.positionSet = true;
    open_.position = position;
  }
  open_.motionSet = true;
  open_.motionFromRmc = true;
  open_.speedKnots = speedKnots;
  open_.courseDegrees = courseDegrees;
  open_.magneticVariation = magneticVariation;
  open_.variationDirection = variationDirection;
  if (!dated.IsTimeOnly()) TakeDate(dated, true);
}

void DialectEpochs::NoteZda(const FixTime& time, bool dated) {
  if (Off()) return;
  Enter(time);
  if (dated) TakeDate(time, false);
}

void DialectEpochs::NoteVtg(double speedKnots, double courseDegrees) {
  if (Off() || !hasOpen_ || open_.motionFromRmc) return;
  open_.motionSet = true;
  open_.speedKnots = speedKnots;
  open_.courseDegrees = courseDegrees;
}

void DialectEpochs::NoteRejected() {
  if (Off() || !hasOpen_) return;
  // The second's content goes, as the track drops its epoch; which sentences
  // it held still counts for telling the kind of receiver.
  Second dropped;
  dropped.timeOfDay = open_.timeOfDay;
  dropped.ggaSeen = open_.ggaSeen;
  dropped.rmcSeen = open_.rmcSeen;
  dropped.committedByRule = open_.committedByRule;
  open_ = dropped;
}

void DialectEpochs::NoteRuleCommitted(const FixTime& time) {
  if (Off()) return;
  const FixTime timeOfDay = TimeOfDayOf(time);
  // Older seconds still held would come after the rule's point: they go, so
  // that points stay in the order of the stream.
  for (size_t i = 0; i < closed_.size(); ++i) {
    if (closed_[i].timeOfDay == timeOfDay) {
      closed_.erase(closed_.begin(), closed_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return;
    }
  }
  if (hasOpen_ && open_.timeOfDay == timeOfDay) {
    open_.committedByRule = true;
    closed_.clear();
  }
}

void DialectEpochs::EndOfInput() {
  if (Off()) return;
  CloseOpen();
  ended_ = true;
  if (dialect_ == Dialect::kUndecided && fixSecondsClosed_ > 0) dialect_ = Dialect::kSeparate;
}

bool DialectEpochs::NextPoint(const FixTime* heldByRule, TrackPoint& out) {
  if (dialect_ != Dialect::kSeparate) return false;
  while (!closed_.empty()) {
    const Second& front = closed_.front();
    if (!front.committedByRule && heldByRule != nullptr &&
        TimeOfDayOf(*heldByRule) == front.timeOfDay) {
      // The rule stores it if the next sentence is an RMC. At the end of the
      // input an RMC-only second stays unstored, as the rule leaves its last
      // RMC-only point; one with a GGA or GNS fix is stored here.
      if (!ended_) return false;
      if (!front.fixFromGga) {
        closed_.pop_front();
        continue;
      }
    }
    const bool made = !front.committedByRule && PointOf(front, out);
    closed_.pop_front();
    if (made && (!hasGiven_ || out.GetFixTime() != lastGiven_)) {
      hasGiven_ = true;
      lastGiven_ = out.GetFixTime();
      return true;
    }
  }
  return false;
}

bool DialectEpochs::PointOf(const Second& second, TrackPoint& out) const {
  // Positions come only from the receiver's fixes; a point without a known
  // date is not stored.
  if (!second.positionSet || !second.dateSet) return false;
  out.Reset();
  const FixTime& t = second.timeOfDay;
  out.AssignFixTime(FixTime::FromFields(second.date.Year(), second.date.Month(), second.date.Day(),
                                        t.Hour(), t.Minute(), t.Second()));
  out.SetTimeSet(true);
  out.SetPosition(second.position);
  if (second.motionSet) {
    out.SetSpeedKnots(second.speedKnots);
    out.SetCourseDegrees(second.courseDegrees);
    out.SetMagneticVariation(second.magneticVariation);
    out.SetVariationDirection(second.variationDirection);
  }
  out.SetAltitudeMsl(second.altitudeMsl);
  out.SetGeoidSeparation(second.geoidSeparation);
  out.SetSatellitesInUse(second.satellitesInUse);
  out.SetRmcSeen(second.rmcFix);
  out.SetGgaSeen(second.fixFromGga);
  out.MarkComplete();
  return true;
}

}  // namespace orv
