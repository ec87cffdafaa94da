/*
 * Gives each class of a cyclic group a bit field among its group's bits, then works out which
 * field each pair of classes uses. PlacePairs reads the bases and widths that PlaceClasses sets,
 * so it must run second.
 */
#include "internal/use_layout.h"

#include <algorithm>

#include "engine/search_limits.h"
#include "internal/narrow.h"

namespace kototsuna::chain_storage {

void UseLayout::PlaceClasses(const ClassGroups& groups, const MeteredVector<std::uint32_t>& sizes) {
  const std::size_t m = groups.group.size();
  base.Assign(m, 0);
  width.Assign(m, 0);
  MeteredVector<std::uint32_t> group_bits(base.meter());
  group_bits.Assign(groups.count, 0);
  for (std::size_t c = 0; c < m; ++c) {
    if (groups.cyclic[c] == 0) continue;
    // No chain has more words than this, so a larger class needs no wider field.
    const std::uint32_t bits = std::min<std::uint32_t>(sizes[c], kMaxChainLength);
    std::uint32_t first = group_bits[groups.group[c]];
    // A field never straddles two 64-bit words: 10 bits due at bit 60 start at 64 instead.
    if ((first & 63) + bits > 64) first = (first + 63) & ~std::uint32_t{63};
    base[c] = static_cast<std::uint16_t>(std::min<std::uint32_t>(first, 0xFFFF));
    width[c] = Narrow<std::uint8_t>(bits);
    group_bits[groups.group[c]] = first + bits;
    largest_group_bits = std::max<std::size_t>(largest_group_bits, first + bits);
  }
}

void UseLayout::PlacePairs(const ClassPairs& pairs, const ClassGroups& groups, std::size_t spare) {
  pair_full.Assign(pairs.size(), 0);
  pair_base.Assign(pairs.size(), 0);
  pair_width.Assign(pairs.size(), 0);
  for (std::size_t a = 0; a < pairs.classes(); ++a) {
    for (std::size_t p = pairs.start[a]; p < pairs.start[a + 1]; ++p) {
      const std::size_t b = pairs.follower[p];
      const bool inside = groups.cyclic[b] != 0 && groups.group[b] == groups.group[a];
      pair_base[p] = Narrow<std::uint16_t>(inside ? base[b] : spare);
      pair_width[p] = Narrow<std::uint8_t>(inside ? width[b] : 1);
      // The field's top bit: base 64 and width 3 give 66; a pair leaving its group gets the spare
      // bit itself.
      pair_full[p] = Narrow<std::uint16_t>(pair_base[p] + pair_width[p] - 1);
    }
  }
}

}  // namespace kototsuna::chain_storage
