// The strongly connected groups of the class graph.
//
// A class can only come back in a chain if it lies on a cycle of links
// together with the chain's last class. So the classes are split into
// their strongly connected groups (classes that can each reach each other
// through links); a chain enters a group, wanders in it and, once it
// leaves, can never come back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "internal/class_pairs.h"
#include "internal/metered_vector.h"

namespace kototsuna::chain_storage {

struct ClassGroups {
  explicit ClassGroups(MemoryMeter& meter) : group(meter), cyclic(meter) {}

  // Finds the groups of `pairs` by Tarjan's algorithm (R. Tarjan, "Depth-
  // first search and linear graph algorithms", SIAM J. Computing 1(2),
  // 1972), without recursion: a class graph may be thousands of classes
  // deep. Its working arrays are counted on the meter too.
  void Find(const ClassPairs& pairs);

  // Groups are numbered as Tarjan's algorithm closes them: a group's
  // number is below that of every group that can reach it.
  MeteredVector<std::uint32_t> group;  // per class
  // Per class, 1 when it can come back in a chain: its group has more
  // than one class, or it may follow itself.
  MeteredVector<std::uint8_t> cyclic;
  std::uint32_t count = 0;  // groups
};

}  // namespace kototsuna::chain_storage
