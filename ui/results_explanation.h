// The "Explanation of results:" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class TFormResultsExplanation : public InfoWindow {
 public:
  explicit TFormResultsExplanation(QWidget* mainWindow);
  QPlainTextEdit* Memo1() const { return TextBox(); }
  QPushButton* ButtonOK() const { return OkButton(); }
  // Hides the window.
  void ButtonOKClick();
};

}  // namespace quellon
