// Building the class multigraph and walking Euler trails through it.
#include "solver/class_graph.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "kana/end_pair_groups.h"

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

namespace {

// How often the building asks whether to go on: a list of 200,000 words
// takes a tenth of a second and more.
constexpr std::size_t kItemsPerCheck = 4096;

// The linking items that the selection keeps, grouped by their ends; nullopt
// when `keep_going` said no.
std::optional<EndPairGroups> GroupLinkingItems(const std::vector<std::string>& items, const EndRules& rules,
                                               const std::function<bool()>& keep_going,
                                               const GraphSelection& selection) {
  EndPairGroups groups(items.size());
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (n % kItemsPerCheck == 0 && !keep_going()) return std::nullopt;
    if (!selection.left_out.empty() && selection.left_out[n]) continue;
    const WordEnds ends = EndsOf(items[n], rules);
    if (!ends.links()) continue;  // a linking word's ends are two bytes each
    assert(n <= static_cast<std::size_t>(std::numeric_limits<int>::max()));  // ChainClass::items
    groups.Add(PackEnds(ends.head.view(), ends.tail.view()), static_cast<std::uint32_t>(n));
  }
  return groups;
}

// Every end of a group, and the selection's units of two bytes, as the
// graph's units in byte order; returns each end's unit by its code.
std::vector<int> NumberUnits(const EndPairGroups& groups, const GraphSelection& selection, ClassGraph& graph) {
  // A list may hold a hundred thousand words over a few hundred ends, so
  // each end is found in a flat table by its 16-bit code, and only the ends
  // met are sorted: their codes' order is their bytes' order.
  std::vector<int> unit_of_code(std::size_t{1} << 16, -1);
  std::vector<std::uint16_t> ends;
  const auto meet = [&](std::uint16_t end) {
    if (unit_of_code[end] >= 0) return;
    unit_of_code[end] = 0;
    ends.push_back(end);
  };
  for (std::size_t g = 0; g < groups.size(); ++g) {
    meet(HeadCode(groups.CodeOf(g)));
    meet(TailCode(groups.CodeOf(g)));
  }
  for (const EndUnit& unit : selection.units) {
    if (unit.size() == 2) meet(EndCode(unit.view()));
  }
  std::sort(ends.begin(), ends.end());
  graph.units.reserve(ends.size());
  for (const std::uint16_t end : ends) {
    unit_of_code[end] = static_cast<int>(graph.units.size());
    const char bytes[2] = {static_cast<char>(end >> 8), static_cast<char>(end & 0xFF)};
    graph.units.emplace_back(bytes, 2);
  }
  return unit_of_code;
}

// The groups as classes in (head, tail) order, which is their codes'
// order; false when `keep_going` said no.
bool AddClasses(const EndPairGroups& groups, const std::vector<int>& unit_of_code,
                const std::function<bool()>& keep_going, ClassGraph& graph) {
  std::vector<std::uint32_t> order(groups.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return groups.CodeOf(a) < groups.CodeOf(b); });
  if (!keep_going()) return false;
  const EndPairGroups::Layout layout = groups.LayOut();
  // A class each for most words of a large list: an allocation each, as
  // long again as reading the ends.
  graph.classes.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k % kItemsPerCheck == kItemsPerCheck - 1 && !keep_going()) return false;
    const std::uint32_t g = order[k];
    const EndPairCode ends = groups.CodeOf(g);
    ChainClass& cls = graph.classes.emplace_back(
        ChainClass{unit_of_code[HeadCode(ends)], unit_of_code[TailCode(ends)], {}});
    cls.items.assign(layout.positions.begin() + static_cast<std::ptrdiff_t>(layout.starts[g]),
                     layout.positions.begin() + static_cast<std::ptrdiff_t>(layout.starts[g + 1]));
  }
  return true;
}

// Moves each class's required items to its front, keeping list order in
// either part.
void PutRequiredFirst(const std::vector<bool>& required, ClassGraph& graph) {
  for (ChainClass& cls : graph.classes) {
    const auto rest =
        std::stable_partition(cls.items.begin(), cls.items.end(), [&](int item) { return required[item]; });
    cls.required = static_cast<int>(rest - cls.items.begin());
  }
}

}  // namespace

ClassGraph BuildClassGraph(const std::vector<std::string>& items, const EndRules& rules,
                           const std::function<bool()>& keep_going, const GraphSelection& selection) {
  ClassGraph graph;
  graph.item_count = items.size();
  const std::optional<EndPairGroups> groups = GroupLinkingItems(items, rules, keep_going, selection);
  if (!groups) return graph;
  const std::vector<int> unit_of_code = NumberUnits(*groups, selection, graph);
  if (!keep_going()) return graph;
  if (!AddClasses(*groups, unit_of_code, keep_going, graph)) return graph;
  if (!selection.required.empty()) PutRequiredFirst(selection.required, graph);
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
