// The "Percentiles Error" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class TPercentilesErrorTForm : public InfoWindow {
 public:
  explicit TPercentilesErrorTForm(QWidget* mainWindow);
  QPlainTextEdit* PercentilesErrorMemo() const { return TextBox(); }
  QPushButton* Button1() const { return OkButton(); }
  // Hides the window.
  void Button1Click();
};

}  // namespace quellon
