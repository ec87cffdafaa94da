// The window's layout, fonts, captions, menus and initial states.
#include <QAction>
#include <QCheckBox>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "ui/widgets/bevel_panel.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/percent_gauge.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Measures controls in the coordinates of the central widget, so that expected rectangles can be
// added up across nested panels.
class LayoutTest : public WindowTest {
 protected:
  QWidget* Client() const { return window_->centralWidget(); }
  // geometry() would be relative to the direct parent. mapTo needs the central widget to be an
  // ancestor of `w`, which therefore holds for the status bar as well.
  QRect InClient(QWidget* w) const { return QRect(w->mapTo(Client(), QPoint(0, 0)), w->size()); }
};

// The rectangles tile the client area without gaps. Across: 169 + 168 + 503 = 840. Down: 33 for
// the top panel, 479 for the columns and 19 for the status bar make 531. A change to one size has
// to be balanced in its neighbours.
TEST_F(LayoutTest, ClientAreaAndColumnsAtTheDesignSize) {
  Show();
  EXPECT_EQ(Client()->size(), QSize(840, 531));
  EXPECT_EQ(Title(), "コトツナ");
  EXPECT_EQ(InClient(FindWidget<QWidget>(*window_, "Panel2")), QRect(0, 0, 840, 33));
  EXPECT_EQ(InClient(FindWidget<QStatusBar>(*window_, "StatusBar1")), QRect(0, 512, 840, 19));
  EXPECT_EQ(InClient(FindWidget<QListView>(*window_, "LB_List")), QRect(0, 33, 169, 479));
  EXPECT_EQ(InClient(FindWidget<QWidget>(*window_, "Panel1")), QRect(169, 33, 168, 479));
  EXPECT_EQ(InClient(FindWidget<LineView>(*window_, "Memo_Result")), QRect(337, 33, 503, 479));
  // isHidden reports the panel's own state, whereas isVisible would also depend on its parents.
  EXPECT_TRUE(FindWidget<BevelPanel>(*window_, "Panel_Debug")->isHidden());
}

// Extra width goes to the result memo alone: 503 + 200 = 703, while the list and the middle panel
// keep 169 and 168. Extra height goes to all three columns, 479 + 100 = 579, and the status bar
// moves down from 512 to 612.
TEST_F(LayoutTest, ResizingChangesOnlyTheResultMemo) {
  Show();
  const QSize grow(200, 100);
  // Growing the window by a difference, not to a fixed size, keeps whatever the window has around
  // its central widget out of the sums.
  window_->resize(window_->size() + grow);
  // Lets pending resize and layout events arrive before the geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(Client()->size(), QSize(1040, 631));
  EXPECT_EQ(InClient(FindWidget<QListView>(*window_, "LB_List")), QRect(0, 33, 169, 579));
  EXPECT_EQ(InClient(FindWidget<QWidget>(*window_, "Panel1")), QRect(169, 33, 168, 579));
  EXPECT_EQ(InClient(FindWidget<LineView>(*window_, "Memo_Result")), QRect(337, 33, 703, 579));
  EXPECT_EQ(InClient(FindWidget<QStatusBar>(*window_, "StatusBar1")), QRect(0, 612, 1040, 19));
  EXPECT_EQ(InClient(FindWidget<QWidget>(*window_, "Panel2")), QRect(0, 0, 1040, 33));
}

TEST_F(LayoutTest, DebugPanelNarrowsTheResultMemoWhileShown) {
  Show();
  // Shown directly, without the clicks on the header labels that open it for a user; only the
  // layout matters here.
  FindWidget<BevelPanel>(*window_, "Panel_Debug")->show();
  EXPECT_EQ(InClient(FindWidget<BevelPanel>(*window_, "Panel_Debug")), QRect(337, 33, 455, 479));
  // The panel takes its 455 pixels from the memo's left side: the memo now starts at 337 + 455 =
  // 792 and keeps 503 - 455 = 48.
  EXPECT_EQ(InClient(FindWidget<LineView>(*window_, "Memo_Result")), QRect(792, 33, 48, 479));
  // Inside its border and bevel: the title strip, then two columns.
  EXPECT_EQ(FindWidget<BevelPanel>(*window_, "Panel3")->geometry(), QRect(2, 2, 451, 24));
  // These rectangles are relative to the panel, not to the client area. With 2 pixels of edge on
  // each side, the strip is 455 - 4 = 451 wide. The columns start below it at 2 + 24 = 26 and end
  // at 26 + 451 = 477, which is 2 short of the panel's 479. The second column starts where the
  // first ends, at 2 + 160 = 162.
  EXPECT_EQ(FindWidget<QListView>(*window_, "LB_Tango")->geometry(), QRect(2, 26, 160, 451));
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->geometry(), QRect(162, 26, 152, 451));
  FindWidget<BevelPanel>(*window_, "Panel_Debug")->hide();
  // Hiding the panel must give the memo its full width back.
  EXPECT_EQ(InClient(FindWidget<LineView>(*window_, "Memo_Result")), QRect(337, 33, 503, 479));
}

// One control by object name, with its designed position and, where the design fixes it, its size.
struct PlaceCase {
  const char* name;
  QPoint place;
  QSize size;  // empty: the size follows the text
};

// Lets GoogleTest print the control's name in its messages; without it the parameter would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const PlaceCase& c) { return os << c.name; }

class ControlPlaceTest : public LayoutTest, public ::testing::WithParamInterface<PlaceCase> {};

// Positions are relative to each control's own parent, so equal numbers in the table can mean
// different places in the window. Label4 at (152, 4), for example, is measured inside the debug
// panel's title strip.
TEST_P(ControlPlaceTest, StandsWhereDesigned) {
  Show();
  QWidget* control = window_->findChild<QWidget*>(GetParam().name);
  // A renamed or removed control ends the test here instead of being dereferenced below.
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->pos(), GetParam().place);
  // A `{}` in the table makes a default QSize of -1 by -1, which counts as empty. For those
  // controls only the position is checked, as their size depends on the font and the text.
  if (!GetParam().size.isEmpty()) {
    EXPECT_EQ(control->size(), GetParam().size);
  }
}

// Object names double as test names, so each control can have just one row here.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlPlaceTest,
    ::testing::Values(PlaceCase{"Label1", {0, 12}, {}}, PlaceCase{"L_count", {80, 14}, {}},
                      PlaceCase{"SpeedButton2", {136, 10}, {31, 20}}, PlaceCase{"Label2", {176, 12}, {}},
                      PlaceCase{"Button1", {288, 10}, {41, 21}}, PlaceCase{"Label3", {336, 12}, {}},
                      PlaceCase{"SpeedButton3", {380, 7}, {57, 22}}, PlaceCase{"SpeedButton4", {440, 7}, {41, 22}},
                      PlaceCase{"L_Result", {488, 14}, {}}, PlaceCase{"E_Input", {8, 0}, {153, 20}},
                      PlaceCase{"L_Exist", {8, 24}, {}}, PlaceCase{"CheckBox1", {16, 104}, {137, 17}},
                      PlaceCase{"SB1", {8, 128}, {153, 57}}, PlaceCase{"L_Pro", {8, 192}, {}},
                      PlaceCase{"Gauge1", {8, 208}, {153, 21}}, PlaceCase{"SB2", {64, 240}, {41, 22}},
                      PlaceCase{"CB_Kakucho", {8, 320}, {137, 17}}, PlaceCase{"Button2", {8, 392}, {113, 25}},
                      PlaceCase{"Label4", {152, 4}, {}}, PlaceCase{"SpeedButton1", {392, 2}, {49, 18}}),
    [](const auto& info) { return std::string(info.param.name); });

// font().family() gives the name that was asked for, QFontInfo the font Qt really found. Both are
// checked: the designed names must stay in the widgets while the substitutions registered in the
// test's main lead to the IPA fonts, which must be available on the machine.
TEST_F(LayoutTest, FontsByDesignedNameResolveToTheIpaFonts) {
  Show();
  EXPECT_EQ(window_->font().family(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(window_->font().pixelSize(), 12);
  EXPECT_EQ(QFontInfo(FindWidget<LineView>(*window_, "Memo_Result")->font()).family(), "IPAPGothic");
  EXPECT_EQ(FindWidget<QLineEdit>(*window_, "E_Input")->font().family(), "ＭＳ ゴシック");
  EXPECT_EQ(QFontInfo(FindWidget<QLineEdit>(*window_, "E_Input")->font()).family(), "IPAGothic");
  EXPECT_EQ(QFontInfo(FindWidget<QListView>(*window_, "LB_List")->font()).family(), "IPAGothic");
  EXPECT_EQ(QFontInfo(FindWidget<ClickableLabel>(*window_, "L_Pro")->font()).family(), "IPAGothic");
  // The header labels differ from the window's base font of 12 pixels in both size and weight.
  for (QWidget* header : {static_cast<QWidget*>(FindWidget<ClickableLabel>(*window_, "Label1")),
                          static_cast<QWidget*>(FindWidget<ClickableLabel>(*window_, "Label4"))}) {
    EXPECT_EQ(header->font().pixelSize(), 15);
    EXPECT_TRUE(header->font().bold());
  }
  EXPECT_EQ(FindWidget<QPushButton>(*window_, "SB1")->font().pixelSize(), 24);
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB1")->font().bold());
  EXPECT_EQ(FindWidget<QPushButton>(*window_, "SB1")->palette().color(QPalette::ButtonText), QColor(Qt::red));
  // With no rows, index(0, 0) is invalid, and the rectangle of an invalid index has height 0.
  EXPECT_EQ(FindWidget<QListView>(*window_, "LB_List")
                ->visualRect(FindWidget<QListView>(*window_, "LB_List")->model()->index(0, 0))
                .height(),
            0);  // empty list
}

// The file is written before Show so that row 1, the second word, exists. A missing row would give
// height 0, as in the empty list above, and not 12.
TEST_F(LayoutTest, ListRowsAreTwelvePixelsHigh) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\n"));
  Show();
  EXPECT_EQ(FindWidget<QListView>(*window_, "LB_List")
                ->visualRect(FindWidget<QListView>(*window_, "LB_List")->model()->index(1, 0))
                .height(),
            12);
}

TEST_F(LayoutTest, InitialStates) {
  Show();
  // Hidden controls are asserted with isHidden, so the result does not depend on whether their
  // parents are on screen.
  EXPECT_TRUE(FindWidget<PercentGauge>(*window_, "Gauge1")->isHidden());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB2")->isHidden());
  EXPECT_TRUE(FindWidget<QCheckBox>(*window_, "CB_Kakucho")->isHidden());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "Button2")->isHidden());
  // Before the first search there is nothing to show or save, so both buttons and their menu items
  // N39 and N3 start disabled. The results menu that holds the items stays enabled itself.
  EXPECT_FALSE(FindWidget<QPushButton>(*window_, "SpeedButton3")->isEnabled());
  EXPECT_FALSE(FindWidget<QPushButton>(*window_, "SpeedButton4")->isEnabled());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "N39")->isEnabled());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "N3")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "R1")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "File1")->isEnabled());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB1")->isEnabled());
  EXPECT_FALSE(FindWidget<QCheckBox>(*window_, "CheckBox1")->isChecked());
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Pro")->text().isEmpty());
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")->text().isEmpty());
  EXPECT_EQ(FindWidget<QPushButton>(*window_, "SB1")->text(), "検索実行");
  EXPECT_EQ(FindWidget<QPushButton>(*window_, "SpeedButton2")->text(), "ｸﾘｱ");
  EXPECT_EQ(FindWidget<QCheckBox>(*window_, "CheckBox1")->text(), "濁音/拗音を無視する");
  // The gauge counts to 26, not 100; its text turns the value into a percentage.
  EXPECT_EQ(FindWidget<PercentGauge>(*window_, "Gauge1")->maximum(), 26);
  EXPECT_EQ(FindWidget<PercentGauge>(*window_, "Gauge1")->value(), 0);
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "Button1")->isDefault());
  for (QWidget* speed :
       {FindWidget<QPushButton>(*window_, "SB1"), FindWidget<QPushButton>(*window_, "SB2"),
        FindWidget<QPushButton>(*window_, "SpeedButton1"), FindWidget<QPushButton>(*window_, "SpeedButton2"),
        FindWidget<QPushButton>(*window_, "SpeedButton3"), FindWidget<QPushButton>(*window_, "SpeedButton4")}) {
    // With NoFocus a click does not take the focus from the input box, so the user can go on
    // typing.
    EXPECT_EQ(speed->focusPolicy(), Qt::NoFocus) << speed->objectName().toStdString();
  }
}

// Checks in action what the focus policy above promises: a click on the clear button leaves the
// caret in the input box.
TEST_F(LayoutTest, SpeedButtonLeavesTheFocusWhereItWas) {
  Show();
  FindWidget<QLineEdit>(*window_, "E_Input")->setFocus();
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB2"), Qt::LeftButton);  // hidden: not clickable
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton2"), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), FindWidget<QLineEdit>(*window_, "E_Input"));
}

// The percentage is value × 100 / 26 with the fraction dropped. 1 gives 3.8 and shows 3%, 2 gives
// 7.7 and shows 7%, 25 gives 96.2 and shows 96%; rounding to nearest would turn the first two into
// 4% and 8%. No window is needed, only the application object from the test's main.
TEST(GaugeText, IsTheRoundedDownPercentOfTwentySix) {
  PercentGauge gauge(26, nullptr);
  for (auto [value, text] : std::initializer_list<std::pair<int, const char*>>{
           {0, "0%"}, {1, "3%"}, {2, "7%"}, {10, "38%"}, {13, "50%"}, {25, "96%"}, {26, "100%"}}) {
    gauge.setValue(value);
    EXPECT_EQ(gauge.text(), text) << value;
  }
}

// The text of each item of `menu`, "-" for a separator, submenus indented.
void Outline(const QMenu* menu, const QString& indent, QStringList& out) {
  // Goes depth first: an item's caption comes first, then its submenu two spaces deeper. Lines are
  // appended, so `out` should start empty. Visibility is not looked at, so hidden items are listed
  // too.
  for (const QAction* action : menu->actions()) {
    out << indent + (action->isSeparator() ? QStringLiteral("-") : action->text());
    // menu() is null for a plain item, which ends the recursion.
    if (action->menu() != nullptr) Outline(action->menu(), indent + "  ", out);
  }
}

TEST_F(LayoutTest, MainMenuCaptionsAreExact) {
  Show();
  QStringList bar;
  // text() keeps the "&" that marks the access key, so a changed access key fails the test as
  // well.
  for (const QAction* action : FindWidget<QMenuBar>(*window_, "MainMenu1")->actions()) bar << action->text();
  EXPECT_EQ(bar, QStringList({"ファイル(&F)", "検索(&S)", "検索結果(&R)", "ヘルプ(&H)"}));

  QStringList file;
  // The recent-files entry yields only its own caption, with no indented lines under it. The
  // samples appear one level down, as children of their entry.
  Outline(FindWidget<QAction>(*window_, "File1")->menu(), "", file);
  // The samples are those of the source tree the test was built from.
  EXPECT_EQ(file, QStringList({"単語リストを開く(&O)", "最近使ったファイル(&R)", "サンプルを開く(&E)",
                               "  hiragana-100.txt", "  hiragana-1000.txt", "  katakana-300.txt",
                               "単語リストを上書き保存(&S)", "単語リストを名前をつけて保存(&A)", "-",
                               "コトツナの終了(X)"}));
  QStringList results;
  Outline(FindWidget<QAction>(*window_, "R1")->menu(), "", results);
  EXPECT_EQ(results, QStringList({"結果の表示(&V)", "結果の保存(&S)", "-", "最長しりとり（上限なし）(&U)",
                                  "連鎖数のグラフ(&G)"}));
}

TEST_F(LayoutTest, HelpMenuHoldsTheTextsInOrder) {
  Show();
  QStringList help;
  Outline(FindWidget<QAction>(*window_, "Help1")->menu(), "", help);
  const QStringList expected = {
      "簡単な使い方",
      "  【単語登録】",
      "    ・単語登録のボックスに文字を打って、ENTERキーまたは",
      "    　「追加」ボタンで、単語リストに登録されます",
      "    ・単語リスト内で、単語を一つクリックして選択し、",
      "    　右クリックすると、選択中の単語の編集や削除ができます",
      "    ・「クリア」ボタンで、単語リストが全て消えます",
      "    ・単語リストは、テキストファイルでの読み書きができます",
      "  【検索実行】",
      "    ・「検索実行」ボタンを押して、あとは待つだけです",
      "    ・「濁音/拗音を無視する」にチェックを入れておくと、",
      "    　単語の最初と最後の濁点や小さい文字を変換して検索します",
      "    　例： ざんしょ → さんしよ",
      "  【結果表示】",
      "    ・結果ウィンドウに、検索結果が表示されます",
      "    ・検索結果はテキストファイルで保存ができます",
      "-",
      "このソフトの目的",
      "  たくさんの単語の中から、うまく並べると",
      "  長いしりとりになる単語の組み合わせを",
      "  自動的に検索してくれるソフトです。",
      "仕様",
      "  【制限事項】",
      "  　・しりとりでつなげられる単語 24個まで",
      "  【単語リストの制限事項】",
      "  　・単語リストに追加できる単語数 9999個まで",
      "  　・使える文字は「ひらがな」のみです",
      "  　・「ー」や「～」は、頭と最後には使えません",
      "  　　適宜「あ」～「お」等に置き換えて下さい（途中はOK）",
      "  【注意事項】",
      "  　・結果として表示されるのは、最長になった組み合わせだけです",
      "  　・単語が多い場合、検索に時間がかかります",
      "  　・検索中はCPU使用率が上がります",
      "  　・単語リストの読み込み機能は、自作データは動作保証外です",
      "  　・結果が1000パターンを超えると、検索後の表示はされません",
      "  　　表示をしたいときは「結果表示」を押して下さい",
      "  　　（表示にとても時間がかかります）",
      "-",
      "バージョン情報",
  };
  // Stops early if the menu is too short, since everything after the fixed part is read as the
  // about submenu.
  ASSERT_GE(help.size(), expected.size());
  EXPECT_EQ(help.mid(0, expected.size()), expected);
  // The about submenu: two version entries (number, full-width space, date),
  // the product name and the home-page item last.
  const QStringList about = help.mid(expected.size());
  ASSERT_FALSE(about.isEmpty());
  // Number and date are not spelled out, so a new version entry does not break this check; only
  // the indent and the separating space are required.
  EXPECT_TRUE(about[0].startsWith("  ") && about[0].contains(QStringLiteral("　")));
  // Index 0 is the first version entry and 1 to 7 are its change notes.
  EXPECT_EQ(
      about.mid(1, 7),
      QStringList({"    【機能追加】", "    　・単語編集/削除機能", "    　・検索にかかった時間を表示", "    【修正】",
                   "    　・検索処理を高速化", "    　・結果が多い場合に、すぐには表示しない仕様に変更",
                   "    　・つながる単語を20→24個に増量"}));
  // Index 8 is the second version entry, so the rest starts at 9. Comparing the whole remainder
  // also proves that nothing follows the home-page item, whose caption is taken from the action
  // itself.
  EXPECT_EQ(about.mid(9), QStringList({"    とりあえず作成", "  コトツナ",
                                       "  " + FindWidget<QAction>(*window_, "HomePage1")->text()}));
}

TEST_F(LayoutTest, HelpItemsDoNothingAndTheHomePageItemHandsOverItsAddress) {
  Show();
  for (QAction* action : FindWidget<QAction>(*window_, "Help1")->menu()->findChildren<QAction*>()) {
    // Entries that only open a submenu are passed over, and the home-page item is kept for the
    // second half. The remaining texts are triggered to show that they hand over no address and
    // leave the title alone.
    if (action != FindWidget<QAction>(*window_, "HomePage1") && action->menu() == nullptr) action->trigger();
  }
  EXPECT_TRUE(dialogs_.addresses.empty());
  EXPECT_EQ(Title(), "コトツナ");
  FindWidget<QAction>(*window_, "HomePage1")->trigger();
  // The address arrives in the scripted dialogs, where the test can read it.
  ASSERT_EQ(dialogs_.addresses.size(), 1u);
  EXPECT_EQ(dialogs_.addresses[0], QUrl(QString::fromUtf8(kHomePageAddress)));
}

TEST_F(LayoutTest, ContextMenuOfTheList) {
  Show();
  QStringList popup;
  // This menu is not part of the menu bar, so it is looked up by its own name and not through an
  // action.
  Outline(FindWidget<QMenu>(*window_, "PopupMenu1"), "", popup);
  EXPECT_EQ(popup, QStringList({"削除して再登録", "-", "削除", "-", "この単語から始める", "この単語で終える",
                                "この単語を使わない", "この単語を必ず使う", "条件を外す"}));
  // The keys are not part of the captions compared above, so they need checks of their own.
  EXPECT_EQ(FindWidget<QAction>(*window_, "Edit1")->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(FindWidget<QAction>(*window_, "Delete2")->shortcut(), QKeySequence(Qt::Key_Delete));
}

}  // namespace
}  // namespace kototsuna::testing
