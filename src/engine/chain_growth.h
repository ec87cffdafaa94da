// Chain growth: every chain of distinct linked words, length by length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/memory_budget.h"
#include "engine/stop_poll.h"
#include "engine/word_table.h"

namespace kototsuna {

class SearchView;

// How growth ended.
enum class GrowthEnding {
  kNoPair,      // no word can follow any other: nothing handed over
  kExhausted,   // length k had no chain: the chains of k-1 words are handed over
  kFullLength,  // chains of 24 words exist: those are handed over
  kStopped,     // a stop was requested: nothing handed over
};

// Growth needed more storage than its budget allows. The storage is released
// before this leaves the engine.
class MemoryBudgetExceeded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GrowthOptions {
  // Bytes growth may hold for its chain lists. Defaults to the run's whole
  // budget as the environment or the machine gives it (memory_budget.h).
  std::size_t memory_budget_bytes = MemoryBudgetFromEnvironment();
};

// The longest chains that growth hands over, in key order, held compactly.
// Keys are rendered as text only on request.
class ChainSet {
 public:
  ChainSet();
  ~ChainSet();
  ChainSet(ChainSet&&) noexcept;
  ChainSet& operator=(ChainSet&&) noexcept;

  // Number of chains.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // Words per chain (LongestLength); 0 when empty.
  int length() const;
  // Writes the word numbers of chain i, in play order, to out[0..length()).
  void WordsOf(std::size_t i, int* out) const;
  // The key of chain i: the slot texts of its words run together.
  std::string Key(std::size_t i) const;
  // Visits every chain in order with its word numbers (length() of them).
  // Much faster than WordsOf for each i in turn; use it for whole lists.
  void ForEachChain(const std::function<void(const int* words)>& visit) const;
  // The same, until `visit` returns false; returns false when it did.
  bool ForEachChainWhile(const std::function<bool(const int* words)>& visit) const;
  // Bytes held for the chains, counted on the run's memory budget.
  std::size_t HeldBytes() const;
  // Every key in order.
  std::vector<std::string> Keys() const;

  class Storage;  // the engine's own representation

 private:
  template <typename T>
  friend class Growth;
  std::unique_ptr<Storage> storage_;
};

struct GrowthResult {
  GrowthEnding ending = GrowthEnding::kNoPair;
  int LongestLength = 0;
  ChainSet chains;  // the keys handed over; empty unless kExhausted or kFullLength
  std::size_t peak_storage_bytes = 0;  // most bytes held at once for chain lists
  std::uint64_t stored_chains = 0;     // chains stored over all lengths
};

// Runs PHASE2 to PHASE24 over `table`. At the start of each phase k it calls
// view.ShowPhase(k, PhaseText(k, count)); before every examined combination
// it calls poll.Poll(). Pairs are looked up by their first word, so the
// examined combinations are: in phase 2, each word a with each word whose
// head is a's tail (a itself included, and then refused); in phase k, each
// chain of k-1 words with each word that may follow its last word. Throws
// MemoryBudgetExceeded when the budget is exceeded.
GrowthResult GrowChains(const WordTable& table, SearchView& view, StopPoll& poll,
                        const GrowthOptions& options = {});

}  // namespace kototsuna
