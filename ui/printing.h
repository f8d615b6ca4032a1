// Printing the results and the figure on a printer the print dialog set up (or a PDF file).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ui/figure_painter.h"

class QPrinter;

namespace quellon {

// Tab stops of the results, on screen and on paper: every eighth column.
inline constexpr int TabColumns = 8;

// The line with each tab replaced by the spaces up to the next tab stop.
QString ExpandTabs(const QString& line);

// Where each line goes: its page and its row there. A run of non-blank lines (a table) that
// fits on one page starts a new page rather than being split; blank lines at the top of a
// page are left out.
struct PrintedLine {
  int line;
  int page;
  int row;
};
std::vector<PrintedLine> PaginateLines(const QStringList& lines, int linesPerPage);

// Prints the lines in a monospaced font, as many pages as they need (tables kept whole), each
// with a header of `title` (the data file's name) and "Page n of m"; tabs as on screen. False
// when the printer cannot start.
bool PrintLines(QPrinter& printer, const QStringList& lines, const QString& title);

// Prints a figure on one page, as large as the page allows with its proportions kept.
bool PrintFigure(QPrinter& printer, const PaintRoutine& paint);

}  // namespace quellon
