#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "nmea/fix_time.h"
#include "nmea/lat_long.h"
#include "nmea/nmea_codes.h"
#include "nmea/track_point.h"

namespace orv {

// Points for receivers that never send a GGA and an RMC of the same second:
// no RMC at all (GGA or GNS with ZDA, VTG, GLL), or GGA and RMC in different
// seconds. The track's own rule (GGA + RMC of one second) stays in charge of
// every other stream; this one only adds points where that rule has none.
// The exact rule is written down in docs/receiver-dialects.md.
//
// The caller notes what each sentence of the stream says, in stream order,
// and then takes the points that are ready. A second is closed when a
// sentence with another time of day arrives, or at the end of the input.
//
// Whether a stream is one of these is decided from the stream itself: the
// first second that holds a GGA and an RMC (valid or not) switches this off
// for good; until kSecondsToDecide seconds with a GGA or GNS fix have closed
// without such a pair, the closed seconds are held back. The end of the
// input decides for a stream that showed at least one such second.
class DialectEpochs {
 public:
  static constexpr int kSecondsToDecide = 5;

  enum class Dialect { kUndecided, kPaired, kSeparate };

  DialectEpochs() = default;

  void Clear() { *this = DialectEpochs(); }
  Dialect Decided() const { return dialect_; }
  // Seconds held back or waiting: closed and not yet given out.
  int HeldSeconds() const { return static_cast<int>(closed_.size()); }

  // Any GGA that was read, fix or not, and its fix when it has one (quality
  // not 0, HDOP at most 10, a whole position). timeKnown: the time field was
  // readable.
  void NoteGga(const FixTime& time, bool timeKnown);
  // A GGA or GNS fix; noted after NoteGga for a GGA.
  void NoteFix(const FixTime& time, const LatLong& position, double altitudeMsl,
               double geoidSeparation, int32_t satellitesInUse);
  // Any GNS that was read: opens its second.
  void NoteGns(const FixTime& time, bool timeKnown);
  // Any RMC that was read, valid or not.
  void NoteRmc(const FixTime& time, bool timeKnown);
  // An RMC with status A and a whole position; its time carries the date.
  void NoteRmcFix(const FixTime& dated, const LatLong& position, double speedKnots,
                  double courseDegrees, double magneticVariation, EastWest variationDirection);
  // A ZDA; dated: it carries a date.
  void NoteZda(const FixTime& time, bool dated);
  // A VTG: speed and course of the second now open.
  void NoteVtg(double speedKnots, double courseDegrees);
  // A refused GPS sentence: the open second is dropped, as the track drops its epoch.
  void NoteRejected();
  // The track's own rule stored a point of this time of day.
  void NoteRuleCommitted(const FixTime& time);
  // Closes the open second: no more input is coming.
  void EndOfInput();

  // The next point to store, in order; false when none is ready. heldByRule
  // is the time of the RMC-only point the track's own rule still waits with
  // (null when none): that second stays the rule's.
  bool NextPoint(const FixTime* heldByRule, TrackPoint& out);

 private:
  struct Second {
    FixTime timeOfDay;  // on the sentinel date
    bool ggaSeen = false;
    bool rmcSeen = false;
    bool fixFromGga = false;  // a GGA or GNS fix
    bool rmcFix = false;
    bool positionSet = false;
    LatLong position;
    double altitudeMsl = TrackPoint::kUnknown;
    double geoidSeparation = TrackPoint::kUnknown;
    int32_t satellitesInUse = -1;
    bool dateSet = false;  // from this second's RMC or ZDA
    bool dateFromRmc = false;
    FixTime date;
    bool motionSet = false;
    bool motionFromRmc = false;
    double speedKnots = 0.0;
    double courseDegrees = 0.0;
    double magneticVariation = 0.0;
    EastWest variationDirection = EastWest::kUnset;
    bool committedByRule = false;
  };

  bool Off() const { return dialect_ == Dialect::kPaired; }
  // Opens the second of `time`, closing the one open before when it differs.
  void Enter(const FixTime& time);
  void CloseOpen();
  void TakeDate(const FixTime& dated, bool fromRmc);
  void CheckPair();
  static FixTime TimeOfDayOf(const FixTime& time);
  bool PointOf(const Second& second, TrackPoint& out) const;

  Dialect dialect_ = Dialect::kUndecided;
  int fixSecondsClosed_ = 0;
  bool ended_ = false;
  bool hasOpen_ = false;
  Second open_;
  std::deque<Second> closed_;
  // The last date read and the time of day of its sentence; valid while the
  // time of day has not gone backwards since.
  bool hasCarriedDate_ = false;
  FixTime carriedDate_;
  bool hasLastTime_ = false;
  FixTime lastTimeOfDay_;
  // The time of the last point given out: a second met again later gives none.
  bool hasGiven_ = false;
  FixTime lastGiven_;
};

}  // namespace orv
