// The Python module quellon._core: the library's option table, trial-table import and
// analysis behind plain Python values and NumPy arrays. Columns of a data frame cross as
// arrays (a numeric column's buffer, a categorical column's codes and categories); the
// analysis runs without the GIL, and results come back as the library's tables.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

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
#include <unordered_map>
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
#include "quellon/trial_columns.h"
#include "quellon/trial_table.h"

namespace py = pybind11;
using namespace quellon;

namespace {

// Raised (as quellon.AnalysisError) with the program's cause and what helps.
struct AnalysisFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value of a library call, or AnalysisError with its message.
template <typename T>
T Take(Outcome<T> outcome) {
  if (!outcome) throw AnalysisFailure(outcome.error().message);
  return std::move(outcome).value();
}

// Keyword options as the library reads them: a text or a list of texts, a number (or bool)
// or a list of numbers, a list of (name, value) pairs.
class DictOptions : public NamedOptions {
 public:
  explicit DictOptions(const py::dict& values) : values_(values) {}
  bool Has(const char* name) const override {
    return values_.contains(name) && !values_[name].is_none();
  }
  std::vector<std::string> Texts(const char* name) const override {
    const py::object value = values_[name];
    if (py::isinstance<py::str>(value)) return {value.cast<std::string>()};
    return value.cast<std::vector<std::string>>();
  }
  std::vector<double> Numbers(const char* name) const override {
    const py::object value = values_[name];
    if (py::isinstance<py::bool_>(value) || py::isinstance<py::int_>(value) ||
        py::isinstance<py::float_>(value))
      return {value.cast<double>()};
    return value.cast<std::vector<double>>();
  }
  std::vector<std::pair<std::string, std::string>> Pairs(const char* name) const override {
    return values_[name].cast<std::vector<std::pair<std::string, std::string>>>();
  }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& [key, value] : values_)
      if (!value.is_none()) names.push_back(py::str(key).cast<std::string>());
    return names;
  }

 private:
  const py::dict& values_;
};

// The settings of the keywords; a value Python cannot give as asked is refused by name.
ResolvedSettings Resolve(const py::dict& options) {
  try {
    return Take(ResolveNamedOptions(DictOptions(options)));
  } catch (const py::cast_error&) {
    throw AnalysisFailure(
        "An option has a value of the wrong kind (a text, a number, a list "
        "of them, or (column, value) pairs for keep and drop).");
  }
}

// --- Columns of a data frame --------------------------------------------------------------

// A cell's text as the program reads it from a file: missing values are empty, whole
// numbers have no decimals.
std::string NumberText(double value) {
  if (std::isnan(value)) return {};
  if (value == std::floor(value) && std::abs(value) < 9.2e18) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
  }
  return ShortestDouble(value);
}

class Frame {
 public:
  explicit Frame(py::object data) : data_(std::move(data)) {
    // pandas.NA can be a cell only where pandas is imported: taken from the imported modules
    // (a lookup), not imported for every call.
    const py::object pandas = Imported("pandas");
    if (pandas && py::hasattr(pandas, "NA")) na_ = pandas.attr("NA");
    numpy_ = Imported("numpy");
    if (!numpy_) numpy_ = py::module_::import("numpy");
  }

  // The column of this name; a name the data lack or hold twice is refused.
  py::object Column(const std::string& name) const {
    if (py::hasattr(data_, "columns")) {
      int count = 0;
      for (const py::handle column : data_.attr("columns"))
        count += py::str(column).cast<std::string>() == name;
      if (count > 1)
        throw AnalysisFailure("Column " + Quoted(name) +
                              " appears more than once in the data, so its name does not say "
                              "which one is meant.");
    }
    try {
      return data_[py::str(name)];
    } catch (const py::error_already_set&) {
      std::string names;
      if (py::hasattr(data_, "keys"))
        for (const py::handle key : data_.attr("keys")())
          names += (names.empty() ? "" : ", ") + py::str(key).cast<std::string>();
      throw AnalysisFailure("The data have no column " + Quoted(name) + ". Its columns: " + names +
                            ".");
    }
  }

  // A column's cells as texts, each distinct text converted once: a categorical column by
  // its codes and categories, a numeric one from its buffer, the cells of any other as the
  // objects they are (a text's UTF-8 as Python holds it).
  TextColumn Texts(const std::string& name) const {
    const py::object values = Column(name);
    if (py::hasattr(values, "cat") &&
        py::str(values.attr("dtype")).cast<std::string>() == "category") {
      std::vector<std::string> categories;
      for (const py::handle c : values.attr("cat").attr("categories"))
        categories.push_back(Cell(c));
      const py::array_t<std::int32_t, py::array::c_style | py::array::forcecast> codes =
          numpy_.attr("asarray")(values.attr("cat").attr("codes"), "int32");
      std::vector<std::int32_t> own(codes.data(), codes.data() + codes.size());
      for (std::int32_t& code : own) code = code < 0 ? TextColumn::Empty : code;
      return TextColumn(std::move(categories), std::move(own));
    }
    const py::array array = numpy_.attr("asarray")(values);
    const char kind = array.dtype().kind();
    TextColumnCoder coder;
    if (kind == 'i' || kind == 'u' || kind == 'f') {
      const py::array_t<double, py::array::c_style> numbers =
          numpy_.attr("asarray")(array, "float64");
      const double* cell = numbers.data();
      coder.Reserve(static_cast<std::size_t>(numbers.size()));
      for (py::ssize_t k = 0; k < numbers.size(); ++k) coder.AddNumber(cell[k], NumberText);
      return coder.Column();
    }
    if (kind != 'O') {
      // Texts of NumPy's own kinds (a list of texts becomes one), dates: cell by cell.
      coder.Reserve(static_cast<std::size_t>(array.size()));
      for (const py::handle cell : array.attr("ravel")()) coder.AddOther(Cell(cell));
      return coder.Column();
    }
    const py::array objects = numpy_.attr("ascontiguousarray")(array.attr("ravel")());
    const auto* cell = static_cast<PyObject* const*>(objects.data());
    coder.Reserve(static_cast<std::size_t>(objects.size()));
    PyObject* last = nullptr;
    for (py::ssize_t k = 0; k < objects.size(); ++k) {
      PyObject* object = cell[k];
      // pandas keeps one object per distinct text it read: the same object, the same cell.
      if (object == last && PyUnicode_CheckExact(object)) {
        coder.Repeat();
        continue;
      }
      last = object;
      if (PyUnicode_CheckExact(object)) {
        Py_ssize_t size = 0;
        if (const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size)) {
          coder.AddText(std::string_view(utf8, static_cast<std::size_t>(size)));
          continue;
        }
        PyErr_Clear();
      }
      coder.AddOther(Cell(py::handle(object)));
    }
    return coder.Column();
  }

  // A column's cells as numbers (NaN for a missing cell, an omission): a numeric column
  // from its buffer, any other cell by cell, a text that is no number refused with its row.
  std::vector<double> Numbers(const std::string& name) const {
    const py::object values = Column(name);
    py::array array = numpy_.attr("asarray")(values);
    const char kind = array.dtype().kind();
    if (kind == 'i' || kind == 'u' || kind == 'f' || kind == 'b') {
      const py::array_t<double, py::array::c_style> numbers =
          numpy_.attr("asarray")(array, "float64");
      return std::vector<double>(numbers.data(), numbers.data() + numbers.size());
    }
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(array.size()));
    long long row = 0;
    for (const py::handle cell : array.attr("ravel")()) {
      ++row;
      if (Missing(cell)) {
        out.push_back(std::nan(""));
        continue;
      }
      try {
        out.push_back(py::float_(py::reinterpret_borrow<py::object>(cell)).cast<double>());
      } catch (const py::error_already_set&) {
        throw AnalysisFailure("Row " + std::to_string(row) + ", column " + Quoted(name) + ": " +
                              Quoted(py::str(cell).cast<std::string>()) + " is not a number.");
      }
    }
    return out;
  }

 private:
  static py::object Imported(const char* name) {
    PyObject* module = PyImport_GetModule(py::str(name).ptr());
    if (module == nullptr) PyErr_Clear();  // not imported: nothing, and no error left
    return py::reinterpret_steal<py::object>(module);
  }
  bool Missing(const py::handle cell) const {
    if (cell.is_none() || (na_ && cell.is(na_))) return true;
    return py::isinstance<py::float_>(cell) && std::isnan(cell.cast<double>());
  }
  std::string Cell(const py::handle cell) const {
    if (Missing(cell)) return {};
    if (py::isinstance<py::str>(cell)) return cell.cast<std::string>();
    if (py::isinstance<py::float_>(cell)) return NumberText(cell.cast<double>());
    return py::str(cell).cast<std::string>();
  }

  py::object data_;
  py::object na_;
  py::object numpy_;
};

// The columns the import needs: subject, condition and RT, the filters' columns.
TrialColumns ColumnsOf(const py::object& data, const ImportSettings& import,
                       const std::vector<std::string>& extra = {}) {
  const Frame frame(data);
  TrialColumns c;
  c.subject = frame.Texts(import.subjectColumn);
  c.condition = frame.Texts(import.conditionColumn);
  c.rt = frame.Numbers(import.rtColumn);
  std::vector<std::string> names = extra;
  for (const std::vector<RowFilter>* filters : {&import.keep, &import.drop})
    for (const RowFilter& f : *filters) names.push_back(f.column);
  for (const std::string& name : names) {
    const bool known =
        name == import.subjectColumn || name == import.conditionColumn || name == import.rtColumn;
    bool already = known;
    for (const auto& [other, cells] : c.other) already = already || other == name;
    if (!already) c.other.emplace_back(name, frame.Texts(name));
  }
  return c;
}

// --- Results ------------------------------------------------------------------------------

py::array_t<double> Array(const std::vector<double>& values, std::vector<py::ssize_t> shape) {
  py::array_t<double> a(shape);
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

py::array_t<bool> Flags(const std::vector<unsigned char>& values, std::vector<py::ssize_t> shape) {
  py::array_t<bool> a(shape);
  // The bytes become real NumPy booleans, any nonzero value counting as true.
  for (std::size_t k = 0; k < values.size(); ++k) a.mutable_data()[k] = values[k] != 0;
  return a;
}

// A column as a NumPy array (numbers, whole numbers, flags) or a list of texts.
py::object ColumnValues(const ResultColumn& c) {
  const auto n = static_cast<py::ssize_t>(c.Rows());
  switch (c.kind) {
    case ResultColumn::Kind::Number:
      return Array(c.numbers, {n});
    case ResultColumn::Kind::Integer: {
      py::array_t<long long> a({n});
      for (py::ssize_t k = 0; k < n; ++k)
        a.mutable_data()[k] = static_cast<long long>(c.numbers[static_cast<std::size_t>(k)]);
      return std::move(a);
    }
    case ResultColumn::Kind::Logical: {
      py::array_t<bool> a({n});
      for (py::ssize_t k = 0; k < n; ++k)
        a.mutable_data()[k] = c.numbers[static_cast<std::size_t>(k)] != 0;
      return std::move(a);
    }
    case ResultColumn::Kind::Text:
      return py::cast(c.texts);
  }
  return py::none();
}

// Each table as (columns, attributes): the columns in order as arrays, the attributes a
// dict; the Python side makes a DataFrame of a table when it is first asked for.
py::dict Tables(const AnalysisResult& r) {
  py::dict tables;
  for (const ResultTable& t : ResultTables(r)) {
    py::list columns;
    for (const ResultColumn& c : t.columns) columns.append(py::make_tuple(c.name, ColumnValues(c)));
    py::dict attributes;
    for (const auto& [name, value] : t.numbers) attributes[py::str(name)] = value;
    for (const auto& [name, value] : t.texts) attributes[py::str(name)] = value;
    tables[py::str(t.name)] = py::make_tuple(columns, attributes);
  }
  return tables;
}

py::dict ResultDict(const AnalysisResult& r) {
  py::dict d;
  d["ok"] = r.ok;
  d["report"] = py::bytes(ReportText(r));
  py::list messages;
  for (const Message& m : r.messages) messages.append(m.text);
  d["messages"] = messages;
  d["tables"] = Tables(r);
  return d;
}

// Both callers attach this under the key import. It touches Python lists and dicts, so it has to
// wait until the GIL is held again.
py::dict Notices(const TrialImport& table, const ImportSettings& settings, bool unitGiven) {
  py::list notices;
  for (const ImportNotice& n : ImportNotices(table, settings, "data", unitGiven, "."))
    notices.append(n.text);
  py::dict d;
  d["notices"] = notices;
  d["summary"] = ImportSummaryCsv(table);
  return d;
}

// The arrays of many studies: [study] or [study, point].
py::dict Arrays(const ManyArrays& arrays) {
  py::dict d;
  const auto n = static_cast<py::ssize_t>(arrays.studies);
  for (const ManyColumn& c : ManyColumns(arrays)) {
    const std::vector<py::ssize_t> shape =
        c.perStudy == 1 ? std::vector<py::ssize_t>{n}
                        : std::vector<py::ssize_t>{n, static_cast<py::ssize_t>(c.perStudy)};
    if (c.numbers)
      d[c.name] = Array(*c.numbers, shape);
    else if (c.flags)
      d[c.name] = Flags(*c.flags, shape);
    else
      d[c.name] = *c.texts;
  }
  return d;
}

// --- Running the library ------------------------------------------------------------------

// Runs `work`, which must not touch Python, on a thread of its own while this thread (the
// interpreter's) looks for Ctrl-C every 50 ms: an interrupt sets `stop`, which the work's
// progress callback reads, so the library stops within a step; KeyboardInterrupt is raised
// once the work has returned, and nothing it made is kept. The library's own exceptions
// become AnalysisError with their message; any other, the program's message for it.
// `report`, when given, is called there too (about once a second and at the end); an
// exception it raises stops the work as an interrupt does and is raised in its place.
template <typename Work>
auto Interruptible(std::atomic<bool>& stop, Work&& work,
                   const std::function<void(bool last)>& report = nullptr) {
  using Result = decltype(work());
  std::future<Result> done;
  bool interrupted = false;
  {
    py::gil_scoped_release free;
    done = std::async(std::launch::async, std::forward<Work>(work));
    auto reported = std::chrono::steady_clock::now();
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      py::gil_scoped_acquire hold;
      if (PyErr_CheckSignals() != 0) {
        stop = true;
        interrupted = true;
        break;
      }
      if (report && std::chrono::steady_clock::now() - reported >= std::chrono::seconds(1)) {
        reported = std::chrono::steady_clock::now();
        try {
          report(false);
        } catch (py::error_already_set& e) {
          e.restore();
          stop = true;
          interrupted = true;
          break;
        }
      }
    }
    done.wait();
    if (report && !interrupted) {
      py::gil_scoped_acquire hold;
      try {
        report(true);
      } catch (py::error_already_set& e) {
        e.restore();
        interrupted = true;
      }
    }
  }
  if (interrupted) throw py::error_already_set();
  try {
    return done.get();
  } catch (const AnalysisFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw AnalysisFailure(MessageFor(e, {}));
  }
}

// Runs `work`, which must not touch Python, on this thread without the GIL: for one
// analysis, where starting a thread would cost more than the work. The analysis's progress
// callback takes the GIL back every 50 ms to look for Ctrl-C and stops the work on one;
// KeyboardInterrupt is raised once it has returned. (What it runs before its first callback,
// the import of columns in memory, is short.) Exceptions as Interruptible turns them.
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
    py::gil_scoped_acquire hold;
    interrupted = PyErr_CheckSignals() != 0;
    return !interrupted;
  };
  std::optional<decltype(work())> result;
  try {
    py::gil_scoped_release free;
    result.emplace(work());
  } catch (const AnalysisFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw AnalysisFailure(MessageFor(e, {}));
  }
  settings.progress = nullptr;
  if (interrupted) throw py::error_already_set();
  return std::move(*result);
}

// Many studies' progress as the library tells it (from any thread), for a report on the
// interpreter's thread: the caller's callable hears (done, total, studies per second).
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
  std::function<void(bool)> Reporting(const py::object& progress) {
    if (progress.is_none()) return nullptr;
    return [this, progress](bool last) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const long long d = last ? total.load() : done.load();
      progress(d, total.load(), seconds > 0 ? static_cast<double>(d) / seconds : 0.0);
    };
  }
};

// A progress callback that says whether the work goes on.
std::function<bool(long long, long long)> UntilStopped(std::atomic<bool>& stop) {
  return [&stop](long long, long long) { return !stop; };
}

// A count passed as a Python number: a whole number in its range (bools are no counts).
std::uint64_t Count(const py::handle value, const char* name, double lowest, double highest) {
  double number = std::numeric_limits<double>::quiet_NaN();
  if (py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value)) {
    number = PyLong_AsDouble(value.ptr());  // beyond a double: inf, with an error to clear
    if (PyErr_Occurred()) {
      PyErr_Clear();
      number = std::numeric_limits<double>::infinity();
    }
  } else if (py::isinstance<py::float_>(value)) {
    number = value.cast<double>();
  } else {
    throw AnalysisFailure(std::string(name) + " must be a whole number, not " +
                          py::repr(value).cast<std::string>() + ".");
  }
  return Take(WholeArgument(name, number, lowest, highest));
}

[[noreturn]] void Fail(const AnalysisResult& r) {
  // As the program says it: "The analysis failed: <cause>; <what helps>."
  std::string text = "The analysis failed";
  // Cause and help are each optional: with neither the text is "The analysis failed.", and the
  // closing full stop is added here, not by the parts.
  if (!r.failureCause.empty()) text += ": " + r.failureCause;
  if (!r.failureHelp.empty()) text += "; " + r.failureHelp;
  throw AnalysisFailure(text + ".");
}

// race_test with group or contrast: the comparison's report and its table (as CSV text,
// which the Python side reads as a DataFrame).
// The HTML report's context for a data frame, from the keywords as the batch run's choices.
HtmlReportContext HtmlContext(const py::dict& options, const ResolvedSettings& resolved,
                              const TrialImport* table, const Study* study) {
  return HtmlFrameContext(Take(ChoicesFrom(DictOptions(options))), resolved, table, study);
}

py::dict CompareCall(const py::object& data, const py::dict& options, ResolvedSettings& resolved) {
  const TrialColumns columns = ColumnsOf(data, resolved.import, ComparisonColumns(resolved.import));
  const std::uint64_t seed = resolved.seed;
  TrialImport table;
  const Comparison comparison = InPlace(resolved.analysis, [&] {
    table = Take(ImportTrialColumns(columns, resolved.import, "data"));
    const TableImporter again = [&](const ImportSettings& at) {
      return ImportTrialColumns(columns, at, "data");
    };
    return Take(CompareAsChosen(resolved.import, table, again, resolved.analysis, seed));
  });
  py::dict d;
  d["ok"] = true;
  d["report"] = py::bytes(ComparisonReportText(comparison));
  d["messages"] = py::list();
  py::dict tables;
  tables["comparison"] =
      py::str(comparison.withinSubjects ? ContrastCsv(comparison) : GroupComparisonCsv(comparison));
  const Study study = table.ToStudy();
  tables["html"] =
      py::bytes(HtmlComparisonReport(comparison, HtmlContext(options, resolved, &table, &study)));
  d["tables"] = tables;
  d["import"] = Notices(table, resolved.import, true);
  return d;
}

py::dict RaceTest(const py::object& data, const py::dict& options) {
  ResolvedSettings resolved = Resolve(options);
  if (resolved.Compares()) return CompareCall(data, options, resolved);
  const TrialColumns columns = ColumnsOf(data, resolved.import);
  TrialImport table;
  Study study;  // kept for the HTML report
  const AnalysisResult result = InPlace(resolved.analysis, [&] {
    table = Take(ImportTrialColumns(columns, resolved.import, "data"));
    study = table.ToStudy();
    return Analyze(study, resolved.analysis);
  });
  if (!result.ok) Fail(result);
  py::dict d = ResultDict(result);
  // skipwarnings: the percentiles that cannot be estimated are not reported.
  if (!resolved.showWarnings) {
    py::list kept;
    for (const Message& m : result.messages)
      if (m.code != MessageCode::PercentileNotEstimated && m.code != MessageCode::BoundNotEstimated)
        kept.append(m.text);
    d["messages"] = kept;
  }
  d["import"] = Notices(table, resolved.import, true);
  d["tables"]["html"] =
      py::bytes(HtmlReport(result, HtmlContext(options, resolved, &table, &study)));
  return d;
}

py::dict RaceTestMany(const py::list& studies, const py::dict& options, const py::object& threads,
                      const py::object& firstIndex, const py::object& progress) {
  ResolvedSettings resolved = Resolve(options);
  if (resolved.Compares())
    throw AnalysisFailure(
        "race_test_many does not compare groups or levels: race_test(..., group = ) or contrast = "
        "does, per study.");
  const auto workers = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  const std::uint64_t first = Count(firstIndex, "first_index", 0, MaxExactWhole);
  if (static_cast<double>(studies.size()) > MaxStudiesPerCall)
    throw AnalysisFailure("studies must hold at most 100000000 studies.");
  std::vector<TrialColumns> columns;
  for (const py::handle study : studies)
    columns.push_back(ColumnsOf(py::reinterpret_borrow<py::object>(study), resolved.import));
  std::atomic<bool> stop{false};
  Tally tally;
  resolved.analysis.progress = tally.Counting(stop);
  const ManyArrays arrays = Interruptible(
      stop,
      [&] {
        std::vector<Study> built;
        for (std::size_t k = 0; k < columns.size(); ++k) {
          if (stop) break;
          const Outcome<TrialImport> table =
              ImportTrialColumns(columns[k], resolved.import, "data");
          if (!table)
            throw AnalysisFailure("Study " + std::to_string(k + 1) + ": " + table.error().message);
          built.push_back(table->ToStudy());
        }
        ManyArrays many;
        AppendMany(many, AnalyzeMany(built, resolved.analysis, workers, first), resolved.analysis);
        return many;
      },
      tally.Reporting(progress));
  return Arrays(arrays);
}

py::dict Simulate(const py::dict& generator, const py::object& studies, const py::object& seed,
                  const py::dict& options, const py::object& threads, const py::object& firstIndex,
                  const py::object& progress) {
  const SimulationSettings sim = Take(SimulationFrom(DictOptions(generator)));
  const ResolvedSettings chosen = Resolve(options);
  if (chosen.Compares())
    throw AnalysisFailure(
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

// The plan's own arguments as plan_study takes them: lists of counts, the effect as a number
// or "pilot", the studies per design.
PlanArguments PlanArgumentsOf(const py::dict& plan) {
  PlanArguments a;
  const auto numbers = [&](const char* name) {
    const py::object value = plan[name];
    std::vector<double> out;
    try {
      if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)) {
        out.push_back(value.cast<double>());
      } else {
        for (const py::handle v : value) {
          if (py::isinstance<py::bool_>(v) ||
              !(py::isinstance<py::int_>(v) || py::isinstance<py::float_>(v)))
            throw py::cast_error();
          out.push_back(v.cast<double>());
        }
      }
    } catch (const py::error_already_set&) {
      throw AnalysisFailure(std::string(name) + " must be a whole number or a list of them.");
    } catch (const py::cast_error&) {
      throw AnalysisFailure(std::string(name) + " must be a whole number or a list of them.");
    }
    return out;
  };
  a.subjects = numbers("subjects");
  a.trials = numbers("trials");
  const py::object effect = plan["effect"];
  if (py::isinstance<py::str>(effect)) {
    if (effect.cast<std::string>() != "pilot")
      throw AnalysisFailure("effect must be a number of ms or \"pilot\".");
    a.pilotEffect = true;
  } else if ((py::isinstance<py::int_>(effect) || py::isinstance<py::float_>(effect)) &&
             !py::isinstance<py::bool_>(effect)) {
    a.effect = effect.cast<double>();
  } else {
    throw AnalysisFailure("effect must be a number of ms or \"pilot\".");
  }
  const py::object studies = plan["studies"];
  a.studies = static_cast<double>(Count(studies, "studies", 1, MaxPlanStudiesPerDesign));
  return a;
}

// plan_study: from a trial table (data) or from the library's simulated studies (generator).
py::dict PlanStudyCall(const py::object& data, const py::object& generator, const py::dict& plan,
                       const py::dict& options, const py::object& threads,
                       const py::object& progress) {
  std::vector<std::string> words;
  ResolvedSettings resolved;
  try {
    resolved = Take(ResolvePlanOptions(DictOptions(options), PlanArgumentsOf(plan), &words));
  } catch (const py::cast_error&) {
    throw AnalysisFailure(
        "An option has a value of the wrong kind (a text, a number, a list "
        "of them, or (column, value) pairs for keep and drop).");
  }
  PlanSettings settings = *resolved.plan;
  settings.threads = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  std::optional<SimulationSettings> sim;
  std::optional<TrialColumns> columns;
  if (!generator.is_none())
    sim = Take(SimulationFrom(DictOptions(generator.cast<py::dict>())));
  else
    columns = ColumnsOf(data, resolved.import);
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
  if (result.cancelled) throw AnalysisFailure("The plan was cancelled.");
  PlanReportOptions report;
  // Without the generator's settings on the command line, its plan has no batch equivalent.
  report.command = sim ? std::string(
                             "(from the Python package's generator; its call gives the "
                             "settings)")
                       : "quellon PILOT plan.txt";
  if (!sim)
    for (const std::string& w : words) report.command += " " + w;
  py::dict d;
  d["csv"] = PlanCsv(result);
  d["report"] = PlanReportText(result, report);
  d["paragraph"] = PlanParagraph(result, report);
  {
    HtmlReportContext c =
        HtmlContext(options, resolved, sim ? nullptr : &pilot, sim ? nullptr : &pilotStudy);
    c.command = report.command;
    c.seed = settings.seed;
    d["html"] = py::bytes(HtmlPlanReport(result, PlanReportLines(result, report),
                                         d["paragraph"].cast<std::string>(), c));
  }
  py::list smallest;
  for (const PlanDesign& best : result.smallest) {
    py::dict row;
    row["test"] = best.test;
    row["target"] = best.target;
    row["found"] = best.found;
    row["subjects"] = best.found ? py::object(py::int_(best.subjects)) : py::none();
    row["trials"] = best.found ? py::object(py::int_(best.trials)) : py::none();
    row["power"] = best.found ? py::object(py::float_(best.power)) : py::none();
    smallest.append(row);
  }
  d["smallest"] = smallest;
  return d;
}

py::dict ReadTable(const std::string& path, const py::dict& options) {
  const ResolvedSettings resolved = Resolve(options);
  const ImportSettings& import = resolved.import;
  std::atomic<bool> stop{false};
  const TrialImport table =
      Interruptible(stop, [&] { return Take(ImportTrialTableAt(path, import, Regional{})); });
  // One row per kept trial and per omission, the conditions named X, Y, XY and catch.
  const TrialColumns kept = KeptTrialColumns(table);
  py::dict d;
  d["subject"] = kept.subject.Cells();
  d["condition"] = kept.condition.Cells();
  d["rt"] = Array(kept.rt, {static_cast<py::ssize_t>(kept.rt.size())});
  d["soas"] = table.soas;
  d["import"] = Notices(table, import, resolved.rtUnitGiven);
  return d;
}

// The option table, a dict per row, for the package's keywords and their documentation.
py::list OptionRows() {
  py::list rows;
  const auto text = [](std::string_view s) { return py::str(s.data(), s.size()); };
  for (const OptionSpec& o : Options()) {
    py::dict row;
    row["name"] = text(o.name);
    row["keyword"] = text(o.keyword);
    row["type"] = static_cast<int>(o.type);
    row["values"] = o.values;
    row["metavar"] = text(o.metavar);
    row["choices"] = text(o.choices);
    row["default"] = text(o.defaultValue);
    row["help"] = text(o.help);
    row["details"] = text(o.details);
    row["import"] = o.method == OptionMethod::Import;
    row["reader_only"] = o.readerOnly;
    row["output"] = o.output != OutputKind::None;
    rows.append(row);
  }
  return rows;
}

// The keywords of a call with their defaults (None: not given) and their rows.
py::list Keywords(const std::string& call) {
  py::list out;
  const py::list rows = OptionRows();
  const auto all = Options();
  for (const PackageKeyword& k : PackageKeywords(
           call == "read_trial_table" ? PackageCall::ReadTrialTable : PackageCall::RaceTest)) {
    py::object fallback = py::none();
    switch (k.fallback.kind) {
      case PackageDefault::Kind::None:
        break;
      case PackageDefault::Kind::False:
        fallback = py::bool_(false);
        break;
      case PackageDefault::Kind::Numbers:
        if (k.fallback.numbers.size() == 1 && k.option->type == OptionType::Percentiles)
          fallback = py::int_(static_cast<long long>(k.fallback.numbers[0]));
        else
          fallback = py::tuple(py::cast(k.fallback.numbers));
        break;
      case PackageDefault::Kind::Texts:
        if (k.fallback.texts.size() == 1)
          fallback = py::str(k.fallback.texts[0]);
        else
          fallback = py::tuple(py::cast(k.fallback.texts));
        break;
    }
    out.append(py::make_tuple(k.keyword, fallback, rows[k.option - all.data()]));
  }
  return out;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "Quellon's analysis library (the race model inequality test).";
  py::register_exception<AnalysisFailure>(m, "AnalysisError", PyExc_ValueError);
  m.def("race_test", &RaceTest, py::arg("data"), py::arg("options"));
  m.def("race_test_many", &RaceTestMany, py::arg("studies"), py::arg("options"),
        py::arg("threads") = py::int_(1), py::arg("first_index") = py::int_(0),
        py::arg("progress") = py::none());
  m.def("simulate_many", &Simulate, py::arg("generator"), py::arg("studies"), py::arg("seed"),
        py::arg("options"), py::arg("threads") = py::int_(1), py::arg("first_index") = py::int_(0),
        py::arg("progress") = py::none());
  m.def("read_trial_table", &ReadTable, py::arg("path"), py::arg("options"));
  m.def("plan_study", &PlanStudyCall, py::arg("data"), py::arg("generator"), py::arg("plan"),
        py::arg("options"), py::arg("threads") = py::int_(1), py::arg("progress") = py::none());
  m.def("options", &OptionRows);
  m.def("keywords", &Keywords, py::arg("call"));
  // The option types' numbers, as "type" holds them.
  py::dict types;
  for (const auto& [name, type] : std::initializer_list<std::pair<const char*, OptionType>>{
           {"flag", OptionType::Flag},
           {"whole", OptionType::Whole},
           {"number", OptionType::Number},
           {"range", OptionType::Range},
           {"points", OptionType::Points},
           {"seed", OptionType::Seed},
           {"choice", OptionType::Choice},
           {"text", OptionType::Text},
           {"filter", OptionType::Filter},
           {"names", OptionType::Names},
           {"soas", OptionType::Soas},
           {"percentiles", OptionType::Percentiles}})
    types[name] = static_cast<int>(type);
  m.attr("option_types") = types;
  m.attr("version") = Version();
}
