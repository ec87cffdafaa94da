// Grouping the word table into classes of interchangeable words.
#include "engine/word_classes.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "kana/end_pair_groups.h"

namespace kototsuna {
namespace {

// The words that take part, grouped by their ends into `class_of`. The
// table's lone word (a fixed first word) is a class of its own, so that no
// other word stands in for it.
EndPairGroups GroupWords(const WordTable& table, std::vector<std::uint32_t>& class_of) {
  EndPairGroups groups(table.size());
  for (std::size_t w = 0; w < table.size(); ++w) {
    if (!table.TakesPart(w)) continue;
    const EndPairCode ends = PackEnds(table[w].head, table[w].tail);
    const auto position = static_cast<std::uint32_t>(w);
    class_of[w] = table.LoneWord() == w ? groups.AddAlone(ends, position) : groups.Add(ends, position);
  }
  return groups;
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
void LinkClasses(const EndPairGroups& groups, std::vector<std::uint32_t>& successors,
                 std::vector<std::size_t>& successor_start) {
  constexpr std::uint32_t kNoClass = WordClasses::kNoClass;
  const std::size_t classes = groups.size();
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
    const std::uint32_t head = HeadCode(groups.CodeOf(c));
    const std::size_t slot = run_slot(head);
    if (run_of_slot[slot] == kNoClass) {
      run_head[slot] = head;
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
    run_of[c] = run_of_slot[run_slot(TailCode(groups.CodeOf(c)))];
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
        if (follower != c || groups.SizeOf(c) > 1) successors.push_back(follower);
      }
    }
    successor_start.push_back(successors.size());
  }
}

}  // namespace

WordClasses::WordClasses(const WordTable& table) : class_of_(table.size(), kNoClass) {
  const EndPairGroups groups = GroupWords(table, class_of_);
  // Members by class, each class's words ascending as the table has them.
  EndPairGroups::Layout layout = groups.LayOut();
  members_ = std::move(layout.positions);
  member_start_ = std::move(layout.starts);
  LinkClasses(groups, successors_, successor_start_);
}

std::size_t WordClasses::HeldBytes() const {
  return class_of_.capacity() * sizeof(std::uint32_t) + members_.capacity() * sizeof(std::uint32_t) +
         member_start_.capacity() * sizeof(std::size_t) + successors_.capacity() * sizeof(std::uint32_t) +
         successor_start_.capacity() * sizeof(std::size_t);
}

}  // namespace kototsuna
