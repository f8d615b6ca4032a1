// Fonts and colours of the windows. Font sizes are character heights in pixels; where a
// named family is missing a similar one is taken, and the text boxes stay monospaced.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace quellon {

enum class Family { Arial, Courier, SystemSans };

QFont MakeFont(Family family, int pixelHeight, bool italic = false);

inline const QColor Teal(0, 128, 128);
inline const QColor Cream(255, 251, 240);

// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, const QColor& colour);

}  // namespace quellon
