// The steps of one analysis: each subject's samples into the tables, their percentile
// values and further tests, then the statistics over the subjects.
#pragma once

#include <string>
#include <string_view>

#include "core/analysis_work.h"
#include "methods/permutation.h"

namespace quellon {

class AnalysisLog;

// Puts a sample into a distribution's values; false (with the failure recorded) when it has
// more values than a table holds or a value that is not a finite number below MaxRT.
bool LoadSample(AnalysisWork& work, Distribution& dist, const Sample& sample, int subject,
                std::string_view condition);

// Before the first subject: the results of the tests that collect per subject start empty.
void StartSubjects(AnalysisWork& work);

// Subject s (from 1): its samples loaded and tabulated, its percentile values and tests.
// False when the analysis stops there (ErrorCode set, the failure recorded). The tables must
// be sized for the subjects (SizeResultTables).
bool ComputeStudySubject(AnalysisWork& work, AnalysisLog& log, const StudySubject& subject, int s);

// Subject s from the samples just tabulated in DistX, DistY and DistXY: its capacity test
// when asked for, then its percentile values (stops at the first point that fails).
void ComputeSubject(AnalysisWork& work, AnalysisLog& log, int s);
// After the last subject: the capacity test's group statistic.
void FinishSubjects(AnalysisWork& work);

// The warning of an analysis of one subject: the tests across subjects cannot run.
inline constexpr const char* OneSubjectMessage =
    "Only one subject: the paired t-test across subjects needs at least 2, so no t is computed "
    "and no point can be significant.";

// The results over the subjects computed: the means and t-tests of the points, the
// permutation test when settings are given, the Grice bound and the vertical test when the
// work asks for them.
void ComputeResults(AnalysisWork& work, AnalysisLog& log, const PermutationSettings* permutation);

// ComputeResults and the result value of the subjects computed (ok set, no messages):
// for tests that fill the subjects' tables themselves.
AnalysisResult FinishAnalysis(AnalysisWork& work, AnalysisLog& log,
                              const PermutationSettings* permutation = nullptr);

}  // namespace quellon
