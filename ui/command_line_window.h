// The "Running from command line" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class CommandLineWindow : public InfoWindow {
 public:
  explicit CommandLineWindow(QWidget* mainWindow);
  QPushButton* ButtonOK() const { return OkButton(); }
  // Hides the window.
  void onOk();
};

}  // namespace quellon
