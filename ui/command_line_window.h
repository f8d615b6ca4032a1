// The "Running from command line" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class CommandLineWindow : public InfoWindow {
 public:
  explicit CommandLineWindow(QWidget* mainWindow);
  QPlainTextEdit* Memo1() const { return TextBox(); }
  QPushButton* ButtonOK() const { return OkButton(); }
  // Hides the window.
  void onOk();
};

}  // namespace quellon
