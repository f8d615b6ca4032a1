// Painting a comparison's figure: each group's (level's) mean bias-corrected Bound - XY with
// its 95 % interval against the percentile point, the points that differ starred.
#pragma once

#include <QRectF>
#include <string>

#include "quellon/comparison_report.h"
#include "quellon/figure_options.h"

class QPainter;

namespace quellon {

void PaintComparisonFigure(QPainter& painter, const ComparisonFigure& figure, const QRectF& area);

// Writes the figure (PNG, SVG or PDF by the name's extension); without a running toolkit it
// starts one that draws offscreen. FileError when it cannot be written.
void WriteComparisonFigureFile(const Comparison& comparison, const ReportOptions& report,
                               const std::string& fileName, const FigureOptions& options);

}  // namespace quellon
