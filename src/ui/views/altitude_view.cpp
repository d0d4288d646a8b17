/*
 * Draws a track's altitude profile against distance or time of day, with axes, round ticks, a
 * header of current values and a ring at the current point. Render compares the track, area,
 * scale, units, axis and summary figures with those of the last build and calls Rebuild when any
 * differ. Rebuild lays out the Profile with ProfileFor, makes the ticks and thins the points to at
 * most four vertices per pixel column. The static parts are painted into layer_, repainted only
 * after a rebuild or a change of night mode, size or pixel ratio, and the header and ring are
 * drawn over it on each call.
 */
#include "ui/views/altitude_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "app/track.h"
#include "nmea/fix_time.h"
#include "nmea/track_point.h"
#include "ui/views/track_marks.h"

namespace orv::ui {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Round steps of the time axis, in seconds: whole minutes and hours on the clock.
constexpr std::array<int64_t, 17> kTimeSteps = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                                600, 900, 1800, 3600, 7200, 10800, 21600, 43200};

// The profile's own colours, darker than the map's tints: the fill and the
// line each stand out at least 3:1 from the ground, by day and at night,
// and the line at least 3:1 from the fill, so the curve reads at a glance.
struct ProfileColors {
  QColor fill;
  QColor line;
};

ProfileColors ColorsFor(const Theme& theme) {
  if (theme.Night()) return {QColor(120, 96, 44), QColor(235, 190, 90)};
  return {QColor(100, 150, 70), QColor(20, 70, 15)};
}

// Sizes in pixels at scale 1. The marks are a few line widths across.
constexpr double kLineWidth = 3.0;
constexpr double kRingRadius = 7.5;
constexpr double kRingWidth = 2.5;
constexpr double kMarkWidth = 2.0;
constexpr double kStartHalfSide = 5.0;
constexpr double kEndHalfDiagonal = 7.0;
constexpr double kHaloWidth = 2.0;  // the marks' ground-coloured border (track_marks.cpp)
constexpr double kPad = 6.0;
constexpr double kTickLength = 5.0;
constexpr double kMarkRoom = kRingRadius + kRingWidth / 2 + kHaloWidth;

bool HasAltitude(const TrackPoint& point) {
  return point.AltitudeMsl() != TrackPoint::kUnknown;
}

// floor rather than rounding toward zero, so -0.5 becomes pixel -1 and not 0.
QPoint PixelOf(const QPointF& place) {
  return QPoint(static_cast<int>(std::floor(place.x())), static_cast<int>(std::floor(place.y())));
}

void DrawCentredText(QPainter& painter, const QRect& area, const Theme& theme,
                     const QString& text) {
  painter.setFont(theme.LabelFont());
  painter.setPen(theme.Colors().text);
  painter.drawText(area, Qt::AlignCenter, text);
}

// Enough decimals to show the step: 0.2 gives 1, 0.05 gives 2, and the small epsilon keeps 0.1 at
// 1 instead of 2.
int DecimalsFor(double step) {
  if (step >= 1) return 0;
  return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// Altitudes are in metres with kilometres and in feet with either kind of mile.
const char* AltitudeSuffix(DistanceUnits units) {
  return units == DistanceUnits::kKilometers ? "m" : "ft";
}

const char* DistanceSuffix(DistanceUnits units) {
  switch (units) {
    case DistanceUnits::kKilometers:
      return "km";
    case DistanceUnits::kStatuteMiles:
      return "mi";
    case DistanceUnits::kNauticalMiles:
      break;
  }
  return "nmi";
}

QString WithUnit(double value, int decimals, const char* suffix) {
  return QString::fromStdString(FixedText(value, decimals)) + QLatin1Char(' ') +
         QLatin1String(suffix);
}

std::string AltitudeValueText(double metres, DistanceUnits units) {
  return WithUnit(AltitudeInUnits(metres, units), 0, AltitudeSuffix(units)).toStdString();
}

// Two decimals below 100 and one from 100 up.
std::string DistanceValueText(double nauticalMiles, DistanceUnits units) {
  const double value = DistanceInUnits(nauticalMiles, units);
  return WithUnit(value, value < 100 ? 2 : 1, DistanceSuffix(units)).toStdString();
}

int64_t SecondOfDay(const FixTime& time) {
  return time.Hour() * 3600 + time.Minute() * 60 + time.Second();
}

// Wraps any second into one day first: -60 becomes 86340, "23:59", and 90000 becomes 3600,
// "01:00".
QString ClockText(int64_t secondOfDay, bool withSeconds) {
  const int64_t s = ((secondOfDay % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  const QString hm = QStringLiteral("%1:%2")
                         .arg(s / 3600, 2, 10, QLatin1Char('0'))
                         .arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
  return withSeconds ? hm + QStringLiteral(":%1").arg(s % 60, 2, 10, QLatin1Char('0')) : hm;
}

// The current point's values as written on the profile and read out to
// assistive technology.
struct CurrentValues {
  std::string altitude, distance, time;
};

CurrentValues ValuesOf(const TrackPoint& point, DistanceUnits units) {
  CurrentValues values;
  values.altitude =
      HasAltitude(point) ? AltitudeValueText(point.AltitudeMsl(), units) : std::string("Unknown");
  values.distance = DistanceValueText(point.TripAtPoint(), units);
  values.time = point.TimeSet() ? ClockText(SecondOfDay(point.GetFixTime()), true).toStdString()
                                : std::string("Unknown");
  return values;
}

// Every point's altitude, unknown ones included, goes to the counter in track order.
ClimbTotals ClimbOf(const Track& track) {
  ClimbCounter counter;
  track.ForEachPoint(0, track.PointCount(),
                     [&](int32_t, const TrackPoint& point) { counter.Add(point.AltitudeMsl()); });
  return counter.Totals();
}

QString ClimbLine(const ClimbTotals& climb, DistanceUnits units) {
  return QStringLiteral("Ascent %1   Descent %2")
      .arg(QString::fromStdString(AltitudeValueText(climb.ascent, units)),
           QString::fromStdString(AltitudeValueText(climb.descent, units)));
}

}  // namespace

double RoundStep(double rough) {
  if (!(rough > 0) || !std::isfinite(rough)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rough * (1 - 1e-9)) return factor * power;
  }
  return 10 * power;
}

// Maps 0..span onto the plot's left..right edge; with no span everything sits at the centre.
double AltitudeView::Profile::X(double abscissaValue) const {
  return span > 0 ? plot.left() + abscissaValue / span * plot.width() : plot.center().x();
}

// The low altitude lies on the plot's bottom edge and the high one on its top; an empty range puts
// the point at mid-height.
double AltitudeView::Profile::Y(double displayAltitude) const {
  if (highAltitude <= lowAltitude) return plot.center().y();
  return plot.bottom() -
         (displayAltitude - lowAltitude) / (highAltitude - lowAltitude) * plot.height();
}

// Uses the point's abscissa when there is a span, else spreads the points evenly by index; a
// single point stays at the centre.
QPointF AltitudeView::Profile::Place(int32_t index, const TrackPoint& point) const {
  double x = plot.center().x();
  if (span > 0 && index >= 0 && index < static_cast<int32_t>(abscissa.size())) {
    x = X(abscissa[static_cast<size_t>(index)]);
  } else if (count > 1) {
    // No distance covered or no time passed: the points in their order.
    x = plot.left() + static_cast<double>(index) / (count - 1) * plot.width();
  }
  return QPointF(x, Y(AltitudeInUnits(point.AltitudeMsl(), units)));
}

// Computes the whole layout from scratch without touching the view's state, which is why
// PointPosition can call it too.
AltitudeView::Profile AltitudeView::ProfileFor(const QRect& area, const Track& track,
                                               const Theme& theme, DistanceUnits units,
                                               ProfileAxis axis) const {
  Profile profile;
  profile.axis = axis;
  profile.units = units;
  profile.count = track.PointCount();
  const double s = theme.Scale();
  const QFontMetricsF tickMetrics(theme.SmallFont());
  const QFontMetricsF valueMetrics(theme.ValueFont());
  const QFontMetricsF labelMetrics(theme.LabelFont());
  const double headerBottom = area.top() + kPad * s + valueMetrics.height() + labelMetrics.height();
  // The plot's top leaves room for the ring above the highest point, or for half a tick label,
  // whichever is larger.
  const double top = headerBottom + std::max(kMarkRoom * s, tickMetrics.height() / 2 + 2 * s);
  const double bottom =
      area.top() + area.height() - kPad * s / 2 - tickMetrics.height() - kTickLength * s;
  // An empty track returns with hasAltitude false and no abscissa.
  if (profile.count == 0) return profile;

  // The extremes of the stored points themselves: a standing receiver may
  // fill an altitude into a point after the statistics saw it.
  double minAltitude = 0, maxAltitude = 0, lastTrip = 0, elapsed = 0;
  bool haveTime = false;
  int64_t firstClock = 0, dayOffset = 0;
  profile.abscissa.reserve(static_cast<size_t>(profile.count));
  track.ForEachPoint(0, profile.count, [&](int32_t, const TrackPoint& point) {
    lastTrip = point.TripAtPoint();
    if (axis == ProfileAxis::kDistance) {
      profile.abscissa.push_back(lastTrip);
    } else {
      if (point.TimeSet()) {
        // The time of day alone: dates may come late or not at all, and a
        // drive past midnight goes on into the next day.
        const int64_t clock = SecondOfDay(point.GetFixTime());
        if (!haveTime) {
          haveTime = true;
          firstClock = clock;
        }
        double now = static_cast<double>(clock - firstClock + dayOffset);
        // A clock that jumps back more than half a day means midnight was passed: with a first
        // time of 23:10:00, the point at 00:00:00 gives -83400, which is below 2999 - 43200, so a
        // day is added and it lands at 3000.
        if (now < elapsed - kSecondsPerDay / 2) {
          dayOffset += kSecondsPerDay;
          now += kSecondsPerDay;
        }
        // Elapsed time never goes back, and a point without a time repeats the last elapsed value.
        elapsed = std::max(elapsed, now);
      }
      // Every point gets an abscissa, with altitude or not, so abscissa[i] always belongs to point
      // i.
      profile.abscissa.push_back(elapsed);
    }
    // Points without altitude are left out of the range, so a track where none has one ends with
    // hasAltitude false.
    if (!HasAltitude(point)) return;
    const double altitude = AltitudeInUnits(point.AltitudeMsl(), units);
    if (!profile.hasAltitude) {
      minAltitude = maxAltitude = altitude;
      profile.hasAltitude = true;
    } else {
      minAltitude = std::min(minAltitude, altitude);
      maxAltitude = std::max(maxAltitude, altitude);
    }
  });
  if (axis == ProfileAxis::kDistance) {
    // The larger of the summary trip and the last point's trip, so the last point never falls past
    // the right edge.
    profile.span = std::max(track.Summary().trip, lastTrip);
  } else {
    profile.span = elapsed;
    // firstSecond is the first clock reading in seconds of the day; the time ticks are computed
    // from it.
    profile.firstSecond = firstClock;
  }

  // The altitude axis runs between round ticks around the extremes; a flat
  // profile gets a band of ten units around it.
  if (maxAltitude - minAltitude < 1e-9) {
    minAltitude -= 5;
    maxAltitude += 5;
  }
  // One row per 2.8 label heights and at least two: a 200-pixel plot with 14-pixel labels gives 5
  // rows, so altitudes 112 to 487 give a step of RoundStep(75) = 100, running from 100 to 500.
  const double rows = std::max(2.0, std::floor((bottom - top) / (2.8 * tickMetrics.height())));
  profile.altitudeStep = RoundStep((maxAltitude - minAltitude) / rows);
  // The epsilons keep exact multiples where they are despite floating-point drift: 300 / 100 stays
  // 3, not 2.
  profile.lowAltitude =
      std::floor(minAltitude / profile.altitudeStep + 1e-9) * profile.altitudeStep;
  profile.highAltitude =
      std::ceil(maxAltitude / profile.altitudeStep - 1e-9) * profile.altitudeStep;

  double labelWidth = 0;
  const int decimals = DecimalsFor(profile.altitudeStep);
  // Runs to half a step past the top so drift cannot drop the highest label from the width
  // measurement.
  for (double v = profile.lowAltitude; v <= profile.highAltitude + profile.altitudeStep / 2;
       v += profile.altitudeStep) {
    labelWidth = std::max(
        labelWidth, tickMetrics.horizontalAdvance(WithUnit(v, decimals, AltitudeSuffix(units))));
  }
  // The left margin is made wide enough for the widest altitude label, its tick and a small gap.
  const double left = area.left() + kPad * s + labelWidth + (kTickLength + 3) * s;
  const double right = area.left() + area.width() - kMarkRoom * s;
  profile.plot = QRectF(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
  return profile;
}

// Altitude ticks run one per step from low to high; horizontal ticks are only made when there is a
// span.
void AltitudeView::MakeTicks(const Theme& theme) {
  horizontalTicks_.clear();
  altitudeTicks_.clear();
  if (!profile_.hasAltitude) return;
  const QFontMetricsF metrics(theme.SmallFont());
  const double gap = 14.0 * theme.Scale();

  const int altitudeDecimals = DecimalsFor(profile_.altitudeStep);
  // lround because the division can land just beside a whole number.
  const int rows = static_cast<int>(
      std::lround((profile_.highAltitude - profile_.lowAltitude) / profile_.altitudeStep));
  for (int i = 0; i <= rows; ++i) {
    const double v = profile_.lowAltitude + i * profile_.altitudeStep;
    altitudeTicks_.push_back(
        {v, WithUnit(v, altitudeDecimals, AltitudeSuffix(profile_.units)), profile_.Y(v)});
  }

  if (profile_.span <= 0) return;
  const double width = profile_.plot.width();
  // The smallest round step whose labels fit side by side with a gap.
  const auto fits = [&](const std::vector<Tick>& ticks) {
    double widest = 0;
    for (const Tick& tick : ticks) widest = std::max(widest, metrics.horizontalAdvance(tick.label));
    return ticks.size() <= 1 || (widest + gap) * static_cast<double>(ticks.size() - 1) <= width;
  };
  std::vector<Tick> ticks;
  if (profile_.axis == ProfileAxis::kDistance) {
    const double perNauticalMile = DistanceInUnits(1.0, profile_.units);
    const double span = profile_.span * perNauticalMile;
    // Starts near eight intervals and grows by half a step each pass: a span of 37 km tries 5,
    // then 10, 20 and so on. A step beyond the span leaves only the zero tick and ends the loop.
    for (double step = RoundStep(span / 8);; step = RoundStep(step * 1.5)) {
      ticks.clear();
      const int decimals = DecimalsFor(step);
      const int count = static_cast<int>(std::floor(span / step + 1e-9));
      for (int i = 0; i <= count; ++i) {
        const double v = i * step;
        ticks.push_back({v, WithUnit(v, decimals, DistanceSuffix(profile_.units)),
                         profile_.X(v / perNauticalMile)});
      }
      if (fits(ticks) || step > span) break;
    }
  } else {
    // If no step fits, the ticks of the last and largest step, 43200, are kept.
    for (const int64_t step : kTimeSteps) {
      ticks.clear();
      const int64_t first = profile_.firstSecond;
      const int64_t last = first + static_cast<int64_t>(std::floor(profile_.span));
      // The first tick is the first multiple of the step not before the start: a start of 83410
      // with step 600 gives 84000. Seconds appear in the labels only for steps below a minute.
      for (int64_t t = (first + step - 1) / step * step; t <= last; t += step) {
        ticks.push_back({static_cast<double>(t % kSecondsPerDay), ClockText(t, step < 60),
                         profile_.X(static_cast<double>(t - first))});
      }
      if (fits(ticks)) break;
    }
  }
  horizontalTicks_ = std::move(ticks);
}

void AltitudeView::Render(QPainter& painter, const QRect& area, const Track& track,
                          const Theme& theme, DistanceUnits units) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, theme.Colors().background);

  const int32_t count = track.PointCount();
  if (count == 0) {
    Invalidate();
    DrawCentredText(painter, area, theme, QStringLiteral("No track points"));
    painter.restore();
    return;
  }

  const TripSummary summary = track.Summary();
  // The last altitude is part of the cache key because a receiver may fill it in after the point
  // was stored.
  const double lastAltitude = track.PointAt(count - 1).AltitudeMsl();
  if (builtTrack_ != &track || builtArea_ != area || builtScale_ != theme.Scale() ||
      builtCount_ != count || builtUnits_ != units || builtAxis_ != axis_ ||
      builtTrip_ != summary.trip || builtMinAltitude_ != summary.minAltitude ||
      builtMaxAltitude_ != summary.maxAltitude || builtLastAltitude_ != lastAltitude) {
    Rebuild(area, track, theme, units);
    builtCount_ = count;
    builtTrip_ = summary.trip;
    builtMinAltitude_ = summary.minAltitude;
    builtMaxAltitude_ = summary.maxAltitude;
    builtLastAltitude_ = lastAltitude;
    layerDirty_ = true;
  }

  if (!profile_.hasAltitude) {
    DrawCentredText(painter, area, theme, QStringLiteral("No altitude data"));
    painter.restore();
    return;
  }

  // The layer is made at the device's pixel ratio so it stays sharp on high-density screens.
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize layerSize = (QSizeF(area.size()) * ratio).toSize();
  if (layerDirty_ || layerNight_ != theme.Night() || layer_.size() != layerSize ||
      layer_.devicePixelRatioF() != ratio) {
    PaintLayer(area, theme, ratio);
  }
  painter.drawImage(area.topLeft(), layer_);
  painter.setRenderHint(QPainter::Antialiasing, true);
  PaintHeader(painter, area, track, theme, units);

  // A recording shows its newest point; any other track shows the point at its cursor.
  const int32_t currentIndex = track.Kind() == TrackKind::kRecording ? count - 1 : track.Cursor();
  const TrackPoint current = track.CurrentPoint();
  if (HasAltitude(current)) {
    // A ring round the point and a drop line to the distance axis: the
    // curve stays visible inside, and the axis below says where it is.
    const double s = theme.Scale();
    const QPointF centre = profile_.Place(currentIndex, current);
    const QColor color = theme.Colors().position;
    const double ringBottom = centre.y() + (kRingRadius + kRingWidth / 2) * s;
    // The drop line is only drawn when the ring ends above the axis.
    if (ringBottom < profile_.plot.bottom()) {
      painter.setPen(QPen(color, 1.5 * s, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(QPointF(centre.x(), ringBottom),
                       QPointF(centre.x(), profile_.plot.bottom()));
    }
    DrawTrackMark(painter, MarkShape::kRing, centre, kRingRadius * s, color, kRingWidth * s, theme);
  }
  painter.restore();
}

void AltitudeView::PaintLayer(const QRect& area, const Theme& theme, qreal ratio) {
  const double s = theme.Scale();
  const Palette& colors = theme.Colors();
  const ProfileColors profileColors = ColorsFor(theme);
  const QRectF& plot = profile_.plot;

  // The image is in device pixels; the translation lets the drawing below use the same coordinates
  // as `area`.
  layer_ = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer_.setDevicePixelRatio(ratio);
  layer_.fill(Qt::transparent);
  QPainter p(&layer_);
  p.translate(-area.topLeft());
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);

  // The grid under the fill: it helps read the empty part above the curve
  // and does not stripe the area under it.
  p.setPen(QPen(colors.grid, s));
  for (const Tick& tick : altitudeTicks_) {
    p.drawLine(QPointF(plot.left(), tick.position), QPointF(plot.right(), tick.position));
  }
  for (const Tick& tick : horizontalTicks_) {
    p.drawLine(QPointF(tick.position, plot.top()), QPointF(tick.position, plot.bottom()));
  }
  // A polygon needs at least three vertices; a fill_ built by Rebuild always has at least four.
  if (fill_.size() >= 3) {
    p.setPen(Qt::NoPen);
    p.setBrush(profileColors.fill);
    p.drawPolygon(fill_);
  }

  // Axes, ticks and their labels.
  p.setPen(QPen(colors.text, s));
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  const double tick = kTickLength * s;
  for (const Tick& t : altitudeTicks_) {
    p.drawLine(QPointF(plot.left() - tick, t.position), QPointF(plot.left(), t.position));
  }
  for (const Tick& t : horizontalTicks_) {
    p.drawLine(QPointF(t.position, plot.bottom()), QPointF(t.position, plot.bottom() + tick));
  }
  p.setFont(theme.SmallFont());
  const QFontMetricsF metrics(theme.SmallFont());
  for (const Tick& t : altitudeTicks_) {
    // Each label is right-aligned in a box that ends 3 pixels left of its tick.
    const QRectF box(area.left(), t.position - metrics.height() / 2,
                     plot.left() - tick - 3 * s - area.left(), metrics.height());
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, t.label);
  }
  for (const Tick& t : horizontalTicks_) {
    const double width = metrics.horizontalAdvance(t.label) + 2;
    // Centred under its tick, but kept inside the area at either end.
    const double x = std::clamp(t.position - width / 2, static_cast<double>(area.left()),
                                area.left() + area.width() - width);
    p.drawText(QRectF(x, plot.bottom() + tick, width, metrics.height()), Qt::AlignCenter, t.label);
  }

  // Drawn after the grid, fill and axes so the curve lies on top of them.
  if (line_.size() >= 2) {
    p.setPen(QPen(profileColors.line, kLineWidth * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line_);
  }
  // Start and end: a square and a diamond, outlined like the position ring.
  if (!line_.isEmpty()) {
    DrawTrackMark(p, MarkShape::kSquare, line_.front(), kStartHalfSide * s, colors.text,
                  kMarkWidth * s, theme);
    DrawTrackMark(p, MarkShape::kDiamond, line_.back(), kEndHalfDiagonal * s, colors.text,
                  kMarkWidth * s, theme);
  }
  // Recorded so Render repaints only after the next rebuild or change.
  layerDirty_ = false;
  layerNight_ = theme.Night();
}

// The first line holds the current point's values; the second shows the climb totals cached at the
// last rebuild.
void AltitudeView::PaintHeader(QPainter& painter, const QRect& area, const Track& track,
                               const Theme& theme, DistanceUnits units) const {
  const double s = theme.Scale();
  const CurrentValues values = ValuesOf(track.CurrentPoint(), units);
  const QString first =
      QStringLiteral("%1   %2   %3")
          .arg(QString::fromStdString(values.altitude), QString::fromStdString(values.distance),
               QString::fromStdString(values.time));
  const QFontMetricsF valueMetrics(theme.ValueFont());
  const QFontMetricsF labelMetrics(theme.LabelFont());
  const double left = area.left() + kPad * s;
  const double width = area.width() - 2 * kPad * s;
  const double top = area.top() + kPad * s;
  painter.setFont(theme.ValueFont());
  painter.setPen(theme.Colors().text);
  painter.drawText(QRectF(left, top, width, valueMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   valueMetrics.elidedText(first, Qt::ElideRight, width));
  painter.setFont(theme.LabelFont());
  painter.setPen(theme.Colors().dimText);
  painter.drawText(QRectF(left, top + valueMetrics.height(), width, labelMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   labelMetrics.elidedText(ClimbLine(climb_, units), Qt::ElideRight, width));
}

// Gives a pixel just outside the area's top-left corner for an invalid index or a point without
// altitude; otherwise the layout is computed afresh, so it does not depend on an earlier Render.
QPoint AltitudeView::PointPosition(const QRect& area, const Track& track, int32_t index,
                                   const Theme& theme, DistanceUnits units) const {
  const TrackPoint point = track.PointAt(index);
  if (index < 0 || index >= track.PointCount() || !HasAltitude(point)) {
    return area.topLeft() - QPoint(1, 1);
  }
  return PixelOf(ProfileFor(area, track, theme, units, axis_).Place(index, point));
}

// The next Render sees builtAxis_ differ and rebuilds.
void AltitudeView::ToggleAxis() {
  axis_ = axis_ == ProfileAxis::kDistance ? ProfileAxis::kTimeOfDay : ProfileAxis::kDistance;
}

// Computes the climb from the track each time instead of using the cache, so it does not need
// Render to have run.
std::vector<std::pair<std::string, std::string>> AltitudeView::Texts(const Track& track,
                                                                     DistanceUnits units) const {
  const CurrentValues values = ValuesOf(track.CurrentPoint(), units);
  const ClimbTotals climb = ClimbOf(track);
  return {{"Altitude", values.altitude},
          {"Distance", values.distance},
          {"Time", values.time},
          {"Ascent", AltitudeValueText(climb.ascent, units)},
          {"Descent", AltitudeValueText(climb.descent, units)},
          {"Horizontal axis", axis_ == ProfileAxis::kDistance ? "Distance" : "Time of day"}};
}

// Zeroing the cache keys makes the next Render rebuild whatever it is given.
void AltitudeView::Invalidate() {
  layer_ = QImage();
  layerDirty_ = true;
  line_.clear();
  fill_.clear();
  profile_ = Profile();
  climb_ = ClimbTotals();
  horizontalTicks_.clear();
  altitudeTicks_.clear();
  builtArea_ = QRect();
  builtScale_ = 0;
  builtTrack_ = nullptr;
  builtCount_ = 0;
  builtTrip_ = builtMinAltitude_ = builtMaxAltitude_ = builtLastAltitude_ = 0;
}

void AltitudeView::Rebuild(const QRect& area, const Track& track, const Theme& theme,
                           DistanceUnits units) {
  Invalidate();
  profile_ = ProfileFor(area, track, theme, units, axis_);
  builtArea_ = area;
  builtScale_ = theme.Scale();
  builtTrack_ = &track;
  builtUnits_ = units;
  builtAxis_ = axis_;
  // Without altitude there are no ticks, line or fill; Render then shows "No altitude data".
  if (!profile_.hasAltitude) return;
  climb_ = ClimbOf(track);
  MakeTicks(theme);

  // Per pixel column the first, the highest, the lowest and the last point
  // in the order they came: the line looks the same as with every point,
  // with at most four vertices a column.
  struct Column {
    int x = 0;
    QPointF first, high, low, last;
    int64_t highOrder = 0, lowOrder = 0;
  };
  Column column;
  bool open = false;
  int64_t order = 0;
  // Skips a vertex equal to the last one, so columns with a single point add one vertex, not four.
  const auto keep = [this](const QPointF& vertex) {
    if (line_.isEmpty() || line_.back() != vertex) line_.append(vertex);
  };
  const auto close = [&] {
    if (!open) return;
    keep(column.first);
    // The high and low vertices are added in the order their points came, so the line goes up and
    // down as the track did.
    if (column.highOrder <= column.lowOrder) {
      keep(column.high);
      keep(column.low);
    } else {
      keep(column.low);
      keep(column.high);
    }
    keep(column.last);
  };
  track.ForEachPoint(0, profile_.count, [&](int32_t index, const TrackPoint& point) {
    if (!HasAltitude(point)) return;
    const QPointF vertex = profile_.Place(index, point);
    const int x = static_cast<int>(std::floor(vertex.x()));
    // A new column starts whenever the whole pixel changes: points at x 10.2, 10.7 and 11.1 give
    // columns 10 and 11.
    if (!open || x != column.x) {
      close();
      column = Column{x, vertex, vertex, vertex, vertex, order, order};
      open = true;
    } else {
      // Smaller y is higher up.
      if (vertex.y() < column.high.y()) {
        column.high = vertex;
        column.highOrder = order;
      }
      if (vertex.y() > column.low.y()) {
        column.low = vertex;
        column.lowOrder = order;
      }
      column.last = vertex;
    }
    ++order;
  });
  close();

  // The fill is the line closed down to the plot's bottom at both ends.
  if (line_.size() >= 2) {
    fill_ = line_;
    fill_.append(QPointF(line_.back().x(), profile_.plot.bottom()));
    fill_.append(QPointF(line_.front().x(), profile_.plot.bottom()));
  }
}

}  // namespace orv::ui
