/*
 * Builds the results explanation from a fixed InfoWindow layout, then restyles the example lines
 * already in its text box. OK only hides the window, so it can be shown again.
 */
#include "ui/results_explanation_window.h"

#include "app/help_texts.h"
#include "ui/look.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quellon {

ResultsExplanationWindow::ResultsExplanationWindow(QWidget* mainWindow)
    : InfoWindow(
          InfoWindowLayout{
              .caption = QStringLiteral("Explanation of results:"),
              .clientSize = {718, 478},
              .background = Cream,
              .font = MakeFont(Family::Arial, 15),
              .title = QStringLiteral("Results:"),
              .titlePlace = {56, 8, 135, 43},
              .titleFont = MakeFont(Family::Arial, 37, true),
              .text = ResultsExplanationText,
              .textPlace = {13, 72, 705, 353},
              .textFont = std::nullopt,
              .textBorder = false,
              .verticalScrollBar = true,
              .okPlace = {273, 447, 70, 23},

          },
          mainWindow) {
  connect(ButtonOK(), &QPushButton::clicked, this, [this] { onOk(); });
  // The report examples (lines indented by four spaces) in the results box's monospaced
  // font, with its tab stops every eighth column, so their columns line up as in the box.
  const QFont mono = MakeFont(Family::Courier, 13);
  QTextCharFormat example;
  example.setFont(mono);
  QTextDocument* text = TextBox()->document();
  // Works block by block on the finished document, so the base class must have put the text in
  // before this runs.
  for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
    if (!block.text().startsWith(QStringLiteral("    "))) continue;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // Merging changes only the font properties set in the example format and leaves the block's
    // other character formatting.
    cursor.mergeCharFormat(example);
  }
  // Tab stops are pixel distances, so eight columns are measured as eight digit widths of the
  // monospaced font.
  TextBox()->setTabStopDistance(8 * QFontMetricsF(mono).horizontalAdvance(QLatin1Char('0')));
}

void ResultsExplanationWindow::onOk() {
  hide();
}

}  // namespace quellon
