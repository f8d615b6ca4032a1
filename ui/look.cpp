/*
 * Builds fonts from ordered lists of family names, the first one installed being used, and colours
 * a widget's background through its palette.
 */
#include "ui/look.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace quellon {

QFont MakeFont(Family family, int pixelHeight, bool italic) {
  QFont font;
  switch (family) {
    case Family::Arial:
      font.setFamilies({"Arial", "Liberation Sans", "Arimo", "Helvetica", "DejaVu Sans"});
      font.setStyleHint(QFont::SansSerif);
      break;
    case Family::Courier:
      font.setFamilies(
          {"Courier New", "Courier", "Liberation Mono", "Cousine", "DejaVu Sans Mono"});
      font.setStyleHint(QFont::Monospace);
      font.setFixedPitch(true);
      break;
    case Family::SystemSans:
      font.setFamilies(
          {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"});
      font.setStyleHint(QFont::SansSerif);
      break;
  }
  // A size in pixels, unlike points, does not change with the screen's DPI, so captions keep
  // fitting the fixed-size buttons.
  font.setPixelSize(pixelHeight);
  font.setItalic(italic);
  return font;
}

void SetBackground(QWidget* widget, const QColor& colour) {
  // Changing a copy keeps the palette's other roles, such as the text colour.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  // Without this a child widget leaves its Window colour unpainted.
  widget->setAutoFillBackground(true);
}

}  // namespace quellon
