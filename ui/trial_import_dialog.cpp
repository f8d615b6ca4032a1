#include "ui/trial_import_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <limits>

#include "engine/text_to_number.h"
#include "engine/trial_table.h"

namespace quellon {

namespace {

constexpr int PreviewRows = 20;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

int GuessColumn(const QStringList& header, std::initializer_list<const char*> names,
                const char* suffix = nullptr) {
  for (const char* name : names)
    for (int i = 0; i < header.size(); ++i)
      if (header[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
  if (suffix != nullptr)
    for (int i = 0; i < header.size(); ++i)
      if (header[i].endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return i;
  return -1;
}

QString RealText(double value, const Regional& regional) {
  return QString::number(value, 'g', 17).replace('.', FromUtf8(regional.DecimalSeparator));
}

}  // namespace

int GuessSubjectColumn(const QStringList& header) {
  return GuessColumn(header, {"participant", "subject", "subj", "id", "participant_id",
                              "subject_id", "vp", "versuchsperson"});
}

int GuessConditionColumn(const QStringList& header) {
  return GuessColumn(header, {"condition", "cond", "modality", "target", "bedingung"});
}

int GuessRtColumn(const QStringList& header) {
  return GuessColumn(header, {"rt", "response_time", "reaction_time", "key_resp.rt", "target.rt"},
                     ".rt");
}

bool GuessSeconds(const TableText& table, const QString& rtColumn) {
  TableReader reader(table);
  std::vector<std::string_view> fields;
  if (!reader.Next(fields)) return false;
  std::size_t column = fields.size();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (FromUtf8(fields[i]).trimmed() == rtColumn) column = i;
  if (column == fields.size()) return false;
  Regional period;
  period.ThousandsSeparator = "";
  std::vector<double> values;
  while (values.size() < 2000 && reader.Next(fields)) {
    if (column >= fields.size()) continue;
    const std::string trimmed = ToUtf8(FromUtf8(fields[column]).trimmed());
    std::string cell(RtCellText(trimmed));
    std::replace(cell.begin(), cell.end(), ',', '.');
    if (const auto v = TryTextToReal(cell, period)) values.push_back(*v);
  }
  if (values.empty()) return false;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2] < 10.0;
}

namespace {

// True when one of the first rows has a value in the column.
bool ColumnHasValues(const TableText& table, int column) {
  if (column < 0) return false;
  try {
    TableReader reader(table);
    std::vector<std::string_view> fields;
    if (!reader.Next(fields)) return false;
    for (int row = 0; row < 200 && reader.Next(fields); ++row) {
      const auto c = static_cast<std::size_t>(column);
      if (c < fields.size() && !FromUtf8(fields[c]).trimmed().isEmpty()) return true;
    }
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace

TrialImportDialog::TrialImportDialog(QWidget* parent, const QString& tableName, std::string bytes,
                                     const ImportSettings& initial, const Regional& regional)
    : QDialog(parent),
      tableName_(tableName),
      bytes_(std::move(bytes)),
      table_(ReadTableText(bytes_, initial.skipRows)),
      regional_(regional) {
  setWindowTitle(QStringLiteral("Import trial table"));
  auto* layout = new QVBoxLayout(this);

  Preview = new QTableWidget(this);
  Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Preview->setMinimumHeight(180);
  Source = new QLabel(this);
  layout->addWidget(Source);
  layout->addWidget(Preview);

  auto* grid = new QGridLayout();
  SubjectColumn = new QComboBox(this);
  ConditionColumn = new QComboBox(this);
  RtColumn = new QComboBox(this);
  grid->addWidget(new QLabel(QStringLiteral("Subject column:"), this), 0, 0);
  grid->addWidget(SubjectColumn, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Condition column:"), this), 1, 0);
  grid->addWidget(ConditionColumn, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("RT column:"), this), 2, 0);
  grid->addWidget(RtColumn, 2, 1);

  const char* valueLabels[3] = {
      "X (single target 1):", "Y (single target 2):", "XY (redundant targets):"};
  for (int c = 0; c < 3; ++c) {
    ConditionValues[c] = new QComboBox(this);
    ConditionValues[c]->setEditable(true);
    grid->addWidget(new QLabel(QString::fromLatin1(valueLabels[c]), this), c, 2);
    grid->addWidget(ConditionValues[c], c, 3);
  }

  Unit = new QComboBox(this);
  Unit->addItems({QStringLiteral("ms"), QStringLiteral("s")});
  grid->addWidget(new QLabel(QStringLiteral("RT unit:"), this), 3, 0);
  grid->addWidget(Unit, 3, 1);
  RangeGiven = new QCheckBox(QStringLiteral("Only RTs from (ms):"), this);
  RangeGiven->setChecked(initial.rangeGiven);
  RangeMin = new QLineEdit(RealText(initial.rangeGiven ? initial.rtMin : 100, regional), this);
  RangeMax = new QLineEdit(RealText(initial.rangeGiven ? initial.rtMax : 3000, regional), this);
  auto* range = new QHBoxLayout();
  range->addWidget(RangeMin);
  range->addWidget(new QLabel(QStringLiteral("to"), this));
  range->addWidget(RangeMax);
  grid->addWidget(RangeGiven, 3, 2);
  grid->addLayout(range, 3, 3);
  SkipRows = new QSpinBox(this);
  SkipRows->setRange(GuessSkipRows, 99);
  SkipRows->setSpecialValueText(QStringLiteral("guess"));
  SkipRows->setValue(initial.skipRows);
  Decimal = new QComboBox(this);
  Decimal->addItems({QStringLiteral("guess"), QStringLiteral("comma"), QStringLiteral("period")});
  Decimal->setCurrentIndex(static_cast<int>(initial.decimal));
  grid->addWidget(new QLabel(QStringLiteral("Lines before the header:"), this), 4, 0);
  grid->addWidget(SkipRows, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Decimal separator of the RTs:"), this), 4, 2);
  grid->addWidget(Decimal, 4, 3);
  CatchValue = new QComboBox(this);
  CatchValue->setEditable(true);
  CatchValue->setToolTip(
      QStringLiteral("The condition value of catch trials (no target): their responses are "
                     "fast guesses, which the vertical test corrects for."));
  grid->addWidget(new QLabel(QStringLiteral("Catch trials (no target):"), this), 5, 2);
  grid->addWidget(CatchValue, 5, 3);
  layout->addLayout(grid);
  LoadTable(initial);
  CatchValue->setCurrentText(FromUtf8(initial.catchValue));

  layout->addWidget(new QLabel(QStringLiteral("Row filters (all keep filters must hold; any "
                                              "drop filter removes the row):"),
                               this));
  Filters = new QTableWidget(0, 3, this);
  Filters->setHorizontalHeaderLabels(
      {QStringLiteral("Filter"), QStringLiteral("Column"), QStringLiteral("Value")});
  Filters->horizontalHeader()->setStretchLastSection(true);
  Filters->setColumnWidth(0, 90);
  Filters->setColumnWidth(1, 240);
  Filters->setMinimumHeight(100);
  layout->addWidget(Filters);
  auto* filterButtons = new QHBoxLayout();
  AddFilter = new QPushButton(QStringLiteral("Add filter"), this);
  RemoveFilter = new QPushButton(QStringLiteral("Remove filter"), this);
  filterButtons->addWidget(AddFilter);
  filterButtons->addWidget(RemoveFilter);
  filterButtons->addStretch();
  layout->addLayout(filterButtons);
  for (const RowFilter& f : initial.keep)
    if (header_.contains(FromUtf8(f.column)))
      AddFilterRow(true, FromUtf8(f.column), FromUtf8(f.value));
  for (const RowFilter& f : initial.drop)
    if (header_.contains(FromUtf8(f.column)))
      AddFilterRow(false, FromUtf8(f.column), FromUtf8(f.value));

  counts_ = new QLabel(this);
  counts_->setWordWrap(true);
  counts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(counts_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OkButton = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto recount = [this] { Recount(); };
  connect(SubjectColumn, &QComboBox::currentIndexChanged, this, recount);
  connect(ConditionColumn, &QComboBox::currentIndexChanged, this, [this] {
    FillConditionValues({});
    Recount();
  });
  connect(RtColumn, &QComboBox::currentIndexChanged, this, [this] {
    Unit->setCurrentIndex(GuessSeconds(table_, RtColumn->currentText()) ? 1 : 0);
    Recount();
  });
  connect(SkipRows, &QSpinBox::valueChanged, this, [this] {
    table_ = ReadTableText(bytes_, SkipRows->value());
    LoadTable(Settings());
    Recount();
  });
  connect(Decimal, &QComboBox::currentIndexChanged, this, recount);
  for (QComboBox* box : ConditionValues)
    connect(box, &QComboBox::currentTextChanged, this, recount);
  connect(CatchValue, &QComboBox::currentTextChanged, this, recount);
  connect(Unit, &QComboBox::currentIndexChanged, this, recount);
  auto enableRange = [this] {
    RangeMin->setEnabled(RangeGiven->isChecked());
    RangeMax->setEnabled(RangeGiven->isChecked());
  };
  enableRange();
  connect(RangeGiven, &QCheckBox::toggled, this, [this, enableRange] {
    enableRange();
    Recount();
  });
  connect(RangeMin, &QLineEdit::textChanged, this, recount);
  connect(RangeMax, &QLineEdit::textChanged, this, recount);
  connect(Filters, &QTableWidget::itemChanged, this, recount);
  connect(AddFilter, &QPushButton::clicked, this, [this] {
    AddFilterRow(true, header_.isEmpty() ? QString() : header_[0], QString());
    Recount();
  });
  connect(RemoveFilter, &QPushButton::clicked, this, [this] {
    const int row = Filters->currentRow() >= 0 ? Filters->currentRow() : Filters->rowCount() - 1;
    if (row >= 0) Filters->removeRow(row);
    Recount();
  });
  resize(820, 680);
  Recount();
}

void TrialImportDialog::LoadTable(const ImportSettings& wanted) {
  header_.clear();
  Preview->clear();
  Preview->setRowCount(0);
  QStringList rowNumbers;
  try {
    for (const std::string& name : TableHeader(table_)) header_ << FromUtf8(name);
    TableReader reader(table_);
    std::vector<std::string_view> fields;
    reader.Next(fields);
    Preview->setColumnCount(static_cast<int>(header_.size()));
    Preview->setHorizontalHeaderLabels(header_);
    for (int row = 0; row < PreviewRows && reader.Next(fields); ++row) {
      Preview->insertRow(row);
      rowNumbers << QString::number(reader.Row());
      for (std::size_t c = 0; c < fields.size() && c < static_cast<std::size_t>(header_.size());
           ++c)
        Preview->setItem(row, static_cast<int>(c), new QTableWidgetItem(FromUtf8(fields[c])));
    }
  } catch (const std::exception&) {
    // The counts line says what is wrong with the table.
  }
  Preview->setVerticalHeaderLabels(rowNumbers);
  QString source =
      QStringLiteral("First rows of %1 (read as %2").arg(tableName_, FromUtf8(table_.encoding));
  if (table_.skippedLines > 0)
    source += QStringLiteral("; %1 line(s) before the header skipped").arg(table_.skippedLines);
  Source->setText(source + QStringLiteral("):"));

  // A column is guessed only where it has values, and an unnamed one never.
  auto fill = [&](QComboBox* box, int guess, const std::string& name) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(header_);
    int index = header_.indexOf(FromUtf8(name));
    if (index < 0 && ColumnHasValues(table_, guess) && !header_[guess].isEmpty()) index = guess;
    for (int c = 0; index < 0 && c < header_.size(); ++c)
      if (!header_[c].isEmpty() && ColumnHasValues(table_, c)) index = c;
    box->setCurrentIndex(std::max(index, 0));
  };
  fill(SubjectColumn, GuessSubjectColumn(header_), wanted.subjectColumn);
  fill(ConditionColumn, GuessConditionColumn(header_), wanted.conditionColumn);
  fill(RtColumn, GuessRtColumn(header_), wanted.rtColumn);
  FillConditionValues(wanted.conditionValues);
  const QSignalBlocker block(Unit);
  Unit->setCurrentIndex(GuessSeconds(table_, RtColumn->currentText()) ? 1 : 0);
}

void TrialImportDialog::AddFilterRow(bool keep, const QString& column, const QString& value) {
  const int row = Filters->rowCount();
  Filters->insertRow(row);
  auto* kind = new QComboBox(Filters);
  kind->addItems({QStringLiteral("keep"), QStringLiteral("drop")});
  kind->setCurrentIndex(keep ? 0 : 1);
  auto* col = new QComboBox(Filters);
  col->addItems(header_);
  col->setCurrentIndex(std::max<qsizetype>(header_.indexOf(column), 0));
  Filters->setCellWidget(row, 0, kind);
  Filters->setCellWidget(row, 1, col);
  Filters->setItem(row, 2, new QTableWidgetItem(value));
  connect(kind, &QComboBox::currentIndexChanged, this, [this] { Recount(); });
  connect(col, &QComboBox::currentIndexChanged, this, [this] { Recount(); });
}

void TrialImportDialog::FillConditionValues(const std::array<std::string, 3>& wanted) {
  std::vector<std::string> found;
  try {
    found = DistinctValues(table_, ToUtf8(ConditionColumn->currentText()));
  } catch (const std::exception&) {
  }
  QStringList values;
  for (const std::string& v : found) values << FromUtf8(v);
  for (int c = 0; c < 3; ++c) {
    const QSignalBlocker block(ConditionValues[c]);
    ConditionValues[c]->clear();
    ConditionValues[c]->addItems(values);
    const QString remembered = FromUtf8(wanted[c]);
    if (!remembered.isEmpty() && values.contains(remembered))
      ConditionValues[c]->setCurrentText(remembered);
    else if (c < values.size())
      ConditionValues[c]->setCurrentIndex(c);
  }
  // Catch trials: none unless chosen; the column's values are offered.
  const QSignalBlocker block(CatchValue);
  const QString catchValue = CatchValue->currentText();
  CatchValue->clear();
  CatchValue->addItem(QString());
  CatchValue->addItems(values);
  CatchValue->setCurrentText(values.contains(catchValue) ? catchValue : QString());
}

ImportSettings TrialImportDialog::Settings() const {
  ImportSettings s;
  s.subjectColumn = ToUtf8(SubjectColumn->currentText());
  s.conditionColumn = ToUtf8(ConditionColumn->currentText());
  s.rtColumn = ToUtf8(RtColumn->currentText());
  for (int c = 0; c < 3; ++c) s.conditionValues[c] = ToUtf8(ConditionValues[c]->currentText());
  s.catchValue = ToUtf8(CatchValue->currentText().trimmed());
  s.rtInSeconds = Unit->currentIndex() == 1;
  s.skipRows = SkipRows->value();
  s.decimal = static_cast<DecimalMark>(Decimal->currentIndex());
  s.rangeGiven = RangeGiven->isChecked();
  if (s.rangeGiven) {
    s.rtMin = TryTextToReal(ToUtf8(RangeMin->text()), regional_)
                  .value_or(std::numeric_limits<double>::quiet_NaN());
    s.rtMax = TryTextToReal(ToUtf8(RangeMax->text()), regional_)
                  .value_or(std::numeric_limits<double>::quiet_NaN());
  }
  for (int row = 0; row < Filters->rowCount(); ++row) {
    const auto* kind = static_cast<QComboBox*>(Filters->cellWidget(row, 0));
    const auto* column = static_cast<QComboBox*>(Filters->cellWidget(row, 1));
    const QTableWidgetItem* value = Filters->item(row, 2);
    RowFilter f{ToUtf8(column->currentText()), value ? ToUtf8(value->text()) : std::string()};
    // A new row removes nothing until its value is filled in.
    if (f.value.empty()) continue;
    (kind->currentIndex() == 0 ? s.keep : s.drop).push_back(f);
  }
  return s;
}

void TrialImportDialog::Recount() {
  const ImportSettings s = Settings();
  QString text;
  importable_ = false;
  if (s.rangeGiven && (!TryTextToReal(ToUtf8(RangeMin->text()), regional_) ||
                       !TryTextToReal(ToUtf8(RangeMax->text()), regional_))) {
    text = QStringLiteral("The RT range must be two numbers.");
  } else {
    try {
      const TrialImport t = ImportTrialTable(bytes_, s, ToUtf8(tableName_), regional_, false);
      const ImportCounts c = t.Total();
      text = QStringLiteral(
                 "%1 subjects. Trials kept: X %2, Y %3, XY %4. Not used: %5 omissions, "
                 "%6 outside the RT range, %7 filtered, %8 of other conditions.")
                 .arg(t.subjects.size())
                 .arg(c.kept[CondX])
                 .arg(c.kept[CondY])
                 .arg(c.kept[CondXY])
                 .arg(c.omitted)
                 .arg(c.outsideRange)
                 .arg(c.filtered)
                 .arg(c.otherConditions);
      if (t.repeatedHeaders > 0)
        text += QStringLiteral(" %1 repeated header row(s) skipped.").arg(t.repeatedHeaders);
      if (!CatchValue->currentText().trimmed().isEmpty()) {
        text += QStringLiteral(" Catch trials: %1, %2 with a response.")
                    .arg(c.catchTrials)
                    .arg(c.catchResponses);
        if (const std::string warning = CatchTrialsWarning(t, Settings()); !warning.empty())
          text += QLatin1Char(' ') + FromUtf8(warning);
      }
      if (const int few = t.FewTrialSubjects())
        text += QLatin1Char(' ') + FromUtf8(FewTrialsWarning(few));
      importable_ = true;
    } catch (const std::exception& e) {
      text = QString::fromUtf8(e.what());
    }
  }
  counts_->setText(text);
  counts_->setStyleSheet(importable_ ? QString() : QStringLiteral("color: #b00000;"));
  OkButton->setEnabled(importable_);
}

ImportSettings LoadImportSettings() {
  QSettings settings(QStringLiteral("Quellon"), QStringLiteral("Quellon"));
  settings.beginGroup(QStringLiteral("import"));
  ImportSettings s;
  auto text = [&](const char* key, const std::string& fallback) {
    return ToUtf8(settings.value(QLatin1String(key), FromUtf8(fallback)).toString());
  };
  s.subjectColumn = text("subject", "");
  s.conditionColumn = text("condition", "");
  s.rtColumn = text("rt", "");
  s.conditionValues = {text("x", "X"), text("y", "Y"), text("xy", "XY")};
  s.catchValue = text("catch", "");
  s.rtInSeconds = settings.value(QStringLiteral("seconds"), false).toBool();
  s.decimal = static_cast<DecimalMark>(
      std::clamp(settings.value(QStringLiteral("decimal"), 0).toInt(), 0, 2));
  s.rangeGiven = settings.value(QStringLiteral("rangeGiven"), false).toBool();
  s.rtMin = settings.value(QStringLiteral("rtMin"), 0.0).toDouble();
  s.rtMax = settings.value(QStringLiteral("rtMax"), 0.0).toDouble();
  for (const char* kind : {"keep", "drop"}) {
    const QStringList pairs = settings.value(QLatin1String(kind)).toStringList();
    for (int i = 0; i + 1 < pairs.size(); i += 2)
      (kind[0] == 'k' ? s.keep : s.drop).push_back({ToUtf8(pairs[i]), ToUtf8(pairs[i + 1])});
  }
  return s;
}

void StoreImportSettings(const ImportSettings& s) {
  QSettings settings(QStringLiteral("Quellon"), QStringLiteral("Quellon"));
  settings.beginGroup(QStringLiteral("import"));
  settings.setValue(QStringLiteral("subject"), FromUtf8(s.subjectColumn));
  settings.setValue(QStringLiteral("condition"), FromUtf8(s.conditionColumn));
  settings.setValue(QStringLiteral("rt"), FromUtf8(s.rtColumn));
  settings.setValue(QStringLiteral("x"), FromUtf8(s.conditionValues[0]));
  settings.setValue(QStringLiteral("y"), FromUtf8(s.conditionValues[1]));
  settings.setValue(QStringLiteral("xy"), FromUtf8(s.conditionValues[2]));
  settings.setValue(QStringLiteral("catch"), FromUtf8(s.catchValue));
  settings.setValue(QStringLiteral("seconds"), s.rtInSeconds);
  settings.setValue(QStringLiteral("decimal"), static_cast<int>(s.decimal));
  settings.setValue(QStringLiteral("rangeGiven"), s.rangeGiven);
  settings.setValue(QStringLiteral("rtMin"), s.rtMin);
  settings.setValue(QStringLiteral("rtMax"), s.rtMax);
  for (const char* kind : {"keep", "drop"}) {
    QStringList pairs;
    for (const RowFilter& f : kind[0] == 'k' ? s.keep : s.drop)
      pairs << FromUtf8(f.column) << FromUtf8(f.value);
    settings.setValue(QLatin1String(kind), pairs);
  }
}

}  // namespace quellon
