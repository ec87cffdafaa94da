// The run's memory budget: sizes as people write them, and the default.
#include "engine/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kototsuna {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(MemoryBudgetTest, SizesWithAndWithoutSuffixes) {
  // Suffixes are powers of 1024 in either spelling, so 64MB equals 64MiB. The last two rows
  // overflow 64 bits: one in its digits alone, the other only once scaled, as 17179869184 is 2^34
  // and 2^34 * 2^30 = 2^64.
  const struct {
    const char* text;
    // Empty means the text is refused; zero is refused too, not read as a budget of nothing.
    std::optional<std::size_t> bytes;
  } cases[] = {
      {"1048576", 1048576},
      {"512M", 512 * kMiB},
      {"512m", 512 * kMiB},
      {"2G", 2 * kGiB},
      {"64MiB", 64 * kMiB},
      {"64MB", 64 * kMiB},
      {"8k", 8192},
      {"100B", 100},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"M", std::nullopt},
      {"-5M", std::nullopt},
      {"12X", std::nullopt},
      {"1.5G", std::nullopt},
      {"5 M", std::nullopt},
      {"5MiBs", std::nullopt},
      {"5iB", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"17179869184G", std::nullopt},
  };
  // The quotes keep the empty text visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(ParseMemorySize(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(MemoryBudgetTest, DefaultIsTheSmallerOfHalfAndAvailableLessAMargin) {
  // The margin is 256 MiB or a quarter of the smaller figure, whichever is less: for 512 MiB with
  // 400 free, half is 256, a quarter of that is 64, leaving 192.
  const struct {
    std::uint64_t physical;
    // When unknown, half the physical memory decides alone.
    std::optional<std::uint64_t> available;
    std::uint64_t budget;
  } cases[] = {
      {24 * kGiB, 20 * kGiB, 12 * kGiB - 256 * kMiB},  // half the machine
      {24 * kGiB, 3 * kGiB, 3 * kGiB - 256 * kMiB},    // what is free now
      {24 * kGiB, std::nullopt, 12 * kGiB - 256 * kMiB},
      {512 * kMiB, 400 * kMiB, 192 * kMiB},  // a small machine keeps a quarter back
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultMemoryBudget({c.physical, c.available}), c.budget) << c.physical << " " << c.budget;
  }
}

TEST(MemoryBudgetTest, TheVariableSetsTheBudget) {
  ::setenv(kMemoryBudgetVariable, "300M", 1);
  EXPECT_EQ(MemoryBudgetFromEnvironment(), 300 * kMiB);
  ::setenv(kMemoryBudgetVariable, "lots", 1);
  // Read while the unparsable value is still set, so this is the fallback for bad text, not for a
  // missing variable.
  const std::size_t fallback = MemoryBudgetFromEnvironment();
  ::unsetenv(kMemoryBudgetVariable);
  const MachineMemory machine = MachineMemory::Read();
  EXPECT_GT(machine.physical, 0u);
  // Free memory varies from run to run, so only bounds can be checked.
  EXPECT_LE(fallback, machine.physical / 2);
  EXPECT_GT(fallback, 0u);
}

}  // namespace
}  // namespace kototsuna
