// The outcome text of an unbounded search, for the window and the command line.
#pragma once

#include <cstddef>
#include <string>

#include "solver/longest_chain.h"

namespace kototsuna {

// The one-line outcome (UTF-8), ending with the elapsed time as the
// engine's summary does:
//   proven           最長31連続のしりとりが見つかりました（最長を確認済み） （0:00:03）
//   counted          最長31連続のしりとりが見つかりました（最長を確認済み、全12672通り） （0:00:03）
//   count cut short  最長31連続のしりとりが見つかりました（最長を確認済み、12672通り以上） （0:00:10）
//   with an estimate 最長279連続のしりとりが見つかりました（最長を確認済み、約3.1×10^170通り（±2.4倍、
//                    1.84×10^166通り以上を確認）） （0:00:10）  (one line, broken here to fit)
//   time limit       29連続のしりとりが見つかりました（時間切れ、最長は31連続以下） （0:00:10）
//   stopped          29連続のしりとりが見つかりました（中止、最長は31連続以下） （0:00:04）
//   memory budget    29連続のしりとりが見つかりました（メモリが上限の64 MBに達したため中断、最長は31連続以下）
//   （0:00:04） count at budget  最長31連続のしりとりが見つかりました（最長を確認済み、12672通り以上、
//                    メモリが上限の64 MBに達したため数え上げを中断） （0:00:10）
//                    (one line, broken here to fit)
// With no chain: "しりとりになる組み合わせが見つかりませんでした" when that is
// proven, "しりとりはまだ見つかっていません" with the reason and bound when not.
// Under conditions that no chain meets: "条件を満たすしりとりは見つかりませんでした",
// with ConditionConflictText in brackets when the conditions themselves
// rule every chain out.
std::string SolverOutcomeText(const SolverResult& result);

// Why conditions rule every chain out: "最初の語と最後の語が同じです".
std::string ConditionConflictText(ConditionConflict conflict);

// Why a run failed whose classes and program did not fit in its memory
// budget: "メモリの上限16 MBでは最長しりとりの探索を始められませんでした".
std::string SolverBudgetTooSmallText(std::size_t budget);

// A count of decimal digits as a label can hold it: up to kShortCountDigits
// digits as they are, longer ones as three significant digits cut (not
// rounded, so "以上" stays true) and the power of ten: "1.17×10^117230".
inline constexpr std::size_t kShortCountDigits = 12;
std::string ShortCountText(const std::string& digits);

}  // namespace kototsuna
