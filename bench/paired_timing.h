// The engine and the depth-first enumeration timed in alternating pairs on one list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "word_lists.h"

namespace kototsuna::bench {

struct PairedTimes {
  std::vector<double> engine_seconds;  // whole RunEngineSearch, items to longest chains
  std::vector<double> dfs_seconds;     // table, successors and enumeration
  std::vector<double> ratios;          // engine / depth-first, pair by pair
  int repeats = 1;                     // runs per side in a pair, times averaged over them
  bool engine_capped = false;          // stopped at the cap
  bool dfs_capped = false;
  std::string engine_failure;  // the budget's message when the engine gave up
  int longest_length = 0;
  std::uint64_t longest_count = 0;
  std::uint64_t stored_chains = 0;             // over all lengths
  std::vector<std::string> chains_per_length;  // from 2 words on
  std::string keys_check;                      // "identical", "DIFFERENT" or why it was not checked
};

// Runs `pairs` pairs, the engine first in even pairs and the depth-first
// enumeration first in odd ones, so that a load coming and going weighs on
// both alike. A first pair records the counts and compares the keys; when
// it was quick, each side is repeated within a pair to last at least 0.2 s
// and that first pair is not counted. Each run is stopped after
// `cap_seconds`; once either is, no further pairs are run.
PairedTimes TimeInPairs(const WordList& list, int pairs, double cap_seconds);

}  // namespace kototsuna::bench
