#include "ui/results_explanation_window.h"

#include "app/help_texts.h"
#include "ui/look.h"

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
}

void ResultsExplanationWindow::onOk() {
  hide();
}

}  // namespace quellon
