// Searching from the window: guards, the lock set during a run, stopping,
// failures, closing during a run, and what a run leaves in the panels.
#include <QAction>
#include <QMouseEvent>
#include <QTimer>

#include "ui/toolkit/t_gauge.h"
#include "ui/toolkit/t_line_view.h"
#include "ui/toolkit/t_panel.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

const char* const kWorkedExample = "りす\r\nすずめ\r\nめだか\r\nかめ\r\n";

class SearchTest : public WindowTest {
 protected:
  // Shows the window with `list` (UTF-8, converted) as list.txt; every
  // examined combination reaches the poll hook.
  void ShowWithList(const std::string& list_bytes, TForm1Setup setup = {}, std::uint32_t check_every = 1) {
    WriteBytes(PathIn("list.txt"), list_bytes);
    setup.poll_check_every = check_every;
    setup.poll_hook = [this] {
      ++polls_;
      if (on_poll_) on_poll_();
    };
    Show(std::move(setup));
  }

  void Search() { QTest::mouseClick(form_->SB1, Qt::LeftButton); }

  // The enabled state of every control of the lock set, as "name=0/1".
  QStringList LockSet() const {
    QStringList states;
    auto add = [&states](const char* name, bool on) { states << QStringLiteral("%1=%2").arg(name).arg(on); };
    add("LB_List", form_->LB_List->isEnabled());
    add("E_Input", form_->E_Input->isEnabled());
    add("Button1", form_->Button1->isEnabled());
    add("Memo_Result", form_->Memo_Result->isEnabled());
    add("SB1", form_->SB1->isEnabled());
    add("SB2.visible", !form_->SB2->isHidden());
    add("CheckBox1", form_->CheckBox1->isEnabled());
    add("File1", form_->File1->isEnabled());
    add("R1", form_->R1->isEnabled());
    add("N3", form_->N3->isEnabled());
    add("N39", form_->N39->isEnabled());
    add("CB_Kakucho", form_->CB_Kakucho->isEnabled());
    add("SpeedButton3", form_->SpeedButton3->isEnabled());
    add("SpeedButton4", form_->SpeedButton4->isEnabled());
    add("Gauge1.visible", !form_->Gauge1->isHidden());
    return states;
  }

  // After a run: everything unlocked, `results` deciding the results menu.
  static QStringList Unlocked(bool results) {
    return {"LB_List=1", "E_Input=1", "Button1=1", "Memo_Result=1", "SB1=1", "SB2.visible=0", "CheckBox1=1",
            "File1=1", QStringLiteral("R1=%1").arg(results), "N3=1", "N39=1", "CB_Kakucho=1", "SpeedButton3=1",
            "SpeedButton4=1", "Gauge1.visible=0"};
  }

  QString Outcome() const { return form_->L_Result->text(); }

  int polls_ = 0;
  std::function<void()> on_poll_;
};

TEST_F(SearchTest, WorkedExampleShowsItsChainEverywhere) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  EXPECT_TRUE(Outcome().startsWith("最長4連続の組合せが1パターン見つかりました （0:00:0")) << Outcome().toStdString();
  ASSERT_NE(ResultLines, nullptr);
  EXPECT_EQ(AllLines(*ResultLines), SjisLines({"りす→すずめ→めだか→かめ"}));
  EXPECT_EQ(form_->Memo_Result->Text(), "りす→すずめ→めだか→かめ");
  EXPECT_EQ(form_->Memo1->LineCount(), 1u);
  EXPECT_EQ(form_->Memo1->Line(0), "00010203");
  EXPECT_EQ(form_->LB_Tango->Items(), SjisLines({"0 りす りす", "1 すずめ すめ", "2 めだか めか", "3 かめ かめ"}));
  EXPECT_EQ(LockSet(), Unlocked(true));
  EXPECT_TRUE(form_->L_Pro->text().isEmpty());
  EXPECT_FALSE(StopRequested);
  EXPECT_GE(SearchEndTime, SearchStartTime);
  EXPECT_EQ(Title(), "コトツナ");  // a run changes no document state
  EXPECT_FALSE(ListModified);
}

TEST_F(SearchTest, FoldingOptionJoinsSmallAndVoicedEnds) {
  ShowWithList(Sjis("ざんしょ\r\nよる\r\n"));
  Search();
  EXPECT_EQ(Outcome(), "しりとりになる組み合わせが見つかりませんでした");
  form_->CheckBox1->setChecked(true);
  Search();
  EXPECT_EQ(AllLines(*ResultLines), SjisLines({"ざんしょ→よる"}));
}

TEST_F(SearchTest, TheLockSetHoldsDuringTheRun) {
  ShowWithList(Sjis(kWorkedExample));
  QStringList during;
  QString phase;
  QString outcome;
  on_poll_ = [&] {
    if (!during.isEmpty()) return;
    during = LockSet();
    phase = form_->L_Pro->text();
    outcome = Outcome();
  };
  Search();
  EXPECT_EQ(during, QStringList({"LB_List=0", "E_Input=0", "Button1=0", "Memo_Result=0", "SB1=0", "SB2.visible=1",
                                 "CheckBox1=0", "File1=0", "R1=0", "N3=0", "N39=0", "CB_Kakucho=0", "SpeedButton3=0",
                                 "SpeedButton4=0", "Gauge1.visible=1"}));
  EXPECT_EQ(phase, "PHASE2  4通り検索中");
  EXPECT_EQ(outcome, "検索中");
}

TEST_F(SearchTest, EveryStepIsPaintedAsItIsSet) {
  ShowWithList(Sjis(kWorkedExample));
  // What the gauge and the phase label showed whenever they were painted.
  struct PaintRecorder : QObject {
    TForm1* form;
    QStringList painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) {
        painted << QStringLiteral("%1 %2").arg(form->Gauge1->Progress()).arg(form->L_Pro->text());
      }
      return false;
    }
  } recorder;
  recorder.form = form_.get();
  form_->Gauge1->installEventFilter(&recorder);
  Search();
  form_->Gauge1->removeEventFilter(&recorder);
  EXPECT_TRUE(recorder.painted.contains("25 結果出力中")) << recorder.painted.join(", ").toStdString();
  EXPECT_TRUE(recorder.painted.contains("26 結果出力中")) << recorder.painted.join(", ").toStdString();
  EXPECT_TRUE(recorder.painted.contains("2 PHASE2  4通り検索中")) << recorder.painted.join(", ").toStdString();
}

TEST_F(SearchTest, ClicksOnLockedControlsAreDroppedNotReplayed) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  const int polls_of_one_run = polls_;
  polls_ = 0;
  // Clicks on the locked search button and input box arrive while the run
  // goes on; the events are queued, as a user's would be.
  on_poll_ = [this] {
    for (QWidget* target : std::initializer_list<QWidget*>{form_->SB1, form_->Button1}) {
      const QPoint at = target->rect().center();
      QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
  };
  Search();
  on_poll_ = nullptr;
  QApplication::processEvents();
  // One run, not one per click.
  EXPECT_EQ(polls_, polls_of_one_run);
  EXPECT_EQ(Status(), "文字を入力してENTER");
  EXPECT_EQ(LockSet(), Unlocked(true));
}

struct GuardCase {
  const char* name;
  int items;
  const char* message;  // nullptr: the run goes ahead
};

std::ostream& operator<<(std::ostream& os, const GuardCase& c) { return os << c.name; }

class GuardTest : public SearchTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTest, RefusesOnlyOutsideTwoTo9999Words) {
  std::string list;
  for (int i = 0; i < GetParam().items; ++i) list += Sjis("みかん\r\n");
  ShowWithList(list, {}, 256);
  // A previous run's results must survive a refused press.
  *ResultLines = ChainLinesOf({"まえ", "えき"});
  ShowInMemo(form_->Memo_Result, "前の表示");
  form_->SpeedButton3->setEnabled(true);
  form_->R1->setEnabled(true);
  Search();
  if (GetParam().message != nullptr) {
    EXPECT_EQ(Outcome(), GetParam().message);
    EXPECT_EQ(AllLines(*ResultLines), SjisLines({"まえ→えき"}));
    EXPECT_EQ(form_->Memo_Result->Text(), "前の表示");
    EXPECT_TRUE(form_->R1->isEnabled());
    EXPECT_FALSE(form_->N3->isEnabled());
    EXPECT_TRUE(form_->Gauge1->isHidden());
    EXPECT_EQ(form_->LB_Tango->Count(), 0);
  } else {
    EXPECT_EQ(Outcome(), "しりとりになる組み合わせが見つかりませんでした");
    EXPECT_TRUE(ResultLines->empty());
    EXPECT_EQ(form_->LB_Tango->Count(), GetParam().items);
    EXPECT_EQ(LockSet(), Unlocked(false));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GuardTest,
                         ::testing::Values(GuardCase{"Empty", 0, "しりとりができる充分な単語が登録されていません"},
                                           GuardCase{"OneWord", 1, "しりとりができる充分な単語が登録されていません"},
                                           GuardCase{"TwoWords", 2, nullptr}, GuardCase{"MaxWords", 9999, nullptr},
                                           GuardCase{"TooMany", 10000, "単語リストが9999件を超えています"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  const char* name;
  const char* phase_prefix;  // SB2 is clicked at the first poll of this phase
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

class StopTest : public SearchTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, StopEndsTheRunAndRestoresEveryControl) {
  ShowWithList(Sjis(kWorkedExample));
  int polls_after_click = -1;
  on_poll_ = [&] {
    if (polls_after_click >= 0) {
      ++polls_after_click;
    } else if (form_->L_Pro->text().startsWith(GetParam().phase_prefix)) {
      QTest::mouseClick(form_->SB2, Qt::LeftButton);
      polls_after_click = 0;
    }
  };
  Search();
  EXPECT_EQ(polls_after_click, 0);  // the flag was read right after the click
  EXPECT_EQ(Outcome(), "検索を中止しました");
  EXPECT_TRUE(ResultLines->empty());
  EXPECT_EQ(form_->Memo1->LineCount(), 0u);
  EXPECT_TRUE(form_->Memo_Result->Text().isEmpty());
  EXPECT_EQ(LockSet(), Unlocked(false));
  EXPECT_TRUE(form_->L_Pro->text().isEmpty());
  EXPECT_FALSE(StopRequested);
}

INSTANTIATE_TEST_SUITE_P(Phases, StopTest,
                         ::testing::Values(StopCase{"Phase2", "PHASE2 "}, StopCase{"Phase4", "PHASE4 "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, SecondRunStartsFromEmptyPanels) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  ASSERT_EQ(ResultLines->size(), 1u);
  form_->Panel_Debug->show();
  bool seen = false;
  on_poll_ = [&] {
    if (seen) return;
    seen = true;
    EXPECT_TRUE(ResultLines->empty());
    EXPECT_EQ(form_->Memo1->LineCount(), 0u);
    EXPECT_TRUE(form_->Memo_Result->Text().isEmpty());
    EXPECT_EQ(form_->LB_Tango->Count(), 4);  // filled again by PHASE1
    EXPECT_FALSE(StopRequested);
  };
  StopRequested = true;  // whatever the first left
  Search();
  EXPECT_TRUE(seen);
  EXPECT_EQ(AllLines(*ResultLines), SjisLines({"りす→すずめ→めだか→かめ"}));
}

TEST_F(SearchTest, NoPairLeavesTheResultsMenuDisabledButTheButtonsUsable) {
  ShowWithList(Sjis("みかん\r\nやかん\r\nれもん\r\n"));
  Search();
  EXPECT_EQ(Outcome(), "しりとりになる組み合わせが見つかりませんでした");
  EXPECT_EQ(LockSet(), Unlocked(false));
  ShowInMemo(form_->Memo_Result, "入力");
  form_->SpeedButton3->click();
  EXPECT_TRUE(form_->Memo_Result->Text().isEmpty());
  dialogs_.ExpectSave(QString::fromStdString(PathIn("none.txt")));
  form_->SpeedButton4->click();
  EXPECT_EQ(ReadBytes(PathIn("none.txt")), "");
}

TEST_F(SearchTest, FailureRestoresTheWindowAndSaysWhatHappened) {
  TForm1Setup setup;
  setup.memory_budget_bytes = 1;
  WriteBytes(PathIn("mine.txt"), Sjis(kWorkedExample));
  ShowWithList(Sjis(kWorkedExample), setup);
  dialogs_.ExpectOpen(QString::fromStdString(PathIn("mine.txt")));
  form_->N5->trigger();
  Add("かもめ");
  *ResultLines = ChainLinesOf({"まえ", "えき"});
  dialogs_.ExpectError();
  Search();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "組み合わせが多すぎて検索に使えるメモリの上限を超えたため、検索を中断しました。");
  EXPECT_EQ(LockSet(), Unlocked(false));
  EXPECT_TRUE(form_->L_Pro->text().isEmpty());
  EXPECT_NE(Outcome(), "検索中");
  EXPECT_TRUE(ResultLines->empty());
  EXPECT_FALSE(StopRequested);
  EXPECT_EQ(Items().size(), 5u);
  EXPECT_EQ(Title(), "コトツナ　- mine.txt *");
  EXPECT_TRUE(ListModified);
}

TEST_F(SearchTest, CloseDuringARunStopsItThenAsksAsUsual) {
  ShowWithList(Sjis(kWorkedExample));
  Add("かもめ");  // marked: closing asks
  bool refused = false;
  bool alive_in_run = false;
  on_poll_ = [&] {
    if (refused) {
      alive_in_run = alive_in_run || ResultLines != nullptr;
      return;
    }
    refused = !form_->close();
  };
  dialogs_.ExpectPrompt(SaveAnswer::kNo);
  Search();
  EXPECT_TRUE(refused);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(ResultLines, nullptr);
  EXPECT_EQ(dialogs_.prompts, 1);
  EXPECT_EQ(Outcome(), "検索を中止しました");
}

TEST_F(SearchTest, CloseDuringARunCancelledKeepsTheWindow) {
  ShowWithList(Sjis(kWorkedExample));
  Add("かもめ");
  on_poll_ = [&] { form_->close(); };
  dialogs_.ExpectPrompt(SaveAnswer::kCancel);
  Search();
  EXPECT_TRUE(form_->isVisible());
  EXPECT_NE(ResultLines, nullptr);
  EXPECT_EQ(LockSet(), Unlocked(false));
}

TEST_F(SearchTest, ClearDuringARunEmptiesTheListWhileTheRunGoesOnWithItsCopy) {
  ShowWithList(Sjis(kWorkedExample));
  on_poll_ = [&] {
    if (form_->LB_List->Count() > 0) QTest::mouseClick(form_->SpeedButton2, Qt::LeftButton);
  };
  Search();
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(AllLines(*ResultLines), SjisLines({"りす→すずめ→めだか→かめ"}));
  EXPECT_EQ(dialogs_.prompts, 0);
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(SearchTest, LongRunRepaintsAndAnswersAStopClickThroughTheEventLoop) {
  // Every two-unit word over five kana: the chains multiply for many phases,
  // far longer than the few milliseconds after which the run hands over.
  const char* const kana[] = {"か", "き", "く", "け", "こ"};
  std::string list;
  for (const char* first : kana) {
    for (const char* second : kana) list += Sjis((std::string(first) + second + "\r\n").c_str());
  }
  TForm1Setup setup;
  setup.memory_budget_bytes = std::size_t{512} << 20;  // ends the test, should the stop be missed
  ShowWithList(list, setup, 256);
  PaintCounter gauge_paints(form_->Gauge1);
  bool clicked_during_run = false;
  QTimer::singleShot(0, form_.get(), [&] {
    clicked_during_run = form_->Searching();
    QTest::mouseClick(form_->SB2, Qt::LeftButton);
  });
  Search();
  EXPECT_TRUE(clicked_during_run);
  EXPECT_EQ(Outcome(), "検索を中止しました");
  EXPECT_GT(gauge_paints.paints, 0);
  EXPECT_EQ(LockSet(), Unlocked(false));
}

TEST_F(SearchTest, TextTypedIntoTheKeyMemoCannotBecomeAKey) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  form_->Panel_Debug->show();
  form_->Memo1->setFocus();
  QTest::keyClicks(form_->Memo1, "0000");
  QTest::keyClick(form_->Memo1, Qt::Key_Return);
  Type(form_->Memo1, "0102");
  EXPECT_EQ(form_->Memo1->LineCount(), 1u);
  EXPECT_EQ(form_->Memo1->Line(0), "00010203");
  EXPECT_EQ(Status(), "文字を入力してENTER");  // Enter stayed in the memo
  Search();
  EXPECT_EQ(AllLines(*ResultLines), SjisLines({"りす→すずめ→めだか→かめ"}));
}

}  // namespace
}  // namespace kototsuna::testing
