// Wording of the unbounded search's outcome.
#include "solver/solver_texts.h"

#include <chrono>

#include "engine/search_texts.h"

namespace kototsuna {

// Turns a run's result into the Japanese text shown to the user. A proven result states the length
// and any count, an unproven one the length so far and the upper bound, and both end with the
// elapsed time.
std::string SolverOutcomeText(const SolverResult& result) {
  std::string text;
  if (result.outcome == SolverOutcome::kProven) {
    if (result.length == 0) {
      text = kNotFoundText;
    } else {
      text = "最長" + std::to_string(result.length) + "連続のしりとりが見つかりました（最長を確認済み";
      if (result.count_state == CountState::kExact) text += "、全" + result.count + "通り";
      if (result.count_state == CountState::kLowerBound) text += "、" + result.count + "通り以上";
      text += "）";
    }
  } else {
    text = result.length == 0 ? "しりとりはまだ見つかっていません"
                              : std::to_string(result.length) + "連続のしりとりが見つかりました";
    text += result.outcome == SolverOutcome::kStopped ? "（中止" : "（時間切れ";
    text += "、最長は" + std::to_string(result.upper_bound) + "連続以下）";
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(result.elapsed_seconds));
  text += " （" + FormatElapsed(elapsed) + "）";
  return text;
}

// Cuts the digits rather than rounding them, so the short form never exceeds the count: 30 digits
// starting 1298, if over the limit, become 1.29×10^29.
std::string ShortCountText(const std::string& digits) {
  if (digits.size() <= kShortCountDigits) return digits;
  return digits.substr(0, 1) + "." + digits.substr(1, 2) + "×10^" + std::to_string(digits.size() - 1);
}

// Positions in the chain index items directly, so both must belong to the same list. An empty
// chain gives an empty line.
std::string SolverChainLine(const std::vector<std::string>& items, const std::vector<int>& chain) {
  std::string line;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    if (k > 0) line += "\x81\xA8";
    line += items[chain[k]];
  }
  return line;
}

}  // namespace kototsuna
