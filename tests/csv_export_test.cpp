/*
 * Checks CSV output from the single field up to the whole results table. Text must be quoted only
 * where needed, and numbers must survive a round trip without a decimal comma. The table test
 * fills a run state by hand, finishes the analysis and compares pieces of the CSV, first without
 * and then with subject labels.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "core/analysis_steps.h"
#include "engine_steps.h"
#include "report/csv_export.h"
#include "report/results_report.h"

namespace quellon {
namespace {

TEST(CsvExportTest, QuotingFollowsRfc4180) {
  const std::pair<const char*, const char*> cases[] = {
      {"mean", "mean"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"line\nfeed", "\"line\nfeed\""},
  };
  for (auto [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

TEST(CsvExportTest, NumbersReadBackExactlyWithAPeriod) {
  std::mt19937_64 rng(3);
  for (int k = 0; k < 20000; ++k) {
    double v;
    const std::uint64_t bits = rng();
    // Random bit patterns reach every magnitude and sign, subnormals included, which a uniform
    // draw over a range would hardly do. Infinities and NaN also turn up and are skipped, as they
    // have no digits to compare.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string text = CsvNumber(v);
    double back = 0;
    // from_chars ignores the locale, so a decimal comma would end the parse early and the values
    // would differ.
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(back, v) << text;
    ASSERT_EQ(text.find(','), std::string::npos);
  }
  EXPECT_EQ(CsvNumber(0.05), "0.05");
  EXPECT_EQ(CsvNumber(297.8333333333333), "297.8333333333333");
}

TEST(CsvExportTest, RowsOfThreeSubjects) {
  auto state = testing::NewRunState();
  state->NSubjects = 3;
  state->NPctiles = 2;
  state->SizeResultTables();
  state->DecimalPoint.assign(1, ',');  // the table keeps its period whatever the locale
  // Each entry is x, y, z, bound. At 0.25 the bounds 290, 301 and 302.5 average to the
  // 297.8333333333333 expected in the mean row.
  const PointValues rows[3][2] = {{{300, 310, 280, 290}, {400, 420, 395, 380}},
                                  {{320, 330, 285, 301}, {450, 440, 430, 425}},
                                  {{310, 305, 290, 302.5}, {420, 415, 410, 405}}};
  // Subjects and percentiles count from 1 in SubjectResults, hence the + 1 on both indices.
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 2; ++i) state->SubjectResults[s + 1][i + 1] = rows[s][i];
  testing::FakeHost host;
  AnalysisResult result = testing::Finish(*state, host);
  WriteReport(result, testing::OptionsOf(*state), host);
  const std::string csv = ResultsCsv(result);
  const std::string expectedStart =
      "subject,pct,x,y,z,bound,t,p,significant,p_max,viol,label,grice,t_grice,p_grice,capacity_z,"
      "capacity_p\r\n"
      "mean,0.25,310,315,285,297.8333333333333,";
  EXPECT_EQ(csv.substr(0, expectedStart.size()), expectedStart);
  // The 1 is the significant column; the eight commas after it leave p_max to capacity_p empty,
  // since none of those analyses ran.
  EXPECT_NE(csv.find(",1,,,,,,,,\r\nmean,0.75,423.3333333333333,425,"), std::string::npos);
  // The 5 is viol, repeated on both rows of the subject: bound - z is 10 at 0.25 and -15 at 0.75,
  // the negative one counts as 0, and (10 + 0) / 2 = 5. Subject 3 gets 12.5 / 2 = 6.25 likewise.
  EXPECT_NE(
      csv.find("\r\n1,0.25,300,310,280,290,,,,,5,,,,,,\r\n1,0.75,400,420,395,380,,,,,5,,,,,,\r\n"),
      std::string::npos);
  EXPECT_NE(csv.find("\r\n3,0.75,420,415,410,405,,,,,6.25,,,,,,\r\n"), std::string::npos);
  EXPECT_EQ(CsvHeader(),
            "subject,pct,x,y,z,bound,t,p,significant,p_max,viol,label,grice,t_grice,p_grice,"
            "capacity_z,capacity_p\r\n");

  // Subjects from a trial table carry their labels, quoted where needed; means have none.
  result.labels = {"P01", "Smith, J", "P\"3\""};
  const std::string labelled = ResultsCsv(result);
  EXPECT_NE(labelled.find(",1,,,,,,,,\r\nmean,0.75,"), std::string::npos);
  EXPECT_NE(labelled.find("\r\n1,0.75,400,420,395,380,,,,,5,P01,,,,,\r\n"), std::string::npos);
  // The comma inside the label must not start a new column, so the five empty columns after it
  // still line up with the header.
  EXPECT_NE(labelled.find(",\"Smith, J\",,,,,\r\n2,0.75,"), std::string::npos) << labelled;
  EXPECT_NE(labelled.find(",6.25,\"P\"\"3\"\"\",,,,,\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quellon
