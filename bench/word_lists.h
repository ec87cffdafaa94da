// The word lists kototsuna-bench generates: seeded, so every run measures the same lists.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kana/word_ends.h"

namespace kototsuna::bench {

struct WordList {
  std::string name;
  std::vector<std::string> items;  // Shift-JIS
  EndRules rules;  // how word ends are read: folding and the end rules
  std::string density;  // how the list was made, in a few characters
};

// `n` words whose ends are drawn uniformly from `units` units: a word has
// about n/units successors. The middle makes every word distinct.
WordList RandomList(std::size_t n, std::size_t units, unsigned seed, bool fold = false);

// Which kana a two-unit word may start and end with: kinds are numbered
// in a fixed order, the kana with voiced or semi-voiced forms first. Heads
// come from kinds [0, head_end), tails from [tail_begin, tail_end), so that
// the words ending outside the heads' kinds end every chain they are in and
// those starting below tail_begin begin them: that keeps the longest
// chains short of 24 while interchangeable words multiply their number.
struct TwoUnitKinds {
  std::size_t head_end = 16;
  std::size_t tail_begin = 6;
  std::size_t tail_end = 28;
};

// `n` distinct words of exactly two hiragana, each end a random kind and
// then one of its plain, voiced or semi-voiced forms at random; folding is
// on, so that it joins the forms.
WordList TwoUnitList(std::size_t n, const TwoUnitKinds& kinds, unsigned seed);

// The first `count` words of the hand-written list.
WordList HiraganaList(std::size_t count, bool fold);

// A seeded sample of `size` words made by scripts/make-word-list from one
// of its sources ("--katakana": loanwords, "--station": station names),
// read under `rules`; nothing when the script or its dictionary fails.
std::optional<WordList> DictionaryList(const std::string& source, std::size_t size, unsigned seed,
                                       const EndRules& rules);

// The fold column: "off", "on", and "R" or "R+on" under the end rules.
const char* RulesColumn(const EndRules& rules);

}  // namespace kototsuna::bench
