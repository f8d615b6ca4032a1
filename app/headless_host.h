// The batch run without a screen: text buffers in memory, every message box one line on
// standard error, every warning question answered No.
#pragma once

#include <cstdio>
#include <string>

#include "app/batch_run.h"
#include "app/data_lines.h"
#include "app/text_buffer.h"

namespace quellon {

// Thrown by EndProcess so the program unwinds to main and returns the exit code.
struct ProcessExit {
  int exitCode;
};

class HeadlessHost : public BatchHost {
 public:
  explicit HeadlessHost(std::FILE* messages) : messages_(messages) {}

  int DataLineCount() const override { return data_.LineCount(); }
  std::string DataLine(int index) const override { return data_.Line(index); }
  std::string_view DataLineView(int index, std::string&) const override {
    return data_.LineView(index);
  }
  std::string NPctilesText() const override { return nPctilesText_; }
  std::string SOA1Text() const override { return "0"; }
  std::string SOA2Text() const override { return "0"; }
  void ClearResults() override { results_.Clear(); }
  void AppendResult(std::string_view line) override { results_.Append(line); }
  void AppendResults(std::vector<std::string>&& lines) override {
    results_.Append(std::move(lines));
  }
  void ResultsCaretToStart() override {}
  void ShowMessage(std::string_view text) override;
  bool AskWarning(std::string_view text) override;
  void ShowPercentilesError() override {}
  [[noreturn]] void EndProcess(int exitCode) override;

  void LoadDataFile(const std::string& fileName) override;
  void SetDataText(std::string_view text) override { SetDataBytes(std::string(text)); }
  void SetNPctilesText(const std::string& text) override { nPctilesText_ = text; }
  void SaveResultsFile(const std::string& fileName) override;
  void Note(std::string_view text) override { ShowMessage(text); }
  // A long computation hears Ctrl-C (it stops where it is) and, on a terminal, shows its
  // progress on one line of standard error.
  void ExecutePlanWork(const std::function<void(const Settings&)>& work,
                       const Settings& settings) override;
  void WritePlanFigure(const PlanResult& plan, const PlanReportOptions& report,
                       const std::string& fileName, const FigureOptions& options) override;
  void SetPlanFigureWriter(PlanFigureWriter writer) { planFigure_ = std::move(writer); }
  void WriteComparisonFigure(const Comparison& comparison, const ReportOptions& report,
                             const std::string& fileName, const FigureOptions& options) override;
  void SetComparisonFigureWriter(ComparisonFigureWriter writer) {
    comparisonFigure_ = std::move(writer);
  }

  // The data lines from file bytes, and the result lines, for hosts that keep files in memory.
  void SetDataBytes(std::string bytes) { data_.SetFromFileBytes(std::move(bytes)); }
  const TextBuffer& Results() const { return results_; }

 private:
  std::FILE* messages_;
  DataLines data_;
  TextBuffer results_;
  std::string nPctilesText_ = "10";
  PlanFigureWriter planFigure_;
  ComparisonFigureWriter comparisonFigure_;
};

}  // namespace quellon
