// Fixed capacities of one analysis run.
#pragma once

namespace quellon {

constexpr int MaxSubjects = 500;  // rows of SubjectResults
constexpr int MaxPctiles = 100;   // percentile points per run
constexpr int MaxRT = 30000;      // values per data line, and last millisecond of the CDF tables

}  // namespace quellon
