// Conditions on the chain from the window: the word list's marks, the
// 条件… dialog, F6 under them and F5 refusing them.
#include <QAction>
#include <QStatusBar>

#include "ui/condition_texts.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// りす→すずめ→めだか→かめ is its one longest chain.
const char* const kWorkedExample = "りす\r\nすずめ\r\nめだか\r\nかめ\r\n";

class ConditionsTest : public WindowTest {
 protected:
  void ShowWithList(const char* list = kWorkedExample) {
    WriteBytes(PathIn("list.txt"), Sjis(list));
    Show();
  }

  QListView* List() const { return FindWidget<QListView>(*window_, "LB_List"); }

  void SearchUnderFirstWordAndLastKana(const char* search);

  void Select(int row) { List()->setCurrentIndex(List()->model()->index(row, 0)); }

  // Selects `row` and gives it a mark from the context menu (`action` by
  // objectName).
  void MarkRow(int row, const char* action) {
    Select(row);
    FindWidget<QAction>(*window_, action)->trigger();
  }

  // What every row of the list shows.
  QStringList Shown() const {
    QStringList rows;
    for (int row = 0; row < List()->model()->rowCount(); ++row) {
      rows << List()->model()->index(row, 0).data(Qt::DisplayRole).toString();
    }
    return rows;
  }

  QString StatusBar() const { return FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage(); }
  QString Results() const { return FindWidget<LineView>(*window_, "Memo_Result")->text(); }

  void PressF6() {
    QTest::keyClick(window_.get(), Qt::Key_F6);
    AwaitRun();
  }
};

struct MarkStep {
  int row;
  const char* action;
};

struct MarkCase {
  const char* name;
  std::vector<MarkStep> steps;
  QStringList shown;
  const char* status;
};

class ContextMenuMarkTest : public ConditionsTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(ContextMenuMarkTest, MarksShowBesideTheWordsAndInTheStatusBar) {
  ShowWithList();
  for (const MarkStep& step : GetParam().steps) MarkRow(step.row, step.action);
  EXPECT_EQ(Shown(), GetParam().shown);
  EXPECT_EQ(StatusBar(), QString::fromUtf8(GetParam().status));
  // The list holds the words alone, and marks are no change to save.
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ", "めだか", "かめ"}));
  EXPECT_FALSE(window_->document().modified());
}

INSTANTIATE_TEST_SUITE_P(
    Menu, ContextMenuMarkTest,
    ::testing::Values(
        MarkCase{"First", {{1, "MarkFirst1"}}, {"りす", "すずめ　［最初］", "めだか", "かめ"}, "条件: 最初 すずめ"},
        MarkCase{"OneFirstWordAtMost",
                 {{1, "MarkFirst1"}, {2, "MarkFirst1"}},
                 {"りす", "すずめ", "めだか　［最初］", "かめ"},
                 "条件: 最初 めだか"},
        MarkCase{"OneLastWordAtMost",
                 {{0, "MarkLast1"}, {3, "MarkLast1"}},
                 {"りす", "すずめ", "めだか", "かめ　［最後］"},
                 "条件: 最後 かめ"},
        MarkCase{
            "EveryKind",
            {{0, "MarkFirst1"}, {0, "MarkRequired1"}, {3, "MarkLast1"}, {2, "MarkExcluded1"}, {1, "MarkRequired1"}},
            {"りす　［最初・必ず使う］", "すずめ　［必ず使う］", "めだか　［使わない］", "かめ　［最後］"},
            "条件: 最初 りす、最後 かめ、使わない 1語、必ず使う 2語"},
        MarkCase{"ClearTakesTheWordsMarksOnly",
                 {{0, "MarkFirst1"}, {0, "MarkRequired1"}, {3, "MarkLast1"}, {0, "ClearMarks1"}},
                 {"りす", "すずめ", "めだか", "かめ　［最後］"},
                 "条件: 最後 かめ"},
        MarkCase{"ClearingTheLastMarkEmptiesTheLine",
                 {{2, "MarkExcluded1"}, {2, "ClearMarks1"}},
                 {"りす", "すずめ", "めだか", "かめ"},
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConditionsTest, MarksWithoutASelectionDoNothing) {
  ShowWithList();
  List()->clearSelection();
  List()->setCurrentIndex({});
  for (const char* action : {"MarkFirst1", "MarkLast1", "MarkExcluded1", "MarkRequired1", "ClearMarks1"}) {
    FindWidget<QAction>(*window_, action)->trigger();
  }
  EXPECT_TRUE(window_->document().Conditions().empty());
}

TEST_F(ConditionsTest, SavingWritesTheWordsWithoutTheirMarks) {
  ShowWithList();
  MarkRow(1, "MarkFirst1");
  MarkRow(2, "MarkExcluded1");
  dialogs_.ExpectSave(QString::fromStdString(PathIn("saved.txt")), QString::fromUtf8(kShiftJisListFilter));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("saved.txt")), Sjis(kWorkedExample));
  // The marks stay with the list that was saved.
  EXPECT_EQ(Shown()[1], "すずめ　［最初］");
}

TEST_F(ConditionsTest, EditingAWordKeepsItsMark) {
  ShowWithList();
  MarkRow(1, "MarkRequired1");
  Select(1);
  FindWidget<QAction>(*window_, "Edit1")->trigger();
  EXPECT_EQ(Shown(), QStringList({"りす", "めだか", "かめ"}));
  FindWidget<QLineEdit>(*window_, "E_Input")->clear();
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "すずむし");
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
  EXPECT_EQ(Shown(), QStringList({"りす", "めだか", "かめ", "すずむし　［必ず使う］"}));
}

TEST_F(ConditionsTest, DeletingAWordDropsItsMarkAndKeepsTheOthers) {
  ShowWithList();
  MarkRow(1, "MarkExcluded1");
  MarkRow(3, "MarkLast1");
  Select(1);
  FindWidget<QAction>(*window_, "Delete2")->trigger();
  EXPECT_EQ(Shown(), QStringList({"りす", "めだか", "かめ　［最後］"}));
  EXPECT_EQ(StatusBar(), "条件: 最後 かめ");
}

struct DropCase {
  const char* name;
  bool by_open;  // else ｸﾘｱ
};

class DropConditionsTest : public ConditionsTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropConditionsTest, ANewListDropsTheConditionsAndSaysSo) {
  ShowWithList();
  WriteBytes(PathIn("other.txt"), Sjis("りす\r\nすずめ\r\n"));
  MarkRow(0, "MarkFirst1");
  dialogs_.ExpectConditions(ConditionsAnswer{QStringLiteral("り"), QString(), false});
  FindWidget<QAction>(*window_, "Conditions1")->trigger();
  ASSERT_TRUE(window_->document().has_conditions());
  if (GetParam().by_open) {
    dialogs_.ExpectOpen(QString::fromStdString(PathIn("other.txt")));
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
    EXPECT_EQ(Shown(), QStringList({"りす", "すずめ"}));
  } else {
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton2"), Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringList());
  }
  EXPECT_FALSE(window_->document().has_conditions());
  EXPECT_TRUE(StatusBar().startsWith(QString::fromUtf8(kConditionsDroppedText))) << StatusBar().toStdString();
  // Without conditions a new list says nothing of them.
  dialogs_.ExpectOpen(QString::fromStdString(PathIn("other.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  EXPECT_FALSE(StatusBar().contains(QString::fromUtf8(kConditionsDroppedText))) << StatusBar().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lists, DropConditionsTest, ::testing::Values(DropCase{"Open", true}, DropCase{"Clear", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConditionsTest, TheDialogSetsTheKanaAndListsTheConditions) {
  ShowWithList();
  MarkRow(1, "MarkFirst1");
  MarkRow(2, "MarkExcluded1");
  dialogs_.ExpectConditions(ConditionsAnswer{QString(), QStringLiteral("か"), false});
  FindWidget<QAction>(*window_, "Conditions1")->trigger();
  ASSERT_EQ(dialogs_.conditions_dialogs.size(), 1u);
  const ConditionsDialogSettings& shown = dialogs_.conditions_dialogs[0];
  EXPECT_EQ(shown.conditions_text, "最初: すずめ\n使わない: めだか");
  EXPECT_TRUE(shown.last_kana.isEmpty());
  // The dialog's check takes one kana and no condition, and nothing else.
  EXPECT_TRUE(shown.kana_refusal(QStringLiteral("か")).isEmpty());
  EXPECT_TRUE(shown.kana_refusal(QString()).isEmpty());
  EXPECT_FALSE(shown.kana_refusal(QStringLiteral("a")).isEmpty());
  EXPECT_FALSE(shown.kana_refusal(QStringLiteral("かか")).isEmpty());
  EXPECT_EQ(window_->document().last_kana(), Sjis("か"));
  EXPECT_EQ(StatusBar(), "条件: 最初 すずめ、最後の字 か、使わない 1語");

  // Opened again it shows the kana in force; a kana it could not take is
  // refused, the conditions as they were.
  dialogs_.ExpectConditions(ConditionsAnswer{QStringLiteral("ab"), QStringLiteral("か"), false});
  FindWidget<QAction>(*window_, "Conditions1")->trigger();
  EXPECT_EQ(dialogs_.conditions_dialogs[1].last_kana, "か");
  EXPECT_EQ(StatusBar(), "「ab」は一字のかなではありません");
  EXPECT_EQ(window_->document().first_kana(), std::nullopt);

  // Cancelled, it changes nothing; 条件をすべて外す clears every one.
  dialogs_.ExpectConditions(std::nullopt);
  FindWidget<QAction>(*window_, "Conditions1")->trigger();
  EXPECT_EQ(window_->document().last_kana(), Sjis("か"));
  dialogs_.ExpectConditions(ConditionsAnswer{{}, {}, true});
  FindWidget<QAction>(*window_, "Conditions1")->trigger();
  EXPECT_TRUE(window_->document().Conditions().empty());
  EXPECT_EQ(Shown(), QStringList({"りす", "すずめ", "めだか", "かめ"}));
}

// Marks すずめ first and sets the last kana か, then runs `search` (an
// action's objectName): the conditions line shows as it starts, and the
// one chain that meets them is the result.
void ConditionsTest::SearchUnderFirstWordAndLastKana(const char* search) {
  ShowWithList();
  MarkRow(1, "MarkFirst1");
  dialogs_.ExpectConditions(ConditionsAnswer{QString(), QStringLiteral("か"), false});
  FindWidget<QAction>(*window_, "Conditions1")->trigger();
  // The trigger starts the run and returns; its end waits for the event loop.
  FindWidget<QAction>(*window_, search)->trigger();
  ASSERT_TRUE(window_->searching());
  EXPECT_EQ(StatusBar(), "条件: 最初 すずめ、最後の字 か");
  AwaitRun();
  EXPECT_EQ(Results(), "すずめ→めだか");
}

TEST_F(ConditionsTest, F6SearchesUnderAFirstWordAndALastKana) {
  SearchUnderFirstWordAndLastKana("UnboundedSearch");
  EXPECT_TRUE(Outcome().startsWith("最長2連続のしりとりが見つかりました（最長を確認済み、全1通り）"))
      << Outcome().toStdString();
  EXPECT_EQ(StatusBar(), "条件: 最初 すずめ、最後の字 か");
}

struct UnmetCase {
  const char* name;
  std::vector<MarkStep> steps;
  const char* last_kana;  // from the dialog, UTF-8; empty for none
};

class UnmetConditionsTest : public ConditionsTest, public ::testing::WithParamInterface<UnmetCase> {};

TEST_P(UnmetConditionsTest, EndWithAClearMessage) {
  ShowWithList();
  for (const MarkStep& step : GetParam().steps) MarkRow(step.row, step.action);
  if (*GetParam().last_kana != '\0') {
    dialogs_.ExpectConditions(ConditionsAnswer{QString(), QString::fromUtf8(GetParam().last_kana), false});
    FindWidget<QAction>(*window_, "Conditions1")->trigger();
  }
  PressF6();
  EXPECT_TRUE(Outcome().startsWith("条件を満たすしりとりは見つかりませんでした")) << Outcome().toStdString();
  EXPECT_TRUE(Results().isEmpty());
  EXPECT_TRUE(window_->results().lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, UnmetConditionsTest,
    ::testing::Values(UnmetCase{"OneWordAtBothEnds", {{1, "MarkFirst1"}, {1, "MarkLast1"}}, ""},
                      UnmetCase{"NoWordEndsInTheKana", {}, "ぬ"},
                      UnmetCase{"ARequiredWordBeyondTheLastOne", {{1, "MarkLast1"}, {3, "MarkRequired1"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// F5 searches under the conditions as F6 does: the conditions line before
// and after, the chains that meet them, or the message that none does.
TEST_F(ConditionsTest, F5SearchesUnderTheConditions) {
  SearchUnderFirstWordAndLastKana("SearchRun1");
  EXPECT_TRUE(Outcome().startsWith("最長2連続の組合せが1パターン見つかりました")) << Outcome().toStdString();
  EXPECT_TRUE(StatusBar().startsWith("条件: 最初 すずめ、最後の字 か")) << StatusBar().toStdString();

  MarkRow(3, "MarkRequired1");
  QTest::keyClick(window_.get(), Qt::Key_F5);
  AwaitRun();
  EXPECT_TRUE(Outcome().startsWith("条件を満たすしりとりは見つかりませんでした")) << Outcome().toStdString();
  EXPECT_TRUE(Results().isEmpty());
  EXPECT_TRUE(window_->results().lines().empty());
}

TEST_F(ConditionsTest, TheConditionsDialogIsLockedDuringARun) {
  ShowWithList();
  QAction* conditions = FindWidget<QAction>(*window_, "Conditions1");
  // The run's end reaches the window through its event loop, which the
  // trigger does not enter.
  FindWidget<QAction>(*window_, "UnboundedSearch")->trigger();
  ASSERT_TRUE(window_->searching());
  EXPECT_FALSE(conditions->isEnabled());
  AwaitRun();
  EXPECT_TRUE(conditions->isEnabled());
}

}  // namespace
}  // namespace kototsuna::testing
