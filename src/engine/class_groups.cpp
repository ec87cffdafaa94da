#include "internal/class_groups.h"

#include <algorithm>
#include <cassert>

#include "internal/narrow.h"

namespace kototsuna::chain_storage {
namespace {

constexpr std::uint32_t kUnvisited = 0xFFFFFFFFu;

// Tarjan's depth-first search, with its path held in arrays rather than on
// the call stack. Writes the groups into `groups_` as it closes them.
class TarjanWalk {
 public:
  TarjanWalk(const ClassPairs& pairs, ClassGroups& groups)
      : pairs_(pairs),
        groups_(groups),
        order_(groups.group.meter()),
        low_(groups.group.meter()),
        on_stack_(groups.group.meter()),
        stack_(groups.group.meter()),
        path_(groups.group.meter()),
        next_pair_(groups.group.meter()) {
    const std::size_t m = pairs.classes();
    order_.Assign(m, kUnvisited);
    low_.Assign(m, 0);
    on_stack_.Assign(m, 0);
    stack_.Assign(m, 0);
    path_.Assign(m, 0);
    next_pair_.Assign(m, 0);
  }

  bool Visited(std::size_t c) const { return order_[c] != kUnvisited; }

  // Visits every class `root` reaches that no earlier walk visited, and
  // closes the groups among them.
  void WalkFrom(std::uint32_t root) {
    Enter(root);
    while (depth_ > 0) {
      const std::uint32_t c = path_[depth_ - 1];
      if (next_pair_[depth_ - 1] < pairs_.start[c + 1]) {
        Follow(c, pairs_.follower[next_pair_[depth_ - 1]++]);
        continue;
      }
      --depth_;
      if (depth_ > 0) low_[path_[depth_ - 1]] = std::min(low_[path_[depth_ - 1]], low_[c]);
      if (low_[c] == order_[c]) CloseGroup(c);
    }
  }

  std::uint32_t groups_closed() const { return groups_closed_; }

 private:
  // Puts `c` on the path and the stack, numbered in visiting order.
  void Enter(std::uint32_t c) {
    order_[c] = low_[c] = visited_++;
    stack_[stack_size_++] = c;
    on_stack_[c] = 1;
    path_[depth_] = c;
    next_pair_[depth_] = pairs_.start[c];
    ++depth_;
  }

  // The pair from `c` to `next`, the path's last class.
  void Follow(std::uint32_t c, std::uint32_t next) {
    if (next == c) groups_.cyclic[c] = 1;
    if (order_[next] == kUnvisited) {
      Enter(next);
    } else if (on_stack_[next] != 0) {
      low_[c] = std::min(low_[c], order_[next]);
    }
  }

  // `c` heads a group: everything above it on the stack.
  void CloseGroup(std::uint32_t c) {
    assert(stack_size_ > 0);
    std::size_t size = 0;
    std::uint32_t member;
    do {
      member = stack_[--stack_size_];
      on_stack_[member] = 0;
      groups_.group[member] = groups_closed_;
      ++size;
    } while (member != c);
    if (size > 1) {
      for (std::size_t s = stack_size_; s < stack_size_ + size; ++s) groups_.cyclic[stack_[s]] = 1;
    }
    ++groups_closed_;
  }

  const ClassPairs& pairs_;
  ClassGroups& groups_;
  MeteredVector<std::uint32_t> order_;  // per class: its visiting order, or kUnvisited
  MeteredVector<std::uint32_t> low_;
  MeteredVector<std::uint8_t> on_stack_;
  MeteredVector<std::uint32_t> stack_;
  MeteredVector<std::uint32_t> path_;       // the classes being visited
  MeteredVector<std::uint32_t> next_pair_;  // per class on the path, its next pair to follow
  std::size_t depth_ = 0;                   // of the path
  std::size_t stack_size_ = 0;
  std::uint32_t visited_ = 0;
  std::uint32_t groups_closed_ = 0;
};

}  // namespace

void ClassGroups::Find(const ClassPairs& pairs) {
  const std::size_t m = pairs.classes();
  group.Assign(m, 0);
  cyclic.Assign(m, 0);
  TarjanWalk walk(pairs, *this);
  for (std::size_t root = 0; root < m; ++root) {
    if (!walk.Visited(root)) walk.WalkFrom(Narrow<std::uint32_t>(root));
  }
  count = walk.groups_closed();
}

}  // namespace kototsuna::chain_storage
