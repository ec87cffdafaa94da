// The meter that counts a run's storage: the same counts whether or not
// other threads share it, and none lost when they do.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "engine/internal/chain_storage.h"

namespace kototsuna::chain_storage {
namespace {

// Acquires and releases as a phase does, with a refusal at the end.
struct Counts {
  std::size_t held_after_release = 0;
  std::size_t peak = 0;
  std::size_t published = 0;
  bool refused = false;
  std::size_t held_after_refusal = 0;
};

Counts Exercise(bool shared) {
  std::atomic<std::size_t> published{0};
  MemoryMeter meter(1000, &published);
  std::optional<MemoryMeter::SharedUse> sharing;
  if (shared) sharing.emplace(meter);
  Counts counts;
  meter.Acquire(300);
  meter.Acquire(500);
  meter.Release(300);
  meter.Acquire(100);
  counts.held_after_release = meter.held();
  counts.peak = meter.peak();
  counts.published = published.load();
  try {
    meter.Acquire(401);  // 600 + 401 > 1000
  } catch (const MemoryBudgetExceeded&) {
    counts.refused = true;
  }
  counts.held_after_refusal = meter.held();
  return counts;
}

TEST(MemoryMeterTest, SharedOrNotCountsAlike) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "own thread only");
    const Counts counts = Exercise(shared);
    EXPECT_EQ(counts.held_after_release, 600u);
    EXPECT_EQ(counts.peak, 800u);
    EXPECT_EQ(counts.published, 600u);
    EXPECT_TRUE(counts.refused);
    EXPECT_EQ(counts.held_after_refusal, 600u);
  }
}

TEST(MemoryMeterTest, SharingThreadsLoseNoCount) {
  MemoryMeter meter(std::size_t{1} << 40);
  constexpr int kRounds = 1000000;
  {
    const MemoryMeter::SharedUse sharing(meter);
    std::atomic<int> ready{0};
    auto churn = [&meter, &ready] {
      // Both start together, so that their counts do overlap.
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      for (int i = 0; i < kRounds; ++i) {
        meter.Acquire(3);
        meter.Release(2);
      }
    };
    std::thread other(churn);
    churn();
    other.join();
  }
  EXPECT_EQ(meter.held(), std::size_t{2} * kRounds);
  // Once the other thread is gone, counting goes on from there.
  meter.Release(std::size_t{2} * kRounds);
  EXPECT_EQ(meter.held(), 0u);
}

}  // namespace
}  // namespace kototsuna::chain_storage
