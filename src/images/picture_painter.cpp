// The drawings of the image bundle. Coordinates are pixels of the normal set;
// the doubled set is the same drawing on a painter scaled by two.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <numbers>
#include <utility>

#include "images/picture_table.h"

namespace orv::ui {
namespace {

// Each hue comes in light, base and dark shades: the light and base shades serve as gradient ends,
// the dark one for rims.
const QColor kRed(214, 36, 36);
const QColor kRedLight(240, 84, 72);
const QColor kRedDark(140, 16, 16);
const QColor kGreen(46, 160, 62);
const QColor kGreenLight(120, 210, 110);
const QColor kGreenDark(24, 100, 36);
const QColor kBlue(40, 100, 200);
const QColor kBlueLight(100, 160, 240);
const QColor kBlueDark(20, 55, 130);
const QColor kYellow(255, 204, 0);
const QColor kArrowEdge(48, 40, 16);
const QColor kInk(40, 40, 40);
const QColor kFace(240, 240, 240);
const QColor kGraticule(205, 228, 255);

// Round caps and joins keep short strokes and polygon corners soft at both scales.
QPen Line(const QColor& color, double width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Flips the drawing left to right inside `box`: the left-hand pictures are the
// right-hand ones mirrored, so both stay alike.
void Mirror(QPainter& p, const QRectF& box) {
  // Translating by left+right and then scaling x by -1 maps x to left+right-x. In a box from 0 to
  // 32, x=8 lands on 24. It must be called before anything is drawn.
  p.translate(box.left() + box.right(), 0);
  p.scale(-1, 1);
}

// Degrees run counterclockwise from the positive x axis, with y negated because screen y grows
// downward. Radius 5 at 90° from (9,13) gives (9,8).
QPointF OnCircle(QPointF centre, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

void Disc(QPainter& p, QPointF centre, double radius, const QBrush& fill, const QPen& rim) {
  p.setPen(rim);
  p.setBrush(fill);
  p.drawEllipse(centre, radius, radius);
}

// A compass needle turned `degrees` clockwise from north: red north, grey south.
void Needle(QPainter& p, QPointF centre, double length, double halfWidth, double degrees) {
  // With y pointing down, rotate() turns clockwise on screen and the red half points towards -y,
  // upward. save() and restore() keep the turn from reaching later drawing.
  p.save();
  p.translate(centre);
  p.rotate(degrees);
  p.setPen(Line(kInk, 0.8));
  p.setBrush(kRed);
  p.drawPolygon(QPolygonF{{0, -length}, {halfWidth, 0}, {-halfWidth, 0}});
  p.setBrush(QColor(150, 150, 150));
  p.drawPolygon(QPolygonF{{0, length}, {halfWidth, 0}, {-halfWidth, 0}});
  p.restore();
}

void DrawGlobeCompass(QPainter& p, const QRectF&) {
  const QPointF c(16, 16);
  const double r = 13;
  // The gradient's centre lies up and left of the globe's, which places the light spot there.
  QRadialGradient sea(QPointF(12, 11), 18);
  sea.setColorAt(0, kBlueLight);
  sea.setColorAt(1, kBlue);
  Disc(p, c, r, sea, Qt::NoPen);
  p.setPen(QPen(kGraticule, 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 6, r);
  p.drawLine(QPointF(16, 3), QPointF(16, 29));
  p.drawLine(QPointF(3, 16), QPointF(29, 16));
  // The parallels at y 9 and 23 lie 7 px from the centre, so their half-length sqrt(13² - 7²) ≈
  // 10.95 puts their ends on the rim.
  const double chord = std::sqrt(r * r - 7 * 7);
  p.drawLine(QPointF(16 - chord, 9), QPointF(16 + chord, 9));
  p.drawLine(QPointF(16 - chord, 23), QPointF(16 + chord, 23));
  // The rim is drawn after the grid so it covers the grid's line ends.
  Disc(p, c, r, Qt::NoBrush, QPen(kBlueDark, 1.5));
  Needle(p, c, 14.5, 3.5, 35);
  Disc(p, c, 1.5, kInk, Qt::NoPen);
}

// A cloth with wavy top and bottom edges hangs from x 8, and the pole and its knob are drawn
// afterwards so they lie over the cloth's edge.
void DrawFlag(QPainter& p, const QRectF& box, bool mirrored) {
  if (mirrored) Mirror(p, box);
  QPainterPath cloth;
  cloth.moveTo(8, 4);
  cloth.cubicTo(13, 1, 20, 8, 28, 5);
  cloth.lineTo(28, 17);
  cloth.cubicTo(20, 20, 13, 13, 8, 16);
  cloth.closeSubpath();
  QLinearGradient shade(8, 0, 28, 0);
  shade.setColorAt(0, kGreenLight);
  shade.setColorAt(1, kGreen);
  p.setPen(Line(kGreenDark, 1.2));
  p.setBrush(shade);
  p.drawPath(cloth);
  p.setPen(Line(QColor(70, 70, 70), 2.4));
  p.drawLine(QPointF(7, 4), QPointF(7, 30));
  Disc(p, QPointF(7, 3), 1.8, QColor(70, 70, 70), Qt::NoPen);
}

void DrawRedCross(QPainter& p, const QRectF&) {
  // The dark 10 px stroke comes first and the 6.5 px red one goes over it, leaving a 1.75 px dark
  // edge on each side.
  for (const auto& pen : {Line(kRedDark, 10), Line(kRed, 6.5)}) {
    p.setPen(pen);
    p.drawLine(QPointF(10, 10), QPointF(30, 30));
    p.drawLine(QPointF(30, 10), QPointF(10, 30));
  }
}

void DrawArrowButton(QPainter& p, const QRectF& box, bool pointsLeft) {
  if (pointsLeft) Mirror(p, box);
  QLinearGradient face(0, 3, 0, 45);
  face.setColorAt(0, kGreenLight);
  face.setColorAt(1, kGreenDark);
  Disc(p, QPointF(24, 24), 21, face, QPen(kGreenDark, 2));
  // The shaft runs from x 12 to 25 and is 7 px high (y 20.5 to 27.5). The head runs from x 25 to
  // the tip at 37. Both are centred on y 24, the disc's centre.
  const QPolygonF arrow{{12, 20.5}, {25, 20.5}, {25, 12},  {37, 24},
                        {25, 36},   {25, 27.5}, {12, 27.5}};
  p.setPen(Line(kGreenDark, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(arrow);
}

void DrawRecordButton(QPainter& p, const QRectF&) {
  // The gradient's centre (27,25) sits up and left of the disc's (32,32), so the light spot is
  // there.
  QRadialGradient shine(QPointF(27, 25), 30);
  shine.setColorAt(0, kRedLight);
  shine.setColorAt(1, QColor(180, 16, 16));
  Disc(p, QPointF(32, 32), 25, shine, QPen(kRedDark, 2.5));
}

// Stop, play and pause share the look of one set of transport buttons.
void FillTransportShape(QPainter& p, const QPainterPath& shape) {
  // The gradient spans y 8 to 56, the height shared by the square, triangle and bars, so all three
  // buttons shade alike.
  QLinearGradient shade(0, 8, 0, 56);
  shade.setColorAt(0, kBlueLight);
  shade.setColorAt(1, QColor(25, 75, 170));
  p.setPen(Line(kBlueDark, 2.5));
  p.setBrush(shade);
  p.drawPath(shape);
}

void DrawStopButton(QPainter& p, const QRectF&) {
  QPainterPath square;
  // A 38 px square from 13 to 51 is centred in the 64 px picture.
  square.addRoundedRect(QRectF(13, 13, 38, 38), 5, 5);
  FillTransportShape(p, square);
}

void DrawPlayButton(QPainter& p, const QRectF&) {
  QPainterPath triangle;
  // The triangle spans y 10 to 54 with its tip at x 53.
  triangle.addPolygon(QPolygonF{{17, 10}, {53, 32}, {17, 54}});
  triangle.closeSubpath();
  FillTransportShape(p, triangle);
}

void DrawPauseButton(QPainter& p, const QRectF&) {
  QPainterPath bars;
  bars.addRoundedRect(QRectF(16, 12, 12, 40), 3, 3);
  bars.addRoundedRect(QRectF(36, 12, 12, 40), 3, 3);
  FillTransportShape(p, bars);
}

void DrawNoFixSymbol(QPainter& p, const QRectF&) {
  // Drawn twice, wide and white first: the halo keeps the dark antenna
  // readable on the night panel.
  const QPointF top(6, 5);
  // The white pass is 1.6 px wider, a 0.8 px halo on each side. The dot grows by half of that on
  // its radius, so the halo matches.
  for (const auto& [color, extra] : {std::pair{QColor(Qt::white), 1.6}, std::pair{kInk, 0.0}}) {
    p.setPen(Line(color, 1.4 + extra));
    p.setBrush(Qt::NoBrush);
    for (const double r : {3.2, 5.6}) {
      const QRectF ring(top.x() - r, top.y() - r, 2 * r, 2 * r);
      // Angles are in sixteenths of a degree. The arcs span -40° to 40° and 140° to 220°, so the
      // waves sit on both sides of the antenna top.
      p.drawArc(ring, -40 * 16, 80 * 16);
      p.drawArc(ring, 140 * 16, 80 * 16);
    }
    p.setPen(Line(color, 2 + extra));
    p.drawLine(QPointF(6, 6), QPointF(6, 14.5));
    p.drawLine(QPointF(3, 14.5), QPointF(9, 14.5));
    Disc(p, top, 1.6 + extra / 2, color, Qt::NoPen);
  }
  // The cross keeps a white halo so it stays apart from the antenna.
  for (const auto& pen : {Line(Qt::white, 4.6), Line(kRed, 2.2)}) {
    p.setPen(pen);
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 10), QPointF(10, 14.5));
  }
}

// The needle turns clockwise from straight up. The table draws this dial three times: grey at
// -60°, yellow at 0° and green at 60°.
void DrawDial(QPainter& p, const QColor& face, double needleDegrees) {
  const QPointF c(8, 8);
  Disc(p, c, 6.75, face, QPen(kInk, 1.5));
  p.save();
  p.translate(c);
  p.rotate(needleDegrees);
  p.setPen(Line(kInk, 1.6));
  p.drawLine(QPointF(0, 0), QPointF(0, -4.8));
  p.restore();
  Disc(p, c, 1.3, kInk, Qt::NoPen);
}

void DrawFieldCompassScale(QPainter& p, const QRectF&) {
  const QPointF c(8, 7.5);
  Disc(p, c, 6.5, kFace, QPen(kInk, 1.2));
  Needle(p, c, 5, 2, 0);
  // A map scale bar: alternating dark and light segments.
  const double left = 2.5, top = 16.5, step = 4.25;
  p.setPen(Qt::NoPen);
  // Four 4.25 px segments cover x 2.5 to 19.5, and the outline drawn after them frames all four.
  for (int i = 0; i < 4; ++i) {
    p.setBrush(i % 2 == 0 ? kInk : kFace);
    p.drawRect(QRectF(left + i * step, top, step, 4));
  }
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(left, top, 4 * step, 4));
}

void DrawFieldRoad(QPainter& p, const QRectF&) {
  p.setPen(Line(kInk, 1));
  p.setBrush(QColor(115, 115, 115));
  // The trapezoid is 5 px wide at the top and 20 px at the bottom, so the road recedes into the
  // distance.
  p.drawPolygon(QPolygonF{{8.5, 1.5}, {13.5, 1.5}, {21, 20.5}, {1, 20.5}});
  // Centre dashes widen towards the viewer.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF{{10.6, 3}, {11.4, 3}, {11.5, 6}, {10.5, 6}});
  p.drawPolygon(QPolygonF{{10.4, 8.5}, {11.6, 8.5}, {11.8, 12.5}, {10.2, 12.5}});
  p.drawPolygon(QPolygonF{{10.1, 15}, {11.9, 15}, {12.1, 19.5}, {9.9, 19.5}});
}

void DrawFieldClock(QPainter& p, const QRectF&) {
  const QPointF c(9, 13);
  Disc(p, c, 7.5, kFace, QPen(kInk, 1.5));
  p.setPen(QPen(kInk, 1));
  // Four ticks, at 0°, 90°, 180° and 270°.
  for (int degrees = 0; degrees < 360; degrees += 90) {
    p.drawLine(OnCircle(c, 5.2, degrees), OnCircle(c, 6.4, degrees));
  }
  p.setPen(Line(kInk, 1.4));
  p.drawLine(c, OnCircle(c, 5.2, 90));  // four o'clock
  p.drawLine(c, OnCircle(c, 3.4, -30));
  p.setPen(Line(kGreenDark, 1));
  p.setBrush(kGreen);
  // A small green pennant on a staff at the top right corner.
  p.drawPolygon(QPolygonF{{17, 1.5}, {21.5, 2.5}, {17, 5.5}});
  p.setPen(Line(kInk, 1.2));
  p.drawLine(QPointF(16.5, 1), QPointF(16.5, 8.5));
}

void DrawFieldSpeedometer(QPainter& p, const QRectF&) {
  const QPointF c(11, 13.5);
  const double r = 9.5;
  p.setPen(Line(kInk, 1.3));
  p.setBrush(kFace);
  // The chord starts at -30° and spans 240°, so the dial reaches 210° and a straight edge cuts off
  // the bottom 120°.
  p.drawChord(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -30 * 16, 240 * 16);
  p.setPen(Line(kInk, 1));
  // Seven ticks, every 40° from 210° down to -30°, matching the dial's arc.
  for (int degrees = 210; degrees >= -30; degrees -= 40) {
    p.drawLine(OnCircle(c, 6.3, degrees), OnCircle(c, 8.2, degrees));
  }
  p.setPen(Line(kRed, 1.6));
  // The red needle stands at 50°, right of vertical.
  p.drawLine(c, OnCircle(c, 7, 50));
  Disc(p, c, 1.5, kInk, Qt::NoPen);
}

void DrawFieldCompass(QPainter& p, const QRectF&) {
  const QPointF c(11, 11);
  Disc(p, c, 9.5, kFace, QPen(kInk, 1.5));
  p.setPen(QPen(kInk, 1));
  for (int degrees = 0; degrees < 360; degrees += 90) {
    // Four ticks, one at each quarter of the dial.
    p.drawLine(OnCircle(c, 7, degrees), OnCircle(c, 8.8, degrees));
  }
  Needle(p, c, 7.5, 2.4, 0);
  Disc(p, c, 1, kInk, Qt::NoPen);
}

void DrawDot(QPainter& p, const QColor& fill, const QColor& rim) {
  // The table draws two dots: grey with a dark rim, and black with a white rim.
  Disc(p, QPointF(16, 16), 10, fill, QPen(rim, 1.5));
}

void DrawSpeedLimitSign(QPainter& p, const QRectF&) {
  const QPointF c(48, 48);
  Disc(p, c, 46, Qt::white, QPen(QColor(150, 150, 150), 1));
  // The 11 px pen centred on radius 38.5 covers radii 33 to 44, a red ring inside the 46 px white
  // disc.
  Disc(p, c, 38.5, Qt::NoBrush, QPen(QColor(206, 20, 20), 11));
}

// Guidance arrows: a shaft of constant width ending in a head, yellow with a
// dark edge so one picture serves the day and the night map.
constexpr double kShaftWidth = 18;
// The head is 44 px across against an 18 px shaft, so it juts 13 px beyond the shaft on each side.
constexpr double kHeadHalfWidth = 22;
constexpr double kHeadLength = 30;

// Boolean path operations flatten curves coarsely; flattening first at a fine
// scale keeps the arcs and round joins smooth in the doubled set.
QPainterPath Flattened(const QPainterPath& path) {
  // The path is flattened at 16 times its size and the polygons mapped back, so curves turn into
  // many short segments before the union.
  const QTransform fine = QTransform::fromScale(16, 16);
  const QTransform back = fine.inverted();
  QPainterPath flat;
  flat.setFillRule(path.fillRule());
  for (const QPolygonF& polygon : path.toSubpathPolygons(fine)) flat.addPolygon(back.map(polygon));
  return flat;
}

// `shaft` ends at the head's base; `direction` is the unit vector of the head.
void DrawGuidanceArrow(QPainter& p, const QPainterPath& shaft, QPointF direction) {
  // The head's base is where the shaft path ends.
  const QPointF base = shaft.currentPosition();
  // `direction` turned by 90°, so the head spreads evenly on both sides of the shaft.
  const QPointF normal(-direction.y(), direction.x());
  QPainterPath head;
  head.addPolygon(QPolygonF{base + normal * kHeadHalfWidth, base + direction * kHeadLength,
                            base - normal * kHeadHalfWidth});
  head.closeSubpath();
  // Run the shaft a little into the head so the union leaves no seam.
  QPainterPath longer = shaft;
  longer.lineTo(base + direction * 2);
  // Flat caps keep the shaft's bottom end square at y 95, and the round join smooths the bend.
  QPainterPathStroker stroker;
  stroker.setWidth(kShaftWidth);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  // The union is simplified into one outline, so the edge pen traces only the outer contour and
  // never the seam between shaft and head.
  const QPainterPath shape = Flattened(stroker.createStroke(longer)).united(head).simplified();
  p.setPen(Line(kArrowEdge, 4));
  p.setBrush(kYellow);
  p.drawPath(shape);
}

// A turn off the straight road by `degrees` (45 bear, 90 turn, 135 sharp);
// the shaft comes up from the bottom, bends at `corner` and runs `leg` on.
void DrawExitArrow(QPainter& p, const QRectF& box, double degrees, QPointF corner, double leg,
                   bool left) {
  if (left) Mirror(p, box);
  const double a = degrees * std::numbers::pi / 180.0;
  // Degrees count clockwise from straight up: 0 gives (0,-1), 90 gives (1,0) and 45 gives
  // (0.707,-0.707).
  const QPointF direction(std::sin(a), -std::cos(a));
  // The shaft starts below the picture's middle at y 95, straight under the corner.
  QPainterPath shaft(QPointF(corner.x(), 95));
  shaft.lineTo(corner);
  shaft.lineTo(corner + direction * leg);
  DrawGuidanceArrow(p, shaft, direction);
}

void DrawArrowStraight(QPainter& p, const QRectF&) {
  QPainterPath shaft(QPointF(50, 95));
  shaft.lineTo(50, 38);
  DrawGuidanceArrow(p, shaft, QPointF(0, -1));
}

void DrawArrowTurnBack(QPainter& p, const QRectF&) {
  // Up the right, over the top and back down the left.
  QPainterPath shaft(QPointF(78, 95));
  shaft.lineTo(78, 42);
  // The arc's box spans x 34 to 78. It starts at 0°, the shaft's end at (78,42), and sweeps 180°
  // counterclockwise over the top at y 20 to (34,42).
  shaft.arcTo(QRectF(34, 20, 44, 44), 0, 180);
  shaft.lineTo(34, 60);
  // The head points down, (0,1), at the end of the left-hand leg.
  DrawGuidanceArrow(p, shaft, QPointF(0, 1));
}

void DrawBearArrow(QPainter& p, const QRectF& box, bool left) {
  // A bear bends at (32,56) and runs 38 px on, a turn bends at (26,44) and runs 36 px, and a sharp
  // turn bends at (28,26) and runs 48 px.
  DrawExitArrow(p, box, 45, QPointF(32, 56), 38, left);
}
void DrawTurnArrow(QPainter& p, const QRectF& box, bool left) {
  DrawExitArrow(p, box, 90, QPointF(26, 44), 36, left);
}
void DrawSharpArrow(QPainter& p, const QRectF& box, bool left) {
  DrawExitArrow(p, box, 135, QPointF(28, 26), 48, left);
}

void DrawRedDisc(QPainter& p, const QRectF&) {
  // A white ring keeps the position marker apart from a red or dark map.
  const QPointF c(32, 32);
  // The white disc is 4 px wider than the red one in radius, which makes the ring around it.
  Disc(p, c, 29, Qt::white, QPen(QColor(90, 90, 90), 1));
  QRadialGradient shine(QPointF(26, 26), 30);
  shine.setColorAt(0, kRedLight);
  shine.setColorAt(1, QColor(190, 20, 20));
  Disc(p, c, 25, shine, QPen(kRedDark, 2));
}

void DrawRedTriangle(QPainter& p, const QRectF&) {
  p.setPen(Line(kRedDark, 3));
  p.setBrush(kRed);
  // The triangle's corners lie at (32,7), (58,53) and (6,53), so it stands point up across the
  // picture.
  p.drawPolygon(QPolygonF{{32, 7}, {58, 53}, {6, 53}});
}

void DrawSmallRedDisc(QPainter& p, const QRectF&) {
  Disc(p, QPointF(16, 16), 11, kRed, QPen(kRedDark, 2));
}

void DrawSpeechBalloon(QPainter& p, const QRectF&) {
  QPainterPath body;
  body.addRoundedRect(QRectF(1.5, 1.5, 172, 33), 8, 8);
  QPainterPath tail;
  // The tail hangs below the body's bottom edge at y 33, near the left end.
  tail.addPolygon(QPolygonF{{22, 33}, {16, 43.5}, {38, 33}});
  tail.closeSubpath();
  p.setPen(Line(QColor(110, 110, 110), 1.5));
  p.setBrush(QColor(205, 205, 205));
  // The body's rounded corners are flattened, and the union with the tail is simplified into a
  // single outline, so the grey rim runs around both as one shape.
  p.drawPath(Flattened(body).united(tail).simplified());
}

// Each entry gives its picture ids, its size in normal-set pixels and its drawing. Entries written
// as {id, 0} have a doubled id of 0, which the generator skips, so those are drawn at normal size
// only.
const PictureRecipe kPictures[] = {
    {kGlobeCompassImage, {32, 32}, DrawGlobeCompass},
    {kGreenFlagImage, {32, 32}, [](QPainter& p, const QRectF& b) { DrawFlag(p, b, false); }},
    {kGreenFlag2Image, {32, 32}, [](QPainter& p, const QRectF& b) { DrawFlag(p, b, true); }},
    {kRedCrossImage, {40, 40}, DrawRedCross},
    {kArrowLeftButtonImage,
     {48, 48},
     [](QPainter& p, const QRectF& b) { DrawArrowButton(p, b, true); }},
    {kArrowRightButtonImage,
     {48, 48},
     [](QPainter& p, const QRectF& b) { DrawArrowButton(p, b, false); }},
    {kRecordButtonImage, {64, 64}, DrawRecordButton},
    {kStopButtonImage, {64, 64}, DrawStopButton},
    {kPlayButtonImage, {64, 64}, DrawPlayButton},
    {kPauseButtonImage, {64, 64}, DrawPauseButton},
    {kNoFixSymbolImage, {16, 16}, DrawNoFixSymbol},
    {kDialSymbolImage,
     {16, 16},
     [](QPainter& p, const QRectF&) { DrawDial(p, QColor(205, 205, 205), -60); }},
    {kWeakFixSymbolImage,
     {16, 16},
     [](QPainter& p, const QRectF&) { DrawDial(p, QColor(250, 210, 30), 0); }},
    {kGoodFixSymbolImage,
     {16, 16},
     [](QPainter& p, const QRectF&) { DrawDial(p, QColor(60, 180, 70), 60); }},
    {kFieldCompassScaleImage, {22, 22}, DrawFieldCompassScale},
    {kFieldRoadImage, {22, 22}, DrawFieldRoad},
    {kFieldClockImage, {22, 22}, DrawFieldClock},
    {kFieldSpeedometerImage, {22, 22}, DrawFieldSpeedometer},
    {kFieldCompassImage, {22, 22}, DrawFieldCompass},
    {kGreyDotImage,
     {32, 32},
     [](QPainter& p, const QRectF&) { DrawDot(p, QColor(150, 150, 150), QColor(95, 95, 95)); }},
    {kBlackDotImage,
     {32, 32},
     [](QPainter& p, const QRectF&) { DrawDot(p, QColor(15, 15, 15), Qt::white); }},
    {kSpeedLimitSignImage, {96, 96}, DrawSpeedLimitSign},
    {kArrowStraightImage, {100, 100}, DrawArrowStraight},
    {kArrowBearRightImage,
     {100, 100},
     [](QPainter& p, const QRectF& b) { DrawBearArrow(p, b, false); }},
    {kArrowTurnRightImage,
     {100, 100},
     [](QPainter& p, const QRectF& b) { DrawTurnArrow(p, b, false); }},
    {kArrowSharpRightImage,
     {100, 100},
     [](QPainter& p, const QRectF& b) { DrawSharpArrow(p, b, false); }},
    {kArrowTurnBackImage, {100, 100}, DrawArrowTurnBack},
    {kArrowSharpLeftImage,
     {100, 100},
     [](QPainter& p, const QRectF& b) { DrawSharpArrow(p, b, true); }},
    {kArrowTurnLeftImage,
     {100, 100},
     [](QPainter& p, const QRectF& b) { DrawTurnArrow(p, b, true); }},
    {kArrowBearLeftImage,
     {100, 100},
     [](QPainter& p, const QRectF& b) { DrawBearArrow(p, b, true); }},
    {{kRedDiscImage, 0}, {64, 64}, DrawRedDisc},
    {{kRedTriangleImage, 0}, {64, 64}, DrawRedTriangle},
    {{kSmallRedDiscImage, 0}, {32, 32}, DrawSmallRedDisc},
    {{kSpeechBalloonImage, 0}, {175, 45}, DrawSpeechBalloon},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const PictureRecipe> PictureTable() {
  return kPictures;
}

// The image is `scale` times the recipe's size and starts fully transparent. The painter is
// scaled, so drawings keep normal-set coordinates, and they receive the unscaled box that Mirror
// relies on.
QImage RenderPicture(const PictureRecipe& recipe, int scale) {
  QImage image(recipe.size * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  recipe.draw(painter, QRectF(QPointF(0, 0), QSizeF(recipe.size)));
  // The painter is ended before the image is returned, which finishes painting on it.
  painter.end();
  return image;
}

}  // namespace orv::ui
