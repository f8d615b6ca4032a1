// A table held as columns (a data frame) imports as the same table in a file does: the same
// study, bit for bit, the same rules and the same messages, rows counted as the data's.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "outcome_checks.h"
#include "quellon/number_chars.h"
#include "quellon/trial_columns.h"

namespace quellon {
namespace {

using testing::Must;

// Stands for a missing RT or SOA. NaN is unequal even to itself, so one that slipped into the kept
// RTs would make the vector comparisons below fail.
constexpr double NA = std::numeric_limits<double>::quiet_NaN();

// The names given here also appear in messages about columns, such as column "Subject" in the
// refusals tested below.
ImportSettings Named() {
  ImportSettings settings;
  settings.subjectColumn = "Subject";
  settings.conditionColumn = "Condition";
  settings.rtColumn = "RT";
  return settings;
}

TEST(TrialColumnsTest, ImportsAsTheSameTableInAFile) {
  // Labels that need quotes in a file, RTs whose shortest text is long, an omission, a catch
  // trial, a row of another condition, and a value list for XY.
  TrialColumns columns;
  columns.subject = {"a, \"b\"", "a, \"b\"", "a, \"b\"", "a, \"b\"", "s\t2",
                     "s\t2",     "s\t2",     "s\t2",     "s\t2"};
  columns.condition = {"X", "Y", "XY", "C", "X", "Y", "both", "XY", "fix"};
  columns.rt = {412.1 + 1e-13, 398, 0.1 + 0.2, NA, 455.5, 430, 350.25, NA, 12};
  ImportSettings settings = Named();
  settings.conditionValues = {"X", "Y", "XY|both"};
  settings.catchValue = "C";
  const TrialImport fromColumns = Must(ImportTrialColumns(columns, settings, "data"));

  std::string file = "Subject,Condition,RT\n";
  for (std::size_t r = 0; r < columns.rt.size(); ++r) {
    std::string label;
    for (const char c : columns.subject[r])
      label += c == '"' ? std::string("\"\"") : std::string(1, c);
    file += "\"" + label + "\"," + std::string(columns.condition[r]) + "," +
            (std::isnan(columns.rt[r]) ? std::string() : ShortestDouble(columns.rt[r])) + "\n";
  }
  const TrialImport fromFile = Must(ImportTrialTable(file, settings, "data.csv", Regional{}));

  ASSERT_EQ(fromColumns.subjects.size(), 2u);
  EXPECT_EQ(fromColumns.Labels(), fromFile.Labels());
  EXPECT_EQ(fromColumns.Labels()[0], "a, \"b\"");
  for (std::size_t s = 0; s < 2; ++s) {
    const ImportedSubject& a = fromColumns.subjects[s];
    const ImportedSubject& b = fromFile.subjects[s];
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a.rts[c], b.rts[c]) << s << c;  // bit for bit
    EXPECT_EQ(a.counts.omitted, b.counts.omitted);
    EXPECT_EQ(a.counts.catchTrials, b.counts.catchTrials);
    EXPECT_EQ(a.counts.otherConditions, b.counts.otherConditions);
  }
  EXPECT_EQ(fromColumns.subjects[0].rts[TrialCondition::XY], std::vector<double>{0.1 + 0.2});
  EXPECT_EQ(fromColumns.subjects[1].counts.omitted, 1);
}

TEST(TrialColumnsTest, KeptTrialsImportAsTheSameStudy) {
  const std::string file =
      "id,cond,rt\nb,V,400\nb,A,\nb,A,380.5\nb,AV,350\nb,none,\nb,none,120\na,V,410\na,A,"
      "390\na,AV,\na,AV,0.1\na,fix,3\n";
  ImportSettings settings;
  settings.subjectColumn = "id";
  settings.conditionColumn = "cond";
  settings.rtColumn = "rt";
  settings.conditionValues = {"V", "A", "AV"};
  settings.catchValue = "none";
  const TrialImport table = Must(ImportTrialTable(file, settings, "t.csv", Regional{}));
  const TrialColumns kept = KeptTrialColumns(table);
  EXPECT_EQ(kept.condition.Cells(), (std::vector<std::string>{"X", "Y", "Y", "XY", "catch", "catch",
                                                              "X", "Y", "XY", "XY"}));
  ImportSettings plain;
  plain.subjectColumn = "subject";
  plain.conditionColumn = "condition";
  plain.rtColumn = "rt";
  plain.catchValue = "catch";
  const TrialImport again = Must(ImportTrialColumns(kept, plain, "data"));
  ASSERT_EQ(again.Labels(), table.Labels());
  for (std::size_t s = 0; s < 2; ++s) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(again.subjects[s].rts[c], table.subjects[s].rts[c]);
    EXPECT_EQ(again.subjects[s].omittedBy, table.subjects[s].omittedBy);
    EXPECT_EQ(again.subjects[s].catchRts, table.subjects[s].catchRts);
    EXPECT_EQ(again.subjects[s].counts.catchTrials, table.subjects[s].counts.catchTrials);
  }
}

TEST(TrialColumnsTest, FiltersAndTheSoaColumn) {
  TrialColumns columns;
  columns.subject = {"1", "1", "1", "1", "1"};
  columns.condition = {"X", "Y", "XY", "XY", "XY"};
  columns.rt = {400, 410, 350, 360, 900};
  columns.soa = {NA, NA, 0, 33, 0};
  columns.other = {{"correct", {"1", "1", "1", "1", "0"}}};
  ImportSettings settings = Named();
  settings.soaColumn = "SOA";
  settings.soa = 0;
  settings.keep = {{"correct", "1"}};
  const TrialImport table = Must(ImportTrialColumns(columns, settings, "data"));
  EXPECT_EQ(table.soas, (std::vector<double>{0, 33}));
  EXPECT_EQ(table.subjects[0].rts[TrialCondition::XY], std::vector<double>{350});
  EXPECT_EQ(table.subjects[0].counts.filtered, 1);
}

// What an import gives and tells, written out: the same for the same table however it was
// read.
std::string Described(const Outcome<TrialImport>& outcome, const ImportSettings& settings) {
  if (!outcome) return "error: " + testing::ErrorText(outcome);
  const TrialImport& t = outcome.value();
  std::string text = t.DataText() + "repeated headers " + std::to_string(t.repeatedHeaders) +
                     ", kept " + std::to_string(t.keptTrials) + "\n";
  for (const ImportNotice& notice : ImportNotices(t, settings, "data", false, "."))
    text += notice.text + "\n";
  for (const std::vector<ImportedSubject>* group : {&t.subjects, &t.excluded})
    for (const ImportedSubject& s : *group) {
      const ImportCounts& c = s.counts;
      text += s.label + ": " + std::to_string(c.omitted) + " " + std::to_string(c.outsideRange) +
              " " + std::to_string(c.filtered) + " " + std::to_string(c.otherConditions) + " " +
              std::to_string(c.catchTrials) + " " + std::to_string(c.catchResponses) + "\n";
    }
  for (const double soa : t.soas) text += ShortestDouble(soa) + " ";
  return text;
}

TEST(TrialColumnsTest, ReadDirectlyAsThroughTheirText) {
  // Most tables are read from the columns themselves; a decimal separator named sends them
  // through their text instead. The two must agree on whatever could tell them apart: a
  // column named like an RT (a row of such RTs is a header row again), a filter on the RT
  // column, RTs in seconds, RTs the tables cannot hold, an SOA column.
  struct Case {
    const char* name;
    std::string rtName;
    std::vector<double> rt;
    std::vector<RowFilter> drop;
    RtUnit unit = RtUnit::Milliseconds;
    bool soa = true;
  };
  const std::vector<Case> cases = {
      {"plain", "RT", {400, 410.5, 350, 0.1 + 0.2, 420, 350, NA}, {}},
      // The last row holds the columns' names: a header row again.
      {"a column named like an RT",
       "350",
       {400, 410, 350, 360, 420, 350, 340, 350},
       {},
       RtUnit::Milliseconds,
       false},
      {"a filter on the RT column", "RT", {400, 410, 350, 360, 420, 330, 340}, {{"RT", "340"}}},
      {"RTs in seconds", "RT", {0.4, 0.41, 0.35, 0.3605, 0.42, 0.33, NA}, {}, RtUnit::Seconds},
      {"an RT beyond the tables", "RT", {400, 410, 350, 360, 1e300, 330, 340}, {}},
      {"a negative infinite RT", "RT", {400, 410, 350, 360, 420, -INFINITY, 340}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t rows = c.rt.size();
    auto first = [&](std::vector<std::string> cells) {
      cells.resize(rows);
      return TextColumn(cells);
    };
    TrialColumns columns;
    columns.subject = first({"a", "a", "a", "b", "b", "b", "b", "Subject"});
    columns.condition = first({"X", "Y", "XY", "X", "Y", "XY", "XY", "Condition"});
    columns.soa = {NA, NA, 0, NA, NA, 50, 0, NA};
    columns.soa.resize(c.soa ? rows : 0);
    columns.other = {{"block", first({"1", "1", "2", "1", "1", "2", "2", "block"})}};
    columns.rt = c.rt;
    ImportSettings settings = Named();
    settings.rtColumn = c.rtName;
    settings.soaColumn = c.soa ? "SOA" : "";
    settings.drop = c.drop;
    settings.rtUnit = c.unit;
    settings.conditionValues = {"X", "Y", "XY"};
    const std::string direct = Described(ImportTrialColumns(columns, settings, "data"), settings);
    settings.decimal = DecimalMark::Period;
    EXPECT_EQ(direct, Described(ImportTrialColumns(columns, settings, "data"), settings));
  }
}

TEST(TrialColumnsTest, CodedColumnsImportAsTheirCells) {
  // A factor: levels in an order of their own, one never used, a missing cell (code -1).
  TrialColumns coded;
  coded.subject = TextColumn({"s2", "unused", "s1"}, {2, 2, 2, 0, 0, 0, -1});
  coded.condition = TextColumn({"XY", "Y", "X"}, {2, 1, 0, 2, 1, 0, 0});
  coded.rt = {400, 410, 350, 420, 415, 360, 380};
  TrialColumns cells = coded;
  cells.subject = TextColumn(coded.subject.Cells());
  cells.condition = TextColumn(coded.condition.Cells());
  EXPECT_EQ(cells.subject.Levels(), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(Described(ImportTrialColumns(coded, Named(), "data"), Named()),
            Described(ImportTrialColumns(cells, Named(), "data"), Named()));
  EXPECT_NE(Described(ImportTrialColumns(coded, Named(), "data"), Named()).find("is empty"),
            std::string::npos);

  // A code beyond the levels (a damaged factor) is refused, never read.
  coded.condition = TextColumn({"X", "Y", "XY"}, {0, 1, 2, 0, 1, 3, 0});
  EXPECT_FALSE(coded.condition.Valid());
  EXPECT_EQ(coded.condition[5], "");
  EXPECT_EQ(testing::ErrorText(ImportTrialColumns(coded, Named(), "data")),
            "Column \"Condition\" holds a code that names none of its levels (a damaged factor).");
}

TEST(TrialColumnsTest, RefusesWhatAFileWouldAndNamesTheDataRow) {
  struct Case {
    const char* name;
    TrialColumns columns;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty subject cell",
       {{"1", "1", ""}, {"X", "Y", "XY"}, {400, 410, 350}, {}, {}},
       "Row 3, column \"Subject\": the cell is empty."},
      {"no trials of a condition",
       {{"1", "1"}, {"X", "Y"}, {400, 410}, {}, {}},
       "has no trials in condition XY"},
      {"an RT beyond the tables",
       {{"1", "1", "1"}, {"X", "Y", "XY"}, {400, 30000, 350}, {}, {}},
       "Row 2, column \"RT\""},
      {"columns of different lengths",
       {{"1", "1"}, {"X", "Y", "XY"}, {400, 410, 350}, {}, {}},
       "differ in length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = testing::ErrorText(ImportTrialColumns(c.columns, Named(), "data"));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace quellon
