/*
 * Builds a help window by filling in an InfoWindowLayout and handing it to the InfoWindow base,
 * which supplies the text box and the OK button wired up here.
 */
#include "ui/percentiles_error_form.h"

#include "app/help_texts.h"
#include "ui/look.h"

#include <QPalette>

namespace quellon {

// The text box starts at y 52 and is 248 high, so it ends at 300 and leaves the button at 332
// clear.
TPercentilesErrorTForm::TPercentilesErrorTForm(QWidget* mainWindow)
    : InfoWindow(
          InfoWindowLayout{
              .caption = QStringLiteral("Percentiles Error"),
              .clientSize = {696, 480},
              .background = QPalette().color(QPalette::Button),
              .font = MakeFont(Family::MsSansSerif, 10),
              .title = QStringLiteral(""),
              .titlePlace = {0, 0, 0, 0},
              .titleFont = QFont(),
              .text = PercentilesErrorText,
              .textPlace = {20, 52, 462, 248},
              .textFont = std::nullopt,
              .textBorder = true,
              .verticalScrollBar = false,
              .okPlace = {228, 332, 60, 20},
              .centreOnMainWindow = false,
              .screenPosition = {192, 132},
          },
          mainWindow) {
  connect(Button1(), &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Hiding keeps the object and its contents, so the same window can be shown again.
void TPercentilesErrorTForm::Button1Click() {
  hide();
}

}  // namespace quellon
