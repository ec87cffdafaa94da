// The longest chain of a word list with no limit on its length, proven by
// integer programming, and the exact number of longest chains.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conditions/chain_conditions.h"
#include "engine/resident_memory.h"
#include "kana/word_ends.h"

namespace kototsuna {

class AbandonedSolves;

enum class SolverPhase {
  kSearching,  // looking for the longest length and proving it
  kCounting,   // enumerating every longest class multiset
};

// What the solver reports: after each integer program while searching, once
// as counting starts (the first multiset may take minutes) and for each
// longest multiset while counting (thousands a second at times, so a window
// should throttle what it shows). Called on the thread that called
// SolveLongestChain, while the search waits for the call to return.
struct SolverProgress {
  SolverPhase phase = SolverPhase::kSearching;
  int best_length = 0;  // the longest chain found so far
  int upper_bound = 0;  // no chain is longer than this (proven)
  double elapsed_seconds = 0;
  int rounds = 0;             // rounds of connectivity cuts so far
  int solves = 0;             // integer programs solved so far
  std::size_t multisets = 0;  // longest class multisets counted so far
};

// Fourteen members, each an option a caller sets on its own (most leave
// most at their defaults); grouping them would only lengthen every caller's
// names.
struct SolverOptions {
  EndRules rules;                           // how a word's ends are read (EndsOf)
  ChainConditions conditions;               // every chain returned and counted meets them
  bool count = false;                       // also count every longest chain
  double time_limit_seconds = 0;            // 0: no limit
  // Counting (listing the longest multisets, then the estimate) ends this
  // long after it starts, with a lower bound (0: only the run's limit); the
  // search before it has no limit of its own then.
  double count_time_limit_seconds = 0;
  const std::atomic<bool>* stop = nullptr;  // set from any thread to stop
  std::function<void(const SolverProgress&)> progress;
  // Counting gives a lower bound once this many longest class multisets
  // have been counted (0: no limit).
  std::size_t max_multisets = 1000000;
  // When counting gives a lower bound, the estimate beside it comes from
  // rounds of independent samples of the multisets left, whose budget (the
  // nodes each sample keeps a level) doubles round after round: with a
  // time limit while there is time (listing the multisets gets a quarter
  // of the time left when counting starts, the samples the rest), without
  // one up to this budget (0: no estimate).
  long estimate_budget = 64;
  // Seeds the samples: the same list and seed always give the same
  // estimate at the same budget and number of samples.
  std::uint64_t estimate_seed = 1;
  // The threads that draw samples at once (0: one a core, eight at most).
  // One whenever `at_check` is set: a test counts its calls in order.
  int sample_threads = 0;
  // The resident memory the run may reach (none: no cap), and the budget
  // the cap was measured from, which the messages name.
  std::optional<ResidentCap> memory_cap;
  std::size_t memory_budget_bytes = 0;
  // Where the search's thread goes when a stop or the time limit has not
  // been obeyed within SolveExchange::kGrace (see AbandonedSolves): the
  // call then returns what was found so far. Null: the search runs on the
  // calling thread and returns when it has seen its limits, which a single
  // step of the linear solver can hold up for a few tenths of a second.
  AbandonedSolves* abandoned = nullptr;
  // Called on the solving thread at every check of the limits once the
  // list has been read into classes, when set: a test holds the search
  // there to stand for a step of the linear solver that does not look at
  // its limits for a while.
  std::function<void()> at_check;
};

enum class SolverOutcome {
  kProven,        // no chain is longer than the one returned
  kStopped,       // the stop flag was set before the proof
  kTimeLimit,     // the time limit ran out before the proof
  kMemoryBudget,  // the memory cap was exceeded before the proof
};

enum class CountState {
  kNotCounted,  // not asked for, or the length is not proven
  kExact,
  kLowerBound,  // stopped, timed out, over the memory cap or at max_multisets while counting
};

// Eighteen members: one plain record of what a run ends with, each read on
// its own by the texts, the tools and the tests.
struct SolverResult {
  SolverOutcome outcome = SolverOutcome::kProven;
  std::vector<int> chain;   // list positions (0-based), in chain order
  int length = 0;           // chain.size(); 0 when no two items link
  int upper_bound = 0;      // equals length when proven
  std::string count = "0";  // decimal, every digit
  CountState count_state = CountState::kNotCounted;
  // With a lower bound, when there was time for one: an estimate of the
  // exact count (decimal digits, never below `count`; empty when none was
  // made), the budget and number of the samples behind it, and the factor
  // it is stated within: the exact count is said to lie between the
  // estimate divided and multiplied by it (from the spread of independent
  // samples).
  std::string estimate;
  long estimate_budget = 0;
  int estimate_samples = 0;
  double estimate_factor = 0;
  int rounds = 0;             // rounds of connectivity cuts, search and counting
  int solves = 0;             // integer programs solved
  std::size_t multisets = 0;  // longest class multisets counted
  double elapsed_seconds = 0;
  // The search or the count ended at the memory cap; the budget it was
  // measured from, for the message.
  bool over_memory_budget = false;
  std::size_t memory_budget_bytes = 0;
  // Conditions were in force, so an empty chain means that none meets
  // them; `conflict` says why when the conditions themselves rule every
  // chain out (the result is then proven at once).
  bool conditioned = false;
  ConditionConflict conflict = ConditionConflict::kNone;
};

// Finds a longest chain of `items` (Shift-JIS list items) that meets
// options.conditions and, with options.count, how many such longest
// chains there are. A chain has at least two items; when no two items link
// (under the conditions) the chain is empty, its length 0 and its count 0.
// The same list and options always give the same chain.
// Throws MemoryBudgetExceeded when the memory cap is exceeded before the
// search is set up (the list read into classes and the program built), and
// std::runtime_error when the integer programming library fails.
SolverResult SolveLongestChain(const std::vector<std::string>& items, const SolverOptions& options);

}  // namespace kototsuna
