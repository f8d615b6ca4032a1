/*
 * Lets the user say how a trial table is to be read, and tries the import after changes to show
 * its counts or its error. The first file is read into a preview table, from which LoadTable fills
 * the column choosers and FillConditionValues the condition values. Settings turns the widgets
 * into an ImportSettings, and Recount imports the source with it and enables OK only when that
 * succeeds. Code that refills a chooser blocks its signals, and the caller recounts once
 * afterwards. Two free functions at the end keep most of the settings between runs.
 */
#include "ui/trial_import_dialog.h"

#include <QFileInfo>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <limits>

#include "app/outcome.h"
#include "quellon/import_guess.h"
#include "quellon/number_chars.h"
#include "quellon/options.h"
#include "quellon/report.h"
#include "quellon/table_formats.h"
#include "quellon/table_text.h"
#include "quellon/text_to_number.h"

namespace quellon {

namespace {

// Limits only the rows displayed; the counts come from an import of the source, not from the
// preview.
constexpr int PreviewRows = 20;

// The length is passed along because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// Settings splits such a list at the commas again.
QString JoinedNames(const std::vector<std::string>& names) {
  QStringList joined;
  for (const std::string& name : names) joined << FromUtf8(name);
  return joined.join(QLatin1Char(','));
}

// 17 significant digits are enough to give back the same double. The separator is the regional one
// because Settings reads the range fields with it: 0.5 becomes 0,5 where the comma is used.
QString RealText(double value, const Regional& regional) {
  return QString::number(value, 'g', 17).replace('.', FromUtf8(regional.decimalSeparator));
}

}  // namespace

// ReadPreview reads source_, so the class has to declare source_ before table_: members are
// initialised in the order of declaration, not of this list. The widgets are filled before any
// signal is connected, so the set-up causes no recounts until the single one at the end.
TrialImportDialog::TrialImportDialog(QWidget* parent, const QString& tableName, TableSource source,
                                     const ImportSettings& initial, const Regional& regional)
    : QDialog(parent),
      tableName_(tableName),
      source_(std::move(source)),
      table_(ReadPreview(initial.skipRows, initial)),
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

  // This order is the index order of conditionValues: 0 is X, 1 is Y, 2 is XY.
  const char* valueLabels[3] = {
      "X (single target 1):", "Y (single target 2):", "XY (redundant targets):"};
  for (int c = 0; c < 3; ++c) {
    // Being editable, the box accepts a value that is not in its list, both typed and through
    // setCurrentText.
    ConditionValues[c] = new QComboBox(this);
    ConditionValues[c]->setEditable(true);
    grid->addWidget(new QLabel(QString::fromLatin1(valueLabels[c]), this), c, 2);
    grid->addWidget(ConditionValues[c], c, 3);
  }

  Unit = new QComboBox(this);
  // In the order of RtUnit.
  Unit->addItems({QStringLiteral("ms"), QStringLiteral("s"), QStringLiteral("0.1 ms")});
  grid->addWidget(new QLabel(QStringLiteral("RT unit:"), this), 3, 0);
  grid->addWidget(Unit, 3, 1);
  RangeGiven = new QCheckBox(QStringLiteral("Only RTs from (ms):"), this);
  RangeGiven->setChecked(initial.rangeGiven);
  // With no range given, 100 to 3000 is only a proposal; Settings ignores both fields until the
  // box is checked.
  RangeMin = new QLineEdit(RealText(initial.rangeGiven ? initial.rtMin : 100, regional), this);
  RangeMax = new QLineEdit(RealText(initial.rangeGiven ? initial.rtMax : 3000, regional), this);
  auto* range = new QHBoxLayout();
  range->addWidget(RangeMin);
  range->addWidget(new QLabel(QStringLiteral("to"), this));
  range->addWidget(RangeMax);
  grid->addWidget(RangeGiven, 3, 2);
  grid->addLayout(range, 3, 3);
  SkipRows = new QSpinBox(this);
  // A spin box shows its special text at its minimum, so the minimum must be GuessSkipRows for
  // "guess" to stand for that value.
  SkipRows->setRange(GuessSkipRows, 99);
  SkipRows->setSpecialValueText(QStringLiteral("guess"));
  SkipRows->setValue(initial.skipRows);
  Decimal = new QComboBox(this);
  Decimal->addItems({QStringLiteral("guess"), QStringLiteral("comma"), QStringLiteral("period")});
  // The entries are in the order of DecimalMark: the index is cast from it here and back to it in
  // Settings.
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
  Sheet = new QComboBox(this);
  Sheet->setToolTip(QStringLiteral("The sheet of the workbook the trials are in."));
  grid->addWidget(new QLabel(QStringLiteral("Workbook sheet:"), this), 5, 0);
  grid->addWidget(Sheet, 5, 1);
  // Called once only, as the source does not change while the dialog is open. LoadTable does not
  // touch this chooser, so rereading the table keeps the chosen sheet.
  FillSheets(initial.sheet);
  SoaColumn = new QComboBox(this);
  SoaColumn->setToolTip(
      QStringLiteral("A column holding each redundant trial's SOA (the onset of Y minus the "
                     "onset of X, in ms): one SOA is analysed at a time, with the SOAs of the "
                     "main window set to it; single-target rows ignore the column."));
  Soa = new QComboBox(this);
  grid->addWidget(new QLabel(QStringLiteral("SOA column (XY rows):"), this), 6, 0);
  grid->addWidget(SoaColumn, 6, 1);
  grid->addWidget(new QLabel(QStringLiteral("SOA analysed (ms):"), this), 6, 2);
  grid->addWidget(Soa, 6, 3);
  SecondConditionColumn = new QComboBox(this);
  SecondConditionColumn->setToolTip(
      QStringLiteral("A second condition column, as when two 0/1 columns (Visual, Auditory) "
                     "code the condition: the two cells joined by + are the condition value "
                     "(1+0, 0+1, 1+1)."));
  grid->addWidget(new QLabel(QStringLiteral("Second condition column:"), this), 7, 0);
  grid->addWidget(SecondConditionColumn, 7, 1);
  ColumnNames = new QLineEdit(JoinedNames(initial.columns), this);
  ColumnNames->setPlaceholderText(QStringLiteral("block,condition,rt"));
  ColumnNames->setToolTip(
      QStringLiteral("For a table without a header row (its first line is data): the names of "
                     "its columns in order, separated by commas."));
  grid->addWidget(new QLabel(QStringLiteral("Column names (no header row):"), this), 7, 2);
  grid->addWidget(ColumnNames, 7, 3);
  // A comparison of the violation: between the groups of a column, or within each subject
  // between two levels of a column. The option table's help is the fields' tips.
  const auto help = [](const char* option) {
    // An option the table does not know gives an empty tip.
    const OptionSpec* row = FindOption(option);
    return row ? QString::fromUtf8(row->details.data(), static_cast<int>(row->details.size()))
               : QString();
  };
  GroupColumn = new QComboBox(this);
  GroupColumn->setToolTip(help("-group"));
  Groups = new QLineEdit(JoinedNames(initial.groups), this);
  Groups->setPlaceholderText(QStringLiteral("the two there are"));
  Groups->setToolTip(help("-groups"));
  grid->addWidget(new QLabel(QStringLiteral("Compare groups of column:"), this), 8, 0);
  grid->addWidget(GroupColumn, 8, 1);
  grid->addWidget(new QLabel(QStringLiteral("Groups (A,B):"), this), 8, 2);
  grid->addWidget(Groups, 8, 3);
  ContrastColumn = new QComboBox(this);
  ContrastColumn->setToolTip(help("-contrast"));
  // Without a contrast column the field stays empty; joining two empty levels would put a lone
  // comma there and hide the placeholder.
  ContrastLevels =
      new QLineEdit(initial.contrastColumn.empty()
                        ? QString()
                        : FromUtf8(initial.contrastLevels[0] + "," + initial.contrastLevels[1]),
                    this);
  ContrastLevels->setPlaceholderText(QStringLiteral("repeat,switch"));
  ContrastLevels->setToolTip(help("-contrast"));
  grid->addWidget(new QLabel(QStringLiteral("Contrast within subjects, column:"), this), 9, 0);
  grid->addWidget(ContrastColumn, 9, 1);
  grid->addWidget(new QLabel(QStringLiteral("Levels (A,B):"), this), 9, 2);
  grid->addWidget(ContrastLevels, 9, 3);
  layout->addLayout(grid);
  // Needs the choosers and ColumnNames to exist already, since it fills or reads them.
  LoadTable(initial);
  // Set after LoadTable, because FillConditionValues rebuilds this box and keeps only a text the
  // box already had, which at that point is none.
  CatchValue->setCurrentText(FromUtf8(initial.catchValue));
  // The first entry of an empty box becomes current, so the first Recount finds this SOA as the
  // chosen one and FillSoas selects it again if the table has it. Both write the number with
  // ShortestDouble, which the text search relies on.
  if (initial.soa) Soa->addItem(FromUtf8(ShortestDouble(*initial.soa)));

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
  // A filter on a column this table lacks is left out; AddFilterRow would otherwise put it on the
  // first column and filter by the wrong cells.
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
  // Another condition column has other values, so nothing is passed as wanted and the three values
  // are chosen afresh.
  for (QComboBox* box : {ConditionColumn, SecondConditionColumn})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      FillConditionValues({});
      Recount();
    });
  // A new RT column replaces the chosen unit by the guess for that column, seconds or
  // milliseconds. Recount is called explicitly because setting the unit it already has sends no
  // signal.
  connect(RtColumn, &QComboBox::currentIndexChanged, this, [this] {
    Unit->setCurrentIndex(static_cast<int>(GuessSeconds(table_, ToUtf8(RtColumn->currentText()))
                                               ? RtUnit::Seconds
                                               : RtUnit::Milliseconds));
    Recount();
  });
  connect(SkipRows, &QSpinBox::valueChanged, this, [this] {
    // Settings is taken while the choosers still hold the old choices, so the columns chosen
    // earlier are selected again where the newly read header has them.
    table_ = ReadPreview(SkipRows->value(), Settings());
    LoadTable(Settings());
    Recount();
  });
  connect(Decimal, &QComboBox::currentIndexChanged, this, recount);
  for (QComboBox* box : ConditionValues)
    connect(box, &QComboBox::currentTextChanged, this, recount);
  connect(CatchValue, &QComboBox::currentTextChanged, this, recount);
  // Another sheet, or column names for a table without a header row: the table is read again.
  auto reread = [this] {
    table_ = ReadPreview(SkipRows->value(), Settings());
    LoadTable(Settings());
    Recount();
  };
  connect(Sheet, &QComboBox::currentIndexChanged, this, reread);
  // Reads again when editing ends, not at each key, as half a list of names would give a wrong
  // header.
  connect(ColumnNames, &QLineEdit::editingFinished, this, reread);
  connect(SoaColumn, &QComboBox::currentIndexChanged, this, recount);
  connect(Soa, &QComboBox::currentIndexChanged, this, recount);
  connect(Unit, &QComboBox::currentIndexChanged, this, recount);
  auto enableRange = [this] {
    RangeMin->setEnabled(RangeGiven->isChecked());
    RangeMax->setEnabled(RangeGiven->isChecked());
  };
  // Called once here because the check box got its state before the signal was connected.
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
    // Without a current row the last one goes; with no rows at all the result is -1 and nothing is
    // removed.
    const int row = Filters->currentRow() >= 0 ? Filters->currentRow() : Filters->rowCount() - 1;
    if (row >= 0) Filters->removeRow(row);
    Recount();
  });
  resize(820, 680);
  // Gives the counts line its first text and OK its first state.
  Recount();
}

// Fills the preview, the source line and the column choosers from table_, taking the columns in
// `wanted` where it can. It neither reads the file nor recounts: callers set table_ first and call
// Recount afterwards.
void TrialImportDialog::LoadTable(const ImportSettings& wanted) {
  header_.clear();
  Preview->clear();
  Preview->setRowCount(0);
  QStringList rowNumbers;
  try {
    for (const std::string& name : TableHeader(table_)) header_ << FromUtf8(name);
    TableReader reader(table_);
    std::vector<std::string_view> fields;
    // Takes the header row off the reader, so the preview starts with the first data row.
    reader.Next(fields);
    Preview->setColumnCount(static_cast<int>(header_.size()));
    Preview->setHorizontalHeaderLabels(header_);
    for (int row = 0; row < PreviewRows && reader.Next(fields); ++row) {
      Preview->insertRow(row);
      // The reader's own row number is shown, not the position in the preview.
      rowNumbers << QString::number(reader.Row());
      // Cells beyond the header's width are dropped, and a short row leaves its last cells empty.
      for (std::size_t c = 0; c < fields.size() && c < static_cast<std::size_t>(header_.size());
           ++c)
        Preview->setItem(row, static_cast<int>(c), new QTableWidgetItem(FromUtf8(fields[c])));
    }
  } catch (const std::exception&) {
    // The counts line says what is wrong with the table.
  }
  // Placed after the handler, so rows read before an error still get their numbers.
  Preview->setVerticalHeaderLabels(rowNumbers);
  QString shown = tableName_;
  if (source_.several) {
    shown += QStringLiteral(" (%1 files; the first, %2")
                 .arg(source_.paths.size())
                 .arg(QFileInfo(FromUtf8(source_.paths.front())).fileName());
    if (source_.passedOver > 0)
      shown += QStringLiteral("; %1 other file(s) passed over").arg(source_.passedOver);
    shown += QStringLiteral(")");
  }
  QString source =
      QStringLiteral("First rows of %1 (read as %2").arg(shown, FromUtf8(table_.encoding));
  // Named columns stand on a line before the table's first (WithColumnNames).
  const bool named = !ColumnNames->text().trimmed().isEmpty();
  // With skippedLines at 2, a named table reports 3 lines before the table and any other 2 lines
  // before the header.
  const long long skipped = table_.skippedLines + (named ? 1 : 0);
  if (skipped > 0)
    source += QStringLiteral("; %1 line(s) before the %2 skipped")
                  .arg(skipped)
                  .arg(named ? QStringLiteral("table") : QStringLiteral("header"));
  if (named) source += QStringLiteral("; no header row, its columns named");
  Source->setText(source + QStringLiteral("):"));

  // The wanted columns where the table has them, else the guesses (shared with the page).
  const ImportSettings guessed = GuessImportSettings(table_, wanted);
  // Condition columns joined by "+" fill both condition choosers.
  std::vector<std::string> header;
  for (const QString& name : header_) header.push_back(ToUtf8(name));
  const std::vector<std::string_view> conditionParts =
      ConditionColumns(guessed.conditionColumn, header);
  // Copied into strings of their own, as the parts are only views. A single condition column
  // leaves the second name empty, which selects the blank entry of the second chooser.
  const std::string condition(conditionParts.front());
  const std::string second(conditionParts.size() > 1 ? conditionParts[1] : std::string_view());
  // These three columns are required, so there is no blank entry: a name the header lacks (index
  // -1) falls back to the first column.
  for (auto [box, name] :
       {std::pair{SubjectColumn, &guessed.subjectColumn}, std::pair{ConditionColumn, &condition},
        std::pair{RtColumn, &guessed.rtColumn}}) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(header_);
    box->setCurrentIndex(std::max<qsizetype>(header_.indexOf(FromUtf8(*name)), 0));
  }
  {
    const QSignalBlocker block(SecondConditionColumn);
    SecondConditionColumn->clear();
    SecondConditionColumn->addItem(QString());
    SecondConditionColumn->addItems(header_);
    SecondConditionColumn->setCurrentIndex(
        std::max<qsizetype>(SecondConditionColumn->findText(FromUtf8(second)), 0));
  }
  {
    // The subject may be the file's name (per-participant files that do not name it).
    const QSignalBlocker block(SubjectColumn);
    const QString fileName = FromUtf8(FileNameColumn);
    // Appended after the loop above, whose clear() would remove it, and at the end, so the
    // positions of the header's columns stay the same.
    SubjectColumn->addItem(fileName);
    SubjectColumn->setItemData(SubjectColumn->count() - 1,
                               QStringLiteral("The subject is each file's name"), Qt::ToolTipRole);
    // Tests the wanted name, not the guess: the file name becomes the subject only when asked for.
    if (TrimCell(wanted.subjectColumn) == FileNameColumn)
      SubjectColumn->setCurrentIndex(SubjectColumn->count() - 1);
  }
  // These columns are optional. The blank first entry means unused, and a wanted name the table
  // lacks falls back to it instead of to some other column.
  for (const auto& [box, name] : {std::pair{SoaColumn, &wanted.soaColumn},
                                  {GroupColumn, &wanted.groupColumn},
                                  {ContrastColumn, &wanted.contrastColumn}}) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString());
    box->addItems(header_);
    box->setCurrentIndex(std::max<qsizetype>(box->findText(FromUtf8(TrimCell(*name))), 0));
  }
  // Has to follow the condition choosers, from which it takes the column whose values it lists.
  FillConditionValues(wanted.conditionValues);
  const QSignalBlocker block(Unit);
  Unit->setCurrentIndex(static_cast<int>(guessed.rtUnit));
}

// Lists the sheets of the first file only. For anything but a workbook the list stays empty and
// the chooser is disabled, which tells Settings to leave the sheet unset. A wanted sheet that is
// not there gives the first one.
void TrialImportDialog::FillSheets(const std::string& wanted) {
  const QSignalBlocker block(Sheet);
  Sheet->clear();
  std::vector<std::string> names;
  try {
    const std::string_view first = source_.contents.front();
    if (IsZipArchive(first) && !ZipArchiveKind(first))
      names = ValueOf(WorkbookSheetNames(first, source_.paths.front()));
  } catch (const std::exception&) {
    // A damaged workbook: the counts line says so.
  }
  for (const std::string& name : names) Sheet->addItem(FromUtf8(name));
  Sheet->setCurrentIndex(std::max<qsizetype>(Sheet->findText(FromUtf8(wanted)), 0));
  Sheet->setEnabled(!names.empty());
}

// Lists the SOAs the import finds under the current settings and keeps the chosen one if it is
// still among them, else takes the first. Without an SOA column the box is emptied and disabled.
void TrialImportDialog::FillSoas(const ImportSettings& settings) {
  // A change of this box runs Recount, which calls this method; without the block the two would
  // call each other.
  const QSignalBlocker block(Soa);
  const QString chosen = Soa->currentText();
  Soa->clear();
  Soa->setEnabled(!settings.soaColumn.empty());
  if (settings.soaColumn.empty()) return;
  ImportSettings all = settings;
  // With one SOA set, the import would be asked for that SOA alone; clearing it in the copy asks
  // for the whole list.
  all.soa.reset();
  try {
    for (const double soa : ValueOf(source_.Import(all, regional_, false)).soas)
      Soa->addItem(FromUtf8(ShortestDouble(soa)));
  } catch (const std::exception&) {
    // The import of the chosen SOA says what is wrong.
  }
  Soa->setCurrentIndex(std::max<qsizetype>(Soa->findText(chosen), 0));
}

// Adds a row with two choosers and a value cell; a column the header lacks becomes the first one.
void TrialImportDialog::AddFilterRow(bool keep, const QString& column, const QString& value) {
  const int row = Filters->rowCount();
  Filters->insertRow(row);
  auto* kind = new QComboBox(Filters);
  kind->addItems({QStringLiteral("keep"), QStringLiteral("drop")});
  kind->setCurrentIndex(keep ? 0 : 1);
  auto* col = new QComboBox(Filters);
  col->addItems(header_);
  col->setCurrentIndex(std::max<qsizetype>(header_.indexOf(column), 0));
  // The choosers go in before the value cell: setItem can set off Recount through itemChanged, and
  // Settings uses both choosers of every row without testing for null.
  Filters->setCellWidget(row, 0, kind);
  Filters->setCellWidget(row, 1, col);
  Filters->setItem(row, 2, new QTableWidgetItem(value));
  connect(kind, &QComboBox::currentIndexChanged, this, [this] { Recount(); });
  connect(col, &QComboBox::currentIndexChanged, this, [this] { Recount(); });
}

// Offers the distinct values of the condition column in the three value boxes and the catch box.
// ChooseConditionValues settles the three from the values found and those wanted. If the column
// cannot be read, the lists stay empty.
void TrialImportDialog::FillConditionValues(const std::array<std::string, 3>& wanted) {
  std::vector<std::string> found;
  try {
    found = DistinctValues(table_, ConditionColumnName());
  } catch (const std::exception&) {
  }
  QStringList values;
  for (const std::string& v : found) values << FromUtf8(v);
  const std::array<std::string, 3> chosen = ChooseConditionValues(found, wanted);
  for (int c = 0; c < 3; ++c) {
    const QSignalBlocker block(ConditionValues[c]);
    ConditionValues[c]->clear();
    ConditionValues[c]->addItems(values);
    ConditionValues[c]->setCurrentText(FromUtf8(chosen[static_cast<std::size_t>(c)]));
  }
  // Catch trials: none unless chosen; the column's values are offered.
  const QSignalBlocker block(CatchValue);
  // Read before the box is cleared. A catch value is kept only if the column still has it, so one
  // from another column does not linger.
  const QString catchValue = CatchValue->currentText();
  CatchValue->clear();
  CatchValue->addItem(QString());
  CatchValue->addItems(values);
  CatchValue->setCurrentText(values.contains(catchValue) ? catchValue : QString());
}

// Two choosers give one name, for example Visual and Auditory give Visual+Auditory; LoadTable
// takes such a name apart again with ConditionColumns.
std::string TrialImportDialog::ConditionColumnName() const {
  std::string name = ToUtf8(ConditionColumn->currentText());
  if (!SecondConditionColumn->currentText().isEmpty())
    name.append(1, '+').append(ToUtf8(SecondConditionColumn->currentText()));
  return name;
}

// Reads the widgets into a fresh ImportSettings without changing anything, so it can be called at
// any time after the constructor has built them.
ImportSettings TrialImportDialog::Settings() const {
  ImportSettings s;
  s.subjectColumn = ToUtf8(SubjectColumn->currentText());
  s.conditionColumn = ConditionColumnName();
  s.rtColumn = ToUtf8(RtColumn->currentText());
  for (int c = 0; c < 3; ++c) s.conditionValues[c] = ToUtf8(ConditionValues[c]->currentText());
  s.catchValue = ToUtf8(CatchValue->currentText().trimmed());
  if (Sheet->isEnabled()) s.sheet = ToUtf8(Sheet->currentText());
  s.soaColumn = ToUtf8(SoaColumn->currentText());
  // Read with the default Regional, not the user's, because FillSoas wrote the text with
  // ShortestDouble. An empty or unreadable text leaves no SOA set.
  if (!s.soaColumn.empty()) s.soa = TryTextToReal(ToUtf8(Soa->currentText()), Regional{});
  s.groupColumn = ToUtf8(GroupColumn->currentText());
  // Groups count only with a group column. Blank parts are skipped and the rest trimmed, so "A,
  // B,," gives A and B.
  if (!s.groupColumn.empty())
    for (const QString& name : Groups->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
      if (!name.trimmed().isEmpty()) s.groups.push_back(ToUtf8(name.trimmed()));
  s.contrastColumn = ToUtf8(ContrastColumn->currentText());
  if (!s.contrastColumn.empty()) {
    const QStringList levels = ContrastLevels->text().split(QLatin1Char(','));
    // Unlike the groups, empty parts keep their place here, since position tells the levels apart:
    // ",switch" gives an empty first level and switch as the second. Parts after the second are
    // ignored.
    for (int l = 0; l < 2 && l < levels.size(); ++l)
      s.contrastLevels[static_cast<std::size_t>(l)] = ToUtf8(levels[l].trimmed());
  }
  // The clamp turns "no selection" (-1) into the first unit before the cast.
  s.rtUnit = static_cast<RtUnit>(std::clamp(Unit->currentIndex(), 0, 2));
  s.skipRows = SkipRows->value();
  for (const QString& name : ColumnNames->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty()) s.columns.push_back(ToUtf8(name.trimmed()));
  s.decimal = static_cast<DecimalMark>(Decimal->currentIndex());
  s.rangeGiven = RangeGiven->isChecked();
  if (s.rangeGiven) {
    // An unreadable bound becomes NaN rather than a plausible number; Recount makes the same test
    // on the text and keeps OK disabled.
    s.rtMin = TryTextToReal(ToUtf8(RangeMin->text()), regional_)
                  .value_or(std::numeric_limits<double>::quiet_NaN());
    s.rtMax = TryTextToReal(ToUtf8(RangeMax->text()), regional_)
                  .value_or(std::numeric_limits<double>::quiet_NaN());
  }
  for (int row = 0; row < Filters->rowCount(); ++row) {
    // The casts are unchecked and rely on AddFilterRow having put a combo box in both columns.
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

// Runs after nearly every change: refreshes the SOA list, tries the import and shows either its
// counts or its error. With an SOA column chosen the source is imported twice, once for the list
// and once for the counts.
void TrialImportDialog::Recount() {
  FillSoas(Settings());
  // Taken again because FillSoas may have selected another SOA than the one in the settings it was
  // given.
  const ImportSettings s = Settings();
  QString text;
  importable_ = false;
  if (s.rangeGiven && (!TryTextToReal(ToUtf8(RangeMin->text()), regional_) ||
                       !TryTextToReal(ToUtf8(RangeMax->text()), regional_))) {
    text = QStringLiteral("The RT range must be two numbers.");
  } else {
    try {
      const TrialImport t = ValueOf(source_.Import(s, regional_, false));
      text = FromUtf8(ImportCountsText(t, s));
      // Reached only when both the import and its counts text succeeded; an exception leaves
      // importable_ false, which colours the text red and disables OK.
      importable_ = true;
    } catch (const std::exception& e) {
      text = FromUtf8(MessageFor(e, source_.name));
    }
  }
  counts_->setText(text);
  counts_->setStyleSheet(importable_ ? QString() : QStringLiteral("color: #b00000;"));
  OkButton->setEnabled(importable_);
}

// Reads the first file of the source as the preview table. The constructor calls it while members
// are still being initialised, so it may use source_ but no widget and no member set later. It
// does not throw std::exception to its callers: a failed read gives an empty table, and the dialog
// still opens.
TableText TrialImportDialog::ReadPreview(int skipRows, const ImportSettings& wanted) const {
  try {
    // With named columns there is no header to look for, so "guess" means that no lines are
    // skipped.
    if (!wanted.columns.empty()) {
      // No header row: the first line (after those skipped) is data.
      return WithColumnNames(
          ValueOf(ReadAnyTable(source_.contents.front(), source_.paths.front(), wanted.sheet,
                               skipRows == GuessSkipRows ? 0 : skipRows)),
          wanted.columns);
    }
    TableText table = ValueOf(
        ReadAnyTable(source_.contents.front(), source_.paths.front(), wanted.sheet, skipRows));
    // The header row found by the remembered columns, else by a column that looks like RTs.
    if (skipRows == GuessSkipRows && !FindHeaderByColumns(table, wanted)) FindHeaderByGuess(table);
    return table;
  } catch (const std::exception&) {
    // A workbook that cannot be read, a file of another kind: the counts line says so.
    return TableTextFrom({}, "nothing readable", skipRows);
  }
}

// Each setting absent from the store gets a default, so a first run works without one. The column
// names come back as stored; LoadTable matches them to the table at hand.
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
  s.sheet = text("sheet", "");
  s.soaColumn = text("soaColumn", "");
  s.groupColumn = text("groupColumn", "");
  s.contrastColumn = text("contrastColumn", "");
  s.contrastLevels = {text("contrastA", ""), text("contrastB", "")};
  // The unit by its name; stores of earlier versions kept only whether it was seconds.
  const std::optional<RtUnit> unit =
      RtUnitNamed(settings.value(QStringLiteral("unit")).toString().toStdString());
  s.rtUnit = unit                                                        ? *unit
             : settings.value(QStringLiteral("seconds"), false).toBool() ? RtUnit::Seconds
                                                                         : RtUnit::Milliseconds;
  // Clamped before the cast, since the store can hold any number: 5 becomes 2, the last entry of
  // the dialog's list.
  s.decimal = static_cast<DecimalMark>(
      std::clamp(settings.value(QStringLiteral("decimal"), 0).toInt(), 0, 2));
  s.rangeGiven = settings.value(QStringLiteral("rangeGiven"), false).toBool();
  s.rtMin = settings.value(QStringLiteral("rtMin"), 0.0).toDouble();
  s.rtMax = settings.value(QStringLiteral("rtMax"), 0.0).toDouble();
  for (const char* kind : {"keep", "drop"}) {
    const QStringList pairs = settings.value(QLatin1String(kind)).toStringList();
    // The list is flat, column then value, so it is read in steps of two. A last string without a
    // partner is ignored: five strings give two filters.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
      (kind[0] == 'k' ? s.keep : s.drop).push_back({ToUtf8(pairs[i]), ToUtf8(pairs[i + 1])});
  }
  return s;
}

// Writes the keys LoadImportSettings reads, so a key has to change in both. The lines to skip,
// column names, group names and SOA are not written and start from their defaults in the next run.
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
  settings.setValue(QStringLiteral("sheet"), FromUtf8(s.sheet));
  settings.setValue(QStringLiteral("soaColumn"), FromUtf8(s.soaColumn));
  settings.setValue(QStringLiteral("groupColumn"), FromUtf8(s.groupColumn));
  settings.setValue(QStringLiteral("contrastColumn"), FromUtf8(s.contrastColumn));
  settings.setValue(QStringLiteral("contrastA"), FromUtf8(s.contrastLevels[0]));
  settings.setValue(QStringLiteral("contrastB"), FromUtf8(s.contrastLevels[1]));
  settings.setValue(QStringLiteral("unit"), QString::fromLatin1(RtUnitName(s.rtUnit)));
  // Redundant beside the unit's name: loading looks at it only when the name is not recognised.
  settings.setValue(QStringLiteral("seconds"), s.rtUnit == RtUnit::Seconds);
  settings.setValue(QStringLiteral("decimal"), static_cast<int>(s.decimal));
  settings.setValue(QStringLiteral("rangeGiven"), s.rangeGiven);
  settings.setValue(QStringLiteral("rtMin"), s.rtMin);
  settings.setValue(QStringLiteral("rtMax"), s.rtMax);
  for (const char* kind : {"keep", "drop"}) {
    // An empty list is written too, so filters removed in this run do not come back from the
    // store.
    QStringList pairs;
    for (const RowFilter& f : kind[0] == 'k' ? s.keep : s.drop)
      pairs << FromUtf8(f.column) << FromUtf8(f.value);
    settings.setValue(QLatin1String(kind), pairs);
  }
}

}  // namespace quellon
