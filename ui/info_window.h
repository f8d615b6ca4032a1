// What the five information windows share: a title label, a text box with fixed text and an
// OK button that hides the window. Shown without blocking, never destroyed: closing only
// hides, and the text, edits included, is still there at the next showing.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <optional>
#include <string_view>

namespace quellon {

// Makes a modeless window visible and brings it to the front, without waiting. The first
// time (`placed` still false) it is centred on the main window; later it stays where the
// user left it.
void ShowInFrontOf(QWidget* window, QWidget* mainWindow, bool& placed);

struct InfoWindowLayout {
  QString caption;
  QSize clientSize;
  QColor background;
  QFont font;     // the window's default font
  QString title;  // empty: no title label
  QRect titlePlace;
  QFont titleFont;
  std::string_view text;
  QRect textPlace;
  std::optional<QFont> textFont;  // none: the window's font
  bool textBorder = false;
  bool verticalScrollBar = true;
  QRect okPlace;
  bool centreOnMainWindow = true;
  QPoint screenPosition = {};  // used when not centred
  // A dialog window can be kept above the main window (ShowAboveMainWindow).
  bool dialog = false;
};

class InfoWindow : public QWidget {
 public:
  InfoWindow(const InfoWindowLayout& layout, QWidget* mainWindow);

  // Makes the window visible and brings it to the front; it does not wait.
  void ShowInFront();
  // The same, kept above the main window while that is visible: for a dialog window that
  // opens from a question box of the main window.
  void ShowAboveMainWindow();

  QLabel* TitleLabel() const { return title_; }
  QPlainTextEdit* TextBox() const { return text_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;  // Esc closes

 private:
  QWidget* mainWindow_;
  QLabel* title_ = nullptr;
  QPlainTextEdit* text_;
  QPushButton* ok_;
  bool centre_;
  bool placed_ = false;
};

}  // namespace quellon
