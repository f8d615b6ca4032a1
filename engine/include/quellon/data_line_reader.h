/// \file
/// The program's data lines as a study: per subject three lines, the RTs of X, of Y and of XY
/// in milliseconds, separated by blanks or tabs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/study.h"
#include "quellon/text_to_number.h"

namespace quellon {

/// A line's text by its index (from 0); `scratch` may hold it.
using DataLineGetter = std::function<std::string_view(int index, std::string& scratch)>;

/// The data lines of `subjects` subjects as a source for Analyze: subject s is read from lines
/// 3s, 3s + 1 and 3s + 2 when the analysis comes to it, so the whole data never needs to be
/// held. A line that cannot be read fails with its message: too many values, a value that is
/// not a number, or an RT the 1-ms tables cannot hold (30000 ms or more, MessageCode
/// RtBeyondTables).
class DataLineSource : public SubjectSource {
 public:
  /// `labels`, when there are as many as subjects, name them (data lines made from a table).
  DataLineSource(int subjects, DataLineGetter line, Regional regional,
                 std::vector<std::string> labels = {});
  int SubjectCount() const override { return subjects_; }
  std::optional<SourceFailure> ReadSubject(int s, StudySubject& subject) override;

 private:
  int subjects_;
  DataLineGetter line_;
  Regional regional_;
  std::vector<std::string> labels_;
  std::string scratch_;
};

struct DataLineReading {
  /// The subjects whose three lines were read, up to the first line that could not be.
  Study study;
  /// That line's failure.
  std::optional<SourceFailure> failure;
};

/// All subjects' lines at once into a study.
DataLineReading ReadDataLines(int subjects, const DataLineGetter& line, const Regional& regional);

}  // namespace quellon
