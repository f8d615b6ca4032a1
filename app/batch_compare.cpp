#include "app/batch_compare.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "app/outcome.h"
#include "app/text_numbers.h"
#include "quellon/comparison_report.h"
#include "quellon/message_text.h"

namespace quellon {

namespace {

std::string Listed(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& v : values) text += (text.empty() ? "" : ", ") + Quoted(v);
  return text;
}

Study SubjectsOf(const TrialImport& table, const std::vector<std::size_t>& which) {
  const Study all = table.ToStudy();
  Study out;
  for (const std::size_t s : which) out.subjects.push_back(all.subjects[s]);
  return out;
}

}  // namespace

Outcome<ComparedStudies> StudiesToCompare(const ResolvedSettings& settings,
                                          const TableSource& source, const TrialImport& table,
                                          const Regional& regional) {
  ComparedStudies out;
  if (!settings.import.groupColumn.empty()) {
    out.column = settings.import.groupColumn;
    std::vector<std::string> groups;
    for (const ImportedSubject& s : table.subjects)
      if (std::find(groups.begin(), groups.end(), s.group) == groups.end())
        groups.push_back(s.group);
    if (!settings.groups.empty()) {
      for (const std::string& wanted : settings.groups)
        if (std::find(groups.begin(), groups.end(), wanted) == groups.end())
          return Error{ErrorKind::Data, "The group column " + Quoted(out.column) +
                                            " has no group " + Quoted(wanted) +
                                            "; its groups: " + Listed(groups) + "."};
      if (settings.groups[0] == settings.groups[1])
        return Error{ErrorKind::Setting, "Option -groups needs two different groups."};
      groups = settings.groups;
    } else if (groups.size() != 2) {
      return Error{
          ErrorKind::Data,
          "The group column " + Quoted(out.column) + " has " + std::to_string(groups.size()) +
              (groups.size() == 1 ? " group" : " groups") + ": " + Listed(groups) +
              (groups.size() > 2 ? "; choose two with -groups A B." : "; a comparison needs two.")};
    }
    out.nameA = groups[0];
    out.nameB = groups[1];
    std::vector<std::size_t> a, b;
    for (std::size_t s = 0; s < table.subjects.size(); ++s) {
      if (table.subjects[s].group == out.nameA) a.push_back(s);
      if (table.subjects[s].group == out.nameB) b.push_back(s);
    }
    out.a = SubjectsOf(table, a);
    out.b = SubjectsOf(table, b);
    return out;
  }
  // Each level's trials: the table again with the level's rows kept.
  out.within = true;
  out.column = settings.contrast.at(0);
  out.nameA = settings.contrast.at(1);
  out.nameB = settings.contrast.at(2);
  if (out.nameA == out.nameB)
    return Error{ErrorKind::Setting, "Option -contrast needs two different levels."};
  TrialImport levels[2];
  for (int l = 0; l < 2; ++l) {
    ImportSettings at = settings.import;
    at.keep.push_back({out.column, l == 0 ? out.nameA : out.nameB});
    Outcome<TrialImport> imported = source.Import(at, regional);
    const std::string level =
        "Level " + Quoted(l == 0 ? out.nameA : out.nameB) + " of " + Quoted(out.column) + ": ";
    if (!imported) return Error{ErrorKind::Data, level + imported.error().message};
    levels[l] = std::move(imported).value();
  }
  // The subjects of the table, in its order, each at both levels.
  std::map<std::string, std::size_t> at[2];
  for (int l = 0; l < 2; ++l)
    for (std::size_t s = 0; s < levels[l].subjects.size(); ++s)
      at[l][levels[l].subjects[s].label] = s;
  std::vector<std::size_t> which[2];
  for (const ImportedSubject& subject : table.subjects) {
    for (int l = 0; l < 2; ++l) {
      const auto found = at[l].find(subject.label);
      if (found == at[l].end())
        return Error{ErrorKind::Data,
                     "Subject " + Quoted(subject.label) + " has no trials at level " +
                         Quoted(l == 0 ? out.nameA : out.nameB) + " of " + Quoted(out.column) +
                         ": a contrast needs every condition at both levels."};
      which[l].push_back(found->second);
    }
  }
  out.a = SubjectsOf(levels[0], which[0]);
  out.b = SubjectsOf(levels[1], which[1]);
  return out;
}

ComparisonSettings ComparisonSettingsOf(const Settings& analysis) {
  ComparisonSettings c;
  if (analysis.permutation) {
    c.permutations = analysis.permutation->permutations;
    c.low = analysis.permutation->low;
    c.high = analysis.permutation->high;
    c.seed = analysis.permutation->seed;
  }
  return c;
}

void CompareFromCommandLine(const CommandLineState& cl, const Regional& regional, BatchHost& host,
                            const TableSource& source, const TrialImport& table) {
  ComparedStudies studies = ValueOf(StudiesToCompare(cl.Settings, source, table, regional));
  Settings settings = cl.Settings.analysis;
  if (const Choice* pcts = cl.Options.Find("-percentiles"))
    settings.percentiles = std::max(0, TextToInt(pcts->texts.at(0)));
  settings.decimalSeparator = regional.decimalSeparator;
  settings.allowNegativeRts = true;
  if (cl.Settings.import.soa)
    std::tie(settings.soaX, settings.soaY) = SoasAt(*cl.Settings.import.soa);
  ComparisonSettings compare = ComparisonSettingsOf(settings);
  // The seed the other tests take without a permutation test.
  if (const Choice* seed = cl.Options.Find("-seed")) compare.seed = seed->seed;
  Outcome<Comparison> result = Error{};
  host.ExecutePlanWork(
      [&](const Settings& s) {
        result = studies.within ? CompareLevels(studies.a, studies.b, s, compare)
                                : CompareGroups(studies.a, studies.b, s, compare);
      },
      settings);
  Comparison comparison = ValueOf(std::move(result));
  comparison.column = studies.column;
  comparison.nameA = studies.nameA;
  comparison.nameB = studies.nameB;
  host.ClearResults();
  host.AppendResults(ComparisonReportLines(
      comparison, ReportOptions{cl.InputFileName, regional.decimalSeparator}));
  host.ResultsCaretToStart();
  host.SaveResultsFile(cl.OutputFileName);
  for (const OutputKind kind : {OutputKind::SavedData, OutputKind::ImportSummary,
                                OutputKind::GroupCsv, OutputKind::ContrastCsv}) {
    for (const OptionSpec& option : Options()) {
      if (option.output != kind || !cl.Settings.Writes(option.name)) continue;
      const std::string& file = cl.Settings.OutputFile(option.name);
      if (kind == OutputKind::SavedData) host.SaveFile(file, table.DataText());
      if (kind == OutputKind::ImportSummary) host.SaveFile(file, ImportSummaryCsv(table));
      if (kind == OutputKind::GroupCsv) host.SaveFile(file, GroupComparisonCsv(comparison));
      if (kind == OutputKind::ContrastCsv) host.SaveFile(file, ContrastCsv(comparison));
    }
  }
}

}  // namespace quellon
