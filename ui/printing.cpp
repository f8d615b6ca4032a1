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

bool PrintLines(QPrinter& printer, const QStringList& lines, const QString& title) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QFont body = PrintFont();
  QFont header = body;
  header.setBold(true);
  painter.setFont(body);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect area(0, 0, page.width(), page.height());
  const int lineHeight = painter.fontMetrics().lineSpacing();
  const int top = 2 * lineHeight;  // the page header and a gap
  const int perPage = std::max(1, (area.height() - top) / lineHeight);
  const int pages = std::max<int>(1, (static_cast<int>(lines.size()) + perPage - 1) / perPage);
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
    const int first = p * perPage;
    const int last = std::min<int>(static_cast<int>(lines.size()), first + perPage);
    for (int i = first; i < last; ++i) {
      const int y = area.top() + top + (i - first) * lineHeight;
      painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, lines[i]);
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
  painter.setViewport((page.width() - width) / 2, 0, width, height);
  painter.setWindow(0, 0, FigureWidth, FigureHeight);
  paint(painter, QRectF(0, 0, FigureWidth, FigureHeight));
  return painter.end();
}

}  // namespace quellon
