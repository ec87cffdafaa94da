// One search run: PHASE1, chain growth and the output stage.
#include "engine/search_run.h"

#include <algorithm>
#include <memory>

#include "engine/search_limits.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"

namespace kototsuna {
namespace {

// Bytes of every TangoLine of `table` held as strings in a vector, as a
// presentation keeps them (the window's debug list) as long as the results.
// A line holds no more than its text, so its length tells its bytes; a
// short one lives inside its string.
std::size_t TableLinesBytes(const WordTable& table) {
  std::size_t bytes = table.size() * sizeof(std::string);
  for (std::size_t n = 0; n < table.size(); ++n) {
    const std::size_t length = table.TangoLineLength(n);
    if (length > sizeof(std::string) - 1) bytes += length + 1;
  }
  return bytes;
}

// What is left of the run's budget once `bytes` are held outside the chain
// lists.
std::size_t RemainingBudget(std::size_t left, std::size_t bytes, std::size_t budget) {
  if (bytes >= left) throw MemoryBudgetExceeded(budget);
  return left - bytes;
}

// The outcome of `result` as the run ends, given to the observer.
void Finish(SearchRunResult& result, SearchOutcome outcome, SearchObserver::Clock::time_point started,
            SearchObserver& observer) {
  outcome.elapsed = observer.Now() - started;
  result.outcome = outcome;
  observer.Finished(outcome);
}

// The run's growth: counted ahead of time up to the forecast's counting
// limit, or else forecast (ForecastSearch), both reported; then growth
// runs, or the counted growth is replayed. A stop while the forecast is
// made ends the run as a stop in growth would, with no forecast; a
// forecast the observer declines ends it before growth (declined).
class GrowthStage {
 public:
  GrowthStage(const std::vector<std::string>& items, const EndRules& rules, const WordTable& table,
              const GrowthOptions& growth_options, const ForecastOptions& forecast_options, SearchObserver& observer,
              StopPoll& poll)
      : table_(table), options_(growth_options), observer_(observer), poll_(poll) {
    if (forecast_options.state_count_limit > 0) {
      counted_ = CountGrowth(table, options_, forecast_options.state_count_limit, &poll);
    }
    stopped_ = counted_ && counted_->counts().ending == GrowthEnding::kStopped;
    if (counted_ && !stopped_) {
      forecast_ = ForecastFromGrowth(table, counted_->counts());
    } else if (!counted_) {
      // The classes are only needed for the forecast, and released before
      // growth makes its own.
      ForecastOptions estimate_options = forecast_options;
      estimate_options.state_count_limit = 0;
      // Its early growth holds to the run's cap as growth does, and to an
      // eighth of its budget: what it frees may stay resident (the allocator
      // keeps it), and growth, which measures its cap by resident memory,
      // would find that much less room.
      estimate_options.early_growth_budget_bytes =
          std::min(estimate_options.early_growth_budget_bytes, *options_.memory_budget_bytes / 8);
      estimate_options.resident_cap = options_.resident_cap;
      forecast_ = ForecastSearchUnder(items, rules, table, options_.conditions, estimate_options, &poll);
      stopped_ = forecast_.stopped;
    }
  }

  SearchForecast& forecast() { return forecast_; }

  // Reports the forecast; false when the observer declines to grow.
  bool Proceeds() {
    if (stopped_) return true;
    observer_.ForecastMade(forecast_);
    return !FarBeyondBudget(forecast_) || observer_.ProceedDespiteForecast(forecast_);
  }

  GrowthResult Grow(std::size_t budget) {
    GrowthResult growth;
    try {
      if (counted_) {
        growth = counted_->Replay(observer_, poll_);
      } else if (stopped_) {
        growth.ending = GrowthEnding::kStopped;
      } else {
        growth = GrowChains(table_, observer_, poll_, options_);
      }
    } catch (const MemoryBudgetExceeded&) {
      // Growth knows only its own share; the user set the whole budget.
      throw MemoryBudgetExceeded(budget);
    }
    counted_.reset();
    return growth;
  }

 private:
  const WordTable& table_;
  const GrowthOptions& options_;
  SearchObserver& observer_;
  StopPoll& poll_;
  std::unique_ptr<CountedGrowth> counted_;
  bool stopped_ = false;
  SearchForecast forecast_;
};

// The output stage: the chains become the result's lines, kept in the
// chains' compact form, which whoever shows or writes them renders one by
// one as they go.
void HandOverLines(std::shared_ptr<const WordTable> table, GrowthResult& growth, SearchRunResult& result,
                   SearchObserver& observer) {
  if (!growth.chains.empty()) observer.LongestChainsFound(growth.chains);
  result.ending = growth.ending;
  result.longest_length = growth.longest_length;
  result.peak_storage_bytes = growth.peak_storage_bytes;
  result.stored_chains = growth.stored_chains;
  // Growth began the output stage itself when it had chains to walk.
  if (!growth.output_began) observer.OutputStep(1);
  if (!growth.chains.empty()) {
    result.result_lines = ChainLines(std::move(table), std::make_shared<const ChainSet>(std::move(growth.chains)));
  }
  observer.OutputStep(2);
  result.fewer_than_memo_limit = result.result_lines.size() < kResultMemoLimit;
  if (result.fewer_than_memo_limit) observer.FewResultLinesMade(result.result_lines);
}

}  // namespace

SearchForecast ForecastSearchUnder(const std::vector<std::string>& items, const EndRules& rules,
                                   const WordTable& table, const ChainConditions& conditions,
                                   const ForecastOptions& options, StopPoll* poll) {
  if (!conditions.first_item && !conditions.first_kana) return ForecastSearch(table, WordClasses(table), options, poll);
  ChainConditions left_out;
  left_out.excluded = conditions.excluded;
  const WordTable wider(items, rules, left_out);
  SearchForecast forecast = ForecastSearch(wider, WordClasses(wider), options, poll);
  forecast.without_beginning = true;
  return forecast;
}

SearchRunResult RunEngineSearch(const std::vector<std::string>& items, const EndRules& rules,
                                SearchObserver::Clock::time_point started, SearchObserver& observer, StopPoll& poll,
                                const GrowthOptions& options, const ForecastOptions& forecast_options) {
  observer.PhaseStarted(1, 0);
  auto table = std::make_shared<const WordTable>(items, rules, options.conditions);
  GrowthOptions growth_options = options;
  const std::size_t budget = options.memory_budget_bytes ? *options.memory_budget_bytes : MemoryBudgetFromEnvironment();
  const std::size_t lines_bytes = TableLinesBytes(*table);
  growth_options.memory_budget_bytes =
      RemainingBudget(RemainingBudget(budget, table->HeldBytes(), budget), lines_bytes, budget);
  // The budget holds for the process's resident memory too: what growth's
  // meters cannot see (allocator slack, the second thread's arena) counts.
  const ResidentCap cap = options.resident_cap != nullptr ? *options.resident_cap : ResidentCap::FromNow(budget);
  growth_options.resident_cap = &cap;
  observer.TableBuilt(*table);

  SearchRunResult result;
  SearchOutcome outcome;
  outcome.conditioned = !options.conditions.empty();
  outcome.conflict = FindConditionConflict(items, rules, options.conditions);
  if (outcome.conflict != ConditionConflict::kNone) {
    // No chain can meet the conditions: nothing to grow.
    observer.OutputStep(1);
    observer.OutputStep(2);
    result.fewer_than_memo_limit = true;
    observer.FewResultLinesMade(result.result_lines);
    Finish(result, outcome, started, observer);
    return result;
  }
  GrowthStage stage(items, rules, *table, growth_options, forecast_options, observer, poll);
  stage.forecast().budget_bytes = budget;
  stage.forecast().held_outside_growth_bytes = table->HeldBytes() + lines_bytes;
  result.forecast = stage.forecast();
  if (!stage.Proceeds()) {
    result.ending = outcome.ending = GrowthEnding::kStopped;
    result.declined = outcome.declined = true;
    Finish(result, outcome, started, observer);
    return result;
  }
  GrowthResult growth = stage.Grow(budget);
  HandOverLines(std::move(table), growth, result, observer);
  outcome.ending = result.ending;
  outcome.longest_length = result.longest_length;
  outcome.chain_count = result.result_lines.size();
  Finish(result, outcome, started, observer);
  return result;
}

}  // namespace kototsuna
