#include "ui/views/route_guidance_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <cmath>

#include "nav/geodesy.h"

namespace orv::ui {
namespace {

constexpr double kRadiansPerDegree = 0.01745329252;
constexpr double kQuarterTurn = 1.570796326795;

constexpr std::string_view kNoPositionText = "No position";
constexpr std::string_view kNoTargetText = "No target";
constexpr std::string_view kTargetMissingText = "Target waypoint not found";
constexpr std::string_view kWaypointLabel = "Waypoint";

// Stand-in sizes (at scale 1) for pictures the bundle lacks. The marker
// pictures are shared by both sets, so only the stand-ins follow the scale.
constexpr int kTargetMarkerSize = 20;
constexpr int kSmallMarkerSize = 12;
constexpr int kArrowSize = 64;
constexpr int kOwnPositionSize = 12;
// The room a waypoint label wants on its side of the marker before it moves to the other.
constexpr int kMinimumLabel = 60;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string WaypointCaption(const std::string& name, const std::string& distance) {
  return distance.empty() ? name : name + ", " + distance;
}

// The pairs drawn large above the ring, in reading order.
std::vector<std::pair<std::string, std::string>> FigurePairs(const GuidanceViewInput& input) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"BRG", input.texts.bearing},
                                                            {"DST", input.texts.distance}};
  switch (input.navigationField) {
    case NavigationField::kEte:
      pairs.emplace_back("ETE", input.texts.enroute_time);
      break;
    case NavigationField::kEta:
      pairs.emplace_back("ETA", input.texts.arrival_time);
      break;
    case NavigationField::kErd:
      pairs.emplace_back("ERD", input.texts.route_distance);
      break;
    case NavigationField::kNotSelected:
      break;
  }
  return pairs;
}

std::string_view MissingFiguresText(const GuidanceViewInput& input) {
  if (!input.position) return kNoPositionText;
  if (!input.target) return kNoTargetText;
  return kTargetMissingText;
}

// The waypoint guidance heads for: the Go To waypoint or the route's current entry.
int HeadingForIndex(const GuidanceTarget& target) {
  return target.is_route ? target.current_index : 0;
}

// The target in the ring's sense: a Go To waypoint, or a route's current entry when it
// is the route's last one (the trip ends there).
bool IsTargetEntry(const GuidanceTarget& target, int index) {
  if (!target.is_route) return index == 0;
  return index == target.current_index && index + 1 == static_cast<int>(target.waypoints.size());
}

// The yellow arrow of the relative bearing's 45° sector, sectors centred on straight ahead.
// Returns the sector too, so a stand-in can be turned the same way.
ImagePair DirectionArrow(double relativeBearing, int& sector) {
  static constexpr ImagePair kArrows[8] = {
      kArrowStraightImage, kArrowBearRightImage, kArrowTurnRightImage, kArrowSharpRightImage,
      kArrowTurnBackImage, kArrowSharpLeftImage, kArrowTurnLeftImage,  kArrowBearLeftImage,
  };
  double relative = std::fmod(relativeBearing + 22.5, 360.0);
  if (relative < 0.0) relative += 360.0;
  sector = std::clamp(static_cast<int>(relative / 45.0), 0, 7);
  return kArrows[sector];
}

void DrawPictureAt(QPainter& painter, const QImage& image, const QPoint& centre) {
  const QSize size = image.deviceIndependentSize().toSize();
  painter.drawImage(centre - QPoint(size.width() / 2, size.height() / 2), image);
}

enum class MarkerLook { kTarget, kCurrent, kFollowing };

void DrawMarker(QPainter& painter, MarkerLook look, const QPoint& at, const Theme& theme) {
  const int s = theme.Scale();
  const Palette& colors = theme.Colors();
  const QImage image = theme.Image(look == MarkerLook::kTarget    ? kRedDiscImage
                                   : look == MarkerLook::kCurrent ? kRedTriangleImage
                                                                  : kSmallRedDiscImage);
  if (!image.isNull()) {
    DrawPictureAt(painter, image, at);
    return;
  }
  const int size = (look == MarkerLook::kFollowing ? kSmallMarkerSize : kTargetMarkerSize) * s;
  const QRect box(at.x() - size / 2, at.y() - size / 2, size, size);
  painter.setPen(QPen(colors.text, s));
  painter.setBrush(colors.target);
  if (look == MarkerLook::kCurrent) {
    painter.drawPolygon(
        QPolygon({QPoint(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft()}));
  } else {
    painter.drawEllipse(box);
  }
}

// The driver's own position: a small wedge pointing up, since the ring is turned to
// the heading.
void DrawOwnPosition(QPainter& painter, const QPoint& at, const Theme& theme) {
  const int s = theme.Scale();
  const int half = kOwnPositionSize * s / 2;
  painter.setPen(QPen(theme.Colors().background, s));
  painter.setBrush(theme.Colors().text);
  painter.drawPolygon(
      QPolygon({QPoint(at.x(), at.y() - half), QPoint(at.x() + half, at.y() + half),
                QPoint(at.x(), at.y() + half / 2), QPoint(at.x() - half, at.y() + half)}));
}

void DrawArrow(QPainter& painter, double relativeBearing, const QPoint& at, int maxSize,
               const Theme& theme) {
  int sector = 0;
  const QImage image = theme.Image(DirectionArrow(relativeBearing, sector));
  if (!image.isNull()) {
    DrawPictureAt(painter, image, at);
    return;
  }
  const int size = std::min(kArrowSize * theme.Scale(), maxSize);
  const int h = size / 2;
  const int q = size / 4;
  painter.save();
  painter.translate(at);
  painter.rotate(45.0 * sector);
  painter.setPen(QPen(theme.Colors().text, theme.Scale()));
  painter.setBrush(theme.Colors().accent);
  painter.drawPolygon(QPolygon({QPoint(0, -h), QPoint(h, 0), QPoint(q / 2, 0), QPoint(q / 2, h),
                                QPoint(-q / 2, h), QPoint(-q / 2, 0), QPoint(-h, 0)}));
  painter.restore();
}

// The largest pixel size from the font's own down to `minPixels` at which every text
// fits `width`.
QFont FitFont(QFont font, const std::vector<QString>& texts, int width, int minPixels) {
  for (int px = font.pixelSize(); px > minPixels; --px) {
    font.setPixelSize(px);
    const QFontMetrics metrics(font);
    const bool fits = std::all_of(texts.begin(), texts.end(), [&](const QString& text) {
      // As the eliding tests it: a tight fit by the advance would still be cut.
      return metrics.elidedText(text, Qt::ElideRight, width) == text;
    });
    if (fits) return font;
  }
  font.setPixelSize(minPixels);
  return font;
}

struct PlacedMarker {
  RouteGuidanceView::Marker marker;
  MarkerLook look = MarkerLook::kFollowing;
  std::string caption;
};

}  // namespace

QPoint RingPosition(int cx, int cy, int radius, double bearing, double heading) {
  const double t = (bearing - heading) * kRadiansPerDegree - kQuarterTurn;
  const int x = cx + static_cast<int>(std::trunc(radius * std::cos(t)));
  const int y = cy - static_cast<int>(std::trunc(radius * std::sin(t) * -0.5));
  return {x, y};
}

int TargetRingRadius(int areaWidth) {
  return (areaWidth / 3) * 2;
}

void RouteGuidanceView::Render(QPainter& painter, const QRect& area, const GuidanceViewInput& input,
                               const Theme& theme) {
  markers_.clear();
  ringArea_ = QRect();
  const Palette& colors = theme.Colors();
  const int s = theme.Scale();
  const int pad = 4 * s;

  painter.save();
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(area, colors.background);

  if (!input.figures) {
    painter.setFont(theme.TitleFont());
    painter.setPen(colors.text);
    painter.drawText(area.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter | Qt::TextWordWrap,
                     Q(MissingFiguresText(input)));
    painter.restore();
    return;
  }

  // The figures: one cell each along the top, the label small above the value, all
  // values at the one size that fits every cell.
  const auto pairs = FigurePairs(input);
  const int cells = static_cast<int>(pairs.size());
  const int cellWidth = (area.width() - pad * (cells + 1)) / cells;
  std::vector<QString> values;
  for (const auto& pair : pairs) values.push_back(QString::fromStdString(pair.second));
  const QFont labelFont = theme.LabelFont();
  // The figures grow with the view, up to a fifth of its height, and fit their cells.
  const QFont valueFont = FitFont(theme.LargeValueFontFor(area.height() / 5), values, cellWidth,
                                  theme.ValueFont().pixelSize());
  const QFontMetrics labelMetrics(labelFont);
  const QFontMetrics valueMetrics(valueFont);
  const int labelHeight = labelMetrics.height();
  const int valueHeight = valueMetrics.height();
  for (int i = 0; i < cells; ++i) {
    const int left = area.left() + pad + i * (cellWidth + pad);
    const QRect labelBox(left, area.top() + pad, cellWidth, labelHeight);
    const QRect valueBox(left, labelBox.bottom() + 1, cellWidth, valueHeight);
    painter.setFont(labelFont);
    painter.setPen(colors.dimText);
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignVCenter, Q(pairs[i].first));
    painter.setFont(valueFont);
    painter.setPen(colors.text);
    painter.drawText(valueBox, Qt::AlignHCenter | Qt::AlignVCenter,
                     valueMetrics.elidedText(values[i], Qt::ElideRight, cellWidth));
  }
  const int ringTop = area.top() + pad + labelHeight + valueHeight + pad;
  const QRect below(area.left(), ringTop, area.width(), std::max(0, area.bottom() + 1 - ringTop));

  // The ring box: as wide as lets the whole target ring (radius two thirds of the box
  // width, half that upwards and downwards) and its markers stay inside the view, so a
  // target abeam or behind is never off screen.
  const QSize markerSize = PictureSize(theme.Image(kRedDiscImage), kTargetMarkerSize * s);
  const int markerHalf = std::max(markerSize.width(), markerSize.height()) / 2;
  const int margin = markerHalf + pad;
  const int ringWidth = std::max(
      3, std::min(3 * (below.width() - 2 * margin) / 4, 3 * (below.height() - 2 * margin) / 2));
  ringArea_ = QRect(below.center().x() - ringWidth / 2, below.top(), ringWidth, below.height());
  const int cx = ringArea_.center().x();
  const int cy = ringArea_.center().y();
  const int targetRadius = TargetRingRadius(ringArea_.width());

  // Two pixels wide: a hairline ring is lost at a glance.
  painter.setPen(QPen(colors.grid, 2 * s));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPoint(cx, cy), targetRadius, targetRadius / 2);

  // Near the target only the waypoint guidance heads for is shown, on the target ring,
  // with a large arrow at the centre telling which way to turn: the last metres are
  // driven by the arrow. Far away the ring shows the route ahead: the current entry and
  // those after it, placed by their own bearings.
  std::vector<PlacedMarker> placed;
  const bool haveTarget = input.target && input.position && !input.target->waypoints.empty();
  double arrowBearing = -1.0;
  if (haveTarget) {
    const GuidanceTarget& target = *input.target;
    const GeoPoint& here = *input.position;
    const int count = static_cast<int>(target.waypoints.size());
    const int first = std::clamp(HeadingForIndex(target), 0, count - 1);
    const int shown =
        input.nearTarget || !target.is_route
            ? 1
            : std::min<int>(count - first,
                            static_cast<int>(std::max<size_t>(1, input.maxFollowing)));

    // Route entries that are not the target sit on a ring whose radius grows with
    // their distance, the farthest on the target ring and none nearer than a quarter of
    // the box width, so the route reads as a path ahead.
    double farthest = 0.0;
    for (int i = first; i < first + shown; ++i) {
      const auto& position = target.waypoints[static_cast<size_t>(i)].position;
      if (position) {
        farthest = std::max(farthest, GeoDistance(here.latitude, here.longitude, position->latitude,
                                                  position->longitude));
      }
    }
    for (int i = first; i < first + shown; ++i) {
      const TargetWaypoint& entry = target.waypoints[static_cast<size_t>(i)];
      if (!entry.position) continue;
      const double bearing = GeoAzimuth(here.latitude, here.longitude, entry.position->latitude,
                                        entry.position->longitude);
      const bool isTarget = IsTargetEntry(target, i);
      int radius = targetRadius;
      if (!isTarget && !input.nearTarget) {
        const double distance = GeoDistance(here.latitude, here.longitude, entry.position->latitude,
                                            entry.position->longitude);
        const int scaled =
            farthest > 0.0 ? static_cast<int>(targetRadius * (distance / farthest)) : 0;
        radius = std::clamp(scaled, ringArea_.width() / 4, targetRadius);
      }
      PlacedMarker marker;
      marker.marker.name = entry.name;
      marker.marker.isTarget = isTarget;
      // Standing on the waypoint leaves no bearing: it is drawn where the driver is.
      marker.marker.position = bearing < 0.0
                                   ? QPoint(cx, cy)
                                   : RingPosition(cx, cy, radius, bearing, input.headingDegrees);
      marker.look = isTarget     ? MarkerLook::kTarget
                    : i == first ? MarkerLook::kCurrent
                                 : MarkerLook::kFollowing;
      const size_t row = static_cast<size_t>(i - first);
      const std::string distance = !target.is_route ? input.texts.distance
                                   : row < input.texts.following.size()
                                       ? input.texts.following[row].distance
                                       : std::string();
      marker.caption = WaypointCaption(entry.name, distance);
      if (i == first) arrowBearing = bearing;
      placed.push_back(std::move(marker));
    }
  }

  if (placed.size() > 1) {
    painter.setPen(theme.RoutePen());
    painter.setBrush(Qt::NoBrush);
    for (size_t i = 1; i < placed.size(); ++i) {
      painter.drawLine(placed[i - 1].marker.position, placed[i].marker.position);
    }
  }

  if (input.nearTarget && haveTarget) {
    if (arrowBearing < 0.0) arrowBearing = input.figures->bearing;
    if (arrowBearing >= 0.0) {
      DrawArrow(painter, arrowBearing - input.headingDegrees, QPoint(cx, cy),
                std::max(1, targetRadius), theme);
    }
  }

  // Lower markers are nearer the driver on the flattened ring: drawn last, they cover
  // the ones above them.
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedMarker& a, const PlacedMarker& b) {
    return a.marker.position.y() < b.marker.position.y();
  });
  const QFont smallFont = theme.SmallFont();
  const QFontMetrics smallMetrics(smallFont);
  std::vector<QRect> labels;  // names already drawn: a later one moves down clear of them
  for (const PlacedMarker& marker : placed) {
    const QPoint at = marker.marker.position;
    DrawMarker(painter, marker.look, at, theme);
    markers_.push_back(marker.marker);
    // The name beside the marker, away from the centre where the other markers crowd,
    // unless the view's edge leaves too little room there; cut short at the edge.
    const int gap = markerHalf + 2 * s;
    const int roomRight = area.right() - pad - (at.x() + gap);
    const int roomLeft = at.x() - gap - (area.left() + pad);
    const QString full = QString::fromStdString(marker.caption);
    const int wanted = std::min(smallMetrics.horizontalAdvance(full), kMinimumLabel * s);
    bool right = at.x() >= cx;
    if ((right ? roomRight : roomLeft) < wanted) right = roomRight >= roomLeft;
    const int room = right ? roomRight : roomLeft;
    if (room <= 0) continue;
    const QString caption = smallMetrics.elidedText(full, Qt::ElideRight, room);
    const int width = smallMetrics.horizontalAdvance(caption) + 4 * s;
    QRect box(right ? at.x() + gap : at.x() - gap - width, at.y() - smallMetrics.height() / 2,
              width, smallMetrics.height());
    for (int tries = 0; tries < 6; ++tries) {
      const bool clear = std::none_of(labels.begin(), labels.end(),
                                      [&](const QRect& other) { return other.intersects(box); });
      if (clear) break;
      box.translate(0, box.height() + s);
    }
    labels.push_back(box);
    // On a ground of its own, so the route line under it does not cross the letters.
    QColor ground = colors.background;
    ground.setAlpha(200);
    painter.fillRect(box, ground);
    painter.setFont(smallFont);
    painter.setPen(colors.text);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, caption);
  }

  DrawOwnPosition(painter, QPoint(cx, cy), theme);
  painter.restore();
}

std::vector<std::pair<std::string, std::string>> RouteGuidanceView::Texts(
    const GuidanceViewInput& input) const {
  if (!input.figures) return {{"", std::string(MissingFiguresText(input))}};
  auto pairs = FigurePairs(input);
  if (input.target && input.target->is_route) {
    // Near the target only the current entry is on screen.
    const size_t shown = input.nearTarget ? 1 : std::max<size_t>(1, input.maxFollowing);
    for (size_t i = 0; i < input.texts.following.size() && i < shown; ++i) {
      const FollowingWaypointText& row = input.texts.following[i];
      pairs.emplace_back(kWaypointLabel, WaypointCaption(row.name, row.distance));
    }
  } else if (input.target && !input.target->waypoints.empty()) {
    pairs.emplace_back(kWaypointLabel,
                       WaypointCaption(input.target->waypoints.front().name, input.texts.distance));
  }
  return pairs;
}

}  // namespace orv::ui
