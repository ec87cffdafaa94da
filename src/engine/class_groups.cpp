#include "internal/class_groups.h"

#include <algorithm>
#include <cassert>

#include "internal/narrow.h"

namespace kototsuna::chain_storage {

void ClassGroups::Find(const ClassPairs& pairs) {
  constexpr std::uint32_t kUnvisited = 0xFFFFFFFFu;
  const std::size_t m = pairs.classes();
  group.Assign(m, 0);
  cyclic.Assign(m, 0);
  MeteredVector<std::uint32_t> order(group.meter());  // visiting order, or kUnvisited
  MeteredVector<std::uint32_t> low(group.meter());
  MeteredVector<std::uint8_t> on_stack(group.meter());
  MeteredVector<std::uint32_t> stack(group.meter());
  MeteredVector<std::uint32_t> path(group.meter());       // the classes being visited
  MeteredVector<std::uint32_t> next_edge(group.meter());  // per class on the path
  order.Assign(m, kUnvisited);
  low.Assign(m, 0);
  on_stack.Assign(m, 0);
  stack.Assign(m, 0);
  path.Assign(m, 0);
  next_edge.Assign(m, 0);
  std::uint32_t visited = 0;
  std::uint32_t groups = 0;
  std::size_t stack_size = 0;
  for (std::size_t root = 0; root < m; ++root) {
    if (order[root] != kUnvisited) continue;
    std::size_t depth = 0;
    auto visit = [&](std::uint32_t c) {
      order[c] = low[c] = visited++;
      stack[stack_size++] = c;
      on_stack[c] = 1;
      path[depth] = c;
      next_edge[depth] = pairs.start[c];
      ++depth;
    };
    visit(Narrow<std::uint32_t>(root));
    while (depth > 0) {
      const std::uint32_t c = path[depth - 1];
      if (next_edge[depth - 1] < pairs.start[c + 1]) {
        const std::uint32_t next = pairs.follower[next_edge[depth - 1]++];
        if (next == c) cyclic[c] = 1;
        if (order[next] == kUnvisited) {
          visit(next);
        } else if (on_stack[next] != 0) {
          low[c] = std::min(low[c], order[next]);
        }
        continue;
      }
      --depth;
      if (depth > 0) low[path[depth - 1]] = std::min(low[path[depth - 1]], low[c]);
      if (low[c] != order[c]) continue;
      // `c` heads a group: everything above it on the stack.
      assert(stack_size > 0);
      std::size_t size = 0;
      std::uint32_t member;
      do {
        member = stack[--stack_size];
        on_stack[member] = 0;
        group[member] = groups;
        ++size;
      } while (member != c);
      if (size > 1) {
        for (std::size_t s = stack_size; s < stack_size + size; ++s) cyclic[stack[s]] = 1;
      }
      ++groups;
    }
  }
  count = groups;
}

}  // namespace kototsuna::chain_storage
