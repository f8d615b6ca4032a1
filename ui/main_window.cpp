/*
 * Runs the main window: data is typed, loaded or imported into one box, goes through an analysis,
 * a comparison or a plan, and comes back as a report in the other box. The window is also the host
 * those runs call back into: they read lines and settings texts from it, ask their questions
 * through it and do long work in ExecuteWork. An imported study is kept with the box's text of
 * that moment and is used only while the box still shows that text. In command-line mode the first
 * paint event starts the batch run instead.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "app/analysis_route.h"
#include "app/outcome.h"
#include "app/plan_route.h"
#include "app/table_source.h"
#include "app/text_file.h"
#include "app/text_numbers.h"
#include "quellon/comparison_report.h"
#include "quellon/data_line_reader.h"
#include "quellon/limits.h"
#include "quellon/number_chars.h"
#include "quellon/plan_report.h"
#include "quellon/report.h"
#include "quellon/table_files.h"
#include "ui/command_line_window.h"
#include "ui/comparison_painter.h"
#include "ui/data_format_window.h"
#include "ui/figure_painter.h"
#include "ui/import_summary_window.h"
#include "ui/look.h"
#include "ui/percentiles_error_window.h"
#include "ui/plan_painter.h"
#include "ui/plot_window.h"
#include "ui/printing.h"
#include "ui/results_explanation_window.h"
#include "ui/text_box.h"
#include "ui/trial_import_dialog.h"
#include "ui/welcome_window.h"

namespace quellon {

namespace {

// The Permutation test dialog's count, range and seed as the options of a batch run.
void AddPermutationChoices(const PermutationSettings& p, Choices& choices) {
  // The seed goes into the Choice's own field and not among the numbers, because a double holds
  // integers exactly only up to 2^53.
  choices.Add("-permutations", {static_cast<double>(p.permutations)});
  choices.Add("-permrange", {p.low, p.high});
  choices.Add(Choice{FindOption("-seed"), {}, {}, p.seed});
}

// The first words of the permutation test's section of the report.
const QString PermutationSectionStart = QStringLiteral("Permutation test of the largest t");

// The length is passed along, so the view need not end in a zero byte.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// The parent deletes the button, so the plain pointer returned needs no delete; the other makers
// below work the same way.
QPushButton* MakeButton(QWidget* parent, const QString& caption, QSize size, const QFont& font) {
  auto* button = new QPushButton(caption, parent);
  button->setFixedSize(size);
  button->setFont(font);
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, const QFont& font) {
  auto* label = new QLabel(caption, parent);
  label->setFont(font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QPlainTextEdit* MakeTextBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setFont(MakeFont(Family::Courier, 15));
  // Tab stops every eighth column, as printed.
  box->setTabStopDistance(TabColumns *
                          QFontMetricsF(box->font()).horizontalAdvance(QLatin1Char(' ')));
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves the focus on instead of entering a tab character, so the constructor's tab order
  // leads through both boxes. Tabs still come in with loaded or pasted text.
  box->setTabChangesFocus(true);
  box->setMinimumSize(0, 0);
  // With this policy and a minimum of 0 the box's own size hint has no say, and the grid's column
  // widths and stretches alone decide its size.
  box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  return box;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& text, QSize size, const QFont& font) {
  auto* edit = new QLineEdit(text, parent);
  edit->setFixedSize(size);
  edit->setFont(font);
  return edit;
}

// A row of a panel: the widgets from the left, each after the gap before it (pixels), all
// centred on the row's height.
QHBoxLayout* Row(std::initializer_list<std::pair<int, QWidget*>> widgets) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  // With no spacing of its own the row places widgets exactly by their gaps: {112,
  // ButtonSaveResults}, {7, ButtonPrint} puts the first, 110 wide, at 112 and the second at 112 +
  // 110 + 7 = 229.
  row->setSpacing(0);
  for (const auto& [gap, widget] : widgets) {
    row->addSpacing(gap);
    row->addWidget(widget, 0, Qt::AlignVCenter);
  }
  // The stretch at the end takes the width left over, so the gaps stay as given when the window
  // grows.
  row->addStretch(1);
  return row;
}

}  // namespace

// The widgets have to exist before the grid, the tab order and the bind calls that use them.
// windows_ is not touched here, so the information windows can be filled in after construction,
// but before a command that opens one.
MainWindow::MainWindow(const Regional& regional, CommandLineState& commandLine, Dialogs& dialogs,
                       std::function<void(int)> endProcess)
    : regional_(regional),
      commandLine_(commandLine),
      dialogs_(dialogs),
      endProcess_(std::move(endProcess)) {
  setFont(MakeFont(Family::Arial, 10));
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
  SetBackground(this, Teal);

  auto* client = new QWidget(this);
  SetBackground(client, Teal);
  setCentralWidget(client);

  const QFont arial15 = MakeFont(Family::Arial, 15);
  const QFont arial19 = MakeFont(Family::Arial, 19);
  const QFont sans19 = MakeFont(Family::SystemSans, 19);

  ButtonQuit = MakeButton(client, "Quit", {47, 19}, arial15);
  ResultsBox = MakeTextBox(client);
  ButtonSaveResults = MakeButton(client, "Save to file", {110, 20}, arial15);
  ButtonPrint = MakeButton(client, "Print", {73, 20}, arial15);
  DataBox = MakeTextBox(client);
  ButtonLoadData = MakeButton(client, "Load from file", {111, 19}, arial15);
  ButtonAnalyze = MakeButton(client, "Analyze", {82, 33}, sans19);
  PercentilesEdit = MakeEdit(client, "10", {34, 32}, sans19);
  PercentilesUpDown = new UpDown(PercentilesEdit, 0, 100, 10, client);
  PercentilesUpDown->setFixedSize(17, 32);
  ButtonSaveData = MakeButton(client, "Save to file", {103, 21}, arial15);
  ButtonClearData = MakeButton(client, "Clear data", {110, 20}, arial15);
  SoaXEdit = MakeEdit(client, "0", {40, 25}, arial15);
  SoaYEdit = MakeEdit(client, "0", {40, 25}, arial15);

  LabelData = MakeLabel(client, "Data", arial19);
  LabelResults = MakeLabel(client, "Results", arial19);
  LabelNPercentiles = MakeLabel(client, "percentiles", arial19);
  LabelSOA1 = MakeLabel(client, "SOA X", arial15);
  LabelSOA2 = MakeLabel(client, "SOA Y", arial15);
  // The SOA edits end at the data column's right edge.
  for (QLabel* label : {LabelSOA1, LabelSOA2}) label->setFixedWidth(46);

  // Two columns, the data's and the results', each a heading, its box and the controls
  // below it. At the first size (804 x 481) the data column is 312 pixels wide and the
  // results column 492; the boxes take the extra room of a larger window, the results box
  // two thirds of the width (the grid's growing columns 1 and 3), and the controls stay
  // below their box.
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnMinimumWidth(0, 312);
  grid->setColumnMinimumWidth(2, 492);
  // Columns 0 and 2 carry the minimum widths and columns 1 and 3 only the growth, which is why
  // each part of the window spans two columns. At a client width of 1104 the 300 pixels beyond 804
  // go 100 to the data side and 200 to the results side.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 2);
  grid->setRowMinimumHeight(0, 32);
  grid->setRowStretch(1, 1);
  grid->setRowMinimumHeight(2, 83);

  auto* dataHeading = new QHBoxLayout;
  dataHeading->setContentsMargins(104, 7, 0, 0);
  dataHeading->addWidget(LabelData, 0, Qt::AlignTop);
  dataHeading->addStretch(1);
  grid->addLayout(dataHeading, 0, 0, 1, 2);
  auto* resultsHeading = new QHBoxLayout;
  resultsHeading->setContentsMargins(152, 7, 0, 0);
  resultsHeading->addWidget(LabelResults, 0, Qt::AlignTop);
  resultsHeading->addStretch(1);
  grid->addLayout(resultsHeading, 0, 2, 1, 2);

  auto* dataBox = new QVBoxLayout;
  dataBox->setContentsMargins(8, 0, 8, 0);
  dataBox->addWidget(DataBox);
  grid->addLayout(dataBox, 1, 0, 1, 2);
  // The results box reaches the window's right margin, so the overall table (Pct to t, with
  // its marks) shows whole at the first size.
  auto* resultsBox = new QVBoxLayout;
  resultsBox->setContentsMargins(0, 0, 8, 6);
  resultsBox->addWidget(ResultsBox);
  grid->addLayout(resultsBox, 1, 2, 1, 2);

  // Below the data: loading, saving and clearing it, and the SOAs.
  auto* dataControls = new QGridLayout;
  dataControls->setContentsMargins(0, 18, 0, 8);
  dataControls->setHorizontalSpacing(0);
  dataControls->setVerticalSpacing(1);
  dataControls->addWidget(ButtonLoadData, 0, 0);
  dataControls->addWidget(ButtonClearData, 1, 0, Qt::AlignRight);
  dataControls->setColumnMinimumWidth(1, 8);
  dataControls->addWidget(ButtonSaveData, 0, 2, Qt::AlignTop);
  dataControls->setColumnMinimumWidth(3, 2);
  dataControls->addWidget(LabelSOA1, 0, 4, Qt::AlignBottom);
  dataControls->addWidget(LabelSOA2, 1, 4, Qt::AlignVCenter);
  dataControls->setColumnMinimumWidth(5, 2);
  dataControls->addWidget(SoaXEdit, 0, 6, Qt::AlignBottom);
  dataControls->addWidget(SoaYEdit, 1, 6, Qt::AlignTop);
  dataControls->setColumnStretch(7, 1);
  dataControls->setRowStretch(2, 1);
  grid->addLayout(dataControls, 2, 0, 1, 2);

  // Below the results: saving and printing them; the analysis with its percentile count,
  // and Quit.
  auto* resultsControls = new QVBoxLayout;
  resultsControls->setContentsMargins(0, 2, 0, 8);
  resultsControls->setSpacing(20);
  resultsControls->addLayout(Row({{112, ButtonSaveResults}, {7, ButtonPrint}}));
  resultsControls->addLayout(Row({{10, ButtonAnalyze},
                                  {5, PercentilesUpDown},
                                  {0, PercentilesEdit},
                                  {5, LabelNPercentiles},
                                  {38, ButtonQuit}}));
  resultsControls->addStretch(1);
  grid->addLayout(resultsControls, 2, 2, 1, 2);

  QWidget* tabOrder[] = {ButtonQuit,     ResultsBox,      ButtonSaveResults, ButtonPrint,
                         DataBox,        ButtonLoadData,  ButtonAnalyze,     PercentilesEdit,
                         ButtonSaveData, ButtonClearData, SoaXEdit,          SoaYEdit};
  // setTabOrder places the second widget after the first, so the pairs have to be linked from
  // front to back; the twelve widgets take eleven calls.
  for (size_t i = 0; i + 1 < std::size(tabOrder); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);

  MenuBar = menuBar();
  MenuBar->setFont(QApplication::font());  // menus use the system's menu font
  QMenu* fileMenu = MenuBar->addMenu(QStringLiteral("&File"));
  FileOpenData = fileMenu->addAction(QStringLiteral("&Open data"));
  FileImportTable = fileMenu->addAction(QStringLiteral("&Import trial table..."));
  FileImportFolder = fileMenu->addAction(QStringLiteral("Import &folder of trial tables..."));
  RecentDataFiles = fileMenu->addMenu(QStringLiteral("&Recent data files"));
  FileSaveData = fileMenu->addAction(QStringLiteral("Save &data"));
  fileMenu->addSeparator();
  FileSaveResults = fileMenu->addAction(QStringLiteral("&Save results"));
  FileExportCsv = fileMenu->addAction(QStringLiteral("&Export CSV..."));
  FileExportReport = fileMenu->addAction(QStringLiteral("Export repor&t..."));
  FilePrintResults = fileMenu->addAction(QStringLiteral("&Print results"));
  fileMenu->addSeparator();
  FileExit = fileMenu->addAction(QStringLiteral("E&xit"));
  QMenu* analysis1 = MenuBar->addMenu(QStringLiteral("&Analysis"));
  Analyze = analysis1->addAction(QStringLiteral("&Analyze"));
  Plot = analysis1->addAction(QStringLiteral("&Plot"));
  PermutationTest = analysis1->addAction(QStringLiteral("Per&mutation test..."));
  CalibratedTestItem = analysis1->addAction(QStringLiteral("Ca&librated test"));
  analysis1->addSeparator();
  GriceBoundItem = analysis1->addAction(QStringLiteral("&Grice bound"));
  CapacityTestItem = analysis1->addAction(QStringLiteral("&Capacity test"));
  VerticalTestItem = analysis1->addAction(QStringLiteral("&Vertical test"));
  SingleTestItem = analysis1->addAction(QStringLiteral("&Single-participant test"));
  AreaTestItem = analysis1->addAction(QStringLiteral("Violation a&rea"));
  analysis1->addSeparator();
  PlanStudyItem = analysis1->addAction(QStringLiteral("Plan a s&tudy..."));
  for (auto [item, key] : {std::pair{CalibratedTestItem, "calibrated"},
                           {GriceBoundItem, "grice"},
                           {CapacityTestItem, "capacity"},
                           {VerticalTestItem, "vertical"},
                           {SingleTestItem, "single"},
                           {AreaTestItem, "area"}}) {
    const QString name = QString::fromLatin1(key);
    item->setCheckable(true);
    // Set before the signal is connected, so that restoring a stored choice does not store it
    // again.
    item->setChecked(LoadMenuChoice(name));
    // The name is captured by copy, because the loop's variables are gone when the item is
    // toggled.
    connect(item, &QAction::toggled, this, [name](bool on) { StoreMenuChoice(name, on); });
  }
  QMenu* help1 = MenuBar->addMenu(QStringLiteral("&Help"));
  HelpDataFileFormat = help1->addAction(QStringLiteral("Data &file format"));
  HelpExplanationOfResults = help1->addAction(QStringLiteral("&Explanation of results"));
  HelpCommandLine = help1->addAction(QStringLiteral("Running from &command line"));
  HelpGeneralDescription = help1->addAction(QStringLiteral("&About"));
  FileOpenData->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  FileSaveResults->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  FilePrintResults->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  FileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  Analyze->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
  HelpExplanationOfResults->setShortcut(QKeySequence(Qt::Key_F1));
  // The entries are made anew whenever the submenu is about to open, so adding a recent file needs
  // no call to update the menu.
  connect(RecentDataFiles, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });

  // The lambda takes no arguments, which drops the checked flag that clicked and triggered send;
  // the handlers have no parameter for it. A button and its menu item can thus share one handler.
  auto bind = [this](auto* sender, auto signal, void (MainWindow::*handler)()) {
    connect(sender, signal, this, [this, handler] { (this->*handler)(); });
  };
  bind(ButtonQuit, &QPushButton::clicked, &MainWindow::onExit);
  bind(FileExit, &QAction::triggered, &MainWindow::onExit);
  bind(ButtonSaveResults, &QPushButton::clicked, &MainWindow::onSaveResults);
  bind(FileSaveResults, &QAction::triggered, &MainWindow::onSaveResults);
  bind(ButtonPrint, &QPushButton::clicked, &MainWindow::onPrintResults);
  bind(FilePrintResults, &QAction::triggered, &MainWindow::onPrintResults);
  bind(ButtonLoadData, &QPushButton::clicked, &MainWindow::onOpenData);
  bind(FileOpenData, &QAction::triggered, &MainWindow::onOpenData);
  bind(FileImportTable, &QAction::triggered, &MainWindow::onImportTable);
  bind(FileImportFolder, &QAction::triggered, &MainWindow::onImportFolder);
  bind(ButtonAnalyze, &QPushButton::clicked, &MainWindow::onAnalyze);
  bind(Analyze, &QAction::triggered, &MainWindow::onAnalyze);
  bind(ButtonSaveData, &QPushButton::clicked, &MainWindow::onSaveData);
  bind(FileSaveData, &QAction::triggered, &MainWindow::onSaveData);
  bind(ButtonClearData, &QPushButton::clicked, &MainWindow::onClearData);
  bind(HelpDataFileFormat, &QAction::triggered, &MainWindow::onDataFileFormat);
  bind(HelpExplanationOfResults, &QAction::triggered, &MainWindow::onExplanationOfResults);
  bind(HelpCommandLine, &QAction::triggered, &MainWindow::onRunningFromCommandLine);
  bind(HelpGeneralDescription, &QAction::triggered, &MainWindow::onGeneralDescription);
  bind(Plot, &QAction::triggered, &MainWindow::onPlot);
  bind(PermutationTest, &QAction::triggered, &MainWindow::onPermutationTest);
  bind(PlanStudyItem, &QAction::triggered, &MainWindow::onPlanStudy);
  bind(FileExportCsv, &QAction::triggered, &MainWindow::onExportCsv);
  bind(FileExportReport, &QAction::triggered, &MainWindow::onExportReport);

  // Any change of the text, by typing or by the program, makes the cached lines stale; DataCache()
  // reads the box again at the next request.
  connect(DataBox->document(), &QTextDocument::contentsChanged, this,
          [this] { dataCacheValid_ = false; });

  // The client area is 804 x 481 below the menu bar; the window may grow from there.
  client->setMinimumSize(BaseClientWidth, BaseClientHeight);
  resize(BaseClientWidth, BaseClientHeight + MenuBar->sizeHint().height());
  setAcceptDrops(true);
  // Drags over a text box arrive at its viewport and not at the box itself, so the filter has to
  // sit on the viewports. The same filter on the window and the client covers the area around the
  // boxes.
  for (QWidget* target :
       {static_cast<QWidget*>(this), client, DataBox->viewport(), ResultsBox->viewport()}) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
  }
  UpdateCaption();
}

void MainWindow::ShowCentred() {
  // The size and place of the last run, or the first size centred on the screen.
  const QByteArray geometry = LoadWindowGeometry();
  // Stored bytes that restoreGeometry refuses count as none, so the window is then centred as at
  // the first run.
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  show();
}

// Shows the file name without its folder: /data/exp1.txt adds " - exp1.txt" to the program's
// title, and an empty name adds nothing. Callers change dataFileName_ first.
void MainWindow::UpdateCaption() {
  QString caption = QStringLiteral("Quellon: Program to Test the Race Model Inequality");
  if (!dataFileName_.empty())
    caption += QStringLiteral(" - ") + QFileInfo(FromUtf8(dataFileName_)).fileName();
  setWindowTitle(caption);
}

// --- Commands ---------------------------------------------------------------------------

void MainWindow::Guarded(const std::function<void()>& command) {
  // The commands run as slots, and Qt does not support exceptions that leave a slot, so file and
  // settings errors end here in an error box. Nothing is rolled back: what the command changed
  // before the throw stays.
  try {
    command();
  } catch (const std::exception& e) {
    dialogs_.ErrorReport(this, QString::fromUtf8(MessageFor(e, {}).c_str()));
  }
}

std::optional<QString> MainWindow::AskDataFileName(QString& rememberedName,
                                                   const FileDialogKind& kind) {
  // A box of one line or none counts as empty and is replaced without a question. A refusal here
  // and a dismissed file dialog both come back as nullopt, and neither changes the remembered
  // name.
  if (DataLineCount() > 1 && !dialogs_.Confirm(this, QStringLiteral("Replace existing data now?")))
    return std::nullopt;
  const std::optional<QString> name = dialogs_.OpenFileName(this, rememberedName, kind);
  if (name) rememberedName = *name;
  return name;
}

void MainWindow::onOpenData() {
  Guarded([this] {
    if (const auto name = AskDataFileName(openDialogName_, file_dialogs::LoadData))
      LoadDataNamed(*name);
  });
}

void MainWindow::LoadDataNamed(const QString& name) {
  // The box is filled first: a throw here skips all that follows, so the former name, study and
  // labels stay.
  LoadBox(DataBox, ToUtf8(name));
  // Without the imported study RunAnalysis takes the lines from the box, and without
  // importedTable_ it does not turn to a comparison.
  importedStudy_.reset();
  importedSource_.reset();
  importedTable_.reset();
  reportTable_.reset();
  dataFileName_ = ToUtf8(name);
  dataFiles_ = {HtmlDataFileOf(dataFileName_, ReadDataFileBytes(dataFileName_))};
  // Taken from the box and not from the file, because ReportContext compares it with
  // toPlainText(), which separates lines by a plain newline whatever the file uses.
  loadedText_ = DataBox->toPlainText();
  // The labels of a former table must not name the subjects of this file.
  subjectLabels_.clear();
  ClearResultsBox();
  UpdateCaption();
  // The flag tells OpenRecent which way to read the file again: false for a data file, true for a
  // trial table.
  Recent().Add(name, false);
}

void MainWindow::onImportTable() {
  Guarded([this] {
    if (DataLineCount() > 1 &&
        !dialogs_.Confirm(this, QStringLiteral("Replace existing data now?")))
      return;
    // One file, or several chosen together (one participant's file each).
    if (const auto names =
            dialogs_.OpenFileNames(this, importDialogName_, file_dialogs::ImportTable)) {
      // front() needs at least one name, so the dialog has to answer with a list that is not
      // empty, or with nullopt.
      importDialogName_ = names->front();
      ImportTables(*names);
    }
  });
}

void MainWindow::onImportFolder() {
  Guarded([this] {
    if (DataLineCount() > 1 &&
        !dialogs_.Confirm(this, QStringLiteral("Replace existing data now?")))
      return;
    // The dialog starts one level above the last import: /data/a.csv and the folder /data/tables
    // both give /data.
    const QString start =
        importDialogName_.isEmpty() ? QString() : QFileInfo(importDialogName_).path();
    if (const auto folder = dialogs_.FolderName(this, start, file_dialogs::ImportFolder)) {
      importDialogName_ = *folder;
      ImportTables({*folder});
    }
  });
}

void MainWindow::ImportTableNamed(const QString& name) {
  ImportTables({name});
}

// What can fail or be refused comes first: reading the source, the settings dialog and the import
// itself. Up to SetDataText a cancel or a throw leaves the box, the study and the labels as they
// were; only settings already accepted are kept for the next dialog. After it, the box, the study
// and the texts they are compared with are replaced together.
void MainWindow::ImportTables(const QStringList& names) {
  std::vector<std::string> paths;
  for (const QString& name : names) paths.push_back(ToUtf8(name));
  // A folder stands for its table files.
  std::optional<TableFileSet> folder;
  if (paths.size() == 1 && IsFolder(paths.front())) folder = ValueOf(ListTableFiles(paths.front()));
  const TableSource source = ReadTableSource(
      paths, [](const std::string& path) { return ReadDataFileBytes(path); }, folder);
  const QString shownName =
      names.size() == 1 ? QFileInfo(names.front()).fileName() : FromUtf8(source.name);
  // The stored settings are read for the first import only; later dialogs start from the ones last
  // accepted.
  if (!importSettings_) importSettings_ = LoadImportSettings();
  const std::optional<ImportSettings> settings =
      dialogs_.AskImportSettings(this, shownName, source, *importSettings_, regional_);
  if (!settings) return;
  importSettings_ = *settings;
  StoreImportSettings(*settings);
  const TrialImport table = ValueOf(source.Import(*settings, regional_));
  const QString name = names.size() == 1 ? names.front() : QString();
  const std::string fileName = source.name;
  SetDataText(table.DataText());
  // Without an SOA in the settings the two edits keep what the user entered.
  if (settings->soa) {
    // One SOA of the SOA column: the SOAs its analysis in the batch run has.
    auto text = [this](double soa) {
      // ShortestDouble writes a point, while the edits are read back with the regional separator:
      // where that is a comma, 37.5 has to appear as 37,5.
      return FromUtf8(ShortestDouble(soa)).replace('.', FromUtf8(regional_.decimalSeparator));
    };
    const auto [soaX, soaY] = SoasAt(*settings->soa);
    SoaXEdit->setText(text(soaX));
    SoaYEdit->setText(text(soaY));
  }
  // The table's study keeps what the data lines cannot hold (omissions, catch trials); it is
  // analysed while the box still holds the table's data lines.
  importedStudy_ = table.ToStudy();
  // Read back after SetDataText, so that later comparisons are between two texts of the same box.
  // One changed character makes them differ and the study is passed over; taking the change back
  // makes it count again.
  importedText_ = DataBox->toPlainText();
  importedSource_.reset();
  importedTable_.reset();
  // RunAnalysis takes a filled importedTable_ as the sign to run a comparison, so both are emptied
  // first and set only for settings that compare. The source is kept because the comparison
  // imports from it again with other settings.
  if (settings->Compares()) {
    importedSource_ = source;
    importedTable_ = table;
  }
  dataFileName_ = fileName;
  dataFiles_ = source.HashedFiles();
  loadedText_ = importedText_;
  reportTable_ = table;
  subjectLabels_ = table.Labels();
  ClearResultsBox();
  UpdateCaption();
  // Files chosen together have no one name to open again.
  if (!name.isEmpty()) Recent().Add(name, true);
  // The summary window may be absent, unlike the box and the labels, which are filled in either
  // case.
  if (windows_.ImportSummary) {
    windows_.ImportSummary->SetSummary(table, shownName);
    windows_.ImportSummary->ShowInFront();
  }
  // The warnings come last, when the box, the study, the labels and the caption already agree with
  // one another.
  if (const int few = table.FewTrialSubjects())
    dialogs_.Message(this, FromUtf8(FewTrialsWarning(few)));
  if (const std::string warning = CatchTrialsWarning(table, *settings); !warning.empty())
    dialogs_.Message(this, FromUtf8(warning));
}

RecentFiles& MainWindow::Recent() {
  // The list is loaded on first use and then kept, so changes made through the returned reference
  // are seen by all later callers.
  if (!recent_) recent_ = RecentFiles::Load();
  return *recent_;
}

void MainWindow::FillRecentMenu() {
  RecentDataFiles->clear();
  for (const RecentFile& file : Recent().Files()) {
    QAction* item = RecentDataFiles->addAction(QFileInfo(file.path).fileName());
    item->setToolTip(file.path);
    item->setData(file.path);
    // The entry is captured by copy, because opening or removing a file changes the list that
    // `file` refers into.
    connect(item, &QAction::triggered, this, [this, file] { OpenRecent(file); });
  }
  RecentDataFiles->setEnabled(!Recent().Files().empty());
}

void MainWindow::OpenRecent(const RecentFile& file) {
  if (!QFileInfo(file.path).isFile()) {
    Recent().Remove(file.path);
    dialogs_.Message(this, QStringLiteral("The file %1 no longer exists; it was removed from the "
                                          "recent data files.")
                               .arg(file.path));
    return;
  }
  OpenDataFile(file.path, file.table);
}

// The question comes before any reading, as in the menu's commands, so files opened from the
// recent list or dropped on the window cannot replace data unasked either.
void MainWindow::OpenDataFile(const QString& name, bool table) {
  Guarded([&] {
    if (DataLineCount() > 1 &&
        !dialogs_.Confirm(this, QStringLiteral("Replace existing data now?"))) {
      return;
    }
    if (table)
      ImportTableNamed(name);
    else
      LoadDataNamed(name);
  });
}

void MainWindow::OpenFileNamed(const QString& name) {
  // Tables by their names (a workbook, JSON, a Presentation log), and a folder of them.
  const QFileInfo file(name);
  // Lower case makes the test independent of how the name is written: Trials.CSV is imported as a
  // table, while rts.txt is loaded as a data file.
  const QString suffix = file.suffix().toLower();
  OpenDataFile(name,
               file.isDir() || QStringList{"csv", "tsv", "xlsx", "json", "log"}.contains(suffix));
}

namespace {

// The one local file a drag carries, or nothing.
QString DraggedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  const QList<QUrl> urls = mime->urls();
  // Several files at once, or an address that is not a local file, give an empty name, and the
  // event filter then leaves the drag to the widget.
  return urls.size() == 1 && urls[0].isLocalFile() ? urls[0].toLocalFile() : QString();
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A file dragged onto the window, its boxes included, is data to open, not text to insert.
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // The cast fits both events, since QDragEnterEvent derives from QDragMoveEvent.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // A drag without a single local file goes on to the base class, so plain text can still be
      // dragged into a box.
      if (DraggedFile(drag->mimeData()).isEmpty()) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString name = DraggedFile(drop->mimeData());
      if (name.isEmpty()) break;
      drop->acceptProposedAction();
      // Opened from the event loop, so no dialog runs inside the drop.
      QMetaObject::invokeMethod(
          this, [this, name] { OpenFileNamed(name); }, Qt::QueuedConnection);
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onSaveData() {
  Guarded([this] {
    const TextBuffer lines = BoxLines(DataBox);
    const QString first = lines.LineCount() > 0 ? FromUtf8(lines.Line(0)) : QString();
    // toUcs4 counts characters and not UTF-16 units, so one character outside the basic plane
    // counts as one. A box holding just "1" is refused as empty, while "12" is saved.
    if (lines.LineCount() <= 1 && first.toUcs4().size() < 2) {
      dialogs_.Message(this, QStringLiteral("No data to save!"));
      return;
    }
    const std::optional<QString> name =
        AskSaveName(dialogs_, this, saveDialogName_, saveDialogDefaultExt_, file_dialogs::SaveData);
    if (!name) return;
    SaveBox(DataBox, ToUtf8(*name));
    // The saved file becomes the file of the data: the caption, later reports and the command line
    // in them name it.
    dataFileName_ = ToUtf8(*name);
    UpdateCaption();
  });
}

void MainWindow::onSaveResults() {
  Guarded([this] {
    if (BoxLines(ResultsBox).LineCount() <= 1) {
      dialogs_.Message(this, QStringLiteral("No results to save!"));
      return;
    }
    // The name and the default extension are members shared with onSaveData, so the extension set
    // here also holds for later saves of data.
    saveDialogDefaultExt_ = QStringLiteral("Txt");
    const std::optional<QString> name = AskSaveName(
        dialogs_, this, saveDialogName_, saveDialogDefaultExt_, file_dialogs::SaveResults);
    if (!name) return;
    SaveBox(ResultsBox, ToUtf8(*name));
  });
}

void MainWindow::onPrintResults() {
  // The lines are copied before the printer dialog opens, and the check and the printout both use
  // this copy.
  const TextBuffer lines = BoxLines(ResultsBox);
  if (lines.LineCount() <= 1) {
    dialogs_.Message(this, QStringLiteral("No results to print!"));
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Quellon results"));
  if (!dialogs_.AskPrinter(this, printer)) return;
  QStringList text;
  for (int i = 0; i < lines.LineCount(); ++i) text << FromUtf8(lines.Line(i));
  const QString title = dataFileName_.empty() ? QStringLiteral("Quellon results")
                                              : QFileInfo(FromUtf8(dataFileName_)).fileName();
  if (!PrintLines(printer, text, title))
    dialogs_.ErrorReport(this, QStringLiteral("The results could not be printed."));
}

void MainWindow::onExit() {
  if (dialogs_.Confirm(this, QStringLiteral("Really quit the program now?"))) {
    // Has to come before endProcess_, which does not return.
    StoreWindowGeometry(saveGeometry());
    endProcess_(0);
  }
}

void MainWindow::onAnalyze() {
  RunAnalysis(nullptr);
}

void MainWindow::onPermutationTest() {
  const std::optional<PermutationSettings> settings =
      dialogs_.AskPermutationSettings(this, permutationSettings_);
  if (!settings) return;
  // Stored before the run, so the next dialog starts from these values and the pointer handed to
  // RunAnalysis refers to a member that outlives the call.
  permutationSettings_ = *settings;
  RunAnalysis(&permutationSettings_);
}

// The ticked tests are turned into options, resolved to settings and handed to AnalyzeAndReport,
// which reads the data and the edits' texts back from this window and writes its report into it. A
// null `permutation` means that no permutation options are added. Afterwards lastAnalysis_,
// lastHtml_ and the plot window are brought into line with the outcome, good or bad.
void MainWindow::RunAnalysis(const PermutationSettings* permutation) {
  ResultsBox->setPlaceholderText(QString());
  RouteRequest request;
  // The menu's tests and the Permutation test dialog's count, range and seed as the options
  // of a batch run: the vertical, calibrated, single-participant and area tests take the
  // dialog's settings as they take the command line's.
  Choices choices;
  const std::pair<QAction*, const char*> tests[] = {
      {GriceBoundItem, "-grice"},      {CapacityTestItem, "-capacity"},
      {VerticalTestItem, "-vertical"}, {SingleTestItem, "-single"},
      {AreaTestItem, "-area"},         {CalibratedTestItem, "-calibrated"}};
  for (const auto& [item, option] : tests)
    if (item->isChecked()) choices.Add(option);
  if (permutation) AddPermutationChoices(*permutation, choices);
  request.settings = ResolveSettings(choices).analysis;
  request.dataFileName = dataFileName_;
  request.soasFromTexts = true;
  request.regional = regional_;
  // The imported table's study while the box still holds its data lines: it keeps what the
  // lines cannot (omissions, catch trials).
  const bool imported = importedStudy_ && DataBox->toPlainText() == importedText_;
  // A table imported for a comparison leaves here; once its lines are edited, `imported` is false
  // and the box is analysed as ordinary data.
  if (imported && importedTable_) {
    RunComparison(request.settings);
    return;
  }
  // The request holds only a pointer, so importedStudy_ must not be reset or replaced before
  // AnalyzeAndReport returns.
  if (imported) request.study = &*importedStudy_;
  request.labels = subjectLabels_;
  // Cleared before the run, because ShowPercentilesError may set it while the run is asking its
  // questions.
  explanationShown_ = false;
  AnalysisResult result;
  try {
    result = AnalyzeAndReport(*this, request);
  } catch (const std::exception& e) {
    // A settings text that is not a number: its error box, and the same words in the box.
    const std::string message = MessageFor(e, {});
    dialogs_.ErrorReport(this, QString::fromUtf8(message.c_str()));
    result = AnalysisResult{};
    result.failureCause = message;
  }
  // Emptied before the outcome is looked at, so a failed run leaves no older report to export.
  lastHtml_.clear();
  if (result.ok) {
    lastAnalysis_ = result;
    // ReportContext reads the box's lines into this study when no import is in use, and the
    // context then points at it, so it has to live until HtmlReport has returned.
    Study lines;
    // The percentile count and the SOAs are taken from the result and not from the edits, so the
    // options in the report describe the run that was made.
    choices.Add("-percentiles", {static_cast<double>(result.pcts.size())},
                {std::to_string(result.pcts.size())});
    choices.Add("-soas", {result.soaX, result.soaY});
    lastHtml_ = HtmlReport(result, ReportContext(lines, choices));
    if (windows_.Plot) windows_.Plot->SetAnalysis(*lastAnalysis_);
    // Scrolls only after a test that really ran; otherwise the report stays at its start.
    if (permutation && result.permutation.ran) ScrollResultsTo(PermutationSectionStart);
  } else {
    // After a failure the results box is empty: nothing older is plotted or exported either,
    // and the empty box says why, in the words of the batch run's last line.
    lastAnalysis_.reset();
    if (windows_.Plot) windows_.Plot->SetAnalysisFailed();
    ResultsBox->setPlaceholderText(FromUtf8(AnalysisFailedText(result)));
  }
  // The explanation asked for during the run takes the focus once the last question box
  // has closed.
  if (explanationShown_ && windows_.PercentilesError->isVisible())
    windows_.PercentilesError->ShowAboveMainWindow();
}

// The dialog's choice is read into options, resolved like those of a command line and run by
// PlanAndReport; the result goes to the results box, the HTML report and the plan window. A
// dismissed dialog or a refused choice returns before lastAnalysis_ and lastHtml_ are emptied, so
// the previous run can still be exported.
void MainWindow::onPlanStudy() {
  const std::optional<PlanDialogChoice> choice =
      dialogs_.AskPlanChoice(this, planChoice_, regional_);
  if (!choice) return;
  planChoice_ = *choice;
  ResultsBox->setPlaceholderText(QString());
  const PlanChoicesReading reading = ReadPlanChoice(planChoice_, regional_);
  if (!reading.refusal.isEmpty()) {
    dialogs_.Message(this, reading.refusal);
    return;
  }
  const ResolvedSettings resolved = ResolveSettings(reading.choices);
  PlanRequest request;
  // Dereferenced without a test: choices that were read without a refusal have to resolve to a
  // plan.
  request.plan = *resolved.plan;
  // hardware_concurrency may return 0 when the number is not known; the maximum turns that into
  // one thread, while 8 stays 8.
  request.plan.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  request.settings = resolved.analysis;
  request.regional = regional_;
  const bool imported = importedStudy_ && DataBox->toPlainText() == importedText_;
  if (imported) request.study = &*importedStudy_;
  request.report.dataFileName = dataFileName_;
  request.report.decimalSeparator = regional_.decimalSeparator;
  // The batch run of the same plan: the data box's lines as the data file, the edits'
  // percentiles and SOAs, the dialog's options.
  std::vector<std::string> words = {"-pcts", NPctilesText(), "-soas", SOA1Text(), SOA2Text()};
  for (const Choice& c : reading.choices.List())
    for (std::string& w : ChoiceWords(c)) words.push_back(std::move(w));
  // Typed data has no file, so the command then names DATA.txt in its place.
  request.report.command =
      CommandLineText(dataFileName_.empty() ? "DATA.txt" : dataFileName_, "plan.txt", words);
  // Starts as an error, to be replaced by the plan's outcome or by the message of an exception.
  Outcome<PlanResult> plan = Error{};
  try {
    // Converted inside the try block, because an SOA text that is not a number throws. It then
    // takes the same way as a failed plan: one message, and the reason in the empty box.
    request.settings.soaX = TextToReal(SOA1Text(), regional_);
    request.settings.soaY = TextToReal(SOA2Text(), regional_);
    plan = PlanAndReport(*this, request);
  } catch (const std::exception& e) {
    plan = Error{ErrorKind::Setting, MessageFor(e, {})};
  }
  // The results box holds the plan now: no analysis is there to export or plot.
  lastAnalysis_.reset();
  lastHtml_.clear();
  if (!plan) {
    const QString message = FromUtf8(plan.error().message);
    // Has to come before the new placeholder, which it would otherwise wipe out.
    ClearResultsBox();
    ResultsBox->setPlaceholderText(QStringLiteral("The plan failed: ") + message);
    dialogs_.Message(this, message);
    return;
  }
  {
    Study lines;
    HtmlReportContext context = ReportContext(lines, reading.choices);
    // ReportContext has built the command of an analysis; the plan's own command, made above,
    // replaces it.
    context.command = request.report.command;
    lastHtml_ = HtmlPlanReport(*plan, PlanReportLines(*plan, request.report),
                               PlanParagraph(*plan, request.report), context);
  }
  // Made at the first plan and reused for later ones; as its parent, the main window deletes it.
  if (!planWindow_) planWindow_ = new PlanWindow(this, dialogs_);
  planWindow_->SetPlan(*plan, request.report);
  planWindow_->show();
  planWindow_->raise();
}

// Needs the settings, the source and the table of the import to be set, as ImportTables leaves
// them for settings that compare; they are dereferenced without a test. The edits are read here,
// into a copy of the given settings, so a text that is not a number ends in the same failure
// message as a failed comparison.
void MainWindow::RunComparison(const Settings& given) {
  Settings settings = given;
  Outcome<Comparison> result = Error{};
  try {
    // A negative count is raised to 0.
    settings.percentiles = std::max(0, TextToInt(NPctilesText()));
    settings.soaX = TextToReal(SOA1Text(), regional_);
    settings.soaY = TextToReal(SOA2Text(), regional_);
    settings.decimalSeparator = regional_.decimalSeparator;
    settings.allowNegativeRts = true;
    // Without a permutation test the seed is 1, the value ReportContext also gives when the
    // options hold no seed.
    const std::uint64_t seed = settings.permutation ? settings.permutation->seed : 1;
    // The progress window takes this text when it is created, so it has to be set before
    // ExecuteWork; afterwards the usual text is put back for the next run.
    progressText_ = QStringLiteral("Comparing...");
    ExecuteWork(
        [&](const Settings& s) {
          // Written on the worker thread. It can be read below without a lock, because ExecuteWork
          // returns only after the worker has been joined.
          result = CompareAsChosen(
              *importSettings_, *importedTable_,
              [&](const ImportSettings& at) { return importedSource_->Import(at, regional_); }, s,
              seed);
        },
        settings);
    progressText_ = QStringLiteral("Testing...");
  } catch (const std::exception& e) {
    result = Error{ErrorKind::Setting, MessageFor(e, {})};
  }
  // The box is about to hold a comparison, so an older analysis must not be exported as if it
  // belonged to it.
  lastAnalysis_.reset();
  lastHtml_.clear();
  ClearResultsBox();
  if (!result) {
    const QString message = FromUtf8(result.error().message);
    ResultsBox->setPlaceholderText(QStringLiteral("The comparison failed: ") + message);
    dialogs_.Message(this, message);
    return;
  }
  AppendResults(ComparisonReportLines(*result, ReportOptions{"", regional_.decimalSeparator}));
  ResultsCaretToStart();
  Choices choices;
  if (given.permutation) AddPermutationChoices(*given.permutation, choices);
  choices.Add("-percentiles", {static_cast<double>(settings.percentiles)},
              {std::to_string(settings.percentiles)});
  choices.Add("-soas", {settings.soaX, settings.soaY});
  Study lines;
  lastHtml_ = HtmlComparisonReport(*result, ReportContext(lines, choices));
}

void MainWindow::ExecutePlanWork(const std::function<void(const Settings&)>& work,
                                 const Settings& settings) {
  // Same as ExecuteWork but for the text of the progress window, which is put back for the tests
  // that follow.
  progressText_ = QStringLiteral("Simulating studies...");
  ExecuteWork(work, settings);
  progressText_ = QStringLiteral("Testing...");
}

void MainWindow::ScrollResultsTo(const QString& text) {
  QTextCursor found = ResultsBox->document()->find(text);
  // A text that does not occur leaves the box where it is.
  if (found.isNull()) return;
  // The section's first line at the top of the box: to the end first, then back to it.
  ResultsBox->moveCursor(QTextCursor::End);
  // find returns the match selected; clearing the selection keeps the caret there without marking
  // the words. As ensureCursorVisible scrolls no further than it must, coming from the end brings
  // the line in at the top edge.
  found.clearSelection();
  ResultsBox->setTextCursor(found);
  ResultsBox->ensureCursorVisible();
}

// Fills `study` only when no import is in use; the context's study pointer then leads to it, and
// otherwise to importedStudy_. The caller therefore keeps `study` alive as long as the context.
// Which files and which study are named depends on whether the box still shows the text that was
// loaded or imported.
HtmlReportContext MainWindow::ReportContext(Study& study, const Choices& choices) const {
  HtmlReportContext c;
  c.dataName = dataFileName_;
  const QString text = DataBox->toPlainText();
  const bool asRead = !dataFiles_.empty() && text == loadedText_;
  // Lines typed or changed in the box are not the file's: the box's text is what was analysed.
  c.files = asRead ? dataFiles_
                   : std::vector<HtmlDataFile>{HtmlDataFileOf("(the data box)", ToUtf8(text))};
  const bool imported = importedStudy_ && text == importedText_ && reportTable_;
  // The import's options are added to a copy, so that the caller's choices stay as they were.
  Choices all = choices;
  if (imported) {
    c.table = &*reportTable_;
    c.import = importSettings_ ? *importSettings_ : ImportSettings{};
    c.study = &*importedStudy_;
    const Choices import = ImportChoices(c.import);
    for (const Choice& choice : import.List()) all.Add(choice);
  } else {
    const TextBuffer lines = BoxLines(DataBox);
    // Each subject takes three lines, and an incomplete group at the end is not counted: 31 lines
    // give 31 / 3 = 10 subjects, at most MaxSubjects.
    study = ReadDataLines(
                std::min(lines.LineCount() / 3, MaxSubjects),
                [&](int i, std::string& scratch) -> std::string_view {
                  // The line is stored in the caller's scratch string, so the returned view still
                  // has text to point at after the lambda ends.
                  scratch = lines.Line(i);
                  return scratch;
                },
                regional_)
                .study;
    c.study = &study;
  }
  const std::string data = dataFileName_.empty() ? std::string("DATA.txt") : dataFileName_;
  c.command = CommandLineText(data, "results.txt", EquivalentOptionWords(all));
  const Choice* seed = choices.Find("-seed");
  c.seed = seed ? seed->seed : 1;
  c.date = ReportDate();
  return c;
}

void MainWindow::onExportReport() {
  Guarded([this] {
    // Any finished run leaves its HTML here, a plan or a comparison too; nothing is computed again
    // at export, so later edits of the data do not change the report.
    if (lastHtml_.empty()) {
      dialogs_.Message(this, QStringLiteral("No results to save!"));
      return;
    }
    const std::optional<QString> name =
        AskSaveName(dialogs_, this, htmlName_, QStringLiteral("html"), file_dialogs::ExportReport);
    if (!name) return;
    SaveFileBytes(ToUtf8(*name), lastHtml_);
  });
}

void MainWindow::onExportCsv() {
  Guarded([this] {
    // Only an analysis fills lastAnalysis_. After a plan or a comparison it is empty, so the HTML
    // report can be exported but the CSV cannot.
    if (!lastAnalysis_) {
      dialogs_.Message(this, QStringLiteral("No results to save!"));
      return;
    }
    const std::optional<QString> name =
        AskSaveName(dialogs_, this, csvName_, QStringLiteral("csv"), file_dialogs::ExportCsv);
    if (!name) return;
    SaveFileBytes(ToUtf8(*name), ResultsCsv(*lastAnalysis_));
  });
}

void MainWindow::onClearData() {
  DataBox->clear();
  // The name, the labels and the imported study go with the text, so lines typed next are not
  // analysed or reported as those of the former file.
  dataFileName_.clear();
  subjectLabels_.clear();
  importedStudy_.reset();
  importedSource_.reset();
  importedTable_.reset();
  ClearResultsBox();
  UpdateCaption();
}

void MainWindow::ClearResultsBox() {
  ResultsBox->clear();
  // The placeholder may still carry the reason of a failed run, which would show again in the
  // emptied box.
  ResultsBox->setPlaceholderText(QString());
}

void MainWindow::onDataFileFormat() {
  // This command and the four below use their window without a test, so these members of windows_
  // have to be set before the menu can be used.
  windows_.DataFormat->ShowInFront();
}
void MainWindow::onExplanationOfResults() {
  windows_.ResultsExplanation->ShowInFront();
}
void MainWindow::onRunningFromCommandLine() {
  windows_.CommandLine->ShowInFront();
}
void MainWindow::onGeneralDescription() {
  windows_.Welcome->ShowInFront();
}
void MainWindow::onPlot() {
  windows_.Plot->ShowInFront();
}

// --- Start-up, batch run and closing ----------------------------------------------------

void MainWindow::onPaint() {
  if (commandLine_.CommandLineMode) {
    // Paint events can come more than once, while the run must start only once.
    if (batchStarted_) return;
    batchStarted_ = true;
    hide();
    // The run starts from the event loop, so no message box opens inside a paint event.
    QTimer::singleShot(0, this, [this] { endProcess_(RunBatch()); });
    return;
  }
  if (commandLine_.ParamError) {
    if (commandLine_.ShowCmdHelpPending) windows_.CommandLine->ShowInFront();
    // Cleared, so that the next paint event does not bring the window up again.
    commandLine_.ShowCmdHelpPending = false;
  }
}

int MainWindow::RunBatch() {
  // The value returned becomes the exit code through endProcess_ in onPaint: 2 after an exception,
  // which is reported first, and otherwise 0.
  try {
    (void)RunFromCommandLine(commandLine_, regional_, *this, WriteFigureFile);
  } catch (const std::exception& e) {
    // A batch run cannot go on after an error of the default error report.
    dialogs_.ErrorReport(this,
                         QString::fromUtf8(MessageFor(e, commandLine_.InputFileName).c_str()));
    return 2;
  }
  return 0;
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  onPaint();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A batch run hides its window and must not overwrite the size and place the user left.
  if (!commandLine_.CommandLineMode) StoreWindowGeometry(saveGeometry());
  // Closing the main window ends the program, even with information windows open.
  event->accept();
  QCoreApplication::quit();
}

// --- The analysis host ------------------------------------------------------------------

const TextBuffer& MainWindow::DataCache() const {
  // The box is copied into lines only when its text has changed since the last copy. An analysis
  // asks for its lines one by one, and without the cache each request would convert the whole
  // text.
  if (!dataCacheValid_) {
    dataCache_ = BoxLines(DataBox);
    dataCacheValid_ = true;
  }
  return dataCache_;
}

int MainWindow::DataLineCount() const {
  return DataCache().LineCount();
}
std::string MainWindow::DataLine(int index) const {
  // The index counts from 0 and has to be below DataLineCount().
  return DataCache().Line(index);
}
std::string MainWindow::NPctilesText() const {
  // The edits are handed over as text; turning them into numbers, and refusing what is not one, is
  // left to the caller.
  return ToUtf8(PercentilesEdit->text());
}
std::string MainWindow::SOA1Text() const {
  return ToUtf8(SoaXEdit->text());
}
std::string MainWindow::SOA2Text() const {
  return ToUtf8(SoaYEdit->text());
}

void MainWindow::ClearResults() {
  // The collected lines are dropped with the box's text; left in place, they would reappear in
  // front of the next report.
  reportLines_.Clear();
  ResultsBox->clear();
}

void MainWindow::AppendResult(std::string_view line) {
  // Only collects the line: nothing shows in the box until ResultsCaretToStart puts all lines
  // there.
  reportLines_.Append(line);
}

void MainWindow::ResultsCaretToStart() {
  // The report is put into the box in one piece, which keeps large reports fast.
  SetBoxLines(ResultsBox, reportLines_);
  CaretToStart(ResultsBox);
}

void MainWindow::ShowMessage(std::string_view text) {
  dialogs_.Message(this, FromUtf8(text));
}

bool MainWindow::AskWarning(std::string_view text) {
  return dialogs_.WarningQuestion(this, FromUtf8(text));
}

void MainWindow::ShowPercentilesError() {
  windows_.PercentilesError->ShowAboveMainWindow();
  // Tells RunAnalysis to bring the explanation to the front again at the end of the run.
  explanationShown_ = true;
}

void MainWindow::EndProcess(int exitCode) {
  endProcess_(exitCode);
  // _Exit does not flush stdio buffers, so output still waiting in them has to be written here.
  std::fflush(nullptr);
  std::_Exit(exitCode);  // endProcess_ does not return; this only makes sure
}

void MainWindow::ExecuteWork(const std::function<void(const Settings&)>& work,
                             const Settings& given) {
  // The analysis runs on a worker thread while this one keeps the windows painted; the data
  // lines it reads are the cache made here, which nothing changes meanwhile. Until the
  // progress window shows (after half a second of a long test) no input reaches the
  // windows; then the modal progress window takes it, and its Cancel (or Esc) ends the test.
  (void)DataCache();
  // Written by one thread and read by the other, hence atomic.
  std::atomic<long long> done = 0, total = 0;
  std::atomic<bool> finished = false;
  cancelRequested_ = false;
  Settings settings = given;
  // Called by the work on its own thread. Its answer false asks the work to stop, so a cancel
  // takes effect at the next progress report and not at once.
  settings.progress = [&](long long d, long long t) {
    done = d;
    total = t;
    return !cancelRequested_.load();
  };
  std::thread worker([&] {
    // The work must not throw: an exception that leaves a thread's function ends the program, and
    // the try blocks of the callers run on another thread.
    work(settings);
    // Set before the empty event is posted, so that the loop, once woken, finds it true and does
    // not go back to waiting.
    finished = true;
    // Wakes the waiting loop below.
    QMetaObject::invokeMethod(
        qApp, [] {}, Qt::QueuedConnection);
  });
  QEventLoop loop;
  QTimer wake;
  // Without other events processEvents would wait on; the timer wakes it about twenty times a
  // second to look at the progress.
  wake.start(50);
  QElapsedTimer clock;
  clock.start();
  while (!finished) {
    const bool shown = progress_ != nullptr && progress_->isVisible();
    loop.processEvents(QEventLoop::WaitForMoreEvents |
                       (shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    const long long steps = total, stepsDone = done;
    // Before the first report the total is 0, which would be a division by zero below. Work that
    // is already complete opens no progress window either.
    if (finished || steps <= 0 || stepsDone >= steps) continue;
    if (!progress_ && clock.elapsed() >= 500) {
      // Any long test reports here: the permutation, vertical, calibrated tests and the others.
      progress_ = new QProgressDialog(progressText_, QStringLiteral("Cancel"), 0, 1000, this);
      progress_->setWindowModality(Qt::WindowModal);
      progress_->setMinimumDuration(0);
      // With both switched off the window does not reset or close itself at its maximum; it stays
      // until it is deleted below.
      progress_->setAutoReset(false);
      progress_->setAutoClose(false);
      // Only sets the flag; the loop goes on until the worker has noticed it and returned.
      connect(progress_, &QProgressDialog::canceled, this, [this] { cancelRequested_ = true; });
    }
    // Multiplied before dividing, as whole numbers: 250 of 2000 steps give 250000 / 2000 = 125 of
    // 1000, where dividing first would give 0.
    if (progress_) progress_->setValue(static_cast<int>(stepsDone * 1000 / steps));
  }
  // The worker uses the local counters and settings by reference, so it has to be finished before
  // this function returns.
  worker.join();
  delete progress_;
  progress_ = nullptr;
}

void MainWindow::CancelLongComputation() {
  // The same flag as the progress window's Cancel. ExecuteWork clears it at its start, so a call
  // while nothing runs does not stop the next computation.
  cancelRequested_ = true;
}

void MainWindow::LoadDataFile(const std::string& fileName) {
  // Fills the box only; unlike LoadDataNamed it leaves the caption, the recent files and the
  // remembered import alone.
  LoadBox(DataBox, fileName);
}

void MainWindow::SetDataText(std::string_view text) {
  TextBuffer lines;
  lines.SetFromFileBytes(text);
  // The change of the box also marks the cached lines as stale, so the next DataLine() returns the
  // new text.
  SetBoxLines(DataBox, lines);
}

void MainWindow::SetNPctilesText(const std::string& text) {
  // No check is made here; the text comes back as it is through NPctilesText().
  PercentilesEdit->setText(FromUtf8(text));
}

void MainWindow::SaveResultsFile(const std::string& fileName) {
  // Writes what the box holds, so lines that were only appended reach the file after
  // ResultsCaretToStart.
  SaveBox(ResultsBox, fileName);
}

void MainWindow::WriteComparisonFigure(const Comparison& comparison, const ReportOptions& report,
                                       const std::string& fileName, const FigureOptions& options) {
  WriteComparisonFigureFile(comparison, report, fileName, options);
}

void MainWindow::WritePlanFigure(const PlanResult& plan, const PlanReportOptions& report,
                                 const std::string& fileName, const FigureOptions& options) {
  WritePlanFigureFile(plan, report, fileName, options);
}

}  // namespace quellon
