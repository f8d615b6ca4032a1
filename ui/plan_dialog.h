// The dialog of Analysis > Plan a study...: the grid of designs, the effect, the studies per
// design, the tests to plan and the seed, each a row of the option table (its help as the
// field's tip, its values read as the command line reads them).
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "quellon/options.h"
#include "quellon/text_to_number.h"

class QCheckBox;
class QLineEdit;

namespace quellon {

// The dialog's choices as the batch run's options: -plan, -effect, -studies, the tests and
// -seed.
struct PlanDialogChoice {
  QString subjects = QStringLiteral("10,20,30,40");
  QString trials = QStringLiteral("20,40,60,100");
  QString effect = QStringLiteral("10");
  QString studies = QStringLiteral("1000");
  bool permutation = true;
  QString permutations = QStringLiteral("1000");
  bool calibrated = false, vertical = false, area = false, capacity = false;
  QString seed = QStringLiteral("1");
};

// The choice's options, or the first refusal (as the command line words it).
struct PlanChoicesReading {
  Choices choices;
  QString refusal;
};
PlanChoicesReading ReadPlanChoice(const PlanDialogChoice& choice, const Regional& regional);

class PlanDialog : public QDialog {
 public:
  PlanDialog(QWidget* parent, const PlanDialogChoice& initial, const Regional& regional);
  const PlanDialogChoice& Choice() const { return chosen_; }

 private:
  PlanDialogChoice chosen_;
};

}  // namespace quellon
