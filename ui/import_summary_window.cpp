/*
 * Builds a modeless window that shows the trial counts of an import as a table and keeps the same
 * summary as CSV text. SetSummary derives both from one TrialImport, so what onSave writes belongs
 * to the table last shown. The Close button and Esc only hide the window, which keeps its
 * contents, and ShowInFront centres it on the main window the first time only.
 */
#include "ui/import_summary_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <exception>

#include "app/text_file.h"
#include "quellon/report.h"
#include "ui/info_window.h"

namespace quellon {

ImportSummaryWindow::ImportSummaryWindow(QWidget* mainWindow, Dialogs& dialogs)
    : QWidget(mainWindow, Qt::Window), mainWindow_(mainWindow), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("Import summary"));
  auto* layout = new QVBoxLayout(this);
  Title = new QLabel(this);
  layout->addWidget(Title);
  Table = new QTableWidget(0, 9, this);
  Table->setHorizontalHeaderLabels({"Subject", "Label", "X", "Y", "XY", "Omitted", "Outside range",
                                    "Filtered", "Other conditions"});
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->verticalHeader()->hide();
  layout->addWidget(Table);
  auto* buttons = new QHBoxLayout();
  ButtonSave = new QPushButton(QStringLiteral("Save as CSV..."), this);
  ButtonClose = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(ButtonSave);
  buttons->addStretch();
  buttons->addWidget(ButtonClose);
  layout->addLayout(buttons);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { onSave(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QWidget::hide);
  resize(760, 420);
}

void ImportSummaryWindow::SetSummary(const TrialImport& table, const QString& tableName) {
  csv_ = ImportSummaryCsv(table);
  Title->setText(QStringLiteral("Trials of %1 used in the analysis, and the rows left out. %2")
                     .arg(tableName, QString::fromStdString(ImportNotes(table))));
  // Removes the rows of an earlier import, since addRow appends at the current end of the table.
  Table->setRowCount(0);
  auto addRow = [this](const QString& subject, const std::string& label, const ImportCounts& c) {
    const int row = Table->rowCount();
    Table->insertRow(row);
    // The order has to match header columns 2 to 8, because number k goes into column 2 + k: the
    // omitted count, k = 3, lands in column 5.
    const long long numbers[7] = {c.kept[TrialCondition::X],
                                  c.kept[TrialCondition::Y],
                                  c.kept[TrialCondition::XY],
                                  c.omitted,
                                  c.outsideRange,
                                  c.filtered,
                                  c.otherConditions};
    Table->setItem(row, 0, new QTableWidgetItem(subject));
    Table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(label)));
    for (int k = 0; k < 7; ++k) {
      auto* item = new QTableWidgetItem(QString::number(numbers[k]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Table->setItem(row, 2 + k, item);
    }
  };
  // Subjects are counted from 1 in the window, so subjects[0] appears as 1.
  for (std::size_t s = 0; s < table.subjects.size(); ++s)
    addRow(QString::number(s + 1), table.subjects[s].label, table.subjects[s].counts);
  addRow(QStringLiteral("total"), "", table.Total());
  Table->resizeColumnsToContents();
}

void ImportSummaryWindow::ShowInFront() {
  ShowInFrontOf(this, mainWindow_, placed_);
}

void ImportSummaryWindow::onSave() {
  const std::optional<QString> name =
      AskSaveName(dialogs_, this, saveName_, QStringLiteral("csv"), file_dialogs::SaveSummary);
  if (!name) return;
  try {
    // csv_ was made in SetSummary, so saving does not need the import any more.
    SaveFileBytes(name->toUtf8().toStdString(), csv_);
  } catch (const std::exception& e) {
    // An exception must not leave a Qt slot, so a failed write ends in an error box.
    dialogs_.ErrorReport(this, QString::fromUtf8(MessageFor(e, {}).c_str()));
  }
}

void ImportSummaryWindow::keyPressEvent(QKeyEvent* event) {
  // A plain QWidget, unlike a QDialog, has no Esc handling of its own.
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace quellon
