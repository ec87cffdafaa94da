// Grouping the word table into classes of interchangeable words.
#include "engine/word_classes.h"

#include <algorithm>
#include <bit>
#include <string>

namespace kototsuna {
namespace {

// A word end as a number: its bytes and its length. Ends are at most two
// bytes (word_table.cpp), so equal numbers mean equal ends.
std::uint32_t EndCode(std::string_view unit) {
  std::uint32_t code = static_cast<std::uint32_t>(unit.size()) << 16;
  for (std::size_t i = 0; i < unit.size() && i < 2; ++i) {
    code |= std::uint32_t{static_cast<unsigned char>(unit[i])} << (8 * (1 - i));
  }
  return code;
}

// Each class's ends as EndCode numbers and its number of words, in class
// order.
struct FoundClasses {
  std::vector<std::uint32_t> head;
  std::vector<std::uint32_t> tail;
  std::vector<std::uint32_t> size;
};

// Sorts the words that take part into classes, filling `class_of`.
FoundClasses FindClasses(const WordTable& table, std::vector<std::uint32_t>& class_of) {
  constexpr std::uint32_t kNoClass = WordClasses::kNoClass;
  // Classes are found by their two ends packed in one number, in a small
  // open-addressing table: a search of a few hundred words is over in well
  // under a millisecond, and strings in node-based maps would take most of it.
  FoundClasses found;
  std::vector<std::uint32_t>& class_head = found.head;
  std::vector<std::uint32_t>& class_tail = found.tail;
  std::vector<std::uint32_t>& class_size = found.size;
  class_head.reserve(table.size());
  class_tail.reserve(table.size());
  class_size.reserve(table.size());
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, 2 * table.size()));
  std::vector<std::uint64_t> slot_ends(slots);
  std::vector<std::uint32_t> slot_class(slots, kNoClass);
  for (std::size_t w = 0; w < table.size(); ++w) {
    if (!table.TakesPart(w)) continue;
    const std::uint32_t head = EndCode(table[w].head);
    const std::uint32_t tail = EndCode(table[w].tail);
    if (table.LoneWord() == w) {
      // Kept out of the slots, so that no other word joins it.
      class_of[w] = static_cast<std::uint32_t>(class_size.size());
      class_head.push_back(head);
      class_tail.push_back(tail);
      class_size.push_back(1);
      continue;
    }
    const std::uint64_t ends = std::uint64_t{head} << 32 | tail;
    std::size_t slot = static_cast<std::size_t>((ends * 0x9E3779B97F4A7C15u) >> 32) & (slots - 1);
    while (slot_class[slot] != kNoClass && slot_ends[slot] != ends) slot = (slot + 1) & (slots - 1);
    if (slot_class[slot] == kNoClass) {
      slot_ends[slot] = ends;
      slot_class[slot] = static_cast<std::uint32_t>(class_size.size());
      class_head.push_back(head);
      class_tail.push_back(tail);
      class_size.push_back(0);
    }
    class_of[w] = slot_class[slot];
    ++class_size[slot_class[slot]];
  }
  return found;
}

// The classes in groups by head, each group in class order, from each
// class's group (`head_run`) and the groups' sizes (`run_start`), which
// become where each group starts, and after the last its end: group r is
// the result's [run_start[r] .. run_start[r + 1]).
std::vector<std::uint32_t> ByHead(const std::vector<std::uint32_t>& head_run, std::vector<std::uint32_t>& run_start) {
  std::uint32_t placed = 0;
  for (std::uint32_t& start : run_start) {
    const std::uint32_t count = start;
    start = placed;
    placed += count;
  }
  run_start.push_back(placed);
  std::vector<std::uint32_t> by_head(head_run.size());
  std::vector<std::uint32_t> next(run_start.begin(), run_start.end() - 1);
  for (std::uint32_t c = 0; c < head_run.size(); ++c) by_head[next[head_run[c]]++] = c;
  return by_head;
}

// The classes that may follow each class, ascending, into `successors`
// from `successor_start` on.
void LinkClasses(const FoundClasses& found, std::vector<std::uint32_t>& successors,
                 std::vector<std::size_t>& successor_start) {
  constexpr std::uint32_t kNoClass = WordClasses::kNoClass;
  const std::size_t classes = found.size.size();
  // Classes grouped by head, each group in class order: the classes a tail
  // leads to are then one run of `by_head`. Heads are found in a small
  // table as the classes were, and the groups laid out by counting rather
  // than sorted, whose comparisons no branch predictor could follow.
  const std::size_t run_slots = std::bit_ceil(std::max<std::size_t>(16, 2 * classes));
  std::vector<std::uint32_t> run_head(run_slots);
  std::vector<std::uint32_t> run_of_slot(run_slots, kNoClass);
  auto run_slot = [&](std::uint32_t head) {
    std::size_t slot = static_cast<std::size_t>((head * 0x9E3779B9u) >> 8) & (run_slots - 1);
    while (run_of_slot[slot] != kNoClass && run_head[slot] != head) slot = (slot + 1) & (run_slots - 1);
    return slot;
  };
  std::vector<std::uint32_t> head_run(classes);  // each class's group
  std::vector<std::uint32_t> run_start;           // per group, then its end after the last
  run_start.reserve(classes + 1);
  for (std::size_t c = 0; c < classes; ++c) {
    const std::size_t slot = run_slot(found.head[c]);
    if (run_of_slot[slot] == kNoClass) {
      run_head[slot] = found.head[c];
      run_of_slot[slot] = static_cast<std::uint32_t>(run_start.size());
      run_start.push_back(0);
    }
    head_run[c] = run_of_slot[slot];
    ++run_start[head_run[c]];
  }
  const std::vector<std::uint32_t> by_head = ByHead(head_run, run_start);
  // Each class's run first, so that the links are stored in one go.
  std::vector<std::uint32_t> run_of(classes);
  std::size_t links = 0;
  for (std::uint32_t c = 0; c < classes; ++c) {
    run_of[c] = run_of_slot[run_slot(found.tail[c])];
    if (run_of[c] != kNoClass) links += run_start[run_of[c] + 1] - run_start[run_of[c]];
  }
  successors.reserve(links);
  successor_start.reserve(classes + 1);
  successor_start.push_back(0);
  for (std::uint32_t c = 0; c < classes; ++c) {
    const std::uint32_t run = run_of[c];
    if (run != kNoClass) {
      for (std::uint32_t i = run_start[run]; i < run_start[run + 1]; ++i) {
        const std::uint32_t follower = by_head[i];
        if (follower != c || found.size[c] > 1) successors.push_back(follower);
      }
    }
    successor_start.push_back(successors.size());
  }
}

}  // namespace

WordClasses::WordClasses(const WordTable& table) : class_of_(table.size(), kNoClass) {
  const FoundClasses found = FindClasses(table, class_of_);
  const std::vector<std::uint32_t>& class_size = found.size;
  const std::size_t classes = class_size.size();

  // Members by class, each class's words ascending as the table has them.
  member_start_.assign(classes + 1, 0);
  for (std::size_t c = 0; c < classes; ++c) member_start_[c + 1] = member_start_[c] + class_size[c];
  members_.resize(member_start_[classes]);
  std::vector<std::size_t> filled(member_start_.begin(), member_start_.end() - 1);
  for (std::size_t w = 0; w < table.size(); ++w) {
    if (class_of_[w] != kNoClass) members_[filled[class_of_[w]]++] = static_cast<std::uint32_t>(w);
  }

  LinkClasses(found, successors_, successor_start_);
}

std::size_t WordClasses::HeldBytes() const {
  return class_of_.capacity() * sizeof(std::uint32_t) + members_.capacity() * sizeof(std::uint32_t) +
         member_start_.capacity() * sizeof(std::size_t) + successors_.capacity() * sizeof(std::uint32_t) +
         successor_start_.capacity() * sizeof(std::size_t);
}

}  // namespace kototsuna
