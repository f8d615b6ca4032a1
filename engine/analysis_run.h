// One analysis run: settings and data checks, reading each subject's three data lines into
// samples, tabulating them and estimating the percentile values.
#pragma once

#include <string>
#include <string_view>

#include "engine/permutation.h"
#include "engine/run_state.h"

namespace quellon {

class Host;

// Clears the result lines, converts the settings, counts the subjects and computes them
// all, from the host's data lines or, when given, from a study's samples. True when at
// least one subject was computed and ErrorCode is 0. A percentile count or SOA text that is
// not a number throws ConversionError.
bool PrepareAnalysis(RunState& state, Host& host, const Study* study = nullptr);

// Reads (or takes from the study), tabulates and estimates subject after subject until done
// or ErrorCode is set.
void ComputeAllSubjects(RunState& state, Host& host, const Study* study = nullptr);

// Puts a sample into a distribution's values; false (with the failure recorded) when it has
// more values than a table holds or a value that is not a finite number.
bool LoadSample(RunState& state, Distribution& dist, const Sample& sample, int subject,
                std::string_view condition);

// Subject s from the samples just tabulated in DistX, DistY and DistZ: its capacity test
// when asked for, then its percentile values (stops at the first that fails).
void ComputeSubject(RunState& state, Host& host, int s);
// After the last subject: the capacity test's group statistic.
void FinishSubjects(RunState& state);

// The warning of an analysis of one subject: the tests across subjects cannot run.
inline constexpr const char* OneSubjectMessage =
    "Only one subject: the paired t-test across subjects needs at least 2, so no t is computed "
    "and no point can be significant.";

// After a successful PrepareAnalysis: the results over the subjects (ComputeResults) and the
// analysis's result value with them.
AnalysisResult FinishAnalysis(RunState& state, Host& host,
                              const PermutationSettings* permutation = nullptr);

// The results over the subjects computed: the means and t-tests of the points, the
// permutation test when settings are given, the Grice bound when the state asks for it.
void ComputeResults(RunState& state, Host& host, const PermutationSettings* permutation);

// Reads the data line after DataLineIndex into values[1..nValues].
void ReadDataLine(RunState& state, Host& host, double* values, int& nValues);

// Data-line text helpers: tabs become blanks; leading blanks go; the token runs up to the
// first blank, which stays on the line.
void TabsToBlanks(std::string& text);
void TrimLeadingBlanks(std::string_view& text);
void NextToken(std::string_view& line, std::string_view& token);

}  // namespace quellon
