/*
 * Runs a modal form for the size, resolution and title of a figure file and turns the answers into
 * a FigureOptions. The spin boxes hold centimetres or inches, whichever the unit box shows, while
 * FigureOptions holds inches, so the sides are converted when the form is filled, at a unit change
 * and when the answer is read. Nothing is taken from the form unless the dialog is accepted.
 */
#include "ui/figure_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>

namespace quellon {

std::optional<FigureOptions> AskFigureOptionsDialog(QWidget* parent, const FigureOptions& initial,
                                                    const QString& shownTitle) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Figure size and title"));
  auto* form = new QFormLayout(&dialog);

  auto* customSize =
      new QCheckBox(QStringLiteral("Size for a paper (otherwise 1000 x 700 pixels)"), &dialog);
  customSize->setChecked(!initial.DefaultSize());
  auto* width = new QDoubleSpinBox(&dialog);
  auto* height = new QDoubleSpinBox(&dialog);
  auto* unit = new QComboBox(&dialog);
  unit->addItems({QStringLiteral("cm"), QStringLiteral("in")});
  const double cmPerInch = 2.54;
  // The limits are constants in centimetres, so they are scaled to the unit shown; the step
  // becomes 0.5 cm or 0.25 in.
  auto setRanges = [=] {
    const double per = unit->currentIndex() == 0 ? 1 : 1 / cmPerInch;
    for (QDoubleSpinBox* side : {width, height}) {
      side->setDecimals(2);
      side->setRange(MinFigureSideCm * per, MaxFigureSideCm * per);
      side->setSingleStep(unit->currentIndex() == 0 ? 0.5 : 0.25);
    }
  };
  setRanges();
  // The unit box starts at index 0, so both sides are filled in centimetres: a width of 8.5 inches
  // shows as 21.59. The ranges must be set before this, because a spin box clamps a value to its
  // current range.
  width->setValue(initial.DefaultSize() ? 16 : initial.widthInches * cmPerInch);
  height->setValue(initial.DefaultSize() ? 10 : initial.heightInches * cmPerInch);
  // A new unit converts the sides, so the size stays.
  int shownUnit = 0;
  // Both sides are read before setRanges, which would otherwise clamp the old numbers to the new
  // unit's limits. 16 cm becomes 6.30 in, rounded to the two decimals shown. shownUnit is captured
  // by reference so that each call sees the unit the last one left.
  QObject::connect(unit, &QComboBox::currentIndexChanged, &dialog, [=, &shownUnit](int now) {
    const double factor = now == shownUnit ? 1 : (now == 1 ? 1 / cmPerInch : cmPerInch);
    const double w = width->value() * factor, h = height->value() * factor;
    shownUnit = now;
    setRanges();
    width->setValue(w);
    height->setValue(h);
  });
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(width);
  sizeRow->addWidget(new QLabel(QStringLiteral("x"), &dialog));
  sizeRow->addWidget(height);
  sizeRow->addWidget(unit);
  auto* dpi = new QSpinBox(&dialog);
  dpi->setRange(MinFigureDpi, MaxFigureDpi);
  dpi->setValue(initial.dpi);
  auto* title =
      new QLineEdit(initial.title ? QString::fromStdString(*initial.title) : shownTitle, &dialog);
  title->setPlaceholderText(QStringLiteral("no title"));
  title->setMinimumWidth(title->fontMetrics().horizontalAdvance(title->text()) + 24);
  title->setCursorPosition(0);
  auto enable = [=] {
    for (QWidget* w :
         {static_cast<QWidget*>(width), static_cast<QWidget*>(height), static_cast<QWidget*>(unit)})
      w->setEnabled(customSize->isChecked());
  };
  // The signal reports only changes, so the initial state is applied by hand.
  enable();
  QObject::connect(customSize, &QCheckBox::toggled, &dialog, enable);

  form->addRow(customSize);
  form->addRow(QStringLiteral("Width x height:"), sizeRow);
  form->addRow(QStringLiteral("Resolution of a PNG file (dpi):"), dpi);
  form->addRow(QStringLiteral("Title (empty: none):"), title);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;

  FigureOptions chosen;
  if (customSize->isChecked()) {
    // This factor leads to inches, the inverse of the one in setRanges: 16 cm gives about 6.299.
    // With the box unchecked the sides keep the values of a fresh FigureOptions.
    const double per = unit->currentIndex() == 0 ? 1 / cmPerInch : 1;
    chosen.widthInches = width->value() * per;
    chosen.heightInches = height->value() * per;
  }
  chosen.dpi = dpi->value();
  // An emptied field is stored as an empty title when the shown title was not empty, which differs
  // from leaving the title unset.
  if (title->text() != shownTitle) chosen.title = title->text().toStdString();
  return chosen;
}

}  // namespace quellon
