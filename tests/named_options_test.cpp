// The packages' named options: defaults, every option reaching its setting, and refusals
// that name the option.
#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "outcome_checks.h"
#include "quellon/named_options.h"

namespace quellon {
namespace {

using testing::ErrorText;
using testing::Must;

using Value = std::variant<std::vector<std::string>, std::vector<double>,
                           std::vector<std::pair<std::string, std::string>>>;

// Options as a package would pass them, in a map.
class MapOptions : public NamedOptions {
 public:
  // Takes the map by value and moves it in, so the object owns its options and a temporary map may
  // be passed.
  explicit MapOptions(std::map<std::string, Value> values) : values_(std::move(values)) {}
  bool Has(const char* name) const override { return values_.count(name) > 0; }
  // The caller must ask Has first and must know the option's kind: at throws for a name that was
  // not given, and get throws when the value is of another kind. The same holds for Numbers and
  // Pairs.
  std::vector<std::string> Texts(const char* name) const override {
    return std::get<std::vector<std::string>>(values_.at(name));
  }
  std::vector<double> Numbers(const char* name) const override {
    return std::get<std::vector<double>>(values_.at(name));
  }
  std::vector<std::pair<std::string, std::string>> Pairs(const char* name) const override {
    return std::get<std::vector<std::pair<std::string, std::string>>>(values_.at(name));
  }
  // The other calls answer for a name the caller already knows; this one lists what was given, so
  // that a misspelt name can be noticed. The order is the map's, alphabetical.
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& [name, value] : values_) names.push_back(name);
    return names;
  }

 private:
  // The alternative held by the variant is the option's kind, so a test must write Numbers{1} even
  // for a switch or a single number.
  std::map<std::string, Value> values_;
};

using Texts = std::vector<std::string>;
using Numbers = std::vector<double>;

// An empty map has to resolve without an error, and each optional method must stay off until its
// option is given.
TEST(NamedOptionsTest, DefaultsAreThePrograms) {
  const MapOptions none({});
  const ResolvedSettings resolved = Must(ResolveNamedOptions(none));
  const Settings& s = resolved.analysis;
  EXPECT_EQ(s.percentiles, 10);
  EXPECT_FALSE(s.permutation || s.vertical || s.calibrated || s.grice || s.capacity ||
               s.andDesign || s.single || s.area);
  EXPECT_TRUE(resolved.table && resolved.showWarnings);
  const ImportSettings& i = resolved.import;
  EXPECT_EQ(i.subjectColumn, "subject");
  EXPECT_EQ(i.conditionValues[2], "XY");
  // The number of rows to skip is left to be guessed from the data unless it is given.
  EXPECT_EQ(i.skipRows, GuessSkipRows);
  // The generator reads its settings from the same kind of options, so the empty map serves it
  // too.
  EXPECT_EQ(Must(SimulationFrom(none)).model, RaceModel::Bound);
}

TEST(NamedOptionsTest, EveryOptionReachesItsSetting) {
  // Values are chosen to differ from the defaults where possible, and some feed several settings
  // at once: permutations sets the count of four methods, seed reaches four, and permrange gives
  // both the calibrated and the permutation range. The seed is 2^53 - 1, the largest that is
  // accepted, and must arrive without losing a digit on its way through a double.
  const MapOptions o({{"percentiles", Numbers{4}},
                      {"soa", Numbers{-5, 3}},
                      {"grice", Numbers{1}},
                      {"design", Texts{"and"}},
                      {"permutations", Numbers{2000}},
                      {"calibrated", Numbers{1}},
                      {"seed", Numbers{9007199254740991.0}},
                      {"vertical", Numbers{0.1, 0.3, 0.1}},
                      {"conditions", Texts{"a", "v", "av|va"}},
                      {"keep", std::vector<std::pair<std::string, std::string>>{{"ok", "1"}}},
                      {"rt_range", Numbers{100, 2000}},
                      {"rt_unit", Texts{"s"}},
                      {"decimal", Texts{"comma"}},
                      {"single", Numbers{1}},
                      {"resamples", Numbers{499}},
                      {"area", Numbers{1}},
                      {"permrange", Numbers{0.1, 0.4}},
                      {"skipwarnings", Numbers{1}}});
  const ResolvedSettings resolved = Must(ResolveNamedOptions(o));
  const Settings& s = resolved.analysis;
  EXPECT_EQ(s.percentiles, 4);
  // The first of the two soa numbers belongs to X.
  EXPECT_EQ(s.soaX, -5);
  EXPECT_TRUE(s.grice && s.andDesign);
  EXPECT_EQ(s.permutation->permutations, 2000);
  EXPECT_EQ(s.permutation->seed, 9007199254740991ULL);
  EXPECT_EQ(s.vertical->permutations, 2000);
  EXPECT_EQ(s.vertical->seed, 9007199254740991ULL);
  // The calibrated method calls its count resamples but takes it from permutations; the option
  // resamples, 499 here, goes to the single method.
  EXPECT_EQ(s.calibrated->resamples, 2000);
  EXPECT_EQ(s.calibrated->seed, 9007199254740991ULL);
  // The two ends of permrange are checked on different methods: the low end here, the high end on
  // the permutation test.
  EXPECT_EQ(s.calibrated->low, 0.1);
  EXPECT_EQ(s.permutation->high, 0.4);
  EXPECT_EQ(s.single->resamples, 499);
  EXPECT_EQ(s.single->seed, 9007199254740991ULL);
  EXPECT_EQ(s.area->permutations, 2000);
  // The option is worded the other way round: skipwarnings of 1 turns showWarnings off.
  EXPECT_FALSE(resolved.showWarnings);
  const ImportSettings& i = resolved.import;
  // The text is kept as one condition value; it is not split at the bar here.
  EXPECT_EQ(i.conditionValues[2], "av|va");
  EXPECT_EQ(i.keep.at(0).column, "ok");
  EXPECT_TRUE(i.rangeGiven);
  EXPECT_EQ(i.rtUnit, RtUnit::Seconds);
  EXPECT_EQ(i.decimal, DecimalMark::Comma);
  const ImportSettings atSoa = Must(ResolveNamedOptions(MapOptions({{"soa_value", Numbers{33}},
                                                                    {"soa_column", Texts{"lag"}}})))
                                   .import;
  EXPECT_EQ(*atSoa.soa, 33);
  EXPECT_EQ(atSoa.soaColumn, "lag");
  const SimulationSettings sim = Must(
      SimulationFrom(MapOptions({{"model", Texts{"independent"}}, {"x", Numbers{300, 20, 50}}})));
  EXPECT_EQ(sim.model, RaceModel::Independent);
  // The three numbers of x are given by position, and the third, 50, is tau.
  EXPECT_EQ(sim.x.tau, 50);
  EXPECT_EQ(Must(SimulationFrom(MapOptions({{"model", Texts{"grice"}}}))).model,
            RaceModel::GriceBound);
  EXPECT_EQ(Must(SimulationFrom(MapOptions({{"model", Texts{"superposition"}}}))).model,
            RaceModel::Superposition);
}

TEST(NamedOptionsTest, RefusalsNameTheOption) {
  // The message need only be the beginning of the full text, so a case can leave out a long ending
  // such as the list of options.
  struct Case {
    const char* name;
    std::map<std::string, Value> values;
    const char* message;
  };
  // Several cases sit right at a limit: 0 percentiles is one below the range, and the seed
  // 9007199254740992 is 2^53, one above the largest accepted. From there on a double can no longer
  // tell neighbouring whole numbers apart: 2^53 + 1 would be read as 2^53.
  const std::vector<Case> cases = {
      {"no percentiles",
       {{"percentiles", Numbers{0}}},
       "percentiles must be a whole number from 1 to 100."},
      {"half a percentile", {{"percentiles", Numbers{2.5}}}, "percentiles must be a whole number"},
      {"design", {{"design", Texts{"xor"}}}, "design must be \"or\" or \"and\", not \"xor\"."},
      {"one soa", {{"soa", Numbers{0}}}, "soa must be 2 numbers."},
      {"infinite soa", {{"soa", Numbers{0, 1.0 / 0.0}}}, "soa must be finite."},
      {"seed too large", {{"seed", Numbers{9007199254740992.0}}}, "seed must be a whole number"},
      {"no permutations", {{"permutations", Numbers{0}}}, "permutations must be a whole number"},
      {"two conditions", {{"conditions", Texts{"X", "Y"}}}, "conditions must name three values"},
      {"unit", {{"rt_unit", Texts{"min"}}}, "rt_unit must be \"ms\", \"s\" or \"0.1ms\""},
      {"vertical", {{"vertical", Numbers{0.1, 0.2}}}, "vertical must give three probabilities"},
      {"range out of order", {{"permrange", Numbers{0.4, 0.1}}}, "permrange must be two numbers"},
      {"resamples", {{"resamples", Numbers{0}}}, "resamples must be a whole number from 1 to"},
      {"a typo",
       {{"permutation", Numbers{100}}},
       "There is no option \"permutation\"; the options:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MapOptions o(c.values);
    const std::string message = ErrorText(ResolveNamedOptions(o));
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix; the whole message is printed when it fails.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
  // The generator's refusals carry the kind Setting, both for an unknown model and for x with two
  // numbers in place of three.
  EXPECT_EQ(SimulationFrom(MapOptions({{"model", Texts{"coactive"}}})).error().kind,
            ErrorKind::Setting);
  EXPECT_EQ(SimulationFrom(MapOptions({{"x", Numbers{1, 2}}})).error().kind, ErrorKind::Setting);
  // A typo's default was used without a word.
  EXPECT_EQ(
      ErrorText(SimulationFrom(MapOptions({{"subjects", Numbers{5}}, {"trails", Numbers{40}}}))),
      "The generator has no setting \"trails\"; its settings: subjects, trials, x, y, "
      "subject_sd, model, shift, round.");
}

TEST(NamedOptionsTest, CountsAreWholeNumbersInTheirRange) {
  // n = 1e20 or Inf became 0 studies through size_t, 2.7 became 2, -1 was taken.
  struct Case {
    double value;
    const char* message;
  };
  // The bad values must be caught while still doubles, since converting NaN, infinity or 1e20 to
  // an integer type is undefined. NaN also compares false with both limits, so asking whether it
  // is below or above the range would not find it.
  for (const Case& c :
       std::vector<Case>{{1e20, "n must be a whole number from 0 to 100000000, not 1e+20."},
                         {1.0 / 0.0, "n must be a whole number from 0 to 100000000, not Inf."},
                         {std::nan(""), "n must be a whole number from 0 to 100000000, not NaN."},
                         {2.7, "n must be a whole number from 0 to 100000000, not 2.7."},
                         {-1, "n must be a whole number from 0 to 100000000, not -1."}}) {
    EXPECT_EQ(ErrorText(WholeArgument("n", c.value, 0, MaxStudiesPerCall)), c.message);
  }
  // Both upper limits belong to their ranges: 1e8 is accepted here, and 2^53 - 1 for an index
  // below, each returned as the exact integer.
  EXPECT_EQ(Must(WholeArgument("n", 1e8, 0, MaxStudiesPerCall)), 100000000u);
  EXPECT_EQ(Must(WholeArgument("first_index", MaxExactWhole, 0, MaxExactWhole)), 9007199254740991u);
}

}  // namespace
}  // namespace quellon
