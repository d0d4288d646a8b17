/*
 * Assembles NMEA sentences into track points, stores them through the trip statistics' acceptance
 * check and moves a playback cursor over the stored points. The parser base dispatches each
 * sentence into working_, and TakeOutcome decides what happens next: a complete epoch is
 * committed, an RMC-only epoch is held in pending_ until the next RMC, and a rejected sentence
 * drops both. Until DialectEpochs has decided on paired GGA and RMC, every outcome is also fed to
 * it, and its points go through the same CommitPoint. Public methods take mutex_ for their whole
 * run, except Playback, SetSpeedZoom and SetPlayback, which touch only atomics; the Locked helpers
 * expect the lock to be held.
 */
#include "app/track.h"

#include <new>

namespace orv {

Track::Track(TrackKind kind) : kind_(kind) {
  // Only these six go into the parser's table; SortResponses runs after the last add so the table
  // is whole before any sentence is dispatched.
  AddResponse(gga_);
  AddResponse(gll_);
  AddResponse(gsa_);
  AddResponse(gsv_);
  AddResponse(rmc_);
  AddResponse(vtg_);
  SortResponses();
}

bool Track::ProcessSentence(std::string_view text, int& errorOut) {
  std::lock_guard lock(mutex_);
  // The result is true only for kAccepted, as TakeOutcome returns it.
  return TakeOutcome(Dispatch(text, working_), errorOut);
}

void Track::ProcessSentences(std::span<const IndexedLine> lines, int& errorOut) {
  std::lock_guard lock(mutex_);
  for (const IndexedLine& line : lines) {
    // The index was built beforehand, so only dispatching happens under the lock; errorOut is
    // checked after each line.
    TakeOutcome(Dispatch(line.text, *line.index, working_), errorOut);
    if (errorOut != 0) return;
  }
}

bool Track::TakeOutcome(Outcome outcome, int& errorOut) {
  switch (outcome) {
    case Outcome::kIgnored:
      break;
    case Outcome::kRejected:
      // A refused GPS sentence drops both the epoch being built and the held RMC-only epoch.
      working_.Reset();
      pending_.Reset();
      break;
    case Outcome::kAccepted:
      RememberSatellites();
      if (working_.Complete()) {
        // The time is read before CommitPoint, which resets the point it is given.
        const FixTime time = working_.GetFixTime();
        CommitPoint(working_, errorOut);
        dialects_.NoteRuleCommitted(time);
        // A complete epoch replaces any held RMC-only epoch, so the held one is dropped
        // uncommitted.
        pending_.Reset();
      } else if (working_.LastWasRmc()) {
        // An RMC-only epoch waits here until the next RMC shows that no GGA of
        // its second is coming.
        if (pending_.Complete()) {
          // The earlier held epoch is committed before the new one takes its place.
          const FixTime time = pending_.GetFixTime();
          CommitPoint(pending_, errorOut);
          dialects_.NoteRuleCommitted(time);
        }
        // MarkComplete is what lets the next call see pending_.Complete() as "an epoch is held".
        pending_ = working_;
        pending_.MarkComplete();
      } else if (pending_.Complete()) {
        // Held points are always complete: an incomplete one is already clear.
        pending_.Reset();
      }
      break;
  }
  // Once the rule has decided on paired sentences, the second rule is skipped entirely; its points
  // are stored only while no error is set.
  if (dialects_.Decided() != DialectEpochs::Dialect::kPaired) {
    NoteForDialects(outcome);
    if (errorOut == 0) StoreDialectPoints(errorOut);
  }
  return outcome == Outcome::kAccepted;
}

void Track::FinishInput(int& errorOut) {
  std::lock_guard lock(mutex_);
  if (dialects_.Decided() == DialectEpochs::Dialect::kPaired) return;
  dialects_.EndOfInput();
  StoreDialectPoints(errorOut);
}

void Track::NoteForDialects(Outcome outcome) {
  NmeaResponse* response = LastResponse();
  if (outcome == Outcome::kIgnored) {
    // Ignored sentences matter here only for GNS and ZDA, which are parsed by their own objects
    // because the table never dispatches them.
    if (!IsGood()) return;
    const std::string_view mnemonic = MnemonicOf(Sentence());
    if (mnemonic == gns_.Mnemonic()) {
      if (!gns_.Parse(Sentence())) {
        dialects_.NoteRejected();
        return;
      }
      const GnsValues& v = gns_.Parsed();
      // Time counts as known when its text has at least six characters, as in "123519".
      dialects_.NoteGns(v.time, v.timeText.size() >= 6);
      if (gns_.HasFix()) {
        dialects_.NoteFix(v.time, v.position, v.altitude, v.geoidalSeparation, v.satellitesInUse);
      }
    } else if (mnemonic == zda_.Mnemonic()) {
      if (!zda_.Parse(Sentence())) {
        dialects_.NoteRejected();
        return;
      }
      dialects_.NoteZda(zda_.Parsed().time, zda_.Parsed().dated);
    }
    return;
  }
  if (outcome == Outcome::kRejected) {
    // An RMC with status V still shows that the receiver sends RMC in this
    // second; it is parsed once more here, which the epoch above never reads.
    if (response == &rmc_ && rmc_.Parse(Sentence())) {
      dialects_.NoteRmc(rmc_.Parsed().time, rmc_.Parsed().timeText.size() >= 6);
    }
    dialects_.NoteRejected();
    return;
  }
  if (response == &gga_) {
    const GgaValues& v = gga_.Parsed();
    const bool timeKnown = v.timeText.size() >= 6;
    dialects_.NoteGga(v.time, timeKnown);
    // A GGA gives the second rule a fix only with known time, nonzero quality, HDOP within
    // kMaxUsableHdop and a valid position.
    if (timeKnown && v.quality != 0 && v.hdop <= GgaResponse::kMaxUsableHdop &&
        v.position.IsValid()) {
      dialects_.NoteFix(v.time, v.position, v.altitude, v.geoidalSeparation, v.satellitesInUse);
    }
  } else if (response == &rmc_) {
    // Accepted: status A and a whole position.
    const RmcValues& v = rmc_.Parsed();
    const bool timeKnown = v.timeText.size() >= 6;
    dialects_.NoteRmc(v.time, timeKnown);
    if (timeKnown) {
      dialects_.NoteRmcFix(v.time, v.position, v.speedKnots, v.trackDegrees, v.magneticVariation,
                           v.variationDirection);
    }
  } else if (response == &vtg_) {
    dialects_.NoteVtg(vtg_.Parsed().speedKnots, vtg_.Parsed().trackTrue);
  } else if (response == &gsa_) {
    // Kept apart from rememberedPrns_, which RememberSatellites clears at every epoch without a
    // GSA list.
    dialectPrnsSeen_ = true;
    dialectPrns_ = gsa_.Parsed().prns;
  }
}

void Track::StoreDialectPoints(int& errorOut) {
  // NextPoint is given the held epoch's time, or null when nothing is held.
  const FixTime* heldByRule = pending_.Complete() ? &pending_.GetFixTime() : nullptr;
  TrackPoint point;
  while (dialects_.NextPoint(heldByRule, point)) {
    // The satellites last seen, as an epoch of the six gets them.
    point.SetSatellitesInView(rememberedSatellitesInView_);
    // -1 marks an unknown count, filled from the last one seen; a known count becomes the
    // remembered one.
    if (point.SatellitesInUse() == -1) {
      point.SetSatellitesInUse(rememberedSatellitesInUse_);
    } else {
      rememberedSatellitesInUse_ = point.SatellitesInUse();
    }
    point.CopyPrnsFrom(dialectPrnsSeen_ ? dialectPrns_ : rememberedPrns_);
    CommitPoint(point, errorOut);
    if (errorOut != 0) return;
  }
}

void Track::AppendPoints(std::span<const TrackPoint> points, int& errorOut) {
  if (points.empty()) return;
  std::lock_guard lock(mutex_);
  // Nothing below touches the pending point: cleared once, it stays so.
  pending_.Reset();
  for (const TrackPoint& point : points) {
    // The point is copied into working_ so that RememberSatellites can fill in and learn from it.
    working_ = point;
    RememberSatellites();
    CommitPoint(working_, errorOut);
    if (errorOut != 0) return;
  }
}

void Track::RememberSatellites() {
  if (working_.SatellitesInView() == -1) {
    working_.SetSatellitesInView(rememberedSatellitesInView_);
  } else {
    rememberedSatellitesInView_ = working_.SatellitesInView();
  }
  if (working_.SatellitesInUse() == -1) {
    working_.SetSatellitesInUse(rememberedSatellitesInUse_);
  } else {
    rememberedSatellitesInUse_ = working_.SatellitesInUse();
  }
  // An epoch without a PRN list clears the remembered list, so earlier satellites are not carried
  // onto later points.
  if (!working_.HasPrnList()) {
    rememberedPrns_.fill(0);
    working_.CopyPrnsFrom(rememberedPrns_);
  } else {
    working_.CopyPrnsTo(rememberedPrns_);
  }
}

void Track::CommitPoint(TrackPoint& point, int& errorOut) {
  // For the first point, the comparison point is a reset point.
  static const TrackPoint kNoPoint;
  const bool wasEmpty = points_.Empty();
  // Points never move in the store, so the last one is read in place.
  const TrackPoint& last = wasEmpty ? kNoPoint : points_.Back();
  AcceptFlags flags;
  if (statistics_.AcceptPoint(point, last, flags)) {
    try {
      StorePoint(point);
    } catch (const std::bad_alloc&) {
      // On this path the method returns before point.Reset().
      errorOut = 1;
      return;
    }
    // Only the first stored point moves the cursor, from -1 to 0; later points leave it where it
    // is.
    if (wasEmpty) cursor_.store(0);
    statistics_.NoteExtremeIndices(flags, CountLocked() - 1);
  } else if (flags.tooClose && !wasEmpty) {
    // A standing receiver keeps one point whose time follows the clock.
    TrackPoint& stored = points_.Back();
    // A point refused as too close to the previous one still advances that point's time.
    stored.AssignFixTime(point.GetFixTime());
    // Its seconds of motion stay with the point, so that a file of the stored
    // points can give the moving time back.
    const int32_t folded = point.FoldedMovingSeconds() + (flags.moving ? 1 : 0);
    if (folded > 0) stored.SetFoldedMovingSeconds(stored.FoldedMovingSeconds() + folded);
    // The stored point takes the new altitude only while its own is unknown.
    if (stored.AltitudeMsl() == TrackPoint::kUnknown &&
        point.AltitudeMsl() != TrackPoint::kUnknown) {
      stored.SetAltitudeMsl(point.AltitudeMsl());
    }
  }
  // Reset runs after every commit attempt except an allocation failure, so working_ and pending_
  // come back empty.
  point.Reset();
}

void Track::Clear() {
  std::lock_guard lock(mutex_);
  points_.Clear();
  working_.Reset();
  pending_.Reset();
  dialects_.Clear();
  dialectPrnsSeen_ = false;
  dialectPrns_.fill(0);
  gns_.Empty(1);
  zda_.Empty(1);
  for (size_t i = 0; i < ResponseCount(); ++i) {
    ResponseAt(i).Empty(1);
    ResponseAt(i).Empty(2);
  }
  Sentence().Clear();
  statistics_.Clear();
  rememberedSatellitesInView_ = -1;
  rememberedSatellitesInUse_ = -1;
  rememberedPrns_.fill(0);
  // The cursor goes back to -1, the value an empty track has.
  cursor_.store(-1);
  name_.assign(kProgramTitle);
}

int32_t Track::PointCount() const {
  std::lock_guard lock(mutex_);
  return CountLocked();
}

TrackPoint Track::PointAtLocked(int32_t index) const {
  // An empty track gives index -1 for its last point, which lands here as a reset point.
  if (index < 0 || index >= CountLocked()) return TrackPoint();
  return points_[static_cast<size_t>(index)];
}

TrackPoint Track::CurrentPointLocked() const {
  // A live track always shows its newest point; a recorded track shows the point under the cursor.
  return PointAtLocked(kind_ == TrackKind::kRecording ? CountLocked() - 1 : cursor_.load());
}

TrackPoint Track::PointAt(int32_t index) const {
  std::lock_guard lock(mutex_);
  return PointAtLocked(index);
}

TrackPoint Track::CurrentPoint() const {
  std::lock_guard lock(mutex_);
  return CurrentPointLocked();
}

TrackPoint Track::FirstPoint() const {
  std::lock_guard lock(mutex_);
  return PointAtLocked(0);
}

TrackPoint Track::LastPoint() const {
  std::lock_guard lock(mutex_);
  return PointAtLocked(CountLocked() - 1);
}

int32_t Track::RememberedSatellitesInView() const {
  std::lock_guard lock(mutex_);
  return rememberedSatellitesInView_;
}

int32_t Track::RememberedSatellitesInUse() const {
  std::lock_guard lock(mutex_);
  return rememberedSatellitesInUse_;
}

TrackPoint::PrnList Track::RememberedPrns() const {
  std::lock_guard lock(mutex_);
  return rememberedPrns_;
}

TripStatistics Track::Statistics() const {
  std::lock_guard lock(mutex_);
  return statistics_;
}

TripSummary Track::Summary() const {
  std::lock_guard lock(mutex_);
  return SummarizeTrip(statistics_, PointAtLocked(0), PointAtLocked(CountLocked() - 1),
                       CurrentPointLocked(), kind_ == TrackKind::kRecording);
}

BoundingBox Track::Box() const {
  std::lock_guard lock(mutex_);
  return statistics_.Box();
}

std::string Track::Name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void Track::SetName(std::string_view name) {
  std::lock_guard lock(mutex_);
  name_.assign(name);
}

std::string Track::FilePath() const {
  std::lock_guard lock(mutex_);
  return filePath_;
}

void Track::SetFilePath(std::string_view path) {
  std::lock_guard lock(mutex_);
  filePath_.assign(path);
}

PlaybackSettings Track::Playback() const {
  // The three values are read one by one, without the lock.
  return PlaybackSettings{playbackMode_.load(), playbackDirection_.load(), speedZoom_.load()};
}

bool Track::SetSpeedZoom(int32_t zoom) {
  if (!IsSpeedZoom(zoom)) return false;
  speedZoom_.store(zoom);
  return true;
}

void Track::SetPlayback(const PlaybackSettings& settings) {
  SetPlaybackMode(settings.mode);
  SetPlaybackDirection(settings.direction);
  // An invalid zoom is refused while the mode and direction still change.
  SetSpeedZoom(settings.speedZoom);
}

void Track::GoToIndexLocked(int32_t index) {
  // Out-of-range indices, including -1 for an extreme that is not known, leave the cursor
  // unchanged.
  if (index >= 0 && index < CountLocked()) cursor_.store(index);
}

void Track::GoToBegin() {
  std::lock_guard lock(mutex_);
  GoToIndexLocked(0);
}

void Track::GoToEnd() {
  std::lock_guard lock(mutex_);
  GoToIndexLocked(CountLocked() - 1);
}

void Track::GoToMaxSpeedPoint() {
  std::lock_guard lock(mutex_);
  GoToIndexLocked(statistics_.MaxSpeedIndex());
}

void Track::GoToMaxAltitudePoint() {
  std::lock_guard lock(mutex_);
  GoToIndexLocked(statistics_.MaxAltitudeIndex());
}

void Track::GoToMinAltitudePoint() {
  std::lock_guard lock(mutex_);
  GoToIndexLocked(statistics_.MinAltitudeIndex());
}

void Track::StepLocked(bool forward) {
  cursor_.store(MovePlaybackCursor(cursor_.load(), CountLocked(), speedZoom_.load(), forward));
}

void Track::StepNext() {
  std::lock_guard lock(mutex_);
  StepLocked(playbackDirection_.load() != kPlaybackReverse);
}

void Track::StepPrevious() {
  std::lock_guard lock(mutex_);
  // Moving back means going forward when the playback direction is reverse.
  StepLocked(playbackDirection_.load() == kPlaybackReverse);
}

TrackPoint Track::NextPlaybackPoint() {
  std::lock_guard lock(mutex_);
  // An empty track returns a reset point and does not step.
  if (CountLocked() == 0) return TrackPoint();
  if (playbackMode_.load() == kPlaybackPlaying) {
    StepLocked(playbackDirection_.load() != kPlaybackReverse);
  }
  return PointAtLocked(cursor_.load());
}

}  // namespace orv
