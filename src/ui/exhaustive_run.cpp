#include "ui/exhaustive_run.h"

#include <QMetaType>
#include <optional>
#include <string>
#include <utility>

#include "engine/search_forecast.h"
#include "engine/stop_poll.h"
#include "engine/word_table.h"
#include "texts/forecast_texts.h"
#include "texts/search_texts.h"
#include "ui/utf8.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Turns the engine's events into the run's signals, on the run's thread.
class ExhaustiveRun::Reports final : public SearchObserver {
 public:
  explicit Reports(ExhaustiveRun& run) : run_(run) {}

  // PHASE k+1 tells how many chains of k words growth holds: the forecast
  // takes the count in, and the status line shows it brought up to date.
  void PhaseStarted(int phase, const WideCount& count) override {
    emit run_.phaseShown(phase, Utf8(PhaseStartedText(phase, count)));
    emit run_.phaseCounted(phase, count.ToDouble());
    if (!forecast_ || forecast_->exact || phase < 3) return;
    forecast_ = RefineForecast(*forecast_, phase - 1, count.ToDouble());
    std::string text = ForecastText(*forecast_);
    if (text == shown_forecast_) return;
    shown_forecast_ = std::move(text);
    emit run_.forecastMade(Utf8(shown_forecast_), forecast_->held_outside_growth_bytes);
  }
  // The debug list's lines are made here, off the window's thread.
  void TableBuilt(const WordTable& table) override {
    std::vector<std::string> lines;
    lines.reserve(table.size());
    for (std::size_t n = 0; n < table.size(); ++n) lines.push_back(table.TangoLine(n));
    emit run_.wordTableBuilt(lines);
  }
  void ForecastMade(const SearchForecast& forecast) override {
    forecast_ = forecast;
    emit run_.forecastFigures(forecast);
    shown_forecast_ = ForecastText(forecast);
    emit run_.forecastMade(Utf8(shown_forecast_), forecast.held_outside_growth_bytes);
  }
  // What the run sent before is shown first: the call is queued behind it.
  bool ProceedDespiteForecast(const SearchForecast& forecast) override {
    const QString question = Utf8(ForecastQuestionText(forecast));
    bool proceed = false;
    run_.callOnOwnerThread([this, &question, &proceed] { emit run_.forecastQuestion(question, &proceed); });
    return proceed;
  }
  // LongestChainsFound is left alone: the keys are shown from the result
  // lines once the run is over.
  void OutputStep(int step) override {
    emit run_.phaseShown(kMaxChainLength + step, Utf8(kOutputStageText));
    if (step == 1) emit run_.outputStageEntered();
  }
  void OutputProgress(double share) override { emit run_.outputProgressed(share); }
  void FewResultLinesMade(const ChainLines& lines) override { emit run_.fewResultLinesMade(lines); }
  void Finished(const SearchOutcome& outcome) override { emit run_.outcomeMade(Utf8(OutcomeText(outcome))); }
  Clock::time_point Now() override {
    ended_ = Clock::now();
    return *ended_;
  }

  std::optional<Clock::time_point> ended() const { return ended_; }

 private:
  ExhaustiveRun& run_;
  std::optional<Clock::time_point> ended_;
  // The forecast as growth's counts have brought it up to date, and its
  // line as last shown.
  std::optional<SearchForecast> forecast_;
  std::string shown_forecast_;
};

// Reads the stop flag every `check_every` examined combinations, after the
// test hook, when there is one, has run on the window's thread.
class ExhaustiveRun::Poll final : public StopPoll {
 public:
  explicit Poll(ExhaustiveRun& run) : StopPoll(run.input_.poll_check_every), run_(run) {}

 protected:
  bool Check() override {
    if (run_.input_.poll_hook) run_.callOnOwnerThread(run_.input_.poll_hook);
    return run_.stopRequested();
  }

 private:
  ExhaustiveRun& run_;
};

ExhaustiveRun::ExhaustiveRun(ExhaustiveRunInput input, QObject* parent) : WorkerRun(parent), input_(std::move(input)) {
  qRegisterMetaType<std::vector<std::string>>();
  qRegisterMetaType<ChainLines>();
  qRegisterMetaType<SearchForecast>();
  qRegisterMetaType<ExhaustiveRunEnd>();
}

void ExhaustiveRun::run() {
  ExhaustiveRunEnd end;
  Reports reports(*this);
  Poll poll(*this);
  GrowthOptions options;
  options.memory_budget_bytes = input_.memory_budget_bytes;
  options.conditions = input_.conditions;
  options.memory_in_use = &growth_bytes_;
  try {
    // The engine releases its chain lists on the way out of a failure.
    end.result = RunEngineSearch(input_.words, input_.rules, input_.started, reports, poll, options);
  } catch (...) {
    end.failure = std::current_exception();
  }
  // A failed run may end before the engine read its clock.
  end.ended = reports.ended().value_or(Clock::now());
  emit finished(end);
}

}  // namespace kototsuna
