// One search from the word table to the outcome, reported to an observer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/chain_lines.h"
#include "engine/search_forecast.h"
#include "engine/search_view.h"
#include "engine/stop_poll.h"
#include "kana/word_ends.h"

namespace kototsuna {

struct SearchRunResult {
  GrowthEnding ending = GrowthEnding::kNoPair;
  int longest_length = 0;
  ChainLines result_lines;             // Shift-JIS, "→" (81 A8) between words; made when read
  SearchOutcome outcome;               // what Finished was given
  bool fewer_than_memo_limit = false;  // fewer than kResultMemoLimit lines: FewResultLinesMade came
  std::size_t peak_storage_bytes = 0;
  std::uint64_t stored_chains = 0;
  SearchForecast forecast;  // as ForecastMade was given it
  bool declined = false;    // growth never started (SearchOutcome::declined)
};

// Runs PHASE1, growth and the output stage for `items` (at least 2, at most
// kMaxSearchWords: the caller applies GuardMessage first), telling
// `observer` as it goes. `started` is the moment the user asked for the
// search; the elapsed time runs from it to after the result lines are
// handed on. The budget in `options` covers everything the run holds or
// leaves behind: the word table and a presentation's copy of its lines, the
// chain lists, and the result lines; and it holds for the process's
// resident memory, over what it held as the run began, unless
// `options.resident_cap` sets another cap. Throws MemoryBudgetExceeded.
//
// Right after PHASE1 the run forecasts what growth will cost
// (ForecastSearch with `forecast_options`) and reports it; when the
// forecast needs kForecastConsentFactor times the budget or more, growth
// starts only if observer.ProceedDespiteForecast agrees.
// ForecastSearch of `table` (built from `items` under `rules` and
// `conditions`). Its probes know nothing of a chain's beginning: under a
// first word or kana it forecasts the search without them (over a table
// with only the left-out words gone), which meets every chain the search
// meets and more, and says so (SearchForecast::without_beginning).
SearchForecast ForecastSearchUnder(const std::vector<std::string>& items, const EndRules& rules,
                                   const WordTable& table, const ChainConditions& conditions,
                                   const ForecastOptions& options, StopPoll* poll = nullptr);

SearchRunResult RunEngineSearch(const std::vector<std::string>& items, const EndRules& rules,
                                SearchObserver::Clock::time_point started, SearchObserver& observer, StopPoll& poll,
                                const GrowthOptions& options = {}, const ForecastOptions& forecast_options = {});

}  // namespace kototsuna
