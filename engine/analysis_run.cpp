/*
 * Drives an analysis from raw RTs to group results. PrepareAnalysis takes the counts and SOAs,
 * sizes the tables and has ComputeAllSubjects go through the subjects; when it returns true,
 * FinishAnalysis computes the group statistics and builds the result. The three distributions in
 * the run state are shared: each subject overwrites the one before, so whatever needs the samples
 * must be computed before the next subject is loaded. Errors travel through ErrorCode, which
 * callers test after each step that can set it.
 */
#include "engine/analysis_run.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis_result.h"
#include "engine/capacity.h"
#include "engine/distribution.h"
#include "engine/failure_cause.h"
#include "engine/grice_bound.h"
#include "engine/group_statistics.h"
#include "engine/host.h"
#include "engine/message_text.h"
#include "engine/percentiles.h"
#include "engine/permutation.h"
#include "engine/text_to_number.h"
#include "engine/vertical.h"

namespace quellon {

void TabsToBlanks(std::string& text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
}

// Removes blanks only, so tabs must have gone through TabsToBlanks first. A text of nothing but
// blanks becomes empty.
void TrimLeadingBlanks(std::string_view& text) {
  const size_t first = text.find_first_not_of(' ');
  text.remove_prefix(first == std::string_view::npos ? text.size() : first);
}

// The blank that ends the token stays at the front of the line: "310 295" gives the token "310"
// and leaves " 295". Without TrimLeadingBlanks before the next call, that call would return an
// empty token and not advance.
void NextToken(std::string_view& line, std::string_view& token) {
  const size_t blank = line.find(' ');
  const size_t len = blank == std::string_view::npos ? line.size() : blank;
  token = line.substr(0, len);
  line.remove_prefix(len);
}

// Fills values from index 1, so the numbers are in values[1] to values[nValues]. On failure
// ErrorCode is set and nValues is 0, though earlier entries may already have been overwritten.
void ReadDataLine(RunState& state, Host& host, double* values, int& nValues) {
  ++state.DataLineIndex;
  std::string scratch;
  const std::string_view line = host.DataLineView(state.DataLineIndex, scratch);
  // Tokens are separated by blanks and tabs; a line of none (or of blanks only) reads as
  // one empty token, which is not a number.
  auto separator = [](char c) { return c == ' ' || c == '\t'; };
  // Separators at the end are cut off first. Otherwise "310 " would go round the loop again after
  // 310 and fail on an empty second token.
  std::size_t end = line.size();
  while (end > 0 && separator(line[end - 1])) --end;
  std::size_t pos = 0;
  nValues = 0;
  do {
    ++nValues;
    while (pos < end && separator(line[pos])) ++pos;
    std::size_t stop = pos;
    while (stop < end && !separator(line[stop])) ++stop;
    const std::string_view token = line.substr(pos, stop - pos);
    pos = stop;
    // Tested before the number is stored, so the highest index written is MaxRT.
    if (nValues > MaxRT) {
      const std::string lineNumber = std::to_string(state.DataLineIndex + 1);
      state.ErrorCode = ErrIllegalNumber;
      RecordFailure(
          state,
          "line " + lineNumber + " of the data has more than " + std::to_string(MaxRT) + " values",
          "at most " + std::to_string(MaxRT) + " RTs in one condition of one subject");
      host.Report({MessageCode::TooManyValues, -1, "", -1,
                   "Too many values in line " + lineNumber + " of data: at most " +
                       std::to_string(MaxRT) + " are allowed."});
      nValues = 0;
      return;
    }
    const auto value = TryTextToReal(token, state.Separators);
    if (!value) {
      const std::string lineNumber = std::to_string(state.DataLineIndex + 1);
      state.ErrorCode = ErrIllegalNumber;
      RecordFailure(
          state,
          "line " + lineNumber + " of the data holds " + Quoted(token) + ", which is not a number",
          "numbers only, separated by blanks, with the decimal separator " +
              Quoted(state.Separators.DecimalSeparator));
      host.Report(
          {MessageCode::IllegalNumber, -1, "", -1,
           "Illegal number " + Quoted(token) + " encountered in line " + lineNumber + " of data."});
      nValues = 0;
      return;
    }
    values[nValues] = *value;
  } while (pos < end);
}

// Needs the subject's three distributions loaded and tabulated. For each point it stores the
// percentiles of X, Y and XY and of the bound computed from X and Y. The first point that raises
// an error ends the subject, and its later points are not computed.
void ComputeSubject(RunState& state, Host& host, int s) {
  // The capacity test needs the samples themselves, which the next subject replaces, and so
  // does the vertical test.
  if (state.CapacityWanted) ComputeSubjectCapacity(state, s);
  if (state.VerticalWanted) ComputeSubjectVertical(state, s);
  for (int i = 1; i <= state.NPctiles; ++i) {
    const double p = PercentilePoint(i, state.NPctiles);
    SubjectPoint& r = state.SubjectResults[s][i];
    r.x = DistributionPercentile(state, host, state.DistX, s, "X", p);
    r.y = DistributionPercentile(state, host, state.DistY, s, "Y", p);
    r.z = DistributionPercentile(state, host, state.DistZ, s, "XY", p);
    r.bound = BoundPercentile(state, host, s, state.DistX, state.DistY, p);
    if (state.ErrorCode > 0) return;
  }
}

// Runs once, after the last subject, because the group value combines the capacity results of all
// subjects. The vertical test is completed later, in ComputeResults.
void FinishSubjects(RunState& state) {
  if (state.CapacityWanted) {
    state.Capacity.group = StoufferZ(state.Capacity.subjects);
    state.Capacity.ran = true;
  }
}

// Copies a study's sample into the 1-based table that ReadDataLine fills for text data. NValues
// and the omissions are set only once every RT has been accepted, so after a false return the
// distribution is a mix of old and new values and must not be used.
bool LoadSample(RunState& state, Distribution& dist, const Sample& sample, int subject,
                std::string_view condition) {
  const std::vector<double>& rts = sample.rts;
  const std::string where =
      "condition " + std::string(condition) + " of " + SubjectName(state, subject);
  if (rts.size() > static_cast<size_t>(MaxRT)) {
    state.ErrorCode = ErrIllegalNumber;
    RecordFailure(state, where + " has more than " + std::to_string(MaxRT) + " RTs",
                  "at most " + std::to_string(MaxRT) + " RTs in one condition of one subject");
    return false;
  }
  for (size_t k = 0; k < rts.size(); ++k) {
    // MaxRT limits the size of an RT as well as their number. Infinity is left to the next check,
    // so that it is reported as not finite and not as too long.
    if (std::isfinite(rts[k]) && !(rts[k] < MaxRT)) {
      state.ErrorCode = ErrIllegalNumber;
      RecordFailure(state, where + " has an RT of " + std::to_string(MaxRT) + " ms or more",
                    "RTs below " + std::to_string(MaxRT) + " ms");
      return false;
    }
    if (!std::isfinite(rts[k])) {
      state.ErrorCode = ErrIllegalNumber;
      RecordFailure(state, where + " holds a value that is not a finite number",
                    "RTs in milliseconds");
      return false;
    }
    dist.Values[k + 1] = rts[k];
  }
  dist.NValues = static_cast<int>(rts.size());
  // Any condition other than X and Y counts as XY, so the name passed in must match exactly.
  const int c = condition == "X" ? 0 : condition == "Y" ? 1 : 2;
  state.Omissions[c] = sample.omissions;
  return true;
}

// With a study the samples come from it; with null they are read from the host's data lines, three
// per subject in the order X, Y, XY. The first error returns at once, before FinishSubjects.
void ComputeAllSubjects(RunState& state, Host& host, const Study* study) {
  state.ErrorCode = ErrNone;
  state.DataLineIndex = -1;
  state.Capacity = CapacityResult{};
  state.Capacity.andDesign = state.CapacityAndDesign;
  // The settings are stored inside the result that is about to be reset, so they are set aside and
  // put back.
  const VerticalSettings vertical = state.Vertical.settings;
  state.Vertical = VerticalResult{};
  state.Vertical.settings = vertical;
  if (state.VerticalWanted) state.Vertical.p = VerticalPoints(vertical);
  static constexpr std::string_view Conditions[3] = {"X", "Y", "XY"};
  // Subject by subject as the data arrive: a subject's warnings come before a later line's
  // message.
  for (int s = 1; s <= state.NSubjects; ++s) {
    Distribution* dists[3] = {&state.DistX, &state.DistY, &state.DistZ};
    for (int c = 0; c < 3; ++c) {
      Distribution* dist = dists[c];
      if (study) {
        const StudySubject& subject = study->subjects[static_cast<size_t>(s) - 1];
        const Sample* samples[3] = {&subject.x, &subject.y, &subject.xy};
        if (!LoadSample(state, *dist, *samples[c], s, Conditions[c])) return;
        // Catch trials belong to the subject and not to a condition, so they are taken once, with
        // X, ahead of ComputeSubject.
        if (c == 0) {
          state.CatchTrials = subject.catchTrials.rts;
          state.CatchOmissions = subject.catchTrials.omissions;
        }
      } else {
        // Data lines hold RTs only, so omissions and catch trials are set to none.
        ReadDataLine(state, host, dist->Values, dist->NValues);
        state.Omissions[c] = 0;
        state.CatchTrials.clear();
        state.CatchOmissions = 0;
      }
      // After a failed line this still runs, with NValues at 0, before the error is tested; it has
      // to accept an empty distribution.
      TabulateDistribution(*dist, host);
      if (state.ErrorCode > 0) return;
    }
    ComputeSubject(state, host, s);
    if (state.ErrorCode > 0) return;
  }
  FinishSubjects(state);
}

// Needs every subject computed. The permutation and Grice results are reset here so that a run
// without those tests shows nothing from an earlier one. The vertical result is not, because its
// subjects' part was already filled by ComputeSubject.
void ComputeResults(RunState& state, Host& host, const PermutationSettings* permutation) {
  if (state.NSubjects == 1) host.Report({MessageCode::OneSubject, 0, "", -1, OneSubjectMessage});
  ComputeGroupStatistics(state);
  state.Permutation = PermutationResult{};
  if (permutation) RunPermutationTest(state, host, *permutation);
  state.Grice = GriceTable{};
  if (state.GriceWanted) ComputeGriceBound(state);
  if (state.VerticalWanted) FinishVerticalTest(state, host);
}

// To be called only after PrepareAnalysis has returned true, since ok is set here without looking
// at ErrorCode.
AnalysisResult FinishAnalysis(RunState& state, Host& host, const PermutationSettings* permutation) {
  ComputeResults(state, host, permutation);
  AnalysisResult result = ResultOf(state, state.DataFileName, state.SubjectLabels);
  result.ok = true;
  return result;
}

bool PrepareAnalysis(RunState& state, Host& host, const Study* study) {
  host.ClearResults();
  state.FailureCause.clear();
  state.FailureHelp.clear();
  state.NPctiles = TextToInt(host.NPctilesText());
  // A negative count has no points, as 0 has: the report's tables have no rows.
  if (state.NPctiles < 0) state.NPctiles = 0;
  // A study is counted as three lines per subject, so both sources share the checks below.
  const int lines = study ? 3 * static_cast<int>(study->subjects.size()) : host.DataLineCount();
  state.NSubjects = lines / 3;
  if (state.NSubjects > MaxSubjects) {
    host.Report({MessageCode::TooManySubjects, -1, "", -1,
                 "Sorry, this version can only handle a maximum of " + std::to_string(MaxSubjects) +
                     " subjects. " + std::to_string(state.NSubjects) + " is too many!"});
    host.EndProcess(1);
  }
  // Seven lines make two subjects, and the seventh is ignored with this warning. Two lines make no
  // subject and get the message about too few lines instead.
  if (state.NSubjects >= 1 && lines > 3 * state.NSubjects) {
    host.Report(
        {MessageCode::LinesNotMultipleOfThree, -1, "", -1,
         "Warning: Number of data lines is not a multiple of 3. Ignoring extra line(s) at end."});
  }
  // The result tables hold MaxPctiles points; a larger count is refused before any entry
  // beyond them could be written.
  if (state.NPctiles > MaxPctiles) {
    RecordFailure(state,
                  std::to_string(state.NPctiles) + " percentiles are more than the " +
                      std::to_string(MaxPctiles) + " this version can handle",
                  "fewer percentiles (-pcts " + std::to_string(MaxPctiles) + ")");
    host.Report({MessageCode::TooManyPercentiles, -1, "", -1,
                 "Sorry, this version can only handle a maximum of " + std::to_string(MaxPctiles) +
                     " percentiles. " + std::to_string(state.NPctiles) + " is too many!"});
    return false;
  }
  // In command line mode the SOAs already in the state are kept.
  if (!state.CommandLineMode) {
    state.SOAX = TextToReal(host.SOA1Text(), state.Separators);
    state.SOAY = TextToReal(host.SOA2Text(), state.Separators);
  }
  // Both counts must be final and within their limits by now, as ComputeAllSubjects writes to
  // these tables.
  state.SizeResultTables();
  ComputeAllSubjects(state, host, study);
  if (state.NSubjects == 0) {
    RecordFailure(state,
                  "the data have " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
                      ", fewer than the three of one subject",
                  "three data lines per subject: the RTs of X, of Y and of XY");
    host.Report(
        {MessageCode::NotEnoughLines, -1, "", -1, "There are not enough data lines to analyze!"});
  }
  return state.NSubjects > 0 && state.ErrorCode == ErrNone;
}

}  // namespace quellon
