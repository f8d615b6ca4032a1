// The one painting routine of the figure, for the plot window, PNG and SVG files alike.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

#include "app/output_files.h"
#include "report/figure_model.h"

class QPainter;

namespace quellon {

// The curves' colours, in the order X, Y, XY, Bound.
QColor CurveColour(int curve);

void PaintFigure(QPainter& painter, const FigureModel& model, const QRectF& area);

// The size of figure files, in pixels.
inline constexpr int FigureWidth = 1000;
inline constexpr int FigureHeight = 700;

// The figure as the bytes of a PNG or SVG file.
QByteArray FigureBytes(const FigureModel& model, FigureType type);

// Writes the figure in the type its name's extension asks for (.png or none: PNG, .svg:
// SVG, in any case) through the program's save routine. FileError when the type is
// unknown or the file cannot be written.
void SaveFigure(const FigureModel& model, const std::string& fileName);
void SaveFigure(const FigureModel& model, const QString& fileName);

// Writes the group figure of the analysis just reported. Without a running toolkit (the
// headless batch run) it starts one that draws offscreen and prints nothing.
void WriteGroupFigure(const RunState& state, const std::string& dataFileName,
                      const std::string& fileName);

}  // namespace quellon
