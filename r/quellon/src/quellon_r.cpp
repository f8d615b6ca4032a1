// The R package's entry points: the library's trial-table import and analysis behind R
// lists and vectors. Failures come back as R errors (Rcpp::stop); nothing here ends the
// process or prints.
#include <Rcpp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quellon/analysis.h"
#include "quellon/comparison.h"
#include "quellon/comparison_report.h"
#include "quellon/html_report.h"
#include "quellon/many_studies.h"
#include "quellon/message_text.h"
#include "quellon/named_options.h"
#include "quellon/number_chars.h"
#include "quellon/options.h"
#include "quellon/plan_report.h"
#include "quellon/planner.h"
#include "quellon/report.h"
#include "quellon/result_tables.h"
#include "quellon/simulation.h"
#include "quellon/table_text.h"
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

ResolvedSettings Resolve(const Rcpp::List& options) {
  return TakeOrStop(ResolveNamedOptions(ListOptions(options)));
}

// A cell's text as the program reads it from a file: whole numbers without decimals.
std::string NumberText(double value) {
  if (std::isnan(value)) return {};
  if (value == std::floor(value) && std::abs(value) < 9.2e18) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
  }
  return ShortestDouble(value);
}

// A data frame's column by name; one the data lack or hold twice is refused.
SEXP ColumnOf(const Rcpp::List& data, const std::string& name) {
  const Rcpp::CharacterVector names =
      Rf_isNull(data.names()) ? Rcpp::CharacterVector() : Rcpp::CharacterVector(data.names());
  int found = -1, count = 0;
  for (R_xlen_t k = 0; k < names.size(); ++k)
    if (std::string(names[k]) == name) {
      found = static_cast<int>(k);
      ++count;
    }
  if (count > 1)
    throw Refusal("Column " + Quoted(name) +
                  " appears more than once in the data, so its name does not say which one is "
                  "meant.");
  if (found < 0) {
    std::string known;
    for (R_xlen_t k = 0; k < names.size(); ++k)
      known += (known.empty() ? "" : ", ") + std::string(names[k]);
    throw Refusal("The data have no column " + Quoted(name) + ". Its columns: " + known + ".");
  }
  return data[found];
}

// A column's cells as texts, each distinct one converted once: a factor by its levels and
// codes, texts by R's cached strings, numbers by their values; NA as empty.
TextColumn TextsOf(SEXP column) {
  const R_xlen_t n = Rf_xlength(column);
  if (Rf_isFactor(column)) {
    const SEXP levels = Rf_getAttrib(column, R_LevelsSymbol);
    std::vector<std::string> names;
    for (R_xlen_t k = 0; k < Rf_xlength(levels); ++k)
      names.emplace_back(CHAR(STRING_ELT(levels, k)));
    const int* codes = INTEGER(column);
    std::vector<std::int32_t> own(static_cast<std::size_t>(n));
    // R's codes count from 1; one beyond the levels makes the column invalid (refused).
    for (R_xlen_t k = 0; k < n; ++k)
      own[k] = codes[k] == NA_INTEGER ? TextColumn::Empty
               : codes[k] < 1         ? TextColumn::Empty - 1
                                      : codes[k] - 1;
    return TextColumn(std::move(names), std::move(own));
  }
  TextColumnCoder coder;
  coder.Reserve(static_cast<std::size_t>(n));
  switch (TYPEOF(column)) {
    case STRSXP:
      for (R_xlen_t k = 0; k < n; ++k) {
        // R keeps one CHARSXP per distinct string (and encoding): its address is its key.
        const SEXP cell = STRING_ELT(column, k);
        char key[sizeof cell];
        std::memcpy(key, &cell, sizeof cell);
        coder.Add(std::string_view(key, sizeof key),
                  [&] { return cell == NA_STRING ? std::string() : std::string(CHAR(cell)); });
      }
      break;
    case INTSXP:
      for (R_xlen_t k = 0; k < n; ++k) {
        const int value = INTEGER(column)[k];
        coder.AddNumber(value, [&](double) {
          return value == NA_INTEGER ? std::string() : std::to_string(value);
        });
      }
      break;
    case LGLSXP:
      for (R_xlen_t k = 0; k < n; ++k) {
        const int value = LOGICAL(column)[k];
        coder.AddNumber(value, [&](double) {
          return value == NA_LOGICAL ? std::string() : value ? "TRUE" : "FALSE";
        });
      }
      break;
    case REALSXP:
      for (R_xlen_t k = 0; k < n; ++k) coder.AddNumber(REAL(column)[k], NumberText);
      break;
    default:
      throw Refusal("A column of the data holds neither numbers nor texts.");
  }
  return coder.Column();
}

// A column's cells as numbers: numeric vectors as they are, texts read as numbers (a text
// that is none refused with its row), NA as an omission.
std::vector<double> NumbersOf(SEXP column, const std::string& name) {
  const R_xlen_t n = Rf_xlength(column);
  std::vector<double> out(static_cast<std::size_t>(n), std::nan(""));
  if (TYPEOF(column) == REALSXP && !Rf_isFactor(column)) {
    for (R_xlen_t k = 0; k < n; ++k)
      out[k] = ISNA(REAL(column)[k]) ? std::nan("") : REAL(column)[k];
    return out;
  }
  if ((TYPEOF(column) == INTSXP || TYPEOF(column) == LGLSXP) && !Rf_isFactor(column)) {
    const int* values = TYPEOF(column) == INTSXP ? INTEGER(column) : LOGICAL(column);
    for (R_xlen_t k = 0; k < n; ++k)
      if (values[k] != NA_INTEGER) out[k] = values[k];
    return out;
  }
  const TextColumn texts = TextsOf(column);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string_view cell = TrimCell(texts[k]);
    if (cell.empty() || cell == "NA" || cell == "NaN") continue;
    double value = 0;
    if (quellon::ParseDouble(cell, value) != quellon::ParseStatus::Ok)
      throw Refusal("Row " + std::to_string(k + 1) + ", column " + Quoted(name) + ": " +
                    Quoted(std::string(texts[k])) + " is not a number.");
    out[k] = value;
  }
  return out;
}

// The columns the import needs: subject, condition and RT, the filters' columns, and
// `extra` (a comparison's group or contrast column).
TrialColumns ColumnsFrom(const Rcpp::List& data, const ImportSettings& import,
                         const std::vector<std::string>& extra = {}) {
  TrialColumns c;
  c.subject = TextsOf(ColumnOf(data, import.subjectColumn));
  c.condition = TextsOf(ColumnOf(data, import.conditionColumn));
  c.rt = NumbersOf(ColumnOf(data, import.rtColumn), import.rtColumn);
  std::vector<std::string> names = extra;
  for (const std::vector<RowFilter>* filters : {&import.keep, &import.drop})
    for (const RowFilter& f : *filters) names.push_back(f.column);
  for (const std::string& name : names) {
    bool already =
        name == import.subjectColumn || name == import.conditionColumn || name == import.rtColumn;
    for (const auto& [other, cells] : c.other) already = already || other == name;
    if (!already) c.other.emplace_back(name, TextsOf(ColumnOf(data, name)));
  }
  return c;
}

template <typename Bools>
Rcpp::LogicalVector Logical(const Bools& flags) {
  Rcpp::LogicalVector v(flags.size());
  for (std::size_t k = 0; k < flags.size(); ++k) v[k] = flags[k] ? TRUE : FALSE;
  return v;
}

// Flat [study][point] values as a studies x points matrix.
Rcpp::NumericMatrix Flat(const std::vector<double>& values, std::size_t rows, std::size_t columns) {
  // The source runs row by row while R stores matrices column by column, so values are placed one
  // at a time. With 3 columns, row 1 and column 2 (from 0) read values[5]. `values` must hold at
  // least rows * columns entries.
  Rcpp::NumericMatrix m(rows, columns);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c) m(r, c) = values[r * columns + c];
  return m;
}

// Same layout and size rule as Flat; any nonzero byte becomes TRUE.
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

// A table of the result as a data frame, its single numbers and texts as attributes.
Rcpp::DataFrame Frame(const ResultTable& t) {
  Rcpp::List columns(t.columns.size());
  Rcpp::CharacterVector names(t.columns.size());
  for (std::size_t k = 0; k < t.columns.size(); ++k) {
    const ResultColumn& c = t.columns[k];
    names[k] = c.name;
    switch (c.kind) {
      case ResultColumn::Kind::Number:
        columns[k] = Rcpp::NumericVector(c.numbers.begin(), c.numbers.end());
        break;
      case ResultColumn::Kind::Integer: {
        Rcpp::IntegerVector v(c.numbers.size());
        for (std::size_t i = 0; i < c.numbers.size(); ++i) v[i] = static_cast<int>(c.numbers[i]);
        columns[k] = v;
        break;
      }
      case ResultColumn::Kind::Logical: {
        Rcpp::LogicalVector v(c.numbers.size());
        for (std::size_t i = 0; i < c.numbers.size(); ++i) v[i] = c.numbers[i] != 0;
        columns[k] = v;
        break;
      }
      case ResultColumn::Kind::Text:
        columns[k] = Rcpp::CharacterVector(c.texts.begin(), c.texts.end());
        break;
    }
  }
  columns.attr("names") = names;
  // Made a data frame as it stands (R's as.data.frame would deparse and check each column,
  // a good part of a call's time): compact row names 1..n.
  const std::size_t rows = t.columns.empty() ? 0 : t.columns.front().Rows();
  columns.attr("row.names") = Rcpp::IntegerVector::create(NA_INTEGER, -static_cast<int>(rows));
  columns.attr("class") = "data.frame";
  Rcpp::DataFrame frame(columns);
  for (const auto& [name, value] : t.numbers) frame.attr(name) = value;
  for (const auto& [name, value] : t.texts) frame.attr(name) = value;
  return frame;
}

Rcpp::List ResultList(const AnalysisResult& r) {
  std::vector<std::string> messages;
  for (const Message& m : r.messages) messages.push_back(m.text);
  Rcpp::List tables;
  for (const ResultTable& t : ResultTables(r)) tables[t.name] = Frame(t);
  return Rcpp::List::create(Rcpp::Named("report") = ReportText(r),
                            Rcpp::Named("messages") = messages, Rcpp::Named("tables") = tables);
}

Rcpp::List Arrays(const ManyArrays& a) {
  Rcpp::List out;
  for (const ManyColumn& c : ManyColumns(a)) {
    if (c.texts)
      out[c.name] = *c.texts;
    else if (c.perStudy == 1 && c.numbers)
      out[c.name] = *c.numbers;
    else if (c.perStudy == 1)
      out[c.name] = Logical(*c.flags);
    else if (c.numbers)
      out[c.name] = Flat(*c.numbers, a.studies, c.perStudy);
    else
      out[c.name] = FlatFlags(*c.flags, a.studies, c.perStudy);
  }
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
// `report`, when given, is called there too (about once a second and at the end); an error
// it raises stops the work and goes on to R once the work has returned.
template <typename Work>
auto Interruptible(std::atomic<bool>& stop, Work&& work,
                   const std::function<void(bool last)>& report = nullptr) {
  auto done = std::async(std::launch::async, std::forward<Work>(work));
  bool interrupted = false;
  auto reported = std::chrono::steady_clock::now();
  try {
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      if (R_ToplevelExec(CheckInterrupt, nullptr) == FALSE) {
        stop = true;
        interrupted = true;
        break;
      }
      if (report && std::chrono::steady_clock::now() - reported >= std::chrono::seconds(1)) {
        reported = std::chrono::steady_clock::now();
        report(false);
      }
    }
    done.wait();
    if (report && !interrupted) report(true);
  } catch (...) {
    stop = true;
    done.wait();
    throw;
  }
  if (interrupted) throw Rcpp::internal::InterruptedException();
  std::string message;
  try {
    return done.get();
  } catch (const std::exception& e) {
    message = MessageFor(e, {});
  }
  Rcpp::stop(message);
}

// Runs `work`, which must not touch R, on R's thread: for one analysis, where starting a
// thread would cost more than the work. Its progress callback looks for an interrupt every
// 50 ms (through R_ToplevelExec, as Interruptible) and stops the work on one; the interrupt
// goes on to R once the work has returned. (What runs before the first callback, the import
// of columns in memory, is short.) The library's exceptions as Interruptible turns them.
template <typename Work>
auto InPlace(Settings& settings, Work&& work) {
  using Clock = std::chrono::steady_clock;
  bool interrupted = false;
  Clock::time_point last = Clock::now();
  settings.progress = [&](long long, long long) {
    if (interrupted) return false;
    const Clock::time_point now = Clock::now();
    if (now - last < std::chrono::milliseconds(50)) return true;
    last = now;
    interrupted = R_ToplevelExec(CheckInterrupt, nullptr) == FALSE;
    return !interrupted;
  };
  std::optional<decltype(work())> result;
  std::string message;
  try {
    result.emplace(work());
  } catch (const std::exception& e) {
    message = MessageFor(e, {});
  }
  settings.progress = nullptr;
  if (interrupted) throw Rcpp::internal::InterruptedException();
  if (!result) Rcpp::stop(message);
  return std::move(*result);
}

// Many studies' progress as the library tells it (from any thread), for a report on R's
// thread: the caller's function hears (done, total, studies per second).
struct Tally {
  std::atomic<long long> done{0}, total{0};
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::function<bool(long long, long long)> Counting(std::atomic<bool>& stop) {
    return [this, &stop](long long d, long long t) {
      done = d;
      total = t;
      return !stop;
    };
  }
  std::function<void(bool)> Reporting(SEXP progress) {
    if (Rf_isNull(progress)) return nullptr;
    if (!Rf_isFunction(progress)) Rcpp::stop("progress must be a function or NULL.");
    return [this, progress](bool last) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const auto d = static_cast<double>(last ? total.load() : done.load());
      const Rcpp::Function call(progress);
      call(d, static_cast<double>(total.load()), seconds > 0 ? d / seconds : 0.0);
    };
  }
};

std::function<bool(long long, long long)> UntilStopped(std::atomic<bool>& stop) {
  return [&stop](long long, long long) { return !stop; };
}

// A count from R (a double): a whole number in its range, or an R error naming it.
std::uint64_t Count(double value, const char* name, double lowest, double highest) {
  return TakeOrStop(WholeArgument(name, value, lowest, highest));
}

}  // namespace

// The HTML report's context for a data frame, from the keywords as the batch run's choices.
HtmlReportContext HtmlContext(const Rcpp::List& options, const ResolvedSettings& resolved,
                              const TrialImport* table, const Study* study) {
  return HtmlFrameContext(TakeOrStop(ChoicesFrom(ListOptions(options))), resolved, table, study);
}

// race_test with group or contrast: the comparison's report and its table (CSV text, read
// as a data frame on the R side).
Rcpp::List CompareR(const Rcpp::List& data, const Rcpp::List& options, ResolvedSettings& resolved) {
  const TrialColumns columns =
      ColumnsFrom(data, resolved.import, ComparisonColumns(resolved.import));
  TrialImport table;
  const Comparison comparison = InPlace(resolved.analysis, [&] {
    table = Take(ImportTrialColumns(columns, resolved.import, "data"));
    const TableImporter again = [&](const ImportSettings& at) {
      return ImportTrialColumns(columns, at, "data");
    };
    return Take(CompareAsChosen(resolved.import, table, again, resolved.analysis, resolved.seed));
  });
  const Study study = table.ToStudy();
  return Rcpp::List::create(
      Rcpp::Named("report") = ComparisonReportText(comparison),
      Rcpp::Named("messages") = std::vector<std::string>{},
      Rcpp::Named("tables") = Rcpp::List::create(
          Rcpp::Named("comparison") =
              comparison.withinSubjects ? ContrastCsv(comparison) : GroupComparisonCsv(comparison)),
      Rcpp::Named("import") = Notices(table, resolved.import, true),
      Rcpp::Named("html") =
          HtmlComparisonReport(comparison, HtmlContext(options, resolved, &table, &study)));
}

// [[Rcpp::export(.race_test)]]
Rcpp::List RaceTestR(Rcpp::List data, Rcpp::List options) {
  ResolvedSettings resolved = Resolve(options);
  if (resolved.Compares()) return CompareR(data, options, resolved);
  const TrialColumns columns = ColumnsFrom(data, resolved.import);
  TrialImport table;
  Study study;  // kept for the HTML report
  const AnalysisResult result = InPlace(resolved.analysis, [&] {
    table = Take(ImportTrialColumns(columns, resolved.import, "data"));
    study = table.ToStudy();
    return Analyze(study, resolved.analysis);
  });
  if (!result.ok) {
    // As the program says it: "The analysis failed: <cause>; <what helps>."
    std::string text = "The analysis failed";
    if (!result.failureCause.empty()) text += ": " + result.failureCause;
    if (!result.failureHelp.empty()) text += "; " + result.failureHelp;
    Rcpp::stop(text + ".");
  }
  Rcpp::List out = ResultList(result);
  // skipwarnings: the percentiles that cannot be estimated are not reported.
  if (!resolved.showWarnings) {
    std::vector<std::string> kept;
    for (const Message& m : result.messages)
      if (m.code != MessageCode::PercentileNotEstimated && m.code != MessageCode::BoundNotEstimated)
        kept.push_back(m.text);
    out["messages"] = kept;
  }
  out["import"] = Notices(table, resolved.import, true);
  out["html"] = HtmlReport(result, HtmlContext(options, resolved, &table, &study));
  return out;
}

// [[Rcpp::export(.race_test_many)]]
Rcpp::List RaceTestManyR(Rcpp::List studies, Rcpp::List options, double threads, double firstIndex,
                         SEXP progress) {
  ResolvedSettings resolved = Resolve(options);
  if (resolved.Compares())
    Rcpp::stop(
        "race_test_many does not compare groups or levels: race_test(..., group = ) or contrast = "
        "does, per study.");
  const auto workers = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  const std::uint64_t first = Count(firstIndex, "first_index", 0, MaxExactWhole);
  std::vector<TrialColumns> columns;
  for (R_xlen_t k = 0; k < studies.size(); ++k)
    columns.push_back(ColumnsFrom(studies[k], resolved.import));
  std::atomic<bool> stop{false};
  Tally tally;
  resolved.analysis.progress = tally.Counting(stop);
  const ManyArrays arrays = Interruptible(
      stop,
      [&] {
        std::vector<Study> built;
        for (std::size_t k = 0; k < columns.size() && !stop; ++k) {
          const Outcome<TrialImport> table =
              ImportTrialColumns(columns[k], resolved.import, "data");
          if (!table)
            throw Refusal("Study " + std::to_string(k + 1) + ": " + table.error().message);
          built.push_back(table->ToStudy());
        }
        ManyArrays many;
        AppendMany(many, AnalyzeMany(built, resolved.analysis, workers, first), resolved.analysis);
        return many;
      },
      tally.Reporting(progress));
  return Arrays(arrays);
}

// [[Rcpp::export(.simulate_many)]]
Rcpp::List SimulateManyR(Rcpp::List generator, double studies, double seed, Rcpp::List options,
                         double threads, double firstIndex, SEXP progress) {
  const SimulationSettings sim = TakeOrStop(SimulationFrom(ListOptions(generator)));
  const ResolvedSettings chosen = Resolve(options);
  if (chosen.Compares())
    Rcpp::stop(
        "race_test_many does not compare groups or levels: race_test(..., group = ) or contrast = "
        "does, per study.");
  Settings settings = chosen.analysis;
  const std::uint64_t count = Count(studies, "n", 0, MaxStudiesPerCall);
  const std::uint64_t from = Count(seed, "seed", 0, MaxExactWhole);
  const auto workers = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  const std::uint64_t first = Count(firstIndex, "first_index", 0, MaxExactWhole);
  std::atomic<bool> stop{false};
  Tally tally;
  settings.progress = tally.Counting(stop);
  const ManyArrays arrays = Interruptible(
      stop, [&] { return Take(AnalyzeSimulated(sim, count, from, settings, workers, first)); },
      tally.Reporting(progress));
  return Arrays(arrays);
}

// [[Rcpp::export(.read_trial_table)]]
Rcpp::List ReadTrialTableR(std::string path, Rcpp::List options) {
  const ResolvedSettings resolved = Resolve(options);
  std::atomic<bool> stop{false};
  const TrialImport table = Interruptible(
      stop, [&] { return Take(ImportTrialTableAt(path, resolved.import, Regional{})); });
  // One row per kept trial and per omission, the conditions named X, Y, XY and catch; R's
  // missing value for an omission.
  TrialColumns kept = KeptTrialColumns(table);
  for (double& rt : kept.rt)
    if (std::isnan(rt)) rt = NA_REAL;
  return Rcpp::List::create(
      Rcpp::Named("subject") = kept.subject.Cells(),
      Rcpp::Named("condition") = kept.condition.Cells(), Rcpp::Named("rt") = kept.rt,
      Rcpp::Named("soas") = table.soas,
      Rcpp::Named("import") = Notices(table, resolved.import, resolved.rtUnitGiven));
}

// plan_study: from a data frame of trials (data) or the library's simulated studies
// (generator); `plan` holds subjects, trials, effect (a number or "pilot") and studies.
// [[Rcpp::export(.plan_study)]]
Rcpp::List PlanStudyR(SEXP data, SEXP generator, Rcpp::List plan, Rcpp::List options,
                      double threads, SEXP progress) {
  PlanArguments arguments;
  const auto numbers = [&](const char* name) {
    SEXP value = plan[name];
    if (!Rf_isNumeric(value) || Rf_isLogical(value) || Rf_length(value) == 0)
      Rcpp::stop(std::string(name) + " must be a whole number or a vector of them.");
    return Rcpp::as<std::vector<double>>(value);
  };
  arguments.subjects = numbers("subjects");
  arguments.trials = numbers("trials");
  SEXP effect = plan["effect"];
  if (Rf_isString(effect) && Rf_length(effect) == 1 && Rcpp::as<std::string>(effect) == "pilot") {
    arguments.pilotEffect = true;
  } else if (Rf_isNumeric(effect) && !Rf_isLogical(effect) && Rf_length(effect) == 1) {
    arguments.effect = Rcpp::as<double>(effect);
  } else {
    Rcpp::stop("effect must be a number of ms or \"pilot\".");
  }
  SEXP studies = plan["studies"];
  if (!Rf_isNumeric(studies) || Rf_length(studies) != 1)
    Rcpp::stop("studies must be a whole number.");
  arguments.studies = Rcpp::as<double>(studies);
  std::vector<std::string> words;
  ResolvedSettings resolved =
      TakeOrStop(ResolvePlanOptions(ListOptions(options), arguments, &words));
  PlanSettings settings = *resolved.plan;
  settings.threads = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  std::optional<SimulationSettings> sim;
  std::optional<TrialColumns> columns;
  if (!Rf_isNull(generator))
    sim = TakeOrStop(SimulationFrom(ListOptions(Rcpp::List(generator))));
  else
    columns = ColumnsFrom(Rcpp::List(data), resolved.import);
  std::atomic<bool> stop{false};
  Tally tally;
  resolved.analysis.progress = tally.Counting(stop);
  TrialImport pilot;  // kept for the plan's HTML report
  Study pilotStudy;
  const PlanResult result = Interruptible(
      stop,
      [&] {
        if (sim) return Take(PlanStudy(*sim, settings, resolved.analysis));
        pilot = Take(ImportTrialColumns(*columns, resolved.import, "data"));
        pilotStudy = pilot.ToStudy();
        return Take(PlanStudy(pilotStudy, settings, resolved.analysis));
      },
      tally.Reporting(progress));
  if (result.cancelled) Rcpp::stop("The plan was cancelled.");
  PlanReportOptions report;
  report.command = sim ? std::string(
                             "(from the R package's generator; its call gives the "
                             "settings)")
                       : std::string("quellon PILOT plan.txt");
  if (!sim)
    for (const std::string& w : words) report.command += " " + w;
  std::vector<std::string> test;
  std::vector<double> target, subjects, trials, power;
  for (const PlanDesign& best : result.smallest) {
    test.push_back(best.test);
    target.push_back(best.target);
    subjects.push_back(best.found ? best.subjects : NA_REAL);
    trials.push_back(best.found ? best.trials : NA_REAL);
    power.push_back(best.found ? best.power : NA_REAL);
  }
  HtmlReportContext html =
      HtmlContext(options, resolved, sim ? nullptr : &pilot, sim ? nullptr : &pilotStudy);
  html.command = report.command;
  html.seed = settings.seed;
  const std::string paragraph = PlanParagraph(result, report);
  return Rcpp::List::create(
      Rcpp::Named("csv") = PlanCsv(result), Rcpp::Named("report") = PlanReportText(result, report),
      Rcpp::Named("paragraph") = paragraph,
      Rcpp::Named("html") =
          HtmlPlanReport(result, PlanReportLines(result, report), paragraph, html),
      Rcpp::Named("smallest") = Rcpp::DataFrame::create(
          Rcpp::Named("test") = test, Rcpp::Named("target") = target,
          Rcpp::Named("subjects") = subjects, Rcpp::Named("trials") = trials,
          Rcpp::Named("power") = power, Rcpp::Named("stringsAsFactors") = false));
}

// The option table's keywords of a call ("race_test" or "read_trial_table"): keyword, option
// and its details, for the package's tests and documents.
// [[Rcpp::export(.keywords)]]
Rcpp::DataFrame KeywordsR(std::string call) {
  std::vector<std::string> keyword, option, aliases, details;
  std::vector<int> values;
  std::vector<bool> flag, whole;
  for (const PackageKeyword& k : PackageKeywords(
           call == "read_trial_table" ? PackageCall::ReadTrialTable : PackageCall::RaceTest)) {
    keyword.push_back(k.keyword);
    option.emplace_back(k.option->name);
    aliases.emplace_back(k.option->aliases);
    details.emplace_back(k.option->details);
    values.push_back(k.option->values);
    flag.push_back(k.option->type == OptionType::Flag);
    whole.push_back(k.option->type == OptionType::Whole || k.option->type == OptionType::Seed ||
                    k.option->type == OptionType::Percentiles);
  }
  return Rcpp::DataFrame::create(Rcpp::Named("keyword") = keyword, Rcpp::Named("option") = option,
                                 Rcpp::Named("aliases") = aliases, Rcpp::Named("values") = values,
                                 Rcpp::Named("flag") = flag, Rcpp::Named("whole") = whole,
                                 Rcpp::Named("details") = details,
                                 Rcpp::Named("stringsAsFactors") = false);
}
