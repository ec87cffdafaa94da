// Wording of the unbounded search's outcome.
#include "texts/solver_texts.h"

#include <chrono>
#include <cmath>
#include <string>

#include "texts/forecast_texts.h"
#include "texts/search_texts.h"

namespace kototsuna {
namespace {

// "メモリが上限の64 MBに達したため", the cause a run cut short at its
// memory budget gives.
std::string OverBudgetCause(std::size_t budget) { return "メモリが上限の" + BudgetText(budget) + "に達したため"; }

// An estimate's decimal digits to two significant digits, rounded: only
// the first digit or two of an estimate mean anything. "3.1×10^170";
// four digits or fewer as they are.
std::string EstimateText(const std::string& digits) {
  // Past this return there are at least five digits, so the three-digit prefix taken next exists
  // and fits an int.
  if (digits.size() <= 4) return digits;
  // The third digit is read only to round the second: "31415" gives 314, then (314 + 5) / 10 = 31
  // with power 4, so "3.1×10^4".
  int leading = std::stoi(digits.substr(0, 3));
  std::size_t power = digits.size() - 1;
  leading = (leading + 5) / 10;
  // Rounding can carry into a third digit: "99600" gives 996, then 100, which becomes 10 with the
  // power raised from 4 to 5, "1.0×10^5".
  if (leading == 100) {
    leading = 10;
    ++power;
  }
  return std::to_string(leading / 10) + "." + std::to_string(leading % 10) + "×10^" + std::to_string(power);
}

// The factor an estimate is stated within, rounded up so that it claims no
// more than the samples showed: one decimal below 10 ("2.4", "3"), whole
// numbers from there on.
std::string FactorText(double factor) {
  // The small subtraction keeps floating-point noise just above a whole number from being rounded
  // up a full step; 12.3 still becomes 13.
  if (factor >= 10) return std::to_string(static_cast<long long>(std::ceil(factor - 1e-9)));
  // Works in tenths: 2.31 becomes 23.1, rounded up to 24, "2.4". A factor of 9.95 becomes 100
  // tenths and leaves through the next line as "10".
  const long tenths = static_cast<long>(std::ceil(factor * 10 - 1e-9));
  if (tenths % 10 == 0) return std::to_string(tenths / 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

std::string ConditionConflictText(ConditionConflict conflict) {
  // kNone leaves the switch for the empty string at the end. The callers that put the result in
  // brackets test for kNone first, so they never show an empty pair.
  switch (conflict) {
    case ConditionConflict::kNone:
      break;
    case ConditionConflict::kItemOutOfRange:
      return "条件の語がリストにありません";
    case ConditionConflict::kFirstIsLast:
      return "最初の語と最後の語が同じです";
    case ConditionConflict::kExcludedInUse:
      return "使わない語が最初・最後・必ず使う語にもなっています";
    case ConditionConflict::kWordDoesNotLink:
      return "条件の語がしりとりに使えない語です";
    case ConditionConflict::kFirstKanaMismatch:
      return "最初の語が最初の字で始まっていません";
    case ConditionConflict::kLastKanaMismatch:
      return "最後の語が最後の字で終わっていません";
    case ConditionConflict::kBadKana:
      return "条件の字が1字のかなではありません";
  }
  return std::string();
}

std::string SolverOutcomeText(const SolverResult& result) {
  std::string text;
  // Only a proven outcome may call a length the longest or say that no chain exists. Everything
  // else goes to the branch below, which gives the reason for the end and the upper bound instead.
  if (result.outcome == SolverOutcome::kProven) {
    if (result.length == 0 && result.conditioned) {
      text = kConditionsUnmetText;
      if (result.conflict != ConditionConflict::kNone) text += "（" + ConditionConflictText(result.conflict) + "）";
    } else if (result.length == 0) {
      text = kNotFoundText;
    } else {
      // The bracket opened here stays open while the count and the memory cause are added, and is
      // closed after them.
      text = "最長" + std::to_string(result.length) + "連続のしりとりが見つかりました（最長を確認済み";
      if (result.count_state == CountState::kExact) text += "、全" + result.count + "通り";
      // With an estimate, the estimate leads and the count reached so far follows in an inner
      // bracket as the confirmed minimum; without one, the next branch gives that minimum alone.
      if (result.count_state == CountState::kLowerBound && !result.estimate.empty()) {
        text += "、約" + EstimateText(result.estimate) + "通り（±" + FactorText(result.estimate_factor) + "倍、" +
                result.count + "通り以上を確認）";
      } else if (result.count_state == CountState::kLowerBound) {
        text += "、" + result.count + "通り以上";
      }
      // The memory cause belongs to a count that was cut short, so an exact count never carries
      // it, even if the flag is set.
      if (result.count_state == CountState::kLowerBound && result.over_memory_budget) {
        text += "、" + OverBudgetCause(result.memory_budget_bytes) + "数え上げを中断";
      }
      text += "）";
    }
  } else {
    // Length 0 here means only that nothing was found before the end, hence "not yet found" rather
    // than kNotFoundText.
    text = result.length == 0 ? "しりとりはまだ見つかっていません"
                              : std::to_string(result.length) + "連続のしりとりが見つかりました";
    // Each case opens a bracket that the bound after the switch closes. The default words every
    // remaining outcome as a time limit, so a new SolverOutcome needs its own case.
    switch (result.outcome) {
      case SolverOutcome::kStopped:
        text += "（中止";
        break;
      case SolverOutcome::kMemoryBudget:
        text += "（" + OverBudgetCause(result.memory_budget_bytes) + "中断";
        break;
      default:
        text += "（時間切れ";
        break;
    }
    text += "、最長は" + std::to_string(result.upper_bound) + "連続以下）";
  }
  // FormatElapsed takes whole nanoseconds, and chrono converts floating-point seconds to an
  // integer duration only through an explicit cast.
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(result.elapsed_seconds));
  text += " （" + FormatElapsed(elapsed) + "）";
  return text;
}

std::string SolverBudgetTooSmallText(std::size_t budget) {
  return "メモリの上限" + BudgetText(budget) + "では最長しりとりの探索を始められませんでした";
}

std::string ShortCountText(const std::string& digits) {
  if (digits.size() <= kShortCountDigits) return digits;
  // More than twelve digits are certain here, so both substrings are full. "1239999999999" has 13
  // digits and gives "1.23×10^12", cut rather than rounded up to 1.24.
  return digits.substr(0, 1) + "." + digits.substr(1, 2) + "×10^" + std::to_string(digits.size() - 1);
}

}  // namespace kototsuna
