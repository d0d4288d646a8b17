#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/climb_statistics.h"
#include "app/display_units.h"
#include "ui/views/theme.h"

class QPainter;

namespace orv {
class Track;
class TrackPoint;
}  // namespace orv

namespace orv::ui {

// What the profile's horizontal axis runs over; a tap on the profile turns it.
enum class ProfileAxis : int { kDistance = 0, kTimeOfDay = 1 };

// The smallest round step (1, 2 or 5 times a power of ten) not below `rough`.
double RoundStep(double rough);

// The altitude profile: each point's altitude (y) against its distance along
// the track or its time of day (x), with labelled axes in the display units,
// the current point's altitude, distance and time and the track's ascent and
// descent written above the plot, and start, end and current position marked
// by outlines that leave the point itself visible. Points without a known
// altitude are left out. The polyline, axes and fill are kept in a layer
// between paints and rebuilt when the track, the area, the scale, the units
// or the axis changes.
class AltitudeView {
 public:
  void Render(QPainter& painter, const QRect& area, const Track& track, const Theme& theme,
              DistanceUnits units = kDefaultDistanceUnits);
  // Where point `index` lands in `area` (the projection Render uses); a point
  // that is not drawn (no such index, no altitude) lands outside the area.
  QPoint PointPosition(const QRect& area, const Track& track, int32_t index, const Theme& theme,
                       DistanceUnits units = kDefaultDistanceUnits) const;
  void Invalidate();

  // The horizontal axis stays as the driver last chose for as long as the
  // program runs; it is not a setting.
  ProfileAxis Axis() const { return axis_; }
  void ToggleAxis();

  // A labelled tick of the last Render: the label as painted and where its
  // tick sits (x for the horizontal axis, y for the altitude axis).
  struct Tick {
    double value = 0;  // display units, or seconds of the day for the time axis
    QString label;
    double position = 0;
  };
  const std::vector<Tick>& HorizontalTicks() const { return horizontalTicks_; }
  const std::vector<Tick>& AltitudeTicks() const { return altitudeTicks_; }
  // The rectangle the points map into in the last Render.
  const QRectF& PlotArea() const { return profile_.plot; }

  // The values written on the profile as label/value pairs ("Altitude",
  // "278 m"), for assistive technology.
  std::vector<std::pair<std::string, std::string>> Texts(
      const Track& track, DistanceUnits units = kDefaultDistanceUnits) const;

 private:
  // The scales of one build: the plot inside the area and what maps onto it.
  struct Profile {
    QRectF plot;
    int32_t count = 0;
    ProfileAxis axis = ProfileAxis::kDistance;
    DistanceUnits units = kDefaultDistanceUnits;
    std::vector<double> abscissa;  // per point: nautical miles, or seconds from the first point
    double span = 0;               // 0: the points are spread by index
    int64_t firstSecond = 0;       // the first point's clock, for the time labels
    double lowAltitude = 0, highAltitude = 0;  // the altitude axis, in display units
    double altitudeStep = 0;
    bool hasAltitude = false;

    // The point's place in device pixels; the point must have an altitude.
    QPointF Place(int32_t index, const TrackPoint& point) const;
    double X(double abscissaValue) const;
    double Y(double displayAltitude) const;
  };
  Profile ProfileFor(const QRect& area, const Track& track, const Theme& theme, DistanceUnits units,
                     ProfileAxis axis) const;
  void Rebuild(const QRect& area, const Track& track, const Theme& theme, DistanceUnits units);
  void MakeTicks(const Theme& theme);
  void PaintLayer(const QRect& area, const Theme& theme, qreal ratio);
  void PaintHeader(QPainter& painter, const QRect& area, const Track& track, const Theme& theme,
                   DistanceUnits units) const;

  ProfileAxis axis_ = ProfileAxis::kDistance;
  QPolygonF line_;
  QPolygonF fill_;  // line_ closed along the plot's bottom
  Profile profile_;
  ClimbTotals climb_;
  std::vector<Tick> horizontalTicks_;
  std::vector<Tick> altitudeTicks_;
  QRect builtArea_;
  int builtScale_ = 0;
  const Track* builtTrack_ = nullptr;
  int32_t builtCount_ = 0;
  DistanceUnits builtUnits_ = kDefaultDistanceUnits;
  ProfileAxis builtAxis_ = ProfileAxis::kDistance;
  // What else moves the scales of a track that did not grow: its trip, its
  // extremes and the altitude a standing receiver fills into the last point.
  double builtTrip_ = 0, builtMinAltitude_ = 0, builtMaxAltitude_ = 0, builtLastAltitude_ = 0;
  // Grid, labels, fill, line and the start and end marks drawn once into a
  // layer at the device's pixel ratio for the colours of one mode; a repaint
  // blits it and draws the header and the position marker.
  QImage layer_;
  bool layerDirty_ = true;
  bool layerNight_ = false;
};

}  // namespace orv::ui
