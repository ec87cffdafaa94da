// The sentences a failed run is reported with (UTF-8).
#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace kototsuna {

// The search a failure ended: each words an exceeded budget its own way.
enum class FailedSearch {
  kExhaustive,  // the search up to 24 words (RunEngineSearch)
  kUnbounded,   // the longest-chain solver (SolveLongestChain)
};

// The reason an exhaustive run gives for stopping at its budget of
// `budget` bytes: "検索に必要なメモリが上限の64 MBを超えたため、検索を続けられませんでした".
std::string BudgetExceededText(std::size_t budget);

// The sentence the window's error box shows when a run of `search` ends
// with `failure`: an exceeded budget (the solver's naming the budget), no
// memory at all, or anything else.
std::string FailureText(const std::exception_ptr& failure, FailedSearch search);

}  // namespace kototsuna
