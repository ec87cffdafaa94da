#include "reference/drawn_conditions.h"

#include <random>

#include "reference/literal_ends.h"

namespace kototsuna::literal {
namespace {

// Words drawn at random from a sparse real list would mostly be words
// nothing links to, so they come from words with a word before and after.
std::vector<int> LinkedBothWays(const std::vector<std::string>& items, const std::vector<PlainEnds>& ends) {
  const auto links = [&ends](std::size_t from, std::size_t to) {
    return from != to && ends[from].links && ends[to].links && ends[from].has_tail && ends[from].tail == ends[to].head;
  };
  std::vector<int> linked;
  for (std::size_t i = 0; i < items.size(); ++i) {
    bool before = false;
    bool after = false;
    for (std::size_t j = 0; j < items.size(); ++j) {
      before = before || links(j, i);
      after = after || links(i, j);
    }
    if (before && after && items[i].size() >= 2) linked.push_back(static_cast<int>(i));
  }
  return linked;
}

}  // namespace

ChainConditions DrawConditions(const std::vector<std::string>& items, const EndRules& rules, std::uint32_t seed) {
  std::vector<PlainEnds> ends;
  for (const std::string& item : items) ends.push_back(PlainEndsOf(item, rules));
  const std::vector<int> linked = LinkedBothWays(items, ends);
  ChainConditions conditions;
  if (linked.empty()) return conditions;
  std::mt19937 rng(seed);  // its sequence is fixed by the standard, so seeds reproduce anywhere
  const auto below = [&rng](std::size_t bound) { return static_cast<std::size_t>(rng() % bound); };
  const auto word = [&] { return linked[below(linked.size())]; };
  const int fixed_ends = static_cast<int>(below(7));  // neither, one of four, or two of them
  if (fixed_ends == 1 || fixed_ends == 5) conditions.first_item = word();
  if (fixed_ends == 2 || fixed_ends == 6) conditions.first_kana = items[static_cast<std::size_t>(word())].substr(0, 2);
  if (fixed_ends == 3 || fixed_ends == 6) conditions.last_item = word();
  if (fixed_ends == 4 || fixed_ends == 5) conditions.last_kana = ends[static_cast<std::size_t>(word())].tail;
  // Left-out words seldom break every chain, required ones in a sparse
  // real list often do: one of them in three draws, two in six.
  for (std::size_t k = below(3); k > 0; --k) conditions.excluded.push_back(word());
  static constexpr int kRequiredCounts[] = {0, 0, 0, 1, 1, 2};
  for (int k = kRequiredCounts[below(6)]; k > 0; --k) conditions.required.push_back(word());
  return conditions;
}

}  // namespace kototsuna::literal
