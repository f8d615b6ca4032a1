// The "Data File Format" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class TFormDataFileFormat : public InfoWindow {
 public:
  explicit TFormDataFileFormat(QWidget* mainWindow);
  QPlainTextEdit* Memo1() const { return TextBox(); }
  QPushButton* ButtonOK() const { return OkButton(); }
  // Hides the window.
  void ButtonOKClick();
};

}  // namespace quellon
