// The word lists kototsuna-bench generates: seeded, so every run measures the same lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kototsuna::bench {

struct WordList {
  std::string name;
  std::vector<std::string> items;  // Shift-JIS
  bool fold = false;
  std::string density;  // how the list was made, in a few characters
};

// `n` words whose ends are drawn uniformly from `units` units: a word has
// about n/units successors. The middle makes every word distinct.
WordList RandomList(std::size_t n, std::size_t units, unsigned seed, bool fold = false);

// `n` distinct words of exactly two hiragana, head and tail each drawn from
// the first `units` plain kana and then one of its voiced or semi-voiced
// forms at random, so that folding is what joins most links.
WordList TwoUnitList(std::size_t n, std::size_t units, unsigned seed);

// The first `count` words of the hand-written list.
WordList HiraganaList(std::size_t count, bool fold);

}  // namespace kototsuna::bench
