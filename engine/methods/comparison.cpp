// Comparing violations between groups and between levels: each subject's bias-corrected
// differences from one analysis of all subjects (each its own resampling stream), then Welch's
// or the paired t per point with the family-wise p of the largest |t| by reassigned labels or
// flipped signs.
#include "quellon/comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/errors.h"
#include "core/group_statistics.h"
#include "core/resampling.h"
#include "methods/permutation.h"
#include "quellon/message_text.h"

namespace quellon {

namespace {

// The regularized incomplete beta I_x(a, b) by its continued fraction (modified Lentz), on
// the side where it converges fast.
double IncompleteBeta(double a, double b, double x) {
  // The two ends return before the logarithms below, which have no finite value at x = 0 or x = 1.
  if (x <= 0) return 0.0;
  if (x >= 1) return 1.0;
  // Past this threshold the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used. The mirrored x lies
  // below the mirrored threshold, so the call does not recurse again. With a = 5 and b = 0.5 the
  // threshold is 6 / 7.5 = 0.8: x = 0.909 is mirrored, x = 0.714 is not.
  if (x > (a + 1) / (a + b + 2)) return 1.0 - IncompleteBeta(b, a, 1 - x);
  // x^a (1-x)^b / (a B(a, b)), formed from logarithms because the gamma functions themselves
  // overflow for large a.
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x)) /
                       a;
  // Stands in for a c or d that comes out near 0, so that the next division by it stays finite.
  constexpr double Tiny = 1e-300;
  double f = 1.0, c = 1.0, d = 0.0;
  // Step 0 has numerator 1 and only sets up the fraction: d = 1, c = 2, f = 2. Later steps
  // alternate the odd and even coefficients, both with m = i / 2.
  for (int i = 0; i <= 400; ++i) {
    const int m = i / 2;
    double numerator;
    if (i == 0)
      numerator = 1.0;
    else if (i % 2 == 0)
      numerator = (m * (b - m) * x) / ((a + 2.0 * m - 1) * (a + 2.0 * m));
    else
      numerator = -((a + m) * (a + b + m) * x) / ((a + 2.0 * m) * (a + 2.0 * m + 1));
    d = 1.0 + numerator * d;
    if (std::fabs(d) < Tiny) d = Tiny;
    d = 1.0 / d;
    c = 1.0 + numerator / c;
    if (std::fabs(c) < Tiny) c = Tiny;
    const double cd = c * d;
    f *= cd;
    // Doubles just below 1 are about 1.1e-16 apart, so this holds only once the factor rounds to
    // exactly 1. Otherwise the loop ends after its 401 steps with the value reached.
    if (std::fabs(1.0 - cd) < 1e-16) break;
  }
  // f was started at 1 to keep the recurrence away from 0; that 1 is taken off again here.
  return front * (f - 1.0);
}

struct Moments {
  double mean = 0.0, variance = 0.0;
  int n = 0;
};

// The mean first, then the squares about it over n - 1: {1, 2, 6} gives mean 3 and variance 14 / 2
// = 7. It needs at least 2 values, which CheckSettings requires of both sides and the relabelling
// keeps by keeping the group sizes.
Moments MomentsOf(const std::vector<double>& v) {
  Moments m;
  m.n = static_cast<int>(v.size());
  for (const double x : v) m.mean += x;
  m.mean /= m.n;
  for (const double x : v) m.variance += (x - m.mean) * (x - m.mean);
  m.variance /= (m.n - 1);
  return m;
}

// Welch's t of a's mean minus b's, with its Welch–Satterthwaite df.
ComparisonRow Welch(const std::vector<double>& a, const std::vector<double>& b) {
  ComparisonRow row;
  const Moments ma = MomentsOf(a), mb = MomentsOf(b);
  row.meanA = ma.mean;
  row.meanB = mb.mean;
  row.diff = ma.mean - mb.mean;
  // The squared standard error of each mean; the variances are not pooled.
  const double va = ma.variance / ma.n, vb = mb.variance / mb.n;
  const double se2 = va + vb;
  // Without spread in either group the quotients below would divide by 0. Equal means then give t
  // = 0 and p = 1, different means an infinite t with the sign of the difference and p = 0.
  // Relabelled groups can land here too, and an infinite t still takes part correctly in the
  // search for the largest.
  if (!(se2 > 0)) {
    row.t = row.diff == 0 ? 0.0 : std::copysign(std::numeric_limits<double>::infinity(), row.diff);
    row.df = ma.n + mb.n - 2;
    row.pT = row.diff == 0 ? 1.0 : 0.0;
    return row;
  }
  row.t = row.diff / std::sqrt(se2);
  // Equal variances and sizes give 2(n - 1), so two groups of 10 have 18 df. If one group has no
  // variance, the df are the other group's n - 1.
  row.df = se2 * se2 / (va * va / (ma.n - 1) + vb * vb / (mb.n - 1));
  row.pT = StudentTwoSidedP(row.t, row.df);
  return row;
}

// The paired t of the differences (n - 1 df), as the report's t is formed.
ComparisonRow Paired(const std::vector<double>& a, const std::vector<double>& b) {
  ComparisonRow row;
  const int n = static_cast<int>(a.size());
  double sum = 0.0, squares = 0.0, sumA = 0.0, sumB = 0.0;
  // Values are paired by index, so a[s] and b[s] must belong to the same subject. The sums run in
  // subject order, as those for the flipped signs in CompareLevels do, so the observed signs give
  // the same t there.
  for (int s = 0; s < n; ++s) {
    const double d = a[s] - b[s];
    sum += d;
    squares += d * d;
    sumA += a[s];
    sumB += b[s];
  }
  row.meanA = sumA / n;
  row.meanB = sumB / n;
  row.diff = sum / n;
  row.t = TFromSums(sum, squares, n);
  row.df = n - 1;
  row.pT = StudentTwoSidedP(row.t, row.df);
  return row;
}

// The bias-corrected d at the compared points, and A_bc, of every subject of the study.
struct Corrected {
  // The tested points only, in the order of the second index of d.
  std::vector<double> points;
  std::vector<std::vector<double>> d;  // [subject][point]
  std::vector<double> area;            // [subject]
};

Corrected CorrectedDifferences(const Study& study, const Settings& analysis,
                               const ComparisonSettings& c) {
  Settings settings = analysis;
  settings.progress = analysis.progress;
  // The tests whose results are not read here are switched off. Only the calibrated test, for the
  // corrected bounds, and the area are set for this run.
  settings.permutation.reset();
  settings.vertical.reset();
  settings.single.reset();
  settings.grice = false;
  settings.capacity = false;
  // The comparison's one count serves twice: as the resamples behind each subject's bias here, and
  // later as the number of reassignments or the limit on sign vectors.
  settings.calibrated = CalibratedSettings{c.permutations, c.low, c.high, c.seed};
  settings.area = AreaSettings{1, c.seed};
  const AnalysisResult r = Analyze(study, settings);
  // Failures are thrown, not returned: both callers run this inside Caught, which forms their
  // Outcome.
  if (!r.ok) {
    std::string text = "The analysis of all subjects failed";
    if (!r.failureCause.empty()) text += ": " + r.failureCause;
    if (!r.failureHelp.empty()) text += "; " + r.failureHelp;
    throw TableError(text + ".");
  }
  // FinishCalibratedTest sets `ran` as its last step. If the test gave up it left a
  // CalibratedNotRun message, whose text becomes the reason; a cancel leaves a message with
  // another code, hence the fallback text.
  if (!r.calibrated.ran) {
    for (const Message& m : r.messages)
      if (m.code == MessageCode::CalibratedNotRun)
        throw TableError("The bias of the bounds could not be measured: " + m.text);
    throw TableError("The bias of the bounds could not be measured (it was cancelled).");
  }
  Corrected out;
  // The calibrated vectors span the whole percentile grid and hold 0 at untested points. Their
  // indices are gathered first so that those zeros do not enter the comparison as differences.
  std::vector<std::size_t> tested;
  for (std::size_t i = 0; i < r.pcts.size(); ++i)
    if (r.calibrated.tested[i]) {
      tested.push_back(i);
      out.points.push_back(r.pcts[i]);
    }
  for (std::size_t s = 0; s < r.subjects.size(); ++s) {
    std::vector<double> d;
    // Corrected bound minus XY, the same d that FinishCalibratedTest forms: positive where XY is
    // faster than the bound allows.
    for (const std::size_t i : tested)
      d.push_back(r.calibrated.subjects[s][i] - r.subjects[s][i].xy);
    out.d.push_back(std::move(d));
    out.area.push_back(r.area.subjects[s].aBc);
  }
  return out;
}

void CheckSettings(const ComparisonSettings& c, std::size_t a, std::size_t b) {
  // Two per side is the least for which the n - 1 in the variances is not 0.
  if (a < 2 || b < 2)
    throw NamedOptionError("A comparison needs at least 2 subjects in each group or level, not " +
                           std::to_string(std::min(a, b)) + ".");
  if (c.permutations < 1)
    throw NamedOptionError("A comparison needs at least 1 resample and reassignment.");
}

}  // namespace

namespace {

std::string Listed(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& v : values) text += (text.empty() ? "" : ", ") + Quoted(v);
  return text;
}

Study SubjectsOf(const TrialImport& table, const std::vector<std::size_t>& which) {
  // The indices in `which` were taken from table.subjects, so ToStudy has to keep that order. The
  // result follows the order of `which`, on which the pairing of levels depends.
  const Study all = table.ToStudy();
  Study out;
  for (const std::size_t s : which) out.subjects.push_back(all.subjects[s]);
  return out;
}

}  // namespace

Outcome<ComparedStudies> StudiesToCompare(const ImportSettings& settings, const TrialImport& table,
                                          const TableImporter& import) {
  ComparedStudies out;
  // A group column takes precedence; without one, the contrast column and its two levels must be
  // set.
  if (!settings.groupColumn.empty()) {
    out.column = settings.groupColumn;
    // In order of first appearance, so without -groups the group met first in the table becomes A
    // and the sign of the differences follows from that.
    std::vector<std::string> groups;
    for (const ImportedSubject& s : table.subjects)
      if (std::find(groups.begin(), groups.end(), s.group) == groups.end())
        groups.push_back(s.group);
    if (!settings.groups.empty()) {
      for (const std::string& wanted : settings.groups)
        if (std::find(groups.begin(), groups.end(), wanted) == groups.end())
          return Error{ErrorKind::Data, "The group column " + Quoted(out.column) +
                                            " has no group " + Quoted(wanted) +
                                            "; its groups: " + Listed(groups) + "."};
      // The same name twice would put the same subjects on both sides.
      if (settings.groups[0] == settings.groups[1])
        return Error{ErrorKind::Setting, "Option -groups needs two different groups."};
      // The order given in the option decides which group is A.
      groups = settings.groups;
    } else if (groups.size() != 2) {
      return Error{
          ErrorKind::Data,
          "The group column " + Quoted(out.column) + " has " + std::to_string(groups.size()) +
              (groups.size() == 1 ? " group" : " groups") + ": " + Listed(groups) +
              (groups.size() > 2 ? "; choose two with -groups A B." : "; a comparison needs two.")};
    }
    out.nameA = groups[0];
    out.nameB = groups[1];
    std::vector<std::size_t> a, b;
    // Subjects of further groups are left out here; the others keep the table's order.
    for (std::size_t s = 0; s < table.subjects.size(); ++s) {
      if (table.subjects[s].group == out.nameA) a.push_back(s);
      if (table.subjects[s].group == out.nameB) b.push_back(s);
    }
    out.a = SubjectsOf(table, a);
    out.b = SubjectsOf(table, b);
    return out;
  }
  // Each level's trials: the table again with the level's rows kept.
  out.within = true;
  out.column = settings.contrastColumn;
  out.nameA = settings.contrastLevels[0];
  out.nameB = settings.contrastLevels[1];
  if (out.nameA == out.nameB)
    return Error{ErrorKind::Setting, "Option -contrast needs two different levels."};
  TrialImport levels[2];
  for (int l = 0; l < 2; ++l) {
    // The contrast column is replaced by a keep condition for one level, added after the
    // conditions already set, so those still apply to both levels.
    ImportSettings at = settings;
    at.contrastColumn.clear();
    at.keep.push_back({out.column, l == 0 ? out.nameA : out.nameB});
    Outcome<TrialImport> imported = import(at);
    const std::string level =
        "Level " + Quoted(l == 0 ? out.nameA : out.nameB) + " of " + Quoted(out.column) + ": ";
    if (!imported) return Error{ErrorKind::Data, level + imported.error().message};
    levels[l] = std::move(imported).value();
  }
  // The subjects of the table, in its order, each at both levels.
  std::map<std::string, std::size_t> at[2];
  // Subjects are matched by label because the two imports need not list them in the same order.
  for (int l = 0; l < 2; ++l)
    for (std::size_t s = 0; s < levels[l].subjects.size(); ++s)
      at[l][levels[l].subjects[s].label] = s;
  std::vector<std::size_t> which[2];
  // Walking the full table gives both lists one order, so which[0][j] and which[1][j] are the same
  // subject. If the second level lists S2, S1, S3 for a table of S1, S2, S3, which[1] is 1, 0, 2.
  for (const ImportedSubject& subject : table.subjects) {
    for (int l = 0; l < 2; ++l) {
      const auto found = at[l].find(subject.label);
      // A subject missing from one level stops the comparison; dropping it quietly would change
      // the sample.
      if (found == at[l].end())
        return Error{ErrorKind::Data,
                     "Subject " + Quoted(subject.label) + " has no trials at level " +
                         Quoted(l == 0 ? out.nameA : out.nameB) + " of " + Quoted(out.column) +
                         ": a contrast needs every condition at both levels."};
      which[l].push_back(found->second);
    }
  }
  out.a = SubjectsOf(levels[0], which[0]);
  out.b = SubjectsOf(levels[1], which[1]);
  return out;
}

ComparisonSettings ComparisonSettingsOf(const Settings& analysis) {
  // Without permutation settings the defaults of ComparisonSettings stand.
  ComparisonSettings c;
  if (analysis.permutation) {
    c.permutations = analysis.permutation->permutations;
    c.low = analysis.permutation->low;
    c.high = analysis.permutation->high;
    c.seed = analysis.permutation->seed;
  }
  return c;
}

double StudentTwoSidedP(double t, double df) {
  // Written as !(df > 0) so that a NaN df is caught along with 0 and negative ones.
  if (std::isnan(t) || !(df > 0)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(t)) return 0.0;
  // The two-sided tail is I_x(df / 2, 1 / 2) at x = df / (df + t^2). t = 0 gives x = 1 and p = 1;
  // t = 1 with 1 df gives x = 0.5 and p = 0.5.
  return IncompleteBeta(df / 2, 0.5, df / (df + t * t));
}

Outcome<Comparison> CompareGroups(const Study& a, const Study& b, const Settings& analysis,
                                  const ComparisonSettings& settings) {
  return Caught([&] {
    CheckSettings(settings, a.subjects.size(), b.subjects.size());
    Comparison out;
    out.settings = settings;
    out.subjectsA = static_cast<int>(a.subjects.size());
    out.subjectsB = static_cast<int>(b.subjects.size());
    // The two separate analyses are for the result's own use and run without progress; the joint
    // analysis and the reassignments below report it.
    Settings own = analysis;
    own.progress = nullptr;
    out.analysisA = Analyze(a, own);
    out.analysisB = Analyze(b, own);
    // Resampling streams are seeded by a subject's position in its study. Analysed apart, the
    // first subject of each group would share a stream; joined, b's subjects follow a's and have
    // positions of their own.
    Study all = a;
    all.subjects.insert(all.subjects.end(), b.subjects.begin(), b.subjects.end());
    const Corrected c = CorrectedDifferences(all, analysis, settings);
    out.points = c.points;
    const std::size_t n = all.subjects.size(), np = c.points.size();
    std::vector<int> group(n, 0);
    for (std::size_t s = a.subjects.size(); s < n; ++s) group[s] = 1;
    for (std::size_t s = 0; s < n; ++s)
      out.subjects.push_back({static_cast<int>(s + 1),
                              all.subjects[s].label,
                              group[s],
                              c.d[s],
                              {},
                              {},
                              c.area[s],
                              0.0,
                              0.0});
    // The t of every point and of the area for a labelling.
    const auto split = [&](const std::vector<int>& labels, std::size_t k, bool area) {
      // With `area` set, k is ignored and the areas are divided instead.
      std::pair<std::vector<double>, std::vector<double>> ab;
      for (std::size_t s = 0; s < n; ++s)
        (labels[s] == 0 ? ab.first : ab.second).push_back(area ? c.area[s] : c.d[s][k]);
      return ab;
    };
    for (std::size_t k = 0; k < np; ++k) {
      const auto [x, y] = split(group, k, false);
      ComparisonRow row = Welch(x, y);
      row.point = c.points[k];
      out.rows.push_back(row);
    }
    {
      const auto [x, y] = split(group, 0, true);
      out.area = Welch(x, y);
      // The area belongs to no percentile, so its point is NaN.
      out.area.point = std::numeric_limits<double>::quiet_NaN();
    }
    // Random reassignments of the labels (the group sizes kept), from a stream of the seed
    // apart from the resamples'.
    std::uint64_t state = settings.seed ^ 0x6A09E667F3BCC909ULL;
    std::vector<int> labels = group;
    std::vector<std::int64_t> atLeast(np, 0);
    std::int64_t areaAtLeast = 0;
    const auto K = static_cast<std::int64_t>(settings.permutations);
    for (std::int64_t v = 0; v < K; ++v) {
      // A Fisher-Yates shuffle: place i swaps with one of 0..i. It goes on from the previous
      // labelling, which is as good a start as the observed one, and swapping keeps the group
      // sizes.
      for (std::size_t i = n - 1; i > 0; --i) std::swap(labels[i], labels[Below(state, i + 1)]);
      // One labelling serves all points, so the dependence between a subject's points carries over
      // into the largest |t|. The area is judged by itself and does not enter it.
      double largest = 0.0;
      for (std::size_t k = 0; k < np; ++k) {
        const auto [x, y] = split(labels, k, false);
        largest = std::max(largest, std::fabs(Welch(x, y).t));
      }
      // The slack lets a labelling that repeats the observed split count as reaching it although
      // its sums, added in another order, may round differently.
      for (std::size_t k = 0; k < np; ++k)
        atLeast[k] += largest >= std::fabs(out.rows[k].t) - 1e-12;
      const auto [x, y] = split(labels, 0, true);
      areaAtLeast += std::fabs(Welch(x, y).t) >= std::fabs(out.area.t) - 1e-12;
      // Asked after each 256th reassignment, to keep the calls few.
      if (analysis.progress && (v & 255) == 255 && !analysis.progress(v + 1, K))
        throw TableError("The comparison was cancelled.");
    }
    // The observed labelling counts as one more in both places, so p is never 0: 49 of 999
    // reassignments give 50 / 1000 = 0.05.
    for (std::size_t k = 0; k < np; ++k)
      out.rows[k].pFwer = static_cast<double>(1 + atLeast[k]) / static_cast<double>(K + 1);
    out.area.pFwer = static_cast<double>(1 + areaAtLeast) / static_cast<double>(K + 1);
    out.permutations = K;
    return out;
  });
}

Outcome<Comparison> CompareLevels(const Study& a, const Study& b, const Settings& analysis,
                                  const ComparisonSettings& settings) {
  return Caught([&] {
    // Only the counts are compared. That subject s is the same person in both studies is up to the
    // caller, as StudiesToCompare arranges it.
    if (a.subjects.size() != b.subjects.size())
      throw TableError("The two levels hold different subjects.");
    CheckSettings(settings, a.subjects.size(), b.subjects.size());
    Comparison out;
    out.withinSubjects = true;
    out.settings = settings;
    out.subjectsA = out.subjectsB = static_cast<int>(a.subjects.size());
    Settings own = analysis;
    own.progress = nullptr;
    out.analysisA = Analyze(a, own);
    out.analysisB = Analyze(b, own);
    // Joined as for groups: subject s is at s for level A and at n + s for level B, each with its
    // own resampling stream.
    Study all = a;
    all.subjects.insert(all.subjects.end(), b.subjects.begin(), b.subjects.end());
    const Corrected c = CorrectedDifferences(all, analysis, settings);
    out.points = c.points;
    const std::size_t n = a.subjects.size(), np = c.points.size();
    // diff[k][s]: subject s's dA - dB at point k; the area's as row np.
    std::vector<std::vector<double>> diff(np + 1, std::vector<double>(n));
    for (std::size_t s = 0; s < n; ++s) {
      ComparisonSubject subject{static_cast<int>(s + 1),
                                a.subjects[s].label,
                                0,
                                {},
                                c.d[s],
                                c.d[n + s],
                                0.0,
                                c.area[s],
                                c.area[n + s]};
      for (std::size_t k = 0; k < np; ++k) {
        subject.d.push_back(c.d[s][k] - c.d[n + s][k]);
        diff[k][s] = subject.d.back();
      }
      subject.area = c.area[s] - c.area[n + s];
      diff[np][s] = subject.area;
      out.subjects.push_back(std::move(subject));
    }
    // The pass k = np handles the area; the earlier ones append their rows, so that rows[k]
    // belongs to point k.
    for (std::size_t k = 0; k <= np; ++k) {
      std::vector<double> x, y;
      for (std::size_t s = 0; s < n; ++s) {
        x.push_back(k < np ? c.d[s][k] : c.area[s]);
        y.push_back(k < np ? c.d[n + s][k] : c.area[n + s]);
      }
      ComparisonRow row = Paired(x, y);
      row.point = k < np ? c.points[k] : std::numeric_limits<double>::quiet_NaN();
      (k < np ? out.rows.emplace_back() : out.area) = row;
    }
    // Sign flips of each subject's differences: all 2^n vectors when that is not more than
    // the count, otherwise the observed signs and then vectors of the permutation test's
    // stream.
    std::vector<double> squares(np + 1, 0.0);
    // Flipping signs leaves the squares as they are, so their sums are needed only once; tOf then
    // sums just the signed differences.
    for (std::size_t k = 0; k <= np; ++k)
      for (const double d : diff[k]) squares[k] += d * d;
    const auto tOf = [&](std::size_t k, const std::vector<double>& e) {
      double sum = 0.0;
      for (std::size_t s = 0; s < n; ++s) sum += e[s] * diff[k][s];
      return TFromSums(sum, squares[k], static_cast<int>(n));
    };
    // The test of n comes first and keeps the shift within 64 bits. For 10 subjects there are 1024
    // vectors: a count of 10000 runs them all, a count of 1000 draws instead.
    out.exact = n < 62 && (std::int64_t{1} << n) <= settings.permutations;
    const std::int64_t total = out.exact ? (std::int64_t{1} << n) : settings.permutations;
    std::vector<double> e(n, 1.0);
    std::uint64_t state = settings.seed;
    std::vector<std::int64_t> atLeast(np + 1, 0);
    for (std::int64_t v = 0; v < total; ++v) {
      if (out.exact) {
        // Bit s of v is subject s's sign: v = 0 is the observed vector, and v = 5 flips subjects 0
        // and 2.
        for (std::size_t s = 0; s < n; ++s) e[s] = (v >> s) & 1 ? -1.0 : 1.0;
      } else if (v > 0) {
        // Vector 0 is skipped above and keeps the observed signs that e starts with; each later
        // one takes the top bit of one output per subject.
        for (std::size_t s = 0; s < n; ++s) e[s] = (SplitMix64(state) >> 63) ? -1.0 : 1.0;
      }
      double largest = 0.0;
      // A vector and its opposite give the same |t|, so an exact p cannot fall below 2 / 2^n:
      // 0.0625 for 5 subjects.
      for (std::size_t k = 0; k < np; ++k) largest = std::max(largest, std::fabs(tOf(k, e)));
      for (std::size_t k = 0; k < np; ++k)
        atLeast[k] += largest >= std::fabs(out.rows[k].t) - 1e-12;
      atLeast[np] += std::fabs(tOf(np, e)) >= std::fabs(out.area.t) - 1e-12;
      if (analysis.progress && (v & 255) == 255 && !analysis.progress(v + 1, total))
        throw TableError("The comparison was cancelled.");
    }
    // No 1 is added, unlike in CompareGroups, because the observed signs are already one of the
    // `total` vectors and reach their own t.
    for (std::size_t k = 0; k < np; ++k)
      out.rows[k].pFwer = static_cast<double>(atLeast[k]) / static_cast<double>(total);
    out.area.pFwer = static_cast<double>(atLeast[np]) / static_cast<double>(total);
    out.permutations = total;
    return out;
  });
}

std::vector<std::string> ComparisonColumns(const ImportSettings& settings) {
  std::vector<std::string> columns;
  if (!settings.groupColumn.empty()) columns.push_back(settings.groupColumn);
  if (!settings.contrastColumn.empty()) columns.push_back(settings.contrastColumn);
  return columns;
}

Outcome<Comparison> CompareAsChosen(const ImportSettings& settings, const TrialImport& table,
                                    const TableImporter& import, const Settings& analysis,
                                    std::uint64_t seed) {
  Outcome<ComparedStudies> studies = StudiesToCompare(settings, table, import);
  if (!studies) return studies.error();
  ComparisonSettings compare = ComparisonSettingsOf(analysis);
  // The caller's seed replaces the one copied from the permutation settings.
  compare.seed = seed;
  // The same subjects on both sides call for the paired test, separate groups for Welch's.
  Outcome<Comparison> result = studies->within
                                   ? CompareLevels(studies->a, studies->b, analysis, compare)
                                   : CompareGroups(studies->a, studies->b, analysis, compare);
  // The comparing functions see only studies, so the column and the names are filled in here, on
  // success.
  if (result) {
    result->column = studies->column;
    result->nameA = studies->nameA;
    result->nameB = studies->nameB;
  }
  return result;
}

}  // namespace quellon
