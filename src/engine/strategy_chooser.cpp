/*
 * Picks how growth runs: the width of its states, its thread count and whether it turns to
 * depth-first enumeration. A zero thread, split or enumeration option selects a default, and the
 * hardware's thread count is asked for only on first use. The turn to depth-first is granted at
 * most once per chooser, as later calls return false.
 */
#include "internal/strategy_chooser.h"

#include <algorithm>
#include <thread>

#include "internal/cells.h"

namespace kototsuna::chain_storage {

StrategyChooser::StrategyChooser(const GrowthOptions& options, std::size_t words)
    : words_(words),
      threads_(options.threads),
      split_states_(options.split_states != 0 ? options.split_states : kSplitStates),
      depth_first_(options.depth_first),
      depth_first_limit_(options.depth_first_chains != 0 ? options.depth_first_chains : kDepthFirstLimit) {}

GrowthPath StrategyChooser::PathFor(std::size_t group_bits) {
  // One bit is needed beyond the group's own: 63 group bits still fit one 64-bit word, 64 take
  // two.
  const std::size_t bits = group_bits + 1;
  if (bits <= 64) return GrowthPath::kStates1;
  if (bits <= 128) return GrowthPath::kStates2;
  if (bits <= 256) return GrowthPath::kStates4;
  return GrowthPath::kClassChains;
}

unsigned StrategyChooser::Threads() {
  if (threads_ == 0) threads_ = std::max(1u, std::thread::hardware_concurrency());
  return threads_;
}

bool StrategyChooser::TurnsToDepthFirst(std::size_t states, const WideCount& word_chains) {
  // The enumeration keeps its words in byte cells and its sets in at most
  // four 64-bit words.
  if (depth_first_judged_ || !WordsFitByteCells(words_) || depth_first_ == GrowthOptions::DepthFirst::kNever) {
    return false;
  }
  if (depth_first_ == GrowthOptions::DepthFirst::kAlways) return depth_first_judged_ = true;
  // Too few states to judge by: the question stays open for a later call.
  if (states < kDepthFirstProbeStates) return false;
  depth_first_judged_ = true;
  return word_chains.ToDouble() < kDepthFirstMerge * static_cast<double>(states);
}

std::size_t StrategyChooser::DepthFirstSetWords() const {
  if (words_ <= 64) return 1;
  if (words_ <= 128) return 2;
  return 4;
}

}  // namespace kototsuna::chain_storage
