/*
 * Turns options given by keyword into the Choices of the option table, and those into resolved
 * settings. ChoicesOf refuses unknown names and walks the table, ChoiceOf reads one row's value
 * according to its type, and ResolveSettings combines the choices and lists their conflicts. The
 * small readers at the top throw NamedOptionError, while the functions outside the unnamed
 * namespace run them through Caught and return an Outcome. The settings of the simulation
 * generator take a separate path through SimulationOf, with a fixed list of names.
 */
#include "quellon/named_options.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "quellon/number_chars.h"

#include "quellon/limits.h"

namespace quellon {
namespace {

// The fallback stands in only for an absent name; a name given with no text or several is an
// error.
std::string Text(const NamedOptions& o, const char* name, const std::string& fallback) {
  if (!o.Has(name)) return fallback;
  const std::vector<std::string> texts = o.Texts(name);
  if (texts.size() != 1) throw NamedOptionError(std::string(name) + " must be one text.");
  return texts[0];
}

// Returns exactly `count` finite numbers, so callers may index them without a check and compare
// them without thinking of NaN.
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
  // This has to come before the cast below, since converting a double outside the range of long
  // long is undefined. It refuses 2.5 because its floor is 2.
  if (v != std::floor(v) || v < low || v > high)
    throw NamedOptionError(std::string(name) + " must be a whole number from " +
                           std::to_string(static_cast<long long>(low)) + " to " +
                           std::to_string(static_cast<long long>(high)) + ".");
  return static_cast<long long>(v);
}

// Absent counts as off, and any number but 0 as on.
bool Flag(const NamedOptions& o, const char* name) {
  return Number(o, name, 0.0) != 0.0;
}

// The first value is the default, so `values` must not be empty.
std::string OneOf(const NamedOptions& o, const char* name, const std::vector<std::string>& values) {
  const std::string value = Text(o, name, values.front());
  for (const std::string& v : values)
    if (v == value) return value;
  std::string list;
  // The last value is joined with "or", the others with commas: three values read "a", "b" or "c",
  // and two read "a" or "b".
  for (std::size_t k = 0; k < values.size(); ++k)
    list += (k == 0 ? "" : k + 1 == values.size() ? " or " : ", ") + ("\"" + values[k] + "\"");
  throw NamedOptionError(std::string(name) + " must be " + list + ", not \"" + value + "\".");
}

std::vector<std::pair<std::string, std::string>> Pairs(const NamedOptions& o, const char* name) {
  return o.Has(name) ? o.Pairs(name) : std::vector<std::pair<std::string, std::string>>{};
}

// All three numbers must be given; a partial channel is not filled up from the fallback.
ExGaussian Channel(const NamedOptions& o, const char* name, ExGaussian fallback) {
  if (!o.Has(name)) return fallback;
  const std::vector<double> v = Numbers(o, name, 3);
  return {v[0], v[1], v[2]};
}

// The packages' seeds pass through a double: 2^53 and more are refused rather than rounded.
constexpr double MaxPackageSeed = 9007199254740991.0;

std::vector<double> FiniteNumbers(const NamedOptions& o, const char* name, std::size_t count) {
  return Numbers(o, name, count);
}

// The row's values from its keyword(s).
Choice ChoiceOf(const NamedOptions& o, const OptionSpec& row, const char* name) {
  Choice c;
  // Points at the row instead of copying it, so the row must outlive the choice.
  c.option = &row;
  const auto count = static_cast<std::size_t>(row.values);
  switch (row.type) {
    case OptionType::Flag:
      break;
    case OptionType::Counts:
    case OptionType::Effect:
      // The plan's grid and effect are plan_study's own arguments.
      throw NamedOptionError(std::string(name) + " is not an option of this call.");
    case OptionType::Whole:
    case OptionType::Percentiles:
      // The fallback 0 is never used: ChoicesOf calls this function only for names that were
      // given.
      c.numbers = {static_cast<double>(Whole(o, name, 0, row.low, row.high))};
      break;
    case OptionType::Seed:
      // Up to this limit a double holds every whole number exactly, so the seed and its copy in
      // `numbers` agree.
      c.seed = static_cast<std::uint64_t>(Whole(o, name, 0, 0, MaxPackageSeed));
      c.numbers = {static_cast<double>(c.seed)};
      break;
    case OptionType::Number:
    case OptionType::Soas:
      c.numbers = FiniteNumbers(o, name, count);
      break;
    case OptionType::Range:
      c.numbers = FiniteNumbers(o, name, 2);
      if (c.numbers[0] > c.numbers[1])
        throw NamedOptionError(std::string(name) +
                               " must be two numbers (low, high) with low "
                               "<= high.");
      break;
    case OptionType::Points: {
      const std::vector<double> points = o.Numbers(name);
      if (points.size() != 3)
        throw NamedOptionError(std::string(name) +
                               " must give three probabilities: low, high and step.");
      // The three numbers are written out as text and read by ReadOption, so that the rules for
      // points stay in one place. Only its verdict counts; the doubles as given are what is stored
      // below.
      const Choice read =
          ReadOption(row,
                     std::vector<std::string>{ShortestDouble(points[0]), ShortestDouble(points[1]),
                                              ShortestDouble(points[2])},
                     Regional{})
              .choice.value_or(Choice{});
      // A refused reading was replaced by an empty Choice, which has no option.
      if (read.option == nullptr)
        throw NamedOptionError(std::string(name) +
                               " must give three probabilities low <= high "
                               "between 0 and 1 and a step above 0, with at most 1000 points.");
      c.numbers = points;
      break;
    }
    case OptionType::Choice: {
      std::vector<std::string> values;
      for (std::string_view list = row.choices; !list.empty();) {
        const std::size_t bar = list.find('|');
        values.emplace_back(list.substr(0, bar));
        // The last value has no bar after it. npos + 1 would wrap to 0 and remove nothing, so the
        // loop would never end; removing the whole rest ends it. A list "a|b" gives a, then b.
        list.remove_prefix(bar == std::string_view::npos ? list.size() : bar + 1);
      }
      c.texts = {OneOf(o, name, values)};
      break;
    }
    case OptionType::Text:
      if (count > 1) {
        const std::vector<std::string> texts = o.Texts(name);
        if (texts.size() != count)
          throw NamedOptionError(
              std::string(name) +
              (row.name == "-conditions"
                   ? std::string(" must name three values: those of X, Y and XY.")
                   : " must name " + std::to_string(count) +
                         " values: " + std::string(row.metavar) + "."));
        c.texts = texts;
      } else {
        c.texts = {Text(o, name, "")};
      }
      break;
    case OptionType::Names:
      // Takes any number of texts, none included.
      c.texts = o.Texts(name);
      break;
    // A filter does not get here, because ChoicesOf adds its pairs itself.
    case OptionType::Filter:
    case OptionType::Title:
    case OptionType::FileName:
    case OptionType::FigureSize:
      break;
  }
  return c;
}

Choices ChoicesOf(const NamedOptions& o) {
  // Every name must be a keyword of the table.
  for (const std::string& name : o.Names()) {
    // The walk over the table below looks only for keywords it knows, so without this check a
    // misspelt option would be ignored in silence.
    if (FindKeyword(name) != nullptr) continue;
    std::string known;
    for (const OptionSpec& row : Options())
      if (!row.keyword.empty()) known += (known.empty() ? "" : ", ") + std::string(row.keyword);
    throw NamedOptionError("There is no option " + Quoted(name) + "; the options: " + known + ".");
  }
  Choices choices;
  // The data are a table whose columns are named by three keywords (their defaults when not
  // given).
  Choice table;
  table.option = FindOption("-table");
  // Each word serves both as the keyword and as the default column name. The order of the three
  // texts is fixed: subject, condition, rt.
  for (const char* column : {"subject", "condition", "rt"})
    table.texts.push_back(Text(o, column, column));
  choices.Add(table);
  // The choices follow the order of the table, not the order in which the caller named them.
  for (const OptionSpec& row : Options()) {
    // A row without a keyword cannot be given by name, and the table was already added above.
    if (row.keyword.empty() || row.name == "-table") continue;
    const std::string keyword(row.keyword);
    // Points into `keyword`, so it is valid for this turn of the loop only.
    const char* name = keyword.c_str();
    if (!o.Has(name)) continue;
    if (row.type == OptionType::Flag) {
      // The vertical test's points as vertical = (low, high, step): its first form.
      if (row.name == "-vertical" && o.Numbers(name).size() != 1) {
        // Takes the row of -vpoints but keeps the caller's name, so the values are read from
        // `vertical` and an error names it. vertical = (0.1, 0.9, 0.1) thus adds two choices, the
        // points and then the switch itself.
        choices.Add(ChoiceOf(o, *FindOption("-vpoints"), name));
        choices.Add(Choice{&row, {}, {}, 0});
        continue;
      }
      // A switch given as 0 adds nothing, just as if it were absent.
      if (Flag(o, name)) choices.Add(Choice{&row, {}, {}, 0});
      continue;
    }
    if (row.type == OptionType::Filter) {
      // One choice per pair, so several filters stay separate.
      for (const auto& [column, value] : Pairs(o, name))
        choices.Add(Choice{&row, {column, value}, {}, 0});
      continue;
    }
    // "guess": the column decides, as when no decimal separator is chosen.
    if (row.name == "-decimal" && Text(o, name, "") == "guess") continue;
    choices.Add(ChoiceOf(o, row, name));
  }
  return choices;
}

// The test is written as a negation so that NaN, for which every comparison is false, is refused
// too. Infinity equals its own floor and is stopped by the range. Both limits must be 0 or more,
// as they and the value are cast to an unsigned type.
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
  // Starts from the defaults, and each field is then its own fallback, so an absent name leaves it
  // as it was. Whether the settings can make a study is asked later, by SimulationRefusal in
  // AnalyzeSimulated.
  SimulationSettings s;
  s.subjects = static_cast<int>(Whole(o, "subjects", s.subjects, 1, 1e6));
  s.trials = static_cast<int>(Whole(o, "trials", s.trials, 1, 1e7));
  s.x = Channel(o, "x", s.x);
  s.y = Channel(o, "y", s.y);
  s.subjectSd = Number(o, "subject_sd", s.subjectSd);
  const std::string model = OneOf(o, "model", {"bound", "independent", "grice", "superposition"});
  // The last branch takes whatever is left, which OneOf limits to "superposition". A new model
  // name needs a branch here too, or it would run as that one.
  s.model = model == "bound"         ? RaceModel::Bound
            : model == "independent" ? RaceModel::Independent
            : model == "grice"       ? RaceModel::GriceBound
                                     : RaceModel::Superposition;
  s.shift = Number(o, "shift", s.shift);
  // Rounding is on when absent; Flag alone would read an absent name as off.
  s.roundToMs = !o.Has("round") || Flag(o, "round");
  return s;
}

}  // namespace

Outcome<Choices> ChoicesFrom(const NamedOptions& options) {
  return Caught([&] { return ChoicesOf(options); });
}

Outcome<ResolvedSettings> ResolveNamedOptions(const NamedOptions& options) {
  const Outcome<Choices> choices = ChoicesFrom(options);
  if (!choices) return choices.error();
  ResolvedSettings settings = ResolveSettings(*choices);
  // Only the first conflict is reported.
  if (!settings.conflicts.empty()) return Error{ErrorKind::Setting, settings.conflicts.front()};
  return settings;
}

Outcome<ResolvedSettings> ResolvePlanOptions(const NamedOptions& options, const PlanArguments& plan,
                                             std::vector<std::string>* command) {
  return Caught([&] {
    // The plan's own arguments are added to the named options before anything is resolved, so
    // conflicts between the two are found as well.
    Choices choices = ChoicesOf(options);
    const auto list = [](const char* name, const std::vector<double>& values, double lowest,
                         double highest) {
      if (values.empty())
        throw NamedOptionError(std::string(name) + " must hold at least one whole number.");
      std::string text;
      for (const double v : values) {
        if (!text.empty()) text += ',';
        // Subjects 10 and 20 become the single text "10,20"; the first value that is not whole or
        // out of range throws.
        text += std::to_string(WholeArgumentOrThrow(name, v, lowest, highest));
      }
      return text;
    };
    choices.Add("-plan", {},
                {list("subjects", plan.subjects, 2, MaxSubjects),
                 list("trials", plan.trials, 1, MaxPlanTrials)});
    if (plan.pilotEffect) {
      // The effect is not a number here, so NaN holds its place and the text says "pilot".
      choices.Add("-effect", {std::nan("")}, {"pilot"});
    } else {
      if (!std::isfinite(plan.effect) || std::fabs(plan.effect) > 1000)
        throw NamedOptionError("effect must be a number of ms from -1000 to 1000 or \"pilot\".");
      choices.Add("-effect", {plan.effect}, {ShortestDouble(plan.effect)});
    }
    choices.Add("-studies", {static_cast<double>(WholeArgumentOrThrow("studies", plan.studies, 1,
                                                                      MaxPlanStudiesPerDesign))});
    ResolvedSettings settings = ResolveSettings(choices);
    if (!settings.conflicts.empty()) throw NamedOptionError(settings.conflicts.front());
    // Written only once the settings are free of conflicts, so refused options leave the caller's
    // list as it was. A null pointer means that the words are not wanted.
    if (command != nullptr) {
      command->clear();
      for (const Choice& c : choices.List())
        for (std::string& word : ChoiceWords(c)) command->push_back(std::move(word));
    }
    return settings;
  });
}

Outcome<SimulationSettings> SimulationFrom(const NamedOptions& options) {
  return Caught([&] { return SimulationOf(options); });
}

Outcome<std::uint64_t> WholeArgument(const char* name, double value, double lowest,
                                     double highest) {
  return Caught([&] { return WholeArgumentOrThrow(name, value, lowest, highest); });
}

}  // namespace quellon
