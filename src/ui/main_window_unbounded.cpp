// The unbounded longest-chain search run from the window (F6).
//
// It runs as the exhaustive search does: the solver on its own thread, the
// window's thread in a nested event loop under the same lock set, the stop
// button and a close held back until the run is over. The solver reports
// up to thousands of times a second while counting; the window shows at
// most a few of those a second.
#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QMetaObject>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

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

// Reports closer together than this are not shown; the last one always is.
constexpr std::chrono::milliseconds kShowEvery(200);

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
  if (searching_ || file_work_) return;
  runUnboundedSearch();
  closeIfAskedDuringRun();
}

void MainWindow::runUnboundedSearch() {
  search_start_time_ = Clock::now();
  if (document_.size() < 2) {
    outcomeLabel->setCaption(Utf8(kTooFewWordsText));
    return;
  }
  statusLine->clearMessage();
  outcomeLabel->setDetail(QString());
  progressGauge->setValue(0);
  startRun();
  phaseLabel->setCaption(ProgressText(std::nullopt, {}));
  // The budget the exhaustive search gets, on top of what the window holds
  // as the run starts (its own copy of the list is the run's).
  const std::size_t budget = setup_.memory_budget_bytes ? *setup_.memory_budget_bytes : MemoryBudgetFromEnvironment();
  const ResidentCap memory_cap = ResidentCap::FromNow(budget);

  // The run works on its own copy: "ｸﾘｱ" stays usable meanwhile.
  const std::vector<std::string> words = document_.items();
  const double count_limit = setup_.unbounded_count_seconds;
  const EndRules rules = endRules();
  const QString rules_note = SearchRulesNote(CountRuleEffects(words, rules));

  // The latest report, shared by the solving thread and the window's.
  std::mutex latest_mutex;
  std::optional<SolverProgress> latest;
  std::optional<Clock::time_point> counting_since;
  const auto show_latest = [&] {
    std::optional<SolverProgress> progress;
    double counting_seconds = 0;
    {
      const std::lock_guard lock(latest_mutex);
      progress = latest;
      if (counting_since) counting_seconds = std::chrono::duration<double>(Clock::now() - *counting_since).count();
    }
    // Counting past its time gives a lower bound; the length is proven by
    // then, so the stop loses nothing else.
    if (counting_since && counting_seconds >= count_limit) stop_requested_ = true;
    phaseLabel->setCaption(ProgressText(progress, Clock::now() - search_start_time_));
    progressGauge->setValue(GaugeValue(progress, counting_seconds, count_limit, progressGauge->maximum()));
  };

  SolverOptions options;
  options.rules = rules;
  options.count = true;
  options.stop = &stop_requested_;
  options.memory_cap = memory_cap;
  options.memory_budget_bytes = budget;
  Clock::time_point last_shown{};
  SolverPhase last_phase = SolverPhase::kSearching;
  options.progress = [&](const SolverProgress& progress) {
    const Clock::time_point now = Clock::now();
    bool over_time = false;
    {
      const std::lock_guard lock(latest_mutex);
      latest = progress;
      // Counting starts once the length is proven: the report that proves
      // it (best = bound), or the first count, whichever comes first.
      const bool proven = progress.best_length > 0 && progress.best_length >= progress.upper_bound;
      if ((progress.phase == SolverPhase::kCounting || proven) && !counting_since) counting_since = now;
      over_time = counting_since && std::chrono::duration<double>(now - *counting_since).count() >= count_limit;
    }
    if (over_time) stop_requested_ = true;
    // Every report of the search (one per integer program) is shown, and
    // the first of the count; the count's many others are thinned out.
    if (progress.phase == SolverPhase::kSearching || progress.phase != last_phase || now - last_shown >= kShowEvery) {
      last_shown = now;
      last_phase = progress.phase;
      QMetaObject::invokeMethod(this, show_latest, Qt::QueuedConnection);
    }
    if (setup_.poll_hook) QMetaObject::invokeMethod(this, setup_.poll_hook, Qt::BlockingQueuedConnection);
  };

  SolverResult result;
  std::exception_ptr failure;
  {
    // The elapsed time goes on while one integer program takes long.
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, show_latest);
    tick.start(1000);
    failure = runOffWindowThread([&] { result = SolveLongestChain(words, options); });
  }
  search_end_time_ = Clock::now();

  resultView->setEnabled(true);
  if (failure) {
    outcomeLabel->setCaption(QString());
  } else {
    if (result.length > 0) document_.SetResults(ChainLines::OneLine(SolverChainLine(words, result.chain)));
    showResultLines(document_.results());
    SolverResult shown = result;
    shown.count = ShortCountText(result.count);
    outcomeLabel->setCaption(Utf8(SolverOutcomeText(shown)));
    if (shown.count != result.count) outcomeLabel->setDetail(FullCountTip(result));
    if (!rules_note.isEmpty()) statusLine->showMessage(rules_note);
  }
  phaseLabel->setCaption(QString());
  progressGauge->hide();
  stop_requested_ = false;
  unlockAfterSearch();
  if (failure) dialogs().ShowError(this, Utf8(FailureText(failure, FailedSearch::kUnbounded)));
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
