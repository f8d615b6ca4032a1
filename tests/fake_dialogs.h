// Scripted message boxes and dialogs for the window tests: every box recorded as
// "kind: text", answers and file names taken from scripts.
#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace quellon {

class FakeDialogs : public Dialogs {
 public:
  QStringList shown;  // every box, as "kind: text"
  std::deque<bool> confirmAnswers, warningAnswers;
  std::deque<QString> openNames, saveNames;  // "" cancels
  QString lastOpenInitial, lastSaveInitial, lastSaveSuffix;

  void Message(QWidget*, const QString& text) override { shown << "message: " + text; }
  bool WarningQuestion(QWidget*, const QString& text) override {
    shown << "warning: " + text;
    return Pop(warningAnswers);
  }
  bool Confirm(QWidget*, const QString& text) override {
    shown << "confirm: " + text;
    return Pop(confirmAnswers);
  }
  void ErrorReport(QWidget*, const QString& text) override { shown << "error: " + text; }
  QString lastTitle;
  QStringList lastFilters;
  std::optional<QString> OpenFileName(QWidget*, const QString& initial,
                                      const FileDialogKind& kind) override {
    lastOpenInitial = initial;
    lastTitle = kind.title;
    lastFilters = kind.filters;
    return PopName(openNames);
  }
  std::optional<QString> SaveFileName(QWidget*, const QString& initial, const QString& suffix,
                                      const FileDialogKind& kind) override {
    lastTitle = kind.title;
    lastFilters = kind.filters;
    lastSaveInitial = initial;
    lastSaveSuffix = suffix;
    return PopName(saveNames);
  }
  std::deque<std::optional<ImportSettings>> importAnswers;  // nothing cancels
  std::vector<ImportSettings> importInitial;                // what each import dialog began with
  std::optional<ImportSettings> AskImportSettings(QWidget*, const QString& tableName,
                                                  const TableSource&, const ImportSettings& initial,
                                                  const Regional&) override {
    shown << "import dialog: " + tableName;
    importInitial.push_back(initial);
    if (importAnswers.empty()) return std::nullopt;
    auto answer = importAnswers.front();
    importAnswers.pop_front();
    return answer;
  }
  // The print dialog: answered by printing to this PDF file; "" cancels.
  QString printToPdf;
  bool AskPrinter(QWidget*, QPrinter& printer) override {
    shown << "print dialog";
    if (printToPdf.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printToPdf);
    return true;
  }
  // The figure dialog: answered with the next scripted options, or accepted as it starts.
  std::deque<std::optional<FigureOptions>> figureAnswers;
  std::optional<FigureOptions> AskFigureOptions(QWidget*, const FigureOptions& initial,
                                                const QString& shownTitle) override {
    shown << "figure dialog: " + shownTitle;
    if (figureAnswers.empty()) return initial;
    auto answer = figureAnswers.front();
    figureAnswers.pop_front();
    return answer;
  }
  // The plan dialog's answers in turn; none left: cancelled.
  std::deque<PlanDialogChoice> planAnswers;
  std::optional<PlanDialogChoice> AskPlanChoice(QWidget*, const PlanDialogChoice& initial,
                                                const Regional&) override {
    shown << "plan dialog: " + initial.subjects + " " + initial.trials;
    if (planAnswers.empty()) return std::nullopt;
    std::optional<PlanDialogChoice> answer(std::move(planAnswers.front()));
    planAnswers.pop_front();
    return answer;
  }
  std::deque<std::optional<PermutationSettings>> permutationAnswers;
  std::optional<PermutationSettings> AskPermutationSettings(
      QWidget*, const PermutationSettings& initial) override {
    shown << QString("permutation dialog: %1").arg(initial.permutations);
    if (permutationAnswers.empty()) return std::nullopt;
    auto answer = permutationAnswers.front();
    permutationAnswers.pop_front();
    return answer;
  }

 private:
  static bool Pop(std::deque<bool>& answers) {
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  // An empty name stands for a cancelled dialog, and so does an exhausted script.
  static std::optional<QString> PopName(std::deque<QString>& names) {
    if (names.empty() || names.front().isEmpty()) {
      if (!names.empty()) names.pop_front();
      return std::nullopt;
    }
    const QString name = names.front();
    names.pop_front();
    return name;
  }
};

}  // namespace quellon
