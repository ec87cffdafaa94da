// The error box's sentence for each way a run can fail, in either search.
#include "texts/failure_texts.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/memory_budget.h"

namespace kototsuna {
namespace {

// Checks the sentence a failed run shows, given the exception that ended it and which of the two
// searches was running. Each case pairs both with the full expected text, and one parameterized
// test compares them. The budget texts are then checked directly at two sizes.
constexpr std::size_t kMiB = std::size_t{1} << 20;

struct FailureCase {
  const char* name;
  // Holding the exception as a pointer lets one table mix unrelated types, even a thrown int that
  // does not derive from std::exception.
  std::exception_ptr failure;
  FailedSearch search;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTextTest, SaysWhyTheRunEnded) {
  EXPECT_EQ(FailureText(GetParam().failure, GetParam().search), GetParam().text);
}

// The same exception type can read differently by search: a budget overrun names its 16 MB only
// for kUnbounded, while bad_alloc gives one text for both. The names become test names, so they
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTextTest,
    ::testing::Values(FailureCase{"budget_in_growth", std::make_exception_ptr(MemoryBudgetExceeded(64 * kMiB)),
                                  FailedSearch::kExhaustive,
                                  "組み合わせが多すぎて検索に使えるメモリの上限を超えたため、検索を中断しました。"},
                      FailureCase{"budget_before_the_solver_starts",
                                  std::make_exception_ptr(MemoryBudgetExceeded(16 * kMiB)), FailedSearch::kUnbounded,
                                  "メモリの上限16 MBでは最長しりとりの探索を始められませんでした。"},
                      FailureCase{"no_memory_in_growth", std::make_exception_ptr(std::bad_alloc()),
                                  FailedSearch::kExhaustive, "メモリが足りなくなったため、検索を中断しました。"},
                      FailureCase{"no_memory_in_the_solver", std::make_exception_ptr(std::bad_alloc()),
                                  FailedSearch::kUnbounded, "メモリが足りなくなったため、検索を中断しました。"},
                      FailureCase{"anything_else", std::make_exception_ptr(std::runtime_error("CBC failed")),
                                  FailedSearch::kUnbounded,
                                  "検索中に思いがけないエラーが起きたため、検索を中断しました。"},
                      FailureCase{"not_even_an_exception", std::make_exception_ptr(42), FailedSearch::kExhaustive,
                                  "検索中に思いがけないエラーが起きたため、検索を中断しました。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BudgetExceededTextTest, NamesTheBudgetAsItWasMostLikelyGiven) {
  EXPECT_EQ(BudgetExceededText(64 * kMiB), "検索に必要なメモリが上限の64 MBを超えたため、検索を続けられませんでした");
  // 1536 MB is 1.5 times 1024 MB, yet the text keeps whole megabytes.
  EXPECT_EQ(BudgetExceededText(1536 * kMiB),
            "検索に必要なメモリが上限の1536 MBを超えたため、検索を続けられませんでした");
}

}  // namespace
}  // namespace kototsuna
