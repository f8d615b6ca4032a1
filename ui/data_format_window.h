// The "Data File Format" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class DataFormatWindow : public InfoWindow {
 public:
  explicit DataFormatWindow(QWidget* mainWindow);
  QPushButton* ButtonOK() const { return OkButton(); }
  // Hides the window.
  void onOk();
};

}  // namespace quellon
