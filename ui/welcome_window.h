// The About window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class WelcomeWindow : public InfoWindow {
 public:
  explicit WelcomeWindow(QWidget* mainWindow);
  QPushButton* ButtonOK() const { return OkButton(); }
  // Closes the window as its frame's close button does, which hides it.
  void onOk();
};

}  // namespace quellon
