#include "quellon/named_options.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "quellon/number_chars.h"

#include "quellon/limits.h"

namespace quellon {
namespace {

std::string Text(const NamedOptions& o, const char* name, const std::string& fallback) {
  if (!o.Has(name)) return fallback;
  const std::vector<std::string> texts = o.Texts(name);
  if (texts.size() != 1) throw NamedOptionError(std::string(name) + " must be one text.");
  return texts[0];
}

std::vector<double> Numbers(const NamedOptions& o, const char* name, std::size_t count) {
  const std::vector<double> numbers = o.Numbers(name);
  if (numbers.size() != count)
    throw NamedOptionError(
        std::string(name) + " must be " +
        (count == 1 ? std::string("one number") : std::to_string(count) + " numbers") + ".");
  for (const double v : numbers)
    if (!std::isfinite(v)) throw NamedOptionError(std::string(name) + " must be finite.");
  return numbers;
}

double Number(const NamedOptions& o, const char* name, double fallback) {
  return o.Has(name) ? Numbers(o, name, 1)[0] : fallback;
}

// A whole number from low to high.
long long Whole(const NamedOptions& o, const char* name, long long fallback, double low,
                double high) {
  const double v = Number(o, name, static_cast<double>(fallback));
  if (v != std::floor(v) || v < low || v > high)
    throw NamedOptionError(std::string(name) + " must be a whole number from " +
                           std::to_string(static_cast<long long>(low)) + " to " +
                           std::to_string(static_cast<long long>(high)) + ".");
  return static_cast<long long>(v);
}

bool Flag(const NamedOptions& o, const char* name) {
  return Number(o, name, 0.0) != 0.0;
}

std::string OneOf(const NamedOptions& o, const char* name, const std::vector<std::string>& values) {
  const std::string value = Text(o, name, values.front());
  for (const std::string& v : values)
    if (v == value) return value;
  std::string list;
  for (std::size_t k = 0; k < values.size(); ++k)
    list += (k == 0 ? "" : k + 1 == values.size() ? " or " : ", ") + ("\"" + values[k] + "\"");
  throw NamedOptionError(std::string(name) + " must be " + list + ", not \"" + value + "\".");
}

std::vector<std::pair<std::string, std::string>> Pairs(const NamedOptions& o, const char* name) {
  return o.Has(name) ? o.Pairs(name) : std::vector<std::pair<std::string, std::string>>{};
}

ExGaussian Channel(const NamedOptions& o, const char* name, ExGaussian fallback) {
  if (!o.Has(name)) return fallback;
  const std::vector<double> v = Numbers(o, name, 3);
  return {v[0], v[1], v[2]};
}

ImportSettings ImportSettingsOf(const NamedOptions& o) {
  ImportSettings s;
  s.subjectColumn = Text(o, "subject", "subject");
  s.conditionColumn = Text(o, "condition", "condition");
  s.rtColumn = Text(o, "rt", "rt");
  if (o.Has("conditions")) {
    const std::vector<std::string> conditions = o.Texts("conditions");
    if (conditions.size() != 3)
      throw NamedOptionError("conditions must name three values: those of X, Y and XY.");
    s.conditionValues = {conditions[0], conditions[1], conditions[2]};
  }
  s.catchValue = Text(o, "catch", "");
  for (const auto& [column, value] : Pairs(o, "keep")) s.keep.push_back({column, value});
  for (const auto& [column, value] : Pairs(o, "drop")) s.drop.push_back({column, value});
  if (o.Has("rt_range")) {
    const std::vector<double> range = Numbers(o, "rt_range", 2);
    s.rangeGiven = true;
    s.rtMin = range[0];
    s.rtMax = range[1];
  }
  s.rtUnit = *RtUnitNamed(OneOf(o, "rt_unit", {"ms", "s", "0.1ms"}));
  if (o.Has("skip_rows")) s.skipRows = static_cast<int>(Whole(o, "skip_rows", 0, 0, 1e9));
  const std::string decimal = OneOf(o, "decimal", {"guess", "comma", "period"});
  s.decimal = decimal == "comma"    ? DecimalMark::Comma
              : decimal == "period" ? DecimalMark::Period
                                    : DecimalMark::Guess;
  if (o.Has("columns")) s.columns = o.Texts("columns");
  s.sheet = Text(o, "sheet", "");
  s.soaColumn = Text(o, "soa_column", "");
  if (o.Has("soa_value")) s.soa = Number(o, "soa_value", 0.0);
  return s;
}

Settings SettingsOf(const NamedOptions& o) {
  Settings s;
  s.percentiles = static_cast<int>(Whole(o, "percentiles", 10, 1, MaxPctiles));
  if (o.Has("soa")) {
    const std::vector<double> soa = Numbers(o, "soa", 2);
    s.soaX = soa[0];
    s.soaY = soa[1];
  }
  s.grice = Flag(o, "grice");
  s.capacity = Flag(o, "capacity");
  s.andDesign = OneOf(o, "design", {"or", "and"}) == "and";
  // Seeds of 2^53 and more do not pass through a double exactly: refused rather than rounded.
  const auto seed = static_cast<std::uint64_t>(Whole(o, "seed", 1, 0, 9007199254740991.0));
  if (o.Has("permutations")) {
    PermutationSettings p;
    p.permutations = static_cast<int>(Whole(o, "permutations", 10000, 1, MaxPermutations));
    p.seed = seed;
    s.permutation = p;
  }
  // The calibrated test resamples as many studies as the permutation test draws sign vectors.
  if (Flag(o, "calibrated")) {
    s.calibrated = s.permutation ? CalibratedLike(*s.permutation) : CalibratedSettings{};
    s.calibrated->seed = seed;
  }
  if (o.Has("vertical")) {
    const std::vector<double> points = o.Numbers("vertical");
    if (points.size() != 3)
      throw NamedOptionError("vertical must give three probabilities: low, high and step.");
    VerticalSettings v;
    v.low = points[0];
    v.high = points[1];
    v.step = points[2];
    if (s.permutation) v.permutations = s.permutation->permutations;
    v.seed = seed;
    s.vertical = v;
  }
  return s;
}

std::uint64_t WholeArgumentOrThrow(const char* name, double value, double lowest, double highest) {
  if (!(value == std::floor(value) && value >= lowest && value <= highest))
    throw NamedOptionError(std::string(name) + " must be a whole number from " +
                           std::to_string(static_cast<std::uint64_t>(lowest)) + " to " +
                           std::to_string(static_cast<std::uint64_t>(highest)) + ", not " +
                           (std::isnan(value)   ? std::string("NaN")
                            : std::isinf(value) ? std::string(value > 0 ? "Inf" : "-Inf")
                                                : ShortestDouble(value)) +
                           ".");
  return static_cast<std::uint64_t>(value);
}

SimulationSettings SimulationOf(const NamedOptions& o) {
  static const char* const Known[] = {"subjects",   "trials", "x",     "y",
                                      "subject_sd", "model",  "shift", "round"};
  for (const std::string& name : o.Names()) {
    if (std::find_if(std::begin(Known), std::end(Known),
                     [&](const char* k) { return name == k; }) != std::end(Known))
      continue;
    std::string known;
    for (const char* k : Known) known += (known.empty() ? "" : ", ") + std::string(k);
    throw NamedOptionError("The generator has no setting " + Quoted(name) +
                           "; its settings: " + known + ".");
  }
  SimulationSettings s;
  s.subjects = static_cast<int>(Whole(o, "subjects", s.subjects, 1, 1e6));
  s.trials = static_cast<int>(Whole(o, "trials", s.trials, 1, 1e7));
  s.x = Channel(o, "x", s.x);
  s.y = Channel(o, "y", s.y);
  s.subjectSd = Number(o, "subject_sd", s.subjectSd);
  const std::string model = OneOf(o, "model", {"bound", "independent", "grice", "superposition"});
  s.model = model == "bound"         ? RaceModel::Bound
            : model == "independent" ? RaceModel::Independent
            : model == "grice"       ? RaceModel::GriceBound
                                     : RaceModel::Superposition;
  s.shift = Number(o, "shift", s.shift);
  s.roundToMs = !o.Has("round") || Flag(o, "round");
  return s;
}

}  // namespace

Outcome<ImportSettings> ImportSettingsFrom(const NamedOptions& options) {
  return Caught([&] { return ImportSettingsOf(options); });
}

Outcome<Settings> SettingsFrom(const NamedOptions& options) {
  return Caught([&] { return SettingsOf(options); });
}

Outcome<SimulationSettings> SimulationFrom(const NamedOptions& options) {
  return Caught([&] { return SimulationOf(options); });
}

Outcome<std::uint64_t> WholeArgument(const char* name, double value, double lowest,
                                     double highest) {
  return Caught([&] { return WholeArgumentOrThrow(name, value, lowest, highest); });
}

}  // namespace quellon
