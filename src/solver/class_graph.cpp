// Building the class multigraph and walking Euler trails through it.
#include "solver/class_graph.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The ends met, a bit for each 16-bit code, each numbered by the ends met
// before it: the codes' order is the bytes' order. A list of a hundred
// thousand words has a few hundred ends, which a table of every code
// would spread over a quarter of a megabyte.
class EndRanks {
 public:
  void Meet(std::uint16_t end) { bits_[end >> 6] |= std::uint64_t{1} << (end & 63); }
  // Numbers the ends met so far; Meet is not called after.
  void Rank() {
    int before = 0;
    for (std::size_t w = 0; w < kWords; ++w) {
      rank_before_[w] = before;
      before += std::popcount(bits_[w]);
    }
  }
  // The number of an end met.
  int UnitOf(std::uint16_t end) const {
    const std::uint64_t below = (std::uint64_t{1} << (end & 63)) - 1;
    assert(bits_[end >> 6] >> (end & 63) & 1);
    return rank_before_[end >> 6] + std::popcount(bits_[end >> 6] & below);
  }
  // The ends met, in their order, as Shift-JIS bytes.
  std::vector<std::string> Units() const {
    std::vector<std::string> units;
    for (std::size_t w = 0; w < kWords; ++w) {
      for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1) {
        const std::size_t end = w << 6 | static_cast<std::size_t>(std::countr_zero(word));
        const char bytes[2] = {static_cast<char>(end >> 8), static_cast<char>(end & 0xFF)};
        units.emplace_back(bytes, 2);
      }
    }
    return units;
  }

 private:
  static constexpr std::size_t kWords = (std::size_t{1} << 16) / 64;

  std::array<std::uint64_t, kWords> bits_{};
  std::array<int, kWords> rank_before_{};
};

// Every end of a group, and the selection's units of two bytes, as the
// graph's units.
EndRanks NumberUnits(const EndPairGroups& groups, const GraphSelection& selection, ClassGraph& graph) {
  EndRanks ranks;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    ranks.Meet(HeadCode(groups.CodeOf(g)));
    ranks.Meet(TailCode(groups.CodeOf(g)));
  }
  for (const EndUnit& unit : selection.units) {
    if (unit.size() == 2) ranks.Meet(EndCode(unit.view()));
  }
  ranks.Rank();
  graph.units = ranks.Units();
  return ranks;
}

// The groups as classes in (head, tail) order, which is their codes'
// order; false when `keep_going` said no.
bool AddClasses(const EndPairGroups& groups, const EndRanks& ranks,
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
        ChainClass{ranks.UnitOf(HeadCode(ends)), ranks.UnitOf(TailCode(ends)), {}});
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
  const EndRanks ranks = NumberUnits(*groups, selection, graph);
  if (!keep_going()) return graph;
  if (!AddClasses(*groups, ranks, keep_going, graph)) return graph;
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
