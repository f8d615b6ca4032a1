// The import summary of a trial table: per subject its label, the trials kept per condition
// and the rows not used and why, with a total row; it can be saved as CSV.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <string>

#include "quellon/trial_table.h"
#include "ui/dialogs.h"

namespace quellon {

class ImportSummaryWindow : public QWidget {
 public:
  ImportSummaryWindow(QWidget* mainWindow, Dialogs& dialogs);

  void SetSummary(const TrialImport& table, const QString& tableName);
  void ShowInFront();
  // Saves the summary as CSV under a name the save dialog asks for.
  void onSave();

  QLabel* Title;
  QTableWidget* Table;
  QPushButton* ButtonSave;
  QPushButton* ButtonClose;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* mainWindow_;
  Dialogs& dialogs_;
  std::string csv_;
  QString saveName_;
  bool placed_ = false;
};

}  // namespace quellon
