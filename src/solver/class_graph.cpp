// Building the class multigraph and walking Euler trails through it.
#include "solver/class_graph.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

#include "engine/word_table.h"

namespace kototsuna {

ClassGraph BuildClassGraph(const std::vector<std::string>& items, bool fold) {
  ClassGraph graph;
  graph.item_count = items.size();
  const WordTable table(items, fold);
  std::vector<std::string> units;
  for (std::size_t n = 0; n < table.size(); ++n) {
    if (!table.TakesPart(n)) continue;
    units.push_back(table[n].Head);
    units.push_back(table[n].Tail);
  }
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  auto unit_number = [&](const std::string& unit) {
    return static_cast<int>(std::lower_bound(units.begin(), units.end(), unit) - units.begin());
  };
  std::map<std::pair<int, int>, std::vector<int>> by_ends;
  for (std::size_t n = 0; n < table.size(); ++n) {
    if (!table.TakesPart(n)) continue;
    by_ends[{unit_number(table[n].Head), unit_number(table[n].Tail)}].push_back(static_cast<int>(n));
  }
  graph.units = std::move(units);
  graph.classes.reserve(by_ends.size());
  for (auto& [ends, positions] : by_ends) {
    graph.classes.push_back(ChainClass{ends.first, ends.second, std::move(positions)});
  }
  return graph;
}

namespace {

int FindRoot(std::vector<int>& parent, int v) {
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

}  // namespace

std::vector<std::vector<int>> CountPieces(const ClassGraph& graph, const ClassCounts& counts) {
  const int node_count = static_cast<int>(graph.units.size());
  std::vector<int> parent(node_count);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<bool> touched(node_count, false);
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (counts[c] <= 0) continue;
    const ChainClass& cls = graph.classes[c];
    touched[cls.head] = touched[cls.tail] = true;
    parent[FindRoot(parent, cls.head)] = FindRoot(parent, cls.tail);
  }
  std::vector<std::vector<int>> pieces;
  std::vector<int> piece_of_root(node_count, -1);
  for (int v = 0; v < node_count; ++v) {
    if (!touched[v]) continue;
    const int root = FindRoot(parent, v);
    if (piece_of_root[root] < 0) {
      piece_of_root[root] = static_cast<int>(pieces.size());
      pieces.emplace_back();
    }
    pieces[piece_of_root[root]].push_back(v);
  }
  return pieces;
}

std::vector<int> EulerTrail(const ClassGraph& graph, const ClassCounts& counts) {
  const int node_count = static_cast<int>(graph.units.size());
  std::vector<std::vector<int>> leaving(node_count);
  std::vector<long long> balance(node_count, 0);  // ways out minus ways in
  std::vector<int> left(counts.begin(), counts.end());
  long long total = 0;
  int first_head = -1;
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (counts[c] <= 0) continue;
    const ChainClass& cls = graph.classes[c];
    leaving[cls.head].push_back(static_cast<int>(c));
    balance[cls.head] += counts[c];
    balance[cls.tail] -= counts[c];
    total += counts[c];
    if (first_head < 0) first_head = cls.head;
  }
  if (total == 0) return {};
  int start = first_head;
  int starts = 0;
  int ends = 0;
  for (int v = 0; v < node_count; ++v) {
    if (balance[v] == 1) {
      start = v;
      ++starts;
    } else if (balance[v] == -1) {
      ++ends;
    } else if (balance[v] != 0) {
      return {};
    }
  }
  if (starts != ends || starts > 1) return {};

  // Hierholzer: walk until stuck, then back up and splice in the detours
  // met on the way back. The trail comes out in reverse.
  std::vector<std::size_t> next(node_count, 0);
  std::vector<std::pair<int, int>> stack{{start, -1}};  // (node, class that led here)
  std::vector<int> reversed;
  reversed.reserve(static_cast<std::size_t>(total));
  while (!stack.empty()) {
    const int v = stack.back().first;
    std::size_t& k = next[v];
    while (k < leaving[v].size() && left[leaving[v][k]] == 0) ++k;
    if (k < leaving[v].size()) {
      const int c = leaving[v][k];
      --left[c];
      stack.emplace_back(graph.classes[c].tail, c);
    } else {
      if (stack.back().second >= 0) reversed.push_back(stack.back().second);
      stack.pop_back();
    }
  }
  if (static_cast<long long>(reversed.size()) != total) return {};  // not connected
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

std::vector<int> TrailItems(const ClassGraph& graph, const std::vector<int>& trail) {
  std::vector<std::size_t> used(graph.classes.size(), 0);
  std::vector<int> items;
  items.reserve(trail.size());
  for (const int c : trail) items.push_back(graph.classes[c].items[used[c]++]);
  return items;
}

}  // namespace kototsuna
