// Building the class multigraph and walking Euler trails through it.
#include "solver/class_graph.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace kototsuna {

ClassGraph BuildClassGraph(const std::vector<std::string>& items, const EndRules& rules) {
  return BuildClassGraph(items, rules, [] { return true; });
}

ClassGraph BuildClassGraph(const std::vector<std::string>& items, const EndRules& rules,
                           const std::function<bool()>& keep_going) {
  return BuildClassGraph(items, rules, keep_going, GraphSelection{});
}

int UnitNode(const ClassGraph& graph, const EndUnit& unit) {
  const auto found = std::lower_bound(graph.units.begin(), graph.units.end(), unit.view(),
                                      [](const std::string& a, std::string_view b) { return a < b; });
  return found != graph.units.end() && *found == unit.view() ? static_cast<int>(found - graph.units.begin()) : -1;
}

ClassGraph BuildClassGraph(const std::vector<std::string>& items, const EndRules& rules,
                           const std::function<bool()>& keep_going, const GraphSelection& selection) {
  // A list may hold a hundred thousand words over a few hundred ends, so
  // each end is numbered by its 16-bit code in a flat table.
  ClassGraph graph;
  graph.item_count = items.size();
  std::vector<int> end_of_code(1 << 16, -1);  // first-seen end number, by code
  std::vector<std::string> end_texts;
  auto end_number = [&](const EndUnit& end) {
    const std::string_view text = end.view();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    int& number = end_of_code[bytes[0] << 8 | bytes[1]];
    if (number < 0) {
      number = static_cast<int>(end_texts.size());
      end_texts.emplace_back(text);
    }
    return number;
  };
  struct Arc {
    int head;
    int tail;
    int item;
  };
  std::vector<Arc> arcs;
  arcs.reserve(items.size());
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (n % 4096 == 0 && !keep_going()) return graph;
    if (!selection.left_out.empty() && selection.left_out[n]) continue;
    const WordEnds ends = EndsOf(items[n], rules);
    if (!ends.links()) continue;  // a linking word's ends are two bytes each
    arcs.push_back({end_number(ends.head), end_number(ends.tail), static_cast<int>(n)});
  }
  for (const EndUnit& unit : selection.units) {
    if (unit.size() == 2) end_number(unit);
  }
  // Number the units in byte order.
  std::vector<int> order(end_texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return end_texts[a] < end_texts[b]; });
  std::vector<int> unit_of_end(end_texts.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    unit_of_end[order[k]] = static_cast<int>(k);
    graph.units.push_back(end_texts[order[k]]);
  }
  for (Arc& arc : arcs) {
    arc.head = unit_of_end[arc.head];
    arc.tail = unit_of_end[arc.tail];
  }
  if (!keep_going()) return graph;
  std::stable_sort(arcs.begin(), arcs.end(),
                   [](const Arc& a, const Arc& b) { return a.head != b.head ? a.head < b.head : a.tail < b.tail; });
  // A class each for most words of a large list: an allocation each, as
  // long again as reading the ends.
  if (!keep_going()) return graph;
  for (std::size_t n = 0; n < arcs.size(); ++n) {
    if (n % 4096 == 4095 && !keep_going()) return graph;
    const Arc& arc = arcs[n];
    if (graph.classes.empty() || graph.classes.back().head != arc.head || graph.classes.back().tail != arc.tail) {
      graph.classes.push_back(ChainClass{arc.head, arc.tail, {}});
    }
    graph.classes.back().items.push_back(arc.item);
  }
  if (!selection.required.empty()) {
    for (ChainClass& cls : graph.classes) {
      const auto rest = std::stable_partition(cls.items.begin(), cls.items.end(),
                                              [&](int item) { return selection.required[item]; });
      cls.required = static_cast<int>(rest - cls.items.begin());
    }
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

std::vector<int> EulerTrail(const ClassGraph& graph, const ClassCounts& counts, int closed_start) {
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
  int start = closed_start >= 0 && !leaving[closed_start].empty() ? closed_start : first_head;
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
