// How often a chain has used each class of one strongly connected group.
#pragma once

#include <array>
#include <cassert>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kototsuna::chain_storage {

// The uses a chain makes of the classes of one group, as a bitset of W
// 64-bit words: a class has a run of bits that never crosses a 64-bit word,
// and u uses set the first u of them.
template <std::size_t W>
struct ClassUses {
  std::array<std::uint64_t, W> bits;  // left uninitialised in bulk arrays

  static ClassUses Empty() {
    ClassUses set;
    set.bits.fill(0);
    return set;
  }
  bool Has(std::size_t bit) const {
    assert(bit < 64 * W);
    if constexpr (W == 1) return (bits[0] >> (bit & 63) & 1) != 0;
    return (bits[bit >> 6] >> (bit & 63) & 1) != 0;
  }
  // Uses of the class whose `width` bits start at `base`.
  std::size_t Uses(std::size_t base, std::size_t width) const {
    assert(base < 64 * W && width >= 1 && (base & 63) + width <= 64);
    const std::uint64_t word = (W == 1 ? bits[0] : bits[base >> 6]) >> (base & 63);
    // Most classes hold one word; a bit test spares them the count.
    if (width == 1) return static_cast<std::size_t>(word & 1);
    return static_cast<std::size_t>(std::popcount(word & ((std::uint64_t{1} << width) - 1)));
  }
  // The set with one more use of the class at `base`, used `uses` times.
  ClassUses WithUse(std::size_t base, std::size_t uses) const {
    ClassUses set = *this;
    const std::size_t bit = base + uses;
    assert(bit < 64 * W && bit >> 6 == base >> 6);  // a class's run stays in one word
    if constexpr (W == 1) {
      set.bits[0] |= std::uint64_t{1} << (bit & 63);
    } else {
      set.bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    return set;
  }
  // A mix of the bits for a hash table; `salt` tells sets of different
  // last classes apart.
  std::uint64_t Hash(std::uint64_t salt) const {
    std::uint64_t h = salt * 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < W; ++i) {
      h ^= bits[i];
      h *= 0xBF58476D1CE4E5B9u;
      h ^= h >> 31;
    }
    return h;
  }
  friend bool operator==(const ClassUses& a, const ClassUses& b) {
    bool equal = true;
    for (std::size_t i = 0; i < W; ++i) equal = equal && a.bits[i] == b.bits[i];
    return equal;
  }
};

}  // namespace kototsuna::chain_storage
