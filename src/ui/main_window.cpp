// The main window's layout, its creation and its window events.
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <limits>

#include "engine/search_limits.h"
#include "texts/joined_text.h"
#include "ui/chart/chain_chart_window.h"
#include "ui/chart/chart_texts.h"
#include "ui/guarded_application.h"
#include "ui/program_folders.h"
#include "ui/widgets/bevel_panel.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/list_views.h"
#include "ui/widgets/menus.h"
#include "ui/widgets/percent_gauge.h"
#include "ui/widgets/shift_jis_list_model.h"
#include "wordlist/document_state.h"

namespace kototsuna {
namespace {

constexpr int kClientWidth = 840;
constexpr int kClientHeight = 531;
constexpr int kListItemHeight = 12;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(Text(name));
  return widget;
}

ClickableLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const char* caption) {
  ClickableLabel* label = Named(new ClickableLabel(Text(caption), parent), name);
  label->move(left, top);
  return label;
}

ClickableLabel* MakeHeaderLabel(QWidget* parent, const char* name, int left, int top, const char* caption) {
  ClickableLabel* label = new ClickableLabel(QString(), parent);
  label->setFont(PixelFont(kPGothicName, 15, true));
  label->setCaption(Text(caption));
  label->move(left, top);
  return Named(label, name);
}

// A flat-looking button that never takes the keyboard focus, so it acts on
// the control the user is working in.
QPushButton* MakeSpeedButton(QWidget* parent, const char* name, QRect place, const char* caption) {
  QPushButton* button = Named(new QPushButton(Text(caption), parent), name);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  button->setGeometry(place);
  return button;
}

// Outside dialogs Qt triggers no default button on Enter; the window wires
// Enter to the default button's command itself, this only draws it.
QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const char* caption) {
  QPushButton* button = Named(new QPushButton(Text(caption), parent), name);
  button->setAutoDefault(false);
  button->setGeometry(place);
  return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, QRect place, const char* caption) {
  QCheckBox* box = Named(new QCheckBox(Text(caption), parent), name);
  box->setGeometry(place);
  return box;
}

QListView* MakeFixedRowList(QWidget* parent, const char* name) {
  QListView* list = Named(new QListView(parent), name);
  SetUpFixedRowList(list, kListItemHeight);
  list->setFont(PixelFont(kGothicName, 12));
  return list;
}

// A widget of one fixed width in a row, or one fixed height in a column.
QWidget* Fixed(QWidget* widget, int width, int height) {
  if (width > 0) widget->setFixedWidth(width);
  if (height > 0) widget->setFixedHeight(height);
  return widget;
}

// Keeps a menu item enabled and shown exactly when its button is, so the
// item's key acts only when a click on the button would.
class ButtonFollower : public QObject {
 public:
  ButtonFollower(QAction* action, QPushButton* button) : QObject(action), action_(action), button_(button) {
    button->installEventFilter(this);
    update();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == button_ &&
        (type == QEvent::EnabledChange || type == QEvent::ShowToParent || type == QEvent::HideToParent)) {
      update();
    }
    return false;
  }

 private:
  void update() {
    action_->setEnabled(button_->isEnabled());
    action_->setVisible(!button_->isHidden());
  }

  QAction* action_;
  QPushButton* button_;
};

void FollowButton(QAction* action, QPushButton* button) { new ButtonFollower(action, button); }

// One item per line of a help text, each doing nothing.
void AddLines(QMenu* menu, std::initializer_list<const char*> lines) {
  for (const char* line : lines) AddItem(menu, line);
}

void AddUsageMenu(QMenu* help) {
  QMenu* usage = AddSubmenu(help, "簡単な使い方");
  AddLines(AddSubmenu(usage, "【単語登録】"),
           {"・単語登録のボックスに文字を打って、ENTERキーまたは", "　「追加」ボタンで、単語リストに登録されます",
            "・単語リスト内で、単語を一つクリックして選択し、", "　右クリックすると、選択中の単語の編集や削除ができます",
            "・「クリア」ボタンで、単語リストが全て消えます", "・単語リストは、テキストファイルでの読み書きができます"});
  AddLines(AddSubmenu(usage, "【検索実行】"),
           {"・「検索実行」ボタンを押して、あとは待つだけです", "・「濁音/拗音を無視する」にチェックを入れておくと、",
            "　単語の最初と最後の濁点や小さい文字を変換して検索します", "　例： ざんしょ → さんしよ"});
  AddLines(AddSubmenu(usage, "【結果表示】"),
           {"・結果ウィンドウに、検索結果が表示されます", "・検索結果はテキストファイルで保存ができます"});
}

void AddLimitsMenu(QMenu* help) {
  // The limits are spelt from the search's own, so the menu cannot promise
  // other ones.
  constexpr std::string_view kChainLimit =
      JoinedText<"　・しりとりでつなげられる単語 ", DecimalText<kMaxChainLength>(), "個まで">;
  constexpr std::string_view kListLimit =
      JoinedText<"　・単語リストに追加できる単語数 ", DecimalText<kMaxSearchWords>(), "個まで">;
  constexpr std::string_view kShownLimit =
      JoinedText<"　・結果が", DecimalText<kResultMemoLimit>(), "パターンを超えると、検索後の表示はされません">;
  AddLines(AddSubmenu(help, "仕様"),
           {"【制限事項】", kChainLimit.data(), "【単語リストの制限事項】", kListLimit.data(),
            "　・使える文字は「ひらがな」のみです", "　・「ー」や「～」は、頭と最後には使えません",
            "　　適宜「あ」～「お」等に置き換えて下さい（途中はOK）", "【注意事項】",
            "　・結果として表示されるのは、最長になった組み合わせだけです", "　・単語が多い場合、検索に時間がかかります",
            "　・検索中はCPU使用率が上がります", "　・単語リストの読み込み機能は、自作データは動作保証外です",
            kShownLimit.data(), "　　表示をしたいときは「結果表示」を押して下さい",
            "　　（表示にとても時間がかかります）"});
}

}  // namespace

MainWindow::MainWindow(MainWindowSetup setup) : setup_(std::move(setup)) {
  if (setup_.dialogs == nullptr) own_dialogs_ = std::make_unique<QtDialogs>();
  dialogs_ = setup_.dialogs != nullptr ? setup_.dialogs : own_dialogs_.get();

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(kProductName.data()));
  setFont(PixelFont(kPGothicName, 12));
  buildClientArea();
  buildMainMenu();
  buildWordListMenu();
  setTabOrder();
  connectCommands();
  placeWindow();

  if (auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance())) {
    app->SetFailureHandler([this](const std::exception_ptr& failure) { showHandlerFailure(failure); });
  }
  setUpFolders();

  for (ClickableLabel* label : {outcomeLabel, phaseLabel, inputStatusLabel}) label->setElided(true);
  updateMinimumSize();

  recent_files_ = std::make_unique<RecentFiles>(setup_.recent_files_path);
  updateRecentFilesMenu();
  buildSamplesMenu();
  setAcceptDrops(true);
  connect(&run_ticks_, &QTimer::timeout, this, [this] {
    if (exhaustive_run_ != nullptr) {
      showGrowthProgress();
    } else if (run_ != nullptr) {
      showUnboundedProgress();
    }
  });
}

void MainWindow::buildClientArea() {
  // The designed layout: a bar across the top, the status bar across the
  // bottom, and between them the word list, the input panel and the debug
  // panel at fixed widths, with the result view taking the rest.
  QWidget* client = Named(new QWidget(this), "ClientArea");
  setCentralWidget(client);
  topBar = Named(new QWidget(client), "Panel2");
  buildTopBar();
  statusLine = Named(new QStatusBar(client), "StatusBar1");
  statusLine->setSizeGripEnabled(true);
  word_list_model_ = new WordListModel(document_, this);
  wordList = MakeFixedRowList(client, "LB_List");
  wordList->setModel(word_list_model_);
  inputPanel = Named(new QWidget(client), "Panel1");
  buildInputPanel();
  debugPanel = Named(new BevelPanel(true, client), "Panel_Debug");
  buildDebugPanel();
  debugPanel->hide();
  resultView = Named(new LineView(client), "Memo_Result");
  // The result view gives up its width to the debug panel down to nothing.
  resultView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(Fixed(wordList, 169, 0));
  middle->addWidget(Fixed(inputPanel, 168, 0));
  middle->addWidget(Fixed(debugPanel, 455, 0));
  middle->addWidget(resultView, 1);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Fixed(topBar, 0, 33));
  column->addLayout(middle, 1);
  column->addWidget(Fixed(statusLine, 0, 19));
  // Showing or hiding the debug panel moves the result view at once, not
  // at the next pass of the event loop.
  debugPanel->installEventFilter(this);
}

void MainWindow::placeWindow() {
  // The client area below the menu bar is the designed 840 × 531.
  resize(kClientWidth, kClientHeight + menuBar->sizeHint().height());
  layout()->activate();
  resize(size() + QSize(kClientWidth, kClientHeight) - centralWidget()->size());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
}

void MainWindow::setUpFolders() {
  folders_.app_dir = setup_.app_dir ? *setup_.app_dir : QCoreApplication::applicationDirPath().toStdString();
  if (folders_.app_dir.empty() || folders_.app_dir.back() != '/') folders_.app_dir += '/';
  folders_.installed = RunsInstalled(QString::fromStdString(folders_.app_dir));
  // A build tree keeps everything beside the program, as it always did.
  folders_.list_dir = folders_.app_dir;
  std::string dialog_dir = folders_.app_dir;
  if (folders_.installed) {
    folders_.list_dir = setup_.data_dir ? *setup_.data_dir : DefaultDataFolder().toStdString();
    dialog_dir = setup_.home_dir ? *setup_.home_dir : QDir::homePath().toStdString();
    // Made at once, so that the folder the README names is there to put
    // list.txt into; a failure only means no list.txt is found.
    QDir().mkpath(QString::fromStdString(folders_.list_dir));
    if (folders_.list_dir.empty() || folders_.list_dir.back() != '/') folders_.list_dir += '/';
  }
  for (auto [dialog, title] : {std::pair{&file_dialogs_.save_list, "【Save】 単語リスト をファイルに保存します"},
                               std::pair{&file_dialogs_.save_results, "【Save】 検索結果 をファイルに保存します"},
                               std::pair{&file_dialogs_.open_list, "【Open】　単語リスト をファイルから開きます"}}) {
    dialog->title = Text(title);
    dialog->filters = {Text(kTextFilesFilter), Text(kAllFilesFilter)};
    dialog->default_suffix = QStringLiteral("txt");
    dialog->initial_folder = QString::fromStdString(dialog_dir);
  }
  file_dialogs_.save_list.filters = {Text(kUtf8ListFilter), Text(kShiftJisListFilter), Text(kAllFilesFilter)};
}

MainWindow::~MainWindow() {
  // A run still going stops, and its thread ends, before anything it was
  // given from the window goes; file work is waited for.
  delete run_;
  if (file_work_) delete file_work_->run;
  if (auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance())) app->SetFailureHandler({});
}

void MainWindow::updateMinimumSize() {
  // The columns have fixed widths and the panels' controls fixed places:
  // below this size they would be cut. The result view may shrink to
  // nothing, and the outcome is elided, with room kept for its start.
  int columns = wordList->minimumWidth() + inputPanel->minimumWidth();
  if (!debugPanel->isHidden()) columns += debugPanel->minimumWidth();
  int bar = outcomeLabel->x() + outcomeLabel->fontMetrics().horizontalAdvance(QString(8, QChar(u'あ')));
  for (const QWidget* control : topBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control != outcomeLabel) bar = std::max(bar, control->geometry().right() + 1);
  }
  int panel = 0;
  for (const QWidget* control : inputPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    panel = std::max(panel, control->geometry().bottom() + 1);
  }
  const QSize client(std::max(columns, bar), topBar->minimumHeight() + panel + statusLine->minimumHeight());
  setMinimumSize(client + QSize(0, menuBar->sizeHint().height()));
}

void MainWindow::buildTopBar() {
  listHeader = MakeHeaderLabel(topBar, "Label1", 0, 12, "単語リスト");
  wordCountLabel = MakeLabel(topBar, "L_count", 80, 14, "");
  clearButton = MakeSpeedButton(topBar, "SpeedButton2", {136, 10, 31, 20}, "ｸﾘｱ");
  inputHeader = MakeHeaderLabel(topBar, "Label2", 176, 12, "単語登録");
  addButton = MakeButton(topBar, "Button1", {288, 10, 41, 21}, "追加");
  addButton->setDefault(true);
  resultHeader = MakeHeaderLabel(topBar, "Label3", 336, 12, "結果");
  showResultsButton = MakeSpeedButton(topBar, "SpeedButton3", {380, 7, 57, 22}, "結果表示");
  showResultsButton->setEnabled(false);
  saveResultsButton = MakeSpeedButton(topBar, "SpeedButton4", {440, 7, 41, 22}, "保存");
  saveResultsButton->setEnabled(false);
  outcomeLabel = MakeLabel(topBar, "L_Result", 488, 14, "");
}

void MainWindow::buildInputPanel() {
  wordInput = Named(new QLineEdit(inputPanel), "E_Input");
  // Qt's default of 32767 characters would cut a long paste short.
  wordInput->setMaxLength(std::numeric_limits<int>::max());
  wordInput->setFont(PixelFont(kGothicName, 12));
  wordInput->setGeometry(8, 0, 153, 20);
  inputStatusLabel = MakeLabel(inputPanel, "L_Exist", 8, 24, "文字を入力してENTER");
  foldCheckBox = MakeCheckBox(inputPanel, "CheckBox1", {16, 104, 137, 17}, "濁音/拗音を無視する");
  searchButton = MakeSpeedButton(inputPanel, "SB1", {8, 128, 153, 57}, "検索実行");
  searchButton->setFont(PixelFont(kPGothicName, 24, true));
  QPalette red = searchButton->palette();
  red.setColor(QPalette::ButtonText, Qt::red);
  // Red in every state would hide that the button is off during a search.
  red.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
  searchButton->setPalette(red);
  phaseLabel = new ClickableLabel(QString(), inputPanel);
  phaseLabel->setFont(PixelFont(kGothicName, 12));
  phaseLabel->move(8, 192);
  Named(phaseLabel, "L_Pro");
  progressGauge = Named(new PercentGauge(kGaugeMax, inputPanel), "Gauge1");
  progressGauge->setGeometry(8, 208, 153, 21);
  progressGauge->hide();
  stopButton = MakeSpeedButton(inputPanel, "SB2", {64, 240, 41, 22}, "中止");
  stopButton->hide();
  extendedModeCheckBox = MakeCheckBox(inputPanel, "CB_Kakucho", {8, 320, 137, 17}, "拡張モード");
  extendedModeCheckBox->hide();
  checkCharactersButton = MakeButton(inputPanel, "Button2", {8, 392, 113, 25}, "不正文字チェック");
  checkCharactersButton->hide();
}

void MainWindow::buildDebugPanel() {
  debugTitleBar = Named(new BevelPanel(false, debugPanel), "Panel3");
  debugTitle = MakeHeaderLabel(debugTitleBar, "Label4", 152, 4, "デバッグウィンドウ");
  closeDebugButton = MakeSpeedButton(debugTitleBar, "SpeedButton1", {392, 2, 49, 18}, "閉じる");
  word_table_model_ = new ShiftJisListModel(this);
  wordTableList = MakeFixedRowList(debugPanel, "LB_Tango");
  wordTableList->setModel(word_table_model_);
  keyView = Named(new LineView(debugPanel), "Memo1");

  auto* lists = new QHBoxLayout;
  lists->setContentsMargins(0, 0, 0, 0);
  lists->setSpacing(0);
  lists->addWidget(Fixed(wordTableList, 160, 0));
  lists->addWidget(Fixed(keyView, 152, 0));
  lists->addStretch(1);
  auto* column = new QVBoxLayout(debugPanel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Fixed(debugTitleBar, 0, 24));
  column->addLayout(lists, 1);
}

void MainWindow::buildMainMenu() {
  menuBar = Named(new QMenuBar(this), "MainMenu1");
  setMenuBar(menuBar);

  QMenu* file = AddMenu(menuBar, "File1", "ファイル(&F)");
  fileMenu = file->menuAction();
  openListAction = AddItem(file, "単語リストを開く(&O)", "N5");
  recentFilesMenu = AddSubmenu(file, "最近使ったファイル(&R)", "RecentFiles1");
  samplesMenu = AddSubmenu(file, "サンプルを開く(&E)", "Samples1");
  saveListAction = AddItem(file, "単語リストを上書き保存(&S)", "Save1");
  saveListAsAction = AddItem(file, "単語リストを名前をつけて保存(&A)", "SaveAs1");
  AddSeparator(file);
  exitAction = AddItem(file, "コトツナの終了(X)", "N1");
  openListAction->setShortcut(QKeySequence::Open);
  saveListAction->setShortcut(QKeySequence::Save);
  saveListAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  buildSearchMenu();

  QMenu* results = AddMenu(menuBar, "R1", "検索結果(&R)");
  resultsMenu = results->menuAction();
  showResultsAction = AddItem(results, "結果の表示(&V)", "N39");
  showResultsAction->setEnabled(false);
  saveResultsAction = AddItem(results, "結果の保存(&S)", "N3");
  saveResultsAction->setEnabled(false);
  AddSeparator(results);
  unboundedSearchAction = AddItem(results, "最長しりとり（上限なし）(&U)", "UnboundedSearch");
  unboundedSearchAction->setShortcut(QKeySequence(Qt::Key_F6));
  // F6 works whether or not the results menu is open.
  addAction(unboundedSearchAction);
  chainChartAction = AddItem(results, kChartActionCaption, "ChainChart");
  chainChartAction->setShortcut(QKeySequence(Qt::Key_F7));
  // F7 opens it also while a run locks the results menu, to watch the run.
  addAction(chainChartAction);
  chainChartWindow = new ChainChartWindow(this);

  QMenu* help = AddMenu(menuBar, "Help1", "ヘルプ(&H)");
  helpMenu = help->menuAction();
  buildHelpMenu(help);
}

void MainWindow::buildHelpMenu(QMenu* help) {
  AddUsageMenu(help);
  AddSeparator(help);
  AddLines(AddSubmenu(help, "このソフトの目的"), {"たくさんの単語の中から、うまく並べると",
                                                  "長いしりとりになる単語の組み合わせを",
                                                  "自動的に検索してくれるソフトです。"});
  AddLimitsMenu(help);
  AddSeparator(help);

  QMenu* about = AddSubmenu(help, "バージョン情報", "About1");
  aboutMenu = about->menuAction();
  AddLines(AddSubmenu(about, "1.1　2026/12/17"),
           {"【機能追加】", "　・単語編集/削除機能", "　・検索にかかった時間を表示", "【修正】", "　・検索処理を高速化",
            "　・結果が多い場合に、すぐには表示しない仕様に変更", "　・つながる単語を20→24個に増量"});
  AddLines(AddSubmenu(about, "1.0　2026/11/03"), {"とりあえず作成"});
  AddItem(about, "コトツナ");
  homePageAction = AddItem(about, kHomePageCaption, "HomePage1");
}

void MainWindow::buildSearchMenu() {
  QMenu* search = AddMenu(menuBar, "Search1", "検索(&S)");
  searchMenu = search->menuAction();
  searchAction = AddItem(search, "検索実行", "SearchRun1");
  searchAction->setShortcuts(
      {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  stopAction = AddItem(search, "中止", "SearchStop1");
  stopAction->setShortcut(QKeySequence(Qt::Key_Escape));
  AddSeparator(search);
  conditionsAction = AddItem(search, "条件…", "Conditions1");
  buildRulesMenu(search);
  FollowButton(searchAction, searchButton);
  FollowButton(stopAction, stopButton);
}

void MainWindow::buildWordListMenu() {
  wordListMenu = Named(new QMenu(this), "PopupMenu1");
  wordListMenu->setSeparatorsCollapsible(false);
  editWordAction = AddItem(wordListMenu, "削除して再登録", "Edit1");
  editWordAction->setShortcut(QKeySequence(Qt::Key_F2));
  AddSeparator(wordListMenu, "N38");
  deleteWordAction = AddItem(wordListMenu, "削除", "Delete2");
  deleteWordAction->setShortcut(QKeySequence(Qt::Key_Delete));
  AddSeparator(wordListMenu);
  markFirstAction = AddItem(wordListMenu, "この単語から始める", "MarkFirst1");
  markLastAction = AddItem(wordListMenu, "この単語で終える", "MarkLast1");
  excludeWordAction = AddItem(wordListMenu, "この単語を使わない", "MarkExcluded1");
  requireWordAction = AddItem(wordListMenu, "この単語を必ず使う", "MarkRequired1");
  clearMarksAction = AddItem(wordListMenu, "条件を外す", "ClearMarks1");
  // The shortcuts act only while the word list has the focus.
  for (QAction* action : {editWordAction, deleteWordAction}) {
    action->setShortcutContext(Qt::WidgetShortcut);
    wordList->addAction(action);
  }
  SetContextMenuKeepingSelection(wordList, wordListMenu);
}

void MainWindow::setTabOrder() {
  QWidget* order[] = {wordInput, foldCheckBox, addButton, wordList, resultView, wordTableList, keyView};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void MainWindow::connectCommands() {
  // Every handler runs guarded: whatever escapes it ends in the error box.
  const auto on = [this](void (MainWindow::*command)()) {
    return [this, command] { runCommand([this, command] { (this->*command)(); }); };
  };
  connect(addButton, &QPushButton::clicked, this, on(&MainWindow::addWord));
  connect(checkCharactersButton, &QPushButton::clicked, this, on(&MainWindow::checkCharacters));
  connect(editWordAction, &QAction::triggered, this, on(&MainWindow::editWord));
  connect(deleteWordAction, &QAction::triggered, this, on(&MainWindow::deleteWord));
  const auto mark = [this](WordMark kind) {
    return [this, kind] { runCommand([this, kind] { markSelectedWord(kind); }); };
  };
  connect(markFirstAction, &QAction::triggered, this, mark(WordMark::kFirst));
  connect(markLastAction, &QAction::triggered, this, mark(WordMark::kLast));
  connect(excludeWordAction, &QAction::triggered, this, mark(WordMark::kExcluded));
  connect(requireWordAction, &QAction::triggered, this, mark(WordMark::kRequired));
  connect(clearMarksAction, &QAction::triggered, this, on(&MainWindow::clearSelectedMarks));
  connect(conditionsAction, &QAction::triggered, this, on(&MainWindow::editConditions));
  connect(searchButton, &QPushButton::clicked, this, on(&MainWindow::search));
  connect(stopButton, &QPushButton::clicked, this, on(&MainWindow::stopSearch));
  connect(searchAction, &QAction::triggered, this, on(&MainWindow::search));
  connect(stopAction, &QAction::triggered, this, on(&MainWindow::stopSearch));
  connect(clearButton, &QPushButton::clicked, this, on(&MainWindow::clearList));
  connect(openListAction, &QAction::triggered, this, on(&MainWindow::openList));
  connect(saveListAction, &QAction::triggered, this, [this] { runCommand([this] { save(); }); });
  connect(saveListAsAction, &QAction::triggered, this, [this] { runCommand([this] { saveAs(); }); });
  connect(exitAction, &QAction::triggered, this, &QWidget::close);
  connect(homePageAction, &QAction::triggered, this, on(&MainWindow::openHomePage));
  // The buttons and the menu items of the results are enabled apart (a
  // clear disables the menu's save and leaves the button), so each has
  // its own signal into the one command.
  connect(showResultsButton, &QPushButton::clicked, this, on(&MainWindow::showResults));
  connect(showResultsAction, &QAction::triggered, this, on(&MainWindow::showResults));
  connect(saveResultsButton, &QPushButton::clicked, this, on(&MainWindow::saveResults));
  connect(saveResultsAction, &QAction::triggered, this, on(&MainWindow::saveResults));
  connect(listHeader, &ClickableLabel::clicked, this, on(&MainWindow::listHeaderClicked));
  connect(inputHeader, &ClickableLabel::clicked, this, on(&MainWindow::inputHeaderClicked));
  connect(resultHeader, &ClickableLabel::clicked, this, on(&MainWindow::resultHeaderClicked));
  connect(debugTitle, &ClickableLabel::clicked, this, on(&MainWindow::resultHeaderClicked));
  connect(closeDebugButton, &QPushButton::clicked, this, on(&MainWindow::closeDebugPanel));
  connect(unboundedSearchAction, &QAction::triggered, this, on(&MainWindow::unboundedSearch));
  connect(chainChartAction, &QAction::triggered, this, on(&MainWindow::showChainChart));
  // Every change of the list passes through its model.
  connect(word_list_model_, &QAbstractItemModel::rowsInserted, this, &MainWindow::updateUnboundedSearchAction);
  connect(word_list_model_, &QAbstractItemModel::rowsRemoved, this, &MainWindow::updateUnboundedSearchAction);
  connect(word_list_model_, &QAbstractItemModel::modelReset, this, &MainWindow::updateUnboundedSearchAction);
  updateUnboundedSearchAction();
}

void MainWindow::showChainChart() {
  chainChartWindow->show();
  chainChartWindow->raise();
  chainChartWindow->activateWindow();
}

void MainWindow::openHomePage() { dialogs().OpenAddress(QUrl(QString::fromUtf8(kHomePageAddress))); }

void MainWindow::runHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    showHandlerFailure(std::current_exception());
  }
}

void MainWindow::runCommand(const std::function<void()>& handler) {
  // The user's input is dropped meanwhile; this catches the commands that
  // come some other way, as a queued drop.
  if (fileWorkRunning()) return;
  runHandler(handler);
}

void MainWindow::showHandlerFailure(const std::exception_ptr& failure) {
  QString reason;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    reason = QStringLiteral("メモリが足りなくなったため、");
  } catch (...) {
    reason = QStringLiteral("思いがけないエラーが起きたため、");
  }
  dialogs().ShowError(this,
                      reason + QStringLiteral("操作を最後まで行えませんでした。単語リストはそのまま残っています。"));
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The start-up list: list.txt beside the program (in the user's data
  // folder once installed), read without taking
  // the file as the list's own.
  runHandler([this] {
    wordInput->setFocus();
    const std::string path = folders_.list_dir + "list.txt";
    if (setup_.start_file) {
      readList(*setup_.start_file, *setup_.start_file, [this, file = *setup_.start_file](bool read) {
        if (!read) return;
        rememberFile(file);
        updateTitle();
      });
    } else if (QFileInfo::exists(QString::fromStdString(path))) {
      readList(path, {}, [](bool) {});
    } else if (samplesMenu->isEnabled()) {
      // A first start has no list yet; an empty window would not say
      // where one comes from.
      statusLine->showMessage(QString::fromUtf8(kNoListHint));
    }
    showWordCount();
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  switch (state_) {
    case WindowState::kFileWork:
    case WindowState::kFileWorkThenClose:
      // The file is read or written to the end first; the close is asked
      // again afterwards.
      state_ = WindowState::kFileWorkThenClose;
      event->ignore();
      return;
    case WindowState::kClosing:
      // Answered already: the window waits for the run to stop, then
      // closes without asking again.
      if (run_ != nullptr) {
        event->ignore();
        return;
      }
      break;
    case WindowState::kIdle:
    case WindowState::kSearching:
    case WindowState::kUnbounded: {
      // During a run the question comes while the run goes on: キャンセル
      // leaves both the list and the run as they were.
      if (!closeMayGoOn()) {
        event->ignore();
        return;
      }
      if (run_ != nullptr) {
        // The run is stopped; the close is carried out as soon as the run
        // has ended, a tenth of a second at most. The window stays until
        // then: hidden, it would not count as the last window closed, and
        // the program would not end.
        state_ = WindowState::kClosing;
        run_->stop();
        event->ignore();
        return;
      }
      break;
    }
  }
  results_.Release();
  event->accept();
}

bool MainWindow::closeMayGoOn() {
  // A save that the question asks for ends after this returns; it closes
  // the window then, asking nothing, as the list is saved.
  struct Answer {
    bool asking = true;
    bool may_close = false;
  };
  const auto answer = std::make_shared<Answer>();
  runHandler([this, answer] {
    maybeSave([this, answer] {
      if (answer->asking) {
        answer->may_close = true;
      } else {
        close();
      }
    });
  });
  answer->asking = false;
  return answer->may_close;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == debugPanel && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
    updateMinimumSize();
    centralWidget()->layout()->activate();
  }
  return QMainWindow::eventFilter(watched, event);
}

namespace {

// The local file a drag carries, when it carries one.
std::optional<std::string> DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return url.toLocalFile().toStdString();
  }
  return std::nullopt;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // While a search or a file holds the window, nothing else may open.
  if (state_ == WindowState::kIdle && fileMenu->isEnabled() && DraggedFile(event->mimeData())) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::optional<std::string> path = DraggedFile(event->mimeData());
  if (!path || state_ != WindowState::kIdle || !fileMenu->isEnabled()) return;
  event->acceptProposedAction();
  // The question about unsaved changes must not run inside the drag's own
  // event: the source waits for the drop to end.
  QMetaObject::invokeMethod(
      this, [this, file = *path] { runCommand([this, &file] { openListFile(file); }); }, Qt::QueuedConnection);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Qt has no default button outside dialogs: Enter that no control used
  // (the input box, the option, the lists) runs the add command.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && addButton->isEnabled() &&
      !addButton->isHidden()) {
    runHandler([this] { addWord(); });
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace kototsuna
