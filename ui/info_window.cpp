#include "ui/info_window.h"

#include <QKeyEvent>
#include <QWindow>

#include "ui/look.h"

namespace quellon {

InfoWindow::InfoWindow(const InfoWindowLayout& layout, QWidget* mainWindow)
    : QWidget(nullptr, layout.dialog ? Qt::Dialog : Qt::Window),
      mainWindow_(mainWindow),
      centre_(layout.centreOnMainWindow) {
  setWindowTitle(layout.caption);
  setFont(layout.font);
  SetBackground(this, layout.background);
  resize(layout.clientSize);

  if (!layout.title.isEmpty()) {
    title_ = new QLabel(layout.title, this);
    title_->setFont(layout.titleFont);
    title_->setGeometry(layout.titlePlace);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  text_ = new QPlainTextEdit(this);
  text_->setGeometry(layout.textPlace);
  if (layout.textFont) text_->setFont(*layout.textFont);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setVerticalScrollBarPolicy(layout.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAlwaysOff);
  if (!layout.textBorder) text_->setFrameStyle(QFrame::NoFrame);
  text_->setPlainText(
      QString::fromUtf8(layout.text.data(), static_cast<qsizetype>(layout.text.size())));
  // Read-only, still selectable and copyable.
  text_->setReadOnly(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setGeometry(layout.okPlace);

  if (!centre_) {
    move(layout.screenPosition);
    placed_ = true;
  }
}

void ShowInFrontOf(QWidget* window, QWidget* mainWindow, bool& placed) {
  if (!placed) {
    const QRect main = mainWindow ? mainWindow->frameGeometry() : QRect();
    if (main.isValid()) {
      window->move(main.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    placed = true;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void InfoWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

void InfoWindow::ShowInFront() {
  ShowInFrontOf(this, mainWindow_, placed_);
}

void InfoWindow::ShowAboveMainWindow() {
  // Transient for the visible main window, the window manager keeps this window above it,
  // also when the main window's next question box raises the main window. Without a
  // visible main window (a batch run with a screen) it is an ordinary window.
  winId();
  QWindow* main =
      mainWindow_ != nullptr && mainWindow_->isVisible() ? mainWindow_->windowHandle() : nullptr;
  windowHandle()->setTransientParent(main);
  ShowInFront();
}

}  // namespace quellon
