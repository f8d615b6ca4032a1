/// \file
/// A plan as text and as a figure: the report the program writes to its results file (the
/// pilot, the simulation, each test's power and size per design, the smallest designs, a
/// paragraph for a preregistration), its CSV table and the model of its figure (power
/// against subjects, one curve per trial count, a panel per test).
#pragma once

#include <string>
#include <vector>

#include "quellon/figures.h"
#include "quellon/planner.h"

namespace quellon {

/// How a plan's report is presented: the pilot's file ("" for none), the command that
/// reproduces the plan (the batch run's, or the equivalent of the window's, the page's or a
/// package's settings), and the decimal separator of its numbers.
struct PlanReportOptions {
  std::string dataFileName;
  std::string command;
  std::string decimalSeparator = ".";
};

/// The test a preregistration names: the permutation test where it was planned, else the
/// calibrated, area, vertical or capacity test, else the uncorrected one.
std::string PrimaryPlanTest(const PlanResult& plan);

/// The report, line by line.
std::vector<std::string> PlanReportLines(const PlanResult& plan,
                                         const PlanReportOptions& options = {});
/// The same as the program writes its results file: UTF-8 lines, each ended by CR LF.
std::string PlanReportText(const PlanResult& plan, const PlanReportOptions& options = {});

/// The paragraph for a preregistration, as one line of text.
std::string PlanParagraph(const PlanResult& plan, const PlanReportOptions& options = {});

/// The plan's table ("-plancsv"):
/// test,subjects,trials,effect,studies,rejections,failed,power,se; a row per test, design and
/// effect (power rows first, then the size rows with effect 0). `effect` is the shift in ms,
/// "pilot" for the pilot's own XY, "generator" for the library's simulated studies.
std::string PlanCsv(const PlanResult& plan);
std::string PlanCsvHeader();

struct PlanCurve {
  int trials = 0;
  std::vector<FigurePoint> points;  ///< x: subjects, y: power
};

struct PlanPanel {
  std::string test;
  std::vector<PlanCurve> curves;  ///< by trials per condition
};

struct PlanFigure {
  bool empty = true;  ///< no plan
  std::string title;
  std::string decimalSeparator = ".";
  std::vector<PlanPanel> panels;  ///< one per planned test
  AxisRange x{0, 1, 1, {}};       ///< subjects
  AxisRange y{0, 1, 0.2, {}};     ///< power, 0 to 1
  double target = 0.8;            ///< the line drawn across every panel
};

PlanFigure BuildPlanFigure(const PlanResult& plan, const PlanReportOptions& options = {});

}  // namespace quellon
