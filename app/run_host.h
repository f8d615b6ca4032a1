// What the program's analysis route needs of the shell it runs in (the batch run, the main
// window, the page, the tests): the data lines and settings texts, the result lines,
// message boxes and questions, ending the process, and the analysis itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/analysis.h"

namespace quellon {

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Data lines (read only): count ignores one final line break; index counts from 0.
  virtual int DataLineCount() const = 0;
  virtual std::string DataLine(int index) const = 0;
  // The same line as a view, valid until the next call; `scratch` may hold it.
  virtual std::string_view DataLineView(int index, std::string& scratch) const {
    scratch = DataLine(index);
    return scratch;
  }

  // Settings texts.
  virtual std::string NPctilesText() const = 0;
  virtual std::string SOA1Text() const = 0;
  virtual std::string SOA2Text() const = 0;

  // Result lines.
  virtual void ClearResults() = 0;
  virtual void AppendResult(std::string_view line) = 0;
  // Appends the lines of a whole report (by default one by one; a host that keeps lines
  // takes them as they are).
  virtual void AppendResults(std::vector<std::string>&& lines) {
    for (const std::string& line : lines) AppendResult(line);
  }
  virtual void ResultsCaretToStart() = 0;

  // A plain modal message with an OK button.
  virtual void ShowMessage(std::string_view text) = 0;
  // A warning question with Yes and No; true only for Yes.
  virtual bool AskWarning(std::string_view text) = 0;
  // A message of the analysis with what it concerns: the plain message box shows its text.
  virtual void Report(const Message& message) { ShowMessage(message.text); }
  // A warning with what it concerns and the question that follows its text: the question box.
  virtual bool AskAbout(const Message& message, std::string_view question) {
    (void)message;
    return AskWarning(question);
  }
  // Shows the percentile explanation window without waiting for it.
  virtual void ShowPercentilesError() = 0;
  // Ends the process at once with the exit code; never returns.
  [[noreturn]] virtual void EndProcess(int exitCode) = 0;

  // Runs a long computation (`work` with the settings): here at once; a window runs it on a
  // worker thread and shows its progress with Cancel, the page reports its progress. A shell
  // may add a progress callback to the settings.
  virtual void ExecuteWork(const std::function<void(const Settings&)>& work,
                           const Settings& settings) {
    work(settings);
  }
  // Runs a plan's simulations: as any long computation here; the batch run also stops them
  // on Ctrl-C and shows their progress on a terminal.
  virtual void ExecutePlanWork(const std::function<void(const Settings&)>& work,
                               const Settings& settings) {
    ExecuteWork(work, settings);
  }
  // Runs the analysis (`analyze` with the settings) as a long computation.
  AnalysisResult ExecuteAnalysis(const std::function<AnalysisResult(const Settings&)>& analyze,
                                 const Settings& settings) {
    AnalysisResult result;
    ExecuteWork([&](const Settings& s) { result = analyze(s); }, settings);
    return result;
  }
};

}  // namespace quellon
