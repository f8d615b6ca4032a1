/*
 * Hands the About window's layout and texts to InfoWindow, and ties the OK button to closing the
 * window.
 */
#include "ui/welcome_window.h"

#include "app/help_texts.h"
#include "quellon/version.h"
#include "ui/look.h"

namespace quellon {

WelcomeWindow::WelcomeWindow(QWidget* mainWindow)
    : InfoWindow(
          InfoWindowLayout{
              .caption = QStringLiteral("About Quellon"),
              .clientSize = {629, 420},
              .background = Cream,
              .font = MakeFont(Family::Arial, 11),
              .title = QStringLiteral("Quellon, Version " QUELLON_VERSION_STRING),
              .titlePlace = {21, 7, 302, 38},
              .titleFont = MakeFont(Family::Arial, 33, true),
              .text = AboutText,
              .textPlace = {16, 56, 617, 320},
              .textFont = MakeFont(Family::Arial, 13),
              .textBorder = false,
              .verticalScrollBar = true,
              .okPlace = {233, 387, 60, 20},
          },
          mainWindow) {
  // The base constructor has finished by now, so its OK button can be connected.
  connect(ButtonOK(), &QPushButton::clicked, this, [this] { onOk(); });
}

void WelcomeWindow::onOk() {
  close();
}

}  // namespace quellon
