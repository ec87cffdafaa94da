// The list as the unbounded search sees it under conditions on the chain.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conditions/chain_conditions.h"
#include "kana/word_ends.h"
#include "solver/class_graph.h"

namespace kototsuna {

// A chain under conditions is a fixed first word, a trail through the
// class graph of the other words, and a fixed last word, either fixed word
// optional. The trail starts at the first word's tail (or at the first
// kana) and ends at the last word's head (or at the last kana); left-out
// words are in no class, and the words a chain must use are their class's
// first items, counted in its `required`.
//
//   Example: あか かさ さた たき, first word あか, last kana た:
//   first_item 0; graph of かさ さた たき; the trail starts at か and ends at
//   た, so the longest chain is あか→かさ→さた (the trail かさ さた).
//
// Without conditions the frame is the plain class graph: no fixed words,
// a trail from anywhere to anywhere.
struct TrailFrame {
  ClassGraph graph;
  int first_item = -1;  // before the trail, or -1
  int last_item = -1;   // after the trail, or -1
  int start_node = -1;  // the trail starts there, or anywhere
  int end_node = -1;    // the trail ends there, or anywhere
  bool conditioned = false;

  int FixedWords() const { return (first_item >= 0 ? 1 : 0) + (last_item >= 0 ? 1 : 0); }
  // The node that a trail meeting the conditions passes through, or -1:
  // where a closed trail starts and ends.
  int Anchor() const { return start_node >= 0 ? start_node : end_node; }
  // Whether a piece of a solution (its nodes, ascending) can be the trail:
  // it holds the anchor and every class whose words are required.
  bool PieceMeetsConditions(const std::vector<int>& piece) const;
  // The chain of one trail's class counts, the fixed words around it.
  std::vector<int> Chain(const ClassCounts& counts) const;
};

// `conditions` must have no ConditionConflict with `items`. Asks
// `keep_going` as BuildClassGraph does.
TrailFrame BuildTrailFrame(const std::vector<std::string>& items, const EndRules& rules,
                           const ChainConditions& conditions, const std::function<bool()>& keep_going);

}  // namespace kototsuna
