// The main window's layout, its creation and its window events.
#include "ui/tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

#include "ui/guarded_application.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/menus.h"
#include "ui/toolkit/t_button.h"
#include "ui/toolkit/t_check_box.h"
#include "ui/toolkit/t_edit.h"
#include "ui/toolkit/t_gauge.h"
#include "ui/toolkit/t_label.h"
#include "ui/toolkit/t_line_view.h"
#include "ui/toolkit/t_list_box.h"
#include "ui/toolkit/t_panel.h"
#include "ui/toolkit/t_speed_button.h"
#include "ui/toolkit/t_status_bar.h"
#include "wordlist/document_state.h"

namespace kototsuna {

// Builds the main window in code and routes its events to the handlers. The constructor chooses
// the dialogs, makes and fills the panels, lays them out, then adds the menus, the tab order and
// the connections, and ends in FormCreate. Clicks, menu choices and Enter reach their handlers
// through RunHandler, which turns an escaping exception into an error box. closeEvent holds a
// close back while searching_ or file_work_ is set, using StopRequested and close_pending_. The
// variables here are globals, and Form1 points to the window while it lives.
std::string AppDir;
std::string ListFileName;
bool ListModified = false;
// Atomic, so that closeEvent can set it while a search reads it on another thread.
std::atomic<bool> StopRequested = false;
std::chrono::steady_clock::time_point SearchStartTime;
std::chrono::steady_clock::time_point SearchEndTime;
int DebugUnlockStep = 0;
std::unique_ptr<ChainLines> ResultLines;
TForm1* Form1 = nullptr;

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

TLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const char* caption) {
  TLabel* label = Named(new TLabel(Text(caption), parent), name);
  label->move(left, top);
  return label;
}

TLabel* MakeHeaderLabel(QWidget* parent, const char* name, int left, int top, const char* caption) {
  TLabel* label = new TLabel(QString(), parent);
  label->setFont(PixelFont(kPGothicName, 15, true));
  label->SetCaption(Text(caption));
  label->move(left, top);
  return Named(label, name);
}

TSpeedButton* MakeSpeedButton(QWidget* parent, const char* name, QRect place, const char* caption) {
  TSpeedButton* button = Named(new TSpeedButton(Text(caption), parent), name);
  button->setGeometry(place);
  return button;
}

TCheckBox* MakeCheckBox(QWidget* parent, const char* name, QRect place, const char* caption) {
  TCheckBox* box = Named(new TCheckBox(Text(caption), parent), name);
  box->setGeometry(place);
  return box;
}

}  // namespace

// The order matters: each Build method needs its panel, SetTabOrder and ConnectEvents need the
// finished widgets and menu actions, and FormCreate runs last, when all of them exist. Setting
// Form1 first lets code reached from here find the window through it.
TForm1::TForm1(TForm1Setup setup) : setup_(std::move(setup)) {
  Form1 = this;
  // Dialogs passed in the setup are borrowed and must outlive the window; without them the window
  // makes and owns a QtDialogs. Either way dialogs_ is not null afterwards.
  if (setup_.dialogs == nullptr) own_dialogs_ = std::make_unique<QtDialogs>();
  dialogs_ = setup_.dialogs != nullptr ? setup_.dialogs : own_dialogs_.get();

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(kProductName.data()));
  setFont(PixelFont(kPGothicName, 12));

  client_ = Named(new TPanel(this), "ClientArea");
  setCentralWidget(client_);

  Panel2 = Named(new TPanel(client_), "Panel2");
  BuildTopBar();
  StatusBar1 = Named(new TStatusBar(client_), "StatusBar1");
  LB_List = Named(new TListBox(kListItemHeight, client_), "LB_List");
  LB_List->setFont(PixelFont(kGothicName, 12));
  Panel1 = Named(new TPanel(client_), "Panel1");
  BuildInputPanel();
  Panel_Debug = Named(new TPanel(client_), "Panel_Debug");
  BuildDebugPanel();
  Panel_Debug->hide();
  Memo_Result = Named(new TLineView(client_), "Memo_Result");

  // The strips are handed over from the edges inward, and the one without a size takes the rest.
  // Counting without the hidden debug panel, 169 and 168 leave 503 of the 840 pixels in width for
  // Memo_Result, and 33 and 19 leave 479 of the 531 in height.
  client_->AddAligned(Panel2, Align::kTop, 33);
  client_->AddAligned(StatusBar1, Align::kBottom, 19);
  client_->AddAligned(LB_List, Align::kLeft, 169);
  client_->AddAligned(Panel1, Align::kLeft, 168);
  client_->AddAligned(Panel_Debug, Align::kLeft, 455);
  client_->AddAligned(Memo_Result, Align::kClient);

  BuildMainMenu();
  BuildPopupMenu();
  SetTabOrder();
  ConnectEvents();

  // The client area below the menu bar is the designed 840 × 531.
  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
  // The layout has to be applied before client_->size() can be relied on. The second resize then
  // adds the difference: if the client area came out as 840 × 529, the window grows by 0 × 2.
  layout()->activate();
  resize(size() + QSize(kClientWidth, kClientHeight) - client_->size());
  // Centres the window in the part of the screen that task bars leave free: 840 pixels in an
  // available width of 1920 start at 540. With no screen the position is left as it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }

  // Failures handed to this handler end in the same error box as those caught by RunHandler. Under
  // any other application class the cast gives null, and the window works without the handler.
  if (auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance())) {
    app->SetFailureHandler([this](const std::exception_ptr& failure) { ShowHandlerFailure(failure); });
  }
  FormCreate();
}

TForm1::~TForm1() {
  // The handler holds this, so it is taken back before the window is gone.
  if (auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance())) app->SetFailureHandler({});
  // A window made later has put itself in Form1, and that pointer must survive the end of this
  // one.
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildTopBar() {
  Label1 = MakeHeaderLabel(Panel2, "Label1", 0, 12, "単語リスト");
  L_count = MakeLabel(Panel2, "L_count", 80, 14, "");
  SpeedButton2 = MakeSpeedButton(Panel2, "SpeedButton2", {136, 10, 31, 20}, "ｸﾘｱ");
  Label2 = MakeHeaderLabel(Panel2, "Label2", 176, 12, "単語登録");
  Button1 = Named(new TButton(Text("追加"), Panel2), "Button1");
  Button1->setGeometry(288, 10, 41, 21);
  // Outside a dialog this flag does not make Enter press the button; keyPressEvent does that.
  Button1->setDefault(true);
  Label3 = MakeHeaderLabel(Panel2, "Label3", 336, 12, "結果");
  SpeedButton3 = MakeSpeedButton(Panel2, "SpeedButton3", {380, 7, 57, 22}, "結果表示");
  // The two result buttons here and the menu items N39 and N3 all start disabled, so code that
  // enables the buttons has the menu items to keep in step.
  SpeedButton3->setEnabled(false);
  SpeedButton4 = MakeSpeedButton(Panel2, "SpeedButton4", {440, 7, 41, 22}, "保存");
  SpeedButton4->setEnabled(false);
  L_Result = MakeLabel(Panel2, "L_Result", 488, 14, "");
}

void TForm1::BuildInputPanel() {
  E_Input = Named(new TEdit(Panel1), "E_Input");
  E_Input->setFont(PixelFont(kGothicName, 12));
  E_Input->setGeometry(8, 0, 153, 20);
  L_Exist = MakeLabel(Panel1, "L_Exist", 8, 24, "文字を入力してENTER");
  CheckBox1 = MakeCheckBox(Panel1, "CheckBox1", {16, 104, 137, 17}, "濁音/拗音を無視する");
  SB1 = MakeSpeedButton(Panel1, "SB1", {8, 128, 153, 57}, "検索実行");
  SB1->setFont(PixelFont(kPGothicName, 24, true));
  QPalette red = SB1->palette();
  red.setColor(QPalette::ButtonText, Qt::red);
  SB1->setPalette(red);
  L_Pro = new TLabel(QString(), Panel1);
  L_Pro->setFont(PixelFont(kGothicName, 12));
  L_Pro->move(8, 192);
  Named(L_Pro, "L_Pro");
  Gauge1 = Named(new TGauge(26, Panel1), "Gauge1");
  Gauge1->setGeometry(8, 208, 153, 21);
  Gauge1->hide();
  SB2 = MakeSpeedButton(Panel1, "SB2", {64, 240, 41, 22}, "中止");
  SB2->hide();
  CB_Kakucho = MakeCheckBox(Panel1, "CB_Kakucho", {8, 320, 137, 17}, "拡張モード");
  CB_Kakucho->hide();
  Button2 = Named(new TButton(Text("不正文字チェック"), Panel1), "Button2");
  Button2->setGeometry(8, 392, 113, 25);
  Button2->hide();
}

void TForm1::BuildDebugPanel() {
  Panel_Debug->SetBorder(true);
  Panel_Debug->SetBevel(Bevel::kRaised);
  Panel3 = Named(new TPanel(Panel_Debug), "Panel3");
  Panel3->SetBevel(Bevel::kRaised);
  Label4 = MakeHeaderLabel(Panel3, "Label4", 152, 4, "デバッグウィンドウ");
  SpeedButton1 = MakeSpeedButton(Panel3, "SpeedButton1", {392, 2, 49, 18}, "閉じる");
  LB_Tango = Named(new TListBox(kListItemHeight, Panel_Debug), "LB_Tango");
  LB_Tango->setFont(PixelFont(kGothicName, 12));
  Memo1 = Named(new TLineView(Panel_Debug), "Memo1");
  Panel_Debug->AddAligned(Panel3, Align::kTop, 24);
  Panel_Debug->AddAligned(LB_Tango, Align::kLeft, 160);
  Panel_Debug->AddAligned(Memo1, Align::kLeft, 152);
}

void TForm1::BuildMainMenu() {
  MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
  setMenuBar(MainMenu1);

  QMenu* file = AddMenu(MainMenu1, "File1", "ファイル(&F)");
  File1 = file->menuAction();
  N5 = AddItem(file, "単語リストを開く(&O)", "N5");
  Save1 = AddItem(file, "単語リストを上書き保存(&S)", "Save1");
  SaveAs1 = AddItem(file, "単語リストを名前をつけて保存(&A)", "SaveAs1");
  AddSeparator(file);
  N1 = AddItem(file, "コトツナの終了(X)", "N1");

  QMenu* results = AddMenu(MainMenu1, "R1", "検索結果(&R)");
  R1 = results->menuAction();
  N39 = AddItem(results, "結果の表示(&V)", "N39");
  N39->setEnabled(false);
  N3 = AddItem(results, "結果の保存(&S)", "N3");
  N3->setEnabled(false);

  QMenu* help = AddMenu(MainMenu1, "Help1", "ヘルプ(&H)");
  Help1 = help->menuAction();
  BuildHelpMenu(help);
}

// The help is the menu itself: each line of text is an item of its own, and ConnectEvents gives
// these lines no handler. HomePage1 is the one item of this menu that is connected. A new line
// goes into the list of its topic, at its place in reading order.
void TForm1::BuildHelpMenu(QMenu* help) {
  QMenu* usage = AddSubmenu(help, "簡単な使い方");
  QMenu* topic = AddSubmenu(usage, "【単語登録】");
  for (const char* line : {"・単語登録のボックスに文字を打って、ENTERキーまたは", "　「追加」ボタンで、単語リストに登録されます",
                           "・単語リスト内で、単語を一つクリックして選択し、",
                           "　右クリックすると、選択中の単語の編集や削除ができます",
                           "・「クリア」ボタンで、単語リストが全て消えます",
                           "・単語リストは、テキストファイルでの読み書きができます"}) {
    AddItem(topic, line);
  }
  topic = AddSubmenu(usage, "【検索実行】");
  for (const char* line : {"・「検索実行」ボタンを押して、あとは待つだけです", "・「濁音/拗音を無視する」にチェックを入れておくと、",
                           "　単語の最初と最後の濁点や小さい文字を変換して検索します", "　例： ざんしょ → さんしよ"}) {
    AddItem(topic, line);
  }
  topic = AddSubmenu(usage, "【結果表示】");
  for (const char* line : {"・結果ウィンドウに、検索結果が表示されます", "・検索結果はテキストファイルで保存ができます"}) {
    AddItem(topic, line);
  }
  AddSeparator(help);

  QMenu* purpose = AddSubmenu(help, "このソフトの目的");
  for (const char* line : {"たくさんの単語の中から、うまく並べると", "長いしりとりになる単語の組み合わせを",
                           "自動的に検索してくれるソフトです。"}) {
    AddItem(purpose, line);
  }

  QMenu* limits = AddSubmenu(help, "仕様");
  for (const char* line : {"【制限事項】", "　・しりとりでつなげられる単語 24個まで", "【単語リストの制限事項】",
                           "　・単語リストに追加できる単語数 9999個まで", "　・使える文字は「ひらがな」のみです",
                           "　・「ー」や「～」は、頭と最後には使えません",
                           "　　適宜「あ」～「お」等に置き換えて下さい（途中はOK）", "【注意事項】",
                           "　・結果として表示されるのは、最長になった組み合わせだけです",
                           "　・単語が多い場合、検索に時間がかかります", "　・検索中はCPU使用率が上がります",
                           "　・単語リストの読み込み機能は、自作データは動作保証外です",
                           "　・結果が1000パターンを超えると、検索後の表示はされません",
                           "　　表示をしたいときは「結果表示」を押して下さい", "　　（表示にとても時間がかかります）"}) {
    AddItem(limits, line);
  }
  AddSeparator(help);

  QMenu* about = AddSubmenu(help, "バージョン情報", "About1");
  About1 = about->menuAction();
  QMenu* newer = AddSubmenu(about, "1.1　2026/12/17");
  for (const char* line : {"【機能追加】", "　・単語編集/削除機能", "　・検索にかかった時間を表示", "【修正】",
                           "　・検索処理を高速化", "　・結果が多い場合に、すぐには表示しない仕様に変更",
                           "　・つながる単語を20→24個に増量"}) {
    AddItem(newer, line);
  }
  QMenu* older = AddSubmenu(about, "1.0　2026/11/03");
  AddItem(older, "とりあえず作成");
  AddItem(about, "コトツナ");
  HomePage1 = AddItem(about, kHomePageCaption, "HomePage1");
}

void TForm1::BuildPopupMenu() {
  PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
  // By default Qt hides separators that stand first, last or next to each other. With this off,
  // N38 stays visible even when an item beside it is hidden.
  PopupMenu1->setSeparatorsCollapsible(false);
  Edit1 = AddItem(PopupMenu1, "削除して再登録", "Edit1");
  Edit1->setShortcut(QKeySequence(Qt::Key_F2));
  N38 = AddSeparator(PopupMenu1, "N38");
  Delete2 = AddItem(PopupMenu1, "削除", "Delete2");
  Delete2->setShortcut(QKeySequence(Qt::Key_Delete));
  // The shortcuts act only while the word list has the focus.
  for (QAction* action : {Edit1, Delete2}) {
    // Qt looks for a widget shortcut among the actions of the focused widget, so each action is
    // also added to LB_List; being in the popup menu is not enough.
    action->setShortcutContext(Qt::WidgetShortcut);
    LB_List->addAction(action);
  }
  LB_List->SetPopupMenu(PopupMenu1);
}

// Each pair starts where the last one ended, so seven widgets give six calls. Qt needs the pairs
// in this order to form one chain. Tab passes over LB_Tango and Memo1 while their panel is hidden.
void TForm1::SetTabOrder() {
  QWidget* order[] = {E_Input, CheckBox1, Button1, LB_List, Memo_Result, LB_Tango, Memo1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TForm1::ConnectEvents() {
  // Every handler runs guarded: whatever escapes it ends in the error box.
  const auto on = [this](void (TForm1::*handler)()) {
    // The returned lambda takes no arguments, so the checked flag that clicked and triggered send
    // is dropped. It copies the member pointer, because it lives on after this method returns.
    return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
  };
  connect(Button1, &QPushButton::clicked, this, on(&TForm1::Button1Click));
  connect(Button2, &QPushButton::clicked, this, on(&TForm1::Button2Click));
  connect(Edit1, &QAction::triggered, this, on(&TForm1::Edit1Click));
  connect(Delete2, &QAction::triggered, this, on(&TForm1::Delete2Click));
  connect(SB1, &QPushButton::clicked, this, on(&TForm1::SB1Click));
  connect(SB2, &QPushButton::clicked, this, on(&TForm1::SB2Click));
  connect(SpeedButton2, &QPushButton::clicked, this, on(&TForm1::SpeedButton2Click));
  connect(N5, &QAction::triggered, this, on(&TForm1::N5Click));
  connect(Save1, &QAction::triggered, this, on(&TForm1::Save1Click));
  connect(SaveAs1, &QAction::triggered, this, on(&TForm1::SaveAs1Click));
  connect(N1, &QAction::triggered, this, on(&TForm1::N1Click));
  connect(HomePage1, &QAction::triggered, this, on(&TForm1::HomePage1Click));
  connect(SpeedButton3, &QPushButton::clicked, this, on(&TForm1::SpeedButton3Click));
  connect(SpeedButton4, &QPushButton::clicked, this, on(&TForm1::SpeedButton4Click));
  connect(N39, &QAction::triggered, this, on(&TForm1::N39Click));
  connect(N3, &QAction::triggered, this, on(&TForm1::N3Click));
  connect(Label1, &TLabel::Clicked, this, on(&TForm1::Label1Click));
  connect(Label2, &TLabel::Clicked, this, on(&TForm1::Label2Click));
  connect(Label3, &TLabel::Clicked, this, on(&TForm1::Label3Click));
  connect(Label4, &TLabel::Clicked, this, on(&TForm1::Label3Click));
  connect(SpeedButton1, &QPushButton::clicked, this, on(&TForm1::SpeedButton1Click));
}

// Qt does not support exceptions that pass from a slot into its event loop, so whatever the
// handler throws is caught here and shown. Work the handler did before the throw is not undone.
void TForm1::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowHandlerFailure(std::current_exception());
  }
}

void TForm1::ShowHandlerFailure(const std::exception_ptr& failure) {
  QString reason;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    reason = QStringLiteral("メモリが足りなくなったため、");
  } catch (...) {
    reason = QStringLiteral("思いがけないエラーが起きたため、");
  }
  dialogs().ShowError(this, reason + QStringLiteral("操作を最後まで行えませんでした。単語リストはそのまま残っています。"));
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Showing the window again after a hide sends another show event, but FormShow runs for the
  // first one only. The flag is set before the call, so neither a failing FormShow nor a show
  // event sent during it starts it again.
  if (shown_) return;
  shown_ = true;
  RunHandler([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (searching_ || file_work_) {
    // The run or the read owns the stack below this event; it must return
    // first. A stop makes a run do so; the close is asked again afterwards.
    if (searching_) StopRequested = true;
    close_pending_ = true;
    event->ignore();
    return;
  }
  // Starts as false, so a FormCloseQuery that throws before it answers leaves the window open:
  // RunHandler shows the error and the close is refused.
  bool can_close = false;
  RunHandler([this, &can_close] { FormCloseQuery(can_close); });
  if (!can_close) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

// With Button1 disabled or hidden, the key goes on to QMainWindow like any other. isHidden asks
// about the button itself, so it stays false when only a parent is not shown.
void TForm1::keyPressEvent(QKeyEvent* event) {
  // Qt has no default button outside dialogs: Enter that no control used
  // (the input box, the option, the lists) runs the add command.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Button1->isEnabled() &&
      !Button1->isHidden()) {
    RunHandler([this] { Button1Click(); });
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace kototsuna
