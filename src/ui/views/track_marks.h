#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

namespace orv::ui {

class Theme;

// The marks of places on a track, alike on the map and the profile: the start a square,
// the end a diamond, the current place a ring.
enum class MarkShape { kRing, kSquare, kDiamond };

// A hollow mark, so the point it marks stays visible inside, with a ground-coloured halo
// outside it that lifts it off what lies beneath. `size` is the ring's radius, the
// square's half side or the diamond's half diagonal.
void DrawTrackMark(QPainter& painter, MarkShape shape, const QPointF& centre, double size,
                   const QColor& color, double width, const Theme& theme);

}  // namespace orv::ui
