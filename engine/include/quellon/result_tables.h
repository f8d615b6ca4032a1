/// \file
/// A result as tables of named columns, one per part of the analysis: what the R and Python
/// packages return as data frames, each column an array. Both packages convert these tables
/// the same way, so a test's table is written once, here.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "quellon/result.h"

namespace quellon {

struct ResultColumn {
  enum class Kind { Number, Integer, Logical, Text };
  std::string name;
  Kind kind = Kind::Number;
  std::vector<double> numbers;     ///< Number, Integer and Logical (0 or 1)
  std::vector<std::string> texts;  ///< Text
  std::size_t Rows() const { return kind == Kind::Text ? texts.size() : numbers.size(); }
};

struct ResultTable {
  std::string name;  ///< "points", "subjects", "permutation", ...
  std::vector<ResultColumn> columns;
  /// The table's numbers that are no column (the permutation test's overall p, ...), and its
  /// texts (the capacity test's design).
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<std::pair<std::string, std::string>> texts;
};

/// The tables of a successful result, those of the tests that ran:
///   points           point, percentile, x, y, xy, bound, t, p, significant
///   subjects         subject, label, point, percentile, x, y, xy, bound
///   violations       subject, label, violation
///   permutation      point, percentile, tested, t, p (overall_p, sign_vectors, exact)
///   grice            point, percentile, bound, xy, t, p, significant
///   capacity         subject, label, z, p (group_z, group_p; design)
///   capacity_curves  subject, t, c
///   vertical         point, probability, mean_time, mean_d, t, p_fwer (overall_p,
///                    sign_vectors, catch_subjects)
///   vertical_subjects  subject, label, point, probability, time, d
///   single           subject, label, tested, n_x, n_y, n_xy, d, t, f_xy, bound, p, a_plus, p_area
///                    (resamples)
///   area             subject, label, a, a_plus, a_minus, delta, a_bc, mean_bound, mean_xy
///   area_tests       statistic ("A", "A_bc"), mean, t, p_t, p_signflip (sign_vectors, exact)
///   calibrated       point, percentile, tested, bound, bias, t, p (overall_p, resamples)
///   calibrated_subjects  subject, label, point, percentile, bound
/// Subjects and points are counted from 1; a label is empty where the data had none.
std::vector<ResultTable> ResultTables(const AnalysisResult& result);

}  // namespace quellon
