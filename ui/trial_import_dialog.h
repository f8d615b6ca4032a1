// The import dialog of a trial table: a preview of its first rows, the three columns, the
// condition values, the RT unit and range, the keep and drop filters, and live counts of
// what the import keeps. Also where the dialog's last settings are remembered.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <array>
#include <optional>
#include <string>

#include "app/table_source.h"
#include "quellon/table_text.h"
#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"

namespace quellon {

class TrialImportDialog : public QDialog {
 public:
  // `source` holds the table's file or files (the preview shows the first); `initial` the
  // last settings (columns and values not in this table are guessed instead).
  TrialImportDialog(QWidget* parent, const QString& tableName, TableSource source,
                    const ImportSettings& initial, const Regional& regional);

  // The settings as the controls show them now.
  ImportSettings Settings() const;
  // The counts line, or the reason the table cannot be imported with these settings.
  QString CountsText() const { return counts_->text(); }
  bool Importable() const { return importable_; }

  QTableWidget* Preview;   // rows numbered as the messages number them: the header is row 1
  QLabel* Source;          // the table's name and the encoding it was read in
  QSpinBox* SkipRows;      // lines before the header; its lowest value, -1, guesses
  QLineEdit* ColumnNames;  // "N1,N2,..." for a table without a header row; empty: its header
  QComboBox* Decimal;      // "guess", "comma" or "period"
  QComboBox* SubjectColumn;
  QComboBox* ConditionColumn;
  QComboBox* SecondConditionColumn;  // joined to the first by "+" (two 0/1 columns); empty: none
  QComboBox* RtColumn;
  std::array<QComboBox*, 3> ConditionValues;  // X, Y, XY
  QComboBox* CatchValue;                      // catch trials (no target); empty: none
  QComboBox* Sheet;                           // a workbook's sheet (disabled for other files)
  QComboBox* SoaColumn;  // the column splitting the XY rows by SOA; empty: none
  // A comparison: the group column (and the two groups when it names more), or the column
  // whose two levels split each subject's trials; empty: none.
  QComboBox* GroupColumn;
  QLineEdit* Groups;  // "A,B"
  QComboBox* ContrastColumn;
  QLineEdit* ContrastLevels;  // "A,B"
  QComboBox* Soa;             // the SOA analysed, of those the column holds (ms)
  QComboBox* Unit;            // "ms" or "s"
  QCheckBox* RangeGiven;
  QLineEdit* RangeMin;
  QLineEdit* RangeMax;
  QTableWidget* Filters;  // rows: keep/drop, column, value
  QPushButton* AddFilter;
  QPushButton* RemoveFilter;
  QPushButton* OkButton;

  // Adds a filter row; a row without a value removes nothing.
  void AddFilterRow(bool keep, const QString& column, const QString& value);

 private:
  // Reads the table again with the lines to skip, fills the preview and the column
  // choosers: the wanted columns where the header has them, else the guesses.
  void LoadTable(const ImportSettings& wanted);
  void FillConditionValues(const std::array<std::string, 3>& wanted);
  // The condition column, or the two joined by "+".
  std::string ConditionColumnName() const;
  void FillSheets(const std::string& wanted);
  // The SOAs the SOA column holds in the XY rows, the chosen one kept where it is there. An
  // import of its own, of all SOAs: the chosen SOA's import may fail (a subject without XY
  // trials at it) and the SOAs are still offered.
  void FillSoas(const ImportSettings& settings);
  void Recount();

  // The first file's table from its header row: found by the wanted columns, or the lines
  // to skip; an empty table when the file is no table (the counts say why).
  TableText ReadPreview(int skipRows, const ImportSettings& wanted) const;

  QString tableName_;
  TableSource source_;
  TableText table_;
  Regional regional_;
  QStringList header_;
  QLabel* counts_;
  bool importable_ = false;
};

// The dialog's last settings, remembered between runs.
ImportSettings LoadImportSettings();
void StoreImportSettings(const ImportSettings& settings);

}  // namespace quellon
