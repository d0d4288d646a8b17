#include "ui/views/track_marks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <numbers>

#include "ui/views/theme.h"

namespace orv::ui {
namespace {

// The ground-coloured border round a mark, at scale 1.
constexpr double kHaloWidth = 2.0;

// The outline of a mark, `grow` pixels larger than its nominal size.
QPainterPath Outline(MarkShape shape, const QPointF& centre, double size, double grow) {
  QPainterPath path;
  switch (shape) {
    case MarkShape::kRing:
      path.addEllipse(centre, size + grow, size + grow);
      break;
    case MarkShape::kSquare: {
      const double h = size + grow;
      path.addRect(QRectF(centre - QPointF(h, h), QSizeF(2 * h, 2 * h)));
      break;
    }
    case MarkShape::kDiamond: {
      // Growing the outline by `grow` moves each corner out by grow * sqrt(2).
      const double d = size + grow * std::numbers::sqrt2;
      path.moveTo(centre + QPointF(0, -d));
      path.lineTo(centre + QPointF(d, 0));
      path.lineTo(centre + QPointF(0, d));
      path.lineTo(centre + QPointF(-d, 0));
      path.closeSubpath();
      break;
    }
  }
  return path;
}

}  // namespace

void DrawTrackMark(QPainter& painter, MarkShape shape, const QPointF& centre, double size,
                   const QColor& color, double width, const Theme& theme) {
  const double halo = kHaloWidth * theme.Scale();
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(
      QPen(theme.Colors().background, width + halo, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(Outline(shape, centre, size, halo / 2));
  painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(Outline(shape, centre, size, 0));
  painter.restore();
}

}  // namespace orv::ui
