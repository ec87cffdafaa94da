// One search from the word table to the outcome text, behind a small view.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/chain_lines.h"
#include "engine/stop_poll.h"

namespace kototsuna {

// What a run shows while it works. The window implements it with its
// controls, the command-line tool with standard error, tests with records.
class SearchView {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~SearchView() = default;

  // Gauge position and phase label text (UTF-8). Called with 1 and
  // "PHASE1  ", with k and PhaseText(k, count) for each growth phase, and with
  // 25 and 26 and "結果出力中" in the output stage.
  virtual void ShowPhase(int gauge, const std::string& label) = 0;
  // The word table's lines (Shift-JIS), once PHASE1 has built it.
  virtual void ShowTangoLines(const std::vector<std::string>& lines) = 0;
  // The keys of the longest chains, when growth hands any over.
  virtual void ShowKeys(const ChainSet& chains) = 0;
  // The output stage has begun: the result memo may be enabled again.
  virtual void BeginOutput() {}
  // The result lines, only when there are fewer than kResultMemoLimit.
  virtual void ShowResultLines(const ChainLines& lines) = 0;
  // The outcome label's text (UTF-8); `has_results` enables the results menu.
  virtual void ShowOutcome(const std::string& text, bool has_results) = 0;
  // The clock the elapsed time is read from.
  virtual Clock::time_point Now() { return Clock::now(); }
};

struct SearchRunResult {
  GrowthEnding ending = GrowthEnding::kNoPair;
  int LongestLength = 0;
  ChainLines result_lines;  // Shift-JIS, "→" (81 A8) between words; made when read
  std::string outcome_text;               // what ShowOutcome was given
  bool show_in_memo = false;              // fewer than kResultMemoLimit lines: shown at once
  std::size_t peak_storage_bytes = 0;
  std::uint64_t stored_chains = 0;
};

// Runs PHASE1, growth and the output stage for `items` (at least 2, at most
// kMaxSearchWords: the caller applies GuardMessage first). `started` is the
// moment the user asked for the search; the elapsed time runs from it to
// after the result lines are shown. The budget in `options` covers
// everything the run holds: the word table and its debug lines, the chain
// lists, and the result lines it leaves behind. Throws
// MemoryBudgetExceeded.
SearchRunResult RunEngineSearch(const std::vector<std::string>& items, bool fold,
                                SearchView::Clock::time_point started, SearchView& view,
                                StopPoll& poll, const GrowthOptions& options = {});

}  // namespace kototsuna
