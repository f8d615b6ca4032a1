// The import's first choices, shared by the window's dialog and the page.
#include <gtest/gtest.h>

#include <string>

#include "quellon/import_guess.h"

namespace quellon {
namespace {

// One table with the settings remembered from before and the settings the guess must reach. An
// empty wanted means that nothing was remembered. Columns are expected in the table's own
// spelling, so "COND" must not come back in lower case.
struct GuessCase {
  const char* name;
  const char* table;
  ImportSettings wanted;
  const char* subject;
  const char* condition;
  const char* rt;
  std::array<std::string, 3> values;
  bool seconds;
};

// Builds remembered settings; the condition column comes last because only one case needs it.
ImportSettings Wanted(std::string subject, std::array<std::string, 3> values = {"X", "Y", "XY"},
                      std::string condition = "") {
  ImportSettings s;
  s.subjectColumn = std::move(subject);
  s.conditionValues = std::move(values);
  s.conditionColumn = std::move(condition);
  return s;
}

TEST(ImportGuess, ColumnsValuesAndUnit) {
  // The cases cover the order of preference: a wanted name that the table has, then a usual name,
  // and a column whose cells are empty is passed over. In the last case every subject cell is
  // blank, so the column x, filled with 7, is taken instead. With joined columns, the cells 1 and
  // 0 become the value "1+0", and the wanted X, Y and XY, which the table lacks, give way to such
  // values.
  const GuessCase cases[] = {
      {"usual names in any case, RT in ms",
       "Subject,COND,Rt\n1,X,400\n1,Y,410\n1,XY,380\n",
       {},
       "Subject",
       "COND",
       "Rt",
       {"X", "Y", "XY"},
       false},
      {"PsychoPy's .rt suffix, seconds, values in the order found",
       "participant,condition,target.resp.rt\nP1,A,0.41\nP1,V,0.43\nP1,AV,0.39\n",
       {},
       "participant",
       "condition",
       "target.resp.rt",
       {"A", "V", "AV"},
       true},
      {"a wanted column and values the table has win over the guesses",
       "id,who,condition,rt\n1,a,A,400\n1,a,V,410\n1,a,AV,380\n",
       Wanted("who", {"V", "A", "AV"}),
       "who",
       "condition",
       "rt",
       {"V", "A", "AV"},
       false},
      {"wanted names the table lacks fall back to the guesses",
       "vp;bedingung;rt\n1;sehen;400\n1;hoeren;410\n1;beide;380\n",
       Wanted("subject"),
       "vp",
       "bedingung",
       "rt",
       {"sehen", "hoeren", "beide"},
       false},
      {"names written with blanks and capitals (Gorilla, EyeLink's Data Viewer)",
       "Event Index,Participant Public ID,Spreadsheet: Condition,Reaction Time\n"
       "1,p1,visual,400\n2,p1,auditory,410\n3,p1,audiovisual,380\n",
       {},
       "Participant Public ID",
       "Spreadsheet: Condition",
       "Reaction Time",
       {"visual", "auditory", "audiovisual"},
       false},
      {"two 0/1 columns joined by + stay the condition; their values are the joined cells",
       "Subject,Visual,Auditory,RT\n1,1,0,400\n1,0,1,410\n1,1,1,380\n1,,,\n",
       Wanted("Subject", {"X", "Y", "XY"}, "Visual+Auditory"),
       "Subject",
       "Visual+Auditory",
       "RT",
       {"1+0", "0+1", "1+1"},
       false},
      {"a guessed column without values is passed over for the first with values",
       "subject,x,condition,rt\n,7,X,400\n,7,Y,410\n,7,XY,380\n",
       {},
       "x",
       "condition",
       "rt",
       {"X", "Y", "XY"},
       false},
  };
  for (const GuessCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.table;
    const ImportSettings s = GuessImportSettings(ReadTableText(bytes), c.wanted);
    EXPECT_EQ(s.subjectColumn, c.subject);
    EXPECT_EQ(s.conditionColumn, c.condition);
    EXPECT_EQ(s.rtColumn, c.rt);
    EXPECT_EQ(s.conditionValues, c.values);
    // The unit comes from the size of the RTs: 0.41 is read as seconds, 400 as milliseconds.
    EXPECT_EQ(s.rtUnit == RtUnit::Seconds, c.seconds);
  }
}

TEST(ImportGuess, HeaderFoundByAnRtColumn) {
  struct Case {
    const char* name;
    const char* text;
    long long skipped;  // lines before the header row found
  };
  // In the log the RT header is the sixth line, so five are skipped, and the two blank ones count.
  // The earlier event table has a header too, but no RT column. In the second case a later row
  // with RT must not move a header that already has one.
  const std::vector<Case> cases = {
      {"a log: title, an event table, the RT table",
       "Scenario - redundant\r\n\r\nSubject\tTrial\tCode\tTime\r\nvp\t1\tV\t100\r\n\r\n"
       "Event Type\tCode\tRT\tTime\r\nPicture\tV\t4321\t100\r\n",
       5},
      {"a header with an RT column stays", "subject,condition,rt\ns,X,1\nEvent,Code,RT\n", 0},
      {"no line has one", "a,b,c\n1,2,3\n", 0},
  };
  for (const Case& c : cases) {
    TableText table = ReadTableText(c.text);
    // Changes the table in place; without an RT column it leaves the header at the first line.
    FindHeaderByGuess(table);
    EXPECT_EQ(table.skippedLines, c.skipped) << c.name;
  }
}

// A table without a header row, its columns named: guessed as any table, its lines keeping
// their numbers in the file.
TEST(ImportGuess, ColumnsNamedForATableWithoutHeader) {
  const TableText table =
      WithColumnNames(ReadTableText("1 vis 461 1\n1 aud 489 1\n1 both 335 1\n", 0),
                      {"block", "cond", "rt", "status"});
  EXPECT_EQ(TableHeader(table), (std::vector<std::string>{"block", "cond", "rt", "status"}));
  const ImportSettings s = GuessImportSettings(table, {});
  EXPECT_EQ(s.conditionColumn, "cond");
  EXPECT_EQ(s.rtColumn, "rt");
  EXPECT_EQ(s.conditionValues, (std::array<std::string, 3>{"vis", "aud", "both"}));
  // The first Next gives the row of names, the second the first line of data. Row is then 1, the
  // line's number in the file, because the added names take no number.
  TableReader reader(table);
  std::vector<std::string_view> fields;
  reader.Next(fields);
  reader.Next(fields);
  EXPECT_EQ(reader.Row(), 1);
  EXPECT_EQ(fields[1], "vis");
}

TEST(ImportGuess, ConditionValuesByPlace) {
  // With nothing wanted the values go by place, and a missing third value repeats the first.
  EXPECT_EQ(ChooseConditionValues({"a", "b"}, {"", "", ""}),
            (std::array<std::string, 3>{"a", "b", "a"}));
  // A table without values gives three empty strings, even though names were wanted.
  EXPECT_EQ(ChooseConditionValues({}, {"X", "Y", "XY"}), (std::array<std::string, 3>{}));
  // When all wanted values are present their order wins over the table's.
  EXPECT_EQ(ChooseConditionValues({"XY", "Y", "X"}, {"X", "Y", "XY"}),
            (std::array<std::string, 3>{"X", "Y", "XY"}));
  // Values remembered from another table give way to the usual names before the places.
  EXPECT_EQ(ChooseConditionValues({"XY", "X", "Y"}, {"V", "A", "VA"}),
            (std::array<std::string, 3>{"X", "Y", "XY"}));
  // V and A are kept though VA is missing; only the third place is filled anew, with the value
  // left over.
  EXPECT_EQ(ChooseConditionValues({"V", "A", "XY"}, {"V", "A", "VA"}),
            (std::array<std::string, 3>{"V", "A", "XY"}));
}

}  // namespace
}  // namespace quellon
