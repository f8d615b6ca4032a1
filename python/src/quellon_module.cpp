// The Python module quellon._core: the library's trial-table import and analysis behind
// plain Python values and NumPy arrays. The analysis runs without the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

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

ImportSettings ImportFrom(const py::dict& options) {
  return Take(ImportSettingsFrom(DictOptions(options)));
}

Settings SettingsOf(const py::dict& options) {
  return Take(SettingsFrom(DictOptions(options)));
}

TrialColumns ColumnsFrom(const py::dict& data) {
  TrialColumns c;
  c.subject = data["subject"].cast<std::vector<std::string>>();
  c.condition = data["condition"].cast<std::vector<std::string>>();
  c.rt = data["rt"].cast<std::vector<double>>();
  if (data.contains("soa") && !data["soa"].is_none())
    c.soa = data["soa"].cast<std::vector<double>>();
  if (data.contains("other"))
    c.other = data["other"].cast<std::vector<std::pair<std::string, std::vector<std::string>>>>();
  return c;
}

py::array_t<double> Array(const std::vector<double>& values, std::vector<py::ssize_t> shape) {
  py::array_t<double> a(shape);
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

py::array_t<bool> Flags(const std::vector<unsigned char>& values, std::vector<py::ssize_t> shape) {
  py::array_t<bool> a(shape);
  for (std::size_t k = 0; k < values.size(); ++k) a.mutable_data()[k] = values[k] != 0;
  return a;
}

template <typename Bools>
std::vector<unsigned char> Bytes(const Bools& flags) {
  return std::vector<unsigned char>(flags.begin(), flags.end());
}

py::dict Notices(const TrialImport& table, const ImportSettings& settings, bool unitGiven) {
  py::list notices;
  for (const ImportNotice& n : ImportNotices(table, settings, "data", unitGiven, "."))
    notices.append(n.text);
  py::dict d;
  d["notices"] = notices;
  d["summary"] = ImportSummaryCsv(table);
  return d;
}

// Everything the Python side turns into a RaceTestResult.
py::dict ResultDict(const AnalysisResult& r) {
  py::dict d;
  d["ok"] = r.ok;
  d["report"] = py::bytes(ReportText(r));
  py::list messages;
  for (const Message& m : r.messages) messages.append(m.text);
  d["messages"] = messages;
  const auto points = static_cast<py::ssize_t>(r.pcts.size());
  const auto subjects = static_cast<py::ssize_t>(r.subjects.size());
  d["labels"] = r.labels;
  d["pcts"] = r.pcts;
  std::vector<double> means, perSubject;
  for (const PointValues& row : r.means)
    means.insert(means.end(), {row.x, row.y, row.xy, row.bound});
  for (const auto& subject : r.subjects)
    for (const PointValues& row : subject)
      perSubject.insert(perSubject.end(), {row.x, row.y, row.xy, row.bound});
  d["means"] = Array(means, {points, 4});
  d["subjects"] = Array(perSubject, {subjects, points, 4});
  d["t"] = r.tValues;
  d["p"] = r.pValues;
  d["significant"] = Bytes(r.significant);
  d["violations"] = r.violations;
  if (r.permutation.ran) {
    py::dict p;
    p["tested"] = Bytes(r.permutation.tested);
    p["t"] = r.permutation.t;
    p["p"] = r.permutation.p;
    p["overall_p"] = r.permutation.overallP;
    p["sign_vectors"] = r.permutation.signVectors;
    p["exact"] = r.permutation.exact;
    d["permutation"] = p;
  }
  if (r.grice.ran) {
    py::dict g;
    g["mean"] = r.grice.mean;
    g["xy"] = r.grice.xy;
    g["t"] = r.grice.t;
    g["p"] = r.grice.p;
    g["significant"] = Bytes(r.grice.significant);
    g["subjects"] = r.grice.subjects;
    d["grice"] = g;
  }
  if (r.capacity.ran) {
    py::dict c;
    c["and_design"] = r.capacity.andDesign;
    std::vector<double> z, p;
    py::list curves;
    for (const CapacitySubject& s : r.capacity.subjects) {
      z.push_back(s.test.z);
      p.push_back(s.test.p);
      std::vector<double> t, value;
      for (const CapacityPoint& point : s.curve) {
        t.push_back(point.t);
        value.push_back(point.c);
      }
      curves.append(py::make_tuple(t, value));
    }
    c["z"] = z;
    c["p"] = p;
    c["curves"] = curves;
    c["group_z"] = r.capacity.group.z;
    c["group_p"] = r.capacity.group.p;
    d["capacity"] = c;
  }
  if (r.vertical.ran) {
    py::dict v;
    v["p"] = r.vertical.p;
    v["times"] = r.vertical.times;
    v["d"] = r.vertical.d;
    v["mean_time"] = r.vertical.meanTime;
    v["mean_d"] = r.vertical.meanD;
    v["t"] = r.vertical.t;
    v["p_fwer"] = r.vertical.pFwer;
    v["overall_p"] = r.vertical.overallP;
    v["sign_vectors"] = r.vertical.signVectors;
    v["catch_subjects"] = r.vertical.catchSubjects;
    d["vertical"] = v;
  }
  if (r.calibrated.ran) {
    py::dict c;
    c["tested"] = Bytes(r.calibrated.tested);
    c["bound"] = r.calibrated.bound;
    c["bias"] = r.calibrated.bias;
    c["t"] = r.calibrated.t;
    c["p"] = r.calibrated.p;
    c["overall_p"] = r.calibrated.overallP;
    c["resamples"] = r.calibrated.settings.resamples;
    c["subjects"] = r.calibrated.subjects;
    d["calibrated"] = c;
  }
  return d;
}

// Runs `work`, which must not touch Python, on a thread of its own while this thread (the
// interpreter's) looks for Ctrl-C every 50 ms: an interrupt sets `stop`, which the work's
// progress callback reads, so the library stops within a step; KeyboardInterrupt is raised
// once the work has returned, and nothing it made is kept. The library's own exceptions
// become AnalysisError with their message; any other, the program's message for it.
template <typename Work>
auto Interruptible(std::atomic<bool>& stop, Work&& work) {
  using Result = decltype(work());
  std::future<Result> done;
  bool interrupted = false;
  {
    py::gil_scoped_release free;
    done = std::async(std::launch::async, std::forward<Work>(work));
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      py::gil_scoped_acquire hold;
      if (PyErr_CheckSignals() != 0) {
        stop = true;
        interrupted = true;
        break;
      }
    }
    done.wait();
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
  if (!r.failureCause.empty()) text += ": " + r.failureCause;
  if (!r.failureHelp.empty()) text += "; " + r.failureHelp;
  throw AnalysisFailure(text + ".");
}

py::dict RaceTest(const py::dict& data, const py::dict& options) {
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
  if (!result.ok) Fail(result);
  py::dict d = ResultDict(result);
  d["import"] = Notices(table, import, true);
  return d;
}

// The arrays of many studies: [study] or [study, point].
py::dict Arrays(const ManyArrays& arrays) {
  py::dict d;
  const auto n = static_cast<py::ssize_t>(arrays.studies);
  const auto p = static_cast<py::ssize_t>(arrays.points);
  const auto v = static_cast<py::ssize_t>(arrays.verticalPoints);
  d["ok"] = Flags(arrays.ok, {n});
  d["failure"] = arrays.failure;
  d["xy"] = Array(arrays.xy, {n, p});
  d["bound"] = Array(arrays.bound, {n, p});
  d["t"] = Array(arrays.t, {n, p});
  d["p"] = Array(arrays.p, {n, p});
  d["significant"] = Flags(arrays.significant, {n, p});
  d["permutation_p"] = Array(arrays.permutationP, {n, p});
  d["permutation_min_p"] = Array(arrays.permutationMinP, {n});
  d["grice_t"] = Array(arrays.griceT, {n, p});
  d["grice_p"] = Array(arrays.griceP, {n, p});
  d["grice_significant"] = Flags(arrays.griceSignificant, {n, p});
  d["capacity_z"] = Array(arrays.capacityZ, {n});
  d["capacity_p"] = Array(arrays.capacityP, {n});
  d["vertical_t"] = Array(arrays.verticalT, {n, v});
  d["vertical_p"] = Array(arrays.verticalP, {n, v});
  d["vertical_min_p"] = Array(arrays.verticalMinP, {n});
  d["calibrated_t"] = Array(arrays.calibratedT, {n, p});
  d["calibrated_p"] = Array(arrays.calibratedP, {n, p});
  d["calibrated_min_p"] = Array(arrays.calibratedMinP, {n});
  return d;
}

py::dict RaceTestMany(const py::list& studies, const py::dict& options, const py::object& threads,
                      const py::object& firstIndex) {
  const ImportSettings import = ImportFrom(options);
  Settings settings = SettingsOf(options);
  const auto workers = static_cast<int>(Count(threads, "threads", 1, MaxThreads));
  const std::uint64_t first = Count(firstIndex, "first_index", 0, MaxExactWhole);
  if (static_cast<double>(studies.size()) > MaxStudiesPerCall)
    throw AnalysisFailure("studies must hold at most 100000000 studies.");
  std::vector<TrialColumns> columns;
  for (const py::handle study : studies) columns.push_back(ColumnsFrom(study.cast<py::dict>()));
  std::atomic<bool> stop{false};
  settings.progress = UntilStopped(stop);
  const ManyArrays arrays = Interruptible(stop, [&] {
    std::vector<Study> built;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (stop) break;
      const Outcome<TrialImport> table = ImportTrialColumns(columns[k], import, "data");
      if (!table)
        throw AnalysisFailure("Study " + std::to_string(k + 1) + ": " + table.error().message);
      built.push_back(table->ToStudy());
    }
    ManyArrays many;
    AppendMany(many, AnalyzeMany(built, settings, workers, first), settings);
    return many;
  });
  return Arrays(arrays);
}

py::dict Simulate(const py::dict& generator, const py::object& studies, const py::object& seed,
                  const py::dict& options, const py::object& threads,
                  const py::object& firstIndex) {
  const SimulationSettings sim = Take(SimulationFrom(DictOptions(generator)));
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

py::dict ReadTable(const std::string& path, const py::dict& options) {
  const ImportSettings import = ImportFrom(options);
  std::atomic<bool> stop{false};
  const TrialImport table =
      Interruptible(stop, [&] { return Take(ImportTrialTableAt(path, import, Regional{})); });
  // One row per kept trial and per omission, the conditions named X, Y, XY and catch.
  const TrialColumns kept = KeptTrialColumns(table);
  py::dict d;
  d["subject"] = kept.subject;
  d["condition"] = kept.condition;
  d["rt"] = Array(kept.rt, {static_cast<py::ssize_t>(kept.rt.size())});
  d["soas"] = table.soas;
  d["import"] =
      Notices(table, import, options.contains("rt_unit") && !options["rt_unit"].is_none());
  return d;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "Quellon's analysis library (the race model inequality test).";
  py::register_exception<AnalysisFailure>(m, "AnalysisError", PyExc_ValueError);
  m.def("race_test", &RaceTest, py::arg("data"), py::arg("options"));
  m.def("race_test_many", &RaceTestMany, py::arg("studies"), py::arg("options"),
        py::arg("threads") = py::int_(1), py::arg("first_index") = py::int_(0));
  m.def("simulate_many", &Simulate, py::arg("generator"), py::arg("studies"), py::arg("seed"),
        py::arg("options"), py::arg("threads") = py::int_(1), py::arg("first_index") = py::int_(0));
  m.def("read_trial_table", &ReadTable, py::arg("path"), py::arg("options"));
  m.attr("version") = Version();
}
