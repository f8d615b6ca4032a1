/*
 * Turns an AnalysisResult into the plain-text report. ReportLines collects the lines in one
 * vector: the wrapped file name, the table over all subjects, a table per subject and the
 * violation measures, then a section for each optional analysis whose `ran` flag is set. The
 * section functions append to that same vector, so the order of the calls is the order on the
 * page. ReportText joins the lines with CR LF. The caller's decimal separator is handed down to
 * the number formatting, and the t and p helpers keep that notation the same between sections.
 */
#include "report/results_report.h"

#include <cstring>

#include "quellon/format_fixed.h"
#include "quellon/subject_label.h"
#include "report/area_section.h"
#include "report/calibrated_section.h"
#include "report/single_section.h"
#include "report/vertical_section.h"

namespace quellon {

// A p value of a section this program adds, in a field of `width`: below .0001 it reads
// "< .0001" (never 0.0000), as a paper quotes it; the CSV keeps every digit.
std::string PValueText(double p, int width, std::string_view sep) {
  // The comparison is negated so that a NaN, which compares false with everything, goes to
  // FormatFixed instead of reading as a tiny p. Exactly 0.0001 is formatted as a number too.
  if (!(p < 0.0001)) return FormatFixed(p, width, 4, sep);
  std::string text = "< " + std::string(sep) + "0001";
  // Pads on the left only. A text longer than the field is kept whole, and width 0 gives no
  // padding at all.
  if (text.size() < static_cast<size_t>(width)) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string FamilyWiseConclusion(bool significant, double p, std::string_view sep) {
  // Width 0 keeps blanks away from the front, so the first character tells the two forms apart: p
  // = 0.0123 needs the equals sign, while "< .0001" brings its own.
  const std::string text = PValueText(p, 0, sep);
  return std::string(significant ? "Conclusion: Significant violation, family-wise p"
                                 : "Conclusion: No significant violation, family-wise p") +
         (text[0] == '<' ? " " : " = ") + text;
}

// The "n/a" is right-aligned by hand: width 7 gives four blanks and the three letters. The max
// with 0 keeps a width below 3 from becoming a huge unsigned count.
std::string TValueText(double t, int nSubjects, int width, std::string_view sep) {
  // One subject has no spread over subjects: no t exists to show.
  if (nSubjects < 2) return std::string(static_cast<size_t>(std::max(width - 3, 0)), ' ') + "n/a";
  return FormatFixed(t, width, 3, sep);
}

namespace {

constexpr size_t HeaderWidth = 45;
// The backward search for a break stops here, so a long run of letters and digits is cut after 22
// characters. As this exceeds the three dots of a continuation line, each pass uses up at least 19
// new characters and the wrapping ends.
constexpr size_t HeaderMinBreak = 22;

// A character of several bytes fails the size test, which is what makes it a break point.
bool IsAsciiAlnum(std::string_view ch) {
  if (ch.size() != 1) return false;
  const char c = ch[0];
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits UTF-8 text into characters. A byte that does not start a well-formed sequence
// stands alone, so any text splits and nothing is lost.
std::vector<std::string_view> Characters(std::string_view text) {
  // The views point into `text`, so the caller must keep that string alive and unchanged while
  // using them.
  std::vector<std::string_view> chars;
  chars.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length: 0xC3 shifted right by 5 is 0x6, so two
    // bytes; 0xE2 shifted by 4 is 0xE, so three. A stray continuation byte matches none and counts
    // as one.
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 1;
    // A sequence cut off by the end of the text falls back to single bytes, which also keeps the
    // loop below inside the text.
    if (i + len > text.size()) len = 1;
    for (size_t k = 1; k < len; ++k) {
      // Continuation bytes have the top bits 10. If one is missing, only the lead byte is taken
      // and the next pass starts at the byte right after it.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    }
    chars.push_back(text.substr(i, len));
    i += len;
  }
  return chars;
}

}  // namespace

std::vector<std::string> WrapDataFileHeader(std::string_view dataFileName) {
  std::vector<std::string> lines;
  // `rest` views into `owner`, which each pass rebuilds with "..." in front of the remainder.
  std::string owner = "Data file: " + std::string(dataFileName);
  std::vector<std::string_view> rest = Characters(owner);
  while (!rest.empty()) {
    size_t k = rest.size();
    if (k > HeaderWidth) {
      // Moves the break back until the line ends in something other than an ASCII letter or digit.
      // If characters 41 to 45 are letters and the 40th is "_", k becomes 40 and the underscore
      // closes the line.
      k = HeaderWidth;
      while (k > HeaderMinBreak && IsAsciiAlnum(rest[k - 1])) --k;
    }
    std::string line;
    for (size_t c = 0; c < k; ++c) line += rest[c];
    lines.push_back(std::move(line));
    if (k == rest.size()) break;
    // Built in a separate string because `rest` still points into `owner`. Only after the copy may
    // `owner` be replaced, and `rest` must then be split anew.
    std::string next = "...";
    for (size_t c = k; c < rest.size(); ++c) next += rest[c];
    owner = std::move(next);
    rest = Characters(owner);
  }
  return lines;
}

std::vector<std::string> ReportLines(const AnalysisResult& r, const ReportOptions& options) {
  std::vector<std::string> out;
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double v, int width, int decimals) {
    return FormatFixed(v, width, decimals, sep);
  };
  const int nSubjects = r.SubjectCount();
  const int nPctiles = static_cast<int>(r.pcts.size());

  if (!options.dataFileName.empty()) {
    for (const std::string& line : WrapDataFileHeader(options.dataFileName)) out.push_back(line);
    out.push_back("");
  }

  out.push_back("****** Overall results for " + std::to_string(nSubjects) + " subjects: *****");
  out.push_back("  Pct       X       Y       Z   Bound     t");
  out.push_back("=====  ======  ======  ======  ======  ======");
  bool anySignificant = false;
  std::string row;
  for (int i = 0; i < nPctiles; ++i) {
    row.clear();
    AppendFixed(row, r.pcts[i], 5, 3, sep);
    for (const double v : {r.means[i].x, r.means[i].y, r.means[i].xy, r.means[i].bound}) {
      // A blank and a field of 7 together fill the two blanks and six "=" of the column rule
      // above.
      row += ' ';
      AppendFixed(row, v, 7, 2, sep);
    }
    row += ' ' + TValueText(r.tValues[i], nSubjects, 7, sep);
    if (r.significant[i]) {
      row += " !!";
      anySignificant = true;
    }
    out.push_back(row);
  }
  out.push_back("");
  // Tested before the flags: with one subject there is no t test, so neither of the other
  // conclusions would be true.
  if (nSubjects < 2) {
    out.push_back(OneSubjectConclusion);
  } else if (anySignificant) {
    out.push_back("Conclusion:");
    out.push_back("  Significant violations at t values marked !!");
  } else {
    out.push_back("Conclusion: No significant violations.");
  }
  out.push_back("");
  out.push_back("");

  // Six wide instead of the overall table's five, because the subject tables are indented by one
  // blank.
  std::vector<std::string> pointTexts;
  for (int i = 0; i < nPctiles; ++i) pointTexts.push_back(fmt(r.pcts[i], 6, 3));
  // Each subject takes its percentile rows plus five lines: the title, two heading lines, the
  // closing blank line and its row in the violation table. The 64 is room for headings and later
  // sections; more lines simply make the vector grow.
  out.reserve(out.size() + static_cast<std::size_t>(nSubjects) * (nPctiles + 5) + 64);
  for (int s = 1; s <= nSubjects; ++s) {
    // Data from a trial table name each subject's label too.
    out.push_back(" ****** Results for Subject " + std::to_string(s) + LabelSuffix(r.labels, s) +
                  ": *******");
    out.push_back("   Pct       X       Y       Z   Bound");
    out.push_back(" =====  ======  ======  ======  ======");
    // The points' column is the same for every subject; a row is made in a buffer and
    // becomes its line in one piece.
    for (int i = 0; i < nPctiles; ++i) {
      const std::string& point = pointTexts[static_cast<std::size_t>(i)];
      char line[512];
      // A length of 0 marks a point text too long for the buffer. `fits` then starts false and the
      // row is built by the string path below.
      std::size_t w = point.size() < 128 ? point.size() : 0;
      std::memcpy(line, point.data(), w);
      const PointValues& at = r.subjects[s - 1][i];
      bool fits = w > 0;
      for (const double v : {at.x, at.y, at.xy, at.bound}) {
        if (!fits) break;
        line[w++] = ' ';
        const std::size_t n = FormatFixedInto(line + w, sizeof line - w, v, 7, 2, sep);
        // A return of 0 is taken as "did not fit" and ends the attempt for this row.
        fits = n > 0;
        w += n;
      }
      if (fits) {
        out.emplace_back(line, w);
        continue;
      }
      // Starts over from the point text, dropping whatever the buffer held. The fields are the
      // same as above, only without a limit on length.
      row = point;
      for (const double v : {at.x, at.y, at.xy, at.bound}) {
        row += ' ';
        AppendFixed(row, v, 7, 2, sep);
      }
      out.push_back(row);
    }
    out.push_back("");
  }
  out.push_back("");
  out.push_back("");

  out.push_back("Time-based Summary Measure of Inequality Violation:");
  out.push_back("Sub\tViol");
  out.push_back("===\t======");
  for (int s = 1; s <= nSubjects; ++s) {
    row = std::to_string(s);
    row += '\t';
    AppendFixed(row, r.violations[s - 1], 7, 4, sep);
    out.push_back(row);
  }

  // A result's arrays are read only inside its own section, so `ran` must be checked before each
  // call.
  if (r.permutation.ran) AppendPermutationSection(r, options, out);
  if (r.calibrated.ran) AppendCalibratedSection(r, options, out);
  if (r.grice.ran) AppendGriceSection(r, options, out);
  if (r.capacity.ran) AppendCapacitySection(r, options, out);
  if (r.vertical.ran) AppendVerticalSection(r, options, out);
  if (r.single.ran) AppendSingleSection(r, options, out);
  if (r.area.ran) AppendAreaSection(r, options, out);
  return out;
}

void AppendPermutationSection(const AnalysisResult& r, const ReportOptions& options,
                              std::vector<std::string>& out) {
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double v, int width, int decimals) {
    return FormatFixed(v, width, decimals, sep);
  };
  const int nSubjects = r.SubjectCount();
  const int nPctiles = static_cast<int>(r.pcts.size());
  const PermutationResult& perm = r.permutation;
  std::string row;
  out.push_back("");
  out.push_back("");
  out.push_back("Permutation test of the largest t over percentiles " +
                fmt(perm.settings.low, 5, 3) + " to " + fmt(perm.settings.high, 5, 3) + ":");
  out.push_back(
      std::to_string(perm.signVectors) + " sign permutations (" +
      (perm.exact ? std::string("exact") : "random, seed " + std::to_string(perm.settings.seed)) +
      ")");
  out.push_back("  Pct       t  p(max)");
  out.push_back("=====  ======  ======");
  for (int i = 0; i < nPctiles; ++i) {
    // The permutation arrays are indexed like `pcts`, with entries for untested percentiles too.
    // Skipping them here keeps the index in step.
    if (!perm.tested[i]) continue;
    row = fmt(r.pcts[i], 5, 3) + ' ' + fmt(perm.t[i], 7, 3) + ' ' + PValueText(perm.p[i], 6, sep);
    if (perm.p[i] < 0.05) row += " !!";
    out.push_back(row);
  }
  out.push_back("");
  out.push_back(FamilyWiseConclusion(perm.overallP < 0.05, perm.overallP, sep));
  // The observed signs are among the vectors, so an exact test's p is never below 1/2^n.
  if (perm.exact) {
    const double floor = 1.0 / static_cast<double>(perm.signVectors);
    // Four decimals would round a very small limit up: 1/16384 is printed as 0.00006104 rather
    // than 0.0001, while 1/1024 is printed as 0.0010.
    out.push_back("(An exact test of " + std::to_string(nSubjects) +
                  " subjects gives no p below 1/" + std::to_string(perm.signVectors) + " = " +
                  FormatFixed(floor, 0, floor < 0.0001 ? 8 : 4, sep) + ".)");
  }
}

void AppendGriceSection(const AnalysisResult& r, const ReportOptions& options,
                        std::vector<std::string>& out) {
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double v, int width, int decimals) {
    return FormatFixed(v, width, decimals, sep);
  };
  out.push_back("");
  out.push_back("");
  out.push_back("Grice bound (race model, lower): is Z slower than the faster single target?");
  out.push_back("  Pct   Grice       Z       t");
  out.push_back("=====  ======  ======  ======");
  bool anySignificant = false;
  for (size_t i = 0; i < r.pcts.size(); ++i) {
    std::string row = fmt(r.pcts[i], 5, 3) + ' ' + fmt(r.grice.mean[i], 7, 2) + ' ' +
                      fmt(r.grice.xy[i], 7, 2) + ' ' +
                      TValueText(r.grice.t[i], r.SubjectCount(), 7, sep);
    if (r.grice.significant[i]) {
      row += " !!";
      anySignificant = true;
    }
    out.push_back(row);
  }
  out.push_back("");
  // The number of subjects comes first, so a single subject is told that no test was made rather
  // than that nothing was found.
  out.push_back(r.SubjectCount() < 2 ? "Conclusion: No test of the Grice bound: the paired t-test "
                                       "across subjects needs at least 2 subjects."
                : anySignificant     ? "Conclusion: Significant violations of the Grice bound at t "
                                       "values marked !!"
                                     : "Conclusion: No significant violations of the Grice bound.");
}

std::string_view CapacityWord(const CapacityStatistic& s) {
  // Both limits are strict, so p = 0.05 or z = 0 reads "unlimited capacity". A NaN fails the
  // comparisons and ends there as well.
  if (s.p < 0.05 && s.z > 0) return "super capacity";
  if (s.p < 0.05 && s.z < 0) return "limited capacity";
  return "unlimited capacity";
}

void AppendCapacitySection(const AnalysisResult& r, const ReportOptions& options,
                           std::vector<std::string>& out) {
  const std::string_view sep = options.decimalSeparator;
  auto fmt = [sep](double v, int width, int decimals) {
    return FormatFixed(v, width, decimals, sep);
  };
  const CapacityResult& c = r.capacity;
  auto row = [&](const std::string& who, const CapacityStatistic& test) {
    // Right-aligns the name to the five-wide first column, "All" becoming two blanks and the word.
    // Longer names are kept whole and push the row to the right.
    const std::string name = who.size() < 5 ? std::string(5 - who.size(), ' ') + who : who;
    out.push_back(name + ' ' + fmt(test.z, 7, 3) + ' ' + PValueText(test.p, 7, sep) + "  " +
                  std::string(CapacityWord(test)));
  };
  out.push_back("");
  out.push_back("");
  if (c.andDesign) {
    out.push_back("Capacity test (Houpt & Townsend's UCIP test, AND design):");
    out.push_back(
        "z compares the redundant RTs with an unlimited-capacity independent "
        "parallel model that needs both targets: z > 0 faster (super capacity), z < 0 slower "
        "(limited capacity).");
  } else {
    out.push_back("Capacity test (Houpt & Townsend's UCIP test, OR design):");
    out.push_back(
        "z compares the redundant RTs with an unlimited-capacity independent "
        "parallel model: z > 0 faster (super capacity), z < 0 slower (limited "
        "capacity).");
  }
  out.push_back("  Sub       z       p");
  out.push_back("=====  ======  ======");
  for (std::size_t s = 0; s < c.subjects.size(); ++s)
    row(std::to_string(s + 1), c.subjects[s].test);
  row("All", c.group);
  out.push_back("(All: Stouffer's z over the " + std::to_string(c.subjects.size()) + " subjects)");
}

std::string ReportText(const AnalysisResult& result, const ReportOptions& options) {
  const std::vector<std::string> lines = ReportLines(result, options);
  std::string text;
  size_t total = 0;
  // The 2 is the CR LF added to each line, so the reserved size is exactly the length of the
  // finished text.
  for (const std::string& line : lines) total += line.size() + 2;
  text.reserve(total);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace quellon
