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

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/state_levels.h"
#include "internal/walk_candidates.h"
#include "internal/walk_lengths.h"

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
// A loop over each state's few children, as it was, missed its exit
// nearly once a state, a tenth of a small search's time.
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
    std::uint64_t word = 0;
    for (std::size_t state = 0; state < states; ++state) {
      const std::uint32_t from = before[start[state]];
      const std::uint32_t to = before[start[state + 1]];
      start[state] = from;
      word |= std::uint64_t{to != from} << (state & 63);
      if ((state & 63) == 63) {
        leads[state >> 6] = word;
        word = 0;
      }
    }
    if ((states & 63) != 0) leads[states >> 6] = word;
    start[states] = kept;
    level.children.Truncate(kept);
    std::swap(leads, next_leads);
  }
  StateLevel<W>& first = *levels.front();
  first.leads.Resize((first.size() + 63) / 64);
  std::copy_n(next_leads, first.leads.size(), first.leads.data());
}

// Appends elements [begin, end) of `from` to `to`, block by block.
template <typename E>
void AppendRange(ChunkedArray<E>& to, const ChunkedArray<E>& from, std::size_t begin, std::size_t end) {
  while (begin < end) {
    const std::size_t in_block = std::min(end - begin, ChunkedArray<E>::kChunk - (begin & ChunkedArray<E>::kMask));
    to.Append(from.At(begin), in_block);
    begin += in_block;
  }
}

// Sets the marks of a level whose counts and last words are complete: a
// mark per kMarkEvery parents, as LevelBuilder sets them.
template <typename T>
void MarkLevel(Level<T>& level) {
  typename ChunkedArray<T>::Reader counts(level.counts);
  std::size_t child = 0;
  for (std::size_t parent = 0; parent < level.counts.size(); ++parent) {
    if (parent % Level<T>::kMarkEvery == 0) level.marks.push_back(child);
    child += Value(counts.Next());
  }
}

// Writes into `words` (empty, its word_count the run's words) the longest
// word chains that the states stand for, in list order. The states of
// length 1 are the classes, in class order, and are marked by
// MarkLeadsToLongest.
//
// With two threads, each takes the next first word not yet taken and
// walks the chains that start with it into lists of its own; the parts are
// then appended word by word, which is list order again, since the chains
// of a length are ordered by their first word before anything else.
template <std::size_t W, typename T>
class StateWalk {
 public:
  // Fewer longest chains than this are best walked on one thread: starting
  // the second would cost more than it saves.
  static constexpr double kSplitChains = 16384;

  StateWalk(const std::vector<std::unique_ptr<StateLevel<W>>>& states, const WordClasses& classes, Levels<T>& words,
            MemoryMeter& meter, unsigned threads = 1)
      : states_(states), classes_(classes), words_(words), meter_(meter), threads_(threads) {}

  void Run() {
    const int longest = static_cast<int>(states_.size());
    const std::size_t n = words_.word_count;
    words_.levels.reserve(static_cast<std::size_t>(longest));
    for (int length = 2; length <= longest; ++length) words_.Add();
    if (threads_ < 2 || longest < 3) {
      Walker walker(*this, words_);
      for (std::size_t w = 0; w < n; ++w) walker.Walk(w);
      walker.Finish();
    } else {
      RunInTwo();
    }
    for (int length = 2; length <= longest; ++length) words_.At(length).ShrinkToFit();
  }

 private:
  // A candidate's node is its state in the next length.
  using Candidate = WalkCandidate;

  // Walks the chains of chosen first words into one set of lists.
  class Walker {
   public:
    Walker(const StateWalk& walk, Levels<T>& words)
        : walk_(walk), lengths_(words, walk.meter_, static_cast<int>(walk.states_.size())) {
      taken_.assign(words.word_count, 0);
    }

    // The chains that start with word w.
    void Walk(std::size_t w) {
      const std::uint32_t c = walk_.classes_.ClassOf(w);
      if (c == WordClasses::kNoClass || !walk_.states_[0]->Leads(c)) {
        lengths_.Builder(2).Slots();
        lengths_.Builder(2).Close(0);
        return;
      }
      taken_[w] = 1;
      Enter(1, c);
      taken_[w] = 0;
    }
    void Finish() { lengths_.Flush(); }

   private:
    // A word chain of `length` words, shorter than the longest, in `state`:
    // writes its children, then walks into each.
    void Enter(int length, std::size_t state) {
      const StateLevel<W>& here = *walk_.states_[static_cast<std::size_t>(length - 1)];
      const StateLevel<W>& deeper = *walk_.states_[static_cast<std::size_t>(length)];
      Candidate* const next = lengths_.CandidatesAfter(length);
      std::size_t count = 0;
      for (std::uint32_t j = here.child_start[state]; j < here.child_start[state + 1]; ++j) {
        const std::uint32_t child = here.children[j];  // leads on (MarkLeadsToLongest)
        count = AddFreeWords(walk_.classes_, deeper.last[child], child, taken_, next, count);
      }
      LevelBuilder<T>& builder = lengths_.Builder(length + 1);
      T* const slots = builder.Slots();
      for (std::size_t j = 0; j < count; ++j) slots[j] = static_cast<T>(next[j].word);
      builder.Close(count);
      if (length + 1 == static_cast<int>(walk_.states_.size())) return;
      for (std::size_t j = 0; j < count; ++j) {
        const Candidate candidate = next[j];
        taken_[candidate.word] = 1;
        Enter(length + 1, candidate.node);
        taken_[candidate.word] = 0;
      }
    }

    const StateWalk& walk_;
    WalkLengths<T> lengths_;
    std::vector<std::uint8_t> taken_;
  };

  // Where one first word's chains lie in the lists of the part that walked
  // them: per length, the ends of its last words and of its counts.
  struct WordPart {
    unsigned part = 0;
    std::vector<std::size_t> last_end;
    std::vector<std::size_t> counts_end;
  };

  void RunInTwo() {
    const int longest = static_cast<int>(states_.size());
    const std::size_t n = words_.word_count;
    std::vector<WordPart> placed(n);
    std::atomic<std::size_t> next_word{0};
    std::vector<std::unique_ptr<Levels<T>>> parts;
    for (unsigned p = 0; p < 2; ++p) {
      parts.push_back(std::make_unique<Levels<T>>(&meter_, n));
      for (int length = 2; length <= longest; ++length) parts.back()->Add();
    }
    auto walk_part = [&](unsigned p) {
      Levels<T>& lists = *parts[p];
      Walker walker(*this, lists);
      for (std::size_t w = next_word.fetch_add(1); w < n; w = next_word.fetch_add(1)) {
        walker.Walk(w);
        walker.Finish();
        WordPart& where = placed[w];
        where.part = p;
        for (int length = 2; length <= longest; ++length) {
          where.last_end.push_back(lists.At(length).last.size());
          where.counts_end.push_back(lists.At(length).counts.size());
        }
      }
    };
    std::exception_ptr failure;
    const MemoryMeter::SharedUse shared(meter_);  // ends after the join below
    std::thread second([&] {
      try {
        walk_part(1);
      } catch (...) {
        failure = std::current_exception();
        next_word.store(n);
      }
    });
    try {
      walk_part(0);
    } catch (...) {
      next_word.store(n);
      second.join();
      throw;
    }
    second.join();
    if (failure) std::rethrow_exception(failure);
    // The parts, word by word; a word's lists begin where the previous
    // word of the same part ended.
    for (int length = 2; length <= longest; ++length) {
      const std::size_t at = static_cast<std::size_t>(length - 2);
      Level<T>& level = words_.At(length);
      std::array<std::size_t, 2> last_begin{};
      std::array<std::size_t, 2> counts_begin{};
      for (std::size_t w = 0; w < n; ++w) {
        const WordPart& where = placed[w];
        const Level<T>& from = parts[where.part]->At(length);
        AppendRange(level.last, from.last, last_begin[where.part], where.last_end[at]);
        AppendRange(level.counts, from.counts, counts_begin[where.part], where.counts_end[at]);
        last_begin[where.part] = where.last_end[at];
        counts_begin[where.part] = where.counts_end[at];
      }
      MarkLevel(level);
      // This length of both parts is copied: give it back.
      for (auto& part : parts) {
        Level<T>& done = part->At(length);
        done.last.Clear();
        done.counts.Clear();
        done.marks.Clear();
      }
    }
  }

  const std::vector<std::unique_ptr<StateLevel<W>>>& states_;
  const WordClasses& classes_;
  Levels<T>& words_;
  MemoryMeter& meter_;
  const unsigned threads_;
};

}  // namespace kototsuna::chain_storage
