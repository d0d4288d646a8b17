#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

#include <span>

#include "ui/views/image_ids.h"

class QPainter;

namespace orv::ui {

// Draws one picture into `box`, given in pixels of the normal set. The
// doubled set runs the same function on a painter scaled by two.
using PictureFunction = void (*)(QPainter& painter, const QRectF& box);

struct PictureRecipe {
  ImagePair ids;  // doubled 0: one file serves both sets
  QSize size;     // in the normal set
  PictureFunction draw;
};

// Every picture of the bundle, once.
std::span<const PictureRecipe> PictureTable();

// The picture at `scale` times its normal size (1 or 2) on a transparent ground.
QImage RenderPicture(const PictureRecipe& recipe, int scale);

}  // namespace orv::ui
