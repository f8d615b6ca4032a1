/// \file
/// The import's first choices for a trial table: which columns hold the subject, the condition
/// and the RT, which condition values mean X, Y and XY, and whether the RTs are in seconds.
/// The window's import dialog and the page both start from these.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/table_text.h"
#include "quellon/trial_table.h"

namespace quellon {

/// The column a header most likely means, by the usual names of experiment programs (any
/// case); -1 when none fits.
int GuessSubjectColumn(const std::vector<std::string>& header);
int GuessConditionColumn(const std::vector<std::string>& header);
int GuessRtColumn(const std::vector<std::string>& header);

/// When the table's header row has no column that looks like an RT column, makes the first
/// later line that has one (and at least three columns) the header row, as in a log whose
/// RTs stand in a second table (Presentation's); true when it did. For the import's first
/// guesses, before any column is chosen.
bool FindHeaderByGuess(TableText& table);

/// A table without a header row as the preview and the guesses read it when its columns are
/// named (-columns): a line of the names, in the table's delimiter, before its first line. Its
/// lines keep their numbers in the file (the names' line counts as the line before).
TableText WithColumnNames(const TableText& table, const std::vector<std::string>& names);

/// True when one of the first 200 rows has a value in the column.
bool ColumnHasValues(const TableText& table, int column);

/// True when the median of the RT column's first 2000 values is below 10, the mark of seconds.
bool GuessSeconds(const TableText& table, std::string_view rtColumn);

/// The column to offer: `wanted` where the header has it; else the guess, when that column is
/// named and has values; else the first named column with values; else the first column.
int ChooseColumn(const TableText& table, const std::vector<std::string>& header, int guess,
                 const std::string& wanted);

/// The condition values to offer from the column's distinct values: each wanted one that is
/// among them, else the value in the same place (X the first, Y the second, XY the third).
std::array<std::string, 3> ChooseConditionValues(const std::vector<std::string>& values,
                                                 const std::array<std::string, 3>& wanted);

/// The settings to start from: the columns and condition values of `wanted` where the table
/// has them, else the guesses; the unit guessed from the chosen RT column. The other choices
/// (range, filters, catch value, lines to skip, decimal mark) are kept as given.
ImportSettings GuessImportSettings(const TableText& table, const ImportSettings& wanted);

}  // namespace quellon
