// Grouping the word table into classes of interchangeable words.
#include "engine/word_classes.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace kototsuna {

WordClasses::WordClasses(const WordTable& table) : class_of_(table.size(), kNoClass) {
  std::map<std::pair<std::string, std::string>, std::uint32_t> class_by_ends;
  std::vector<std::vector<std::uint32_t>> members;
  std::vector<const WordRecord*> first_record;
  for (std::size_t w = 0; w < table.size(); ++w) {
    if (!table.TakesPart(w)) continue;
    const auto [found, added] =
        class_by_ends.try_emplace({table[w].head, table[w].tail}, static_cast<std::uint32_t>(members.size()));
    if (added) {
      members.emplace_back();
      first_record.push_back(&table[w]);
    }
    members[found->second].push_back(static_cast<std::uint32_t>(w));
    class_of_[w] = found->second;
  }
  member_start_.push_back(0);
  for (const auto& words : members) {
    members_.insert(members_.end(), words.begin(), words.end());
    member_start_.push_back(members_.size());
  }

  // Classes by head, to find each class's successors ascending.
  std::multimap<std::string, std::uint32_t> by_head;
  for (std::uint32_t c = 0; c < members.size(); ++c) by_head.emplace(first_record[c]->head, c);
  successor_start_.push_back(0);
  for (std::uint32_t c = 0; c < members.size(); ++c) {
    const auto [begin, end] = by_head.equal_range(first_record[c]->tail);
    const std::size_t first = successors_.size();
    for (auto it = begin; it != end; ++it) {
      if (it->second != c || members[c].size() > 1) successors_.push_back(it->second);
    }
    std::sort(successors_.begin() + static_cast<std::ptrdiff_t>(first), successors_.end());
    successor_start_.push_back(successors_.size());
  }
}

std::size_t WordClasses::HeldBytes() const {
  return class_of_.capacity() * sizeof(std::uint32_t) + members_.capacity() * sizeof(std::uint32_t) +
         member_start_.capacity() * sizeof(std::size_t) + successors_.capacity() * sizeof(std::uint32_t) +
         successor_start_.capacity() * sizeof(std::size_t);
}

}  // namespace kototsuna
