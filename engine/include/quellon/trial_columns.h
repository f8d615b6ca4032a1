/// \file
/// A trial table held as columns in memory (a data frame of R or pandas: one row per trial),
/// imported by the same rules as a table file: condition values and lists, catch trials,
/// omissions, filters, RT ranges and units, the SOA column, and the same messages.
#pragma once

#include <string>
#include <vector>

#include "quellon/text_column.h"
#include "quellon/trial_table.h"

namespace quellon {

/// The columns of a table, all of the same length. Text cells as they would be in a file;
/// RTs and SOAs as numbers, NaN where the cell is empty (an omission).
struct TrialColumns {
  TextColumn subject;
  TextColumn condition;
  std::vector<double> rt;
  std::vector<double> soa;  ///< empty: no SOA column
  /// Further text columns the settings' filters name, by name.
  std::vector<std::pair<std::string, TextColumn>> other;
};

/// Imports the columns as ImportTrialTable imports a file whose header row holds the
/// settings' column names (the subject, condition, RT and SOA columns, then the others);
/// numbers keep their exact values. Messages name rows as the data's own, from 1.
/// The error as for a file, for columns of different lengths, and for a coded column with a
/// code that names no level.
Outcome<TrialImport> ImportTrialColumns(const TrialColumns& columns, const ImportSettings& settings,
                                        std::string_view tableName);

/// The kept trials of an import as columns: per subject its RTs of X, Y and XY (conditions
/// "X", "Y", "XY"), one row with NaN per omission, then its catch trials ("catch"), so that
/// ImportTrialColumns with the default conditions and catch value "catch" gives the same study.
TrialColumns KeptTrialColumns(const TrialImport& table);

}  // namespace quellon
