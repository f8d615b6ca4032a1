// A plan's report, its CSV table and its figure's model.
#include "quellon/plan_report.h"

#include <algorithm>
#include <cmath>

#include "quellon/format_fixed.h"
#include "quellon/number_chars.h"
#include "quellon/version.h"

namespace quellon {

namespace {

// The limit Wrap keeps, in columns. Matrix does not wrap its rows, so six trial counts already
// take 10 + 6 × 15 = 100 columns.
constexpr std::size_t LineWidth = 92;

// Characters, not bytes: "±" and "×" take one column each.
std::size_t Columns(const std::string& text) {
  // A UTF-8 continuation byte has the form 10xxxxxx, so the mask 0xC0 leaves 0x80 and the byte is
  // not counted: "±" is two bytes and adds 1.
  std::size_t n = 0;
  for (const unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Text already as wide as `width` comes back whole, which also keeps the unsigned width - n from
// wrapping around.
std::string PadLeft(const std::string& text, std::size_t width) {
  const std::size_t n = Columns(text);
  return n >= width ? text : std::string(width - n, ' ') + text;
}

std::string PadRight(const std::string& text, std::size_t width) {
  const std::size_t n = Columns(text);
  return n >= width ? text : text + std::string(width - n, ' ');
}

// A paragraph broken into lines of at most LineWidth columns; the lines after the first
// indented by `indent`.
void Wrap(std::vector<std::string>& lines, const std::string& text, std::size_t indent = 0) {
  // Words are cut at spaces and added to the line while they fit. Empty text adds no line at all.
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 is the space before the word: 89 columns and a word of 2 make 92 and fit, 90 make 93
    // and start a new line. A word longer than the limit is not cut, so a long path in a command
    // can exceed it.
    if (!line.empty() && Columns(line) + 1 + Columns(word) > LineWidth) {
      lines.push_back(line);
      line = std::string(indent, ' ') + word;
    } else {
      line += (line.empty() || Columns(line) == indent ? "" : " ") + word;
    }
    // Past the space; after the last word this lies beyond the end of the text and ends the loop.
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
}

// Formats numbers with the report's decimal separator. PlanCsv does not use it, so the CSV does
// not change with the separator chosen for the report.
struct Numbers {
  std::string separator;
  std::string Fixed(double v, int decimals) const { return FormatFixed(v, 0, decimals, separator); }
  // A probability as APA writes it: no leading zero.
  std::string Probability(double v) const {
    // Takes the fewest places, from two to four, that give the value back: 0.05 gives ".05" and
    // 0.025 gives ".025". The tolerance of 1e-12 is needed because most decimal fractions are not
    // exact in binary.
    int decimals = 2;
    while (decimals < 4 &&
           std::fabs(std::round(v * std::pow(10, decimals)) / std::pow(10, decimals) - v) > 1e-12)
      ++decimals;
    std::string text = Fixed(v, decimals);
    // Only a zero in front goes: 0 becomes ".00", while 1 stays "1.00".
    if (text.rfind("0", 0) == 0) text.erase(0, 1);
    return text;
  }
  // `share` is a fraction: 0.812 gives "81.2 %".
  std::string Percent(double share) const { return Fixed(100 * share, 1) + " %"; }
  std::string Ms(double v) const {
    std::string text = ShortestDouble(v);
    if (separator != ".")
      if (const std::size_t dot = text.find('.'); dot != std::string::npos)
        text.replace(dot, 1, separator);
    return text;
  }
};

// The range of points a test covers, "points .05 to .95" of the percentile points there.
std::string PointsText(const Settings& a, double low, double high, const Numbers& n) {
  const std::string of = " of " + std::to_string(a.percentiles);
  if (low <= 0 && high >= 1) return "all " + std::to_string(a.percentiles) + " percentile points";
  // Start values outside 0 to 1: `last` still at -1 after the loop means that no point fell in the
  // range.
  double first = 2, last = -1;
  for (int i = 0; i < a.percentiles; ++i) {
    // The points are the midpoints of equal steps: 10 points lie at .05, .15 and so on to .95, so
    // a range from 0 to .25 gives "percentile points .05 to .25 of 10".
    const double p = (i + 0.5) / a.percentiles;
    if (p >= low && p <= high) {
      first = std::min(first, p);
      last = std::max(last, p);
    }
  }
  if (last < 0) return "no percentile point" + of;
  return "percentile points " + n.Probability(first) + " to " + n.Probability(last) + of;
}

// Names a test with its settings. A test whose settings are absent from `a` falls through to the
// last line and keeps its bare name, so an empty optional is not read.
std::string TestDescription(const std::string& test, const Settings& a, const Numbers& n) {
  if (test == "uncorrected")
    return "the uncorrected percentile test (a point marked !! of " +
           std::to_string(a.percentiles) + " percentile points, one-sided t)";
  if (test == "permutation" && a.permutation)
    return "the permutation test of the largest t (" + std::to_string(a.permutation->permutations) +
           " sign vectors, " + PointsText(a, a.permutation->low, a.permutation->high, n) + ")";
  if (test == "calibrated" && a.calibrated)
    return "the calibrated test (" + std::to_string(a.calibrated->resamples) + " resamples, " +
           PointsText(a, a.calibrated->low, a.calibrated->high, n) + ")";
  if (test == "vertical" && a.vertical)
    return "the vertical test (" + std::to_string(a.vertical->permutations) +
           " sign vectors, quantiles " + n.Probability(a.vertical->low) + " to " +
           n.Probability(a.vertical->high) + ")";
  if (test == "area" && a.area)
    return "the group test of the bias-corrected violation area (" +
           std::to_string(a.area->permutations) + " sign vectors)";
  if (test == "capacity") return "the capacity test";
  return test;
}

// PlanParagraph cuts the first eight characters, "XY from ", off the generator's text; a change to
// that opening must be made there too.
std::string EffectText(const PlanResult& plan, const Numbers& n) {
  if (plan.fromGenerator) {
    const SimulationSettings& g = plan.generator;
    static constexpr const char* Models[] = {"independent", "bound", "grice", "superposition"};
    // Models is indexed by the enum's value, so its order must follow the enum. A value outside
    // the array prints "?" instead of reading beyond it.
    const int model = static_cast<int>(g.model);
    return "XY from the library's simulated studies (model " +
           std::string(model >= 0 && model < 4 ? Models[model] : "?") + ", shift " + n.Ms(g.shift) +
           " ms)";
  }
  if (plan.plan.effect == PlanEffect::Pilot) return "XY from the pilot subject's own XY";
  return "XY from its race-model bound (SOAs " + n.Ms(plan.analysis.soaX) + " " +
         n.Ms(plan.analysis.soaY) + " ms) made " + n.Ms(plan.plan.shift) + " ms faster";
}

std::string PilotText(const PlanResult& plan, const PlanReportOptions& options, const Numbers& n) {
  if (plan.fromGenerator) return "none: the library's simulated studies";
  std::string text = (options.dataFileName.empty() ? "" : options.dataFileName + ", ") +
                     std::to_string(plan.pilotSubjects) +
                     (plan.pilotSubjects == 1 ? " subject, " : " subjects, ");
  // A range and a mean are given only where the subjects differ in their number of trials.
  if (plan.pilotTrialsMin == plan.pilotTrialsMax)
    text += std::to_string(plan.pilotTrialsMin) + " trials per condition";
  else
    text += std::to_string(plan.pilotTrialsMin) + " to " + std::to_string(plan.pilotTrialsMax) +
            " trials per condition (mean " + n.Fixed(plan.pilotTrialsMean, 1) + ")";
  return text + ".";
}

// Power or size ± SE of every design of a test: subjects down, trials across.
void Matrix(std::vector<std::string>& lines, const PlanResult& plan, const std::string& test,
            bool size, const Numbers& n) {
  // Wide enough for "0.812 ± 0.012", 13 columns, with two of space. The heading is 10 columns
  // wide, as is the padded subject count of each row, which keeps the cells under their trial
  // counts.
  constexpr std::size_t Cell = 15;
  std::string head = "  Subjects";
  for (const int t : plan.plan.trials) head += PadLeft(std::to_string(t), Cell);
  lines.push_back(head);
  for (const int s : plan.plan.subjects) {
    std::string line = PadLeft(std::to_string(s), 10);
    for (const int t : plan.plan.trials) {
      // `size` picks the rows simulated at the bound instead of those with the effect. A design
      // without a row or without studies shows "-", so that it cannot be read as a power of zero.
      const PlanRow* row = plan.Row(test, s, t, size);
      line += PadLeft(row == nullptr || row->studies == 0
                          ? std::string("-")
                          : n.Fixed(row->power, 3) + " ± " + n.Fixed(row->se, 3),
                      Cell);
    }
    lines.push_back(line);
  }
}

std::string DesignText(int subjects, int trials) {
  return std::to_string(subjects) + " subjects × " + std::to_string(trials) + " trials";
}

}  // namespace

// The one test PlanParagraph reports: the first of this list that the plan contains, so the order
// of the list is the order of preference.
std::string PrimaryPlanTest(const PlanResult& plan) {
  for (const char* test : {"permutation", "calibrated", "area", "vertical", "capacity"})
    if (std::find(plan.tests.begin(), plan.tests.end(), test) != plan.tests.end()) return test;
  return "uncorrected";
}

// Reports one test at one design, the smallest found for 80 % power or else the last of the grid.
// Power and size are both looked up for that design, so that the numbers in the text belong
// together.
std::string PlanParagraph(const PlanResult& plan, const PlanReportOptions& options) {
  const Numbers n{options.decimalSeparator};
  const std::string test = PrimaryPlanTest(plan);
  std::string text = "The sample size was planned by simulation with Quellon " +
                     std::string(QUELLON_VERSION_STRING);
  if (plan.fromGenerator) {
    // substr(8) drops "XY from ", which leaves "the library's simulated studies (model ...".
    text += " from its simulated studies (" + EffectText(plan, n).substr(8) + "). ";
  } else {
    text += " from a pilot study of " + std::to_string(plan.pilotSubjects) + " participants (";
    text +=
        plan.pilotTrialsMin == plan.pilotTrialsMax
            ? std::to_string(plan.pilotTrialsMin)
            : std::to_string(plan.pilotTrialsMin) + " to " + std::to_string(plan.pilotTrialsMax);
    text +=
        " trials per condition). Each simulated participant was a pilot participant drawn with "
        "replacement, whose trials were drawn from that participant's estimated RT "
        "distributions, ";
    text += plan.plan.effect == PlanEffect::Pilot
                ? std::string("the redundant-target trials from the participant's own. ")
                : "with redundant-target RTs " + n.Ms(plan.plan.shift) +
                      " ms faster than the participant's race-model bound. ";
  }
  const PlanDesign* best = nullptr;
  // The exact comparison holds only while the target is stored as the plain value 0.8; one
  // computed with rounding error would not match.
  for (const PlanDesign& d : plan.smallest)
    if (d.test == test && d.target == 0.8) best = &d;
  int subjects = 0, trials = 0;
  if (best != nullptr && best->found) {
    subjects = best->subjects;
    trials = best->trials;
    text += "With " + std::to_string(subjects) + " participants and " + std::to_string(trials) +
            " trials per condition, ";
  } else {
    // back() needs non-empty lists, and it gives the largest design only if they are in ascending
    // order.
    subjects = plan.plan.subjects.back();
    trials = plan.plan.trials.back();
    text += "No design of the grid reached 80 % power; with the largest, " +
            std::to_string(subjects) + " participants and " + std::to_string(trials) +
            " trials per condition, ";
  }
  // Either row may be null; its clause is then left out of the sentence.
  const PlanRow* power = plan.Row(test, subjects, trials, false);
  const PlanRow* size = plan.Row(test, subjects, trials, true);
  text += TestDescription(test, plan.analysis, n) + " rejected the race model at α = .05 in ";
  if (power != nullptr)
    text += n.Percent(power->power) + " (SE " + n.Percent(power->se) + ") of " +
            std::to_string(power->studies) + " simulated studies";
  if (size != nullptr)
    text += "; with no violation (XY at the race-model bound) it rejected in " +
            n.Percent(size->power) + " (SE " + n.Percent(size->se) + ")";
  text += ".";
  // The cast makes the division one of doubles: 12 failed studies of 400 give "3.0 %".
  if (power != nullptr && power->failed > 0)
    text += " " + n.Percent(static_cast<double>(power->failed) / power->studies) +
            " of the simulated studies could not be analysed and count as not rejecting.";
  text += " The plan is reproduced, with seed " + std::to_string(plan.plan.seed) +
          ", by the command: " + (options.command.empty() ? "(none given)" : options.command);
  return text;
}

// The lines carry no line ends; PlanReportText adds them. Prose goes through Wrap, while headings
// and table rows are pushed as they are. The plan needs at least one test, since the failure table
// reads tests.front().
std::vector<std::string> PlanReportLines(const PlanResult& plan, const PlanReportOptions& options) {
  const Numbers n{options.decimalSeparator};
  std::vector<std::string> lines;
  lines.push_back("Quellon " + std::string(QUELLON_VERSION_STRING) +
                  ": a plan for a redundant-targets study");
  // Stands before the results, because the Simulation paragraph below names the number of studies
  // planned, which a cancelled plan may not have reached.
  if (plan.cancelled)
    lines.push_back("CANCELLED: the counts below are of the studies simulated before.");
  lines.emplace_back();
  lines.push_back("Pilot: " + PilotText(plan, options, n));
  Wrap(lines,
       "Simulation: per design (subjects × trials per condition) " +
           std::to_string(plan.plan.studies) + " studies with the effect and " +
           std::to_string(plan.plan.studies) + " at the race-model bound (the size), seed " +
           std::to_string(plan.plan.seed) +
           (plan.fromGenerator
                ? ". " + EffectText(plan, n) + "; the size at the bound with the same channels."
                : ". A simulated subject is a pilot subject drawn with replacement; its X, Y "
                  "and XY trials are drawn from that subject's estimated CDFs and rounded to "
                  "whole ms, " +
                      EffectText(plan, n) + "."),
       2);
  std::string tests;
  for (const std::string& test : plan.tests)
    tests += (tests.empty() ? "" : "; ") + TestDescription(test, plan.analysis, n);
  Wrap(lines,
       "Tests: " + tests +
           ". A study rejects at .05; a study that cannot be analysed does not reject.",
       2);

  // Power first, then size, with one matrix per test in each part.
  for (const bool size : {false, true}) {
    lines.emplace_back();
    lines.push_back(size ? "SIZE: the share of studies that reject with XY at the race-model "
                           "bound, ± its Monte Carlo SE"
                         : "POWER: the share of studies that reject, ± its Monte Carlo SE "
                           "(trials per condition across)");
    // Only the size part needs this note, as only there would a reader take the capacity test's
    // rejections for false alarms.
    if (size && std::find(plan.tests.begin(), plan.tests.end(), "capacity") != plan.tests.end())
      Wrap(lines,
           "The capacity test's null is the independent race (C(t) = 1), not the bound: at the "
           "bound, where capacity exceeds 1, its rejections are not its size.",
           2);
    for (const std::string& test : plan.tests) {
      lines.emplace_back();
      lines.push_back(test);
      Matrix(lines, plan, test, size, n);
    }
  }

  lines.emplace_back();
  lines.push_back("STUDIES THAT COULD NOT BE ANALYSED, in % (with the effect / at the bound)");
  {
    constexpr std::size_t Cell = 15;
    std::string head = "  Subjects";
    for (const int t : plan.plan.trials) head += PadLeft(std::to_string(t), Cell);
    lines.push_back(head);
    // Failures are read from the first test's rows alone, so the table has one cell per design and
    // not one per test.
    const std::string& first = plan.tests.front();
    for (const int s : plan.plan.subjects) {
      std::string line = PadLeft(std::to_string(s), 10);
      for (const int t : plan.plan.trials) {
        const PlanRow* a = plan.Row(first, s, t, false);
        const PlanRow* b = plan.Row(first, s, t, true);
        // In percent with one place: 12 failed of 400 give "3.0". Without studies there is no
        // share, hence "-".
        const auto share = [&](const PlanRow* r) {
          return r == nullptr || r->studies == 0
                     ? std::string("-")
                     : n.Fixed(100.0 * static_cast<double>(r->failed) / r->studies, 1);
        };
        line += PadLeft(share(a) + " / " + share(b), Cell);
      }
      lines.push_back(line);
    }
  }
  std::string many;
  for (const int subjects : plan.plan.subjects)
    for (const int trials : plan.plan.trials) {
      const auto share = [&](bool size) {
        const PlanRow* r = plan.Row(plan.tests.front(), subjects, trials, size);
        // Zero here, where the table above has "-", so that a design without studies stays off the
        // list.
        return r == nullptr || r->studies == 0 ? 0.0 : static_cast<double>(r->failed) / r->studies;
      };
      // Either kind of study is enough to list a design, and the limit itself is not: 20 failed of
      // 400 are passed over, 21 are listed.
      if (share(false) > 0.05 || share(true) > 0.05)
        many += (many.empty() ? "" : ", ") + DesignText(subjects, trials) + " (" +
                n.Percent(share(false)) + "; at the bound " + n.Percent(share(true)) + ")";
    }
  if (many.empty()) {
    lines.push_back("No design has more than 5 % of its studies that could not be analysed.");
  } else {
    Wrap(lines,
         "More than 5 % of the studies could not be analysed at " + many +
             ". A percentile point that cannot be estimated for one subject (from ties or too "
             "few distinct RTs at the extreme points) stops the study's analysis, and such a "
             "study does not reject: plan fewer percentile points (-percentiles) or more "
             "trials per condition.",
         2);
  }

  lines.emplace_back();
  lines.push_back("SMALLEST DESIGNS (fewest trials in all, then fewest subjects)");
  for (const std::string& test : plan.tests) {
    // "permutation" and "uncorrected" have 11 columns, so 13 leaves two spaces after them and the
    // designs of all tests line up.
    std::string line = PadRight(test, 13);
    for (const PlanDesign& d : plan.smallest) {
      if (d.test != test) continue;
      // The 80 % entry gets no gap in front, as it is taken to come first; the others are set off
      // by three spaces. The order on the line is that of `plan.smallest`.
      line += (d.target == 0.8 ? "" : "   ") + n.Fixed(100 * d.target, 0) + " %: ";
      line += d.found ? DesignText(d.subjects, d.trials) + " (" + n.Fixed(d.power, 3) + ")"
                      : std::string("none of the grid");
    }
    lines.push_back(line);
  }

  lines.emplace_back();
  lines.push_back("FOR A PREREGISTRATION");
  Wrap(lines, PlanParagraph(plan, options));
  return lines;
}

// Each line, the last included, ends in CR LF.
std::string PlanReportText(const PlanResult& plan, const PlanReportOptions& options) {
  std::string text;
  for (const std::string& line : PlanReportLines(plan, options)) text += line + "\r\n";
  return text;
}

std::string PlanCsvHeader() {
  return "test,subjects,trials,effect,studies,rejections,failed,power,se\r\n";
}

std::string PlanCsv(const PlanResult& plan) {
  // What the effect column holds in the power rows: how XY was made, by name, or else the shift in
  // ms. Size rows have 0 there, as they are simulated at the bound.
  std::string effect = plan.fromGenerator                      ? std::string("generator")
                       : plan.plan.effect == PlanEffect::Pilot ? std::string("pilot")
                                                               : ShortestDouble(plan.plan.shift);
  std::string out = PlanCsvHeader();
  // Two passes over the rows put the power rows before the size rows and keep the plan's order
  // within each kind.
  for (const bool size : {false, true})
    for (const PlanRow& row : plan.rows) {
      if (row.size != size) continue;
      out += row.test + "," + std::to_string(row.subjects) + "," + std::to_string(row.trials) +
             "," + (size ? std::string("0") : effect) + "," + std::to_string(row.studies) + "," +
             std::to_string(row.rejections) + "," + std::to_string(row.failed) + "," +
             ShortestDouble(row.power) + "," + ShortestDouble(row.se) + "\r\n";
    }
  return out;
}

// One panel per test, one curve per number of trials, one point per number of subjects. Only power
// is drawn, not size. Without rows the figure is returned before `empty` is cleared, with no
// title, panels or axes set.
PlanFigure BuildPlanFigure(const PlanResult& plan, const PlanReportOptions& options) {
  PlanFigure figure;
  figure.decimalSeparator = options.decimalSeparator;
  if (plan.rows.empty()) return figure;
  figure.empty = false;
  figure.title = "Power of the planned tests" +
                 (options.dataFileName.empty() ? std::string() : " (" + options.dataFileName + ")");
  for (const std::string& test : plan.tests) {
    PlanPanel panel{test, {}};
    for (const int t : plan.plan.trials) {
      PlanCurve curve{t, {}};
      // A design without studies loses its point, not its curve: a curve may have no points but
      // keeps its place among the trial counts.
      for (const int s : plan.plan.subjects)
        if (const PlanRow* row = plan.Row(test, s, t, false); row != nullptr && row->studies > 0)
          curve.points.push_back({static_cast<double>(s), row->power});
      panel.curves.push_back(std::move(curve));
    }
    figure.panels.push_back(std::move(panel));
  }
  const double lo = plan.plan.subjects.front(), hi = plan.plan.subjects.back();
  // A single number of subjects would give an axis of no length, so it is widened by 1 each way:
  // 20 gives 19 to 21.
  figure.x = NiceAxis(lo == hi ? lo - 1 : lo, lo == hi ? hi + 1 : hi, 5);
  // Fixed rather than fitted to the data, so that the same height means the same power in each
  // figure.
  figure.y = AxisRange{0, 1, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1.0}};
  return figure;
}

}  // namespace quellon
