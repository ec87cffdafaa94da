// How a search ended, as data for whoever presents it.
#pragma once

#include <chrono>
#include <cstddef>

#include "conditions/chain_conditions.h"

namespace kototsuna {

// How growth ended.
enum class GrowthEnding {
  kNoPair,      // no word can follow any other: nothing handed over
  kExhausted,   // length k had no chain: the chains of k-1 words are handed over
  kFullLength,  // chains of 24 words exist: those are handed over
  kStopped,     // a stop was requested: nothing handed over
};

// The end of a run.
struct SearchOutcome {
  GrowthEnding ending = GrowthEnding::kNoPair;
  int longest_length = 0;       // words per chain handed over; 0 when none were
  std::size_t chain_count = 0;  // chains handed over, one result line each
  // From the moment the user asked for the search to after the result lines
  // were handed on.
  std::chrono::nanoseconds elapsed{};
  // Growth never started: the forecast was far beyond the budget and the
  // observer declined to go on (ending is then kStopped).
  bool declined = false;
  // The run had conditions on the chain: no chain handed over then means
  // that none meets them.
  bool conditioned = false;
  // Why the conditions themselves rule every chain out; growth then never
  // started.
  ConditionConflict conflict = ConditionConflict::kNone;
};

}  // namespace kototsuna
