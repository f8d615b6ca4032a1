// The painting routine of the vertical test's figure: d(t) per point, stars, d = 0.
#pragma once

#include <QRectF>

#include "quellon/figures.h"

class QPainter;

namespace quellon {

void PaintVerticalFigure(QPainter& painter, const VerticalFigure& figure, const QRectF& area);

}  // namespace quellon
