#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quellon {

namespace {

const QString BoxTitle = QStringLiteral("Quellon");

std::optional<QString> RunFileDialog(QFileDialog& dialog, const QString& initialName) {
  if (!initialName.isEmpty()) dialog.selectFile(initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

void QtDialogs::Message(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, BoxTitle, text, QMessageBox::Ok);
}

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

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const QString& initialName) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(dialog, initialName);
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const QString& initialName,
                                               const QString& defaultSuffix) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // the program asks itself
  dialog.setDefaultSuffix(defaultSuffix);
  return RunFileDialog(dialog, initialName);
}

}  // namespace quellon
