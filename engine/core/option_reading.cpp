// Finding options, reading their values from the command line, the usage, and the table as
// JSON.
#include <algorithm>
#include <cmath>

#include "quellon/limits.h"
#include "quellon/message_text.h"
#include "quellon/number_chars.h"
#include "quellon/options.h"
#include "quellon/table_text.h"

namespace quellon {

namespace {

// Entries are compared whole and case-sensitively: "lo" is not found in "lin|log". An empty list
// gives false. An empty word matches only an empty entry before another separator, as in "a||b".
bool InList(std::string_view list, std::string_view word, char separator = ' ') {
  while (!list.empty()) {
    const std::size_t end = list.find(separator);
    if (list.substr(0, end) == word) return true;
    // With the last entry checked the search must stop here: npos + 1 wraps to 0, so remove_prefix
    // would take nothing off and the loop would not end.
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

// The parameters after an option as a message quotes them: the first `count`, joined by
// blanks.
std::string Joined(std::span<const std::string> after, std::size_t count) {
  std::string given;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) given += ' ';
    // A parameter that is not there adds nothing, but its blank stays: count 3 with just "1" given
    // yields "1" and two blanks.
    if (k < after.size()) given += after[k];
  }
  return given;
}

std::string Needs(const OptionSpec& o, std::string_view needs) {
  return "Option " + std::string(o.name) + " needs " + std::string(needs);
}

// Values there, but not usable: the parameters are taken all the same.
OptionReading Bad(const OptionSpec& o, std::span<const std::string> after,
                  std::string_view needs = {}) {
  OptionReading r;
  const auto count = static_cast<std::size_t>(o.values);
  r.refusal =
      Needs(o, needs.empty() ? o.needs : needs) + ", not " + Quoted(Joined(after, count)) + ".";
  // This is the option's declared count, not the number of parameters present, so it can exceed
  // after.size() when the option stands near the end of the line.
  r.used = count;
  return r;
}

// Values missing, or options themselves: none is taken, so the ones after the option are read
// as options again.
OptionReading Missing(const OptionSpec& o, std::span<const std::string> after) {
  OptionReading r;
  // The message quotes just the parameters that exist; with none there, the ", not ..." part is
  // left out.
  const std::size_t there = std::min<std::size_t>(static_cast<std::size_t>(o.values), after.size());
  r.refusal = Needs(o, o.needs) + (there == 0 ? "" : ", not " + Quoted(Joined(after, there))) + ".";
  return r;
}

// The values, when they are all there and none is an option itself.
bool TextValuesThere(const OptionSpec& o, std::span<const std::string> after) {
  // This check comes first because the loop below indexes after[k]. Callers that go on to read
  // after[0] also depend on it, which holds as long as the option declares at least one value.
  if (after.size() < static_cast<std::size_t>(o.values)) return false;
  for (int k = 0; k < o.values; ++k)
    if (FindOption(after[k]) != nullptr || IsHelpRequest(after[k])) return false;
  return true;
}

// Wraps a successfully read choice. choice.option must already be set, since the number of
// parameters taken comes from its table entry; it is read before the choice is moved away.
OptionReading Read(Choice choice) {
  OptionReading r;
  r.used = static_cast<std::size_t>(choice.option->values);
  r.choice = std::move(choice);
  return r;
}

// Both bounds are inclusive. Text that is no whole number and a number out of range give the same
// nullopt, so callers answer both with one refusal.
std::optional<double> WholeIn(const OptionSpec& o, const std::string& text) {
  const std::optional<int> value = TryTextToInt(text);
  if (!value || *value < o.low || *value > o.high) return std::nullopt;
  return static_cast<double>(*value);
}

// Empty entries are kept, so "a,,b" gives three names and an empty list gives one empty name. The
// result thus has at least one entry, and callers can detect a missing name between commas.
std::vector<std::string> CommaNames(std::string_view list) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t comma = list.find(',');
    names.emplace_back(TrimCell(list.substr(0, comma)));
    // Leaving before remove_prefix matters: npos + 1 is 0, and the same entry would be added
    // without end.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

// Returns the text with its surrounding quotes. Quote, backslash and newline are escaped; other
// bytes pass unchanged, so UTF-8 text stays as it is.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + '"';
}

// These words go into the JSON table, so changing one changes what readers of that table see. The
// switch has no default, which lets a compiler warn when a new enumerator lacks a case.
const char* TypeName(OptionType type) {
  switch (type) {
    case OptionType::Flag:
      return "flag";
    case OptionType::Whole:
      return "whole";
    case OptionType::Number:
      return "number";
    case OptionType::Range:
      return "range";
    case OptionType::Points:
      return "points";
    case OptionType::Seed:
      return "seed";
    case OptionType::Choice:
      return "choice";
    case OptionType::Text:
      return "text";
    case OptionType::Title:
      return "title";
    case OptionType::FileName:
      return "file";
    case OptionType::Filter:
      return "filter";
    case OptionType::Names:
      return "names";
    case OptionType::FigureSize:
      return "size";
    // Soas shares its word with Number, and Percentiles with Whole: the JSON tells the form of a
    // value, not the way ReadOption treats it.
    case OptionType::Soas:
      return "number";
    case OptionType::Percentiles:
      return "whole";
    case OptionType::Counts:
      return "counts";
    case OptionType::Effect:
      return "effect";
  }
  return "";
}

// As with TypeName, the words are part of the JSON output; a value outside the enumerators gives
// an empty text.
const char* MethodName(OptionMethod method) {
  switch (method) {
    case OptionMethod::Analysis:
      return "analysis";
    case OptionMethod::Permutation:
      return "permutation";
    case OptionMethod::Calibrated:
      return "calibrated";
    case OptionMethod::Grice:
      return "grice";
    case OptionMethod::Capacity:
      return "capacity";
    case OptionMethod::Vertical:
      return "vertical";
    case OptionMethod::Single:
      return "single";
    case OptionMethod::Area:
      return "area";
    case OptionMethod::Import:
      return "import";
    case OptionMethod::Figure:
      return "figure";
    case OptionMethod::Run:
      return "run";
    case OptionMethod::Plan:
      return "plan";
    case OptionMethod::Compare:
      return "compare";
  }
  return "";
}

}  // namespace

// Returns a pointer into the option table. Choices keep these pointers and Choices::Find compares
// them by address, so the table's entries must stay where they are while any choice exists.
const OptionSpec* FindOption(std::string_view name) {
  // A lone "-" or a word without a leading dash is refused before the table is searched. A
  // negative number such as "-5" does go through the search and is an option only if the table
  // lists it.
  if (name.size() < 2 || name[0] != '-') return nullptr;
  for (const OptionSpec& o : Options())
    if (o.name == name || InList(o.aliases, name)) return &o;
  return nullptr;
}

// One option can carry several keywords separated by blanks, one for each of its values for
// instance; any of them finds the same table entry.
const OptionSpec* FindKeyword(std::string_view keyword) {
  if (keyword.empty()) return nullptr;
  for (const OptionSpec& o : Options())
    if (InList(o.keyword, keyword)) return &o;
  return nullptr;
}

bool IsTableOption(const OptionSpec& option) {
  return option.group == OptionGroup::TrialTable && option.name != "-table";
}

// TextValuesThere asks this too, so a help request standing where a text value belongs makes the
// value count as missing.
bool IsHelpRequest(std::string_view param) {
  return param == "--help" || param == "-h" || param == "-help";
}

// The text is built on the first call and kept in a static, so the reference stays valid and later
// calls cost nothing.
const std::string& UsageText() {
  static const std::string text = [] {
    std::string usage =
        "Usage: quellon DATAFILE RESULTSFILE [options]\n"
        "       quellon --help | -h | -help     this usage\n"
        "       quellon --version               the program's version\n"
        "Options (from the third parameter on, matched exactly):\n";
    // Each section is a separate pass over the table, which keeps the table's order within a
    // group. An option whose group has no pass here would be absent from the usage.
    for (const OptionSpec& o : Options())
      if (o.group == OptionGroup::Analysis) usage += o.usage;
    usage +=
        "Planning a study (DATAFILE the pilot; RESULTSFILE the plan's report; the options of the\n"
        "tests to plan as for an analysis):\n";
    for (const OptionSpec& o : Options())
      if (o.group == OptionGroup::Plan) usage += o.usage;
    usage +=
        "Trial tables (DATAFILE has a header row and one row per trial; a folder or a quoted\n"
        "pattern such as \"data/*.csv\" reads its files as one table):\n";
    for (const OptionSpec& o : Options())
      if (o.group == OptionGroup::TrialTable) usage += o.usage;
    usage +=
        "Exit codes: 0 run completed (after a failed analysis the results file is empty and the\n"
        "            last line on standard error says why),\n"
        "            1 fatal data error, 2 file or parameter error.\n";
    return usage;
  }();
  return text;
}

// The last value given wins for an option that is not repeatable. With numbers {50, 100} stored
// and {NaN, 80} added, the result is {50, 80}, placed at the end of the list.
void Choices::Add(Choice choice) {
  if (!choice.option->repeatable) {
    const auto same = [&](const Choice& c) { return c.option == choice.option; };
    // A value that could not be read (an SOA that is no number) keeps the earlier one's.
    if (const Choice* earlier = Find(choice.option->name))
      for (std::size_t k = 0; k < choice.numbers.size() && k < earlier->numbers.size(); ++k)
        if (std::isnan(choice.numbers[k])) choice.numbers[k] = earlier->numbers[k];
    // The erase has to follow the copying above, because earlier points into chosen_. It also has
    // to precede the move below, because the comparison reads choice.option.
    chosen_.erase(std::remove_if(chosen_.begin(), chosen_.end(), same), chosen_.end());
  }
  chosen_.push_back(std::move(choice));
}

// For values that come as numbers and texts rather than command-line words. The name, which may be
// an alias, must be in the table: the option pointer is dereferenced without a test.
void Choices::Add(std::string_view name, std::vector<double> numbers,
                  std::vector<std::string> texts) {
  Choice c;
  c.option = FindOption(name);
  c.numbers = std::move(numbers);
  c.texts = std::move(texts);
  // The seed arrives as a double here, so it must lie from 0 to below 2^64 for the conversion to
  // be defined, and beyond 2^53 not every whole number can be represented.
  if (c.option->type == OptionType::Seed && !c.numbers.empty())
    c.seed = static_cast<std::uint64_t>(c.numbers[0]);
  Add(std::move(c));
}

// The name is resolved through FindOption, so an alias finds the choice as well. The search runs
// from the back and gives the latest of a repeatable option's choices. The pointer is good only
// until the list changes.
const Choice* Choices::Find(std::string_view name) const {
  const OptionSpec* option = FindOption(name);
  for (auto it = chosen_.rbegin(); it != chosen_.rend(); ++it)
    if (it->option == option) return &*it;
  return nullptr;
}

const std::string& ResolvedSettings::OutputFile(std::string_view option) const {
  // A static empty string lets the function return a reference even when the option has no file;
  // callers see an empty name as "no output".
  static const std::string none;
  const auto it = outputs.find(option);
  return it == outputs.end() ? none : it->second;
}

// Turns the parameters after one option into a choice, by the option's type. The numeric types and
// Choice judge the text itself and refuse through Bad, which takes the parameters; the text types
// first ask TextValuesThere and refuse through Missing, which takes none. Soas and Percentiles are
// not refused here.
OptionReading ReadOption(const OptionSpec& o, std::span<const std::string> after,
                         const Regional& regional) {
  Choice c;
  c.option = &o;
  const auto count = static_cast<std::size_t>(o.values);
  // Parameter k after the option; beyond the last one reads as an empty text.
  const auto at = [&](std::size_t k) { return k < after.size() ? after[k] : std::string(); };
  switch (o.type) {
    case OptionType::Flag:
      return Read(std::move(c));
    // The text is passed on unchecked and numbers stays empty, so whoever uses the choice must
    // convert it.
    case OptionType::Percentiles:
      c.texts = {at(0)};
      return Read(std::move(c));
    case OptionType::Soas: {
      // Two independent conversions: a bad first value does not stop the second.
      OptionReading r;
      for (std::size_t k = 0; k < 2; ++k) {
        const std::optional<double> v = TryTextToReal(at(k), regional);
        // NaN marks the value that could not be read. Choices::Add later replaces it with the
        // earlier choice's number at the same position, if there is one.
        c.numbers.push_back(v ? *v : std::nan(""));
        if (!v) ++r.illegalValues;
      }
      r.choice = std::move(c);
      r.used = count;
      return r;
    }
    case OptionType::Whole:
      if (const auto v = WholeIn(o, at(0))) {
        c.numbers = {*v};
        return Read(std::move(c));
      }
      return Bad(o, after);
    case OptionType::Seed:
      if (const auto v = TryTextToUInt64(at(0))) {
        // The exact 64-bit value is kept beside its double, which rounds above 2^53:
        // 9007199254740993 stays itself in seed but becomes 9007199254740992 in numbers.
        c.seed = *v;
        c.numbers = {static_cast<double>(*v)};
        return Read(std::move(c));
      }
      return Bad(o, after);
    case OptionType::Number:
    case OptionType::Range:
    case OptionType::Points: {
      bool numbers = true;
      // The loop goes on after a bad value so that numbers has count entries in any case; the 0.0
      // put in for it is not used, since the whole option is then refused.
      for (std::size_t k = 0; k < count; ++k) {
        const std::optional<double> v = TryTextToReal(at(k), regional);
        numbers = numbers && v && std::isfinite(*v);
        c.numbers.push_back(v ? *v : 0.0);
      }
      if (!numbers) return Bad(o, after);
      // Equal ends are allowed: 5 5 passes, while 5 3 is refused with the wording about order.
      if (o.type == OptionType::Range && c.numbers[0] > c.numbers[1])
        return Bad(o, after, o.needsOrdered);
      if (o.type == OptionType::Points) {
        VerticalSettings points;
        points.low = c.numbers[0];
        points.high = c.numbers[1];
        points.step = c.numbers[2];
        // The points must lie strictly between 0 and 1. 0.05 0.95 0.05 passes; a low of 0 or a
        // high of 1 is refused. This runs before VerticalPoints, which therefore gets ordered ends
        // and a positive step.
        if (!(points.low > 0 && points.low <= points.high && points.high < 1 && points.step > 0))
          return Bad(o, after);
        if (VerticalPoints(points).size() > MaxVerticalPoints) {
          // Bad supplies the count of parameters taken; just its message is replaced, because the
          // values are valid and merely give too many points.
          OptionReading r = Bad(o, after);
          r.refusal = "Option -vpoints gives more than " + std::to_string(MaxVerticalPoints) +
                      " points from LO to HI by STEP; a larger STEP, not " +
                      Quoted(Joined(after, count)) + ".";
          return r;
        }
      }
      return Read(std::move(c));
    }
    case OptionType::Choice:
      // A missing parameter reads as an empty text here and so ends in the refusal, unless the
      // list itself has an empty entry.
      if (InList(o.choices, at(0), '|')) {
        c.texts = {at(0)};
        return Read(std::move(c));
      }
      return Bad(o, after);
    case OptionType::FigureSize:
      if (const auto size = ParseFigureSize(at(0))) {
        c.numbers = {size->first, size->second};
        c.texts = {at(0)};  // as given, for the command that repeats it
        return Read(std::move(c));
      }
      return Bad(o, after);
    case OptionType::Title: {
      // Any text, the empty one included (no title); only a missing value is refused.
      if (!after.empty()) {
        c.texts = {after[0]};
        return Read(std::move(c));
      }
      OptionReading r;
      r.refusal = Needs(o, o.needs) + ".";
      // No parameter follows in this case, so the count taken runs past the end, as it can after
      // Bad.
      r.used = count;
      return r;
    }
    case OptionType::FileName:
      // A name that is there, not empty and not an option itself.
      if (!TextValuesThere(o, after) || after[0].empty()) return Missing(o, after);
      c.texts = {after[0]};
      return Read(std::move(c));
    case OptionType::Text:
    case OptionType::Filter:
      if (!TextValuesThere(o, after)) return Missing(o, after);
      c.texts.assign(after.begin(), after.begin() + o.values);
      return Read(std::move(c));
    case OptionType::Counts: {
      if (!TextValuesThere(o, after)) return Missing(o, after);
      // A parameter may be a comma list, and each of its entries must be a whole number within the
      // option's bounds. The texts are stored as given, so their users split them again.
      for (std::size_t k = 0; k < count; ++k)
        for (const std::string& each : CommaNames(after[k]))
          if (!WholeIn(o, each)) return Bad(o, after);
      c.texts.assign(after.begin(), after.begin() + o.values);
      return Read(std::move(c));
    }
    case OptionType::Effect: {
      if (!TextValuesThere(o, after)) return Missing(o, after);
      c.texts = {after[0]};
      if (after[0] == "pilot") {
        // NaN stands for the word "pilot". A typed number must be finite to be accepted below, so
        // it cannot be confused with this marker.
        c.numbers = {std::nan("")};
        return Read(std::move(c));
      }
      const std::optional<double> v = TryTextToReal(after[0], regional);
      if (!v || !std::isfinite(*v) || *v < o.low || *v > o.high) return Bad(o, after);
      c.numbers = {*v};
      return Read(std::move(c));
    }
    case OptionType::Names: {
      if (!TextValuesThere(o, after)) return Missing(o, after);
      // The split keeps empty entries, which is what lets the next check refuse "a,,b" or a
      // trailing comma.
      c.texts = CommaNames(after[0]);
      if (std::any_of(c.texts.begin(), c.texts.end(), [](const auto& n) { return n.empty(); }))
        return Bad(o, after);
      return Read(std::move(c));
    }
  }
  // Every type listed above returns from its own case; this serves a value outside them.
  return Bad(o, after);
}

// The reverse of ReadOption: the option's table name, even if an alias was typed, followed by its
// values. Where a type can hold both, the text as given is preferred and the numbers serve choices
// added without texts. The at() calls throw if neither is there.
std::vector<std::string> ChoiceWords(const Choice& c) {
  const OptionSpec& o = *c.option;
  std::vector<std::string> words = {std::string(o.name)};
  const auto number = [](double v) { return ShortestDouble(v); };
  switch (o.type) {
    case OptionType::Flag:
      break;
    case OptionType::Whole:
      // Going through an integer keeps plain digits. ShortestDouble would write 100000 as 1e+05,
      // since that is one character shorter.
      words.push_back(std::to_string(static_cast<long long>(c.numbers.at(0))));
      break;
    case OptionType::Seed:
      // Written from seed and not from numbers, so that large seeds come back digit for digit.
      words.push_back(std::to_string(c.seed));
      break;
    case OptionType::Percentiles:
      words.push_back(!c.texts.empty() ? c.texts[0]
                                       : std::to_string(static_cast<long long>(c.numbers.at(0))));
      break;
    case OptionType::Number:
    case OptionType::Range:
    case OptionType::Points:
    case OptionType::Soas:
      for (const double v : c.numbers) words.push_back(number(v));
      break;
    case OptionType::FigureSize:
      // Without a text the size is rebuilt from the two numbers: 6 and 4 give "6x4in".
      words.push_back(!c.texts.empty()
                          ? c.texts[0]
                          : number(c.numbers.at(0)) + "x" + number(c.numbers.at(1)) + "in");
      break;
    case OptionType::Names: {
      std::string joined;
      for (const std::string& t : c.texts) joined += (joined.empty() ? "" : ",") + t;
      words.push_back(joined);
      break;
    }
    case OptionType::Effect:
      if (!c.texts.empty())
        words.push_back(c.texts[0]);
      else
        words.push_back(std::isnan(c.numbers.at(0)) ? std::string("pilot") : number(c.numbers[0]));
      break;
    case OptionType::Choice:
    case OptionType::Text:
    case OptionType::Title:
    case OptionType::FileName:
    case OptionType::Filter:
    case OptionType::Counts:
      words.insert(words.end(), c.texts.begin(), c.texts.end());
      break;
  }
  return words;
}

// Gives one entry for each keyword, not for each option: an option with two keywords yields two
// entries that point to the same table row.
std::vector<PackageKeyword> PackageKeywords(PackageCall call) {
  std::vector<PackageKeyword> out;
  for (const OptionSpec& o : Options()) {
    // Options without a keyword and those that write an output are left out for every call; the
    // two lines below then narrow the list for the particular call.
    if (o.keyword.empty() || o.output != OutputKind::None) continue;
    if (call == PackageCall::ReadTrialTable && o.method != OptionMethod::Import) continue;
    if (call == PackageCall::RaceTest && o.readerOnly) continue;
    std::string_view keywords = o.keyword;
    while (!keywords.empty()) {
      const std::size_t blank = keywords.find(' ');
      PackageKeyword k{std::string(keywords.substr(0, blank)), &o, {}};
      // read_trial_table takes the SOA to keep as soa (it has no SOAs of X and Y).
      if (call == PackageCall::ReadTrialTable && o.name == "-soa") k.keyword = "soa";
      // At the last keyword the whole rest is removed, which ends the loop; blank + 1 would wrap
      // to 0 there and repeat the same keyword for ever.
      keywords.remove_prefix(blank == std::string_view::npos ? keywords.size() : blank + 1);
      // d refers into k, so the default must be complete before k is moved into the list at the
      // end of the loop.
      PackageDefault& d = k.fallback;
      std::vector<std::string> words;
      for (std::string_view rest = o.defaultValue; !rest.empty();) {
        const std::size_t gap = rest.find(' ');
        words.emplace_back(rest.substr(0, gap));
        rest.remove_prefix(gap == std::string_view::npos ? rest.size() : gap + 1);
      }
      // The first matching branch decides. Options that match none keep the fallback's initial
      // state.
      if (o.type == OptionType::Flag) {
        d.kind = PackageDefault::Kind::False;
      } else if (o.name == "-table") {
        // The default is the keyword itself, so when the option has several keywords each gets its
        // own name.
        d = {PackageDefault::Kind::Texts, {}, {k.keyword}};
      } else if (o.type == OptionType::Percentiles || o.type == OptionType::Soas) {
        d.kind = PackageDefault::Kind::Numbers;
        // std::stod throws on a word that does not begin with a number, so the table defaults of
        // these two types must consist of numbers.
        for (const std::string& w : words) d.numbers.push_back(std::stod(w));
      } else if (o.type == OptionType::Text && o.values > 1 &&
                 words.size() == static_cast<std::size_t>(o.values)) {
        d = {PackageDefault::Kind::Texts, {}, words};
      } else if (o.type == OptionType::Choice && o.method != OptionMethod::Import &&
                 InList(o.choices, o.defaultValue, '|')) {
        d = {PackageDefault::Kind::Texts, {}, {std::string(o.defaultValue)}};
      }
      out.push_back(std::move(k));
    }
  }
  return out;
}

// One object per option, in table order. Aliases, keywords and choices stay single strings with
// their separators, so the reader has to split them.
std::string OptionsJson() {
  std::string out = "[";
  for (const OptionSpec& o : Options()) {
    // The opening bracket alone has size 1, so the comma is written before all objects but the
    // first.
    if (out.size() > 1) out += ",\n";
    // low and high must be finite in the table, since ShortestDouble writes infinity and NaN as
    // words that JSON does not know.
    out += "{\"name\":" + Json(o.name) + ",\"aliases\":" + Json(o.aliases) +
           ",\"keyword\":" + Json(o.keyword) + ",\"type\":\"" + TypeName(o.type) +
           "\",\"values\":" + std::to_string(o.values) + ",\"metavar\":" + Json(o.metavar) +
           ",\"low\":" + ShortestDouble(o.low) + ",\"high\":" + ShortestDouble(o.high) +
           ",\"choices\":" + Json(o.choices) + ",\"default\":" + Json(o.defaultValue) +
           ",\"help\":" + Json(o.help) + ",\"method\":\"" + MethodName(o.method) +
           "\",\"table\":" + (o.group == OptionGroup::TrialTable ? "true" : "false") +
           ",\"repeatable\":" + (o.repeatable ? "true" : "false") +
           ",\"readerOnly\":" + (o.readerOnly ? "true" : "false") +
           ",\"details\":" + Json(o.details) +
           ",\"output\":" + (o.output != OutputKind::None ? "true" : "false") +
           ",\"implies\":" + Json(o.implies) + "}";
  }
  return out + "]\n";
}

}  // namespace quellon

namespace quellon {

namespace {

// A word as a POSIX shell reads it back: as it is where it has only safe characters,
// otherwise in single quotes.
std::string ShellWord(const std::string& word) {
  // An empty word is not plain: unquoted it would vanish and shift the parameters after it. The
  // lambda takes unsigned char because isalnum is undefined for negative values other than EOF.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("-_.,/=:+%@").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) {
    // A single quote cannot stand inside single quotes, so the quoted part is closed, an escaped
    // quote added and the quoting reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace

// The words follow the table's order, not the order of entry, so the same settings give the same
// command; choices of one repeatable option keep their order among themselves.
std::vector<std::string> EquivalentOptionWords(const Choices& choices) {
  std::vector<std::string> words;
  for (const OptionSpec& option : Options()) {
    if (option.output != OutputKind::None) continue;
    for (const Choice& c : choices.List()) {
      if (c.option == nullptr || c.option->name != option.name) continue;
      std::vector<std::string> w = ChoiceWords(c);
      std::string values;
      for (std::size_t k = 1; k < w.size(); ++k) {
        if (k > 1) values += ' ';
        values += w[k];
      }
      // The values are joined by blanks, as the table writes its defaults, and dropped when equal:
      // "5" and "95" against "5 95". The comparison is of text, so a numeric default must be
      // written in its shortest form: 0.5, not 0.50. A flag has no values and is kept.
      if (w.size() > 1 && values == option.defaultValue) continue;
      words.insert(words.end(), w.begin(), w.end());
    }
  }
  return words;
}

// Both file names come first because options are read from the third parameter on. Every part but
// the program's name goes through ShellWord, so names with blanks survive being pasted into a
// shell.
std::string CommandLineText(const std::string& dataFile, const std::string& resultsFile,
                            const std::vector<std::string>& words) {
  std::string command = "quellon";
  for (const std::string* word : {&dataFile, &resultsFile}) {
    command += ' ';
    command += ShellWord(*word);
  }
  for (const std::string& word : words) {
    command += ' ';
    command += ShellWord(word);
  }
  return command;
}

}  // namespace quellon
