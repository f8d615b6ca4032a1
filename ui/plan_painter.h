// Painting a plan's figure: each test's power against the subjects, one curve per count of
// trials, the 80 % line, a panel per test.
#pragma once

#include <QRectF>
#include <string>

#include "quellon/figure_options.h"
#include "quellon/plan_report.h"

class QPainter;

namespace quellon {

void PaintPlanFigure(QPainter& painter, const PlanFigure& figure, const QRectF& area);

// Writes the figure in the type its name's extension asks for (PNG, SVG or PDF); without a
// running toolkit it starts one that draws offscreen. FileError when it cannot be written.
void WritePlanFigureFile(const PlanResult& plan, const PlanReportOptions& report,
                         const std::string& fileName, const FigureOptions& options);

}  // namespace quellon
