/*
 * Lays out result lines and figures on printer pages. PrintLines measures the print font on the
 * device, works out how many rows fit below the header, has PaginateLines give each line a page
 * and a row, then draws page by page with tabs expanded. PrintFigure maps the figure's fixed
 * coordinates onto one page and leaves the drawing to the given routine. Both return false when
 * painting cannot begin.
 */
#include "ui/printing.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "ui/figure_painter.h"

namespace quellon {

namespace {

QFont PrintFont() {
  QFont font(QStringLiteral("Liberation Mono"));
  if (!QFontDatabase::families().contains(font.family()))
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(9.0);
  return font;
}

}  // namespace

QString ExpandTabs(const QString& line) {
  QString expanded;
  for (const QChar c : line) {
    // A tab adds at least one space: after "ab" it adds 8 - 2 = 6, and at column 8 it adds a full
    // 8.
    if (c == QLatin1Char('\t'))
      expanded += QString(TabColumns - expanded.size() % TabColumns, QLatin1Char(' '));
    else
      expanded += c;
  }
  return expanded;
}

// Needs linesPerPage of at least 1, since a page ends when the row count equals it. With 5 rows
// per page, a table of 3 lines, a blank and another table of 3 put the second table at row 4; 4 +
// 3 > 5, so it moves to page 1, row 0.
std::vector<PrintedLine> PaginateLines(const QStringList& lines, int linesPerPage) {
  std::vector<PrintedLine> placed;
  int page = 0, row = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const bool blank = lines[i].trimmed().isEmpty();
    // Blank lines that open the first page are kept. A skipped line gets no entry, so the line
    // numbers in the result may have gaps.
    if (blank && row == 0 && page > 0) continue;  // no blank lines at the top of a page
    if (!blank && (i == 0 || lines[i - 1].trimmed().isEmpty())) {
      // A table (a run of non-blank lines) that fits on a page is not split.
      int length = 0;
      while (i + length < lines.size() && !lines[i + length].trimmed().isEmpty()) ++length;
      // The test of row > 0 avoids leaving an empty page behind. A table longer than a page starts
      // where it is and is broken at the page end below.
      if (row > 0 && row + length > linesPerPage && length <= linesPerPage) {
        ++page;
        row = 0;
      }
    }
    placed.push_back({static_cast<int>(i), page, row});
    if (++row == linesPerPage) {
      ++page;
      row = 0;
    }
  }
  return placed;
}

bool PrintLines(QPrinter& printer, const QStringList& lines, const QString& title) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QFont body = PrintFont();
  QFont header = body;
  header.setBold(true);
  painter.setFont(body);
  // The painter's origin is the corner of the printable area, so only the size of this rectangle
  // is used.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect area(0, 0, page.width(), page.height());
  const int lineHeight = painter.fontMetrics().lineSpacing();
  const int top = 2 * lineHeight;  // the page header and a gap
  const int perPage = std::max(1, (area.height() - top) / lineHeight);
  const std::vector<PrintedLine> placed = PaginateLines(lines, perPage);
  // An empty list still gives one page with its header. The last placed line decides the count, so
  // a page that ends exactly full adds no empty one.
  const int pages = placed.empty() ? 1 : placed.back().page + 1;
  size_t next = 0;
  for (int p = 0; p < pages; ++p) {
    if (p > 0) printer.newPage();
    painter.setFont(header);
    const QRect headerLine(area.left(), area.top(), area.width(), lineHeight);
    painter.drawText(headerLine, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(headerLine, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
    painter.drawLine(area.left(), area.top() + lineHeight + lineHeight / 4, area.right(),
                     area.top() + lineHeight + lineHeight / 4);
    painter.setFont(body);
    // Tabs as the screen shows them: to the next eighth column of the monospaced text.
    for (; next < placed.size() && placed[next].page == p; ++next) {
      const int y = area.top() + top + placed[next].row * lineHeight;
      painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, ExpandTabs(lines[placed[next].line]));
    }
  }
  return painter.end();
}

bool PrintFigure(QPrinter& printer, const PaintRoutine& paint) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The figure is drawn in its own coordinates, scaled to the page.
  const qreal scale =
      std::min(page.width() / qreal(FigureWidth), page.height() / qreal(FigureHeight));
  const int width = int(FigureWidth * scale), height = int(FigureHeight * scale);
  // Centred across the page and set against its top edge; the window then maps the figure's
  // coordinates onto this rectangle.
  painter.setViewport((page.width() - width) / 2, 0, width, height);
  painter.setWindow(0, 0, FigureWidth, FigureHeight);
  paint(painter, QRectF(0, 0, FigureWidth, FigureHeight));
  return painter.end();
}

}  // namespace quellon
