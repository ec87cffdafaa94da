// Growth by enumerating word chains depth first, for lists whose chains hardly ever end alike.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/search_limits.h"
#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/narrow.h"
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
// The work is shared out by pairs (the chains of two words, in list
// order): each thread takes the next pair left and visits every chain
// through it. The chains of the deepest length a thread has found are kept
// as they come (KeptChainsBuilder), and remembered by pair; a deeper chain
// drops them all. The result puts the pairs of the deepest length back in
// list order, so any number of threads keeps the same.
//
// Example: words 0 か-め, 1 め-か, 2 か-め; pairs 0 1, 1 0, 1 2, 2 1. The
// walk visits 0 1, 0 1 2; 1 0; 1 2; 2 1, 2 1 0: four chains of two words
// and two of three, kept as [0 | 0 1 2] (pair 0 1) and [0 | 2 1 0] (pair
// 2 1).
//
// W 64-bit words hold a set of words: the list has at most 64 W words.
template <std::size_t W>
class DepthFirstGrowth {
 public:
  enum class Outcome { kDone, kStopped, kOverLimit };

  // Visiting a chain costs a fraction of a pair tried by growth over
  // states, so the poll is asked once per this many chains visited.
  static constexpr std::uint64_t kChainsPerPoll = 8;

  // For the words of `table`, grouped as `classes`, visiting the chains
  // of the words that may begin one; its successor sets and the kept
  // chains are counted on `meter`.
  DepthFirstGrowth(const WordClasses& classes, const WordTable& table, MemoryMeter& meter)
      : meter_(meter), n_(table.size()) {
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
      for (std::size_t i = 0; i < W && table[w].may_begin; ++i) {
        for (std::uint64_t bits = successors_[w][i]; bits != 0; bits &= bits - 1) {
          pairs_.push_back({Narrow<Cell8>(w), Narrow<Cell8>(64 * i + std::countr_zero(bits))});
        }
      }
    }
    held_ = n_ * (sizeof(Set) + sizeof(std::uint32_t)) + pairs_.size() * sizeof(Pair);
    meter_.Acquire(held_);
  }
  ~DepthFirstGrowth() {
    walkers_.clear();  // they release into meter_
    meter_.Release(held_);
  }
  DepthFirstGrowth(const DepthFirstGrowth&) = delete;
  DepthFirstGrowth& operator=(const DepthFirstGrowth&) = delete;

  // Visits every chain on `threads` threads (the caller's among them),
  // unless the poll asks for a stop or more than `chain_limit` chains would
  // be visited. Only the caller's thread asks the poll, as often as one
  // thread would for its own share, and also every millisecond while it
  // waits for the others. Once only.
  template <typename Poller>
  Outcome Run(std::uint64_t chain_limit, Poller& poller, unsigned threads = 1) {
    Shared shared;
    shared.limit = chain_limit;
    walkers_.push_back(std::make_unique<Walker>(*this, shared));
    Walker& mine = *walkers_.back();
    if (threads < 2 || pairs_.size() < 2) {
      mine.TakePairs(poller);
    } else {
      const MemoryMeter::SharedUse sharing(meter_);  // ends after the join below
      walkers_.push_back(std::make_unique<Walker>(*this, shared));
      Walker& theirs = *walkers_.back();
      std::mutex mutex;
      std::condition_variable finished;
      bool done = false;
      std::exception_ptr failure;
      std::thread worker([&] {
        try {
          NoPoll none;
          theirs.TakePairs(none);
        } catch (...) {
          failure = std::current_exception();
          shared.End(Outcome::kStopped);
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        finished.notify_one();
      });
      try {
        mine.TakePairs(poller);
        // Asked once more before waiting, so that a stop is obeyed even
        // when the other thread took every pair before this one took any.
        if (shared.ending.load(std::memory_order_relaxed) == Outcome::kDone && poller.CheckNow()) {
          shared.End(Outcome::kStopped);
        }
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(1), [&done] { return done; })) {
          if (shared.ending.load(std::memory_order_relaxed) == Outcome::kDone && poller.CheckNow()) {
            shared.End(Outcome::kStopped);
          }
        }
      } catch (...) {
        shared.End(Outcome::kStopped);
        worker.join();
        throw;
      }
      worker.join();
      if (failure) std::rethrow_exception(failure);
    }
    if (shared.ending.load(std::memory_order_relaxed) == Outcome::kDone) Gather();
    return shared.ending.load(std::memory_order_relaxed);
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
    for (const KeptStretch& stretch : stretches_) {
      const Cell8* cells = walkers_[stretch.builder]->kept().cells();
      std::size_t at = stretch.begin;
      for (std::size_t chain = 0; chain < stretch.count; ++chain) {
        at += 1 + static_cast<std::size_t>(deepest_) - Value(cells[at]);
        pairs += successor_count_[Value(cells[at - 1])];
      }
    }
    return pairs;
  }
  // Bytes the kept chains hold.
  std::size_t kept_bytes() const {
    std::size_t bytes = 0;
    for (const auto& walker : walkers_) bytes += walker->kept().bytes();
    return bytes;
  }

  // The longest chains in list order, for the result, taken over from the
  // walkers and counted on a meter of their own within `budget`. Once only.
  std::unique_ptr<KeptChains<Cell8>> TakeLongest(std::size_t budget, int slot_width) {
    std::vector<KeptChainsBuilder<Cell8>*> builders;
    for (const auto& walker : walkers_) builders.push_back(&walker->kept());
    return std::make_unique<KeptChains<Cell8>>(budget, slot_width, deepest_, stretches_, builders);
  }

 private:
  using Set = std::array<std::uint64_t, W>;
  using Pair = std::array<Cell8, 2>;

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

  // What the threads of one run share: the next pair to take, the chains
  // all have visited and polled for, and how the run ends.
  struct Shared {
    std::atomic<std::size_t> next_pair{0};
    std::atomic<std::uint64_t> visited{0};
    std::atomic<Outcome> ending{Outcome::kDone};
    std::uint64_t limit = 0;
    void End(Outcome outcome) {
      Outcome running = Outcome::kDone;
      ending.compare_exchange_strong(running, outcome, std::memory_order_relaxed);
    }
  };

  // A poll for threads other than the caller's, which learn of a stop from
  // Shared::ending.
  struct NoPoll {
    bool PollQuietly(std::uint32_t) { return true; }
    bool Poll() { return false; }
  };

  // One thread's share of the walk: the chains through the pairs it takes,
  // its counts, and the longest chains it met, by pair.
  class Walker {
   public:
    Walker(const DepthFirstGrowth& growth, Shared& shared)
        : growth_(growth), successors_(growth.successors_.data()), shared_(shared), kept_(growth.meter_) {}
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Takes pairs until none is left or the run ends.
    template <typename Poller>
    void TakePairs(Poller& poller) {
      poller_ = &poller;
      poll_ = &Poll<Poller>;
      const std::vector<Pair>& pairs = growth_.pairs_;
      for (;;) {
        if (shared_.ending.load(std::memory_order_relaxed) != Outcome::kDone) return;
        const std::size_t p = shared_.next_pair.fetch_add(1, std::memory_order_relaxed);
        if (p >= pairs.size()) return;
        const std::size_t first = Value(pairs[p][0]);
        const std::size_t second = Value(pairs[p][1]);
        path_[0] = pairs[p][0];
        path_[1] = pairs[p][1];
        changed_from_ = 0;
        segment_begin_ = kept_.size();
        segment_count_ = kept_.count();
        ++chains_[2];
        ++unpolled_;
        Set used{};
        used[first / 64] |= Bit(first);
        const Set after = Without(successors_[second], used);
        if (Empty(after)) {
          if (2 >= deepest_) Keep(2, pairs[p][1]);
        } else {
          used[second / 64] |= Bit(second);
          if (!Visit(2, used, after)) return;
        }
        if (kept_.count() > segment_count_) {
          segments_.push_back({p, segment_begin_, segment_count_, kept_.count() - segment_count_, 0});
        }
      }
    }

    int deepest() const { return deepest_; }
    const std::array<std::uint64_t, kMaxChainLength + 1>& chains() const { return chains_; }
    // The kept chains by pair; their `builder` is left for Gather to set.
    const std::vector<KeptStretch>& segments() const { return segments_; }
    KeptChainsBuilder<Cell8>& kept() { return kept_; }

   private:
    // Visits the chains that extend the chain of `length` words in path_
    // (fewer than kMaxChainLength - 1), whose words are `used`, by a word
    // of `next`, and every chain through them. False when the run is to
    // end.
    //
    // The sets come by value, in registers. The walk runs near the
    // processor's width, so what counts is the instructions per chain
    // visited: hence one loop per 64-bit word of the set, and a function of
    // its own for the last length (docs/ENGINE.md). Each child that goes on
    // only writes its word to
    // path_: changed_from_ is already at most `length` when the loop
    // starts and stays so until a chain is kept or a deeper visit returns,
    // which set it.
    bool Visit(int length, Set used, Set next) {
      static_assert(kMaxChainLength > 3, "TakePairs visits the chains of two words");
      const int longer = length + 1;
      const auto at = static_cast<std::size_t>(length);
      std::uint64_t found = 0;
      // Each 64-bit word of the set in a loop of its own, its index a
      // constant: the child's set is then made without a branch on it,
      // and the sets stay in registers. A child one word short of full
      // length hands its followers to VisitFullLength, which needs no
      // sets; whether the children are such is decided once per loop.
      const auto words_of = [&]<std::size_t I, bool kLast>(std::integral_constant<std::size_t, I>,
                                                           std::bool_constant<kLast>) {
        for (std::uint64_t bits = next[I]; bits != 0; bits &= bits - 1) {
          const std::size_t word = 64 * I + static_cast<std::size_t>(std::countr_zero(bits));
          ++found;
          // A word never follows itself, so its own bit is not needed to
          // find what may follow it, and a chain that ends here never sets it.
          const Set after = Without(successors_[word], used);
          if (Empty(after)) {
            if (longer >= deepest_) Keep(longer, Narrow<Cell8>(word));
            continue;
          }
          path_[at] = Narrow<Cell8>(word);
          if constexpr (kLast) {
            if (!VisitFullLength(after)) return false;
          } else {
            Set deeper = used;
            deeper[I] |= bits & (0 - bits);
            if (!Visit(longer, deeper, after)) return false;
          }
          changed_from_ = std::min(changed_from_, length);
        }
        return true;
      };
      const auto all_words = [&]<bool kLast>(std::bool_constant<kLast> last) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
          return (words_of(std::integral_constant<std::size_t, I>{}, last) && ...);
        }(std::make_index_sequence<W>{});
      };
      const bool going = longer + 1 == kMaxChainLength ? all_words(std::true_type{}) : all_words(std::false_type{});
      if (!going) return false;
      chains_[static_cast<std::size_t>(longer)] += found;
      unpolled_ += found;
      return unpolled_ < kPollBatch || poll_(*this);
    }

    // Keeps the chains of full length that end the chain of
    // kMaxChainLength - 1 words in path_ with a word of `last`.
    bool VisitFullLength(Set last) {
      std::uint64_t found = 0;
      const auto words_of = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        for (std::uint64_t bits = last[I]; bits != 0; bits &= bits - 1) {
          const auto word = Narrow<Cell8>(64 * I + static_cast<std::size_t>(std::countr_zero(bits)));
          // Each after the first shares all but its last word with the one before.
          if (found++ == 0) {
            Keep(kMaxChainLength, word);
          } else {
            kept_.AppendSibling(path_, kMaxChainLength, word);
          }
        }
      };
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (words_of(std::integral_constant<std::size_t, I>{}), ...);
      }(std::make_index_sequence<W>{});
      chains_[kMaxChainLength] += found;
      unpolled_ += found;
      return unpolled_ < kPollBatch || poll_(*this);
    }

    // Poll for the poller TakePairs was given, through poll_.
    template <typename Poller>
    static bool Poll(Walker& walker) {
      return walker.Poll(*static_cast<Poller*>(walker.poller_));
    }
    // Counts the chains visited since the last time on the run's total,
    // and asks the poll once per kChainsPerPoll of them, in one step when
    // none of those calls would reach its check.
    template <typename Poller>
    bool Poll(Poller& poller) {
      const std::uint64_t polls = unpolled_ / kChainsPerPoll;
      unpolled_ %= kChainsPerPoll;
      const std::uint64_t visited =
          shared_.visited.fetch_add(polls * kChainsPerPoll, std::memory_order_relaxed) + polls * kChainsPerPoll;
      if (visited > shared_.limit) shared_.End(Outcome::kOverLimit);
      if (shared_.ending.load(std::memory_order_relaxed) != Outcome::kDone) return false;
      if (poller.PollQuietly(Narrow<std::uint32_t>(polls))) return true;
      for (std::uint64_t p = 0; p < polls; ++p) {
        if (poller.Poll()) {
          shared_.End(Outcome::kStopped);
          return false;
        }
      }
      return true;
    }

    // Keeps the chain of the first `length` - 1 words of path_ and `last`,
    // a leaf of the walk at least as long as the deepest so far. A leaf's
    // word is never written to path_: no chain kept after it shares it.
    void Keep(int length, Cell8 last) {
      if (length > deepest_) {
        deepest_ = length;
        kept_.Clear();
        segments_.clear();
        segment_begin_ = 0;
        segment_count_ = 0;
        changed_from_ = 0;
      }
      kept_.Append(path_, length, changed_from_, last);
      // The next chain kept differs from this one in its last word at least.
      changed_from_ = length - 1;
    }

    // The poll is asked once this many chains are owed it: often enough
    // for a stop within a fraction of a millisecond, seldom enough that
    // the test is a branch the processor predicts.
    static constexpr std::uint64_t kPollBatch = 1024;

    // Fourteen members in three groups, kept flat rather than in structs:
    // Visit, the hottest recursion of the enumeration, reads most of them
    // on every chain, and members of the walker itself are one offset
    // from `this` each. The groups: what the walk reads (growth_ to
    // shared_), the chain being visited and its counts (chains_ to
    // unpolled_), and the chains kept, by pair (kept_ to segment_count_).
    const DepthFirstGrowth& growth_;
    const Set* const successors_;
    // The poll TakePairs was given, apart from Visit's arguments: one
    // argument fewer leaves them all in registers.
    void* poller_ = nullptr;
    bool (*poll_)(Walker&) = nullptr;
    Shared& shared_;
    std::array<std::uint64_t, kMaxChainLength + 1> chains_{};
    KeptChainsBuilder<Cell8>::Path path_{};  // the chain being visited
    // The first place in path_ that changed since the last chain was kept.
    int changed_from_ = 0;
    int deepest_ = 0;
    std::uint64_t unpolled_ = 0;  // chains visited since the last Poll()
    // The kept chains, and by pair.
    KeptChainsBuilder<Cell8> kept_;
    std::vector<KeptStretch> segments_;
    std::size_t segment_begin_ = 0;  // the pair being visited: where its chains start
    std::size_t segment_count_ = 0;
  };

  // Adds up the walkers' counts and lists the stretches of the longest
  // chains they kept.
  void Gather() {
    for (const auto& walker : walkers_) {
      deepest_ = std::max(deepest_, walker->deepest());
      for (std::size_t k = 0; k < chains_.size(); ++k) chains_[k] += walker->chains()[k];
    }
    for (std::size_t w = 0; w < walkers_.size(); ++w) {
      if (walkers_[w]->deepest() != deepest_) continue;
      for (KeptStretch stretch : walkers_[w]->segments()) {
        stretch.builder = w;
        stretches_.push_back(stretch);
      }
    }
  }

  MemoryMeter& meter_;
  const std::size_t n_;
  std::size_t held_ = 0;  // bytes of the sets and pairs
  std::vector<Set> successors_;                 // per word: the words that may follow it
  std::vector<std::uint32_t> successor_count_;  // per word: how many may follow it
  std::vector<Pair> pairs_;                     // the chains of two words, in list order
  std::vector<std::unique_ptr<Walker>> walkers_;
  // What Gather() made of the walkers' work.
  int deepest_ = 0;
  std::array<std::uint64_t, kMaxChainLength + 1> chains_{};
  std::vector<KeptStretch> stretches_;  // of the longest chains
};

}  // namespace kototsuna::chain_storage
