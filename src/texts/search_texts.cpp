// Phase labels, the elapsed time and the outcome summary.
#include "texts/search_texts.h"

#include "texts/solver_texts.h"

namespace kototsuna {

// Both limits are inclusive: a list of exactly kMaxSearchWords or exactly kMinSearchWords items
// may run.
std::optional<std::string_view> GuardMessage(std::size_t item_count) {
  if (item_count > kMaxSearchWords) return kTooManyWordsText;
  if (item_count < kMinSearchWords) return kTooFewWordsText;
  return std::nullopt;
}

std::string PhaseLabel(int phase) {
  std::string label = "PHASE" + std::to_string(phase);
  // The test keeps the unsigned subtraction from wrapping around: "PHASE1000" already has nine
  // characters and stays as it is, while "PHASE10" gets one space.
  if (label.size() < 8) label.append(8 - label.size(), ' ');
  return label;
}

std::string PhaseText(int phase, const WideCount& count) {
  return PhaseLabel(phase) + count.ToString() + "通り検索中";
}

std::string PhaseStartedText(int phase, const WideCount& count) {
  return phase == 1 ? PhaseLabel(phase) : PhaseText(phase, count);
}

std::string FormatElapsed(std::chrono::nanoseconds span) {
  // Every whole hour is shown, also beyond a day: 25 hours read 25:00:00.
  const long long total = span.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(span).count();
  // A negative span has become 0 by now, so each part below is non-negative. 3725 seconds give 1
  // hour, 62 % 60 = 2 minutes and 5 seconds, "1:02:05".
  const long long hours = total / 3600;
  const int minutes = static_cast<int>(total / 60 % 60);
  const int seconds = static_cast<int>(total % 60);
  std::string text = std::to_string(hours);
  text += ':';
  // Minutes and seconds lie in 0 to 59, so each has exactly two digits, written one by one to keep
  // the leading zero.
  text += static_cast<char>('0' + minutes / 10);
  text += static_cast<char>('0' + minutes % 10);
  text += ':';
  text += static_cast<char>('0' + seconds / 10);
  text += static_cast<char>('0' + seconds % 10);
  return text;
}

std::string SummaryText(int longest_length, std::size_t chain_count, std::string_view elapsed) {
  std::string text = "最長";
  text += std::to_string(longest_length);
  text += "連続の組合せが";
  text += std::to_string(chain_count);
  text += "パターン見つかりました （";
  text += elapsed;
  text += "）";
  return text;
}

// The order of the tests matters: a declined or stopped run says so whatever its chain count, so
// zero chains are reported as "not found" only for runs that were neither.
std::string OutcomeText(const SearchOutcome& outcome) {
  if (outcome.declined) return std::string(kDeclinedText);
  if (outcome.ending == GrowthEnding::kStopped) return std::string(kStoppedText);
  // Must come before the plain zero test below, which would otherwise also catch runs under
  // conditions and blame the word list alone.
  if (outcome.chain_count == 0 && outcome.conditioned) {
    std::string text(kConditionsUnmetText);
    if (outcome.conflict != ConditionConflict::kNone) text += "（" + ConditionConflictText(outcome.conflict) + "）";
    return text;
  }
  if (outcome.chain_count == 0) return std::string(kNotFoundText);
  return SummaryText(outcome.longest_length, outcome.chain_count, FormatElapsed(outcome.elapsed));
}

}  // namespace kototsuna
