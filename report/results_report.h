// The plain-text results report, written into the result lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

void AppendPermutationSection(const AnalysisResult& result, const ReportOptions& options,
                              std::vector<std::string>& lines);
void AppendGriceSection(const AnalysisResult& result, const ReportOptions& options,
                        std::vector<std::string>& lines);
void AppendCapacitySection(const AnalysisResult& result, const ReportOptions& options,
                           std::vector<std::string>& lines);

// "super capacity" (z > 0, p < .05), "limited capacity" (z < 0, p < .05) or "unlimited
// capacity".
std::string_view CapacityWord(const CapacityStatistic& s);

// A t over subjects in a field of `width`, 3 decimals; "n/a" for fewer than 2 subjects, whose
// t was never computed.
std::string TValueText(double t, int nSubjects, int width, std::string_view decimalSeparator);

// The overall table's conclusion for one subject.
inline constexpr const char* OneSubjectConclusion =
    "Conclusion: No test: the paired t-test across subjects needs at least 2 subjects.";

// A p value of a section this program adds, in a field of `width`: below .0001 it reads
// "< .0001" (never 0.0000), as a paper quotes it; the CSV keeps every digit.
std::string PValueText(double p, int width, std::string_view decimalSeparator);

// The conclusion of a family-wise test: "Conclusion: Significant violation, family-wise p =
// 0.0010" (or "No significant violation"; "p < .0001" below .0001).
std::string FamilyWiseConclusion(bool significant, double p, std::string_view decimalSeparator);

// "Data file: " + name broken into lines of at most 45 characters, continuation lines
// starting with "...". Characters, not bytes, are counted: a character outside ASCII is
// one character and a break point, and is never split.
std::vector<std::string> WrapDataFileHeader(std::string_view dataFileName);

}  // namespace quellon
