// The "Explanation of results:" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class ResultsExplanationWindow : public InfoWindow {
 public:
  explicit ResultsExplanationWindow(QWidget* mainWindow);
  QPushButton* ButtonOK() const { return OkButton(); }
  // Hides the window.
  void onOk();
};

}  // namespace quellon
