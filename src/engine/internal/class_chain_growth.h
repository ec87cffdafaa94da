// Growth in groups too large for states: every chain of classes is kept.
//
// Each phase walks the stored lists of class chains (chain_storage.h),
// entering each chain with children once and counting its classes as it
// goes; the longest class chains are then walked into word chains
// (longest_walk.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/chain_growth.h"
#include "engine/search_limits.h"
#include "engine/search_view.h"
#include "engine/stop_poll.h"
#include "engine/wide_count.h"
#include "internal/chain_storage.h"
#include "internal/class_pairs.h"
#include "internal/growth_ending.h"
#include "internal/metered_vector.h"
#include "internal/narrow.h"

namespace kototsuna::chain_storage {

// The word chains a class chain stands for.
struct Weight {
  std::uint64_t small = 1;  // the count, unless it is wide
  bool is_wide = false;
  WideCount wide;  // the count when it may not fit 64 bits; read only then

  // This weight times `factor`, a class's free words.
  void Times(const Weight& parent, std::uint64_t factor) {
    is_wide = parent.is_wide;
    if (!is_wide) {
      // parent.small < 2^32 and factor < 2^32: the product fits.
      small = parent.small * factor;
      return;
    }
    wide = parent.wide;
    wide *= factor;
  }
  // total += this × factor_sum.
  void AddTimes(WideCount& total, std::uint64_t factor_sum) const {
    if (!is_wide) {
      total.AddProduct(small, factor_sum);
      return;
    }
    WideCount product = wide;
    product *= factor_sum;
    total += product;
  }
};

// PHASE3 to PHASE24 over `levels`, which hold PHASE2's pairs of classes.
// C holds a class number and a child count (ClassesFitByteCells).
template <typename C>
class ClassChainGrowth {
 public:
  // The figures of each length go to `result`, the word chains of the
  // last level made to `level_words`, and, when `pairs_by_phase` is given,
  // the pairs each phase tries there. `uses` is the caller's, to be held
  // for as long as growth's other arrays.
  ClassChainGrowth(Levels<C>& levels, MemoryMeter& meter, const ClassPairs& pairs,
                   const MeteredVector<std::uint32_t>& sizes, MeteredVector<std::uint8_t>& uses,
                   SearchObserver& observer, StopPoll& poll, GrowthResult& result, WideCount& level_words,
                   std::array<std::uint64_t, kMaxChainLength + 1>* pairs_by_phase)
      : levels_(levels),
        meter_(meter),
        pairs_(pairs),
        size_(sizes),
        uses_(uses),
        observer_(observer),
        poll_(poll),
        result_(result),
        level_words_(level_words),
        pairs_by_phase_(pairs_by_phase) {}

  // Grows to the longest length. With kCount some
  // class has more than one word, and chains are weighed by the word chains
  // they stand for.
  template <bool kCount>
  LongerEnding Grow() {
    uses_.Assign(pairs_.classes(), 0);
    for (int k = 3; k <= kMaxChainLength; ++k) {
      const Level<C>& shorter = levels_.At(k - 1);
      observer_.PhaseStarted(k, kCount ? level_words_ : WideCount(shorter.last.size()));
      Level<C>& level = levels_.Add();
      WideCount words;  // word chains of k words
      if (!GrowPhase<kCount>(k, level, words)) return {GrowthEnding::kStopped, 0};
      if (pairs_by_phase_ != nullptr) CountPairsTried(shorter, k);
      level.ShrinkToFit();
      result_.stored_chains += level.last.size();
      if (level.last.empty()) {
        levels_.DropLast();
        return {GrowthEnding::kExhausted, k - 1};
      }
      result_.stored_by_length[static_cast<std::size_t>(k)] = level.last.size();
      result_.word_chains[static_cast<std::size_t>(k)] = kCount ? words : WideCount(level.last.size());
      level_words_ = words;
    }
    return {GrowthEnding::kFullLength, kMaxChainLength};
  }

 private:
  // Walks the chains of k - 1 classes, writing their children to `level`
  // and, with kCount, the word chains of k words to `words`. False on a
  // stop.
  template <bool kCount>
  bool GrowPhase(int k, Level<C>& level, WideCount& words) {
    // The walk's weights by depth.
    std::array<Weight, kMaxChainLength + 1> path_weights{};
    int path_depth = 0;
    LevelBuilder<C> builder(level, meter_, pairs_.most);
    const std::size_t last_slot = static_cast<std::size_t>(k - 2);
    const bool completed = WalkChains(
        levels_, k - 1,
        [&](int c) {
          const std::size_t cls = static_cast<std::size_t>(c);
          if constexpr (kCount) path_weights[path_depth + 1].Times(path_weights[path_depth], size_[cls] - uses_[cls]);
          ++path_depth;
          ++uses_[cls];
        },
        [&](int c) {
          --path_depth;
          --uses_[static_cast<std::size_t>(c)];
        },
        [&](std::size_t, const int* chain) {
          const std::size_t tail = static_cast<std::size_t>(chain[last_slot]);
          Weight weight;
          if constexpr (kCount) weight.Times(path_weights[path_depth], size_[tail] - uses_[tail]);
          ++uses_[tail];
          std::uint64_t factor_sum = 0;
          const std::optional<std::size_t> added = Extend<kCount>(
              builder, tail, [this](std::size_t p) { return uses_[pairs_.follower[p]] >= size_[pairs_.follower[p]]; },
              [this](std::size_t p) { return size_[pairs_.follower[p]] - uses_[pairs_.follower[p]]; }, factor_sum,
              poll_);
          --uses_[tail];
          if constexpr (kCount) weight.AddTimes(words, factor_sum);
          return added.has_value();
        });
    if (!completed) return false;
    builder.Flush();
    return true;
  }

  // Adds to the figures of phase k the pairs it tried: one per class that
  // may follow each chain of `shorter`.
  void CountPairsTried(const Level<C>& shorter, int k) {
    typename ChunkedArray<C>::Reader lasts(shorter.last);
    std::uint64_t& tried = (*pairs_by_phase_)[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < shorter.last.size(); ++i) {
      const std::size_t c = Value(lasts.Next());
      tried += pairs_.start[c + 1] - pairs_.start[c];
    }
  }

  // Writes to `builder` the children of a chain whose last class is
  // `tail`, leaving out pair p when `used_up(p)` says the chain has no word
  // left of its second class, and returns how many there are, or nothing on
  // a stop. With kCount, `free_words(p)` gives the words left of pair p's
  // second class, summed into `factor_sum`. The poll is asked once per pair
  // tried; when it will not check in between, in one step.
  template <bool kCount, typename UsedUp, typename FreeWords, typename Poller>
  std::optional<std::size_t> Extend(LevelBuilder<C>& builder, std::size_t tail, UsedUp&& used_up,
                                    FreeWords&& free_words, std::uint64_t& factor_sum, Poller& poller) {
    std::size_t p = pairs_.start[tail];
    const std::size_t end = pairs_.start[tail + 1];
    C* const slots = builder.Slots();
    C* out = slots;
    const bool quiet = poller.PollQuietly(Narrow<std::uint32_t>(end - p));
    for (; p != end; ++p) {
      if (!quiet && poller.Poll()) return std::nullopt;
      const bool skip = used_up(p);
      *out = Narrow<C>(pairs_.follower[p]);  // kept only if the class has a word left
      out += skip ? 0 : 1;
      if constexpr (kCount) {
        if (!skip) factor_sum += free_words(p);
      }
    }
    const std::size_t added = static_cast<std::size_t>(out - slots);
    builder.Close(added);
    return added;
  }

  Levels<C>& levels_;
  MemoryMeter& meter_;
  const ClassPairs& pairs_;
  const MeteredVector<std::uint32_t>& size_;  // words per class
  MeteredVector<std::uint8_t>& uses_;         // uses of each class by the chain walked
  SearchObserver& observer_;
  StopPoll& poll_;
  GrowthResult& result_;
  WideCount& level_words_;
  std::array<std::uint64_t, kMaxChainLength + 1>* pairs_by_phase_;
};

}  // namespace kototsuna::chain_storage
