// The HTML report's pieces: the hash of the data files, statistics as APA writes them, text
// that cannot break the document, the equivalent command, and a report that holds nothing
// that runs or fetches.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "quellon/analysis.h"
#include "quellon/html_report.h"
#include "quellon/options.h"
#include "report/html_text.h"

namespace quellon {
namespace {

// The test pins whole digests for four inputs and only the form of the result for the lengths at
// the padding boundary. A failure in the first four points at the hash itself. The last two lines
// check that both lengths are handled at all and give different digests.
TEST(HtmlReport, Sha256OfTheStandardsVectors) {
  // FIPS 180-4's examples, and lengths on both sides of the padding's block boundary.
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 characters leave no room for the padding in their own block, so this digest already
  // needs two.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding gets a block of its own.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // Padding adds at least 9 bytes, a marker and an 8-byte length: 55 + 9 = 64 fills one block,
  // while 56 + 9 = 65 needs a second.
  EXPECT_EQ(Sha256Hex(std::string(55, 'x')).size(), 64u);
  EXPECT_NE(Sha256Hex(std::string(55, 'x')), Sha256Hex(std::string(56, 'x')));
}

TEST(HtmlReport, PValuesAsApaWritesThem) {
  // The limits are tested before rounding: 0.00099 would round to .001 but must read "< .001",
  // while 0.001 itself is written as equal. 0.9996 would round to 1.000, which is never printed.
  // The double for 0.4995 lies just below it, so plain printf rounding would give .499 instead of
  // .500.
  const std::pair<double, const char*> cases[] = {
      {0.0123, "= .012"}, {0.05, "= .050"},   {0.00099, "< .001"}, {0.001, "= .001"},
      {0.0, "< .001"},    {0.9996, "> .999"}, {0.4995, "= .500"},  {1.0, "> .999"}};
  for (const auto& [p, text] : cases) EXPECT_EQ(ApaP(p), text) << p;
  // Same trap: the double nearest 1.255 is slightly smaller, and printf's two places would give
  // -1.25. Statistics also keep the zero before the point, which p values drop.
  EXPECT_EQ(ApaStatistic(-1.255), "-1.26");
  EXPECT_EQ(ApaStatistic(0.004), "0.00");
}

TEST(HtmlReport, HostileTextCannotBreakTheDocument) {
  EXPECT_EQ(HtmlEscape("<script>alert('x')</script> & \"q\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  // Bytes that are not UTF-8 (a Windows-1252 file name) and control characters.
  EXPECT_EQ(HtmlEscape("caf\xe9\x01.csv"), "caf\xEF\xBF\xBD\xEF\xBF\xBD.csv");
  // Valid two-byte sequences must pass unchanged, or names with umlauts would be spoiled.
  EXPECT_EQ(HtmlEscape("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");
  // Each of the three bytes is replaced by its own U+FFFD, not the sequence by one.
  EXPECT_EQ(HtmlEscape("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
}

TEST(HtmlReport, EquivalentCommandIsTheSameWhoeverChose) {
  // Chosen in another order, with a default given and an output file: the same words.
  Choices a, b;
  a.Add("-permutations", {1000});
  a.Add("-percentiles", {10}, {"10"});
  a.Add("-csv", {}, {"out.csv"});
  a.Add("-grice");
  b.Add("-grice");
  b.Add("-permutations", {1000});
  EXPECT_EQ(EquivalentOptionWords(a), EquivalentOptionWords(b));
  // The words follow a fixed order, not that of the Add calls: b added -grice first, yet it comes
  // last here.
  EXPECT_EQ(EquivalentOptionWords(a),
            (std::vector<std::string>{"-permutations", "1000", "-grice"}));
  // Only words that need quotes get them. An apostrophe closes the quoted part, is escaped by a
  // backslash, and opens a new one.
  EXPECT_EQ(CommandLineText("my data.txt", "r.txt", {"-plottitle", "it's"}),
            "quellon 'my data.txt' r.txt -plottitle 'it'\\''s'");
}

// Builds six subjects with 40 RTs per condition, without random numbers. XY is faster than X by 70
// + k ms, from 70 at k = 0 to 109 at k = 39. The terms in s keep the subjects from being
// identical.
Study TwoSubjects() {
  Study study;
  for (int s = 0; s < 6; ++s) {
    StudySubject subject;
    for (int k = 0; k < 40; ++k) {
      subject.x.rts.push_back(400 + 7 * k + s);
      subject.y.rts.push_back(410 + 7 * k + 2 * s);
      subject.xy.rts.push_back(330 + 6 * k + s);
    }
    study.subjects.push_back(subject);
  }
  return study;
}

TEST(HtmlReport, SelfContainedWithEveryTestAndUniqueIds) {
  const Study study = TwoSubjects();
  Settings settings;
  settings.percentiles = 5;
  settings.grice = settings.capacity = true;
  settings.permutation = PermutationSettings{200, 0, 1, 3};
  settings.area = AreaSettings{200, 3};
  settings.calibrated = CalibratedSettings{50, 0, 1, 3};
  const AnalysisResult result = Analyze(study, settings);
  ASSERT_TRUE(result.ok);
  HtmlReportContext context;
  context.dataName = "<b>data</b>.txt";
  context.files = {HtmlDataFileOf("<b>data</b>.txt", "1 2 3")};
  // The context holds a pointer, so the study must outlive the HtmlReport call.
  context.study = &study;
  context.command = "quellon data.txt r.txt -permutations 200";
  context.date = "2027-01-04";
  const std::string html = HtmlReport(result, context);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>data"), std::string::npos);  // the name is text, not markup
  EXPECT_NE(html.find("&lt;b&gt;data&lt;/b&gt;.txt"), std::string::npos);
  EXPECT_FALSE(std::regex_search(html, std::regex(R"((src|href)\s*=\s*"(https?:)?//)")));
  for (const char* id : {"percentile", "permutation", "calibrated", "grice", "capacity", "area",
                         "methods", "reproducibility"})
    EXPECT_NE(html.find(std::string("<section id=\"") + id + "\""), std::string::npos) << id;
  // settings.vertical was left unset, so its section must be missing, not empty.
  EXPECT_EQ(html.find("<section id=\"vertical\""), std::string::npos);
  std::set<std::string> ids;
  const std::regex id(R"re(\bid="([^"]+)")re");
  // insert reports false in second when the id was already there, so the message names the
  // duplicate.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator();
       ++it)
    EXPECT_TRUE(ids.insert((*it)[1]).second) << (*it)[1];
  EXPECT_NE(html.find("Gondan, 2010"), std::string::npos);
  EXPECT_NE(html.find("@article{houpt2012"), std::string::npos);
  EXPECT_EQ(html.find("@article{gondan2008"), std::string::npos);  // no vertical test
}

TEST(HtmlReport, AFailedAnalysisSaysWhyAndHasNoNumbers) {
  // ok is left at its default, which must count as a failure; the context has no study either.
  AnalysisResult failed;
  failed.failureCause = "the 0.050 percentile of X cannot be estimated";
  failed.failureHelp = "fewer percentiles";
  HtmlReportContext context;
  const std::string html = HtmlReport(failed, context);
  EXPECT_NE(html.find("The analysis failed"), std::string::npos);
  EXPECT_NE(html.find("cannot be estimated"), std::string::npos);
  EXPECT_EQ(html.find("<section id=\"percentile\""), std::string::npos);
}

}  // namespace
}  // namespace quellon
