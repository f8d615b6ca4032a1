/*
 * Estimates by simulation how often each planned test rejects, for every combination of subject
 * and trial counts. Both PlanStudy overloads check the grid, then hand RunPlan a function that
 * draws one study, either from a pilot's estimated CDFs or from a generator. RunPlan analyzes the
 * drawn studies in parallel blocks, counts rejections once for power and once for size, and picks
 * the smallest adequate designs. Design index d means the same everywhere: subject counts vary
 * slowest, trial counts fastest.
 */
#include "quellon/planner.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/errors.h"
#include "core/many_runs.h"
#include "core/percentiles.h"
#include "core/resampling.h"
#include "core/simulation.h"
#include "methods/permutation.h"
#include "methods/pilot_draws.h"
#include "quellon/limits.h"
#include "quellon/many_studies.h"
#include "quellon/message_text.h"

namespace quellon {

namespace {

// Whether study k of arrays rejects by a test's rule.
bool Rejects(const std::string& test, const ManyArrays& a, std::size_t k) {
  // This test has no single p: one significant point anywhere in the study's row of a.points flags
  // is enough.
  if (test == "uncorrected") {
    for (std::size_t i = 0; i < a.points; ++i)
      if (a.significant[k * a.points + i]) return true;
    return false;
  }
  if (test == "permutation") return a.permutationMinP[k] < 0.05;
  if (test == "calibrated") return a.calibratedMinP[k] < 0.05;
  if (test == "vertical") return a.verticalMinP[k] < 0.05;
  if (test == "area") return a.areaBcP[k] < 0.05;
  if (test == "capacity") return a.capacityP[k] < 0.05;
  return false;
}

// The stream of study k of design `design`: apart from the tests' seeds and the library's
// simulated data.
std::uint64_t PlanDataSeed(std::uint64_t seed, std::uint64_t design, std::uint64_t k) {
  // The design is mixed in before the study index, so study k of a design keeps its data when only
  // the number of studies changes.
  return StudySeed(StudySeed(seed ^ 0x8CB92BA72F3D8DD7ULL, design), k);
}

double UniformDraw(std::uint64_t& state) {
  // The top 53 bits plus one half, over 2^53. The half keeps a zero output from giving u = 0,
  // which PiecewiseCdf::Inverse does not accept.
  return (static_cast<double>(SplitMix64(state) >> 11) + 0.5) / 9007199254740992.0;
}

// A draw recorded as an RT: the nearest whole millisecond, halves up.
double Recorded(double t) {
  // 250.5 becomes 251 and -2.5 becomes -2; std::round would take the latter to -3.
  return std::floor(t + 0.5);
}

// A pilot subject's CDF estimates, to draw from.
struct PilotSubject {
  std::string label;
  // The bound already includes the rounded SOAs, so draws from it need no further shift.
  PiecewiseCdf x, y, xy, bound;
};

void CheckGrid(const PlanSettings& plan, PlanSettings& sorted) {
  sorted = plan;
  // Sorted and without duplicates, so {40, 20, 20} becomes {20, 40} and no design is simulated
  // twice.
  for (std::vector<int>* list : {&sorted.subjects, &sorted.trials}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  if (sorted.subjects.empty() || sorted.trials.empty())
    throw NamedOptionError("A plan needs at least one count of subjects and one of trials.");
  for (const int s : sorted.subjects)
    if (s < 2 || s > MaxSubjects)
      throw NamedOptionError("A planned study has 2 to " + std::to_string(MaxSubjects) +
                             " subjects, not " + std::to_string(s) + ".");
  for (const int t : sorted.trials)
    if (t < 1 || t > MaxPlanTrials)
      throw NamedOptionError("A planned study has 1 to " + std::to_string(MaxPlanTrials) +
                             " trials per condition, not " + std::to_string(t) + ".");
  const std::size_t designs = sorted.subjects.size() * sorted.trials.size();
  if (designs > static_cast<std::size_t>(MaxPlanDesigns))
    throw NamedOptionError("A plan has at most " + std::to_string(MaxPlanDesigns) +
                           " designs (subjects × trials), not " + std::to_string(designs) + ".");
  if (sorted.studies < 1 || sorted.studies > MaxPlanStudiesPerDesign)
    throw NamedOptionError("A plan simulates 1 to " + std::to_string(MaxPlanStudiesPerDesign) +
                           " studies per design, not " + std::to_string(sorted.studies) + ".");
  // Widened before multiplying so the product cannot overflow an int. The 2 stands for the power
  // and size runs: 4 designs of 1000 studies make 8000.
  if (static_cast<long long>(designs) * sorted.studies * 2 > MaxPlanStudies)
    throw NamedOptionError("A plan simulates at most " + std::to_string(MaxPlanStudies) +
                           " studies in all (designs × studies × 2); fewer designs or studies.");
  if (!std::isfinite(sorted.shift))
    throw NamedOptionError("The planned effect must be a finite number of ms.");
  // RunPlan multiplies its block size by this; a count of 0 would give empty blocks and a loop
  // that does not advance.
  sorted.threads = std::max(sorted.threads, 1);
}

// Each test's rows of every design, and the smallest designs reaching .8 and .9. `make`
// draws the study of design d, index k, for its power (size false) or its size.
PlanResult RunPlan(const PlanSettings& plan, const Settings& analysis,
                   const std::function<Study(std::size_t d, std::uint64_t k, bool size)>& make,
                   PlanResult result) {
  result.plan = plan;
  result.analysis = analysis;
  // Only the stored copy drops the callback; the progress object below still takes it from the
  // analysis parameter.
  result.analysis.progress = nullptr;
  result.tests = PlannedTests(analysis);
  Settings settings = analysis;
  settings.allowNegativeRts = true;  // as the program's route analyses
  const std::size_t designs = plan.subjects.size() * plan.trials.size();
  const auto studies = static_cast<std::size_t>(plan.studies);
  ManyProgress many(analysis.progress, designs * studies * 2);
  // Only one block of full results is held at a time; after each block they are reduced to counts.
  // The size scales with the threads to keep them busy.
  const std::size_t block = 256 * static_cast<std::size_t>(plan.threads);
  std::vector<AnalysisResult> results;
  // rows[d][size][test]
  std::vector<std::vector<std::vector<PlanRow>>> rows(designs);
  for (std::size_t d = 0; d < designs && !many.Cancelled(); ++d) {
    // With 3 trial counts, d = 4 is the second subject count and the second trial count. The make
    // functions must decode d in the same way.
    const int subjects = plan.subjects[d / plan.trials.size()];
    const int trials = plan.trials[d % plan.trials.size()];
    rows[d].resize(2);
    for (int size = 0; size < 2; ++size) {
      for (const std::string& test : result.tests)
        rows[d][size].push_back({test, subjects, trials, size == 1, 0, 0, 0, 0.0, 0.0});
      for (std::size_t first = 0; first < studies && !many.Cancelled(); first += block) {
        const std::size_t count = std::min(block, studies - first);
        results.assign(count, AnalysisResult{});
        // Each call writes only its own slot of results, and make is called from several threads
        // at once, so it must not change shared state. Data depend on d and k alone, not on the
        // thread count.
        ForEachStudy(count, plan.threads, [&](std::size_t j) {
          const std::uint64_t k = first + j;
          results[j] = StudyResult(
              [&] {
                return Analyze(make(d, k, size == 1),
                               SettingsOfStudy(settings, d * studies + k, many));
              },
              many);
        });
        ManyArrays a;
        AppendMany(a, results, settings);
        for (std::size_t k = 0; k < a.studies; ++k) {
          for (PlanRow& row : rows[d][size]) {
            ++row.studies;
            // A failed study is counted in studies as well, so it lowers the rejection rate just
            // as a study without rejection does.
            if (!a.ok[k])
              ++row.failed;
            else if (Rejects(row.test, a, k))
              ++row.rejections;
          }
        }
      }
    }
  }
  result.cancelled = many.Cancelled();
  for (std::size_t t = 0; t < result.tests.size(); ++t)
    for (std::size_t d = 0; d < designs; ++d)
      for (int size = 0; size < 2 && !rows[d].empty(); ++size) {
        PlanRow row = rows[d][size][t];
        // A cancelled plan can leave rows without any study; they keep a power of 0 instead of
        // dividing by zero.
        if (row.studies > 0) {
          row.power = static_cast<double>(row.rejections) / static_cast<double>(row.studies);
          // Binomial standard error: 80 rejections in 100 studies give power .8 and se = sqrt(.8 *
          // .2 / 100) = .04.
          row.se = std::sqrt(row.power * (1 - row.power) / static_cast<double>(row.studies));
        }
        result.rows.push_back(row);
      }
  for (const std::string& test : result.tests)
    for (const double target : {0.8, 0.9}) {
      PlanDesign best{test, target};
      for (const PlanRow& row : result.rows) {
        // Size rows are passed over, since their rejections are false alarms. If no design reaches
        // the target, best keeps found false.
        if (row.test != test || row.size || row.power < target) continue;
        const long long all = static_cast<long long>(row.subjects) * row.trials;
        const long long bestAll = static_cast<long long>(best.subjects) * best.trials;
        // Smallest means fewest subjects times trials, with ties going to fewer subjects: 20 × 40
        // and 40 × 20 both make 800, and 20 × 40 wins.
        if (!best.found || all < bestAll || (all == bestAll && row.subjects < best.subjects))
          best = {test, target, true, row.subjects, row.trials, row.power, row.se};
      }
      result.smallest.push_back(best);
    }
  return result;
}

}  // namespace

std::vector<std::string> PlannedTests(const Settings& analysis) {
  // These names are the keys that Rejects compares. A name added here without a branch there would
  // never count a rejection.
  std::vector<std::string> tests = {"uncorrected"};
  if (analysis.permutation) tests.push_back("permutation");
  if (analysis.calibrated) tests.push_back("calibrated");
  if (analysis.vertical) tests.push_back("vertical");
  if (analysis.area) tests.push_back("area");
  if (analysis.capacity) tests.push_back("capacity");
  return tests;
}

// The pointer refers into rows and holds only while that vector is unchanged. It is null for a
// test or design outside the plan, or one that cancellation left out.
const PlanRow* PlanResult::Row(const std::string& test, int subjects, int trials, bool size) const {
  for (const PlanRow& row : rows)
    if (row.test == test && row.subjects == subjects && row.trials == trials && row.size == size)
      return &row;
  return nullptr;
}

Outcome<PlanResult> PlanStudy(const Study& pilot, const PlanSettings& plan,
                              const Settings& analysis) {
  return Caught([&] {
    PlanSettings sorted;
    CheckGrid(plan, sorted);
    if (pilot.subjects.empty()) throw TableError("The pilot has no subjects.");
    static constexpr const char* Names[3] = {"X", "Y", "XY"};
    std::vector<PilotSubject> subjects;
    PlanResult result;
    result.pilotSubjects = static_cast<int>(pilot.subjects.size());
    long long all = 0;
    result.pilotTrialsMin = MaxRT;
    for (std::size_t s = 0; s < pilot.subjects.size(); ++s) {
      const StudySubject& subject = pilot.subjects[s];
      const Sample* samples[3] = {&subject.x, &subject.y, &subject.xy};
      for (int c = 0; c < 3; ++c) {
        const std::vector<double>& rts = samples[c]->rts;
        const std::string who = "Pilot subject " + std::to_string(s + 1) +
                                (subject.label.empty() ? "" : " (" + Quoted(subject.label) + ")");
        // Checked before the CDFs are built, because OfSample requires a non-empty sample.
        if (rts.empty()) throw TableError(who + " has no trials in condition " + Names[c] + ".");
        // There is no lower limit, so negative RTs pass; the upper limit is exclusive.
        for (const double rt : rts)
          if (!std::isfinite(rt) || !(rt < MaxRT))
            throw TableError(who + " has an RT in condition " + Names[c] +
                             " that is not a number below " + std::to_string(MaxRT) + " ms.");
        const int n = static_cast<int>(rts.size());
        result.pilotTrialsMin = std::min(result.pilotTrialsMin, n);
        result.pilotTrialsMax = std::max(result.pilotTrialsMax, n);
        all += n;
      }
      PilotSubject p;
      p.label = subject.label;
      p.x = PiecewiseCdf::OfSample(subject.x.rts);
      p.y = PiecewiseCdf::OfSample(subject.y.rts);
      p.xy = PiecewiseCdf::OfSample(subject.xy.rts);
      p.bound = PiecewiseCdf::Sum(p.x, RoundShift(analysis.soaX), p.y, RoundShift(analysis.soaY));
      subjects.push_back(std::move(p));
    }
    result.pilotTrialsMean = static_cast<double>(all) / (3.0 * result.pilotSubjects);
    const std::uint64_t count = subjects.size();
    auto make = [&](std::size_t d, std::uint64_t k, bool size) {
      const int n = sorted.subjects[d / sorted.trials.size()];
      const int trials = sorted.trials[d % sorted.trials.size()];
      // The size flag is not part of the seed, so the power and size versions of a study draw the
      // same pilot subjects and the same uniforms and differ only in how XY is formed.
      std::uint64_t state = PlanDataSeed(sorted.seed, d, k);
      Study study;
      study.subjects.resize(static_cast<std::size_t>(n));
      for (StudySubject& subject : study.subjects) {
        // Drawn with replacement: a pilot subject may occur several times in one study, which lets
        // a planned study have more subjects than the pilot.
        const PilotSubject& p = subjects[Below(state, count)];
        subject.label = p.label;
        for (int j = 0; j < trials; ++j)
          subject.x.rts.push_back(Recorded(p.x.Inverse(UniformDraw(state))));
        for (int j = 0; j < trials; ++j)
          subject.y.rts.push_back(Recorded(p.y.Inverse(UniformDraw(state))));
        // Three cases: a size study draws XY from the bound unshifted, the pilot effect draws from
        // the subject's own XY estimate, and otherwise XY comes from the bound made faster by
        // shift. With shift 10, a bound draw of 300.2 is recorded as 290.
        const bool own = !size && sorted.effect == PlanEffect::Pilot;
        const double shift = size || sorted.effect == PlanEffect::Pilot ? 0.0 : sorted.shift;
        for (int j = 0; j < trials; ++j) {
          const double u = UniformDraw(state);
          subject.xy.rts.push_back(Recorded(own ? p.xy.Inverse(u) : p.bound.Inverse(u) - shift));
        }
      }
      return study;
    };
    return RunPlan(sorted, analysis, make, std::move(result));
  });
}

Outcome<PlanResult> PlanStudy(const SimulationSettings& generator, const PlanSettings& plan,
                              const Settings& analysis) {
  if (std::optional<Error> refusal = SimulationRefusal(generator)) return *refusal;
  return Caught([&] {
    PlanSettings sorted;
    CheckGrid(plan, sorted);
    PlanResult result;
    result.fromGenerator = true;
    result.generator = generator;
    // The simulators of each design, for its power and for its size (made once, shared by
    // the threads).
    std::vector<std::unique_ptr<StudySimulator>> simulators;
    const std::size_t designs = sorted.subjects.size() * sorted.trials.size();
    for (std::size_t d = 0; d < designs; ++d)
      for (int size = 0; size < 2; ++size) {
        // The generator's own counts are replaced by the design's; its other settings carry over.
        SimulationSettings s = generator;
        s.subjects = sorted.subjects[d / sorted.trials.size()];
        s.trials = sorted.trials[d % sorted.trials.size()];
        // For size the simulated data sit on the race-model bound with no shift, whatever model
        // the generator names.
        if (size == 1) {
          s.model = RaceModel::Bound;
          s.shift = 0;
        }
        simulators.push_back(std::make_unique<StudySimulator>(s));
      }
    auto make = [&](std::size_t d, std::uint64_t k, bool size) {
      // Simulators were pushed power first, then size, for each design: d = 3 has them at 6 and 7.
      return simulators[2 * d + (size ? 1 : 0)]->Simulate(
          DataSeed(sorted.seed, d * static_cast<std::uint64_t>(sorted.studies) + k));
    };
    return RunPlan(sorted, analysis, make, std::move(result));
  });
}

}  // namespace quellon
