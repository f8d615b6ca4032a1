/*
 * Button clicks and the edit's arrow keys both end in Step, which reads the edit afresh, so a
 * typed number within the range is where the next step starts.
 */
#include "ui/up_down.h"

#include <QKeyEvent>

namespace quellon {

UpDown::UpDown(QLineEdit* associate, int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent),
      associate_(associate),
      minimum_(minimum),
      maximum_(maximum),
      position_(position),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    // A click leaves the keyboard focus in the edit, where the arrow keys are watched.
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  associate_->installEventFilter(this);
}

void UpDown::Step(int delta) {
  bool ok = false;
  const int typed = associate_->text().trimmed().toInt(&ok);
  // Other text leaves the last position as the start: with a range of 1 to 10 and 5 held, typing
  // 12 and stepping up gives 6.
  if (ok && typed >= minimum_ && typed <= maximum_) position_ = typed;
  position_ = std::clamp(position_ + delta, minimum_, maximum_);
  associate_->setText(QString::number(position_));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == associate_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? +1 : -1);
      // The key stops here, so the edit does not handle it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace quellon
