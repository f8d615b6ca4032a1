// The one painting routine of the figure, for the plot window, PNG and SVG files alike.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include "report/figure_model.h"

class QPainter;

namespace quellon {

// The curves' colours, in the order X, Y, XY, Bound.
QColor CurveColour(int curve);

void PaintFigure(QPainter& painter, const FigureModel& model, const QRectF& area);

// The size of figure files, in pixels.
inline constexpr int FigureWidth = 1000;
inline constexpr int FigureHeight = 700;

// Writes the figure as SVG when the name ends in .svg (any case), as PNG otherwise; the file
// is replaced atomically. FileError when it cannot be written.
void SaveFigure(const FigureModel& model, const QString& fileName);

// Writes the group figure of the analysis just reported. Without a running toolkit (the
// headless batch run) it starts one that draws offscreen and prints nothing.
void WriteGroupFigure(const RunState& state, const std::string& dataFileName,
                      const std::string& fileName);

}  // namespace quellon
