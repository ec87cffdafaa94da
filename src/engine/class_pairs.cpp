/*
 * Flattens the successor lists of all classes into one array, so that the followers of class a lie
 * in follower from start[a] up to start[a + 1].
 */
#include "internal/class_pairs.h"

#include <algorithm>

#include "internal/narrow.h"

namespace kototsuna::chain_storage {

void ClassPairs::Index(const WordClasses& classes) {
  const std::size_t m = classes.size();
  start.Assign(m + 1, 0);
  count.Assign(m, 0);
  follower.Assign(classes.LinkCount(), 0);
  std::size_t p = 0;
  for (std::size_t a = 0; a < m; ++a) {
    start[a] = Narrow<std::uint32_t>(p);
    const std::size_t followers = classes.SuccessorCount(a);
    count[a] = Narrow<std::uint32_t>(followers);
    most = std::max(most, followers);
    const std::uint32_t* successors = classes.Successors(a);
    for (std::size_t c = 0; c < followers; ++c) follower[p++] = Narrow<std::uint16_t>(successors[c]);
  }
  // The extra entry closes the last class's range: successor counts 2, 0, 1 give start 0 2 2 3.
  start[m] = Narrow<std::uint32_t>(p);
}

}  // namespace kototsuna::chain_storage
