// The search run from the window: guards, lock set, progress, stop button,
// the engine's run on a worker thread, and the way back to an unlocked
// window on every way out.
//
// The run works on its own thread (ExhaustiveRun) and the window's thread
// goes back to Qt's event loop, so the window paints every step, the stop
// button answers at once, and a click on a locked control is dropped by
// the control then and there. Whatever the run shows reaches the controls
// as its signals, in the order it sent them; searchEnded comes last.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <thread>

#include "engine/chain_growth.h"
#include "engine/memory_budget.h"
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
#include "ui/chart/chain_chart_window.h"
#include "ui/condition_texts.h"
#include "ui/exhaustive_run.h"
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

// How often the status bar's time and memory are brought up to date during
// growth.
constexpr int kProgressIntervalMs = 500;

}  // namespace

void MainWindow::search() {
  if (state_ != WindowState::kIdle) return;
  search_start_time_ = Clock::now();
  if (const std::optional<std::string_view> refusal = GuardMessage(document_.size())) {
    // The unbounded search takes a list of any length, at once.
    outcomeLabel->setCaption(Utf8(*refusal == kTooManyWordsText ? kTooManyWordsWindowText : *refusal));
    return;
  }
  // The conditions the run searches under, until its forecast comes.
  showConditions();
  startRun();

  // The run works on its own copy: "ｸﾘｱ" stays usable and may empty the
  // list while the run goes on.
  ExhaustiveRunInput input;
  input.words = document_.items();
  input.rules = endRules();
  input.conditions = document_.Conditions();
  input.started = search_start_time_;
  input.memory_budget_bytes = setup_.memory_budget_bytes ? *setup_.memory_budget_bytes : MemoryBudgetFromEnvironment();
  input.poll_check_every = setup_.poll_check_every;
  input.poll_hook = setup_.poll_hook;
  // Counted now, from the run's own copy, for the line after the run.
  run_rules_note_ = SearchRulesNote(CountRuleEffects(input.words, input.rules));
  run_conditions_note_ = ConditionsLine(document_);
  forecast_text_.clear();
  held_outside_growth_ = 0;
  run_budget_ = input.memory_budget_bytes;

  auto* run = new ExhaustiveRun(std::move(input), this);
  // Before the window's own: the chart has the run's end when runEnded() says so.
  chainChartWindow->watch(*run, run_ticks_);
  showSearchRun(*run);
  run_ = run;
  exhaustive_run_ = run;
  // Shows nothing until the forecast came.
  run_ticks_.start(kProgressIntervalMs);
  state_ = WindowState::kSearching;
  run->start();
}

// What the run reports goes to the window's gauge, labels, views and
// questions as it comes, and its end to searchEnded.
void MainWindow::showSearchRun(ExhaustiveRun& run) {
  connect(&run, &ExhaustiveRun::phaseShown, this, [this](int gauge, const QString& caption) {
    progressGauge->setValue(gauge);
    phaseLabel->setCaption(caption);
    // Painted now: the output stage may be over before Qt would get to a
    // deferred paint, and a run shows every step it takes.
    progressGauge->repaint();
    phaseLabel->repaint();
  });
  connect(&run, &ExhaustiveRun::wordTableBuilt, this,
          [this](const std::vector<std::string>& lines) { word_table_model_->setLines(lines); });
  connect(&run, &ExhaustiveRun::forecastMade, this, [this](const QString& text, std::size_t held) {
    forecast_text_ = text;
    held_outside_growth_ = held;
    showGrowthProgress();
  });
  connect(&run, &ExhaustiveRun::forecastQuestion, this,
          [this](const QString& question, bool* proceed) { *proceed = dialogs().AskYesNo(this, question); });
  connect(&run, &ExhaustiveRun::outputStageEntered, this, [this] { resultView->setEnabled(true); });
  connect(&run, &ExhaustiveRun::outputProgressed, this,
          [this](double share) { progressGauge->setValue(kMaxChainLength + 1, share); });
  connect(&run, &ExhaustiveRun::fewResultLinesMade, this, &MainWindow::showResultLines);
  connect(&run, &ExhaustiveRun::outcomeMade, this, [this](const QString& text) { outcomeLabel->setCaption(text); });
  connect(&run, &ExhaustiveRun::finished, this, &MainWindow::searchEnded);
}

void MainWindow::searchEnded(const ExhaustiveRunEnd& end) {
  run_ticks_.stop();
  search_end_time_ = end.ended;
  const SearchRunResult& result = end.result;
  const std::exception_ptr& failure = end.failure;
  // A failed or declined run found no links for the rules' note to speak of.
  QStringList notes;
  for (const QString& note : {run_conditions_note_, failure || result.declined ? QString() : run_rules_note_}) {
    if (!note.isEmpty()) notes << note;
  }
  noteSearchEnded(!failure && result.ending == GrowthEnding::kFullLength, notes.join(QStringLiteral("　")));
  // A failed or declined run never reached the output stage, which gives
  // the result memo back.
  if (failure || result.declined) resultView->setEnabled(true);
  if (failure) {
    outcomeLabel->setCaption(QString());
  } else {
    results_.Set(result.result_lines);
    showKeys(results_.lines());
    if (!result.declined && !result.fewer_than_memo_limit)
      resultView->setPlaceholder(Utf8(kResultsHeldBackText));
  }
  finishRun();
  if (failure) dialogs().ShowError(this, Utf8(FailureText(failure, FailedSearch::kExhaustive)));
  closeIfAskedDuringRun();
}

void MainWindow::stopSearch() {
  if (run_ != nullptr) run_->stop();
}

bool MainWindow::stopRequested() const { return run_ != nullptr && run_->stopRequested(); }

void MainWindow::finishRun() {
  phaseLabel->setCaption(QString());
  progressGauge->hide();
  // Its thread has sent its last signal and is returning.
  run_->deleteLater();
  run_ = nullptr;
  exhaustive_run_ = nullptr;
  // File work under way (a save the close's question asked for) sets the
  // state itself when it is done.
  if (state_ == WindowState::kSearching || state_ == WindowState::kUnbounded) state_ = WindowState::kIdle;
  unlockAfterSearch();
}

void MainWindow::closeIfAskedDuringRun() {
  // The close asked for during the run was answered then; it is carried
  // out now, without asking again.
  if (state_ == WindowState::kClosing) close();
  emit runEnded();
}

void MainWindow::showGrowthProgress() {
  if (forecast_text_.isEmpty()) return;
  // The process's resident memory where the system tells it: the budget
  // holds for that figure, and it is what the user's system monitor shows.
  // The run's own count stands in elsewhere.
  const std::size_t growth_bytes = exhaustive_run_ != nullptr ? exhaustive_run_->growthBytes() : 0;
  const std::size_t bytes = ResidentBytes().value_or(growth_bytes + held_outside_growth_);
  const std::string progress = GrowthProgressText(Clock::now() - search_start_time_, bytes, run_budget_);
  statusLine->showMessage(Utf8(progress) + QStringLiteral("　") + forecast_text_);
}

void MainWindow::startRun() {
  progressGauge->show();
  results_.Set(ChainLines());
  showKeys(ChainLines());
  showResultLines(ChainLines());
  word_table_model_->setLines({});
  lockForSearch();
  outcomeLabel->setCaption(Utf8(kSearchingText));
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
  conditionsAction->setEnabled(false);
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
  const bool has_results = !results_.lines().empty();
  saveResultsAction->setEnabled(has_results);
  showResultsAction->setEnabled(has_results);
  updateUnboundedSearchAction();
  conditionsAction->setEnabled(true);
  extendedModeCheckBox->setEnabled(true);
  showResultsButton->setEnabled(true);
  saveResultsButton->setEnabled(true);
}

void MainWindow::updateUnboundedSearchAction() {
  unboundedSearchAction->setEnabled(run_ == nullptr && document_.size() > 0);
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
