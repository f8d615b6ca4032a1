// Message boxes and file dialogs, behind one small interface so that tests can script the
// answers.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/table_source.h"
#include "ui/plan_dialog.h"

#include <string>

#include "quellon/figure_options.h"
#include "quellon/settings.h"
#include "quellon/text_to_number.h"
#include "quellon/trial_table.h"

class QWidget;
class QPrinter;

namespace quellon {

// The title and the file-type filters of a file dialog ("All files" last).
struct FileDialogKind {
  QString title;
  QStringList filters;
};

// The file dialogs of the program.
namespace file_dialogs {
extern const FileDialogKind LoadData;
extern const FileDialogKind ImportTable;
extern const FileDialogKind ImportFolder;
extern const FileDialogKind SaveData;
extern const FileDialogKind SaveResults;
extern const FileDialogKind ExportCsv;
extern const FileDialogKind ExportReport;
extern const FileDialogKind SaveFigure;
extern const FileDialogKind SaveSummary;
}  // namespace file_dialogs

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A plain message with an OK button.
  virtual void Message(QWidget* parent, const QString& text) = 0;
  // A warning question with Yes and No; true only for Yes.
  virtual bool WarningQuestion(QWidget* parent, const QString& text) = 0;
  // A confirmation question with Yes and No, Yes the default; true only for Yes.
  virtual bool Confirm(QWidget* parent, const QString& text) = 0;
  // The default error report: an error that a command did not handle.
  virtual void ErrorReport(QWidget* parent, const QString& text) = 0;
  // The chosen full file name, or nothing when the dialog was cancelled. The save dialog
  // asks no overwrite question of its own.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& initialName,
                                              const FileDialogKind& kind) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& initialName,
                                              const QString& defaultSuffix,
                                              const FileDialogKind& kind) = 0;
  // The system's print dialog for `printer`; true when the user chose to print.
  virtual bool AskPrinter(QWidget* parent, QPrinter& printer) = 0;
  // The permutation test's settings, starting from `initial`; nothing when cancelled.
  virtual std::optional<PermutationSettings> AskPermutationSettings(
      QWidget* parent, const PermutationSettings& initial) = 0;
  // The plan's grid, effect, studies, tests and seed, starting from `initial`; nothing when
  // cancelled.
  virtual std::optional<PlanDialogChoice> AskPlanChoice(QWidget* parent,
                                                        const PlanDialogChoice& initial,
                                                        const Regional& regional) = 0;
  // A figure file's size, resolution and title, starting from `initial`; `shownTitle` is the
  // figure's own title. Nothing when cancelled.
  virtual std::optional<FigureOptions> AskFigureOptions(QWidget* parent,
                                                        const FigureOptions& initial,
                                                        const QString& shownTitle) = 0;
  // The import settings of a trial table (its file or files), starting from `initial`;
  // nothing when cancelled.
  virtual std::optional<ImportSettings> AskImportSettings(QWidget* parent, const QString& tableName,
                                                          const TableSource& source,
                                                          const ImportSettings& initial,
                                                          const Regional& regional) = 0;
  // Files to open, several at once; nothing when cancelled. (By default the one file of
  // OpenFileName.)
  virtual std::optional<QStringList> OpenFileNames(QWidget* parent, const QString& initialName,
                                                   const FileDialogKind& kind) {
    if (auto name = OpenFileName(parent, initialName, kind)) return QStringList{*name};
    return std::nullopt;
  }
  // A folder to open; nothing when cancelled. (By default the name OpenFileName gives.)
  virtual std::optional<QString> FolderName(QWidget* parent, const QString& initialName,
                                            const FileDialogKind& kind) {
    return OpenFileName(parent, initialName, kind);
  }
};

// The save dialog as every save command runs it: it starts with `rememberedName` and keeps
// the chosen one there, gives a name without extension the default one, and asks before an
// existing file (not a folder) is overwritten. The name to write, or nothing.
std::optional<QString> AskSaveName(Dialogs& dialogs, QWidget* parent, QString& rememberedName,
                                   const QString& defaultSuffix, const FileDialogKind& kind);

// The real boxes and dialogs of the toolkit, all modal.
class QtDialogs : public Dialogs {
 public:
  void Message(QWidget* parent, const QString& text) override;
  bool WarningQuestion(QWidget* parent, const QString& text) override;
  bool Confirm(QWidget* parent, const QString& text) override;
  void ErrorReport(QWidget* parent, const QString& text) override;
  std::optional<QString> OpenFileName(QWidget* parent, const QString& initialName,
                                      const FileDialogKind& kind) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& initialName,
                                      const QString& defaultSuffix,
                                      const FileDialogKind& kind) override;
  bool AskPrinter(QWidget* parent, QPrinter& printer) override;
  std::optional<FigureOptions> AskFigureOptions(QWidget* parent, const FigureOptions& initial,
                                                const QString& shownTitle) override;
  std::optional<PermutationSettings> AskPermutationSettings(
      QWidget* parent, const PermutationSettings& initial) override;
  std::optional<PlanDialogChoice> AskPlanChoice(QWidget* parent, const PlanDialogChoice& initial,
                                                const Regional& regional) override;
  std::optional<ImportSettings> AskImportSettings(QWidget* parent, const QString& tableName,
                                                  const TableSource& source,
                                                  const ImportSettings& initial,
                                                  const Regional& regional) override;
  std::optional<QStringList> OpenFileNames(QWidget* parent, const QString& initialName,
                                           const FileDialogKind& kind) override;
  std::optional<QString> FolderName(QWidget* parent, const QString& initialName,
                                    const FileDialogKind& kind) override;
};

}  // namespace quellon
