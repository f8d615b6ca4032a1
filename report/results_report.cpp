#include "report/results_report.h"

#include "engine/capacity_test.h"
#include "engine/grice_bound.h"
#include "engine/group_statistics.h"
#include "engine/host.h"
#include "engine/percentiles.h"
#include "engine/permutation_test.h"
#include "engine/subject_label.h"
#include "report/format_fixed.h"

namespace quellon {

namespace {

// A p value of a section this program adds, in a field of `width`: below .0001 it reads
// "< .0001" (never 0.0000), as a paper quotes it; the CSV keeps every digit.
std::string PValueText(double p, int width, std::string_view sep) {
  if (!(p < 0.0001)) return FormatFixed(p, width, 4, sep);
  std::string text = "< " + std::string(sep) + "0001";
  if (text.size() < static_cast<size_t>(width)) text.insert(0, width - text.size(), ' ');
  return text;
}

constexpr size_t HeaderWidth = 45;
constexpr size_t HeaderMinBreak = 22;

bool IsAsciiAlnum(std::string_view ch) {
  if (ch.size() != 1) return false;
  const char c = ch[0];
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits UTF-8 text into characters. A byte that does not start a well-formed sequence
// stands alone, so any text splits and nothing is lost.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> chars;
  chars.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 1;
    if (i + len > text.size()) len = 1;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    }
    chars.push_back(text.substr(i, len));
    i += len;
  }
  return chars;
}

}  // namespace

std::vector<std::string> WrapDataFileHeader(std::string_view dataFileName) {
  std::vector<std::string> lines;
  // `rest` views into `owner`, which each pass rebuilds with "..." in front of the remainder.
  std::string owner = "Data file: " + std::string(dataFileName);
  std::vector<std::string_view> rest = Characters(owner);
  while (!rest.empty()) {
    size_t k = rest.size();
    if (k > HeaderWidth) {
      k = HeaderWidth;
      while (k > HeaderMinBreak && IsAsciiAlnum(rest[k - 1])) --k;
    }
    std::string line;
    for (size_t c = 0; c < k; ++c) line += rest[c];
    lines.push_back(std::move(line));
    if (k == rest.size()) break;
    std::string next = "...";
    for (size_t c = k; c < rest.size(); ++c) next += rest[c];
    owner = std::move(next);
    rest = Characters(owner);
  }
  return lines;
}

double ViolationMeasure(const RunState& state, int subject) {
  double viol = 0.0;
  for (int i = 1; i <= state.NPctiles; ++i) {
    const TSubjectResult& r = state.SubjectResults[subject][i];
    if (r.Z < r.Bound) viol += (r.Bound - r.Z) / state.NPctiles;
  }
  return viol;
}

void WriteResults(RunState& state, Host& host, const PermutationSettings* permutation) {
  ComputeGroupStatistics(state);
  state.Permutation = PermutationResult{};
  host.ClearResults();
  const std::string_view sep = state.Separators.DecimalSeparator;
  auto fmt = [sep](double v, int width, int decimals) {
    return FormatFixed(v, width, decimals, sep);
  };

  if (!state.DataFileName.empty()) {
    for (const std::string& line : WrapDataFileHeader(state.DataFileName)) host.AppendResult(line);
    host.AppendResult("");
  }

  host.AppendResult("****** Overall results for " + std::to_string(state.NSubjects) +
                    " subjects: *****");
  host.AppendResult("  Pct       X       Y       Z   Bound     t");
  host.AppendResult("=====  ======  ======  ======  ======  ======");
  bool anySignificant = false;
  std::string row;
  for (int i = 1; i <= state.NPctiles; ++i) {
    const double* mean = state.MeanResults[i];
    row = fmt(PercentilePoint(i, state.NPctiles), 5, 3);
    for (int c = 0; c < 4; ++c) row += ' ' + fmt(mean[c], 7, 2);
    row += ' ' + fmt(state.TValues[i], 7, 3);
    if (IsSignificant(state, i)) {
      row += " !!";
      anySignificant = true;
    }
    host.AppendResult(row);
  }
  host.AppendResult("");
  if (anySignificant) {
    host.AppendResult("Conclusion:");
    host.AppendResult("  Significant violations at t values marked !!");
  } else {
    host.AppendResult("Conclusion: No significant violations.");
  }
  host.AppendResult("");
  host.AppendResult("");

  for (int s = 1; s <= state.NSubjects; ++s) {
    // Data from a trial table name each subject's label too.
    host.AppendResult(" ****** Results for Subject " + std::to_string(s) +
                      LabelSuffix(state.SubjectLabels, s) + ": *******");
    host.AppendResult("   Pct       X       Y       Z   Bound");
    host.AppendResult(" =====  ======  ======  ======  ======");
    for (int i = 1; i <= state.NPctiles; ++i) {
      const TSubjectResult& r = state.SubjectResults[s][i];
      row = fmt(PercentilePoint(i, state.NPctiles), 6, 3);
      for (double v : {r.X, r.Y, r.Z, r.Bound}) row += ' ' + fmt(v, 7, 2);
      host.AppendResult(row);
    }
    host.AppendResult("");
  }
  host.AppendResult("");
  host.AppendResult("");

  host.AppendResult("Time-based Summary Measure of Inequality Violation:");
  host.AppendResult("Sub\tViol");
  host.AppendResult("===\t======");
  for (int s = 1; s <= state.NSubjects; ++s) {
    host.AppendResult(std::to_string(s) + '\t' + fmt(ViolationMeasure(state, s), 7, 4));
  }

  if (permutation) {
    RunPermutationTest(state, host, *permutation);
    const PermutationResult& perm = state.Permutation;
    if (perm.Ran) {
      host.AppendResult("");
      host.AppendResult("");
      host.AppendResult("Permutation test of the largest t over percentiles " +
                        fmt(perm.Settings.Low, 5, 3) + " to " + fmt(perm.Settings.High, 5, 3) +
                        ":");
      host.AppendResult(std::to_string(perm.SignVectors) + " sign permutations (" +
                        (perm.Exact ? std::string("exact")
                                    : "random, seed " + std::to_string(perm.Settings.Seed)) +
                        ")");
      host.AppendResult("  Pct       t  p(max)");
      host.AppendResult("=====  ======  ======");
      for (int i = 1; i <= state.NPctiles; ++i) {
        if (!perm.Tested[i]) continue;
        row = fmt(PercentilePoint(i, state.NPctiles), 5, 3) + ' ' + fmt(perm.T[i], 7, 3) + ' ' +
              PValueText(perm.P[i], 6, sep);
        if (perm.P[i] < 0.05) row += " !!";
        host.AppendResult(row);
      }
      host.AppendResult("");
      const std::string overall = PValueText(perm.OverallP, 0, sep);
      host.AppendResult(std::string(perm.OverallP < 0.05
                                        ? "Conclusion: Significant violation, family-wise p"
                                        : "Conclusion: No significant violation, family-wise p") +
                        (overall[0] == '<' ? " " : " = ") + overall);
      // The observed signs are among the vectors, so an exact test's p is never below 1/2^n.
      if (perm.Exact) {
        const double floor = 1.0 / static_cast<double>(perm.SignVectors);
        host.AppendResult("(An exact test of " + std::to_string(state.NSubjects) +
                          " subjects gives no p below 1/" + std::to_string(perm.SignVectors) +
                          " = " + FormatFixed(floor, 0, floor < 0.0001 ? 8 : 4, sep) + ".)");
      }
    }
  }
  if (state.GriceWanted) {
    ComputeGriceBound(state);
    WriteGriceSection(state, host);
  }
  if (state.CapacityWanted && state.Capacity.Ran) WriteCapacitySection(state, host);
  host.ResultsCaretToStart();
}

void WriteGriceSection(const RunState& state, Host& host) {
  const std::string_view sep = state.Separators.DecimalSeparator;
  auto fmt = [sep](double v, int width, int decimals) {
    return FormatFixed(v, width, decimals, sep);
  };
  const GriceResult& g = state.Grice;
  host.AppendResult("");
  host.AppendResult("");
  host.AppendResult("Grice bound (race model, lower): is Z slower than the faster single target?");
  host.AppendResult("  Pct   Grice       Z       t");
  host.AppendResult("=====  ======  ======  ======");
  bool anySignificant = false;
  for (int i = 1; i <= state.NPctiles; ++i) {
    std::string row = fmt(PercentilePoint(i, state.NPctiles), 5, 3) + ' ' +
                      fmt(g.MeanGrice[i], 7, 2) + ' ' + fmt(g.MeanZ[i], 7, 2) + ' ' +
                      fmt(g.T[i], 7, 3);
    if (g.Significant[i]) {
      row += " !!";
      anySignificant = true;
    }
    host.AppendResult(row);
  }
  host.AppendResult("");
  host.AppendResult(anySignificant
                        ? "Conclusion: Significant violations of the Grice bound at t values "
                          "marked !!"
                        : "Conclusion: No significant violations of the Grice bound.");
}

void WriteCapacitySection(const RunState& state, Host& host) {
  const std::string_view sep = state.Separators.DecimalSeparator;
  auto fmt = [sep](double v, int width, int decimals) {
    return FormatFixed(v, width, decimals, sep);
  };
  const CapacityResult& c = state.Capacity;
  auto row = [&](const std::string& who, const CapacityStatistic& test) {
    const std::string name = who.size() < 5 ? std::string(5 - who.size(), ' ') + who : who;
    host.AppendResult(name + ' ' + fmt(test.Z, 7, 3) + ' ' + PValueText(test.P, 7, sep) + "  " +
                      std::string(CapacityWord(test)));
  };
  host.AppendResult("");
  host.AppendResult("");
  host.AppendResult("Capacity test (Houpt & Townsend's UCIP test, OR design):");
  host.AppendResult(
      "z compares the redundant RTs with an unlimited-capacity independent "
      "parallel model: z > 0 faster (super capacity), z < 0 slower (limited "
      "capacity).");
  host.AppendResult("  Sub       z       p");
  host.AppendResult("=====  ======  ======");
  for (std::size_t s = 0; s < c.Subjects.size(); ++s)
    row(std::to_string(s + 1), c.Subjects[s].Test);
  row("All", c.Group);
  host.AppendResult("(All: Stouffer's z over the " + std::to_string(c.Subjects.size()) +
                    " subjects)");
}

}  // namespace quellon
