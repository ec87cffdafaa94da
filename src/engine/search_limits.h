// The limits of the exhaustive search, which its front ends and their texts
// spell out as well.
#pragma once

#include <cstddef>

namespace kototsuna {

// Lists with fewer items than this cannot make a chain and are refused
// before a run starts.
inline constexpr std::size_t kMinSearchWords = 2;
// Lists with more items than this are refused before a run starts.
inline constexpr std::size_t kMaxSearchWords = 9999;
// Chains are never grown beyond this many words.
inline constexpr int kMaxChainLength = 24;
// Result lines are shown right after a run only when there are fewer than
// this many; more wait for the user's "結果表示".
inline constexpr std::size_t kResultMemoLimit = 1000;
// Steps of the output stage, after the last phase.
inline constexpr int kOutputSteps = 2;
// The gauge's full scale: PHASE1 to PHASE24, then the two output steps.
inline constexpr int kGaugeMax = kMaxChainLength + kOutputSteps;

}  // namespace kototsuna
