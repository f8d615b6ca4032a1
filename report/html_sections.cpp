/*
 * Builds the HTML sections a report shares: the header, the description of the data, the methods
 * with their references, and the details that reproduce the run. HtmlFrameContext gathers the
 * settings, seed, command and date into one HtmlReportContext, which the section functions then
 * only read. Each section function returns a finished string, so the caller decides the order and
 * joins them. Citations and reference entries come from one constant table looked up by Source,
 * except the program's own, which are composed from its year, title and version. Plain text from
 * the user goes through HtmlEscape on its way in, while paragraphs, notes and table entries marked
 * as HTML are inserted as they stand.
 */
#include "report/html_sections.h"

#include <algorithm>
#include <map>

#include "quellon/format_fixed.h"
#include "quellon/number_chars.h"
#include "quellon/report.h"
#include "quellon/version.h"
#include "report/html_text.h"

namespace quellon {

namespace {

// The texts are string literals, so the pointers stay valid for the whole run. cite and apa
// already hold entities such as &amp; and must not be escaped again; bibtex is plain text and is
// escaped when it is written.
struct Reference {
  const char* key;
  const char* cite;       // "Miller, 1982"
  const char* narrative;  // "Miller (1982)"
  const char* apa;        // the entry, HTML
  const char* bibtex;
};

// The year and title of the program's own entry are those of CITATION.cff (a test holds them
// equal).
constexpr const char* QuellonYear = "2026";
constexpr const char* QuellonTitle = "Quellon: a program to test the race model inequality";

// The map is built on the first call and never changes, so the returned reference can be kept. For
// Source::Quellon the callers branch before reading a text, because its citation and entries are
// composed elsewhere from the year, title and version.
const Reference& Of(Source s) {
  static const std::map<Source, Reference> references = {
      {Source::Miller1982,
       {"miller1982", "Miller, 1982", "Miller (1982)",
        "Miller, J. (1982). Divided attention: Evidence for coactivation with redundant signals. "
        "<i>Cognitive Psychology, 14</i>(2), 247&ndash;279. "
        "https://doi.org/10.1016/0010-0285(82)90010-X",
        "@article{miller1982,\n  author = {Miller, Jeff},\n  title = {Divided attention: "
        "Evidence for coactivation with redundant signals},\n  journal = {Cognitive "
        "Psychology},\n  year = {1982},\n  volume = {14},\n  number = {2},\n  pages = "
        "{247--279},\n  doi = {10.1016/0010-0285(82)90010-X}\n}"}},
      {Source::Grice1984,
       {"grice1984", "Grice, Canham, &amp; Gwynne, 1984", "Grice, Canham, and Gwynne (1984)",
        "Grice, G. R., Canham, L., &amp; Gwynne, J. W. (1984). Absence of a redundant-signals "
        "effect in a reaction time task with divided attention. <i>Perception &amp; "
        "Psychophysics, 36</i>(6), 565&ndash;570. https://doi.org/10.3758/BF03207517",
        "@article{grice1984,\n  author = {Grice, G. Robert and Canham, Lyn and Gwynne, Joseph "
        "W.},\n  title = {Absence of a redundant-signals effect in a reaction time task with "
        "divided attention},\n  journal = {Perception \\& Psychophysics},\n  year = {1984},\n  "
        "volume = {36},\n  number = {6},\n  pages = {565--570},\n  doi = "
        "{10.3758/BF03207517}\n}"}},
      {Source::Colonius2006,
       {"colonius2006", "Colonius &amp; Diederich, 2006", "Colonius and Diederich (2006)",
        "Colonius, H., &amp; Diederich, A. (2006). The race model inequality: Interpreting a "
        "geometric measure of the amount of violation. <i>Psychological Review, 113</i>(1), "
        "148&ndash;154. https://doi.org/10.1037/0033-295X.113.1.148",
        "@article{colonius2006,\n  author = {Colonius, Hans and Diederich, Adele},\n  title = "
        "{The race model inequality: Interpreting a geometric measure of the amount of "
        "violation},\n  journal = {Psychological Review},\n  year = {2006},\n  volume = "
        "{113},\n  number = {1},\n  pages = {148--154},\n  doi = "
        "{10.1037/0033-295X.113.1.148}\n}"}},
      {Source::Kiesel2007,
       {"kiesel2007", "Kiesel, Miller, &amp; Ulrich, 2007", "Kiesel, Miller, and Ulrich (2007)",
        "Kiesel, A., Miller, J., &amp; Ulrich, R. (2007). Systematic biases and Type I error "
        "accumulation in tests of the race model inequality. <i>Behavior Research Methods, "
        "39</i>(3), 539&ndash;551. https://doi.org/10.3758/BF03193024",
        "@article{kiesel2007,\n  author = {Kiesel, Andrea and Miller, Jeff and Ulrich, "
        "Rolf},\n  title = {Systematic biases and {Type I} error accumulation in tests of the "
        "race model inequality},\n  journal = {Behavior Research Methods},\n  year = {2007},\n  "
        "volume = {39},\n  number = {3},\n  pages = {539--551},\n  doi = "
        "{10.3758/BF03193024}\n}"}},
      {Source::GondanHeckel2008,
       {"gondan2008", "Gondan &amp; Heckel, 2008", "Gondan and Heckel (2008)",
        "Gondan, M., &amp; Heckel, A. (2008). Testing the race inequality: A simple correction "
        "procedure for fast guesses. <i>Journal of Mathematical Psychology, 52</i>(5), "
        "322&ndash;325. https://doi.org/10.1016/j.jmp.2008.08.002",
        "@article{gondan2008,\n  author = {Gondan, Matthias and Heckel, Anja},\n  title = "
        "{Testing the race inequality: A simple correction procedure for fast guesses},\n  "
        "journal = {Journal of Mathematical Psychology},\n  year = {2008},\n  volume = {52},\n  "
        "number = {5},\n  pages = {322--325},\n  doi = {10.1016/j.jmp.2008.08.002}\n}"}},
      {Source::Gondan2010,
       {"gondan2010", "Gondan, 2010", "Gondan (2010)",
        "Gondan, M. (2010). A permutation test for the race model inequality. <i>Behavior "
        "Research Methods, 42</i>(1), 23&ndash;28. https://doi.org/10.3758/BRM.42.1.23",
        "@article{gondan2010,\n  author = {Gondan, Matthias},\n  title = {A permutation test "
        "for the race model inequality},\n  journal = {Behavior Research Methods},\n  year = "
        "{2010},\n  volume = {42},\n  number = {1},\n  pages = {23--28},\n  doi = "
        "{10.3758/BRM.42.1.23}\n}"}},
      {Source::Houpt2012,
       {"houpt2012", "Houpt &amp; Townsend, 2012", "Houpt and Townsend (2012)",
        "Houpt, J. W., &amp; Townsend, J. T. (2012). Statistical measures for workload "
        "capacity analysis. <i>Journal of Mathematical Psychology, 56</i>(5), 341&ndash;355. "
        "https://doi.org/10.1016/j.jmp.2012.05.004",
        "@article{houpt2012,\n  author = {Houpt, Joseph W. and Townsend, James T.},\n  title = "
        "{Statistical measures for workload capacity analysis},\n  journal = {Journal of "
        "Mathematical Psychology},\n  year = {2012},\n  volume = {56},\n  number = {5},\n  "
        "pages = {341--355},\n  doi = {10.1016/j.jmp.2012.05.004}\n}"}},
      {Source::Quellon, {"quellon", "", "", "", ""}},
  };
  // at() throws std::out_of_range for a source that has no entry, so a new enumerator in Source
  // needs its row in the map before anything cites it.
  return references.at(s);
}

// The result is HTML, ready for the reference list. The version macro is joined to the
// neighbouring literals at compile time, so it has to expand to a string literal.
std::string QuellonApa() {
  return std::string("The Quellon developers. (") + QuellonYear + "). <i>" + QuellonTitle +
         "</i> (Version " QUELLON_VERSION_STRING ") [Computer software].";
}

// This is plain text that HtmlMethodsSection escapes. The doubled braces around the author make
// BibTeX take it as one name instead of splitting it into first and last names.
std::string QuellonBibtex() {
  return std::string("@software{quellon,\n  author = {{The Quellon developers}},\n  title = {") +
         QuellonTitle + "},\n  year = {" + QuellonYear +
         "},\n  version = {" QUELLON_VERSION_STRING "}\n}";
}

// The first author's surname, for the reference list's order.
std::string SortKey(Source s) {
  // The whole entry is the key, so entries with the same first author are ordered by what follows.
  // "Gondan, M. (2010)" comes before "Gondan, M., &amp; Heckel" because a space sorts before a
  // comma. The program's key repeats the opening words of QuellonApa, which places it under T.
  return s == Source::Quellon ? std::string("The Quellon") : std::string(Of(s).apa);
}

// A text as the report names it, whole (messages shorten long ones; a record must not).
std::string Q(const std::string& text) {
  // Nothing is escaped here. Callers put HtmlEscape around the result, which also turns the added
  // quotes into entities.
  return "\"" + text + "\"";
}

std::string Count(long long n) {
  return std::to_string(n);
}

// Returns escaped HTML, so callers must not escape it again. Two filters read as "group" is "a";
// "block" is "2", and an empty list gives an empty string.
std::string Filters(const std::vector<RowFilter>& filters) {
  std::string out;
  for (const RowFilter& f : filters)
    out += (out.empty() ? "" : "; ") + HtmlEscape(Q(f.column)) + " is " + HtmlEscape(Q(f.value));
  return out;
}

// Both arguments are inserted as HTML, so the caller escapes any user text first. The result
// belongs inside an open <dl>.
std::string Term(const std::string& term, const std::string& value) {
  return "<dt>" + term + "</dt><dd>" + value + "</dd>\n";
}

}  // namespace

// Either pointer may be null; HtmlDataSection tests both. The context does not own what they point
// to, so the table and the study must outlive it. dataName and files are not set here, and the
// sections leave out their parts while these are empty.
HtmlReportContext HtmlFrameContext(const Choices& choices, const ResolvedSettings& resolved,
                                   const TrialImport* table, const Study* study) {
  HtmlReportContext c;
  c.table = table;
  c.import = resolved.import;
  c.study = study;
  // Fixed words are passed in place of the real data and output names, so no actual path enters
  // the command through these two arguments.
  c.command = CommandLineText("DATA", "results.txt", EquivalentOptionWords(choices));
  c.seed = resolved.seed;
  // The date is taken once and stored, so the header and the reproducibility section show the same
  // one.
  c.date = ReportDate();
  return c;
}

// The parentheses are left to the caller, which lets several citations share one pair. The text is
// HTML, as in "Houpt &amp; Townsend, 2012", and goes into a paragraph unescaped.
std::string Cite(Source s) {
  if (s == Source::Quellon) return std::string("The Quellon developers, ") + QuellonYear;
  return Of(s).cite;
}

// The program's own name is built here from QuellonYear, so it agrees with the year in its
// reference entry.
std::string CiteNarrative(Source s) {
  if (s == Source::Quellon) return std::string("The Quellon developers (") + QuellonYear + ")";
  return Of(s).narrative;
}

// heading is plain text and is escaped here. Without a data name the line starts directly with the
// program and its version.
std::string HtmlHeader(const std::string& heading, const HtmlReportContext& c) {
  std::string out = "<header>\n<h1>" + HtmlEscape(heading) + "</h1>\n<p class=\"meta\">";
  if (!c.dataName.empty()) out += "<span class=\"path\">" + HtmlEscape(c.dataName) + "</span>. ";
  out += "Quellon " QUELLON_VERSION_STRING ", <span class=\"date\">" + HtmlEscape(c.date) +
         "</span>.</p>\n</header>\n";
  return out;
}

// Three parts are written independently: the files, how the data were read, and the trial counts
// per condition. Each is left out when its input is absent, and the section is still opened and
// closed.
std::string HtmlDataSection(const HtmlReportContext& c) {
  std::string out = "<section id=\"data\">\n<h2>The data</h2>\n";
  if (!c.files.empty()) {
    std::vector<std::vector<std::string>> rows;
    // The name and hash cells bring their own <td>, which HtmlTable keeps as it is; the byte count
    // is bare and gets wrapped there.
    for (const HtmlDataFile& f : c.files)
      rows.push_back({"<td class=\"path\">" + HtmlEscape(f.name) + "</td>", std::to_string(f.bytes),
                      "<td><code>" + f.sha256 + "</code></td>"});
    out += HtmlTable({"File", "Bytes", "SHA-256"}, rows, "files", false);
  }
  const ImportSettings& s = c.import;
  // The import settings are described only when a trial table was read. A study without a table is
  // described as data lines instead.
  if (c.table) {
    out += "<p>A trial table (one row per trial), read with these choices:</p>\n<dl>\n";
    out += Term("Subject column", HtmlEscape(Q(s.subjectColumn)));
    out += Term("Condition column", HtmlEscape(Q(s.conditionColumn)));
    // The order of conditionValues is fixed: index 0 is X, 1 is Y and 2 is XY.
    out += Term("Conditions", "X " + HtmlEscape(Q(s.conditionValues[0])) + ", Y " +
                                  HtmlEscape(Q(s.conditionValues[1])) + ", XY " +
                                  HtmlEscape(Q(s.conditionValues[2])));
    if (!s.catchValue.empty()) out += Term("Catch trials", HtmlEscape(Q(s.catchValue)));
    out += Term("RT column", HtmlEscape(Q(s.rtColumn)) + ", in " + RtUnitName(s.rtUnit));
    // The limits count only when rangeGiven is set, and they are written without decimals.
    out += Term("RT range", s.rangeGiven ? FormatFixed(s.rtMin, 0, 0, ".") + " to " +
                                               FormatFixed(s.rtMax, 0, 0, ".") + " ms"
                                         : "all RTs");
    if (!s.keep.empty()) out += Term("Rows kept where", Filters(s.keep));
    if (!s.drop.empty()) out += Term("Rows left out where", Filters(s.drop));
    // The SOA value is optional. With a column but no value, the column alone is named, and soa is
    // not dereferenced.
    if (!s.soaColumn.empty())
      out += Term(
          "SOA column",
          HtmlEscape(Q(s.soaColumn)) +
              (s.soa ? ", the XY rows of SOA " + ShortestDouble(*s.soa) + " ms" : std::string()));
    if (!s.sheet.empty()) out += Term("Sheet", HtmlEscape(Q(s.sheet)));
    // A negative skipRows leaves the line out, while 0 is printed.
    if (s.skipRows >= 0) out += Term("Lines before the header", std::to_string(s.skipRows));
    if (!s.columns.empty()) {
      std::string names;
      // The names are joined raw and escaped once as a whole below.
      for (const std::string& n : s.columns) names += (names.empty() ? "" : ", ") + n;
      out += Term("Column names", HtmlEscape(names));
    }
    out += "</dl>\n<p>" + HtmlEscape(ImportCountsText(*c.table, s)) + "</p>\n";
    const std::string excluded = ExcludedSubjectsNote(*c.table);
    if (!excluded.empty()) out += "<p>" + HtmlEscape(excluded) + "</p>\n";
  } else if (c.study) {
    out += "<p>Data lines: three lines per subject, the RTs of X, Y and XY in ms.</p>\n";
  }
  // The test for an empty list also protects the division by the number of subjects and keeps the
  // starting value of lo from being printed.
  if (c.study && !c.study->subjects.empty()) {
    const auto& subjects = c.study->subjects;
    std::vector<std::vector<std::string>> rows;
    // The order must match the choice of sample by k in the loop below.
    const char* names[] = {"X (single target 1)", "Y (single target 2)", "XY (redundant targets)"};
    for (int k = 0; k < 3; ++k) {
      long long total = 0, omitted = 0;
      // These extremes make the first subject set both bounds. With 40, 38 and 40 RTs the total is
      // 118, the mean 39.3 and the range 38 to 40; when all subjects have the same number, a
      // single figure is shown.
      std::size_t lo = SIZE_MAX, hi = 0;
      for (const StudySubject& subject : subjects) {
        const Sample& sample = k == 0 ? subject.x : k == 1 ? subject.y : subject.xy;
        total += static_cast<long long>(sample.rts.size());
        // Omissions are summed apart from the RTs, so "Trials" does not include those reported as
        // "Without a response".
        omitted += sample.omissions;
        lo = std::min(lo, sample.rts.size());
        hi = std::max(hi, sample.rts.size());
      }
      rows.push_back(
          {names[k], Count(total),
           FormatFixed(static_cast<double>(total) / static_cast<double>(subjects.size()), 0, 1,
                       "."),
           lo == hi ? std::to_string(lo) : std::to_string(lo) + "&ndash;" + std::to_string(hi),
           Count(omitted)});
    }
    out += "<p>" + std::to_string(subjects.size()) +
           (subjects.size() == 1 ? " subject" : " subjects") + " analysed.</p>\n";
    out += HtmlTable(
        {"Condition", "Trials", "Per subject (mean)", "Per subject (range)", "Without a response"},
        rows, "trials");
  }
  return out + "</section>\n";
}

// sources is taken by value because it is extended and reordered here. Callers may pass it in any
// order and with repeats; paragraph must already be HTML.
std::string HtmlMethodsSection(const std::string& paragraph, std::vector<Source> sources) {
  if (std::find(sources.begin(), sources.end(), Source::Quellon) == sources.end())
    sources.push_back(Source::Quellon);
  // unique removes only neighbouring repeats, so the list is first sorted by enum value and then
  // again for display. Gondan2010, Miller1982, Gondan2010 plus the program becomes Miller, Gondan,
  // Quellon, and is finally listed as Gondan, Miller, Quellon.
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  std::sort(sources.begin(), sources.end(),
            [](Source a, Source b) { return SortKey(a) < SortKey(b); });
  std::string out = "<section id=\"methods\">\n<h2>Methods</h2>\n<p class=\"methods\">" +
                    paragraph + "</p>\n<h3>References</h3>\n<ol class=\"references\">\n";
  for (const Source s : sources)
    out += "<li>" + (s == Source::Quellon ? QuellonApa() : std::string(Of(s).apa)) + "</li>\n";
  out += "</ol>\n<h3>BibTeX</h3>\n<pre class=\"bibtex\">";
  // Unlike the APA entries, these are plain text: the \& in a journal title has to be escaped to
  // show as typed, ready to copy.
  for (const Source s : sources)
    out += HtmlEscape(s == Source::Quellon ? QuellonBibtex() : std::string(Of(s).bibtex)) + "\n";
  return out + "</pre>\n</section>\n";
}

// The command is escaped here, but note is inserted as HTML, so its caller must escape any plain
// text in it. An empty note adds no paragraph.
std::string HtmlReproducibilitySection(const HtmlReportContext& c, const std::string& note) {
  std::string out = "<section id=\"reproducibility\">\n<h2>Reproducibility</h2>\n<dl>\n";
  out += Term("Program", "Quellon " QUELLON_VERSION_STRING);
  out += Term("Command", "<code class=\"path\">" + HtmlEscape(c.command) + "</code>");
  out += Term("Seed", std::to_string(c.seed));
  out += Term("Date", "<span class=\"date\">" + HtmlEscape(c.date) + "</span>");
  out += "</dl>\n";
  if (!note.empty()) out += "<p>" + note + "</p>\n";
  return out + "</section>\n";
}

}  // namespace quellon
