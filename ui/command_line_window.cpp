/*
 * Fills an InfoWindow layout with the command-line help text and fixed geometry, then ties the OK
 * button to hiding the window; the rest is left to the base class.
 */
#include "ui/command_line_window.h"

#include "app/help_texts.h"
#include "ui/look.h"

namespace quellon {

CommandLineWindow::CommandLineWindow(QWidget* mainWindow)
    : InfoWindow(
          InfoWindowLayout{
              .caption = QStringLiteral("Running from command line"),
              .clientSize = {697, 466},
              .background = Cream,
              .font = MakeFont(Family::Arial, 15),
              .title = QStringLiteral("Running from command line"),
              .titlePlace = {25, 16, 599, 57},
              .titleFont = MakeFont(Family::Arial, 38, true),
              .text = CommandLineHelpText(),
              .textPlace = {9, 88, 672, 329},
              .textFont = MakeFont(Family::Arial, 15),
              .textBorder = false,
              .verticalScrollBar = true,
              .okPlace = {288, 416, 75, 26},

          },
          mainWindow) {
  connect(ButtonOK(), &QPushButton::clicked, this, [this] { onOk(); });
}

// Hiding keeps the object alive, so the window can be shown again; RunDesktop holds it as a local
// variable, so it must not be deleted here.
void CommandLineWindow::onOk() {
  hide();
}

}  // namespace quellon
