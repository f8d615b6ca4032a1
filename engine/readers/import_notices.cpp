/*
 * Turns the counts and lists of a finished import into sentences for the user. ImportNotices calls
 * the other functions in a fixed order and collects what they return. They share one convention:
 * an empty string means there is nothing to say, and no notice is made of it. Nothing here changes
 * the import.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "quellon/format_fixed.h"
#include "quellon/message_text.h"
#include "quellon/trial_table.h"

namespace quellon {

std::string FewTrialsWarning(int subjects) {
  if (subjects <= 0) return {};
  return std::to_string(subjects) + (subjects == 1 ? " subject has" : " subjects have") +
         " fewer than " + std::to_string(FewTrials) +
         " trials in a condition: percentile estimates are biased with few trials.";
}

// One response in any catch trial is enough to silence this warning; without a catch value in the
// settings there is nothing to check.
std::string CatchTrialsWarning(const TrialImport& table, const ImportSettings& settings) {
  if (settings.catchValue.empty()) return {};
  const ImportCounts total = table.Total();
  if (total.catchResponses > 0) return {};
  return "Catch trials (condition " + Quoted(settings.catchValue) +
         "): " + std::to_string(total.catchTrials) +
         " kept, none with a response, so fast guesses cannot be corrected for. An accuracy "
         "filter (-keep correct 1) often removes exactly these rows: a response in a catch "
         "trial is an error.";
}

// Has three forms: one file whose header was found by its columns, one file whose first line was
// skipped by guess, and a single note for several files.
std::string SkippedLineNote(const TrialImport& table, std::string_view tableName) {
  if (!table.severalFiles && table.files.size() == 1 && table.files[0].headerFound) {
    const long long n = table.files[0].skippedLines;
    return "The header row of " + Quoted(tableName) + " is line " + std::to_string(n + 1) +
           ", the first that holds the columns named: the " +
           (n == 1 ? std::string("line") : std::to_string(n) + " lines") +
           " before it were passed over (-skiprows " + std::to_string(n) + " says so exactly).";
  }
  if (!table.severalFiles) {
    if (!table.skippedByGuess) return {};
    return "Line 1 of " + Quoted(tableName) +
           " is not a header row (none of the delimiters of line 2) and was skipped; "
           "-skiprows 0 reads it as the header.";
  }
  // Several files: one note for all whose lines before the header were passed over.
  std::string list;
  // Counts every file concerned, while the list names the first five: seven files give five names,
  // ", ..." and the total 7.
  int files = 0;
  for (const ImportedFile& file : table.files) {
    if (!file.headerFound && !file.skippedByGuess) continue;
    if (++files <= 5)
      list +=
          (files > 1 ? ", " : "") + std::to_string(file.skippedLines) + " in " + Quoted(file.name);
  }
  if (files == 0) return {};
  if (files > 5) list += ", ...";
  return "Lines before the header row (the first that holds the columns named) were passed "
         "over in " +
         std::to_string(files) + (files == 1 ? " file: " : " files: ") + list + ".";
}

// Finds the median of the kept RTs without gathering them all: those below 10 are collected, and
// of the rest only the smallest is remembered, as that is the only other one the median can need.
std::string SecondsWarning(const TrialImport& table, const std::string& decimalSeparator) {
  // Below 10 the median is only with at least half the RTs below 10 (a table in ms has
  // none); only then are they read back from the data lines, and only those kept.
  if (table.keptTrials == 0 || 2 * table.keptBelowTen < table.keptTrials) return {};
  (void)decimalSeparator;  // the RTs are numbers already
  std::vector<double> below;
  below.reserve(static_cast<std::size_t>(table.keptBelowTen));
  double smallestOther = std::numeric_limits<double>::infinity();
  for (const ImportedSubject& subject : table.subjects) {
    for (const std::vector<double>& rts : subject.rts) {
      for (double rt : rts) {
        if (rt < 10.0)
          below.push_back(rt);
        else if (rt < smallestOther)
          smallestOther = rt;
      }
    }
  }
  const auto n = static_cast<std::size_t>(table.keptTrials);
  // The two middle positions, equal when n is odd: n = 5 gives 2 and 2, n = 4 gives 1 and 2.
  const std::size_t lower = (n - 1) / 2, upper = n / 2;
  // The import can count trials without storing their RTs, so `below` may hold fewer than the
  // counts say; nth_element needs `lower` to be inside it.
  if (below.size() <= lower) return {};
  std::nth_element(below.begin(), below.begin() + static_cast<std::ptrdiff_t>(lower), below.end());
  double median = below[lower];
  if (upper != lower) {
    // After nth_element, the elements from `upper` on are no smaller than the one at `lower`, so
    // their minimum is the next value in order. With 0.5, 0.7, 600 and 800 there is none left in
    // `below`, so 600 is taken: the median is 300.35 and no warning follows.
    const double next =
        below.size() > upper
            ? *std::min_element(below.begin() + static_cast<std::ptrdiff_t>(upper), below.end())
            : smallestOther;
    median = (median + next) / 2;
  }
  if (!(median < 10.0)) return {};
  return "The RTs look like seconds (median " + FormatFixed(median, 0, 3, decimalSeparator) +
         "); add -rtunit s.";
}

std::string ExcludedSubjectsNote(const TrialImport& table) {
  const std::size_t n = table.excluded.size();
  if (n == 0) return {};
  std::string text = std::to_string(n) + (n == 1 ? " subject" : " subjects") +
                     " left out: the filters removed all " + (n == 1 ? "its" : "their") + " rows (";
  for (std::size_t s = 0; s < n; ++s) {
    // The sixth label is replaced by ", ..." and ends the list; the count at the start of the
    // sentence still covers all of them.
    if (s == 5) {
      text += ", ...";
      break;
    }
    text += (s ? ", " : "") + Quoted(table.excluded[s].label);
  }
  return text + ").";
}

// The notices come in the order of the calls below. Only the one about few trials has its
// `message` flag set.
std::vector<ImportNotice> ImportNotices(const TrialImport& table, const ImportSettings& settings,
                                        std::string_view tableName, bool unitGiven,
                                        const std::string& decimalSeparator) {
  std::vector<ImportNotice> notices;
  auto add = [&](bool message, std::string text) {
    if (!text.empty()) notices.push_back({message, std::move(text)});
  };
  add(false, SkippedLineNote(table, tableName));
  add(false, ExcludedSubjectsNote(table));
  if (const int few = table.FewTrialSubjects()) add(true, FewTrialsWarning(few));
  add(false, CatchTrialsWarning(table, settings));
  // A unit the user gave is not questioned, so the RTs are then not looked at.
  if (!unitGiven) add(false, SecondsWarning(table, decimalSeparator));
  return notices;
}

}  // namespace quellon
