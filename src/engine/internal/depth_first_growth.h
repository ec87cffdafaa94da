// Growth by enumerating word chains depth first, for lists whose chains hardly ever end alike.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/search_texts.h"
#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/kept_chains.h"

namespace kototsuna::chain_storage {

// Counts the word chains of every length by visiting each one, depth first
// in list order, and keeps the longest. Growth over states pays a hash
// lookup for every chain it extends and wins by merging chains that end
// alike; on lists where few do (random ends spread over many kana, most
// words in one large group), visiting the chains one by one with a bitset
// of the words in use is several times cheaper, and needs no memory but
// the longest chains.
//
// The chains of the deepest length found so far are kept as they come, in
// the form KeptChains reads; a deeper chain drops them all.
//
// Example: words 0 か-め, 1 め-か, 2 か-め. The walk visits 0 1, 0 1 2, then
// 1 0, 1 2, then 2 1, 2 1 0: four chains of two words and two of three,
// kept as [0 | 0 1 2] and [0 | 2 1 0] (the second shares no first word
// with the first).
//
// W 64-bit words hold a set of words: the list has at most 64 W words.
template <std::size_t W>
class DepthFirstGrowth {
 public:
  enum class Outcome { kDone, kStopped, kOverLimit };

  // Visiting a chain costs a fraction of a pair tried by growth over
  // states, so the poll is asked once per this many chains visited.
  static constexpr std::uint64_t kChainsPerPoll = 8;
  // The poll is asked once this many chains are owed it: often enough for a
  // stop within a fraction of a millisecond, seldom enough that the test
  // is a branch the processor predicts.
  static constexpr std::uint64_t kPollBatch = 1024;

  // For the `words` words of `classes`' table; its successor sets and the
  // kept chains are counted on `meter`.
  DepthFirstGrowth(const WordClasses& classes, std::size_t words, MemoryMeter& meter) : meter_(meter), n_(words) {
    set_bytes_ = n_ * (sizeof(Set) + sizeof(std::uint32_t));
    meter_.Acquire(set_bytes_);
    successors_.assign(n_, Set{});
    successor_count_.assign(n_, 0);
    for (std::size_t w = 0; w < n_; ++w) {
      const std::uint32_t c = classes.ClassOf(w);
      if (c == WordClasses::kNoClass) continue;
      const std::uint32_t* next = classes.Successors(c);
      for (std::size_t i = 0; i < classes.SuccessorCount(c); ++i) {
        const std::uint32_t* members = classes.Members(next[i]);
        for (std::size_t m = 0; m < classes.SizeOf(next[i]); ++m) {
          if (members[m] == w) continue;  // a word never follows itself
          successors_[w][members[m] / 64] |= Bit(members[m]);
          ++successor_count_[w];
        }
      }
    }
  }
  ~DepthFirstGrowth() { meter_.Release(set_bytes_ + kept_capacity_ * sizeof(Cell8)); }
  DepthFirstGrowth(const DepthFirstGrowth&) = delete;
  DepthFirstGrowth& operator=(const DepthFirstGrowth&) = delete;

  // Visits every chain, unless the poll asks for a stop or more than
  // `chain_limit` chains would be visited. Once only.
  template <typename Poller>
  Outcome Run(std::uint64_t chain_limit, Poller& poller) {
    chain_limit_ = chain_limit;
    for (std::size_t first = 0; first < n_; ++first) {
      Set used{};
      used[first / 64] |= Bit(first);
      const Set next = Without(successors_[first], used);
      if (Empty(next)) continue;
      path_[0] = static_cast<Cell8>(first);
      changed_from_ = 0;
      if (!Visit(1, used, next, poller)) return outcome_;
    }
    return Outcome::kDone;
  }

  // The longest length reached, 2 or more; 0 when no word may follow another.
  int deepest() const { return deepest_; }
  // Word chains of `length` words (2 to 24).
  std::uint64_t chains(int length) const { return chains_[static_cast<std::size_t>(length)]; }
  // The pairs growth would try after the longest length: each longest
  // chain with each word that may follow its last word. None means no
  // chain could have gone on, used words or not.
  std::uint64_t PairsAfterLongest() const {
    std::uint64_t pairs = 0;
    std::size_t at = 0;
    for (std::size_t chain = 0; chain < kept_count_; ++chain) {
      at += 1 + static_cast<std::size_t>(deepest_) - Value(kept_[at]);
      pairs += successor_count_[Value(kept_[at - 1])];
    }
    return pairs;
  }
  // Bytes the kept chains hold.
  std::size_t kept_bytes() const { return kept_capacity_ * sizeof(Cell8); }

  // The longest chains, for the result; once only, after Run(). The bytes
  // move to the storage's own meter, which `budget` bounds; this object's
  // meter counts them until it is destroyed.
  std::unique_ptr<KeptChains> TakeLongest(std::size_t budget, int slot_width) {
    return std::make_unique<KeptChains>(budget, slot_width, deepest_, kept_count_, std::move(kept_), kept_size_);
  }

 private:
  using Set = std::array<std::uint64_t, W>;

  static std::uint64_t Bit(std::size_t word) { return std::uint64_t{1} << (word % 64); }
  static Set Without(const Set& set, const Set& used) {
    Set rest;
    for (std::size_t i = 0; i < W; ++i) rest[i] = set[i] & ~used[i];
    return rest;
  }
  static bool Empty(const Set& set) {
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < W; ++i) any |= set[i];
    return any == 0;
  }

  // Visits the chains that extend the chain of `length` words in path_,
  // whose words are `used`, by a word of `next`, and every chain through
  // them. False when the run is to end (outcome_ says why).
  //
  // The sets come by value, in registers. The walk's time goes mostly to
  // branches no processor predicts (does a word have children, how many),
  // and it proved sensitive to everything else in the loop: making the
  // length a template argument, finding a set's first word without a
  // branch, or adding up each chain's followers as it goes were each
  // measured slower. Each child only writes its word to path_:
  // changed_from_ is already at most `length` when the loop starts and
  // stays so until a chain is kept or a deeper visit returns, which set it.
  template <typename Poller>
  bool Visit(int length, Set used, Set next, Poller& poller) {
    const int longer = length + 1;
    const auto at = static_cast<std::size_t>(length);
    std::uint64_t found = 0;
    if (longer == kMaxChainLength) {
      for (std::size_t i = 0; i < W; ++i) {
        for (std::uint64_t bits = next[i]; bits != 0; bits &= bits - 1) {
          ++found;
          path_[at] = static_cast<Cell8>(64 * i + static_cast<std::size_t>(std::countr_zero(bits)));
          Keep(longer);
        }
      }
    } else {
      for (std::size_t i = 0; i < W; ++i) {
        for (std::uint64_t bits = next[i]; bits != 0; bits &= bits - 1) {
          const std::size_t word = 64 * i + static_cast<std::size_t>(std::countr_zero(bits));
          ++found;
          path_[at] = static_cast<Cell8>(word);
          // A word never follows itself, so its own bit is not needed to
          // find what may follow it, and a chain that ends here never sets it.
          const Set after = Without(successors_[word], used);
          if (Empty(after)) {
            if (longer >= deepest_) Keep(longer);
            continue;
          }
          Set deeper = used;
          deeper[word / 64] |= Bit(word);
          if (!Visit(longer, deeper, after, poller)) return false;
          changed_from_ = std::min(changed_from_, length);
        }
      }
    }
    chains_[static_cast<std::size_t>(longer)] += found;
    unpolled_ += found;
    return unpolled_ < kPollBatch || Poll(poller);
  }

  // Asks the poll for the chains visited since it was last asked: once per
  // kChainsPerPoll of them, in one step when none of those calls would
  // reach its check.
  template <typename Poller>
  bool Poll(Poller& poller) {
    const std::uint64_t polls = unpolled_ / kChainsPerPoll;
    unpolled_ %= kChainsPerPoll;
    visited_ += polls * kChainsPerPoll;
    if (visited_ > chain_limit_) {
      outcome_ = Outcome::kOverLimit;
      return false;
    }
    if (poller.PollQuietly(static_cast<std::uint32_t>(polls))) return true;
    for (std::uint64_t p = 0; p < polls; ++p) {
      if (poller.Poll()) {
        outcome_ = Outcome::kStopped;
        return false;
      }
    }
    return true;
  }

  // Keeps the chain of the first `length` words of path_, a leaf of the
  // walk at least as long as the deepest so far.
  void Keep(int length) {
    if (length > deepest_) {
      deepest_ = length;
      kept_size_ = 0;
      kept_count_ = 0;
    }
    if (kept_count_ % KeptChains::kWhole == 0) changed_from_ = 0;
    const std::size_t need = kept_size_ + 1 + static_cast<std::size_t>(length - changed_from_);
    if (need > kept_capacity_) GrowKept(need);
    Cell8* out = kept_.get() + kept_size_;
    *out++ = static_cast<Cell8>(changed_from_);
    for (int j = changed_from_; j < length; ++j) *out++ = path_[static_cast<std::size_t>(j)];
    kept_size_ = need;
    ++kept_count_;
    // The next chain kept differs from this one in its last word at least.
    changed_from_ = length - 1;
  }
  void GrowKept(std::size_t need) {
    const std::size_t capacity = std::max({need, std::size_t{4096}, 2 * kept_capacity_});
    meter_.Acquire(capacity * sizeof(Cell8));
    std::unique_ptr<Cell8[]> grown(new Cell8[capacity]);
    std::copy_n(kept_.get(), kept_size_, grown.get());
    kept_ = std::move(grown);
    meter_.Release(kept_capacity_ * sizeof(Cell8));
    kept_capacity_ = capacity;
  }

  MemoryMeter& meter_;
  const std::size_t n_;
  std::size_t set_bytes_ = 0;
  std::vector<Set> successors_;  // per word: the words that may follow it
  std::vector<std::uint32_t> successor_count_;  // per word: how many may follow it
  std::array<std::uint64_t, kMaxChainLength + 1> chains_{};
  std::array<Cell8, kMaxChainLength> path_{};  // the chain being visited
  // The first place in path_ that changed since the last chain was kept.
  int changed_from_ = 0;
  int deepest_ = 0;
  std::uint64_t chain_limit_ = 0;
  std::uint64_t visited_ = 0;   // chains visited and polled for
  std::uint64_t unpolled_ = 0;  // chains visited since
  Outcome outcome_ = Outcome::kDone;
  // The kept chains, in the form KeptChains reads.
  std::unique_ptr<Cell8[]> kept_;
  std::size_t kept_size_ = 0;
  std::size_t kept_capacity_ = 0;
  std::size_t kept_count_ = 0;
};

}  // namespace kototsuna::chain_storage
