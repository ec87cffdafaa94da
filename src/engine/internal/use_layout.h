// Where each class's uses lie in the bitset of its group (class_uses.h).
//
// A class of s words has min(s, 24) bits in its group's set, a run that
// never crosses a 64-bit word; a chain that uses it u times has the first
// u of them set. Only cyclic classes have bits: no chain can come back to
// the others.
#pragma once

#include <cstddef>
#include <cstdint>

#include "internal/class_groups.h"
#include "internal/class_pairs.h"
#include "internal/metered_vector.h"

namespace kototsuna::chain_storage {

struct UseLayout {
  explicit UseLayout(MemoryMeter& meter)
      : base(meter), width(meter), pair_full(meter), pair_base(meter), pair_width(meter) {}

  // Gives each cyclic class its run of bits within its group's set;
  // `sizes` holds the words of each class.
  void PlaceClasses(const ClassGroups& groups, const MeteredVector<std::uint32_t>& sizes);
  // Per pair: where the second class's bits are when it is in the group of
  // the first; else `spare`, a bit never set. After PlaceClasses.
  void PlacePairs(const ClassPairs& pairs, const ClassGroups& groups, std::size_t spare);

  // Per class: the first bit of a cyclic class in its group's set (0xFFFF
  // once a group passes 2^16 bits, too large for states anyway), and its
  // bits there.
  MeteredVector<std::uint16_t> base;
  MeteredVector<std::uint8_t> width;
  std::size_t largest_group_bits = 0;
  // Per pair: the second class's last bit, first bit and width, as above.
  MeteredVector<std::uint16_t> pair_full;
  MeteredVector<std::uint16_t> pair_base;
  MeteredVector<std::uint8_t> pair_width;
};

}  // namespace kototsuna::chain_storage
