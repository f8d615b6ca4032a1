#include "quellon/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <thread>

#include "core/analysis_log.h"
#include "core/analysis_result.h"
#include "core/analysis_steps.h"
#include "core/analysis_work.h"
#include "methods/vertical.h"

namespace quellon {

namespace {

// Why settings or a study cannot give a true result: the cause and what helps.
struct Refusal {
  std::string cause;
  std::string help;
};

std::string StudySubjectName(const StudySubject& subject, std::size_t s) {
  const std::string& label = subject.label;
  return "subject " + std::to_string(s + 1) + (label.empty() ? "" : " (" + label + ")");
}

// The result tables hold per subject and point the four values twice (the run's tables and
// the result); a count that would need more than this is refused before anything is
// allocated.
constexpr double MaxTableBytes = 8.0 * 1024 * 1024 * 1024;

// Settings and samples that would make results that are not true (a p from no sign vector,
// a bound from a shift that is not a number) or that no memory can hold are refused before
// anything is computed.
std::optional<Refusal> CheckSettings(std::size_t subjects, const Settings& settings) {
  if (settings.percentiles < 0)
    return Refusal{"a negative number of percentiles", "1 or more percentiles"};
  // A sample of n RTs supports no point below 0.5 / n, and no sample has more than MaxRT.
  if (settings.percentiles > MaxRT) {
    return Refusal{std::to_string(settings.percentiles) +
                       " percentiles are more than any sample can support (a sample holds at "
                       "most " +
                       std::to_string(MaxRT) + " RTs)",
                   "at most as many percentiles as the smallest sample has RTs"};
  }
  const double tableBytes = static_cast<double>(subjects) *
                            (static_cast<double>(settings.percentiles) + 1) * 2 *
                            sizeof(PointValues);
  if (tableBytes > MaxTableBytes) {
    return Refusal{std::to_string(settings.percentiles) + " percentiles of " +
                       std::to_string(subjects) +
                       " subjects would need more memory than the analysis may take",
                   "fewer percentiles or subjects"};
  }
  if (!std::isfinite(settings.soaX) || !std::isfinite(settings.soaY))
    return Refusal{std::string("the SOA of ") + (std::isfinite(settings.soaX) ? "Y" : "X") +
                       " is not a finite number",
                   "SOAs in milliseconds"};
  // A p from no sign vector at all is no p.
  auto noSignVectors = [](const char* test, int permutations) {
    return Refusal{std::string("the ") + test + " test is asked for " +
                       std::to_string(permutations) + " sign vectors",
                   "at least 1 sign vector (10000 is usual)"};
  };
  if (settings.permutation) {
    const PermutationSettings& p = *settings.permutation;
    if (p.permutations < 1) return noSignVectors("permutation", p.permutations);
    if (!std::isfinite(p.low) || !std::isfinite(p.high) || p.low > p.high)
      return Refusal{"the permutation test's range of points is not two ordered numbers",
                     "low <= high, between 0 and 1"};
  }
  if (settings.single && settings.single->resamples < 1)
    return Refusal{"the single-participant test is asked for " +
                       std::to_string(settings.single->resamples) + " resamples",
                   "at least 1 resample (9999 is usual)"};
  if (settings.area && settings.area->permutations < 1)
    return noSignVectors("violation area", settings.area->permutations);
  if (settings.calibrated) {
    const CalibratedSettings& c = *settings.calibrated;
    if (c.resamples < 1)
      return Refusal{
          "the calibrated test is asked for " + std::to_string(c.resamples) + " resampled studies",
          "at least 1 resampled study (10000 is usual)"};
    if (!std::isfinite(c.low) || !std::isfinite(c.high) || c.low > c.high)
      return Refusal{"the calibrated test's range of points is not two ordered numbers",
                     "low <= high, between 0 and 1"};
    // Each resampled study keeps two sums per point, and a subject its resamples.
    const double bytes = 24.0 * c.resamples * std::max(settings.percentiles, 1);
    if (bytes > MaxTableBytes)
      return Refusal{"the calibrated test's " + std::to_string(c.resamples) +
                         " resampled studies of " + std::to_string(settings.percentiles) +
                         " percentiles would need more memory than the analysis may take",
                     "fewer resampled studies or percentiles"};
  }
  if (settings.vertical) {
    const VerticalSettings& v = *settings.vertical;
    if (v.permutations < 1) return noSignVectors("vertical", v.permutations);
    if (!(std::isfinite(v.low) && std::isfinite(v.high) && std::isfinite(v.step) && v.low > 0 &&
          v.low <= v.high && v.high < 1 && v.step > 0))
      return Refusal{
          "the vertical test's points (low, high, step) are not finite, ordered "
          "probabilities with a positive step",
          "0 < low <= high < 1 and step > 0"};
    if (VerticalPoints(v).size() > MaxVerticalPoints)
      return Refusal{
          "the vertical test's points are more than " + std::to_string(MaxVerticalPoints),
          "a larger Step"};
  }
  return std::nullopt;
}

// A subject's samples that no true result can come from.
std::optional<Refusal> CheckSubject(const StudySubject& subject, std::size_t s,
                                    const Settings& settings) {
  static constexpr const char* Conditions[4] = {"X", "Y", "XY", "catch trials"};
  const Sample* samples[4] = {&subject.x, &subject.y, &subject.xy, &subject.catchTrials};
  for (int c = 0; c < 4; ++c) {
    const std::string where = (c < 3 ? "condition " : "the ") + std::string(Conditions[c]) +
                              " of " + StudySubjectName(subject, s);
    if (samples[c]->omissions < 0)
      return Refusal{where + " has a negative number of omissions", "omission counts of 0 or more"};
    if (!settings.allowNegativeRts)
      for (double rt : samples[c]->rts)
        if (rt < 0) return Refusal{where + " has a negative RT", "RTs in milliseconds, 0 or more"};
  }
  return std::nullopt;
}

AnalysisResult Failed(std::string cause, std::string help) {
  AnalysisResult result;
  result.failureCause = std::move(cause);
  result.failureHelp = std::move(help);
  return result;
}

// The analysis of `subjects` subjects, subject s (from 0) given by next(s, failure): a
// pointer valid until the next call, or null with the failure filled.
// `labelled` says whether any subject has a label, when that is known before the first is read:
// the messages then name every subject as the result's labels do. `checked`: every subject's
// samples were checked already (a study's are, all before the first is computed).
template <typename Next>
AnalysisResult AnalyzeSubjects(int subjects, Next next, const Settings& settings,
                               bool labelled = false, bool checked = false) {
  // The working tables: about 2.5 MB, so on the heap, one per call. They are not cleared
  // (every table is written before it is read): a call costs only the pages the analysis
  // touches, and memory that an earlier call freed is not zeroed again, which calloc did and
  // simulation studies paid at every study.
  void* memory = std::malloc(sizeof(AnalysisWork));
  if (memory == nullptr) throw std::bad_alloc();
  struct Destroy {
    void operator()(AnalysisWork* work) const {
      work->~AnalysisWork();
      std::free(work);
    }
  };
  const std::unique_ptr<AnalysisWork, Destroy> work(new (memory) AnalysisWork);
  AnalysisWork& run = *work;
  run.NPctiles = settings.percentiles;
  run.SOAX = settings.soaX;
  run.SOAY = settings.soaY;
  run.GriceWanted = settings.grice;
  run.CapacityWanted = settings.capacity;
  run.CapacityAndDesign = settings.andDesign;
  run.VerticalWanted = settings.vertical.has_value();
  if (settings.vertical) run.Vertical.settings = *settings.vertical;
  run.SingleWanted = settings.single.has_value();
  if (settings.single) run.Single.settings = *settings.single;
  run.AreaWanted = settings.area.has_value();
  if (settings.area) run.Area.settings = *settings.area;
  run.Threads = settings.threads > 0
                    ? settings.threads
                    : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  run.CalibratedWanted = settings.calibrated.has_value();
  if (settings.calibrated) run.Calibrated.settings = *settings.calibrated;
  run.DecimalPoint = settings.decimalSeparator;
  run.NSubjects = subjects;
  AnalysisLog log(settings.progress);
  auto failed = [&](std::string cause, std::string help) {
    AnalysisResult result = Failed(std::move(cause), std::move(help));
    result.messages = std::move(log.messages);
    return result;
  };

  run.SizeResultTables();
  StartSubjects(run);
  // Subject by subject as the source gives them: a subject's messages come before a later
  // subject's failure to be read.
  for (int s = 0; s < subjects; ++s) {
    SourceFailure failure;
    const StudySubject* subject = next(s, failure);
    if (subject == nullptr) {
      log.Report(std::move(failure.message));
      return failed(std::move(failure.cause), std::move(failure.help));
    }
    if (!checked)
      if (const auto refusal = CheckSubject(*subject, static_cast<std::size_t>(s), settings))
        return failed(refusal->cause, refusal->help);
    // The labels are kept from the first subject that has one on (the earlier ones empty).
    if (!labelled && !subject->label.empty()) {
      labelled = true;
      run.SubjectLabels.assign(static_cast<std::size_t>(s), std::string());
    }
    if (labelled) run.SubjectLabels.push_back(subject->label);
    if (!ComputeStudySubject(run, log, *subject, s + 1))
      return failed(run.FailureCause, run.FailureHelp);
  }
  FinishSubjects(run);
  ComputeResults(run, log, settings.permutation ? &*settings.permutation : nullptr);
  AnalysisResult result = ResultOf(run, run.SubjectLabels);
  result.messages = std::move(log.messages);
  result.ok = true;
  return result;
}

AnalysisResult AnalyzeChecked(const Study& study, const Settings& settings) {
  if (study.subjects.empty())
    return Failed("the study has no subjects", "three samples per subject: X, Y and XY");
  if (const auto refusal = CheckSettings(study.subjects.size(), settings))
    return Failed(refusal->cause, refusal->help);
  // Every subject is checked before any is computed.
  for (std::size_t s = 0; s < study.subjects.size(); ++s)
    if (const auto refusal = CheckSubject(study.subjects[s], s, settings))
      return Failed(refusal->cause, refusal->help);
  bool labelled = false;
  for (const StudySubject& subject : study.subjects) labelled |= !subject.label.empty();
  return AnalyzeSubjects(
      static_cast<int>(study.subjects.size()),
      [&study](int s, SourceFailure&) { return &study.subjects[static_cast<std::size_t>(s)]; },
      settings, labelled, /*checked=*/true);
}

AnalysisResult AnalyzeChecked(SubjectSource& source, const Settings& settings) {
  const int subjects = source.SubjectCount();
  if (subjects <= 0)
    return Failed("the study has no subjects", "three samples per subject: X, Y and XY");
  if (const auto refusal = CheckSettings(static_cast<std::size_t>(subjects), settings))
    return Failed(refusal->cause, refusal->help);
  StudySubject subject;
  return AnalyzeSubjects(
      subjects,
      [&](int s, SourceFailure& failure) -> const StudySubject* {
        // Emptied, keeping the samples' room for the next subject.
        subject.label.clear();
        for (Sample* sample : {&subject.x, &subject.y, &subject.xy, &subject.catchTrials}) {
          sample->rts.clear();
          sample->omissions = 0;
        }
        if (std::optional<SourceFailure> failed = source.ReadSubject(s, subject)) {
          failure = std::move(*failed);
          return nullptr;
        }
        return &subject;
      },
      settings);
}

template <typename Input>
AnalysisResult AnalyzeGuarded(Input& input, const Settings& settings) {
  // Nothing escapes: a failure of any kind, memory included, is a result that says so.
  try {
    return AnalyzeChecked(input, settings);
  } catch (const std::bad_alloc&) {
    return Failed("the analysis needs more memory than there is",
                  "fewer subjects, percentiles or points of the vertical test");
  } catch (const std::exception& e) {
    return Failed(std::string("the analysis stopped: ") + e.what(), "other settings");
  } catch (...) {
    return Failed("the analysis stopped", "other settings");
  }
}

}  // namespace

AnalysisResult Analyze(const Study& study, const Settings& settings) {
  return AnalyzeGuarded(study, settings);
}

AnalysisResult Analyze(SubjectSource& source, const Settings& settings) {
  return AnalyzeGuarded(source, settings);
}

const char* Version() {
  return QUELLON_VERSION_STRING;
}

}  // namespace quellon
