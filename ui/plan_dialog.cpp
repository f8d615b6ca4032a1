/*
 * Turns the texts and ticks of the plan dialog into the options a batch run takes, and keeps the
 * dialog open while one of them is refused. Pressing Plan gathers the fields into a
 * PlanDialogChoice, which ReadPlanChoice passes through Read option by option until one fails. An
 * empty refusal means that the reading succeeded, and only then is the choice stored and the
 * dialog accepted. Tips and checks both come from the option table, so the option names written
 * here must match its rows.
 */
#include "ui/plan_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace quellon {

namespace {

// An option without a row gives an empty tip. The size is passed with the pointer, so the help
// text need not end in a null character.
QString Help(const char* option) {
  const OptionSpec* row = FindOption(option);
  return row ? QString::fromUtf8(row->help.data(), static_cast<int>(row->help.size())) : QString();
}

// An option's values read from the dialog's texts, as the command line reads its words.
bool Read(Choices& choices, QString& refusal, const char* option, const std::vector<QString>& texts,
          const Regional& regional) {
  // Spaces around a field are dropped, so " 10,20 " is read as "10,20". An empty field still
  // becomes a word, and ReadOption decides about it.
  std::vector<std::string> words;
  for (const QString& t : texts) words.push_back(t.trimmed().toStdString());
  // The option must have a row in the table, because the result of FindOption is dereferenced
  // here.
  const OptionReading reading = ReadOption(*FindOption(option), words, regional);
  if (!reading.choice) {
    refusal = QString::fromStdString(reading.refusal);
    return false;
  }
  choices.Add(*reading.choice);
  return true;
}

}  // namespace

PlanChoicesReading ReadPlanChoice(const PlanDialogChoice& c, const Regional& regional) {
  PlanChoicesReading r;
  // The chain stops at the first refusal, so later fields are not read and cannot overwrite its
  // message. Subjects "10,20" and trials "20,40" become the two words of one -plan. With the
  // permutation test unticked its count is skipped, so a bad text there does not block the plan.
  const bool ok =
      Read(r.choices, r.refusal, "-plan", {c.subjects, c.trials}, regional) &&
      Read(r.choices, r.refusal, "-effect", {c.effect}, regional) &&
      Read(r.choices, r.refusal, "-studies", {c.studies}, regional) &&
      (!c.permutation || Read(r.choices, r.refusal, "-permutations", {c.permutations}, regional)) &&
      Read(r.choices, r.refusal, "-seed", {c.seed}, regional);
  if (!ok) return r;
  // The first pair is spelled out because it gives the list its element type; the braced ones
  // after it convert to that.
  for (const auto& [on, option] : {std::pair{c.calibrated, "-calibrated"},
                                   {c.vertical, "-vertical"},
                                   {c.area, "-area"},
                                   {c.capacity, "-capacity"}})
    if (on) r.choices.Add(option);
  return r;
}

// Starting chosen_ from the initial choice means that Choice() still returns it after a cancel.
PlanDialog::PlanDialog(QWidget* parent, const PlanDialogChoice& initial, const Regional& regional)
    : QDialog(parent), chosen_(initial) {
  setWindowTitle(QStringLiteral("Plan a study"));
  auto* form = new QFormLayout(this);
  auto* intro = new QLabel(
      QStringLiteral("The data in the data box are the pilot. For every design of the grid the "
                     "planner simulates studies from it and counts how often each test "
                     "rejects the race model (power) and how often it does so with no "
                     "violation (size)."),
      this);
  intro->setWordWrap(true);
  form->addRow(intro);
  const auto line = [&](const QString& text, const char* option) {
    auto* edit = new QLineEdit(text, this);
    edit->setToolTip(Help(option));
    return edit;
  };
  QLineEdit* subjects = line(initial.subjects, "-plan");
  QLineEdit* trials = line(initial.trials, "-plan");
  QLineEdit* effect = line(initial.effect, "-effect");
  QLineEdit* studies = line(initial.studies, "-studies");
  QLineEdit* permutations = line(initial.permutations, "-permutations");
  QLineEdit* seed = line(initial.seed, "-seed");
  const auto box = [&](const QString& text, bool on, const char* option) {
    auto* check = new QCheckBox(text, this);
    check->setChecked(on);
    check->setToolTip(Help(option));
    return check;
  };
  QCheckBox* permutation =
      box(QStringLiteral("Permutation test, sign vectors:"), initial.permutation, "-permutations");
  QCheckBox* calibrated = box(QStringLiteral("Calibrated test"), initial.calibrated, "-calibrated");
  QCheckBox* vertical = box(QStringLiteral("Vertical test"), initial.vertical, "-vertical");
  QCheckBox* area = box(QStringLiteral("Violation area (its group test)"), initial.area, "-area");
  QCheckBox* capacity = box(QStringLiteral("Capacity test"), initial.capacity, "-capacity");
  form->addRow(QStringLiteral("Subjects per study (e.g. 10,20,30,40):"), subjects);
  form->addRow(QStringLiteral("Trials per condition (e.g. 20,40,60,100):"), trials);
  form->addRow(QStringLiteral("Effect: ms faster than the bound, or pilot:"), effect);
  form->addRow(QStringLiteral("Simulated studies per design:"), studies);
  form->addRow(new QLabel(QStringLiteral("Tests (the uncorrected percentile test always):"), this));
  // The tick box stands where the row's label would be, which puts the count of sign vectors
  // beside it.
  form->addRow(permutation, permutations);
  form->addRow(calibrated);
  form->addRow(vertical);
  form->addRow(area);
  form->addRow(capacity);
  form->addRow(QStringLiteral("Random seed:"), seed);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Plan"));
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Capturing by value copies the widget pointers and the regional settings, since the
  // constructor's locals and parameters are gone when the button is pressed.
  connect(buttons, &QDialogButtonBox::accepted, this, [=, this] {
    PlanDialogChoice c;
    c.subjects = subjects->text();
    c.trials = trials->text();
    c.effect = effect->text();
    c.studies = studies->text();
    c.permutation = permutation->isChecked();
    c.permutations = permutations->text();
    c.calibrated = calibrated->isChecked();
    c.vertical = vertical->isChecked();
    c.area = area->isChecked();
    c.capacity = capacity->isChecked();
    c.seed = seed->text();
    const PlanChoicesReading reading = ReadPlanChoice(c, regional);
    // Returning without accept() leaves the dialog open with its texts, so the user can correct
    // the refused field.
    if (!reading.refusal.isEmpty()) {
      QMessageBox::warning(this, QStringLiteral("Quellon"), reading.refusal, QMessageBox::Ok);
      return;
    }
    chosen_ = c;
    accept();
  });
}

}  // namespace quellon
