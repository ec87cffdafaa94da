// The word list seen as a multigraph: kana units are nodes, words are arcs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kana/word_ends.h"

namespace kototsuna {

// Words with the same Head and Tail can stand in for each other anywhere in
// a chain, so the solver never looks at single words, only at their classes:
// one arc per (Head, Tail) pair whose capacity is the number of its words.
//
//   りす すずめ すし りんす (no fold)
//   units: し す め り      classes: す→し {2}  す→め {1}  り→す {0, 3}
//
// Units are numbered in byte order and classes in (head, tail) order, so the
// same list always gives the same numbering. A class whose Head equals its
// Tail is a loop: an arc from a node back to itself.
struct ChainClass {
  int head = 0;
  int tail = 0;
  // List positions: the words a chain must use first, then the rest, each
  // part ascending.
  std::vector<int> items;
  int required = 0;  // how many of the first items every chain must use

  int capacity() const { return static_cast<int>(items.size()); }
};

struct ClassGraph {
  std::vector<std::string> units;  // Shift-JIS bytes, folded when asked
  std::vector<ChainClass> classes;
  std::size_t item_count = 0;  // the whole list, linking or not
};

// Builds the classes of `items` with the word table's Head and Tail (EndsOf
// under `rules`). Items that do not link (shorter than two bytes, or left
// out by a rule) are in no class.
ClassGraph BuildClassGraph(const std::vector<std::string>& items, const EndRules& rules);
// The same, asking `keep_going` every few thousand items (a list of 200,000
// words takes a tenth of a second and more): when it says no, the graph is
// left incomplete, for the caller to throw away.
ClassGraph BuildClassGraph(const std::vector<std::string>& items, const EndRules& rules,
                           const std::function<bool()>& keep_going);

// What a search under conditions changes in the graph: words left out of
// every class (the excluded ones, and a fixed first or last word, which
// the chain adds around the trail), words a chain must use (first in their
// class, counted in ChainClass::required), and units that must be nodes
// although no word may have them as an end (where a fixed first word
// leaves the trail to start).
struct GraphSelection {
  std::vector<bool> left_out;  // by list position; empty: none
  std::vector<bool> required;  // by list position; empty: none
  std::vector<EndUnit> units;
};
ClassGraph BuildClassGraph(const std::vector<std::string>& items, const EndRules& rules,
                           const std::function<bool()>& keep_going, const GraphSelection& selection);
// The node of `unit`, or -1 when it is none.
int UnitNode(const ClassGraph& graph, const EndUnit& unit);

// Class counts: how many words of each class a chain (or a candidate for
// one) uses, indexed like ClassGraph::classes.
using ClassCounts = std::vector<int>;

// The weakly connected pieces of the arcs with a nonzero count, each as the
// list of its node numbers (ascending), pieces ordered by their first node.
std::vector<std::vector<int>> CountPieces(const ClassGraph& graph, const ClassCounts& counts);

// The class sequence of one trail that uses every counted word, or an empty
// sequence when the counts are not one connected trail. The trail starts at
// the node with one more way out than in, or (when every node is balanced)
// at `closed_start` when that is given and on the trail, else at the head
// of the first counted class; at each node it leaves by the lowest-numbered
// class with words left (Hierholzer's splicing keeps the result a single
// trail), so equal counts give equal trails.
std::vector<int> EulerTrail(const ClassGraph& graph, const ClassCounts& counts, int closed_start = -1);

// Maps a class sequence to list positions: the k-th use of a class takes its
// k-th item in list order.
std::vector<int> TrailItems(const ClassGraph& graph, const std::vector<int>& trail);

}  // namespace kototsuna
