// Painting the capacity figure: C(t) of every subject on a logarithmic axis.
#pragma once

#include <QRectF>

#include "quellon/figures.h"

class QPainter;

namespace quellon {

void PaintCapacityFigure(QPainter& painter, const CapacityFigure& figure, const QRectF& area);

}  // namespace quellon
