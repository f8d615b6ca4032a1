// The settings of a front end's choices: each option's row sets its own, then the tests that
// take the permutation test's count, range and seed get them.
#include "quellon/options.h"
#include "quellon/text_to_number.h"

namespace quellon {

namespace {

// An option chosen, or set by another chosen one (-verticalcsv sets -vertical).
bool Chosen(const Choices& choices, std::string_view name) {
  if (choices.Has(name)) return true;
  for (const Choice& c : choices.List())
    if (c.option->implies == name) return true;
  return false;
}

void AddConflicts(const Choices& choices, ResolvedSettings& s) {
  if (!s.table) return;
  // A value that stands for two conditions would give one of them the other's trials.
  if (auto clash = ConditionValueClash(s.import)) s.conflicts.push_back(*clash);
  // Each SOA's analysis takes its SOAs from the column.
  if (!s.import.soaColumn.empty() && choices.Has("-soas"))
    s.conflicts.push_back(
        "Options -soas and -soacolumn cannot be combined: the SOA column gives each analysis "
        "its SOAs (-soas 0 v for an SOA v of 0 or more, -soas |v| 0 below 0).");
  if (s.import.soa && s.import.soaColumn.empty())
    s.conflicts.push_back("Option -soa needs -soacolumn: it chooses one SOA of the SOA column.");
}

// The plan of -plan, and the choices that mean nothing with it or without it.
void ResolvePlan(const Choices& choices, ResolvedSettings& s) {
  const Choice* grid = choices.Find("-plan");
  if (grid == nullptr) {
    for (const char* name : {"-effect", "-studies", "-plancsv", "-planplot"})
      if (choices.Has(name))
        s.conflicts.push_back("Option " + std::string(name) +
                              " needs -plan: it belongs to a plan of a study.");
    return;
  }
  PlanSettings plan;
  std::vector<int>* lists[2] = {&plan.subjects, &plan.trials};
  for (std::size_t k = 0; k < 2; ++k) {
    lists[k]->clear();
    std::string_view list = grid->texts.at(k);
    while (true) {
      const std::size_t comma = list.find(',');
      if (const std::optional<int> n = TryTextToInt(std::string(list.substr(0, comma))))
        lists[k]->push_back(*n);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  if (const Choice* effect = choices.Find("-effect")) {
    if (effect->texts.at(0) == "pilot") {
      plan.effect = PlanEffect::Pilot;
    } else {
      plan.effect = PlanEffect::Shift;
      plan.shift = effect->numbers.at(0);
    }
  }
  if (const Choice* studies = choices.Find("-studies"))
    plan.studies = static_cast<int>(studies->numbers.at(0));
  plan.seed = s.analysis.permutation ? s.analysis.permutation->seed : PermutationSettings{}.seed;
  if (const Choice* seed = choices.Find("-seed")) plan.seed = seed->seed;
  s.plan = plan;
  // A plan writes its own report and tables; an analysis's outputs and the tests it does not
  // count would only cost time.
  for (const Choice& c : choices.List()) {
    const OptionSpec& o = *c.option;
    const bool analysisOutput = o.output != OutputKind::None && o.method != OptionMethod::Plan &&
                                o.output != OutputKind::HtmlReport &&
                                o.output != OutputKind::SavedData &&
                                o.output != OutputKind::ImportSummary;
    if (analysisOutput)
      s.conflicts.push_back("Option " + std::string(o.name) +
                            " writes an analysis's output; a plan (-plan) writes its report, "
                            "-plancsv and -planplot.");
    if (o.name == "-grice" || o.name == "-single")
      s.conflicts.push_back("Option " + std::string(o.name) +
                            " is not a test a plan counts: it plans the uncorrected, "
                            "permutation, calibrated, vertical, area and capacity tests.");
  }
  if (s.table && !s.import.soaColumn.empty() && !s.import.soa)
    s.conflicts.push_back(
        "Option -plan plans one analysis: choose the pilot's SOA with -soa, or leave out "
        "-soacolumn.");
}

// A comparison's choices that cannot go together: both kinds, a plan, an analysis's outputs
// (which group's would they be?), an SOA column without its one SOA.
void ResolveComparison(const Choices& choices, ResolvedSettings& s) {
  for (const auto& [option, needs] :
       {std::pair{"-groups", "-group"}, {"-groupcsv", "-group"}, {"-contrastcsv", "-contrast"}})
    if (choices.Has(option) && !choices.Has(needs))
      s.conflicts.push_back("Option " + std::string(option) + " needs " + needs + ".");
  if (!s.Compares()) return;
  if (choices.Has("-group") && choices.Has("-contrast"))
    s.conflicts.push_back(
        "Options -group and -contrast cannot be combined: a run makes one comparison.");
  if (s.plan)
    s.conflicts.push_back(
        "Option -plan cannot be combined with a comparison (-group, "
        "-contrast).");
  for (const Choice& c : choices.List()) {
    const OptionSpec& o = *c.option;
    const bool analysisOutput = o.output != OutputKind::None && o.method != OptionMethod::Compare &&
                                o.method != OptionMethod::Plan && o.output != OutputKind::Figure &&
                                o.output != OutputKind::HtmlReport &&
                                o.output != OutputKind::SavedData &&
                                o.output != OutputKind::ImportSummary;
    if (analysisOutput)
      s.conflicts.push_back("Option " + std::string(o.name) +
                            " writes one analysis's output; a comparison writes its report, "
                            "-groupcsv or -contrastcsv and -plot.");
  }
  if (!s.import.soaColumn.empty() && !s.import.soa)
    s.conflicts.push_back(
        "A comparison compares one analysis: choose its SOA with -soa, or leave out "
        "-soacolumn.");
}

}  // namespace

ResolvedSettings ResolveSettings(const Choices& choices) {
  ResolvedSettings s;
  for (const Choice& c : choices.List()) {
    if (c.option->apply != nullptr) c.option->apply(c, s);
    // The option another one sets, with no values of its own (-capacity of -capacityplot).
    if (const OptionSpec* implied = FindOption(c.option->implies);
        implied != nullptr && implied->apply != nullptr && !choices.Has(implied->name)) {
      implied->apply(Choice{implied, {}, {}, 0}, s);
    }
  }

  // The permutation test's count (when it runs), range and seed, which the other
  // resampling tests share.
  const Choice* count = choices.Find("-permutations");
  PermutationSettings permutation;
  if (count) permutation.permutations = static_cast<int>(count->numbers.at(0));
  if (const Choice* range = choices.Find("-permrange")) {
    permutation.low = range->numbers.at(0);
    permutation.high = range->numbers.at(1);
  }
  if (const Choice* seed = choices.Find("-seed")) permutation.seed = seed->seed;
  s.seed = permutation.seed;
  if (count)
    s.analysis.permutation = permutation;
  else
    s.analysis.permutation.reset();

  if (Chosen(choices, "-vertical")) {
    VerticalSettings vertical;
    if (const Choice* points = choices.Find("-vpoints")) {
      vertical.low = points->numbers.at(0);
      vertical.high = points->numbers.at(1);
      vertical.step = points->numbers.at(2);
    }
    if (count) vertical.permutations = permutation.permutations;
    vertical.seed = permutation.seed;
    s.analysis.vertical = vertical;
  }
  // As many resampled studies as the permutation test's sign vectors (its default without
  // them), over its range of points, from its seed.
  if (Chosen(choices, "-calibrated")) {
    s.analysis.calibrated = CalibratedLike(permutation);
    if (!count) s.analysis.calibrated->resamples = CalibratedSettings{}.resamples;
  }
  if (Chosen(choices, "-single")) {
    SingleSettings single;
    if (const Choice* resamples = choices.Find("-resamples"))
      single.resamples = static_cast<int>(resamples->numbers.at(0));
    single.seed = permutation.seed;
    s.analysis.single = single;
  }
  if (Chosen(choices, "-area")) {
    AreaSettings area;
    if (count) area.permutations = permutation.permutations;
    area.seed = permutation.seed;
    s.analysis.area = area;
  }
  AddConflicts(choices, s);
  ResolvePlan(choices, s);
  ResolveComparison(choices, s);
  return s;
}

}  // namespace quellon
