// The "Running from command line" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class TFormCommandline : public InfoWindow {
 public:
  explicit TFormCommandline(QWidget* mainWindow);
  QPlainTextEdit* Memo1() const { return TextBox(); }
  QPushButton* ButtonOK() const { return OkButton(); }
  // Hides the window.
  void ButtonOKClick();
};

}  // namespace quellon
