// The unbounded search from the window (F6), its results, and wrapped rows.
#include <QAction>
#include <QRegularExpression>
#include <QScrollBar>

#include "ui/widgets/line_view.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// りす can only come first, since no word ends in り, so the one chain that uses all four words is
// りす→すずめ→めだか→かめ: four words, one way.
const char* const kWorkedExample = "りす\r\nすずめ\r\nめだか\r\nかめ\r\n";

// These are the digits 0 to 39 of a base-40 numeral, so the entries must stay distinct and exactly
// 40. KanaOf reads three of them: 1641 = 1·1600 + 1·40 + 1 gives いいい. An `n` of 64000 or more, or
// a negative one, would index outside the array.
const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ",
                             "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ",
                             "へ", "ほ", "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り"};

// Three kana (UTF-8) standing for `n` < 64000.
std::string KanaOf(int n) { return std::string(kKana[n / 1600]) + kKana[n / 40 % 40] + kKana[n % 40]; }

// `n` distinct words that start and end with さ: every order is a chain, n!
// chains of n words.
std::string LoopList(int n) {
  // The middle part from KanaOf keeps the words distinct, while the shared さ at both ends lets
  // each word follow every other. Each word is converted to Shift_JIS and ends in CRLF, as in a
  // list file.
  std::string list;
  for (int i = 0; i < n; ++i) list += Sjis(("さ" + KanaOf(i) + "さ\r\n").c_str());
  return list;
}

// Words k0k1, k1k2, … : one line of `words` words and nothing longer.
std::string LineList(int words) {
  std::string list;
  // Word i ends with the kana that word i + 1 starts with, so two words are あい and いう. `words`
  // words use `words` + 1 kana, which limits `words` to 39.
  for (int i = 0; i < words; ++i) list += Sjis((std::string(kKana[i]) + kKana[i + 1] + "\r\n").c_str());
  return list;
}

// A circuit of three words with a one-way bridge into each of three longer
// circuits: the first integer program takes every circuit at once, which
// falls apart, so the first report is not yet a proof.
std::string HubAndSpokes() {
  std::string list;
  int next = 0;
  // Each call takes the next unused run of kana and returns the index of its first one. Because
  // `next` moves on by `size`, no two circuits share a kana, and only the bridges connect them.
  auto circuit = [&](int size) {
    const int first = next;
    for (int k = 0; k < size; ++k) {
      // The modulo makes the last word lead back to the first kana: circuit(3) from 0 gives あるい,
      // いるう, うるあ.
      list += Sjis((std::string(kKana[first + k]) + "る" + kKana[first + (k + 1) % size] + "\r\n").c_str());
    }
    next += size;
    return first;
  };
  const int hub = circuit(3);
  for (const int size : {4, 6, 5}) {
    const int spoke = circuit(size);
    // Every bridge leaves from the hub's first kana and nothing leads back, so a chain can enter
    // only one spoke. The longest goes round the hub, over a bridge and round the six-word spoke:
    // 3 + 1 + 6 = 10 words, in just one way.
    list += Sjis((std::string(kKana[hub]) + "ろ" + kKana[spoke] + "\r\n").c_str());
  }
  return list;
}

class UnboundedTest : public WindowTest {
 protected:
  // Shows the window with `list_bytes` as list.txt; every progress report
  // of the unbounded search, and every look at the stop flag of the
  // exhaustive one, reaches on_report_.
  void ShowWithList(const std::string& list_bytes, MainWindowSetup setup = {}) {
    // The file has to be in place before Show, because the tests count on its words being in the
    // window as soon as this returns.
    WriteBytes(PathIn("list.txt"), list_bytes);
    setup.poll_check_every = 1;
    // The hook looks up on_report_ at each call, so a test can set or replace it after the window
    // is shown, and an empty one is skipped.
    setup.poll_hook = [this] {
      ++reports_;
      if (on_report_) on_report_();
    };
    Show(std::move(setup));
  }

  // Returns when the run is over, so on_report_ must be set beforehand. The tests also press it
  // where no run can start.
  void PressF6() {
    QTest::keyClick(window_.get(), Qt::Key_F6);
    AwaitRun();
  }

  // The answer to the save dialog is queued before the action opens it, and the file is read only
  // after the file work has been awaited. The result is the raw bytes, so compare it with Sjis
  // text and CRLF.
  std::string Saved(const char* name) {
    dialogs_.ExpectSave(QString::fromStdString(PathIn(name)));
    FindWidget<QAction>(*window_, "N3")->trigger();
    AwaitFileWork();
    return ReadBytes(PathIn(name));
  }

  int reports_ = 0;
  // Tests put lambdas here that capture their own locals by reference, so a run must end before
  // the test body does.
  std::function<void()> on_report_;
};

struct TriggerCase {
  const char* name;
  // True presses F6 in the window; false triggers the menu action itself.
  bool by_key;
};

class UnboundedTriggerTest : public UnboundedTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(UnboundedTriggerTest, RunsAndShowsTheChainTheOutcomeAndSavesTheLine) {
  ShowWithList(Sjis(kWorkedExample));
  if (GetParam().by_key) {
    PressF6();
  } else {
    ASSERT_EQ(FindWidget<QAction>(*window_, "UnboundedSearch")->objectName(), "UnboundedSearch");
    ASSERT_EQ(FindWidget<QAction>(*window_, "UnboundedSearch")->shortcut(), QKeySequence(Qt::Key_F6));
    FindWidget<QAction>(*window_, "UnboundedSearch")->trigger();
    AwaitRun();
  }
  // Shows that the hook is reached by this search too, on which the tests that act during a run
  // depend.
  EXPECT_GT(reports_, 0);
  // The text stops inside the elapsed time: "0:00:0" accepts any run shorter than ten seconds.
  EXPECT_TRUE(Outcome().startsWith("最長4連続のしりとりが見つかりました（最長を確認済み、全1通り） （0:00:0"))
      << Outcome().toStdString();
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "りす→すずめ→めだか→かめ");
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"りす→すずめ→めだか→かめ"}));
  // From here to the stop flag, the window must be back in its idle state: no progress shown, the
  // stop button hidden, the search button and results menu usable.
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo1")->lineCount(), 0u);
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Pro")->text().isEmpty());
  EXPECT_TRUE(FindWidget<PercentGauge>(*window_, "Gauge1")->isHidden());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB2")->isHidden());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "R1")->isEnabled());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB1")->isEnabled());
  EXPECT_FALSE(window_->stopRequested());
  EXPECT_EQ(Saved("result.txt"), Sjis("りす→すずめ→めだか→かめ\r\n"));
  // 結果表示 shows it again, as any result.
  FindWidget<LineView>(*window_, "Memo_Result")->clear();
  // The view was cleared just before, so the text can only return through this button.
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton3"), Qt::LeftButton);
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "りす→すずめ→めだか→かめ");
}

INSTANTIATE_TEST_SUITE_P(Triggers, UnboundedTriggerTest,
                         ::testing::Values(TriggerCase{"F6", true}, TriggerCase{"MenuItem", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnboundedTest, ARunWithoutResultsLeavesTheResultsMenuOpenForF6) {
  // Neither word starts with the kana the other ends with, so the exhaustive search finds nothing.
  ShowWithList(Sjis("りす\r\nかめ\r\n"));
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  AwaitRun();
  ASSERT_TRUE(window_->results().lines().empty());
  // The menu the texts point to opens; only its show and save wait for results.
  EXPECT_TRUE(FindWidget<QAction>(*window_, "R1")->isEnabled());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "N39")->isEnabled());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "N3")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "UnboundedSearch")->isEnabled());
  // すずめ follows りす, and nothing starts with め, so the longest chain now has two words and is the
  // only one of that length.
  Add("すずめ");
  PressF6();
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "りす→すずめ");
  EXPECT_TRUE(FindWidget<QAction>(*window_, "R1")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "N39")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "N3")->isEnabled());
}

TEST_F(UnboundedTest, F6AndItsItemAnswerWheneverThereAreWords) {
  // The window is shown without a list.txt, so it starts with no words, which the first step
  // checks. This file is opened only by a later step.
  WriteBytes(PathIn("two.txt"), Sjis("りす\r\nすずめ\r\n"));
  Show();
  // Each step, then whether F6 and its item answer after it.
  const std::vector<std::pair<std::function<void()>, bool>> steps = {
      {[] {}, false},
      {[this] { Add("りす"); }, true},
      {[this] {
         // The word added in the step before is unsaved, so clearing the list asks first; the
         // answer is queued before the click.
         dialogs_.ExpectPrompt(SaveAnswer::kNo);
         QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton2"), Qt::LeftButton);
       },
       false},
      {[this] {
         window_->openListFile(PathIn("two.txt"));
         AwaitFileWork();
       },
       true},
      {[this] {
         FindWidget<QListView>(*window_, "LB_List")
             ->setCurrentIndex(FindWidget<QListView>(*window_, "LB_List")->model()->index(0, 0));
         window_->deleteWord();
       },
       true},
      {[this] {
         // Row 0 again: after the first deletion, the remaining word has moved up there.
         FindWidget<QListView>(*window_, "LB_List")
             ->setCurrentIndex(FindWidget<QListView>(*window_, "LB_List")->model()->index(0, 0));
         window_->deleteWord();
       },
       false},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].first();
    EXPECT_EQ(FindWidget<QAction>(*window_, "UnboundedSearch")->isEnabled(), steps[i].second) << "step " << i;
    // Emptied before each press, so any text found afterwards comes from this press and not from
    // an earlier step.
    FindWidget<ClickableLabel>(*window_, "L_Result")->setCaption(QString());
    PressF6();
    // With a word the run answers, if only that there are too few; with
    // none nothing runs.
    EXPECT_EQ(Outcome().isEmpty(), !steps[i].second) << "step " << i << ": " << Outcome().toStdString();
  }
}

TEST_F(UnboundedTest, AListTooLongForTheSearchNamesF6WhichTakesIt) {
  MainWindowSetup setup;
  // With no time for counting, the run ends once the longest chain is proven, rather than going on
  // to count the 10001! orders.
  setup.unbounded_count_seconds = 0;
  ShowWithList(LoopList(10001), std::move(setup));
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  AwaitRun();
  EXPECT_EQ(Outcome(),
            "単語リストが9999件を超えています。最長のしりとりは「最長しりとり（上限なし）」（F6）で調べられます");
  EXPECT_TRUE(FindWidget<QAction>(*window_, "UnboundedSearch")->isEnabled());
  PressF6();
  EXPECT_TRUE(Outcome().startsWith("最長10001連続のしりとりが見つかりました")) << Outcome().toStdString();
}

TEST_F(UnboundedTest, TheLockSetAndProgressDuringTheRunAreTheSearchs) {
  ShowWithList(HubAndSpokes());
  // Both runs start from the state a finished search leaves.
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  AwaitRun();
  QStringList during_search;
  // Only the first look is recorded, while the search is surely under way.
  on_report_ = [&] {
    if (during_search.isEmpty()) during_search = LockSet();
  };
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  AwaitRun();
  QStringList during_unbounded;
  QString phase;
  QString outcome;
  on_report_ = [&] {
    // Later reports must not overwrite the first one, whose phase text and outcome are checked
    // below.
    if (!during_unbounded.isEmpty()) return;
    during_unbounded = LockSet();
    phase = FindWidget<ClickableLabel>(*window_, "L_Pro")->text();
    outcome = Outcome();
  };
  // Reset so that the count covers this run alone; it is the reference for the run with extra key
  // presses.
  reports_ = 0;
  PressF6();
  // Without this, two empty lists would compare equal although neither run had reported.
  ASSERT_FALSE(during_search.isEmpty());
  EXPECT_EQ(during_unbounded.join(' ').toStdString(), during_search.join(' ').toStdString());
  // Equality alone would also hold if neither run locked anything, so two entries are checked by
  // value.
  EXPECT_TRUE(during_unbounded.contains("SB1=0") && during_unbounded.contains("SB2.visible=1"))
      << during_unbounded.join(' ').toStdString();
  // The first report: the longest piece so far and the bound of the whole.
  EXPECT_TRUE(QRegularExpression("^\\d+連続 上限\\d+ 0:00:0\\d$").match(phase).hasMatch()) << phase.toStdString();
  EXPECT_EQ(outcome, "検索中");
  // F6 during the run started nothing: one run's reports only.
  const int reports_of_one_run = reports_;
  reports_ = 0;
  // F6 is pressed at every report. A second run would add its own reports, so the equal count
  // below relies on the same list giving the same number of reports each time.
  on_report_ = [&] { QTest::keyClick(window_.get(), Qt::Key_F6); };
  PressF6();
  EXPECT_EQ(reports_, reports_of_one_run);
  EXPECT_TRUE(Outcome().startsWith("最長10連続のしりとりが見つかりました（最長を確認済み、全1通り）"))
      << Outcome().toStdString();
}

TEST_F(UnboundedTest, StopKeepsTheBestChainFoundAndSaysSo) {
  ShowWithList(HubAndSpokes());
  // The stop button is clicked at the first report that finds it visible. With this list that
  // comes before the proof, so a gap remains between the chain found and the bound.
  on_report_ = [&] {
    if (!FindWidget<QPushButton>(*window_, "SB2")->isHidden())
      QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB2"), Qt::LeftButton);
  };
  PressF6();
  const QRegularExpressionMatch stopped =
      QRegularExpression("^(\\d+)連続のしりとりが見つかりました（中止、最長は(\\d+)連続以下） （0:00:0")
          .match(Outcome());
  ASSERT_TRUE(stopped.hasMatch()) << Outcome().toStdString();
  const int length = stopped.captured(1).toInt();
  EXPECT_GE(length, 2);
  // Strictly greater: if the two were equal, the chain would be proven longest and the outcome
  // would not speak of a bound.
  EXPECT_GT(stopped.captured(2).toInt(), length);
  ASSERT_EQ(window_->results().lines().size(), 1u);
  const QString chain = FindWidget<LineView>(*window_, "Memo_Result")->line(0);
  // A chain of n words has n - 1 arrows.
  EXPECT_EQ(chain.count(QStringLiteral("→")), length - 1);
  const std::string saved = Saved("stopped.txt");
  // The result lines are already Shift_JIS, so they compare with the file without conversion.
  EXPECT_EQ(saved, window_->results().lines().Line(0) + "\r\n");
  EXPECT_FALSE(window_->stopRequested());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB2")->isHidden());
}

// The window's memory budget holds the unbounded search too, measured from
// the run's start: pushed over it after the first round, the run ends with
// its best chain, and the outcome names the budget.
TEST_F(UnboundedTest, TheMemoryBudgetEndsTheRunKeepingTheBestChain) {
  MainWindowSetup setup;
  setup.memory_budget_bytes = std::size_t{16} << 20;
  ShowWithList(HubAndSpokes(), std::move(setup));
  // Declared outside the lambda so that the memory stays held after the report returns, until the
  // test ends.
  std::vector<char> ballast;
  // Every byte written, so that the pages are resident.
  on_report_ = [&] { ballast.assign(std::size_t{96} << 20, 1); };
  PressF6();
  const QRegularExpressionMatch over =
      QRegularExpression(
          "^(\\d+)連続のしりとりが見つかりました（メモリが上限の16 MBに達したため中断、最長は(\\d+)連続以下） （0:00:0")
          .match(Outcome());
  ASSERT_TRUE(over.hasMatch()) << Outcome().toStdString();
  const int length = over.captured(1).toInt();
  EXPECT_GE(length, 2);
  EXPECT_GT(over.captured(2).toInt(), length);
  ASSERT_EQ(window_->results().lines().size(), 1u);
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->line(0).count(QStringLiteral("→")), length - 1);
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB2")->isHidden());
}

TEST_F(UnboundedTest, CloseDuringTheRunIsHeldBackUntilItStops) {
  ShowWithList(HubAndSpokes());
  Add("かもめ");  // marked: closing asks
  bool refused = false;
  on_report_ = [&] {
    // A refused close returns false. From then on close is not called again, so the window seen
    // closed below went by itself once the run had stopped.
    if (!refused) refused = !window_->close();
  };
  dialogs_.ExpectPrompt(SaveAnswer::kNo);
  PressF6();
  EXPECT_TRUE(refused);
  EXPECT_FALSE(window_->isVisible());
  // The refused attempt and the later close together ask only once.
  EXPECT_EQ(dialogs_.prompts, 1);
  EXPECT_TRUE(Outcome().contains("（中止、最長は")) << Outcome().toStdString();
}

struct OutcomeCase {
  const char* name;
  std::string list;
  // The time allowed for counting the longest chains; 0 leaves only the one that was proven.
  double count_seconds;
  const char* outcome_start;
  const char* tip_start;  // nullptr: no tooltip
  bool stop_while_counting = false;
};

// Lets a failing case print its name instead of the Shift_JIS bytes of its list.
std::ostream& operator<<(std::ostream& os, const OutcomeCase& c) { return os << c.name; }

class UnboundedOutcomeTest : public UnboundedTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(UnboundedOutcomeTest, OutcomeLabelSaysWhatTheRunFound) {
  MainWindowSetup setup;
  setup.unbounded_count_seconds = GetParam().count_seconds;
  ShowWithList(GetParam().list, std::move(setup));
  if (GetParam().stop_while_counting) {
    on_report_ = [this] {
      // Stopping waits for the counting phase, when the length is already proven. An earlier stop
      // would give the 中止 outcome with a bound instead.
      if (FindWidget<ClickableLabel>(*window_, "L_Pro")->text().startsWith("数え上げ中") &&
          !FindWidget<QPushButton>(*window_, "SB2")->isHidden()) {
        QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB2"), Qt::LeftButton);
      }
    };
  }
  PressF6();
  EXPECT_TRUE(Outcome().startsWith(QString::fromUtf8(GetParam().outcome_start))) << Outcome().toStdString();
  EXPECT_FALSE(Outcome().contains('\n'));
  // The tooltip gives the whole outcome when the label is cut short, then
  // the whole count when the label shortened it.
  QString tip = FindWidget<ClickableLabel>(*window_, "L_Result")->toolTip();
  // Whether the label is cut short depends on its width, so the repeated outcome is removed first,
  // and the check sees only the part about the count.
  if (tip.startsWith(Outcome())) tip = tip.mid(Outcome().size()).trimmed();
  if (GetParam().tip_start == nullptr) {
    EXPECT_TRUE(tip.isEmpty()) << tip.toStdString();
  } else {
    EXPECT_TRUE(tip.startsWith(QString::fromUtf8(GetParam().tip_start))) << tip.toStdString();
  }
}

// A long count is cut, not rounded: 8.159…×10^47 is shown as 8.15×10^47, and its 48 digits go to
// the tooltip. 8! = 40320 is short enough for the label, so no tooltip about it is expected.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnboundedOutcomeTest,
    ::testing::Values(
        OutcomeCase{"NoLink", Sjis("りす\r\nかめ\r\nねこ\r\n"), 10,
                    "しりとりになる組み合わせが見つかりませんでした （0:00:0", nullptr},
        OutcomeCase{"OneWord", Sjis("りす\r\n"), 10, "しりとりができる充分な単語が登録されていません", nullptr},
        // 40! = 815915283247897734345611269596115894272000000000.
        OutcomeCase{"LongCountShortened", LoopList(40), 10,
                    "最長40連続のしりとりが見つかりました（最長を確認済み、全8.15×10^47通り） （0:00:0",
                    "全通り数（48桁）\n815915283247897734345611269596115894272000000000"},
        OutcomeCase{"ShortCountWhole", LoopList(8), 10,
                    "最長8連続のしりとりが見つかりました（最長を確認済み、全40320通り） （0:00:0", nullptr},
        // No time to count: the proven chain is a longest chain itself.
        OutcomeCase{"NoTimeToCount", Sjis("あか\r\nあさ\r\nかん\r\nさん\r\n"), 0,
                    "最長2連続のしりとりが見つかりました（最長を確認済み、1通り以上） （0:00:0", nullptr},
        // Stopped after the first of two ways: what was counted is a lower bound.
        OutcomeCase{"StoppedWhileCounting", Sjis("あか\r\nあさ\r\nかん\r\nさん\r\n"), 10,
                    "最長2連続のしりとりが見つかりました（最長を確認済み、1通り以上） （0:00:0", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnboundedTest, AChainOfThousandsOfWordsIsWrappedAndSavedAsOneLine) {
  // All 2000 words fit into one chain, in 2000! ways. The tooltip is expected to break the digits
  // into lines, the first holding 60 of them.
  ShowWithList(LoopList(2000));
  PressF6();
  // 2000! has 5736 digits.
  EXPECT_TRUE(Outcome().startsWith("最長2000連続のしりとりが見つかりました（最長を確認済み、全3.31×10^5735通り）"))
      << Outcome().toStdString();
  // After the whole outcome, when the label cuts it short, the whole count.
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")
                  ->toolTip()
                  .contains("全通り数（5736桁）\n331627509245063324117539338057632403828111720810578039457193\n"))
      << FindWidget<ClickableLabel>(*window_, "L_Result")->toolTip().left(200).toStdString();
  LineView* view = FindWidget<LineView>(*window_, "Memo_Result");
  ASSERT_EQ(view->lineCount(), 1u);
  // Rows are what the view displays, lines what the source holds: here one line spread over many
  // rows.
  EXPECT_GT(view->rowCount(), 100u);
  EXPECT_EQ(view->line(0).count(QStringLiteral("→")), 1999);
  QString joined;
  // Joining the rows must give the line back exactly, so wrapping may neither drop nor add a
  // character at a break.
  for (std::size_t r = 0; r < view->rowCount(); ++r) joined += view->row(r);
  EXPECT_EQ(joined, view->line(0));
  // The last row can be scrolled to.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  // The scroll bar counts in rows: at its maximum, the top row plus one page must reach exactly
  // the last row.
  EXPECT_EQ(static_cast<std::size_t>(view->verticalScrollBar()->value() + view->verticalScrollBar()->pageStep()),
            view->rowCount());
  const std::string saved = Saved("long.txt");
  // The wrapping belongs to the display only; the file gets a single line break, at the end.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1);
  EXPECT_EQ(saved, window_->results().lines().Line(0) + "\r\n");
}

struct WrapCase {
  const char* name;
  // Width of the whole view in pixels, halved later in the test.
  int width;
};

class LineViewWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(LineViewWrapTest, RowsFitTheWidthEndAfterArrowsAndMakeUpTheLine) {
  std::string chain;
  // The arrow goes before every word but the first, so the chain does not end in one.
  for (int i = 0; i < 2000; ++i) chain += (i > 0 ? "→" : "") + ("さ" + KanaOf(i) + "さ");
  QWidget host;
  host.resize(800, 400);
  host.show();
  // The host owns the view as its Qt parent and deletes it, so there is no delete here.
  LineView& view = *new LineView(&host);
  view.resize(GetParam().width, 300);
  view.show();
  LineView::LineSource source;
  source.count = 1;
  // The index is ignored because the source has one line. The lambda holds its own copy of the
  // chain.
  source.line = [chain](std::size_t) { return chain; };
  source.wrap = true;
  view.setSource(source);
  ASSERT_GT(view.rowCount(), 1u);
  // Text is drawn in the viewport, which can be narrower than the view by its frame and scroll
  // bar.
  const int room = view.viewport()->width();
  QString joined;
  for (std::size_t r = 0; r < view.rowCount(); ++r) {
    const QString row = view.row(r);
    EXPECT_LE(view.fontMetrics().horizontalAdvance(row), room) << r;
    // Every row but the last must break right after an arrow, so no word is split across rows.
    if (r + 1 < view.rowCount()) {
      EXPECT_TRUE(row.endsWith(QStringLiteral("→"))) << r;
    }
    joined += row;
  }
  EXPECT_EQ(joined, QString::fromStdString(chain));
  // Nothing is left to scroll sideways when each row fits.
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  // Narrower: more rows, the same text.
  const std::size_t rows = view.rowCount();
  // Resizing alone must wrap the text anew, without another setSource.
  view.resize(GetParam().width / 2, 300);
  EXPECT_GT(view.rowCount(), rows);
  // Unwrapped, the same source is one row scrolled sideways.
  source.wrap = false;
  view.setSource(source);
  EXPECT_EQ(view.rowCount(), 1u);
  EXPECT_EQ(view.row(0), QString::fromStdString(chain));
}

INSTANTIATE_TEST_SUITE_P(Widths, LineViewWrapTest, ::testing::Values(WrapCase{"Narrow", 120}, WrapCase{"Wide", 600}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HintCase {
  const char* name;
  std::string list;
  // Whether the exhaustive search is expected to mention F6 in the status bar.
  bool hint;
};

std::ostream& operator<<(std::ostream& os, const HintCase& c) { return os << c.name; }

class FullLengthHintTest : public UnboundedTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(FullLengthHintTest, AFullLengthSearchPointsAtF6) {
  // Uses Show directly, as this test needs no report hook.
  WriteBytes(PathIn("list.txt"), GetParam().list);
  Show();
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
  AwaitRun();
  const QString message = FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage();
  EXPECT_EQ(message.contains("F6"), GetParam().hint) << message.toStdString();
  if (GetParam().hint) {
    // The 25 words form a single line, and the exhaustive search reports chains of 24: words 1 to
    // 24 and words 2 to 25, hence two patterns.
    EXPECT_TRUE(Outcome().startsWith("最長24連続の組合せが2パターン見つかりました （")) << Outcome().toStdString();
    // The unbounded search then finds the whole line, and the hint goes.
    PressF6();
    EXPECT_TRUE(Outcome().startsWith("最長25連続のしりとりが見つかりました（最長を確認済み、全1通り）"))
        << Outcome().toStdString();
    EXPECT_TRUE(FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage().isEmpty());
  }
}

// The lists lie on both sides of the 24 words the exhaustive search reports: 25 in a line gives
// the hint, while 23 and the four-word example are found whole and give none.
INSTANTIATE_TEST_SUITE_P(Lists, FullLengthHintTest,
                         ::testing::Values(HintCase{"TwentyFiveInALine", LineList(25), true},
                                           HintCase{"TwentyThreeInALine", LineList(23), false},
                                           HintCase{"WorkedExample", Sjis(kWorkedExample), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::testing
