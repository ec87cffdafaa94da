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

}  // namespace

SearchRunResult RunEngineSearch(const std::vector<std::string>& items, const EndRules& rules,
                                SearchObserver::Clock::time_point started, SearchObserver& observer, StopPoll& poll,
                                const GrowthOptions& options, const ForecastOptions& forecast_options) {
  observer.PhaseStarted(1, 0);
  auto table = std::make_shared<const WordTable>(items, rules);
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
  // Growth tried first up to the forecast's counting limit is its own exact
  // forecast, and is replayed rather than grown again. A stop while the
  // forecast is made ends the run as a stop in growth would, with no
  // forecast.
  std::unique_ptr<CountedGrowth> counted;
  if (forecast_options.state_count_limit > 0) {
    counted = CountGrowth(*table, growth_options, forecast_options.state_count_limit, &poll);
  }
  bool stopped_before_growth = counted && counted->counts().ending == GrowthEnding::kStopped;
  if (counted && !stopped_before_growth) {
    result.forecast = ForecastFromGrowth(*table, counted->counts());
  } else if (!counted) {
    // The classes are only needed for the forecast, and released before
    // growth makes its own.
    ForecastOptions estimate_options = forecast_options;
    estimate_options.state_count_limit = 0;
    // Its early growth holds to the run's cap as growth does, and to an
    // eighth of its budget: what it frees may stay resident (the allocator
    // keeps it), and growth, which measures its cap by resident memory,
    // would find that much less room.
    estimate_options.early_growth_budget_bytes =
        std::min(estimate_options.early_growth_budget_bytes, *growth_options.memory_budget_bytes / 8);
    estimate_options.resident_cap = growth_options.resident_cap;
    result.forecast = ForecastSearch(*table, WordClasses(*table), estimate_options, &poll);
    stopped_before_growth = result.forecast.stopped;
  }
  result.forecast.budget_bytes = budget;
  result.forecast.held_outside_growth_bytes = table->HeldBytes() + lines_bytes;
  if (!stopped_before_growth) observer.ForecastMade(result.forecast);
  if (!stopped_before_growth && FarBeyondBudget(result.forecast) && !observer.ProceedDespiteForecast(result.forecast)) {
    result.ending = GrowthEnding::kStopped;
    result.declined = true;
    SearchOutcome outcome;
    outcome.ending = result.ending;
    outcome.declined = true;
    outcome.elapsed = observer.Now() - started;
    result.outcome = outcome;
    observer.Finished(outcome);
    return result;
  }

  GrowthResult growth;
  try {
    if (counted) {
      growth = counted->Replay(observer, poll);
    } else if (stopped_before_growth) {
      growth.ending = GrowthEnding::kStopped;
    } else {
      growth = GrowChains(*table, observer, poll, growth_options);
    }
  } catch (const MemoryBudgetExceeded&) {
    // Growth knows only its own share; the user set the whole budget.
    throw MemoryBudgetExceeded(budget);
  }
  counted.reset();
  if (!growth.chains.empty()) observer.LongestChainsFound(growth.chains);

  result.ending = growth.ending;
  result.longest_length = growth.longest_length;
  result.peak_storage_bytes = growth.peak_storage_bytes;
  result.stored_chains = growth.stored_chains;

  // Growth began the output stage itself when it had chains to walk.
  if (!growth.output_began) observer.OutputStep(1);
  // The lines stay in the chains' compact form; whoever shows or writes
  // them renders each one as it goes.
  if (!growth.chains.empty()) {
    result.result_lines = ChainLines(std::move(table), std::make_shared<const ChainSet>(std::move(growth.chains)));
  }
  observer.OutputStep(2);
  result.fewer_than_memo_limit = result.result_lines.size() < kResultMemoLimit;
  if (result.fewer_than_memo_limit) observer.FewResultLinesMade(result.result_lines);

  const SearchObserver::Clock::time_point ended = observer.Now();
  SearchOutcome outcome;
  outcome.ending = result.ending;
  outcome.longest_length = result.longest_length;
  outcome.chain_count = result.result_lines.size();
  outcome.elapsed = ended - started;
  result.outcome = outcome;
  observer.Finished(outcome);
  return result;
}

}  // namespace kototsuna
