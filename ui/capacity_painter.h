// Painting the capacity figure: C(t) of every subject on a logarithmic axis.
#pragma once

#include <QRectF>

#include "report/capacity_figure.h"

class QPainter;

namespace quellon {

void PaintCapacityFigure(QPainter& painter, const CapacityFigure& figure, const QRectF& area);

}  // namespace quellon
