// What the JSON reader tells the table reader that chooses a file's format.
#pragma once

#include "core/errors.h"
#include "quellon/table_text.h"

namespace quellon {

// The deepest nesting of arrays and objects a JSON table may have: the array of rows, a row,
// and values nested in its cells.
inline constexpr int MaxJsonDepth = 100;

// A file that is not JSON, or JSON that holds no array of objects: a file not named .json
// that only starts like JSON is then read as text.
class NotAJsonTable : public TableError {
 public:
  using TableError::TableError;
};

}  // namespace quellon
