// What an exhaustive search will cost, estimated right after PHASE1.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "engine/search_limits.h"
#include "engine/resident_memory.h"
#include "engine/stop_poll.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"

namespace kototsuna {

struct GrowthResult;

// A run whose forecast needs this many times its memory budget or more asks
// before growing: it would almost surely stop at the budget after long work.
inline constexpr double kForecastConsentFactor = 100;

struct ForecastOptions {
  // Pairs that growth may try while the forecast counts its states (the
  // whole run but the output walk, see chain_growth.h); a run that needs
  // no more is forecast exactly, with the memory it really held; a run
  // (RunEngineSearch) then keeps that growth instead of growing again. At
  // most some tens of milliseconds (a folded 150-word dictionary sample
  // tries about 200,000 pairs in 8 ms here). 0 goes straight to the
  // estimate.
  std::uint32_t state_count_limit = std::uint32_t{1} << 20;
  // The probing stops here even when its estimates still move. Only lists
  // far larger than the run accepts come near it, since the probing's own
  // work is bounded by the list's size; a list always gives the same
  // forecast unless this limit cuts it short.
  std::chrono::milliseconds time_limit{1000};
  // The random probes' seed: the same list always gives the same forecast.
  std::uint64_t seed = 0x6B6F746F74756E61u;
  // Class chains counted one by one before probing starts. A tree of class
  // chains this small is counted whole and the forecast is exact. The
  // deeper the counted top, the steadier the probes below it: on a 200-word
  // dictionary sample (25 million longest chains of 24), 2^13 put the
  // counts of lengths 21 to 24 a hundred thousand times too low and the
  // memory at a third of what the run held; 2^18 (4 MB) keeps lengths up
  // to 22 within a factor of 2 and the memory within 2 for every seed
  // tried, and with the default seed every length within 3; the longest
  // lengths stay hit or miss (other seeds put length 24 anywhere from 1.5
  // times too high to a million times too low).
  std::size_t enumeration_limit = std::size_t{1} << 18;
  // Steps down the tree the probes may take in all; 0 sets it by the list's
  // size (a few dozen words get a few milliseconds, 9999 well under a
  // second).
  std::size_t step_limit = 0;
  // Pairs growth itself may try, when the list is beyond the exact count,
  // to count its first lengths: those replace the probes' estimates, and
  // the deepest of them corrects the lengths below it (RefineForecast).
  // About a third of a second on a 200-word dictionary sample. 0 leaves
  // every length beyond the counted top to the probes.
  std::uint64_t early_growth_pairs = std::uint64_t{1} << 23;
  // What that growth may hold, and the run's cap on resident memory (none:
  // no cap). A run passes its own budget when that is smaller: the
  // forecast must not take more memory than the search may.
  std::size_t early_growth_budget_bytes = std::size_t{256} << 20;
  const ResidentCap* resident_cap = nullptr;
};

// The cost of a run of growth over a word table, as growth will meet it.
// Figures are doubles: counts pass 2^64 long before memory runs out, and
// beyond 2^53 an estimate needs no more digits. Its many members are the
// figures the texts, the tool's table and RefineForecast read one by one;
// it is a plain value handed over whole, so they stay side by side.
struct SearchForecast {
  // Every figure was counted, none estimated (exact up to 2^53).
  bool exact = false;
  // Made for the search without the conditions a chain's beginning
  // decides (a first word or kana), which grows those chains and more: a
  // bound from above on what the search under them will meet.
  bool without_beginning = false;
  // [k]: the chains of k words, what the label of PHASE k+1 shows; [1] is
  // the table's size, as PHASE2 shows it. [0] is unused.
  std::array<double, kMaxChainLength + 1> word_chains{};
  // [k]: what growth stores and extends for length k: its states when
  // they were counted, else the chains of k classes of interchangeable
  // words (WordClasses), of which a state stands for one or more.
  std::array<double, kMaxChainLength + 1> stored{};
  // [k]: the range the chains of k words are put in, lowest to highest;
  // both equal word_chains[k] where it was counted. Wide enough to hold
  // the truth on nine lists in ten of those measured (see the README).
  std::array<double, kMaxChainLength + 1> word_chains_low{};
  std::array<double, kMaxChainLength + 1> word_chains_high{};
  // Lengths 2 to this were counted, not estimated (all when exact): by the
  // top of the class chains' tree, by growth, or by RefineForecast.
  int counted_length = 0;
  // The longest length with chains: the length of the chains handed over;
  // 0 when no word can follow another.
  int reach = 0;
  // What growth stores over all lengths, 2 to `reach`.
  double stored_in_all = 0;
  // Bytes growth and the output will hold at most at once: what growth
  // stores and the longest chains' compact result lines; and the range.
  double memory_bytes = 0;
  double memory_bytes_low = 0;
  double memory_bytes_high = 0;
  // Seconds of the whole run on this machine's kind of processor: growth,
  // the walk to the longest chains and the writing of their keys; and the
  // range.
  double seconds = 0;
  double seconds_low = 0;
  double seconds_high = 0;
  // The cost model the memory and the time are worked out with, kept so
  // that RefineForecast can work them out again: bytes and seconds per
  // stored chain and per longest chain (the walk's output and its keys).
  double bytes_per_stored = 0;
  double bytes_per_longest_chain = 0;
  double seconds_per_stored = 0;
  double seconds_per_longest_chain = 0;
  // Random probes made (0 when exact).
  std::uint64_t probes = 0;
  // The run's poll asked for a stop before the forecast was done; the
  // figures are then unfinished.
  bool stopped = false;

  // Filled in by the run (RunEngineSearch), 0 from ForecastSearch alone:
  // the run's whole memory budget and what the run holds outside growth
  // (word table, its classes, the debug list's lines).
  std::size_t budget_bytes = 0;
  std::size_t held_outside_growth_bytes = 0;
};

// Counts or estimates what growth over `table` will meet. Lists whose
// growth tries at most options.state_count_limit pairs are counted by
// growth itself, without its output walk. Otherwise small trees of class
// chains are counted whole, and larger ones are counted down to the
// deepest length whose class chains number at most
// options.enumeration_limit in all, and below that estimated by Knuth's
// random probes, each weighted by the product of the branching it passed
// through, until the estimates settle or the work bound for a list of this
// size is spent. Growth then counts the first lengths within
// options.early_growth_pairs pairs; those replace the estimates, and the
// lengths below come from their growth factors and the probes together,
// each in a range. `run_poll`, when given, is asked (CheckNow) every few
// hundred probes and every few thousand pairs, and a stop ends the
// forecast at once (stopped).
SearchForecast ForecastSearch(const WordTable& table, const WordClasses& classes, const ForecastOptions& options = {},
                              StopPoll* run_poll = nullptr);

// The exact forecast of a growth that has ended (not stopped) without its
// output walk (CountGrowth): its counts, the memory it held, and the walk's
// share estimated.
SearchForecast ForecastFromGrowth(const WordTable& table, const GrowthResult& growth);

// The forecast brought up to date by growth's own count of the chains of
// `length` words, as PhaseStarted(length + 1, count) reports it: that
// length becomes counted, and the lengths below it, the memory and the time
// move by the factor the estimate was off there, within ranges narrowed to
// what is still left to estimate. Front ends call it as phases arrive; an
// exact forecast, or a length already counted, is returned unchanged.
SearchForecast RefineForecast(const SearchForecast& forecast, int length, double count);

// True when the forecast needs kForecastConsentFactor times its budget or
// more; never when no budget was filled in.
bool FarBeyondBudget(const SearchForecast& forecast);

}  // namespace kototsuna
