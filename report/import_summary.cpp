/*
 * Turns the counts of a trial-table import into text in three forms: a CSV table with a row per
 * subject, a few sentences on how the table was read, and a line of running counts. The CSV's
 * optional columns are decided once for the whole table and AppendRow is told the same choice for
 * each row, so that header and rows agree. The three functions only read the import, and their
 * overall counts come from its Total().
 */
#include "quellon/report.h"

#include <initializer_list>
#include <optional>
#include <string_view>

#include "report/csv_export.h"

namespace quellon {

namespace {

// The order and number of fields must match the header ImportSummaryCsv writes. `files` as nullopt
// leaves the column out, while an empty string keeps it with an empty field. `subject` goes out
// unquoted: callers pass a row number or a fixed word.
void AppendRow(std::string& out, const std::string& subject, const std::string& label,
               const std::optional<std::string>& files, const ImportCounts& c, bool catchColumns,
               const TrialImport* table = nullptr) {
  out += subject;
  out += ',';
  out += CsvField(label);
  if (files) out += ',' + CsvField(*files);
  for (long long n :
       {c.kept[TrialCondition::X], c.kept[TrialCondition::Y], c.kept[TrialCondition::XY], c.omitted,
        c.outsideRange, c.filtered, c.otherConditions}) {
    out += ',';
    out += std::to_string(n);
  }
  // What the table as a whole was read as, on the total row only.
  if (table != nullptr) {
    out += ',' + std::to_string(table->repeatedHeaders) + ',' +
           std::to_string(table->skippedLines) + ',' + CsvField(table->encoding);
  } else {
    // Three empty fields keep any catch columns after them in place: without the optional columns
    // a subject's row has 12 fields, as the total row has.
    out += ",,,";
  }
  if (catchColumns)
    out += ',' + std::to_string(c.catchTrials) + ',' + std::to_string(c.catchResponses);
  out += "\r\n";
}

}  // namespace

std::string ImportSummaryCsv(const TrialImport& table) {
  // The catch trials' columns only where catch trials were counted: other tables keep their
  // summary as it was.
  const bool catchColumns = table.Total().catchTrials > 0;
  // A table of several files names each subject's files.
  const bool fileColumn = table.severalFiles;
  auto filesOf = [&](const ImportedSubject& subject) -> std::optional<std::string> {
    if (!fileColumn) return std::nullopt;
    return table.FilesOf(subject);
  };
  std::string out = fileColumn ? "subject,label,file," : "subject,label,";
  out +=
      "x,y,xy,omitted,outside_range,filtered,other_conditions,repeated_headers,"
      "skipped_lines,encoding";
  out += catchColumns ? ",catch_trials,catch_responses\r\n" : "\r\n";
  for (std::size_t s = 0; s < table.subjects.size(); ++s)
    AppendRow(out, std::to_string(s + 1), table.subjects[s].label, filesOf(table.subjects[s]),
              table.subjects[s].counts, catchColumns);
  // Subjects the filters left out: their label and what removed their rows.
  for (const ImportedSubject& subject : table.excluded)
    AppendRow(out, "excluded", subject.label, filesOf(subject), subject.counts, catchColumns);
  // Only this call passes the table, which fills the three read-as fields. Its file field is
  // present but empty when the column exists.
  AppendRow(out, "total", "", fileColumn ? std::optional<std::string>("") : std::nullopt,
            table.Total(), catchColumns, &table);
  return out;
}

std::string ImportNotes(const TrialImport& table) {
  // Only 1 takes the singular: 3 catch trials of which 1 was answered give "3 catch trials, 1 with
  // a response (a fast guess)."
  auto counted = [](long long n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
  };
  std::string notes = "Read as " + table.encoding + ".";
  if (table.skippedLines > 0) {
    notes += ' ';
    notes += counted(table.skippedLines, " line", " lines");
    notes += table.skippedByGuess ? " before the header skipped (not a header row)."
                                  : " before the header skipped.";
  }
  if (table.repeatedHeaders > 0) {
    notes += ' ';
    notes += counted(table.repeatedHeaders, " repeated header row", " repeated header rows");
    notes += " skipped.";
  }
  if (table.decimal == DecimalMark::Comma) notes += " RTs read with a decimal comma.";
  const ImportCounts total = table.Total();
  if (total.catchTrials > 0) {
    notes += ' ';
    notes += counted(total.catchTrials, " catch trial, ", " catch trials, ");
    notes += counted(total.catchResponses, " with a response (a fast guess).",
                     " with a response (fast guesses).");
  }
  return notes;
}

std::string ImportCountsText(const TrialImport& table, const ImportSettings& settings) {
  const ImportCounts c = table.Total();
  std::string text;
  // The views may point into temporaries made by n(): these live until the whole add() statement
  // ends, and the parts are copied into `text` before that.
  auto add = [&text](std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) text.append(part);
  };
  auto n = [](long long count) { return std::to_string(count); };
  add({n(static_cast<long long>(table.subjects.size())), " subjects. Trials kept: X ",
       n(c.kept[TrialCondition::X]), ", Y ", n(c.kept[TrialCondition::Y]), ", XY ",
       n(c.kept[TrialCondition::XY]), ". Not used: ", n(c.omitted), " omissions, ",
       n(c.outsideRange), " outside the RT range, ", n(c.filtered), " filtered, ",
       n(c.otherConditions), " of other conditions."});
  if (table.repeatedHeaders > 0)
    add({" ", n(table.repeatedHeaders), " repeated header row(s) skipped."});
  // Shown as soon as a catch value is set, even with no catch trial found, unlike ImportNotes,
  // which needs at least one.
  if (!settings.catchValue.empty()) {
    add({" Catch trials: ", n(c.catchTrials), ", ", n(c.catchResponses), " with a response."});
    if (const std::string warning = CatchTrialsWarning(table, settings); !warning.empty())
      add({" ", warning});
  }
  if (const int few = table.FewTrialSubjects()) add({" ", FewTrialsWarning(few)});
  return text;
}

}  // namespace quellon
