// A search that does not return soon after a stop or its time limit is
// answered for from what it has found, and its thread winds down later.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/memory_budget.h"
#include "engine/resident_memory.h"
#include "solver/abandoned_solves.h"
#include "solver/longest_chain.h"
#include "support/held_step.h"
#include "support/shift_jis_text.h"
#include "support/small_lists.h"
#include "support/unit_lists.h"

namespace kototsuna {
namespace {

using testing::HeldStep;
using testing::UnitClusterTree;
using testing::TwoRoutes;
using testing::UnitRing;

void ExpectSameResult(const SolverResult& result, const SolverResult& expected) {
  EXPECT_EQ(result.outcome, expected.outcome);
  EXPECT_EQ(result.chain, expected.chain);
  EXPECT_EQ(result.length, expected.length);
  EXPECT_EQ(result.upper_bound, expected.upper_bound);
  EXPECT_EQ(result.count_state, expected.count_state);
  EXPECT_EQ(result.count, expected.count);
  EXPECT_EQ(result.multisets, expected.multisets);
}

// Where a held search is stopped, and what the answer made without it then
// holds: nothing but the list's length before a chain was found, the chain
// and bound of the last report during the search, the proven chain with a
// count of at least 1 while counting.
TEST(AbandonedSolveTest, AHeldSearchIsAnsweredForFromWhatItReported) {
  enum class StopAt { kFirstCheck, kAfterFirstChain, kWhileCounting, kTimeLimit };
  struct Case {
    const char* name;
    std::vector<std::string> items;
    StopAt stop_at;
  };
  const std::vector<Case> cases = {
      {"first check", UnitClusterTree(2, 2), StopAt::kFirstCheck},
      {"after the first chain", UnitClusterTree(2, 2), StopAt::kAfterFirstChain},
      {"while counting", UnitRing(50), StopAt::kWhileCounting},
      {"time limit", UnitClusterTree(2, 2), StopAt::kTimeLimit},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SolverOptions free;
    free.count = true;
    const SolverResult full = SolveLongestChain(test.items, free);
    ASSERT_EQ(full.outcome, SolverOutcome::kProven);

    HeldStep step;
    std::atomic<bool> stop{false};
    std::atomic<bool> found{false};
    std::atomic<bool> counting{false};
    SolverProgress first_chain;
    std::vector<std::thread::id> report_threads;
    auto abandoned = std::make_unique<AbandonedSolves>();
    SolverOptions options;
    options.count = true;
    options.stop = &stop;
    options.abandoned = abandoned.get();
    if (test.stop_at == StopAt::kTimeLimit) options.time_limit_seconds = 0.2;
    options.progress = [&](const SolverProgress& progress) {
      report_threads.push_back(std::this_thread::get_id());
      if (progress.phase == SolverPhase::kCounting) counting = true;
      if (progress.best_length > 0 && !found) {
        first_chain = progress;
        found = true;
      }
    };
    options.at_check = [&] {
      if (step.Held()) return;
      bool hold = false;
      switch (test.stop_at) {
        case StopAt::kFirstCheck:
        case StopAt::kTimeLimit:
          hold = true;
          break;
        case StopAt::kAfterFirstChain:
          hold = found;
          break;
        case StopAt::kWhileCounting:
          hold = counting;
          break;
      }
      if (!hold) return;
      if (test.stop_at != StopAt::kTimeLimit) stop = true;
      step.Hold();
    };
    const SolverResult result = SolveLongestChain(test.items, options);
    // Answered while the search was still held.
    EXPECT_TRUE(step.Held());
    EXPECT_EQ(abandoned->Pending(), 1u);
    for (const std::thread::id id : report_threads) EXPECT_EQ(id, std::this_thread::get_id());
    switch (test.stop_at) {
      case StopAt::kFirstCheck:
      case StopAt::kTimeLimit:
        EXPECT_EQ(result.outcome,
                  test.stop_at == StopAt::kTimeLimit ? SolverOutcome::kTimeLimit : SolverOutcome::kStopped);
        EXPECT_TRUE(result.chain.empty());
        EXPECT_EQ(result.length, 0);
        EXPECT_EQ(result.upper_bound, static_cast<int>(test.items.size()));
        EXPECT_EQ(result.count_state, CountState::kNotCounted);
        break;
      case StopAt::kAfterFirstChain:
        EXPECT_EQ(result.outcome, SolverOutcome::kStopped);
        EXPECT_EQ(result.length, first_chain.best_length);
        EXPECT_EQ(result.chain.size(), static_cast<std::size_t>(first_chain.best_length));
        EXPECT_LE(result.length, full.length);
        EXPECT_EQ(result.upper_bound, first_chain.upper_bound);
        EXPECT_GE(result.upper_bound, full.length);
        EXPECT_EQ(result.count_state, CountState::kNotCounted);
        break;
      case StopAt::kWhileCounting:
        EXPECT_EQ(result.outcome, SolverOutcome::kProven);
        EXPECT_EQ(result.chain, full.chain);
        EXPECT_EQ(result.length, full.length);
        EXPECT_EQ(result.upper_bound, full.length);
        EXPECT_EQ(result.count_state, CountState::kLowerBound);
        EXPECT_EQ(result.count, "1");
        break;
    }
    step.Release();
    abandoned.reset();  // waits for the search's thread
  }
}

// A stop set from a report lands where it lands when the search reports on
// the caller's own thread, whether or not the search's thread is then
// waited for.
TEST(AbandonedSolveTest, AStopFromAReportLandsAsOnOneThread) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    bool counting;         // stop at a counting report rather than a search report
    std::size_t reported;  // at the first report with this many multisets (counting) or this best length
  };
  const std::vector<Case> cases = {
      {"first chain of the search", UnitClusterTree(2, 2), false, 1},
      {"as counting starts", TwoRoutes(), true, 0},
      {"after two multisets", TwoRoutes(), true, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto run = [&](AbandonedSolves* abandoned) {
      std::atomic<bool> stop{false};
      SolverOptions options;
      options.count = true;
      options.stop = &stop;
      options.abandoned = abandoned;
      options.progress = [&](const SolverProgress& progress) {
        if (test.counting) {
          if (progress.phase == SolverPhase::kCounting && progress.multisets == test.reported) stop = true;
        } else if (progress.best_length >= static_cast<int>(test.reported)) {
          stop = true;
        }
      };
      return SolveLongestChain(test.items, options);
    };
    const SolverResult on_one_thread = run(nullptr);
    AbandonedSolves abandoned;
    ExpectSameResult(run(&abandoned), on_one_thread);
  }
}

// A failure on either side reaches the caller once the search's thread is
// done: the search's own (a budget too small to set it up), and one thrown
// by the caller's progress callback, which must not leave the search
// waiting for its report to be taken.
TEST(AbandonedSolveTest, FailuresOnEitherSideReachTheCaller) {
  std::atomic<bool> stop{false};
  AbandonedSolves abandoned;
  SolverOptions options;
  options.stop = &stop;
  options.abandoned = &abandoned;
  options.progress = [](const SolverProgress&) { throw std::runtime_error("from the window"); };
  EXPECT_THROW(SolveLongestChain(UnitClusterTree(2, 2), options), std::runtime_error);

  options.progress = nullptr;
  options.memory_budget_bytes = 1;
  options.memory_cap = ResidentCap::FromNow(1);
  std::vector<char> ballast(std::size_t{64} << 20, 1);
  EXPECT_THROW(SolveLongestChain(UnitClusterTree(2, 2), options), MemoryBudgetExceeded);
  EXPECT_EQ(abandoned.Pending(), 0u);
}

}  // namespace
}  // namespace kototsuna
