// Spin buttons tied to an edit: each click steps a position within a range and writes it
// into the edit's text; the up and down arrow keys in the edit step it too. The edit still
// accepts any typed text.
#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace quellon {

class UpDown : public QWidget {
 public:
  UpDown(QLineEdit* associate, int minimum, int maximum, int position, QWidget* parent);

  int Position() const { return position_; }
  // Steps by +1 or -1 from the edit's number (or the last position when the text is not
  // one), within the range and without wrapping, and writes the result into the edit.
  void Step(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* associate_;
  int minimum_, maximum_, position_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace quellon
