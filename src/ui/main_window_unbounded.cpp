// The unbounded longest-chain search run from the window (F6).
//
// It runs as the exhaustive search does: the solver on its own thread
// (UnboundedRun), the window under the same lock set, with the same stop
// button, and a close carried out once the run is over. The run passes on
// a few of the solver's reports a second; the window shows the latest.
#include <QAction>
#include <QCheckBox>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <mutex>
#include <optional>

#include "engine/memory_budget.h"
#include "engine/resident_memory.h"
#include "engine/search_limits.h"
#include "kana/rule_effects.h"
#include "solver/chain_line.h"
#include "solver/longest_chain.h"
#include "texts/failure_texts.h"
#include "texts/joined_text.h"
#include "texts/search_texts.h"
#include "texts/solver_texts.h"
#include "ui/chart/chain_chart_window.h"
#include "ui/condition_texts.h"
#include "ui/main_window.h"
#include "ui/rule_texts.h"
#include "ui/unbounded_run.h"
#include "ui/utf8.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/line_view.h"
#include "ui/widgets/percent_gauge.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;


std::string Elapsed(Clock::duration span) {
  return FormatElapsed(std::chrono::duration_cast<std::chrono::nanoseconds>(span));
}

// The phase label for the latest report (none yet: only the time):
// "29連続 上限31 0:00:03" while searching, "数え上げ中 12組 0:00:05" while
// counting. Short enough for the input panel.
QString ProgressText(const std::optional<SolverProgress>& progress, Clock::duration elapsed) {
  std::string text;
  if (!progress) {
    text = std::string(kSearchingText);
  } else if (progress->phase == SolverPhase::kCounting) {
    text = "数え上げ中 " + std::to_string(progress->multisets) + "組";
  } else {
    text = std::to_string(progress->best_length) + "連続 上限" + std::to_string(progress->upper_bound);
  }
  return Utf8(text + " " + Elapsed(elapsed));
}

// The gauge: the share of the proven bound reached while searching, the
// share of the counting time used while counting.
int GaugeValue(const std::optional<SolverProgress>& progress, double counting_seconds, double count_limit,
               int maximum) {
  if (!progress) return 0;
  double share = 0;
  if (progress->phase == SolverPhase::kCounting) {
    share = count_limit > 0 ? counting_seconds / count_limit : 0;
  } else if (progress->upper_bound > 0) {
    share = static_cast<double>(progress->best_length) / progress->upper_bound;
  }
  return static_cast<int>(std::clamp(share, 0.0, 1.0) * maximum);
}

// The full count for the outcome label's tooltip, in lines of 60 digits; a
// count of more lines than a screen holds is cut, and the tooltip says
// where every digit is.
QString FullCountTip(const SolverResult& result) {
  constexpr std::size_t kTipDigits = 60;
  constexpr std::size_t kTipLines = 20;
  QString tip = result.count_state == CountState::kLowerBound ? QStringLiteral("通り数の下限（%1桁）")
                                                              : QStringLiteral("全通り数（%1桁）");
  tip = tip.arg(result.count.size());
  for (std::size_t at = 0; at < result.count.size() && at < kTipDigits * kTipLines; at += kTipDigits) {
    tip += QChar('\n') + QString::fromStdString(result.count.substr(at, kTipDigits));
  }
  if (result.count.size() > kTipDigits * kTipLines) {
    tip += QStringLiteral("\n…\n（全桁は kototsuna-search --unbounded --count で出力できます）");
  }
  return tip;
}

}  // namespace

void MainWindow::unboundedSearch() {
  // F6 during a run or a file's work starts nothing.
  if (state_ != WindowState::kIdle) return;
  search_start_time_ = Clock::now();
  if (document_.size() < 2) {
    outcomeLabel->setCaption(Utf8(kTooFewWordsText));
    return;
  }
  // The conditions the run searches under, until it ends.
  showConditions();
  outcomeLabel->setDetail(QString());
  progressGauge->setValue(0);
  startRun();
  unbounded_latest_.reset();
  phaseLabel->setCaption(ProgressText(std::nullopt, {}));

  UnboundedRunInput input;
  // The run works on its own copy: "ｸﾘｱ" stays usable meanwhile.
  input.words = document_.items();
  input.count_seconds = setup_.unbounded_count_seconds;
  input.poll_hook = setup_.poll_hook;
  input.options.rules = endRules();
  input.options.count = true;
  input.options.conditions = document_.Conditions();
  // The budget the exhaustive search gets, on top of what the window holds
  // as the run starts (its own copy of the list is the run's).
  const std::size_t budget = setup_.memory_budget_bytes ? *setup_.memory_budget_bytes : MemoryBudgetFromEnvironment();
  input.options.memory_cap = ResidentCap::FromNow(budget);
  input.options.memory_budget_bytes = budget;
  // A stop is then answered within tens of milliseconds whatever step the
  // solver is in; the window is destroyed only after the run, and its
  // AbandonedSolves with it.
  input.options.abandoned = &abandoned_solves_;
  run_rules_note_ = SearchRulesNote(CountRuleEffects(input.words, input.options.rules));
  run_conditions_note_ = ConditionsLine(document_);

  auto* run = new UnboundedRun(std::move(input), this);
  // Before the window's own: the chart has the run's end when runEnded() says so.
  chainChartWindow->watch(*run, run_ticks_);
  connect(run, &UnboundedRun::progressed, this, [this](const UnboundedProgress& latest) {
    unbounded_latest_ = latest;
    showUnboundedProgress();
  });
  connect(run, &UnboundedRun::finished, this, &MainWindow::unboundedSearchEnded);
  run_ = run;
  state_ = WindowState::kUnbounded;
  // The elapsed time goes on while one integer program takes long.
  run_ticks_.start(1000);
  run->start();
}

void MainWindow::showUnboundedProgress() {
  std::optional<SolverProgress> progress;
  double counting_seconds = 0;
  if (unbounded_latest_) {
    progress = unbounded_latest_->progress;
    if (const auto since = unbounded_latest_->counting_since) {
      counting_seconds = std::chrono::duration<double>(Clock::now() - *since).count();
    }
  }
  const double count_limit = setup_.unbounded_count_seconds;
  phaseLabel->setCaption(ProgressText(progress, Clock::now() - search_start_time_));
  progressGauge->setValue(GaugeValue(progress, counting_seconds, count_limit, progressGauge->maximum()));
}

void MainWindow::unboundedSearchEnded(const UnboundedRunEnd& end) {
  run_ticks_.stop();
  search_end_time_ = end.ended;
  resultView->setEnabled(true);
  if (end.failure) {
    outcomeLabel->setCaption(QString());
  } else {
    const SolverResult& result = end.result;
    if (result.length > 0) results_.Set(ChainLines::OneLine(end.chain_line));
    showResultLines(results_.lines());
    SolverResult shown = result;
    shown.count = ShortCountText(result.count);
    outcomeLabel->setCaption(Utf8(SolverOutcomeText(shown)));
    if (shown.count != result.count) outcomeLabel->setDetail(FullCountTip(result));
    QStringList notes;
    for (const QString& note : {run_conditions_note_, run_rules_note_}) {
      if (!note.isEmpty()) notes << note;
    }
    if (!notes.isEmpty()) statusLine->showMessage(notes.join(QStringLiteral("　")));
  }
  finishRun();
  if (end.failure) dialogs().ShowError(this, Utf8(FailureText(end.failure, FailedSearch::kUnbounded)));
  closeIfAskedDuringRun();
}

void MainWindow::noteSearchEnded(bool reached_length_limit, const QString& rules_note) {
  outcomeLabel->setDetail(QString());
  // The forecast stays, after the rules' note and the hint when there are
  // any.
  QStringList notes;
  if (!rules_note.isEmpty()) notes << rules_note;
  if (reached_length_limit) {
    notes << Utf8(JoinedText<"しりとりが上限の", DecimalText<kMaxChainLength>(),
                             "語に届きました。F6「最長しりとり（上限なし）」で本当の最長を調べられます">);
  }
  if (!forecast_text_.isEmpty()) notes << forecast_text_;
  if (notes.isEmpty()) {
    statusLine->clearMessage();
  } else {
    statusLine->showMessage(notes.join(QStringLiteral("　")));
  }
}

}  // namespace kototsuna
