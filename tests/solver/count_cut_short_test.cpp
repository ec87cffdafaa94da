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

// The determinant asks before each row it eliminates, and gives up at the
// first no: nothing is asked after it.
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
  // 59 rows to make and 58·59/2 row passes, give or take the pivots.
  ASSERT_GT(checks, 1000);
  for (const int stop_at : {1, 30, 500, checks}) {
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

}  // namespace
}  // namespace kototsuna
