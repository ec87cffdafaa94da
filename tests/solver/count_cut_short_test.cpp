// Counting the longest chains cut short: the proven chain stays, and the
// count is a lower bound that the chain itself already makes at least 1.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "engine/resident_memory.h"
#include "solver/chain_count.h"
#include "solver/class_graph.h"
#include "solver/longest_chain.h"
#include "support/count_families.h"
#include "support/shift_jis_text.h"
#include "support/small_lists.h"
#include "support/unit_lists.h"
#include "texts/solver_texts.h"

namespace kototsuna {
namespace {

using testing::UnitChain;
using testing::TwoRoutes;
using testing::UnitRing;


TEST(CountCutShortTest, AStopBeforeTheFirstMultisetStillCountsTheProvenChain) {
  std::atomic<bool> stop{false};
  SolverOptions options;
  options.count = true;
  options.stop = &stop;
  // The length is proven on the solving thread when a search report has
  // met its bound; the stop then lands at counting's first check.
  options.progress = [&stop](const SolverProgress& progress) {
    if (progress.phase == SolverPhase::kSearching && progress.best_length > 0 &&
        progress.best_length == progress.upper_bound) {
      stop = true;
    }
  };
  const SolverResult result = SolveLongestChain(TwoRoutes(), options);
  EXPECT_EQ(result.outcome, SolverOutcome::kProven);
  EXPECT_EQ(result.length, 5);
  EXPECT_EQ(result.chain.size(), 5u);
  EXPECT_EQ(result.count_state, CountState::kLowerBound);
  EXPECT_EQ(result.multisets, 0u);
  EXPECT_EQ(result.count, "1");
  EXPECT_NE(SolverOutcomeText(result).find("1通り以上"), std::string::npos) << SolverOutcomeText(result);
}

// One longest multiset only, whose chains need a determinant of 199 rows:
// a stop asked as counting starts lands before it, and the proven chain is
// kept with a count of at least 1.
TEST(CountCutShortTest, AStopAsCountingStartsKeepsTheProvenChain) {
  std::atomic<bool> stop{false};
  int counting_reports = 0;
  SolverOptions options;
  options.count = true;
  options.stop = &stop;
  options.progress = [&](const SolverProgress& progress) {
    if (progress.phase != SolverPhase::kCounting) return;
    ++counting_reports;
    if (progress.multisets == 0) stop = true;
  };
  const SolverResult result = SolveLongestChain(UnitRing(200), options);
  EXPECT_EQ(result.outcome, SolverOutcome::kProven);
  EXPECT_EQ(result.length, 400);
  EXPECT_EQ(result.chain.size(), 400u);
  EXPECT_EQ(result.count_state, CountState::kLowerBound);
  EXPECT_EQ(result.multisets, 0u);
  EXPECT_EQ(result.count, "1");
  // The report that starts counting and the one that ends it.
  EXPECT_EQ(counting_reports, 2);
}

// The memory cap exceeded as counting starts (the search's own memory, say)
// cuts the count short in the same way, and the outcome names the budget.
TEST(CountCutShortTest, TheMemoryCapExceededAsCountingStartsKeepsTheProvenChain) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::vector<char> ballast;
  SolverOptions options;
  options.count = true;
  options.memory_budget_bytes = 16 * kMiB;
  options.memory_cap = ResidentCap::FromNow(16 * kMiB);
  options.progress = [&](const SolverProgress& progress) {
    // Every byte written, so that the pages are resident.
    if (progress.phase == SolverPhase::kCounting && ballast.empty()) ballast.assign(96 * kMiB, 1);
  };
  const SolverResult result = SolveLongestChain(UnitRing(200), options);
  EXPECT_EQ(result.outcome, SolverOutcome::kProven);
  EXPECT_EQ(result.length, 400);
  EXPECT_EQ(result.chain.size(), 400u);
  EXPECT_EQ(result.count_state, CountState::kLowerBound);
  EXPECT_EQ(result.multisets, 0u);
  EXPECT_EQ(result.count, "1");
  EXPECT_TRUE(result.over_memory_budget);
  const std::string text = SolverOutcomeText(result);
  EXPECT_EQ(
      text.rfind("最長400連続のしりとりが見つかりました（最長を確認済み、1通り以上、メモリが上限の16 MBに達したため"
                 "数え上げを中断） （",
                 0),
      0u)
      << text;
}

// The determinant asks at each elimination step and before each row with
// something under the pivot, and gives up at the first no: nothing is
// asked after it.
TEST(CountCutShortTest, TheDeterminantGivesUpAtTheCheckThatSaysNo) {
  const ClassGraph graph = BuildClassGraph(UnitRing(60), {});
  const ClassCounts every_word(graph.classes.size(), 1);
  int checks = 0;
  const std::optional<mpz_class> whole = CountChains(graph, every_word, [&] {
    ++checks;
    return true;
  });
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, CountChains(graph, every_word));
  EXPECT_GT(*whole, 1);
  // 59 rows to make and 58 steps, each with a row or two under its pivot
  // (the ring's last rows, which fill in).
  ASSERT_GT(checks, 59 + 58);
  for (const int stop_at : {1, 30, checks / 2, checks}) {
    int asked = 0;
    const std::optional<mpz_class> cut = CountChains(graph, every_word, [&] { return ++asked < stop_at; });
    EXPECT_FALSE(cut.has_value()) << stop_at;
    EXPECT_EQ(asked, stop_at);
  }
}

// Every node of a chain of distinct units has a single way out, so the
// chain is counted with no determinant and nothing to give up on: a
// 3000-word chain once took gigabytes here.
TEST(CountCutShortTest, AChainOfDistinctUnitsNeedsNoDeterminant) {
  const ClassGraph graph = BuildClassGraph(UnitChain(3000), {});
  const ClassCounts every_word(graph.classes.size(), 1);
  int checks = 0;
  const std::optional<mpz_class> count = CountChains(graph, every_word, [&] {
    ++checks;
    return true;
  });
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(*count, 1);
  EXPECT_EQ(checks, 0);
}

// Samples for an estimate that a stop lands among end the run with the
// proven chain and its lower bound, and no estimate. The run is the same
// every time, so its checks of the limits come in the same order: the
// stop is set at a check some way past the last one that listing takes.
TEST(CountCutShortTest, AStopAmongTheSamplesLeavesTheBoundAndNoEstimate) {
  const std::vector<std::string> items = testing::StarOfClusters(testing::MixedClusterSizes(12)).items;
  SolverOptions options;
  options.count = true;
  options.max_multisets = 1;
  options.estimate_budget = 0;
  int checks = 0;
  options.at_check = [&] { ++checks; };
  const SolverResult listed = SolveLongestChain(items, options);
  ASSERT_EQ(listed.count_state, CountState::kLowerBound);
  ASSERT_TRUE(listed.estimate.empty());
  const int listing_checks = checks;

  for (const int past : {1, 40, 400}) {
    SCOPED_TRACE(past);
    std::atomic<bool> stop{false};
    checks = 0;
    options.stop = &stop;
    // Left alone, samples of this budget would go on until they met every
    // multiset and made the count exact; the stop lands first.
    options.estimate_budget = 100000000;
    options.at_check = [&] {
      if (++checks == listing_checks + past) stop = true;
    };
    const SolverResult result = SolveLongestChain(items, options);
    EXPECT_TRUE(stop.load());
    EXPECT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.length, listed.length);
    EXPECT_EQ(result.count_state, CountState::kLowerBound);
    EXPECT_EQ(result.count, listed.count);
    EXPECT_TRUE(result.estimate.empty());
  }
}

// Counting's own time limit leaves the search unlimited: the length is
// proven, and the count that could not be finished in its time is a lower
// bound of at least 1. One circuit through 5,000 words whose determinant
// fills in: counting it takes far longer than its tenth of a second.
TEST(CountCutShortTest, CountingsOwnTimeLimitCutsOnlyTheCount) {
  SolverOptions options;
  options.count = true;
  options.count_time_limit_seconds = 0.1;
  const SolverResult result = SolveLongestChain(testing::UnitRingWithShortcuts(2500, 3), options);
  EXPECT_EQ(result.outcome, SolverOutcome::kProven);
  EXPECT_EQ(result.length, 5000);
  EXPECT_EQ(result.chain.size(), 5000u);
  EXPECT_EQ(result.count_state, CountState::kLowerBound);
  EXPECT_EQ(result.count, "1");
}

}  // namespace
}  // namespace kototsuna
