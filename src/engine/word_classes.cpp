// Grouping the word table into classes of interchangeable words.
#include "engine/word_classes.h"

#include <string>
#include <unordered_map>

namespace kototsuna {

WordClasses::WordClasses(const WordTable& table) : class_of_(table.size(), kNoClass) {
  // Ends as small numbers, so that classes are found by one hash lookup per
  // word rather than by comparing strings in a tree.
  std::unordered_map<std::string, std::uint32_t> unit_number;
  auto number_of = [&unit_number](const std::string& unit) {
    return unit_number.try_emplace(unit, static_cast<std::uint32_t>(unit_number.size())).first->second;
  };
  std::unordered_map<std::uint64_t, std::uint32_t> class_by_ends;
  std::vector<std::vector<std::uint32_t>> members;
  std::vector<std::uint32_t> class_head;
  std::vector<std::uint32_t> class_tail;
  for (std::size_t w = 0; w < table.size(); ++w) {
    if (!table.TakesPart(w)) continue;
    const std::uint32_t head = number_of(table[w].head);
    const std::uint32_t tail = number_of(table[w].tail);
    const auto [found, added] =
        class_by_ends.try_emplace(std::uint64_t{head} << 32 | tail, static_cast<std::uint32_t>(members.size()));
    if (added) {
      members.emplace_back();
      class_head.push_back(head);
      class_tail.push_back(tail);
    }
    members[found->second].push_back(static_cast<std::uint32_t>(w));
    class_of_[w] = found->second;
  }
  member_start_.push_back(0);
  for (const auto& words : members) {
    members_.insert(members_.end(), words.begin(), words.end());
    member_start_.push_back(members_.size());
  }

  // Classes by head, ascending, to give each class its successors in order.
  std::vector<std::vector<std::uint32_t>> by_head(unit_number.size());
  for (std::uint32_t c = 0; c < members.size(); ++c) by_head[class_head[c]].push_back(c);
  successor_start_.push_back(0);
  for (std::uint32_t c = 0; c < members.size(); ++c) {
    for (const std::uint32_t next : by_head[class_tail[c]]) {
      if (next != c || members[c].size() > 1) successors_.push_back(next);
    }
    successor_start_.push_back(successors_.size());
  }
}

std::size_t WordClasses::HeldBytes() const {
  return class_of_.capacity() * sizeof(std::uint32_t) + members_.capacity() * sizeof(std::uint32_t) +
         member_start_.capacity() * sizeof(std::size_t) + successors_.capacity() * sizeof(std::uint32_t) +
         successor_start_.capacity() * sizeof(std::size_t);
}

}  // namespace kototsuna
