// One pass over a trial table's rows: each row's subject, condition, SOA and RT, the rows not
// used counted by why.
#pragma once

#include <string>
#include <vector>

#include "core/errors.h"
#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"
#include "readers/header_rows.h"

namespace quellon {

// How one pass reads the RT cells. Scan reads cells without a comma with a decimal period
// and only notes what the commas of the others mean; when there are any, a second pass
// reads the whole column one way.
enum class Reading { Scan, Period, Comma };

struct CommaScan {
  bool any = false;
  bool decimal = false, grouping = false;
  long long ambiguousRow = 0;  // the first cell whose commas could be read two ways
  std::string ambiguousCell;
  std::string column;
  std::string file;
};

// The import of the files' rows in one reading of the RT column. TableError for a row that
// cannot be read, naming its file when there are several; after a Scan that found commas
// the subjects are not checked (the next pass does).
TrialImport ImportPass(const std::vector<FileTable>& tables, const ImportSettings& settings,
                       bool severalFiles, const Regional& regional, bool buildLines,
                       Reading reading, CommaScan& scan);

}  // namespace quellon
