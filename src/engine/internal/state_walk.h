// The output stage's walk over chain states: the longest word chains, in list order.
//
// Growth keeps states of class chains (state_levels.h); every word chain
// whose classes run through a state's chains picks distinct words of each
// class. The result must list the longest word chains in ascending order of
// their word numbers, so the walk runs depth first over words, in ascending
// order at every depth, and follows the states of the words chosen so far: a
// word may come next when its class is the last class of a child state that
// leads on to the longest length, and the word is not in the chain yet.
// Since words of one class are interchangeable, every such prefix does
// reach the longest length, and no prefix that cannot is ever entered.
//
// Example: words 0 か-め, 1 め-か, 2 か-め (classes A = {0, 2}, B = {1}),
// longest length 3 (A B A). From word 0 the walk may go on to word 1 (its
// state: B after one A), then to word 2 (A, with 0 taken): 0 1 2; from word
// 2 it gives 2 1 0. Word 1 starts no chain of three, since B A B would
// need B twice: the state (A after one B) does not lead to length 3.
//
// The word chains are kept in the order the walk meets them, which is list
// order, each by what it shares with the one before (kept_chains.h).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/narrow.h"
#include "internal/kept_chains.h"
#include "internal/state_levels.h"
#include "internal/walk_candidates.h"
#include "internal/walk_stop.h"

namespace kototsuna::chain_storage {

// Marks, from the longest length down, every state with a marked child;
// the longest length is marked whole. Each state's children are cut down
// to the marked ones, in place: the walk then reads only what leads on,
// and since most chains of a large run never reach the longest length,
// far less. Only the first length's marks are kept (in its `leads`): the
// walk starts there and meets nothing else that does not lead on. The
// others need only last as long as the next length down is marked, in two
// arrays used in turn. `levels[i]` holds the states of length i + 1.
//
// A level is done in two passes without a branch on what is marked: the
// children, with the count of marked ones before each, then the states.
// A loop over each state's few children would miss its exit nearly once a
// state.
template <std::size_t W>
void MarkLeadsToLongest(std::vector<std::unique_ptr<StateLevel<W>>>& levels) {
  std::size_t most_children = 0;
  std::size_t most_states = 0;
  for (const auto& level : levels) {
    most_states = std::max(most_states, level->size());
    if (level != levels.back()) most_children = std::max<std::size_t>(most_children, level->child_start[level->size()]);
  }
  MemoryMeter& meter = levels.front()->leads.meter();
  // Per child of a level: how many of the children before it are marked.
  MeteredVector<std::uint32_t> marked_before(meter);
  marked_before.Resize(most_children + 1);
  std::uint32_t* const before = marked_before.data();
  // The marks of the length above and of the length being marked.
  const std::size_t most_words = (most_states + 63) / 64;
  MeteredVector<std::uint64_t> marks(meter);
  marks.Assign(2 * most_words, ~std::uint64_t{0});
  std::uint64_t* next_leads = marks.data();
  std::uint64_t* leads = marks.data() + most_words;
  for (std::size_t i = levels.size() - 1; i-- > 0;) {
    StateLevel<W>& level = *levels[i];
    const std::size_t states = level.size();
    std::uint32_t* const start = level.child_start.data();
    std::uint32_t* const children = level.children.data();
    std::uint32_t kept = 0;
    const std::uint32_t end = start[states];  // read once: the stores below might alias it
    for (std::uint32_t j = start[0]; j < end; ++j) {
      const std::uint32_t child = children[j];
      before[j] = kept;
      children[kept] = child;  // kept <= j: a place already read
      kept += static_cast<std::uint32_t>(next_leads[child >> 6] >> (child & 63) & 1);
    }
    before[end] = kept;
    // Each state's mark gathered in a word, stored once per 64 states.
    for (std::size_t first = 0; first < states; first += 64) {
      const std::size_t end_of_word = std::min(states, first + 64);
      std::uint64_t word = 0;
      for (std::size_t state = first; state < end_of_word; ++state) {
        const std::uint32_t from = before[start[state]];
        const std::uint32_t to = before[start[state + 1]];
        start[state] = from;
        word |= std::uint64_t{to != from} << (state & 63);
      }
      leads[first >> 6] = word;
    }
    start[states] = kept;
    level.children.Truncate(kept);
    std::swap(leads, next_leads);
  }
  StateLevel<W>& first = *levels.front();
  first.leads.Resize((first.size() + 63) / 64);
  std::copy_n(next_leads, first.leads.size(), first.leads.data());
}

// Walks the longest word chains that the states stand for, in list order,
// into KeptChainsBuilders (kept_chains.h); TakeLongest() then gives them
// as the result's storage. The states of length 1 are the classes, in
// class order, and are marked by MarkLeadsToLongest.
//
// With two threads, each takes the next first word not yet taken and
// walks the chains that start with it; the result puts them back in the
// order of their first words, which is list order again, since the chains
// of a length are ordered by their first word before anything else.
//
// The walk obeys the run's poll (WalkStop): the caller's thread asks it as
// it keeps chains and, once its own share is done, every millisecond
// while it waits for the other.
template <std::size_t W, typename T>
class StateWalk {
 public:
  // Fewer longest chains than this are best walked on one thread: starting
  // the second would cost more than it saves.
  static constexpr double kSplitChains = 16384;

  // For a list of `words` words; what the walk holds is counted on `meter`.
  StateWalk(const std::vector<std::unique_ptr<StateLevel<W>>>& states, const WordClasses& classes, std::size_t words,
            MemoryMeter& meter, unsigned threads = 1)
      : states_(states), classes_(classes), n_(words), longest_(static_cast<int>(states.size())), meter_(meter),
        threads_(threads), first_state_(classes.size(), kNoState) {
    const StateLevel<W>& first = *states.front();
    for (std::size_t state = 0; state < first.size(); ++state) first_state_[first.last[state]] = state;
  }

  // Walks every longest chain, unless `poll` asks for a stop: then false,
  // and what was kept is to be thrown away. `progress`, when given, hears
  // how far the walk has come.
  bool Run(StopPoll& poll, WalkProgress* progress = nullptr) {
    WalkStop stop(poll, progress);
    const int longest = static_cast<int>(states_.size());
    if (threads_ < 2 || longest < 3) {
      walkers_.push_back(std::make_unique<Walker>(*this, 0, stop));
      try {
        for (std::size_t w = 0; w < n_; ++w) walkers_[0]->Walk(w);
      } catch (const WalkStopped&) {
        return false;
      }
      return true;
    }
    std::atomic<std::size_t> next_word{0};
    for (unsigned part = 0; part < 2; ++part) walkers_.push_back(std::make_unique<Walker>(*this, part, stop));
    auto walk_part = [&](unsigned part) {
      try {
        for (std::size_t w = next_word.fetch_add(1); w < n_; w = next_word.fetch_add(1)) walkers_[part]->Walk(w);
      } catch (const WalkStopped&) {
        next_word.store(n_);
      }
    };
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    const MemoryMeter::SharedUse shared(meter_);  // ends after the join below
    std::thread second([&] {
      try {
        walk_part(1);
      } catch (...) {
        failure = std::current_exception();
        next_word.store(n_);
        stop.Stop();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
      finished.notify_one();
    });
    try {
      walk_part(0);
      // Asked once more before waiting, so that a stop is obeyed even when
      // the other thread took every first word before this one took any.
      if (!stop.stopped()) stop.CheckNow();
      std::unique_lock<std::mutex> lock(mutex);
      while (!finished.wait_for(lock, std::chrono::milliseconds(1), [&done] { return done; })) {
        if (!stop.stopped()) stop.CheckNow();
      }
    } catch (...) {
      next_word.store(n_);
      stop.Stop();
      second.join();
      throw;
    }
    second.join();
    if (failure) std::rethrow_exception(failure);
    return !stop.stopped();
  }

  // Bytes the kept chains hold.
  std::size_t kept_bytes() const {
    std::size_t bytes = 0;
    for (const auto& walker : walkers_) bytes += walker->kept().bytes();
    return bytes;
  }

  // The longest chains, for the result, taken over from the walk and
  // counted on a meter of their own within `budget`. The states may be gone
  // by then. Once only.
  std::unique_ptr<KeptChains<T>> TakeLongest(std::size_t budget, int slot_width) {
    std::vector<KeptStretch> stretches;
    std::vector<KeptChainsBuilder<T>*> builders;
    for (const auto& walker : walkers_) {
      stretches.insert(stretches.end(), walker->stretches().begin(), walker->stretches().end());
      builders.push_back(&walker->kept());
    }
    return std::make_unique<KeptChains<T>>(budget, slot_width, longest_, std::move(stretches), builders);
  }

 private:
  // A candidate's node is its state in the next length.
  using Candidate = WalkCandidate;

  // Walks the chains of chosen first words.
  class Walker {
   public:
    Walker(const StateWalk& walk, std::size_t part, WalkStop& stop)
        : walk_(walk),
          part_(part),
          counter_(stop, part == 0),
          kept_(walk.meter_),
          bytes_((walk.states_.size() + 1) * walk.n_ * sizeof(Candidate) + walk.n_),
          candidates_((walk.meter_.Acquire(bytes_), new Candidate[(walk.states_.size() + 1) * walk.n_])),
          taken_(walk.n_, 0) {}
    ~Walker() { walk_.meter_.Release(bytes_); }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // The chains that start with word w.
    void Walk(std::size_t w) {
      counter_.ThrowIfStopped();
      const std::uint32_t c = walk_.classes_.ClassOf(w);
      if (c == WordClasses::kNoClass) return;
      const std::size_t first = walk_.first_state_[c];
      if (first == kNoState || !walk_.states_[0]->Leads(first)) return;
      const std::size_t begin = kept_.size();
      const std::size_t count = kept_.count();
      path_[0] = Narrow<T>(w);
      changed_from_ = 0;  // a stretch starts whole
      taken_[w] = 1;
      Enter(1, first);
      taken_[w] = 0;
      stretches_.push_back({w, begin, count, kept_.count() - count, part_});
    }

    KeptChainsBuilder<T>& kept() { return kept_; }
    const std::vector<KeptStretch>& stretches() const { return stretches_; }

   private:
    // A word chain of `length` words in path_, shorter than the longest, in
    // `state`: walks into each of its children in word order. As in the
    // depth-first enumeration, changed_from_ is at most `length` as the
    // loop starts and after each child.
    void Enter(int length, std::size_t state) {
      const StateLevel<W>& here = *walk_.states_[static_cast<std::size_t>(length - 1)];
      const StateLevel<W>& deeper = *walk_.states_[static_cast<std::size_t>(length)];
      Candidate* const next = candidates_.get() + static_cast<std::size_t>(length) * walk_.n_;
      std::size_t count = 0;
      for (std::uint32_t j = here.child_start[state]; j < here.child_start[state + 1]; ++j) {
        const std::uint32_t child = here.children[j];  // leads on (MarkLeadsToLongest)
        count = AddFreeWords(walk_.classes_, deeper.last[child], child, taken_, next, count);
      }
      const int longest = static_cast<int>(walk_.states_.size());
      const auto at = static_cast<std::size_t>(length);
      if (length + 1 == longest) {
        if (count == 0) return;
        kept_.Append(path_, longest, changed_from_, Narrow<T>(next[0].word));
        for (std::size_t j = 1; j < count; ++j) kept_.AppendSibling(path_, longest, Narrow<T>(next[j].word));
        changed_from_ = length;  // the next differs in its last word at least
        counter_.Kept(count);
        return;
      }
      for (std::size_t j = 0; j < count; ++j) {
        const Candidate candidate = next[j];
        path_[at] = Narrow<T>(candidate.word);
        taken_[candidate.word] = 1;
        Enter(length + 1, candidate.node);
        taken_[candidate.word] = 0;
        changed_from_ = std::min(changed_from_, length);
      }
    }

    const StateWalk& walk_;
    const std::size_t part_;
    WalkStop::Counter counter_;
    KeptChainsBuilder<T> kept_;
    std::vector<KeptStretch> stretches_;  // by first word
    const std::size_t bytes_;             // of candidates_ and taken_
    // Room for the candidates after a chain of each length, n per length:
    // a chain's candidates are distinct words.
    std::unique_ptr<Candidate[]> candidates_;
    std::vector<std::uint8_t> taken_;
    typename KeptChainsBuilder<T>::Path path_{};  // the chain being walked
    // The first place in path_ that changed since the last chain was kept.
    int changed_from_ = 0;
  };

  const std::vector<std::unique_ptr<StateLevel<W>>>& states_;
  const WordClasses& classes_;
  const std::size_t n_;
  const int longest_;
  MemoryMeter& meter_;
  const unsigned threads_;
  // Each class's state of length 1; only the classes that may begin a
  // chain have one.
  static constexpr std::size_t kNoState = ~std::size_t{0};
  std::vector<std::size_t> first_state_;
  std::vector<std::unique_ptr<Walker>> walkers_;
};

}  // namespace kototsuna::chain_storage
