// The resident-memory probe and the cap a run holds itself to.
#include "engine/resident_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace kototsuna {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Pages are only resident once written; a volatile touch keeps the
// compiler from dropping the block.
std::unique_ptr<char[]> TouchedBlock(std::size_t bytes) {
  auto block = std::make_unique<char[]>(bytes);
  std::memset(block.get(), 0x5a, bytes);
  volatile char sink = block[bytes - 1];
  (void)sink;
  return block;
}

TEST(ResidentMemoryTest, FollowsWhatTheProcessTouches) {
  const std::optional<std::size_t> before = ResidentBytes();
  ASSERT_TRUE(before) << "this system tells its resident memory";
  const auto block = TouchedBlock(64 * kMiB);
  const std::optional<std::size_t> after = ResidentBytes();
  ASSERT_TRUE(after);
  EXPECT_GE(*after, *before + 60 * kMiB);
}

TEST(ResidentMemoryTest, ACapFromNowHoldsUntilTheBudgetIsTouched) {
  const ResidentCap cap = ResidentCap::FromNow(32 * kMiB);
  EXPECT_FALSE(cap.Exceeded());
  const auto within = TouchedBlock(8 * kMiB);
  EXPECT_FALSE(cap.Exceeded());
  const auto beyond = TouchedBlock(48 * kMiB);
  EXPECT_TRUE(cap.Exceeded());
}

TEST(ResidentMemoryTest, AHugeBudgetIsNoCapRatherThanAnOverflow) {
  EXPECT_FALSE(ResidentCap::FromNow(~std::size_t{0}).Exceeded());
}

}  // namespace
}  // namespace kototsuna
