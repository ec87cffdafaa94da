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
// The word chains are written level by level into the compact lists of
// chain_storage.h, in the order the walk meets them, which is list order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/state_levels.h"

namespace kototsuna::chain_storage {

// Marks, from the longest length down, every state with a marked child;
// the longest length is marked whole. `levels[i]` holds the states of
// length i + 1.
template <std::size_t W>
void MarkLeadsToLongest(std::vector<std::unique_ptr<StateLevel<W>>>& levels) {
  StateLevel<W>& longest = *levels.back();
  longest.leads.Assign((longest.size() + 63) / 64, ~std::uint64_t{0});
  for (std::size_t i = levels.size() - 1; i-- > 0;) {
    StateLevel<W>& level = *levels[i];
    const StateLevel<W>& next = *levels[i + 1];
    level.leads.Assign((level.size() + 63) / 64, 0);
    for (std::size_t state = 0; state < level.size(); ++state) {
      for (std::uint32_t j = level.child_start[state]; j < level.child_start[state + 1]; ++j) {
        if (next.Leads(level.children[j])) {
          level.leads[state >> 6] |= std::uint64_t{1} << (state & 63);
          break;
        }
      }
    }
  }
}

// Writes into `words` (empty, its word_count the run's words) the longest
// word chains that the states stand for, in list order. The states of
// length 1 are the classes, in class order, and are marked by
// MarkLeadsToLongest.
template <std::size_t W, typename T>
class StateWalk {
 public:
  StateWalk(const std::vector<std::unique_ptr<StateLevel<W>>>& states, const WordClasses& classes, Levels<T>& words,
            MemoryMeter& meter)
      : states_(states), classes_(classes), words_(words), meter_(meter) {}

  void Run() {
    const int longest = static_cast<int>(states_.size());
    const std::size_t n = words_.word_count;
    taken_.assign(n, 0);
    next_.resize(static_cast<std::size_t>(longest));
    for (int length = 2; length <= longest; ++length) {
      words_.Add();
      // Small blocks: a builder per length is open at once.
      builders_.push_back(std::make_unique<LevelBuilder<T>>(words_.At(length), meter_, n, 256));
    }
    const StateLevel<W>& first = *states_[0];
    for (std::size_t w = 0; w < n; ++w) {
      const std::uint32_t c = classes_.ClassOf(w);
      if (c == WordClasses::kNoClass || !first.Leads(c)) {
        builders_[0]->Slots();
        builders_[0]->Close(0);
        continue;
      }
      taken_[w] = 1;
      Enter(1, c);
      taken_[w] = 0;
    }
    for (auto& builder : builders_) builder->Flush();
    builders_.clear();
    for (int length = 2; length <= longest; ++length) words_.At(length).ShrinkToFit();
  }

 private:
  struct Candidate {
    std::uint32_t word;
    std::uint32_t state;  // its state in the next length
  };

  // A word chain of `length` words, shorter than the longest, in `state`:
  // writes its children, then walks into each.
  void Enter(int length, std::size_t state) {
    const StateLevel<W>& here = *states_[static_cast<std::size_t>(length - 1)];
    const StateLevel<W>& deeper = *states_[static_cast<std::size_t>(length)];
    std::vector<Candidate>& next = next_[static_cast<std::size_t>(length)];
    next.clear();
    for (std::uint32_t j = here.child_start[state]; j < here.child_start[state + 1]; ++j) {
      const std::uint32_t child = here.children[j];
      if (!deeper.Leads(child)) continue;
      const std::size_t c = deeper.last[child];
      const std::uint32_t* members = classes_.Members(c);
      const std::size_t size = classes_.SizeOf(c);
      for (std::size_t m = 0; m < size; ++m) {
        if (taken_[members[m]] != 0) continue;
        // Insertion in word order: there are seldom more than a few.
        const Candidate candidate{members[m], child};
        std::size_t at = next.size();
        next.push_back(candidate);
        while (at > 0 && candidate.word < next[at - 1].word) {
          next[at] = next[at - 1];
          --at;
        }
        next[at] = candidate;
      }
    }
    LevelBuilder<T>& builder = *builders_[static_cast<std::size_t>(length - 1)];
    T* const slots = builder.Slots();
    for (std::size_t j = 0; j < next.size(); ++j) slots[j] = static_cast<T>(next[j].word);
    builder.Close(next.size());
    if (length + 1 == static_cast<int>(states_.size())) return;
    for (std::size_t j = 0; j < next.size(); ++j) {
      const Candidate candidate = next[j];
      taken_[candidate.word] = 1;
      Enter(length + 1, candidate.state);
      taken_[candidate.word] = 0;
    }
  }

  const std::vector<std::unique_ptr<StateLevel<W>>>& states_;
  const WordClasses& classes_;
  Levels<T>& words_;
  MemoryMeter& meter_;
  std::vector<std::uint8_t> taken_;
  std::vector<std::vector<Candidate>> next_;  // per length: the children being walked
  std::vector<std::unique_ptr<LevelBuilder<T>>> builders_;  // per length from 2
};

}  // namespace kototsuna::chain_storage
