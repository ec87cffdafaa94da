// One search run: PHASE1, chain growth and the output stage.
#include "engine/search_run.h"

#include <memory>

#include "engine/search_texts.h"
#include "engine/word_table.h"

namespace kototsuna {
namespace {

std::size_t LinesBytes(const std::vector<std::string>& lines) {
  std::size_t bytes = lines.capacity() * sizeof(std::string);
  for (const std::string& line : lines) {
    if (line.capacity() > sizeof(std::string) - 1) bytes += line.capacity() + 1;
  }
  return bytes;
}

// What is left of the run's budget once `bytes` are held outside the chain
// lists.
std::size_t RemainingBudget(std::size_t left, std::size_t bytes, std::size_t budget) {
  if (bytes >= left) throw MemoryBudgetExceeded(BudgetExceededText(budget));
  return left - bytes;
}

}  // namespace

SearchRunResult RunEngineSearch(const std::vector<std::string>& items, bool fold,
                                SearchView::Clock::time_point started, SearchView& view,
                                StopPoll& poll, const GrowthOptions& options) {
  view.ShowPhase(1, PhaseLabel(1));
  auto table = std::make_shared<const WordTable>(items, fold);
  GrowthOptions growth_options = options;
  const std::size_t budget = options.memory_budget_bytes;
  growth_options.memory_budget_bytes = RemainingBudget(budget, table->HeldBytes(), budget);
  {
    std::vector<std::string> tango_lines;
    tango_lines.reserve(table->size());
    for (std::size_t n = 0; n < table->size(); ++n) tango_lines.push_back(table->TangoLine(n));
    // The view keeps a copy of these lines as long as the results.
    growth_options.memory_budget_bytes =
        RemainingBudget(growth_options.memory_budget_bytes, LinesBytes(tango_lines), budget);
    view.ShowTangoLines(tango_lines);
  }

  GrowthResult growth;
  try {
    growth = GrowChains(*table, view, poll, growth_options);
  } catch (const MemoryBudgetExceeded&) {
    // Growth knows only its own share; the user set the whole budget.
    throw MemoryBudgetExceeded(BudgetExceededText(budget));
  }
  if (!growth.chains.empty()) view.ShowKeys(growth.chains);

  SearchRunResult result;
  result.ending = growth.ending;
  result.LongestLength = growth.LongestLength;
  result.peak_storage_bytes = growth.peak_storage_bytes;
  result.stored_chains = growth.stored_chains;

  view.ShowPhase(kGaugeMax - 1, std::string(kOutputStageText));
  view.BeginOutput();
  // The lines stay in the chains' compact form; whoever shows or writes
  // them renders each one as it goes.
  if (!growth.chains.empty()) {
    result.result_lines = ChainLines(std::move(table), std::make_shared<const ChainSet>(std::move(growth.chains)));
  }
  view.ShowPhase(kGaugeMax, std::string(kOutputStageText));
  result.show_in_memo = result.result_lines.size() < kResultMemoLimit;
  if (result.show_in_memo) view.ShowResultLines(result.result_lines);

  const SearchView::Clock::time_point ended = view.Now();
  std::string outcome = SummaryText(result.LongestLength, result.result_lines.size(),
                                    FormatElapsed(ended - started));
  if (result.result_lines.empty()) outcome = kNotFoundText;
  if (result.ending == GrowthEnding::kStopped) outcome = kStoppedText;
  result.outcome_text = outcome;
  view.ShowOutcome(outcome, !result.result_lines.empty());
  return result;
}

}  // namespace kototsuna
