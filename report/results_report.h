// The plain-text results report, written into the result lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/run_state.h"

namespace quellon {

class Host;

struct PermutationSettings;

// Computes the group statistics and replaces the result lines with the report. Only called
// after a successful PrepareAnalysis. With settings, the permutation test runs too and its
// section follows the summary; then, where the run state asks for them (GriceWanted,
// CapacityWanted), the Grice bound's and the capacity test's sections.
void WriteResults(RunState& state, Host& host, const PermutationSettings* permutation = nullptr);

// The report sections of the Grice bound (computed before) and of the capacity test.
void WriteGriceSection(const RunState& state, Host& host);
void WriteCapacitySection(const RunState& state, Host& host);

// "Data file: " + name broken into lines of at most 45 characters, continuation lines
// starting with "...". Characters, not bytes, are counted: a character outside ASCII is
// one character and a break point, and is never split.
std::vector<std::string> WrapDataFileHeader(std::string_view dataFileName);

// The subject's summary measure: the sum over points where Z < Bound of (Bound - Z) / NPctiles.
double ViolationMeasure(const RunState& state, int subject);

}  // namespace quellon
