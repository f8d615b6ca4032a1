/*
 * Turns the per-subject results of an import into what callers need: summed counts, the data as
 * text, a Study for analysis, and subject labels and file names. The text, the study and the
 * labels all walk `subjects` in its stored order, so their entries line up; excluded subjects
 * reach only the total. Conditions are indexed 0 to 2 throughout, and the text and the study rely
 * on that one order.
 */
#include <string>
#include <vector>

#include "quellon/trial_table.h"
#include "readers/cell_reading.h"

namespace quellon {

void ImportCounts::Add(const ImportCounts& other) {
  for (int c = 0; c < 3; ++c) kept[c] += other.kept[c];
  omitted += other.omitted;
  catchTrials += other.catchTrials;
  catchResponses += other.catchResponses;
  outsideRange += other.outsideRange;
  filtered += other.filtered;
  otherConditions += other.otherConditions;
}

// A subject short in several conditions counts once, and exactly FewTrials kept trials is not few.
int TrialImport::FewTrialSubjects() const {
  int n = 0;
  for (const ImportedSubject& s : subjects)
    if (s.counts.kept[TrialCondition::X] < FewTrials ||
        s.counts.kept[TrialCondition::Y] < FewTrials ||
        s.counts.kept[TrialCondition::XY] < FewTrials)
      ++n;
  return n;
}

ImportCounts TrialImport::Total() const {
  // Starting from the unassigned counts and adding the excluded subjects too keeps trials that
  // reached no kept subject in the sum.
  ImportCounts total = unassigned;
  for (const ImportedSubject& s : subjects) total.Add(s.counts);
  for (const ImportedSubject& s : excluded) total.Add(s.counts);
  return total;
}

std::string ImportedSubject::Line(int c, const std::string& decimalSeparator) const {
  std::string line;
  line.reserve(rts[c].size() * 8);
  for (double rt : rts[c]) AppendValue(line, rt, decimalSeparator);
  return line;
}

std::string TrialImport::DataText() const {
  std::string text;
  for (const ImportedSubject& s : subjects) {
    for (int c = 0; c < 3; ++c) {
      text += s.Line(c, decimalSeparator);
      // Written even after a condition without RTs, so each subject takes exactly three lines.
      text += "\r\n";
    }
  }
  return text;
}

Study TrialImport::ToStudy() const {
  Study study;
  study.subjects.reserve(subjects.size());
  for (const ImportedSubject& s : subjects) {
    StudySubject subject;
    subject.label = s.label;
    // The order must match the condition index of `rts` and `omittedBy`, or samples would swap
    // conditions.
    Sample* samples[3] = {&subject.x, &subject.y, &subject.xy};
    for (int c = 0; c < 3; ++c) {
      samples[c]->rts = s.rts[c];
      samples[c]->omissions = static_cast<int>(s.omittedBy[c]);
    }
    subject.catchTrials.rts = s.catchRts;
    // Catch trials without a response: 20 catch trials with 3 responses give 17 omissions.
    subject.catchTrials.omissions =
        static_cast<int>(s.counts.catchTrials - s.counts.catchResponses);
    study.subjects.push_back(std::move(subject));
  }
  return study;
}

std::vector<std::string> TrialImport::Labels() const {
  std::vector<std::string> labels;
  for (const ImportedSubject& s : subjects) labels.push_back(s.label);
  return labels;
}

std::string TrialImport::FilesOf(const ImportedSubject& subject) const {
  std::string names;
  for (const int f : subject.files) {
    if (!names.empty()) names += "; ";
    names += files[static_cast<std::size_t>(f)].name;
  }
  return names;
}

}  // namespace quellon
