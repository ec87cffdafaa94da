// Chain growth: every chain of distinct linked words, length by length.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "conditions/chain_conditions.h"
#include "engine/chain_set.h"
#include "engine/memory_budget.h"
#include "engine/resident_memory.h"
#include "engine/search_limits.h"
#include "engine/search_outcome.h"
#include "engine/search_view.h"
#include "engine/stop_poll.h"
#include "engine/wide_count.h"
#include "engine/word_table.h"

namespace kototsuna {

struct GrowthOptions {
  // Conditions on the chain. RunEngineSearch builds its word table with
  // them; GrowChains and CountGrowth read them from the table they are
  // given (WordTable's conditions).
  ChainConditions conditions;
  // Bytes growth may hold for its chain lists. Unset: the run's whole
  // budget as the environment or the machine gives it (memory_budget.h),
  // read when the run starts; reading it costs more than a small search.
  std::optional<std::size_t> memory_budget_bytes;
  // When set, the bytes growth and its output walk hold are added to it
  // (and taken off as they are released), so that another thread can show
  // them while the run works.
  std::atomic<std::size_t>* memory_in_use = nullptr;
  // When set, growth also fails at its budget once the process's resident
  // memory passes this cap (resident_memory.h), read as growth acquires.
  const ResidentCap* resident_cap = nullptr;
  // Threads a large phase is split over: 0 for one per core, 1 for none
  // besides the caller's. The chains, counts and labels are the same
  // either way; the poll is asked for every pair tried either way, and
  // also while one thread waits for the other.
  unsigned threads = 0;
  // Phases that extend fewer states than this stay on one thread; 0 for
  // the engine's own threshold (StrategyChooser, docs/ENGINE.md). Tests
  // set it low to split small runs.
  std::size_t split_states = 0;
  // Lists of up to 256 words whose chains seldom end alike are counted
  // faster by visiting every chain than by growth over states. kAuto
  // switches once a length shows it (StrategyChooser), kNever never
  // does, kAlways does from PHASE3 on. The chains, counts and labels are
  // the same either way. Tests force each.
  enum class DepthFirst { kAuto, kNever, kAlways };
  DepthFirst depth_first = DepthFirst::kAuto;
  // Chains the enumeration may visit before it gives up and growth over
  // states goes on; 0 for the engine's own limit. Tests set it low.
  std::uint64_t depth_first_chains = 0;
};

struct GrowthResult {
  GrowthEnding ending = GrowthEnding::kNoPair;
  int longest_length = 0;
  bool output_began = false;           // growth gave the observer OutputStep(1) before its output walk
  ChainSet chains;                     // the keys handed over; empty unless kExhausted or kFullLength
  std::size_t peak_storage_bytes = 0;  // most bytes held at once for chain lists
  std::uint64_t stored_chains = 0;     // chains stored over all lengths: states, or class chains in large groups
  // [k]: the word chains of k words, from 2 to the longest length reached;
  // [k] for larger k and [0], [1] are 0.
  std::array<WideCount, kMaxChainLength + 1> word_chains{};
  // [k]: what growth stored for length k (the same kind as stored_chains).
  std::array<std::uint64_t, kMaxChainLength + 1> stored_by_length{};
  int phases_on_two_threads = 0;  // phases whose states two threads looked up
};

// Runs PHASE2 to PHASE24 over `table`. At the start of each phase k it calls
// observer.PhaseStarted(k, count); before every examined combination
// it calls poll.Poll(). Pairs are looked up by their first word, so the
// examined combinations are: in phase 2, each word a with each word whose
// head is a's tail (a itself included, and then refused); in phase k, each
// chain of k-1 words with each word that may follow its last word. Where
// growth turns to depth-first enumeration (GrowthOptions::depth_first),
// the phases after are announced together once it has counted them all,
// and it polls once per eight chains it visits. Throws
// MemoryBudgetExceeded when the budget is exceeded.
GrowthResult GrowChains(const WordTable& table, SearchObserver& observer, StopPoll& poll,
                        const GrowthOptions& options = {});

// A growth run ahead of time, without the output walk, and kept: its
// counts make an exact forecast, and Replay() then gives the run's phases
// and polls as growth would, and the chains, without growing again.
class CountedGrowth {
 public:
  virtual ~CountedGrowth() = default;
  // The figures of the run, without chains (GrowthResult::chains empty).
  virtual const GrowthResult& counts() const = 0;
  // Calls observer.PhaseStarted for each phase, each followed by one
  // poll.Poll() per pair growth tried in it, as GrowChains on one thread
  // would; then, unless the poll asked for a stop, walks the longest
  // chains. Once only. Throws MemoryBudgetExceeded.
  virtual GrowthResult Replay(SearchObserver& observer, StopPoll& poll) = 0;
};

// Grows as GrowChains does within `options` but stops before the output
// walk; nothing when growth would try more than `pair_limit` pairs or
// exceed the budget. `run_poll`, when given, is asked (CheckNow) every few
// thousand pairs: when it asks for a stop, the counted growth's counts end
// kStopped, and Replay() gives the phases reached and the stop, without
// polls.
std::unique_ptr<CountedGrowth> CountGrowth(const WordTable& table, const GrowthOptions& options,
                                           std::uint64_t pair_limit, StopPoll* run_poll = nullptr);

}  // namespace kototsuna
