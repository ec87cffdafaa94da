// The search run from the window: guards, lock set, progress, stop button,
// the engine's run on a worker thread, and the way back to an unlocked
// window on every way out.
//
// The run works on its own thread; the window's thread goes on with Qt's
// event loop, so the window paints every step, the stop button answers at
// once, and a click on a locked control is dropped by the control then and
// there instead of waiting for the run to end. Whatever the run shows
// reaches the controls as queued calls, in the order it was shown.
#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <exception>
#include <thread>

#include "engine/chain_growth.h"
#include "engine/resident_memory.h"
#include "engine/search_limits.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "kana/rule_effects.h"
#include "kana/shift_jis.h"
#include "texts/failure_texts.h"
#include "texts/forecast_texts.h"
#include "texts/joined_text.h"
#include "texts/search_texts.h"
#include "ui/main_window.h"
#include "ui/rule_texts.h"
#include "ui/utf8.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/percent_gauge.h"
#include "ui/widgets/shift_jis_list_model.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;

// What the result memo says while the lines of a large result are held
// back until the user asks for them.
constexpr std::string_view kResultsHeldBackText =
    JoinedText<"結果が", DecimalText<kResultMemoLimit>(),
               "パターン以上あるため、ここには表示していません。「結果表示」を押すと表示します。">;

// The poll of a window search, on the run's thread: reads the stop flag
// every `check_every` examined combinations. A test hook runs on the
// window's thread at each check while the run waits, so that a test can act
// on the window at an exact point of the run.
class WindowPoll final : public StopPoll {
 public:
  WindowPoll(QObject* window, const std::atomic<bool>& stop, std::uint32_t check_every,
             const std::function<void()>& hook)
      : StopPoll(check_every), window_(window), stop_(stop), hook_(hook) {}

 protected:
  bool Check() override {
    if (hook_) QMetaObject::invokeMethod(window_, hook_, Qt::BlockingQueuedConnection);
    return stop_.load(std::memory_order_relaxed);
  }

 private:
  QObject* window_;
  const std::atomic<bool>& stop_;
  const std::function<void()>& hook_;
};

// How often the status bar's time and memory are brought up to date during
// growth.
constexpr int kProgressIntervalMs = 500;

}  // namespace

// Shows a run on the window's controls. Called on the run's thread; every
// call becomes a queued call on the window's thread.
class WindowSearchView final : public SearchObserver {
 public:
  explicit WindowSearchView(MainWindow& form) : form_(form) {}

  void PhaseStarted(int phase, const WideCount& count) override { ShowPhase(phase, PhaseStartedText(phase, count)); }
  // The debug list's lines are made here, on the run's thread.
  void TableBuilt(const WordTable& table) override {
    std::vector<std::string> lines;
    lines.reserve(table.size());
    for (std::size_t n = 0; n < table.size(); ++n) lines.push_back(table.TangoLine(n));
    Post([lines = std::move(lines)](MainWindow& form) { form.word_table_model_->setLines(lines); });
  }
  void ForecastMade(const SearchForecast& forecast) override {
    Post([text = Utf8(ForecastText(forecast)), held = forecast.held_outside_growth_bytes](MainWindow& form) {
      form.forecast_text_ = text;
      form.held_outside_growth_ = held;
      form.showGrowthProgress();
    });
  }
  // Asked on the window's thread while the run waits for the answer; what
  // the run posted before is shown first.
  bool ProceedDespiteForecast(const SearchForecast& forecast) override {
    const QString question = Utf8(ForecastQuestionText(forecast));
    bool proceed = false;
    MainWindow* form = &form_;
    QMetaObject::invokeMethod(
        form, [form, &question, &proceed] { proceed = form->dialogs().AskYesNo(form, question); },
        Qt::BlockingQueuedConnection);
    return proceed;
  }
  // LongestChainsFound is left alone: the keys are shown from the result
  // lines once the run is over.
  void OutputStep(int step) override {
    ShowPhase(kMaxChainLength + step, std::string(kOutputStageText));
    // The result memo may be used again from the first output step on.
    if (step == 1) Post([](MainWindow& form) { form.resultView->setEnabled(true); });
  }
  // The walk moves the bar through the output stage's first step.
  void OutputProgress(double share) override {
    Post([share](MainWindow& form) { form.progressGauge->setValue(kMaxChainLength + 1, share); });
  }
  void FewResultLinesMade(const ChainLines& lines) override {
    Post([lines](MainWindow& form) { form.showResultLines(lines); });
  }
  void Finished(const SearchOutcome& outcome) override {
    Post([text = Utf8(OutcomeText(outcome))](MainWindow& form) { form.outcomeLabel->setCaption(text); });
  }
  Clock::time_point Now() override {
    const Clock::time_point now = Clock::now();
    form_.search_end_time_ = now;
    return now;
  }

 private:
  void ShowPhase(int gauge, const std::string& label) {
    Post([gauge, text = Utf8(label)](MainWindow& form) {
      form.progressGauge->setValue(gauge);
      form.phaseLabel->setCaption(text);
      // Painted now: the output stage may be over before Qt would get to a
      // deferred paint, and a run shows every step it takes.
      form.progressGauge->repaint();
      form.phaseLabel->repaint();
    });
  }

  template <typename Show>
  void Post(Show show) {
    MainWindow* form = &form_;
    QMetaObject::invokeMethod(
        form, [form, show = std::move(show)] { show(*form); }, Qt::QueuedConnection);
  }

  MainWindow& form_;
};

void MainWindow::search() {
  runSearch();
  closeIfAskedDuringRun();
}

void MainWindow::closeIfAskedDuringRun() {
  if (!close_pending_) return;
  // A close asked for during the run was held back until now.
  close_pending_ = false;
  close();
}

void MainWindow::runSearch() {
  search_start_time_ = Clock::now();
  if (const std::optional<std::string_view> refusal = GuardMessage(document_.size())) {
    // The unbounded search takes a list of any length, at once.
    outcomeLabel->setCaption(Utf8(*refusal == kTooManyWordsText ? kTooManyWordsWindowText : *refusal));
    return;
  }
  startRun();

  // The run works on its own copy: "ｸﾘｱ" stays usable and may empty the
  // list while the run goes on.
  const std::vector<std::string> words = document_.items();
  const EndRules rules = endRules();
  // Counted now, from the run's own copy, for the line after the run.
  const QString rules_note = SearchRulesNote(CountRuleEffects(words, rules));
  GrowthOptions options;
  options.memory_budget_bytes =
      setup_.memory_budget_bytes ? *setup_.memory_budget_bytes : MemoryBudgetFromEnvironment();
  forecast_text_.clear();
  growth_bytes_ = 0;
  held_outside_growth_ = 0;
  run_budget_ = *options.memory_budget_bytes;
  options.memory_in_use = &growth_bytes_;
  // Read on the window's thread; shows nothing until the forecast came.
  QTimer progress;
  progress.setInterval(kProgressIntervalMs);
  QObject::connect(&progress, &QTimer::timeout, this, [this] { showGrowthProgress(); });
  progress.start();

  SearchRunResult result;
  WindowSearchView view(*this);
  WindowPoll poll(this, stop_requested_, setup_.poll_check_every, setup_.poll_hook);
  // The engine releases its chain lists on the way out of a failure.
  const std::exception_ptr failure =
      runOffWindowThread([&] { result = RunEngineSearch(words, rules, search_start_time_, view, poll, options); });
  progress.stop();

  // A failed or declined run found no links for the rules' note to speak of.
  noteSearchEnded(!failure && result.ending == GrowthEnding::kFullLength,
                  failure || result.declined ? QString() : rules_note);
  // A failed or declined run never reached the output stage, which gives
  // the result memo back.
  if (failure || result.declined) resultView->setEnabled(true);
  if (failure) {
    outcomeLabel->setCaption(QString());
  } else {
    document_.SetResults(std::move(result.result_lines));
    showKeys(document_.results());
    if (!result.declined && !result.fewer_than_memo_limit)
      resultView->setPlaceholder(Utf8(kResultsHeldBackText));
  }
  phaseLabel->setCaption(QString());
  progressGauge->hide();
  stop_requested_ = false;
  unlockAfterSearch();
  if (failure) dialogs().ShowError(this, Utf8(FailureText(failure, FailedSearch::kExhaustive)));
}

void MainWindow::showGrowthProgress() {
  if (forecast_text_.isEmpty()) return;
  // The process's resident memory where the system tells it: the budget
  // holds for that figure, and it is what the user's system monitor shows.
  // The run's own count stands in elsewhere.
  const std::size_t bytes =
      ResidentBytes().value_or(growth_bytes_.load(std::memory_order_relaxed) + held_outside_growth_);
  const std::string progress = GrowthProgressText(Clock::now() - search_start_time_, bytes, run_budget_);
  statusLine->showMessage(Utf8(progress) + QStringLiteral("　") + forecast_text_);
}

void MainWindow::startRun() {
  progressGauge->show();
  document_.SetResults(ChainLines());
  showKeys(ChainLines());
  showResultLines(ChainLines());
  word_table_model_->setLines({});
  lockForSearch();
  outcomeLabel->setCaption(Utf8(kSearchingText));
  stop_requested_ = false;
}

std::exception_ptr MainWindow::runOffWindowThread(const std::function<void()>& work) {
  searching_ = true;
  std::exception_ptr failure;
  QEventLoop until_done;
  std::thread run([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued behind everything the work showed.
    QMetaObject::invokeMethod(&until_done, &QEventLoop::quit, Qt::QueuedConnection);
  });
  until_done.exec();
  run.join();
  searching_ = false;
  return failure;
}

void MainWindow::lockForSearch() {
  wordList->setEnabled(false);
  wordInput->setEnabled(false);
  addButton->setEnabled(false);
  resultView->setEnabled(false);
  searchButton->setEnabled(false);
  stopButton->show();
  foldCheckBox->setEnabled(false);
  for (QAction* rule : {katakanaRuleAction, longVowelRuleAction, skipNRuleAction}) rule->setEnabled(false);
  fileMenu->setEnabled(false);
  resultsMenu->setEnabled(false);
  unboundedSearchAction->setEnabled(false);
  extendedModeCheckBox->setEnabled(false);
  showResultsButton->setEnabled(false);
  saveResultsButton->setEnabled(false);
}

void MainWindow::unlockAfterSearch() {
  wordList->setEnabled(true);
  wordInput->setEnabled(true);
  addButton->setEnabled(true);
  searchButton->setEnabled(true);
  stopButton->hide();
  foldCheckBox->setEnabled(true);
  for (QAction* rule : {katakanaRuleAction, longVowelRuleAction, skipNRuleAction}) rule->setEnabled(true);
  fileMenu->setEnabled(true);
  // The results menu opens after every run, for 最長しりとり（上限なし）
  // (F6) that the texts point to when this run gave nothing; its show and
  // save items wait for results.
  resultsMenu->setEnabled(true);
  const bool has_results = !document_.results().empty();
  saveResultsAction->setEnabled(has_results);
  showResultsAction->setEnabled(has_results);
  updateUnboundedSearchAction();
  extendedModeCheckBox->setEnabled(true);
  showResultsButton->setEnabled(true);
  saveResultsButton->setEnabled(true);
}

void MainWindow::updateUnboundedSearchAction() {
  unboundedSearchAction->setEnabled(!searching_ && document_.size() > 0);
}

void MainWindow::showResultLines(const ChainLines& lines) {
  // A line of list items megabytes long is drawn by its start; the files
  // written from the same lines hold them whole.
  constexpr std::size_t kDrawnBytes = 8192;
  LineView::LineSource source;
  source.count = lines.size();
  if (lines.is_one_line()) {
    // The unbounded search's chain: thousands of words, shown whole and
    // wrapped at the view's width.
    source.line = [lines](std::size_t i) { return ShiftJisToUtf8(lines.Line(i)); };
    source.wrap = true;
    resultView->setSource(std::move(source));
    return;
  }
  source.line = [lines](std::size_t i) {
    std::string line = lines.Line(i);
    if (line.size() > kDrawnBytes) line.resize(kDrawnBytes);
    return ShiftJisToUtf8(line);
  };
  // Two Shift-JIS bytes make one full-width character at most.
  const std::size_t widest = std::min(lines.widest_line_bytes(), kDrawnBytes) / 2;
  for (std::size_t c = 0; c < widest; ++c) source.widest += "\xE3\x81\x82";  // あ
  resultView->setSource(std::move(source));
}

void MainWindow::showKeys(const ChainLines& lines) {
  LineView::LineSource source;
  source.count = lines.size();
  source.line = [lines](std::size_t i) { return lines.Key(i); };
  keyView->setSource(std::move(source));
}

}  // namespace kototsuna
