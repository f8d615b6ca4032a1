// The R package's entry points: the library's trial-table import and analysis behind R
// lists and vectors. Failures come back as R errors (Rcpp::stop); nothing here ends the
// process or prints.
#include <Rcpp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "quellon/analysis.h"
#include "quellon/many_studies.h"
#include "quellon/message_text.h"
#include "quellon/named_options.h"
#include "quellon/report.h"
#include "quellon/simulation.h"
#include "quellon/trial_columns.h"
#include "quellon/trial_table.h"

using namespace quellon;

namespace {

// What the library refused, in its words: an R error with that message.
class Refusal : public std::runtime_error, public UserFacing {
 public:
  using std::runtime_error::runtime_error;
};

// The value of a library call; its error as a Refusal (on the work's thread, where
// Rcpp::stop must not be called).
template <typename T>
T Take(Outcome<T> outcome) {
  if (!outcome) throw Refusal(outcome.error().message);
  return std::move(outcome).value();
}

// The value of a call on R's own thread, or an R error with the library's message.
template <typename T>
T TakeOrStop(Outcome<T> outcome) {
  if (!outcome) Rcpp::stop(outcome.error().message);
  return std::move(outcome).value();
}

// The arguments as the library reads them: character, numeric, integer or logical vectors,
// and named character vectors of filters (column = value).
class ListOptions : public NamedOptions {
 public:
  explicit ListOptions(const Rcpp::List& values) : values_(values) {}
  bool Has(const char* name) const override {
    return values_.containsElementNamed(name) && !Rf_isNull(values_[name]);
  }
  std::vector<std::string> Texts(const char* name) const override {
    return Rcpp::as<std::vector<std::string>>(values_[name]);
  }
  std::vector<double> Numbers(const char* name) const override {
    return Rcpp::as<std::vector<double>>(values_[name]);
  }
  std::vector<std::pair<std::string, std::string>> Pairs(const char* name) const override {
    const Rcpp::CharacterVector values = values_[name];
    const Rcpp::CharacterVector names = values.names();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (R_xlen_t k = 0; k < values.size(); ++k)
      pairs.emplace_back(std::string(names[k]), std::string(values[k]));
    return pairs;
  }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    if (Rf_isNull(values_.names())) return names;
    const Rcpp::CharacterVector given = values_.names();
    for (R_xlen_t k = 0; k < given.size(); ++k)
      if (!Rf_isNull(values_[k])) names.emplace_back(given[k]);
    return names;
  }

 private:
  const Rcpp::List& values_;
};

ImportSettings ImportFrom(const Rcpp::List& options) {
  return TakeOrStop(ImportSettingsFrom(ListOptions(options)));
}

Settings SettingsOf(const Rcpp::List& options) {
  return TakeOrStop(SettingsFrom(ListOptions(options)));
}

TrialColumns ColumnsFrom(const Rcpp::List& data) {
  TrialColumns c;
  c.subject = Rcpp::as<std::vector<std::string>>(data["subject"]);
  c.condition = Rcpp::as<std::vector<std::string>>(data["condition"]);
  c.rt = Rcpp::as<std::vector<double>>(data["rt"]);
  return c;
}

template <typename Bools>
Rcpp::LogicalVector Logical(const Bools& flags) {
  Rcpp::LogicalVector v(flags.size());
  for (std::size_t k = 0; k < flags.size(); ++k) v[k] = flags[k] ? TRUE : FALSE;
  return v;
}

// A [row][column] table as a matrix.
Rcpp::NumericMatrix Matrix(const std::vector<std::vector<double>>& rows, std::size_t columns) {
  Rcpp::NumericMatrix m(rows.size(), columns);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < columns && c < rows[r].size(); ++c) m(r, c) = rows[r][c];
  return m;
}

// Flat [study][point] values as a studies x points matrix.
Rcpp::NumericMatrix Flat(const std::vector<double>& values, std::size_t rows, std::size_t columns) {
  Rcpp::NumericMatrix m(rows, columns);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c) m(r, c) = values[r * columns + c];
  return m;
}

Rcpp::LogicalMatrix FlatFlags(const std::vector<unsigned char>& values, std::size_t rows,
                              std::size_t columns) {
  Rcpp::LogicalMatrix m(rows, columns);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c) m(r, c) = values[r * columns + c] ? TRUE : FALSE;
  return m;
}

Rcpp::List Notices(const TrialImport& table, const ImportSettings& settings, bool unitGiven) {
  std::vector<std::string> notices;
  for (const ImportNotice& n : ImportNotices(table, settings, "data", unitGiven, "."))
    notices.push_back(n.text);
  return Rcpp::List::create(Rcpp::Named("notices") = notices,
                            Rcpp::Named("summary") = ImportSummaryCsv(table));
}

Rcpp::List ResultList(const AnalysisResult& r) {
  std::vector<std::string> messages;
  for (const Message& m : r.messages) messages.push_back(m.text);
  std::vector<std::vector<double>> means, subjects;
  for (const PointValues& row : r.means) means.push_back({row.x, row.y, row.xy, row.bound});
  // Subjects' values: one row per subject and point, the subject's points together.
  for (const auto& subject : r.subjects)
    for (const PointValues& row : subject) subjects.push_back({row.x, row.y, row.xy, row.bound});
  Rcpp::List out = Rcpp::List::create(
      Rcpp::Named("report") = ReportText(r), Rcpp::Named("messages") = messages,
      Rcpp::Named("labels") = r.labels, Rcpp::Named("pcts") = r.pcts,
      Rcpp::Named("means") = Matrix(means, 4), Rcpp::Named("subjects") = Matrix(subjects, 4),
      Rcpp::Named("t") = r.tValues, Rcpp::Named("p") = r.pValues,
      Rcpp::Named("significant") = Logical(r.significant),
      Rcpp::Named("violations") = r.violations);
  if (r.permutation.ran)
    out["permutation"] = Rcpp::List::create(
        Rcpp::Named("tested") = Logical(r.permutation.tested), Rcpp::Named("t") = r.permutation.t,
        Rcpp::Named("p") = r.permutation.p, Rcpp::Named("overall_p") = r.permutation.overallP,
        Rcpp::Named("sign_vectors") = static_cast<double>(r.permutation.signVectors),
        Rcpp::Named("exact") = r.permutation.exact);
  if (r.grice.ran)
    out["grice"] =
        Rcpp::List::create(Rcpp::Named("bound") = r.grice.mean, Rcpp::Named("xy") = r.grice.xy,
                           Rcpp::Named("t") = r.grice.t, Rcpp::Named("p") = r.grice.p,
                           Rcpp::Named("significant") = Logical(r.grice.significant));
  if (r.capacity.ran) {
    std::vector<double> z, p, curveSubject, curveT, curveC;
    for (std::size_t s = 0; s < r.capacity.subjects.size(); ++s) {
      z.push_back(r.capacity.subjects[s].test.z);
      p.push_back(r.capacity.subjects[s].test.p);
      for (const CapacityPoint& point : r.capacity.subjects[s].curve) {
        curveSubject.push_back(static_cast<double>(s + 1));
        curveT.push_back(point.t);
        curveC.push_back(point.c);
      }
    }
    out["capacity"] = Rcpp::List::create(
        Rcpp::Named("z") = z, Rcpp::Named("p") = p, Rcpp::Named("group_z") = r.capacity.group.z,
        Rcpp::Named("group_p") = r.capacity.group.p,
        Rcpp::Named("design") = r.capacity.andDesign ? "and" : "or",
        Rcpp::Named("curve_subject") = curveSubject, Rcpp::Named("curve_t") = curveT,
        Rcpp::Named("curve_c") = curveC);
  }
  if (r.vertical.ran)
    out["vertical"] = Rcpp::List::create(
        Rcpp::Named("probability") = r.vertical.p, Rcpp::Named("mean_time") = r.vertical.meanTime,
        Rcpp::Named("mean_d") = r.vertical.meanD, Rcpp::Named("t") = r.vertical.t,
        Rcpp::Named("p_fwer") = r.vertical.pFwer, Rcpp::Named("overall_p") = r.vertical.overallP,
        Rcpp::Named("times") = Matrix(r.vertical.times, r.vertical.p.size()),
        Rcpp::Named("d") = Matrix(r.vertical.d, r.vertical.p.size()));
  if (r.calibrated.ran)
    out["calibrated"] = Rcpp::List::create(
        Rcpp::Named("tested") = Logical(r.calibrated.tested),
        Rcpp::Named("bound") = r.calibrated.bound, Rcpp::Named("bias") = r.calibrated.bias,
        Rcpp::Named("t") = r.calibrated.t, Rcpp::Named("p") = r.calibrated.p,
        Rcpp::Named("overall_p") = r.calibrated.overallP,
        Rcpp::Named("resamples") = static_cast<double>(r.calibrated.settings.resamples),
        Rcpp::Named("subjects") = Matrix(r.calibrated.subjects, r.pcts.size()));
  return out;
}

Rcpp::List Arrays(const ManyArrays& a) {
  const std::size_t n = a.studies, p = a.points, v = a.verticalPoints;
  Rcpp::List out = Rcpp::List::create(
      Rcpp::Named("ok") = Logical(a.ok), Rcpp::Named("failure") = a.failure,
      Rcpp::Named("xy") = Flat(a.xy, n, p), Rcpp::Named("bound") = Flat(a.bound, n, p),
      Rcpp::Named("t") = Flat(a.t, n, p), Rcpp::Named("p") = Flat(a.p, n, p),
      Rcpp::Named("significant") = FlatFlags(a.significant, n, p),
      Rcpp::Named("permutation_p") = Flat(a.permutationP, n, p),
      Rcpp::Named("permutation_min_p") = a.permutationMinP,
      Rcpp::Named("grice_t") = Flat(a.griceT, n, p), Rcpp::Named("grice_p") = Flat(a.griceP, n, p),
      Rcpp::Named("grice_significant") = FlatFlags(a.griceSignificant, n, p),
      Rcpp::Named("capacity_z") = a.capacityZ, Rcpp::Named("capacity_p") = a.capacityP,
      Rcpp::Named("vertical_t") = Flat(a.verticalT, n, v),
      Rcpp::Named("vertical_p") = Flat(a.verticalP, n, v),
      Rcpp::Named("vertical_min_p") = a.verticalMinP);
  // Rcpp's create takes at most 20 entries.
  out["calibrated_t"] = Flat(a.calibratedT, n, p);
  out["calibrated_p"] = Flat(a.calibratedP, n, p);
  out["calibrated_min_p"] = a.calibratedMinP;
  return out;
}

void CheckInterrupt(void*) {
  R_CheckUserInterrupt();
}

// Runs `work`, which must not touch R, on a thread of its own while this thread (R's) looks
// for an interrupt every 50 ms (R_ToplevelExec catches it, so no C++ frame is jumped over):
// an interrupt sets `stop`, which the work's progress callback reads, so the library stops
// within a step; once the work has returned, the interrupt goes on to R and nothing the work
// made is kept. The library's exceptions become R errors with the program's message.
template <typename Work>
auto Interruptible(std::atomic<bool>& stop, Work&& work) {
  auto done = std::async(std::launch::async, std::forward<Work>(work));
  bool interrupted = false;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (R_ToplevelExec(CheckInterrupt, nullptr) == FALSE) {
      stop = true;
      interrupted = true;
      break;
    }
  }
  done.wait();
  if (interrupted) throw Rcpp::internal::InterruptedException();
  std::string message;
  try {
    return done.get();
  } catch (const std::exception& e) {
    message = MessageFor(e, {});
  }
  Rcpp::stop(message);
}

std::function<bool(long long, long long)> UntilStopped(std::atomic<bool>& stop) {
  return [&stop](long long, long long) { return !stop; };
}

// A count from R (a double): a whole number in its range, or an R error naming it.
std::uint64_t Count(double value, const char* name, double lowest, double highest) {
  return TakeOrStop(WholeArgument(name, value, lowest, highest));
}

}  // namespace

// [[Rcpp::export(.race_test)]]
Rcpp::List RaceTestR(Rcpp::List data, Rcpp::List options) {
  const ImportSettings import = ImportFrom(options);
  Settings settings = SettingsOf(options);
  const TrialColumns columns = ColumnsFrom(data);
  std::atomic<bool> stop{false};
  settings.progress = UntilStopped(stop);
  TrialImport table;
  const AnalysisResult result = Interruptible(stop, [&] {
    table = Take(ImportTrialColumns(columns, import, "data"));
    return Analyze(table.ToStudy(), settings);
  });
  if (!result.ok) {
    // As the program says it: "The analysis failed: <cause>; <what helps>."
    std::string text = "The analysis failed";
    if (!result.failureCause.empty()) text += ": " + result.failureCause;
    if (!result.failureHelp.empty()) text += "; " + result.failureHelp;
    Rcpp::stop(text + ".");
  }
  Rcpp::List out = ResultList(result);
  out["import"] = Notices(table, import, true);
  return out;
}

// [[Rcpp::export(.race_test_many)]]
Rcpp::List RaceTestManyR(Rcpp::List studies, Rcpp::List options, double threads,
                         double firstIndex) {
  const ImportSettings import = ImportFrom(options);
  Settings settings = SettingsOf(options);
  const auto workers = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  const std::uint64_t first = Count(firstIndex, "first_index", 0, MaxExactWhole);
  std::vector<TrialColumns> columns;
  for (R_xlen_t k = 0; k < studies.size(); ++k) columns.push_back(ColumnsFrom(studies[k]));
  std::atomic<bool> stop{false};
  settings.progress = UntilStopped(stop);
  const ManyArrays arrays = Interruptible(stop, [&] {
    std::vector<Study> built;
    for (std::size_t k = 0; k < columns.size() && !stop; ++k) {
      const Outcome<TrialImport> table = ImportTrialColumns(columns[k], import, "data");
      if (!table) throw Refusal("Study " + std::to_string(k + 1) + ": " + table.error().message);
      built.push_back(table->ToStudy());
    }
    ManyArrays many;
    AppendMany(many, AnalyzeMany(built, settings, workers, first), settings);
    return many;
  });
  return Arrays(arrays);
}

// [[Rcpp::export(.simulate_many)]]
Rcpp::List SimulateManyR(Rcpp::List generator, double studies, double seed, Rcpp::List options,
                         double threads, double firstIndex) {
  const SimulationSettings sim = TakeOrStop(SimulationFrom(ListOptions(generator)));
  Settings settings = SettingsOf(options);
  const std::uint64_t count = Count(studies, "n", 0, MaxStudiesPerCall);
  const std::uint64_t from = Count(seed, "seed", 0, MaxExactWhole);
  const auto workers = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  const std::uint64_t first = Count(firstIndex, "first_index", 0, MaxExactWhole);
  std::atomic<bool> stop{false};
  settings.progress = UntilStopped(stop);
  const ManyArrays arrays = Interruptible(
      stop, [&] { return Take(AnalyzeSimulated(sim, count, from, settings, workers, first)); });
  return Arrays(arrays);
}

// [[Rcpp::export(.read_trial_table)]]
Rcpp::List ReadTrialTableR(std::string path, Rcpp::List options) {
  const ImportSettings import = ImportFrom(options);
  std::atomic<bool> stop{false};
  const TrialImport table =
      Interruptible(stop, [&] { return Take(ImportTrialTableAt(path, import, Regional{})); });
  // One row per kept trial and per omission, the conditions named X, Y, XY and catch; R's
  // missing value for an omission.
  TrialColumns kept = KeptTrialColumns(table);
  for (double& rt : kept.rt)
    if (std::isnan(rt)) rt = NA_REAL;
  return Rcpp::List::create(
      Rcpp::Named("subject") = kept.subject, Rcpp::Named("condition") = kept.condition,
      Rcpp::Named("rt") = kept.rt, Rcpp::Named("soas") = table.soas,
      Rcpp::Named("import") = Notices(table, import, ListOptions(options).Has("rt_unit")));
}
