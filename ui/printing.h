// Printing the results and the figure on a printer the print dialog set up (or a PDF file).
#pragma once

#include <QString>
#include <QStringList>

#include "ui/figure_painter.h"

class QPrinter;

namespace quellon {

// Prints the lines in a monospaced font, as many pages as they need, each with a header of
// `title` (the data file's name) and "Page n of m". False when the printer cannot start.
bool PrintLines(QPrinter& printer, const QStringList& lines, const QString& title);

// Prints a figure on one page, as large as the page allows with its proportions kept.
bool PrintFigure(QPrinter& printer, const PaintRoutine& paint);

}  // namespace quellon
