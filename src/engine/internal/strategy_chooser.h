// Which of growth's paths a list takes, decided in one place.
//
// docs/ENGINE.md gives these decisions as a table, with a worked example.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/chain_growth.h"
#include "engine/wide_count.h"

namespace kototsuna::chain_storage {

// How growth holds the chains between lengths.
enum class GrowthPath {
  kStates1,      // states, a class's uses in one 64-bit word of bits
  kStates2,      // states, in two
  kStates4,      // states, in four
  kClassChains,  // every chain of classes, in groups too large for states
};

// The 64-bit words of a state's uses on `path`; 0 for kClassChains.
constexpr std::size_t UseWordsOf(GrowthPath path) {
  switch (path) {
    case GrowthPath::kStates1:
      return 1;
    case GrowthPath::kStates2:
      return 2;
    case GrowthPath::kStates4:
      return 4;
    case GrowthPath::kClassChains:
      return 0;
  }
  return 0;
}

// Decides, for one run over a list of `words` words, how it grows, when it
// turns to depth-first enumeration and which phases two threads share. The
// options only force or tune what the engine would decide itself.
class StrategyChooser {
 public:
  // Phases that extend fewer states than this stay on one thread: both
  // threads walk every pair and the states are copied once more, which pays
  // only once looking the children up misses the cache.
  static constexpr std::size_t kSplitStates = std::size_t{1} << 16;
  // The depth-first rule waits for the first length of this many states:
  // the first few lengths tell little about how chains merge.
  static constexpr std::size_t kDepthFirstProbeStates = 1024;
  // Fewer word chains per state than this at that length: states merge too
  // little to pay for themselves, and visiting every chain is cheaper.
  static constexpr double kDepthFirstMerge = 3.0;
  // Chains the enumeration visits before it gives up, for a list that
  // merges later than its probe length showed; growth over states goes on.
  static constexpr std::uint64_t kDepthFirstLimit = std::uint64_t{1} << 23;

  StrategyChooser(const GrowthOptions& options, std::size_t words);

  // The path for a list whose largest strongly connected group needs
  // `group_bits` bits of uses. One bit more is taken: the last bit stands
  // for "another group" and is never set. Sets of more than four 64-bit
  // words would cost more memory traffic than keeping every class chain.
  static GrowthPath PathFor(std::size_t group_bits);

  // Whether a phase that extends `parents` states is shared by two threads.
  bool SplitsPhase(std::size_t parents) { return parents >= split_states_ && Threads() >= 2; }

  // The threads the run may use; asked of the system only when first
  // needed, since asking costs more than a small search.
  unsigned Threads();

  // Asked after each length growth over states makes, before the last:
  // whether to leave the rest to depth-first enumeration, the length just
  // made having `states` states that stand for `word_chains` word chains.
  // Says yes at most once, and once it has judged a length by its merge
  // (or said yes), no for the rest of the run.
  bool TurnsToDepthFirst(std::size_t states, const WideCount& word_chains);

  // The most chains the enumeration may visit.
  std::uint64_t depth_first_limit() const { return depth_first_limit_; }
  // The 64-bit words of the enumeration's sets of words: 1, 2 or 4.
  std::size_t DepthFirstSetWords() const;

 private:
  std::size_t words_;
  unsigned threads_;  // 0 until asked, for one per core
  std::size_t split_states_;
  GrowthOptions::DepthFirst depth_first_;
  std::uint64_t depth_first_limit_;
  bool depth_first_judged_ = false;
};

}  // namespace kototsuna::chain_storage
