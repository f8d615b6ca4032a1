/*
 * Builds a help window from a fixed InfoWindowLayout, then reaches into the base's text box to
 * embolden one word and connects the base's OK button to hiding the window.
 */
#include "ui/percentiles_error_window.h"

#include "app/help_texts.h"
#include "ui/look.h"

#include <QPalette>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace quellon {

// The text box is 656 wide from x 20, which leaves an equal margin of 20 in the 696 wide client
// area; it ends at y 320, above the button at 332.
PercentilesErrorWindow::PercentilesErrorWindow(QWidget* mainWindow)
    : InfoWindow(
          InfoWindowLayout{
              .caption = QStringLiteral("Percentiles Error"),
              .clientSize = {696, 480},
              .background = QPalette().color(QPalette::Button),
              .font = MakeFont(Family::SystemSans, 10),
              .title = QStringLiteral(""),
              .titlePlace = {0, 0, 0, 0},
              .titleFont = QFont(),
              .text = PercentilesErrorText,
              .textPlace = {20, 40, 656, 280},
              .textFont = MakeFont(Family::Arial, 13),
              .textBorder = true,
              .verticalScrollBar = false,
              .okPlace = {228, 332, 60, 20},
              .centreOnMainWindow = false,
              .screenPosition = {192, 132},
              .dialog = true,
          },
          mainWindow) {
  connect(OkButton(), &QPushButton::clicked, this, [this] { onOk(); });
  // The one emphasised word, in bold.
  QTextCursor word = TextBox()->document()->find(QStringLiteral("distinct"));
  // A null cursor means the help text no longer contains the word, and it then stays plain.
  // Otherwise the cursor selects the match, so merging changes the weight of that word alone and
  // keeps its font.
  if (!word.isNull()) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    word.mergeCharFormat(bold);
  }
}

void PercentilesErrorWindow::onOk() {
  hide();
}

}  // namespace quellon
