// The weights of a level of states: their total, exact past 64 bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/internal/state_levels.h"

namespace kototsuna::chain_storage {
namespace {

TEST(StateWeightsTest, TotalIsExactPastSixtyFourBits) {
  constexpr std::uint64_t kLarge = (std::uint64_t{1} << 62) - 1;
  const struct {
    std::uint64_t small_weight;
    int small_count;       // weights held in 63 bits
    std::uint64_t factor;  // and one of kLarge × factor, held aside; 0 for none
    const char* expected;
  } cases[] = {
      {0, 0, 0, "0"},
      {5, 1, 0, "5"},
      {kLarge, 8, 0, "36893488147419103224"},  // 8 × (2^62 - 1): past 2^64, no weight aside
      {kLarge, 8, 3, "50728546202701266933"},  // 11 × (2^62 - 1), three of them aside
      {7, 2, 1, "4611686018427387917"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    MemoryMeter meter(std::size_t{1} << 30);
    StateWeights weights(meter);
    for (int i = 0; i < c.small_count; ++i) {
      weights.Push(0);
      weights.Add(weights.size() - 1, c.small_weight);
    }
    if (c.factor != 0) {
      StateWeights parents(meter);
      parents.Push(0);
      parents.Add(0, kLarge);
      weights.Push(0);
      weights.AddProduct(weights.size() - 1, parents, 0, c.factor);  // too large for 63 bits' fast path
    }
    EXPECT_EQ(weights.Total().ToString(), c.expected);
  }
}

}  // namespace
}  // namespace kototsuna::chain_storage
