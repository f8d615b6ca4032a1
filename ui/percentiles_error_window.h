// The "Percentiles Error" window.
#pragma once

#include "ui/info_window.h"

namespace quellon {

class PercentilesErrorWindow : public InfoWindow {
 public:
  explicit PercentilesErrorWindow(QWidget* mainWindow);
  QPlainTextEdit* PercentilesErrorMemo() const { return TextBox(); }
  // Hides the window.
  void onOk();
};

}  // namespace quellon
