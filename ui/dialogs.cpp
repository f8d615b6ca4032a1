/*
 * Shows the program's message boxes and its file, print and settings dialogs, and turns a
 * cancelled choice into an empty optional or false. The open and save calls fill a QFileDialog
 * from a FileDialogKind and run it through the shared helpers at the top, while the folder call
 * runs its own. AskSaveName works on the Dialogs interface alone, so its naming and overwrite
 * rules hold for scripted answers as well as for the real boxes. The dialogs built here are local
 * objects run with exec(), so a call blocks until the user answers and keeps nothing for the next
 * one; the caller's rememberedName is what carries over between saves.
 */
#include "ui/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include "app/regional.h"
#include "quellon/text_to_number.h"
#include "ui/figure_options_dialog.h"
#include "ui/trial_import_dialog.h"

namespace quellon {

namespace {

const QString BoxTitle = QStringLiteral("Quellon");

// The files chosen in the dialog, opened at `initialName`; nothing when cancelled.
std::optional<QStringList> RunFileDialogForFiles(QFileDialog& dialog, const QString& initialName) {
  // The name must be set before exec() to show when the dialog opens; an empty one leaves the
  // dialog at its own starting place.
  if (!initialName.isEmpty()) dialog.selectFile(initialName);
  // Accepting without any file counts as cancelling, so a returned list holds at least one name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles();
}

std::optional<QString> RunFileDialog(QFileDialog& dialog, const QString& initialName) {
  const std::optional<QStringList> files = RunFileDialogForFiles(dialog, initialName);
  if (!files) return std::nullopt;
  // first() needs a non-empty list, which RunFileDialogForFiles guarantees whenever it returns
  // one.
  return files->first();
}

// A dialog that opens existing files (`mode`: one or several) of the kind's types.
void SetUpOpenDialog(QFileDialog& dialog, const FileDialogKind& kind, QFileDialog::FileMode mode) {
  dialog.setNameFilters(kind.filters);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(mode);
}

}  // namespace

namespace file_dialogs {
namespace {
// These three strings stand above the kinds that copy them, because objects at namespace scope are
// initialised in their order of definition within a file.
const QString AllFiles = QStringLiteral("All files (*)");
const QString TextFiles = QStringLiteral("Text files (*.txt *.Txt *.dat)");
const QString CsvFiles = QStringLiteral("CSV files (*.csv)");
}  // namespace
// A const object at namespace scope is private to its file by default; the extern declarations in
// dialogs.h are what make these kinds visible elsewhere.
const FileDialogKind LoadData{QStringLiteral("Load data"), {TextFiles, AllFiles}};
const FileDialogKind ImportTable{
    QStringLiteral("Import trial table"),
    {QStringLiteral("Trial tables (*.csv *.tsv *.txt *.dat *.xlsx *.json *.log)"), AllFiles}};
// FolderName reads only the title of its kind, so the filter list stays empty.
const FileDialogKind ImportFolder{QStringLiteral("Import a folder of trial tables"), {}};
const FileDialogKind SaveData{QStringLiteral("Save data"), {TextFiles, AllFiles}};
const FileDialogKind SaveResults{QStringLiteral("Save results"), {TextFiles, AllFiles}};
const FileDialogKind ExportCsv{QStringLiteral("Export CSV"), {CsvFiles, AllFiles}};
const FileDialogKind ExportReport{QStringLiteral("Export report"),
                                  {QStringLiteral("HTML files (*.html *.htm)"), AllFiles}};
const FileDialogKind SaveFigure{
    QStringLiteral("Save figure"),
    {QStringLiteral("PNG images (*.png)"), QStringLiteral("SVG drawings (*.svg)"),
     QStringLiteral("PDF documents (*.pdf)"), AllFiles}};
const FileDialogKind SaveSummary{QStringLiteral("Save import summary"), {CsvFiles, AllFiles}};
}  // namespace file_dialogs

std::optional<QString> AskSaveName(Dialogs& dialogs, QWidget* parent, QString& rememberedName,
                                   const QString& defaultSuffix, const FileDialogKind& kind) {
  std::optional<QString> name = dialogs.SaveFileName(parent, rememberedName, defaultSuffix, kind);
  if (!name) return {};
  // The extension is added before the existence test, so the overwrite question concerns the name
  // that is returned. With the default "csv", "run1" becomes "run1.csv" and "run1.dat" stays;
  // "run.2" stays too, since "2" counts as its suffix.
  if (!defaultSuffix.isEmpty() && QFileInfo(*name).suffix().isEmpty()) {
    *name += QLatin1Char('.') + defaultSuffix;
  }
  // Stored before the question below, so after a refused overwrite the next save dialog still
  // starts from this name. A cancelled dialog leaves the old name untouched.
  rememberedName = *name;
  const QFileInfo info(*name);
  if (info.exists() && !info.isDir() &&
      !dialogs.Confirm(parent, QStringLiteral("Do you want to overwrite existing file ") +
                                   info.fileName() + QStringLiteral("?"))) {
    return {};
  }
  return name;
}

void QtDialogs::Message(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, BoxTitle, text, QMessageBox::Ok);
}

// Closing the box or pressing Escape gives No, and therefore false. Unlike Confirm, no default
// button is named here.
bool QtDialogs::WarningQuestion(QWidget* parent, const QString& text) {
  return QMessageBox::warning(parent, BoxTitle, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

bool QtDialogs::Confirm(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, BoxTitle, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

void QtDialogs::ErrorReport(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, BoxTitle, text, QMessageBox::Ok);
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const QString& initialName,
                                               const FileDialogKind& kind) {
  QFileDialog dialog(parent, kind.title);
  SetUpOpenDialog(dialog, kind, QFileDialog::ExistingFile);
  return RunFileDialog(dialog, initialName);
}

std::optional<QStringList> QtDialogs::OpenFileNames(QWidget* parent, const QString& initialName,
                                                    const FileDialogKind& kind) {
  QFileDialog dialog(parent, kind.title);
  SetUpOpenDialog(dialog, kind, QFileDialog::ExistingFiles);
  return RunFileDialogForFiles(dialog, initialName);
}

std::optional<QString> QtDialogs::FolderName(QWidget* parent, const QString& initialName,
                                             const FileDialogKind& kind) {
  QFileDialog dialog(parent, kind.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // The dialog opens inside the initial folder, where selectFile would only mark it in its parent.
  if (!initialName.isEmpty()) dialog.setDirectory(initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const QString& initialName,
                                               const QString& defaultSuffix,
                                               const FileDialogKind& kind) {
  QFileDialog dialog(parent, kind.title);
  dialog.setNameFilters(kind.filters);
  // A type chosen in the filter list gives a name without extension that type's extension.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, defaultSuffix](const QString& filter) {
                     // Takes the first pattern of the filter: "HTML files (*.html *.htm)" has "*."
                     // before "html", and the text after it is cut at the first space or bracket,
                     // which leaves "html". "All files (*)" contains no "*.", so star is -1 and
                     // the default suffix returns.
                     const qsizetype star = filter.indexOf(QLatin1String("*."));
                     const QString suffix =
                         star < 0 ? defaultSuffix
                                  : filter.mid(star + 2).section(QRegularExpression("[ )]"), 0, 0);
                     dialog.setDefaultSuffix(suffix.isEmpty() ? defaultSuffix : suffix);
                   });
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // the program asks itself
  // filterSelected is emitted only when a filter is picked, so the suffix for an untouched filter
  // list has to be set here.
  dialog.setDefaultSuffix(defaultSuffix);
  return RunFileDialog(dialog, initialName);
}

bool QtDialogs::AskPrinter(QWidget* parent, QPrinter& printer) {
  // The dialog writes the user's choices into the caller's printer, so the printer has to outlive
  // this call.
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<FigureOptions> QtDialogs::AskFigureOptions(QWidget* parent,
                                                         const FigureOptions& initial,
                                                         const QString& shownTitle) {
  return AskFigureOptionsDialog(parent, initial, shownTitle);
}

std::optional<PermutationSettings> QtDialogs::AskPermutationSettings(
    QWidget* parent, const PermutationSettings& initial) {
  const Regional regional = QtSystemRegional();
  // Seventeen significant digits bring a double back unchanged when the text is read again. The
  // point becomes the regional separator because the same `regional` parses the field below: 2.5
  // is shown as "2,5" where the comma is the separator.
  auto real = [&](double v) {
    return QString::number(v, 'g', 17)
        .replace('.', QString::fromStdString(regional.decimalSeparator));
  };
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Permutation test"));
  // The layout and fields are children of the dialog, which deletes them when it goes out of
  // scope, so nothing here is deleted by hand.
  auto* form = new QFormLayout(&dialog);
  auto* permutations = new QLineEdit(QString::number(initial.permutations), &dialog);
  auto* low = new QLineEdit(real(initial.low), &dialog);
  auto* high = new QLineEdit(real(initial.high), &dialog);
  auto* seed = new QLineEdit(QString::number(initial.seed), &dialog);
  form->addRow(QStringLiteral("Sign permutations (at most):"), permutations);
  form->addRow(QStringLiteral("Lowest percentile tested:"), low);
  form->addRow(QStringLiteral("Highest percentile tested:"), high);
  form->addRow(QStringLiteral("Random seed:"), seed);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);

  // Changed only by a valid OK. The handler captures this and the other locals by reference, which
  // holds because exec() returns before they go out of scope.
  PermutationSettings chosen = initial;
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const auto k = TryTextToInt(permutations->text().toStdString());
    const auto lo = TryTextToReal(low->text().toStdString(), regional);
    const auto hi = TryTextToReal(high->text().toStdString(), regional);
    const auto s = TryTextToUInt64(seed->text().toStdString());
    QString problem;
    // Only the first problem found is reported, in the order of the fields. This chain also guards
    // the dereferences below, since all four values are known to be present once `problem` stays
    // empty.
    if (!k || *k < 1)
      problem = QStringLiteral("The number of permutations must be a whole number of at least 1.");
    else if (!lo || !hi)
      problem = QStringLiteral("The percentile range must be two numbers.");
    else if (!s)
      problem = QStringLiteral("The seed must be a whole number of 0 or more.");
    if (!problem.isEmpty()) {
      QMessageBox::warning(&dialog, BoxTitle, problem, QMessageBox::Ok);
      // Returning without accept() keeps the dialog open with the typed text, so the user can
      // correct it.
      return;
    }
    chosen = PermutationSettings{*k, *lo, *hi, *s};
    dialog.accept();
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return chosen;
}

std::optional<PlanDialogChoice> QtDialogs::AskPlanChoice(QWidget* parent,
                                                         const PlanDialogChoice& initial,
                                                         const Regional& regional) {
  // `regional` comes from the caller here, whereas AskPermutationSettings fetches the system's
  // own. The choice is read after exec() and before the dialog is destroyed.
  PlanDialog dialog(parent, initial, regional);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

std::optional<ImportSettings> QtDialogs::AskImportSettings(QWidget* parent,
                                                           const QString& tableName,
                                                           const TableSource& source,
                                                           const ImportSettings& initial,
                                                           const Regional& regional) {
  TrialImportDialog dialog(parent, tableName, source, initial, regional);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Settings();
}

}  // namespace quellon
