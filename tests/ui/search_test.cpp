// Searching from the window: guards, the lock set during a run, stopping,
// failures, closing during a run, and what a run leaves in the panels.
#include <QAction>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

#include "engine/resident_memory.h"
#include "texts/forecast_texts.h"
#include "texts/search_texts.h"
#include "ui/widgets/bevel_panel.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/percent_gauge.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

const char* const kWorkedExample = "りす\r\nすずめ\r\nめだか\r\nかめ\r\n";

// Every two-unit word over five kana: 25 words whose chains of 24 number
// in the tens of billions.
std::string FiveKanaSquared() {
  const char* const kana[] = {"か", "き", "く", "け", "こ"};
  std::string list;
  for (const char* first : kana) {
    for (const char* second : kana) list += Sjis((std::string(first) + second + "\r\n").c_str());
  }
  return list;
}

class SearchTest : public WindowTest {
 protected:
  // Shows the window with `list` (UTF-8, converted) as list.txt; every
  // examined combination reaches the poll hook.
  void ShowWithList(const std::string& list_bytes, MainWindowSetup setup = {}, std::uint32_t check_every = 1) {
    WriteBytes(PathIn("list.txt"), list_bytes);
    setup.poll_check_every = check_every;
    setup.poll_hook = [this] {
      ++polls_;
      if (on_poll_) on_poll_();
    };
    Show(std::move(setup));
  }

  void Search() {
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
    AwaitRun();
  }

  // Every two-unit word over five kana under a budget of 256 MB: the
  // forecast is far beyond it and the search goes on anyway; growth holds
  // a few hundred megabytes, then fails at the budget, looking at the poll
  // every 65,536 combinations.
  void ShowGrowthIntoItsBudget() {
    MainWindowSetup setup;
    setup.memory_budget_bytes = std::size_t{256} << 20;
    ShowWithList(FiveKanaSquared(), setup, 1 << 16);
    dialogs_.ExpectQuestion(true);
    dialogs_.ExpectError();
  }

  // After a run: everything unlocked, the results menu open for F6's item
  // whatever came of it, `results` deciding its show and save items.
  static QStringList Unlocked(bool results) {
    return {"LB_List=1",
            "E_Input=1",
            "Button1=1",
            "Memo_Result=1",
            "SB1=1",
            "SB2.visible=0",
            "CheckBox1=1",
            "File1=1",
            "R1=1",
            QStringLiteral("N3=%1").arg(results),
            QStringLiteral("N39=%1").arg(results),
            "UnboundedSearch=1",
            "CB_Kakucho=1",
            "SpeedButton3=1",
            "SpeedButton4=1",
            "Gauge1.visible=0"};
  }

  // At the run's first look at the stop flag, the window is asked to
  // close; `then` runs right after, in the hook, told what close() said.
  void CloseAtFirstPoll(const std::function<void(bool closed)>& then = {}) {
    on_poll_ = [this, then, asked = false]() mutable {
      if (asked) return;
      asked = true;
      const bool closed = window_->close();
      if (then) then(closed);
    };
  }

  int polls_ = 0;
  std::function<void()> on_poll_;
};

TEST_F(SearchTest, WorkedExampleShowsItsChainEverywhere) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  EXPECT_TRUE(Outcome().startsWith("最長4連続の組合せが1パターン見つかりました （0:00:0")) << Outcome().toStdString();
  ASSERT_FALSE(window_->results().released());
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"りす→すずめ→めだか→かめ"}));
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "りす→すずめ→めだか→かめ");
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->lineCount(), 1u);
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->line(0), "00010203");
  EXPECT_EQ(static_cast<const ShiftJisListModel*>(FindWidget<QListView>(*window_, "LB_Tango")->model())->lines(),
            SjisLines({"0 りす りす", "1 すずめ すめ", "2 めだか めか", "3 かめ かめ"}));
  EXPECT_EQ(LockSet(), Unlocked(true));
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Pro")->text().isEmpty());
  EXPECT_FALSE(window_->stopRequested());
  EXPECT_GE(window_->searchEndTime(), window_->searchStartTime());
  EXPECT_EQ(Title(), "コトツナ");  // a run changes no document state
  EXPECT_FALSE(window_->document().modified());
}

TEST_F(SearchTest, FoldingOptionJoinsSmallAndVoicedEnds) {
  ShowWithList(Sjis("ざんしょ\r\nよる\r\n"));
  Search();
  EXPECT_EQ(Outcome(), "しりとりになる組み合わせが見つかりませんでした");
  FindWidget<QCheckBox>(*window_, "CheckBox1")->setChecked(true);
  Search();
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"ざんしょ→よる"}));
}

TEST_F(SearchTest, TheLockSetHoldsDuringTheRun) {
  ShowWithList(Sjis(kWorkedExample));
  QStringList during;
  QString phase;
  QString outcome;
  on_poll_ = [&] {
    if (!during.isEmpty()) return;
    during = LockSet();
    phase = FindWidget<ClickableLabel>(*window_, "L_Pro")->text();
    outcome = Outcome();
  };
  Search();
  EXPECT_EQ(during, QStringList({"LB_List=0", "E_Input=0", "Button1=0", "Memo_Result=0", "SB1=0", "SB2.visible=1",
                                 "CheckBox1=0", "File1=0", "R1=0", "N3=0", "N39=0", "UnboundedSearch=0", "CB_Kakucho=0",
                                 "SpeedButton3=0",
                                 "SpeedButton4=0", "Gauge1.visible=1"}));
  EXPECT_EQ(phase, "PHASE2  4通り検索中");
  EXPECT_EQ(outcome, "検索中");
}

TEST_F(SearchTest, EveryStepIsPaintedAsItIsSet) {
  ShowWithList(Sjis(kWorkedExample));
  // What the gauge and the phase label showed whenever they were painted.
  struct PaintRecorder : QObject {
    MainWindow* form;
    QStringList painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) {
        painted << QStringLiteral("%1 %2")
                       .arg(FindWidget<PercentGauge>(*form, "Gauge1")->value())
                       .arg(FindWidget<ClickableLabel>(*form, "L_Pro")->text());
      }
      return false;
    }
  } recorder;
  recorder.form = window_.get();
  FindWidget<PercentGauge>(*window_, "Gauge1")->installEventFilter(&recorder);
  Search();
  FindWidget<PercentGauge>(*window_, "Gauge1")->removeEventFilter(&recorder);
  EXPECT_TRUE(recorder.painted.contains("25 結果出力中")) << recorder.painted.join(", ").toStdString();
  EXPECT_TRUE(recorder.painted.contains("26 結果出力中")) << recorder.painted.join(", ").toStdString();
  EXPECT_TRUE(recorder.painted.contains("2 PHASE2  4通り検索中")) << recorder.painted.join(", ").toStdString();
}

// The memory figure the status bar shows, in bytes, as BytesText wrote it.
std::optional<double> ShownMemoryBytes(const QString& status) {
  static const QRegularExpression figure(QStringLiteral("メモリ ([0-9.]+) (B|KB|MB|GB)／"));
  const QRegularExpressionMatch match = figure.match(status);
  if (!match.hasMatch()) return std::nullopt;
  const QString unit = match.captured(2);
  const double scale = unit == "GB" ? 1 << 30 : unit == "MB" ? 1 << 20 : unit == "KB" ? 1 << 10 : 1;
  return match.captured(1).toDouble() * scale;
}

// Every two-unit word over four kana, and a second かか: 1,410,048 chains
// of 17 words, which the output stage walks to one by one.
std::string FourKanaSquaredAndATwin() {
  const char* const kana[] = {"か", "き", "く", "け"};
  std::string list = Sjis("かあか\r\n");
  for (const char* first : kana) {
    for (const char* second : kana) list += Sjis((std::string(first) + second + "\r\n").c_str());
  }
  return list;
}

TEST_F(SearchTest, TheOutputStageIsShownBeforeItsWalkAndItsGaugeMoves) {
  ShowWithList(FourKanaSquaredAndATwin(), {}, 8);
  // The percentage the gauge showed whenever the run asked the poll in its
  // output stage; everything the run posted before is shown by then.
  std::vector<int> output_percents;
  on_poll_ = [&] {
    if (FindWidget<ClickableLabel>(*window_, "L_Pro")->text() != "結果出力中") return;
    // The memory line counts what the walk holds too.
    window_->showGrowthProgress();
    const QString status = FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage();
    const std::optional<double> shown = ShownMemoryBytes(status);
    const std::optional<std::size_t> resident = ResidentBytes();
    if (shown && resident) {
      EXPECT_NEAR(*shown, *resident, 0.1 * static_cast<double>(*resident)) << status.toStdString();
    }
    QString percent = FindWidget<PercentGauge>(*window_, "Gauge1")->text();
    percent.chop(1);
    output_percents.push_back(percent.toInt());
  };
  Search();
  EXPECT_TRUE(Outcome().startsWith("最長17連続の組合せが1410048パターン見つかりました")) << Outcome().toStdString();
  ASSERT_GE(output_percents.size(), 10u) << "the walk asks the poll as it goes, with 結果出力中 on show";
  // From 25 of 26 steps (96%) on, never back, and well on by the last poll
  // (however the walk's two threads shared it: the last first words are
  // taken by then).
  EXPECT_EQ(output_percents.front(), 96);
  EXPECT_GE(output_percents.back(), 98);
  EXPECT_LE(output_percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(output_percents.begin(), output_percents.end()));
}

TEST_F(SearchTest, ClicksOnLockedControlsAreDroppedNotReplayed) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  const int polls_of_one_run = polls_;
  polls_ = 0;
  // Clicks on the locked search button and input box arrive while the run
  // goes on; the events are queued, as a user's would be.
  on_poll_ = [this] {
    for (QWidget* target : std::initializer_list<QWidget*>{FindWidget<QPushButton>(*window_, "SB1"),
                                                           FindWidget<QPushButton>(*window_, "Button1")}) {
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
  window_->results().Set(ChainLinesOf({"まえ", "えき"}));
  ShowInMemo(FindWidget<LineView>(*window_, "Memo_Result"), "前の表示");
  FindWidget<QPushButton>(*window_, "SpeedButton3")->setEnabled(true);
  FindWidget<QAction>(*window_, "R1")->setEnabled(true);
  Search();
  if (GetParam().message != nullptr) {
    EXPECT_EQ(Outcome(), GetParam().message);
    EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"まえ→えき"}));
    EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "前の表示");
    EXPECT_TRUE(FindWidget<QAction>(*window_, "R1")->isEnabled());
    EXPECT_FALSE(FindWidget<QAction>(*window_, "N3")->isEnabled());
    EXPECT_TRUE(FindWidget<PercentGauge>(*window_, "Gauge1")->isHidden());
    EXPECT_EQ(FindWidget<QListView>(*window_, "LB_Tango")->model()->rowCount(), 0);
  } else {
    EXPECT_EQ(Outcome(), "しりとりになる組み合わせが見つかりませんでした");
    EXPECT_TRUE(window_->results().lines().empty());
    EXPECT_EQ(FindWidget<QListView>(*window_, "LB_Tango")->model()->rowCount(), GetParam().items);
    EXPECT_EQ(LockSet(), Unlocked(false));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GuardTest,
                         ::testing::Values(GuardCase{"Empty", 0, "しりとりができる充分な単語が登録されていません"},
                                           GuardCase{"OneWord", 1, "しりとりができる充分な単語が登録されていません"},
                                           GuardCase{"TwoWords", 2, nullptr}, GuardCase{"MaxWords", 9999, nullptr},
                                           GuardCase{"TooMany", 10000,
                                                     "単語リストが9999件を超えています。最長のしりとりは"
                                                     "「最長しりとり（上限なし）」（F6）で調べられます"}),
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
    } else if (FindWidget<ClickableLabel>(*window_, "L_Pro")->text().startsWith(GetParam().phase_prefix)) {
      QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB2"), Qt::LeftButton);
      polls_after_click = 0;
    }
  };
  Search();
  EXPECT_EQ(polls_after_click, 0);  // the flag was read right after the click
  EXPECT_EQ(Outcome(), "検索を中止しました");
  EXPECT_TRUE(window_->results().lines().empty());
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->lineCount(), 0u);
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->text().isEmpty());
  EXPECT_EQ(LockSet(), Unlocked(false));
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Pro")->text().isEmpty());
  EXPECT_FALSE(window_->stopRequested());
}

INSTANTIATE_TEST_SUITE_P(Phases, StopTest,
                         ::testing::Values(StopCase{"Phase2", "PHASE2 "}, StopCase{"Phase4", "PHASE4 "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, SecondRunStartsFromEmptyPanels) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  ASSERT_EQ(window_->results().lines().size(), 1u);
  FindWidget<BevelPanel>(*window_, "Panel_Debug")->show();
  bool seen = false;
  on_poll_ = [&] {
    if (seen) return;
    seen = true;
    EXPECT_TRUE(window_->results().lines().empty());
    EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->lineCount(), 0u);
    EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->text().isEmpty());
    EXPECT_EQ(FindWidget<QListView>(*window_, "LB_Tango")->model()->rowCount(), 4);  // filled again by PHASE1
    EXPECT_FALSE(window_->stopRequested());
  };
  window_->stopSearch();  // whatever the first left
  Search();
  EXPECT_TRUE(seen);
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"りす→すずめ→めだか→かめ"}));
}

TEST_F(SearchTest, NoPairLeavesTheResultsMenuDisabledButTheButtonsUsable) {
  ShowWithList(Sjis("みかん\r\nやかん\r\nれもん\r\n"));
  Search();
  EXPECT_EQ(Outcome(), "しりとりになる組み合わせが見つかりませんでした");
  EXPECT_EQ(LockSet(), Unlocked(false));
  ShowInMemo(FindWidget<LineView>(*window_, "Memo_Result"), "入力");
  FindWidget<QPushButton>(*window_, "SpeedButton3")->click();
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->text().isEmpty());
  dialogs_.ExpectSave(QString::fromStdString(PathIn("none.txt")));
  FindWidget<QPushButton>(*window_, "SpeedButton4")->click();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("none.txt")), "");
}

TEST_F(SearchTest, FailureRestoresTheWindowAndSaysWhatHappened) {
  MainWindowSetup setup;
  setup.memory_budget_bytes = 1;
  WriteBytes(PathIn("mine.txt"), Sjis(kWorkedExample));
  ShowWithList(Sjis(kWorkedExample), setup);
  dialogs_.ExpectOpen(QString::fromStdString(PathIn("mine.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  Add("かもめ");
  window_->results().Set(ChainLinesOf({"まえ", "えき"}));
  dialogs_.ExpectError();
  Search();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "組み合わせが多すぎて検索に使えるメモリの上限を超えたため、検索を中断しました。");
  EXPECT_EQ(LockSet(), Unlocked(false));
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Pro")->text().isEmpty());
  EXPECT_NE(Outcome(), "検索中");
  EXPECT_TRUE(window_->results().lines().empty());
  EXPECT_FALSE(window_->stopRequested());
  EXPECT_EQ(Items().size(), 5u);
  EXPECT_EQ(Title(), "コトツナ　- mine.txt *");
  EXPECT_TRUE(window_->document().modified());
}

// Closing during a run asks about the unsaved words first, while the run
// goes on; answered, the run stops and the close is carried out as the run
// returns, without a second question.
TEST_F(SearchTest, CloseDuringARunAsksFirstThenStopsIt) {
  ShowWithList(Sjis(kWorkedExample));
  Add("かもめ");  // marked: closing asks
  bool closed = true;
  int prompts_in_close = -1;
  bool stop_asked_in_close = false;
  on_poll_ = [&] {
    if (prompts_in_close >= 0) return;
    closed = window_->close();
    prompts_in_close = dialogs_.prompts;
    stop_asked_in_close = window_->stopRequested();
  };
  dialogs_.ExpectPrompt(SaveAnswer::kNo);
  Search();
  EXPECT_FALSE(closed);  // carried out once the run has returned
  EXPECT_EQ(prompts_in_close, 1);
  EXPECT_TRUE(stop_asked_in_close);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(window_->results().released());
  EXPECT_EQ(dialogs_.prompts, 1);
  EXPECT_EQ(Outcome(), "検索を中止しました");
}

// はい saves while the run goes on; the window closes once both the file
// and the run are done, whichever ends first, and asks nothing more.
TEST_F(SearchTest, CloseDuringARunWithASaveClosesOnceTheFileIsWritten) {
  ShowWithList(Sjis(kWorkedExample));
  Add("かもめ");
  CloseAtFirstPoll([](bool closed) { EXPECT_FALSE(closed); });
  dialogs_.ExpectPrompt(SaveAnswer::kYes);
  dialogs_.ExpectSave(QString::fromStdString(PathIn("kept.txt")));
  Search();
  AwaitFileWork();
  AwaitRun();
  EXPECT_EQ(ReadBytes(PathIn("kept.txt")), Sjis(kWorkedExample) + Sjis("かもめ\r\n"));
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->searching());
  EXPECT_TRUE(window_->results().released());
  EXPECT_EQ(dialogs_.prompts, 1);
}

// キャンセル leaves the list and the run alone: the run ends with its
// result, in a window still open.
TEST_F(SearchTest, CloseDuringARunCancelledLeavesTheRunAlone) {
  ShowWithList(Sjis(kWorkedExample));
  Add("かもめ");
  CloseAtFirstPoll([this](bool) { EXPECT_FALSE(window_->stopRequested()); });
  dialogs_.ExpectPrompt(SaveAnswer::kCancel);
  Search();
  EXPECT_EQ(dialogs_.prompts, 1);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(Outcome().startsWith("最長4連続の組合せが2パターン見つかりました")) << Outcome().toStdString();
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"りす→すずめ→めだか→かめ", "りす→すずめ→めだか→かもめ"}));
  EXPECT_TRUE(window_->document().modified());
  EXPECT_EQ(LockSet(), Unlocked(true));
}

// An unmodified list closes without a question, stopping the run.
TEST_F(SearchTest, CloseDuringARunOfAnUnchangedListStopsItAtOnce) {
  ShowWithList(Sjis(kWorkedExample));
  CloseAtFirstPoll();
  Search();
  EXPECT_EQ(dialogs_.prompts, 0);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(Outcome(), "検索を中止しました");
}

// A window torn down during a run stops the run and waits for its thread,
// never for itself, though the run may be waiting on the window's thread:
// nothing of the run comes after.
TEST_F(SearchTest, DestroyingTheWindowDuringARunEndsTheRunWithIt) {
  ShowWithList(Sjis(kWorkedExample));
  bool scheduled = false;
  bool gone = false;
  int polls_after = 0;
  on_poll_ = [&] {
    if (gone) ++polls_after;
    if (scheduled) return;
    scheduled = true;
    // Later, from the event loop, while the run goes on.
    QTimer::singleShot(0, [&] {
      window_.reset();
      gone = true;
    });
  };
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone; }, kRunWaitMs));
  QCoreApplication::processEvents();
  EXPECT_EQ(polls_after, 0);
}

TEST_F(SearchTest, ClearDuringARunEmptiesTheListWhileTheRunGoesOnWithItsCopy) {
  ShowWithList(Sjis(kWorkedExample));
  on_poll_ = [&] {
    if (FindWidget<QListView>(*window_, "LB_List")->model()->rowCount() > 0)
      QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton2"), Qt::LeftButton);
  };
  Search();
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"りす→すずめ→めだか→かめ"}));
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
  MainWindowSetup setup;
  setup.memory_budget_bytes = std::size_t{512} << 20;  // ends the test, should the stop be missed
  ShowWithList(list, setup, 256);
  PaintCounter gauge_paints(FindWidget<PercentGauge>(*window_, "Gauge1"));
  // The click comes while the run makes its forecast (counting, then
  // probing): the stop ends it before the forecast, far beyond the budget,
  // could ask.
  bool clicked_during_run = false;
  QTimer::singleShot(0, window_.get(), [&] {
    clicked_during_run = window_->searching();
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB2"), Qt::LeftButton);
  });
  Search();
  EXPECT_TRUE(clicked_during_run);
  EXPECT_EQ(Outcome(), "検索を中止しました");
  EXPECT_GT(gauge_paints.paints, 0);
  EXPECT_EQ(LockSet(), Unlocked(false));
}

TEST_F(SearchTest, TheStatusBarShowsTheForecastThenTimeAndMemoryWhileGrowing) {
  MainWindowSetup setup;
  setup.memory_budget_bytes = std::size_t{64} << 20;
  ShowWithList(Sjis(kWorkedExample), setup);
  const QString forecast = "予測: 最長4連続、1通り、メモリ約8.2 KB、1秒未満";
  QString during;
  on_poll_ = [&] {
    if (during.isEmpty()) during = FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage();
  };
  Search();
  EXPECT_TRUE(during.startsWith("経過 0:00:0")) << during.toStdString();
  EXPECT_TRUE(during.contains("　メモリ ")) << during.toStdString();
  EXPECT_TRUE(during.contains("／上限 64 MB　" + forecast)) << during.toStdString();
  // The bytes shown are the run's: at least the word table's.
  EXPECT_FALSE(during.contains("メモリ 0 B")) << during.toStdString();
  EXPECT_EQ(FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage(), forecast);
}

TEST_F(SearchTest, TheMemoryShownIsTheProcessesResidentMemoryInEveryStage) {
  ShowGrowthIntoItsBudget();
  double most_resident = 0;
  int samples = 0;
  on_poll_ = [&] {
    window_->showGrowthProgress();
    const std::optional<double> shown =
        ShownMemoryBytes(FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage());
    const std::optional<std::size_t> resident = ResidentBytes();
    if (!shown || !resident) return;
    ++samples;
    const double actual = static_cast<double>(*resident);
    most_resident = std::max(most_resident, actual);
    EXPECT_NEAR(*shown, actual, 0.1 * actual) << FindWidget<ClickableLabel>(*window_, "L_Pro")->text().toStdString();
  };
  Search();
  EXPECT_GE(samples, 10);
  EXPECT_GE(most_resident, 200.0 * (1 << 20));
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "組み合わせが多すぎて検索に使えるメモリの上限を超えたため、検索を中断しました。");
}

// Beyond the exact count, each phase's count brings the forecast up to
// date: the status line's forecast changes as growth goes on.
TEST_F(SearchTest, TheForecastFollowsGrowthsCounts) {
  ShowGrowthIntoItsBudget();
  std::vector<std::string> forecasts;
  on_poll_ = [&] {
    window_->showGrowthProgress();
    const QString message = FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage();
    const qsizetype at = message.indexOf(QStringLiteral("予測: "));
    if (at < 0) return;
    const std::string forecast = message.mid(at).toStdString();
    if (forecasts.empty() || forecasts.back() != forecast) forecasts.push_back(forecast);
  };
  Search();
  ASSERT_GE(forecasts.size(), 2u) << (forecasts.empty() ? std::string() : forecasts.front());
  for (const std::string& forecast : forecasts) EXPECT_EQ(forecast.rfind("予測: 最長", 0), 0u) << forecast;
}

TEST_F(SearchTest, AForecastFarBeyondTheBudgetAsksAndNoRunsNothing) {
  MainWindowSetup setup;
  setup.memory_budget_bytes = std::size_t{64} << 10;
  ShowWithList(FiveKanaSquared(), setup);
  dialogs_.ExpectQuestion(false);
  // Making the forecast asks the poll too; growth would ask it after the
  // question.
  int polls_after_question = 0;
  on_poll_ = [&] {
    if (!dialogs_.questions.empty()) ++polls_after_question;
  };
  Search();
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  const QString question = dialogs_.questions[0];
  EXPECT_TRUE(question.contains("上限64 KBの約")) << question.toStdString();
  EXPECT_TRUE(question.contains("最長しりとり（上限なし）")) << question.toStdString();
  EXPECT_TRUE(question.contains("F6")) << question.toStdString();
  EXPECT_TRUE(question.endsWith("それでも検索を実行しますか？")) << question.toStdString();
  EXPECT_EQ(polls_after_question, 0);  // growth never started
  EXPECT_EQ(Outcome(), QString::fromUtf8(kDeclinedText.data(), static_cast<qsizetype>(kDeclinedText.size())));
  EXPECT_EQ(LockSet(), Unlocked(false));
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Pro")->text().isEmpty());
  EXPECT_TRUE(window_->results().lines().empty());
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->text().isEmpty());
  EXPECT_TRUE(FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage().startsWith("予測: 最長24連続、約"))
      << FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage().toStdString();
}

TEST_F(SearchTest, AForecastFarBeyondTheBudgetAnsweredYesGrows) {
  MainWindowSetup setup;
  setup.memory_budget_bytes = std::size_t{64} << 10;
  ShowWithList(FiveKanaSquared(), setup, 256);
  dialogs_.ExpectQuestion(true);
  dialogs_.ExpectError();  // the budget then stops it
  Search();
  EXPECT_GT(polls_, 0);
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "組み合わせが多すぎて検索に使えるメモリの上限を超えたため、検索を中断しました。");
  EXPECT_EQ(LockSet(), Unlocked(false));
}

TEST_F(SearchTest, TextTypedIntoTheKeyMemoCannotBecomeAKey) {
  ShowWithList(Sjis(kWorkedExample));
  Search();
  FindWidget<BevelPanel>(*window_, "Panel_Debug")->show();
  FindWidget<LineView>(*window_, "Memo1")->setFocus();
  QTest::keyClicks(FindWidget<LineView>(*window_, "Memo1"), "0000");
  QTest::keyClick(FindWidget<LineView>(*window_, "Memo1"), Qt::Key_Return);
  Type(FindWidget<LineView>(*window_, "Memo1"), "0102");
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->lineCount(), 1u);
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->line(0), "00010203");
  EXPECT_EQ(Status(), "文字を入力してENTER");  // Enter stayed in the memo
  Search();
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"りす→すずめ→めだか→かめ"}));
}

}  // namespace
}  // namespace kototsuna::testing
