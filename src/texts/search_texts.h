// The texts a search shows in the phase label and the outcome label (UTF-8).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/search_limits.h"
#include "engine/search_outcome.h"
#include "engine/wide_count.h"
#include "texts/joined_text.h"

namespace kototsuna {

inline constexpr std::string_view kSearchingText = "検索中";
inline constexpr std::string_view kOutputStageText = "結果出力中";
inline constexpr std::string_view kNotFoundText = "しりとりになる組み合わせが見つかりませんでした";
inline constexpr std::string_view kStoppedText = "検索を中止しました";
// Both searches' outcome when conditions on the chain rule every chain out.
inline constexpr std::string_view kConditionsUnmetText = "条件を満たすしりとりは見つかりませんでした";
inline constexpr std::string_view kDeclinedText = "メモリが大きく足りない見込みのため、検索を実行しませんでした";
inline constexpr std::string_view kTooManyWordsText =
    JoinedText<"単語リストが", DecimalText<kMaxSearchWords>(), "件を超えています">;
// The window's refusal names the search that takes such a list; the
// command line has its own --unbounded.
inline constexpr std::string_view kTooManyWordsWindowText =
    JoinedText<"単語リストが", DecimalText<kMaxSearchWords>(),
               "件を超えています。最長のしりとりは「最長しりとり（上限なし）」（F6）で調べられます">;
inline constexpr std::string_view kTooFewWordsText = "しりとりができる充分な単語が登録されていません";

// The message that refuses a run of `item_count` items, or nothing when the
// run may start. The upper limit is tested first.
std::optional<std::string_view> GuardMessage(std::size_t item_count);

// "PHASE" and the phase number, padded with spaces to eight characters:
// "PHASE1  ", "PHASE9  ", "PHASE10 ".
std::string PhaseLabel(int phase);

// The phase label of a growth phase with its count: "PHASE10 12通り検索中".
std::string PhaseText(int phase, const WideCount& count);

// The phase label when PHASE `phase` starts with `count` to work through:
// PhaseLabel for PHASE1, which counts nothing, PhaseText after it.
std::string PhaseStartedText(int phase, const WideCount& count);

// A span as "H:mm:ss": hours without leading zero (all of them, 25 hours
// read 25:00:00), minutes and seconds two digits, fractions dropped.
std::string FormatElapsed(std::chrono::nanoseconds span);

// "最長5連続の組合せが12パターン見つかりました （0:00:07）".
std::string SummaryText(int longest_length, std::size_t chain_count, std::string_view elapsed);

// The outcome label after a run: kDeclinedText when growth was declined
// after the forecast, kStoppedText when it was stopped,
// kNotFoundText when it found no chain (kConditionsUnmetText under
// conditions, with ConditionConflictText in brackets when the conditions
// themselves rule every chain out), else SummaryText.
std::string OutcomeText(const SearchOutcome& outcome);

}  // namespace kototsuna
