// The output walks' next words: the free words of the classes a chain may go on with, in word order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/word_classes.h"

namespace kototsuna::chain_storage {

// A word that may come next in an output walk, and the node (a stored
// class chain or a state) its chains go on from.
struct WalkCandidate {
  std::uint32_t word;
  std::uint32_t node;
};

// Adds to the `count` candidates at `next` each word of class c not
// `taken`, with `node`, keeping them in ascending word order: the walks
// write chains in list order. Returns how many there are then; `next` has
// room for one per word. Insertion, since a chain seldom has more than a
// few candidates.
inline std::size_t AddFreeWords(const WordClasses& classes, std::size_t c, std::uint32_t node,
                                const std::vector<std::uint8_t>& taken, WalkCandidate* next, std::size_t count) {
  const std::uint32_t* members = classes.Members(c);
  const std::size_t size = classes.SizeOf(c);
  for (std::size_t m = 0; m < size; ++m) {
    if (taken[members[m]] != 0) continue;
    const WalkCandidate candidate{members[m], node};
    std::size_t at = count++;
    while (at > 0 && candidate.word < next[at - 1].word) {
      next[at] = next[at - 1];
      --at;
    }
    next[at] = candidate;
  }
  return count;
}

}  // namespace kototsuna::chain_storage
