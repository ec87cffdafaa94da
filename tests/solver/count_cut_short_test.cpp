// Counting the longest chains cut short: the proven chain stays, and the
// count is a lower bound that the chain itself already makes at least 1.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "solver/longest_chain.h"
#include "solver/solver_texts.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::SjisList;

// Two interchangeable routes from か to た, each word twice: many longest
// class multisets, so counting cannot end before its first check.
std::vector<std::string> TwoRoutes() {
  return SjisList({"かさ", "さた", "かな", "なた", "たか", "かさ", "さた", "かな", "なた"});
}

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

}  // namespace
}  // namespace kototsuna
