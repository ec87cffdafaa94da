// What a search run reports while it works, to whoever presents it.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/search_outcome.h"
#include "engine/wide_count.h"

namespace kototsuna {

class ChainLines;
class ChainSet;
class WordTable;
struct SearchForecast;

// A run's events, in the order they come: PhaseStarted(1, 0), TableBuilt,
// ForecastMade, ProceedDespiteForecast only when the forecast is far beyond
// the budget (if it declines: Now() and Finished, nothing in between),
// PhaseStarted(k, count) for each growth phase, OutputStep(1) as the output
// stage begins (before the walk to the longest chains, which may take
// minutes), OutputProgress as that walk goes, LongestChainsFound when
// growth hands chains over, OutputStep(2), FewResultLinesMade
// when there are few enough lines, Now() once, then Finished. The engine
// makes no text: the window, the command-line tool and the tests each make
// their own from these (texts/search_texts.h). Events arrive on the run's thread;
// the references they carry are valid only during the call. An event that
// is not overridden is ignored.
class SearchObserver {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~SearchObserver() = default;

  // PHASE `phase` (1 to kMaxChainLength) has begun. `count` is what it works
  // through: the words for PHASE2, the chains of phase-1 words after that;
  // 0 for PHASE1, which builds the word table and counts nothing. Counts
  // are exact and may pass 2^64 on lists of interchangeable words.
  virtual void PhaseStarted(int /*phase*/, const WideCount& /*count*/) {}
  // PHASE1 has built the word table.
  virtual void TableBuilt(const WordTable& /*table*/) {}
  // PHASE1's forecast of what growth will cost (search_forecast.h), with
  // the run's budget and the bytes it holds outside growth filled in.
  virtual void ForecastMade(const SearchForecast& /*forecast*/) {}
  // Asked after ForecastMade when the forecast needs kForecastConsentFactor
  // times the budget or more (FarBeyondBudget): true lets growth start;
  // false ends the run before growth, with SearchOutcome::declined. An
  // observer that asks nobody declines: such a run would almost surely end
  // at its budget after long work, holding the machine's memory meanwhile.
  virtual bool ProceedDespiteForecast(const SearchForecast& /*forecast*/) { return false; }
  // Growth handed over the longest chains; not called when it found none.
  virtual void LongestChainsFound(const ChainSet& /*chains*/) {}
  // The output stage reached step `step` of kOutputSteps (search_limits.h):
  // 1 when it begins, before the walk to the longest chains; 2 once the
  // result lines are made.
  virtual void OutputStep(int /*step*/) {}
  // The walk to the longest chains has kept `share` of them (0 to 1, rising
  // in steps, at most a few hundred calls). Not called for walks too short
  // to ask the poll.
  virtual void OutputProgress(double /*share*/) {}
  // The result lines, only when there are fewer than kResultMemoLimit, so
  // few that they may be shown as soon as the run ends.
  virtual void FewResultLinesMade(const ChainLines& /*lines*/) {}
  // The run is over.
  virtual void Finished(const SearchOutcome& /*outcome*/) {}
  // The clock the elapsed time is read from.
  virtual Clock::time_point Now() { return Clock::now(); }
};

}  // namespace kototsuna
