/*
 * Fills the common info window with the description of the data format and a fixed layout, then
 * ties its OK button to onOk. The text scrolls vertically, so it may be longer than its box.
 */
#include "ui/data_format_window.h"

#include "app/help_texts.h"
#include "ui/look.h"

namespace quellon {

DataFormatWindow::DataFormatWindow(QWidget* mainWindow)
    : InfoWindow(
          InfoWindowLayout{
              .caption = QStringLiteral("Data File Format"),
              .clientSize = {715, 502},
              .background = Cream,
              .font = MakeFont(Family::Arial, 15),
              .title = QStringLiteral("Data File Format"),
              .titlePlace = {22, 6, 419, 57},
              .titleFont = MakeFont(Family::Arial, 38, true),
              .text = DataFormatText,
              .textPlace = {15, 57, 658, 416},
              .textFont = MakeFont(Family::Arial, 15),
              .textBorder = false,
              .verticalScrollBar = true,
              .okPlace = {260, 475, 69, 24},

          },
          mainWindow) {
  connect(ButtonOK(), &QPushButton::clicked, this, [this] { onOk(); });
}

// The window is only hidden, never deleted here, because start-up owns it as a local object.
void DataFormatWindow::onOk() {
  hide();
}

}  // namespace quellon
