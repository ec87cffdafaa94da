// The output stage's walk: from the longest chains of classes to the
// longest chains of words, visiting only what leads to the longest length.
//
// Where its groups are too large for states, growth keeps chains of classes (engine/word_classes.h); a class chain
// stands for every word chain that picks, for each of its classes, distinct
// words of that class. The result must list those word chains in ascending
// order of their word numbers, which interleaves the word chains of
// different class chains. So the walk runs depth first over words, in
// ascending order at every depth, and follows the class chain of the words
// chosen so far: a word may come next when its class is a child of that
// class chain which leads on to the longest length, and the word is not in
// the chain yet. Since words of one class are interchangeable, every such
// prefix does reach the longest length, and no prefix that cannot is ever
// entered.
//
// Example: words 0 か-め, 1 め-か, 2 か-め (classes A = {0, 2}, B = {1}),
// longest class chain A B A. From word 0 the walk may go on to word 1
// (class B), then to word 2 (A, with 0 taken): 0 1 2; from word 2 it gives
// 2 1 0. Word 1 starts no chain of three, since B A B would need B twice.
//
// The word chains are kept in the order the walk meets them, which is list
// order, each by what it shares with the one before (kept_chains.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/stop_poll.h"
#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/kept_chains.h"
#include "internal/narrow.h"
#include "internal/walk_candidates.h"
#include "internal/walk_stop.h"

namespace kototsuna::chain_storage {

// One bit per chain of each class level: whether it leads to the longest.
class LeadsToLongest {
 public:
  // Marks, from the longest level down, every class chain with a marked
  // child; the longest level is marked whole.
  template <typename C>
  LeadsToLongest(const Levels<C>& classes, MemoryMeter& meter) : meter_(meter) {
    const int longest = classes.longest();
    bits_.resize(static_cast<std::size_t>(longest) + 1);
    Allocate(longest, classes.At(longest).last.size(), true);
    for (int length = longest - 1; length >= 1; --length) {
      const std::size_t size = length == 1 ? classes.word_count : classes.At(length).last.size();
      Allocate(length, size, false);
      typename ChunkedArray<C>::Reader counts(classes.At(length + 1).counts);
      std::size_t child = 0;
      for (std::size_t i = 0; i < size; ++i) {
        const std::size_t children = Value(counts.Next());
        bool any = false;
        for (std::size_t c = 0; c < children && !any; ++c) any = Has(length + 1, child + c);
        child += children;
        if (any) Set(length, i);
      }
    }
  }
  ~LeadsToLongest() { meter_.Release(bytes_); }
  LeadsToLongest(const LeadsToLongest&) = delete;
  LeadsToLongest& operator=(const LeadsToLongest&) = delete;

  bool Has(int length, std::size_t i) const { return Has(Bits(length), i); }
  // The bits of one length, for a caller that reads many.
  const std::uint64_t* Bits(int length) const { return bits_[static_cast<std::size_t>(length)].data(); }
  static bool Has(const std::uint64_t* bits, std::size_t i) { return (bits[i >> 6] >> (i & 63) & 1) != 0; }

 private:
  void Allocate(int length, std::size_t size, bool all) {
    const std::size_t words = (size + 63) / 64;
    meter_.Acquire(words * sizeof(std::uint64_t));
    bytes_ += words * sizeof(std::uint64_t);
    bits_[static_cast<std::size_t>(length)].assign(words, all ? ~std::uint64_t{0} : 0);
  }
  void Set(int length, std::size_t i) {
    bits_[static_cast<std::size_t>(length)][i >> 6] |= std::uint64_t{1} << (i & 63);
  }

  MemoryMeter& meter_;
  std::size_t bytes_ = 0;
  std::vector<std::vector<std::uint64_t>> bits_;  // per length; [0] unused
};

// The index in `level` of the first child of chain `parent` of the level
// below, found from the mark before it and the counts since.
template <typename C>
std::size_t FirstChild(const Level<C>& level, std::size_t parent) {
  const std::size_t mark = parent / Level<C>::kMarkEvery;
  std::size_t child = level.marks[mark];
  // The counts since the mark share a block: kMarkEvery divides its size.
  const C* counts = level.counts.At(mark * Level<C>::kMarkEvery);
  for (std::size_t p = 0; p < parent % Level<C>::kMarkEvery; ++p) child += Value(counts[p]);
  return child;
}

// Walks the longest word chains that `classes` stands for, in list order,
// into a KeptChainsBuilder (kept_chains.h); TakeLongest() then gives them
// as the result's storage, in the form the walk over states keeps.
template <typename C, typename T>
class LongestWalk {
 public:
  // For a list of `words` words; what the walk holds is counted on `meter`.
  LongestWalk(const Levels<C>& classes, const WordClasses& word_classes, std::size_t words, MemoryMeter& meter)
      : classes_(classes),
        word_classes_(word_classes),
        n_(words),
        meter_(meter),
        leads_(classes, meter),
        kept_(meter),
        bytes_(CandidateCount() * sizeof(Candidate) + n_),
        candidates_((meter_.Acquire(bytes_), new Candidate[CandidateCount()])),
        taken_(n_, 0) {}
  ~LongestWalk() { meter_.Release(bytes_); }
  LongestWalk(const LongestWalk&) = delete;
  LongestWalk& operator=(const LongestWalk&) = delete;

  // Walks every longest chain, unless `poll` asks for a stop (WalkStop):
  // then false, and what was kept is to be thrown away. `progress`, when
  // given, hears how far the walk has come.
  bool Run(StopPoll& poll, WalkProgress* progress = nullptr) {
    WalkStop stop(poll, progress);
    WalkStop::Counter counter(stop, true);
    counter_ = &counter;
    std::size_t first_pair = 0;
    typename ChunkedArray<C>::Reader pair_counts(classes_.At(2).counts);
    std::vector<std::size_t> class_first_pair(classes_.word_count);
    for (std::size_t c = 0; c < classes_.word_count; ++c) {
      class_first_pair[c] = first_pair;
      first_pair += Value(pair_counts.Next());
    }
    try {
      for (std::size_t w = 0; w < n_; ++w) {
        const std::uint32_t c = word_classes_.ClassOf(w);
        if (c == WordClasses::kNoClass || !leads_.Has(1, c)) continue;
        path_[0] = Narrow<T>(w);
        changed_from_ = 0;
        taken_[w] = 1;
        Enter(1, class_first_pair[c], Value(classes_.At(2).counts[c]));
        taken_[w] = 0;
      }
    } catch (const WalkStopped&) {
      counter_ = nullptr;
      return false;
    }
    counter_ = nullptr;
    return true;
  }

  // Bytes the kept chains hold.
  std::size_t kept_bytes() const { return kept_.bytes(); }

  // The longest chains, for the result, taken over from the walk and
  // counted on a meter of their own within `budget`. Once only.
  std::unique_ptr<KeptChains<T>> TakeLongest(std::size_t budget, int slot_width) {
    std::vector<KeptStretch> whole = {{0, 0, 0, kept_.count(), 0}};
    return std::make_unique<KeptChains<T>>(budget, slot_width, classes_.longest(), std::move(whole),
                                           std::vector<KeptChainsBuilder<T>*>{&kept_});
  }

 private:
  // A candidate's node is its class chain's index in the next class level.
  using Candidate = WalkCandidate;

  // Room for the candidates after a chain of each length, n per length:
  // a chain's candidates are distinct words.
  std::size_t CandidateCount() const { return (static_cast<std::size_t>(classes_.longest()) + 1) * n_; }

  // A word chain of `length` words in path_, shorter than the longest,
  // whose class chain has `count` children in class level length + 1 from
  // index `first` on: walks into each of them that leads on, in word
  // order. changed_from_ is at most `length` as the loop starts and after
  // each child.
  void Enter(int length, std::size_t first, std::size_t count) {
    Candidate* const next = candidates_.get() + static_cast<std::size_t>(length) * n_;
    std::size_t found = 0;
    const std::uint64_t* const leads = leads_.Bits(length + 1);
    typename ChunkedArray<C>::Reader classes(classes_.At(length + 1).last, first);
    for (std::size_t i = first; i < first + count; ++i) {
      const std::size_t c = Value(classes.Next());
      if (!LeadsToLongest::Has(leads, i)) continue;
      found = AddFreeWords(word_classes_, c, Narrow<std::uint32_t>(i), taken_, next, found);
    }
    const int longest = classes_.longest();
    if (length + 1 == longest) {
      if (found == 0) return;
      kept_.Append(path_, longest, changed_from_, Narrow<T>(next[0].word));
      for (std::size_t j = 1; j < found; ++j) kept_.AppendSibling(path_, longest, Narrow<T>(next[j].word));
      changed_from_ = length;  // the next differs in its last word at least
      counter_->Kept(found);
      return;
    }
    const Level<C>& deeper = classes_.At(length + 2);
    for (std::size_t j = 0; j < found; ++j) {
      const Candidate candidate = next[j];
      path_[static_cast<std::size_t>(length)] = Narrow<T>(candidate.word);
      taken_[candidate.word] = 1;
      Enter(length + 1, FirstChild(deeper, candidate.node), Value(deeper.counts[candidate.node]));
      taken_[candidate.word] = 0;
      changed_from_ = std::min(changed_from_, length);
    }
  }

  const Levels<C>& classes_;
  const WordClasses& word_classes_;
  const std::size_t n_;
  MemoryMeter& meter_;
  LeadsToLongest leads_;
  KeptChainsBuilder<T> kept_;
  const std::size_t bytes_;  // of candidates_ and taken_
  std::unique_ptr<Candidate[]> candidates_;
  std::vector<std::uint8_t> taken_;
  typename KeptChainsBuilder<T>::Path path_{};  // the chain being walked
  // The first place in path_ that changed since the last chain was kept.
  int changed_from_ = 0;
  WalkStop::Counter* counter_ = nullptr;  // while Run() walks
};

}  // namespace kototsuna::chain_storage
