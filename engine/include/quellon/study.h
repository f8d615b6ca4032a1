/// \file
/// A study in memory: per subject the RTs of single target X, single target Y and both targets
/// (XY), with the trials without a response; or a source that gives the subjects one at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quellon/messages.h"

namespace quellon {

/// One condition of one subject: the RTs in milliseconds, in any order, and the trials
/// without a response (trial tables count them; the percentile test does not use them).
struct Sample {
  std::vector<double> rts;
  int omissions = 0;
};

struct StudySubject {
  std::string label;   ///< from a trial table; may be empty
  Sample x;            ///< single target X
  Sample y;            ///< single target Y
  Sample xy;           ///< both targets
  Sample catchTrials;  ///< no target: responses are fast guesses (the vertical test's correction)
};

struct Study {
  std::vector<StudySubject> subjects;
};

/// Why a subject could not be read from a source: the message, the cause and what helps.
struct SourceFailure {
  Message message;
  std::string cause;
  std::string help;
};

/// A study read one subject at a time, for data too large to hold at once: Analyze asks for
/// the subjects in order, each once, and keeps only the one it is computing.
class SubjectSource {
 public:
  virtual ~SubjectSource() = default;
  virtual int SubjectCount() const = 0;
  /// Fills `subject` with subject s (from 0); the failure when it cannot be read.
  virtual std::optional<SourceFailure> ReadSubject(int s, StudySubject& subject) = 0;
};

}  // namespace quellon
