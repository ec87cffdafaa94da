// Every chain by depth-first search, filtered by the conditions.
#include "reference/literal_chains.h"

#include <algorithm>

#include "reference/literal_ends.h"

namespace kototsuna::literal {

// Finds the longest chains by exhaustive depth-first search. PlainLongestUnder reads each item's
// ends once, then grows one shared chain item by item, undoing each step on the way back, and asks
// PlainMeets about each chain it reaches. The conditions never cut growth short, since a chain
// that fails now may pass once a required or last word is added. PlainMeets indexes the items with
// the chain's positions, so these must lie within the list.
bool PlainMeets(const std::vector<std::string>& items, const EndRules& rules, const ChainConditions& conditions,
                const std::vector<int>& chain) {
  if (chain.size() < 2) return false;
  const PlainEnds first = PlainEndsOf(items[chain.front()], rules);
  const PlainEnds last = PlainEndsOf(items[chain.back()], rules);
  if (conditions.first_item && chain.front() != *conditions.first_item) return false;
  if (conditions.first_kana && first.head != PlainUnit(*conditions.first_kana, rules)) return false;
  if (conditions.last_item && chain.back() != *conditions.last_item) return false;
  if (conditions.last_kana && (!last.has_tail || last.tail != PlainUnit(*conditions.last_kana, rules))) return false;
  auto in_chain = [&](int item) { return std::find(chain.begin(), chain.end(), item) != chain.end(); };
  if (std::any_of(conditions.excluded.begin(), conditions.excluded.end(), in_chain)) return false;
  return std::all_of(conditions.required.begin(), conditions.required.end(), in_chain);
}

PlainLongest PlainLongestUnder(const std::vector<std::string>& items, const EndRules& rules,
                               const ChainConditions& conditions) {
  const int n = static_cast<int>(items.size());
  std::vector<PlainEnds> ends;
  for (const std::string& item : items) ends.push_back(PlainEndsOf(item, rules));
  auto links = [&](int from, int to) {
    return ends[from].links && ends[to].links && from != to && ends[from].tail == ends[to].head;
  };
  PlainLongest best;
  std::vector<int> chain;
  std::vector<bool> used(n, false);
  auto extend = [&](auto&& self) -> void {
    if (PlainMeets(items, rules, conditions, chain)) {
      const int length = static_cast<int>(chain.size());
      // A new longest length restarts the count at 0 and the next line then counts this chain:
      // after three chains of 2, the first chain of 3 gives {3, 1}.
      if (length > best.length) best = {length, 0};
      if (length == best.length) ++best.count;
    }
    for (int next = 0; next < n; ++next) {
      // chain.back() needs a chain that is not empty, so the outer loop pushes a first item before
      // it calls extend.
      if (used[next] || !links(chain.back(), next)) continue;
      used[next] = true;
      chain.push_back(next);
      self(self);
      chain.pop_back();
      used[next] = false;
    }
  };
  for (int first = 0; first < n; ++first) {
    if (!ends[first].links) continue;
    used[first] = true;
    chain.push_back(first);
    extend(extend);
    chain.pop_back();
    used[first] = false;
  }
  return best;
}

}  // namespace kototsuna::literal
