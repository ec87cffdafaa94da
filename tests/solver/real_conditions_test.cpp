// The solver against the exhaustive engine on samples of the SKK
// dictionaries under conditions drawn from each sample
// (reference/drawn_conditions.h), and against brute force on the smallest:
// the same longest length, a count equal to the chains the engine lists,
// and a chain that links and meets the conditions. Skipped when the
// dictionaries are not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/search_limits.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "reference/drawn_conditions.h"
#include "reference/literal_chains.h"
#include "solver/longest_chain.h"
#include "support/made_word_list.h"
#include "valid_chain.h"

namespace kototsuna {
namespace {

struct RealSample {
  const char* name;
  const char* selection;  // make-word-list's options
  const char* dictionary;
  EndRules rules;
  int seeds;                 // conditions drawn per sample
  bool brute_force = false;  // small enough to try every chain too
};

std::ostream& operator<<(std::ostream& os, const RealSample& s) { return os << s.name; }

SearchRunResult RunEngine(const std::vector<std::string>& items, const EndRules& rules,
                          const ChainConditions& conditions) {
  SearchObserver silent;
  NeverStop never;
  GrowthOptions options;
  options.conditions = conditions;
  // A draw that would need more is declined by the forecast, not grown on
  // a shared machine.
  options.memory_budget_bytes = std::size_t{256} << 20;
  return RunEngineSearch(items, rules, SearchObserver::Clock::time_point{}, silent, never, options);
}

// One draw: false when the engine declined to grow (its forecast asked
// for consent) or its chains reach its length limit, so that its count is
// not of the longest chains.
bool ExpectSolverAgrees(const std::vector<std::string>& items, const RealSample& sample,
                        const ChainConditions& conditions) {
  const SearchRunResult engine = RunEngine(items, sample.rules, conditions);
  if (engine.declined || engine.longest_length >= kMaxChainLength) return false;
  SolverOptions options;
  options.rules = sample.rules;
  options.conditions = conditions;
  options.count = true;
  const SolverResult result = SolveLongestChain(items, options);
  EXPECT_EQ(result.outcome, SolverOutcome::kProven);
  EXPECT_EQ(result.length, engine.longest_length);
  EXPECT_EQ(result.count_state, CountState::kExact);
  EXPECT_EQ(result.count, std::to_string(engine.result_lines.size()));
  testing::ExpectValidChainUnder(items, sample.rules, conditions, result);
  if (sample.brute_force) {
    const literal::PlainLongest expected = literal::PlainLongestUnder(items, sample.rules, conditions);
    EXPECT_EQ(result.length, expected.length);
    EXPECT_EQ(result.count, std::to_string(expected.count));
  }
  return true;
}

std::string Text(const ChainConditions& c) {
  std::string text;
  if (c.first_item) text += " first " + std::to_string(*c.first_item);
  if (c.first_kana) text += " first_kana " + *c.first_kana;
  if (c.last_item) text += " last " + std::to_string(*c.last_item);
  if (c.last_kana) text += " last_kana " + *c.last_kana;
  for (const int item : c.excluded) text += " exclude " + std::to_string(item);
  for (const int item : c.required) text += " require " + std::to_string(item);
  return text;
}

class RealSampleTest : public ::testing::TestWithParam<RealSample> {};

TEST_P(RealSampleTest, SolverAgreesWithEngineUnderDrawnConditions) {
  const RealSample& sample = GetParam();
  if (!std::filesystem::exists(sample.dictionary)) GTEST_SKIP() << "no " << sample.dictionary;
  const std::optional<std::vector<std::string>> items =
      testing::MadeWordList(KOTOTSUNA_MAKE_WORD_LIST, sample.selection);
  ASSERT_TRUE(items.has_value());
  int compared = 0;
  for (int seed = 1; seed <= sample.seeds && !HasFailure(); ++seed) {
    const ChainConditions conditions = literal::DrawConditions(*items, sample.rules, static_cast<std::uint32_t>(seed));
    SCOPED_TRACE(std::string(sample.name) + " seed " + std::to_string(seed) + ":" + Text(conditions));
    if (ExpectSolverAgrees(*items, sample, conditions)) ++compared;
  }
  std::cout << sample.name << ": " << compared << " of " << sample.seeds << " drawn conditions compared\n";
  EXPECT_GE(compared * 2, sample.seeds) << "too many draws left chains of the engine's full length";
}

std::vector<RealSample> RealSamples() {
  using testing::kLargeDictionary;
  using testing::kStationDictionary;
  constexpr EndRules kWordRules{.katakana = true, .long_vowel = true, .skip_n = true};
  constexpr EndRules kEveryRule{.fold = true, .katakana = true, .long_vowel = true, .skip_n = true};
  return {
      {"TinyReadings", "--sample 40 --seed 5", kLargeDictionary, EndRules{.fold = true}, 16, true},
      {"TinyLoanwords", "--katakana --sample 50 --seed 2", kLargeDictionary, kEveryRule, 16, true},
      {"Readings", "--sample 160 --seed 2", kLargeDictionary, EndRules{}, 16},
      {"ReadingsFolded", "--sample 90 --seed 3", kLargeDictionary, EndRules{.fold = true}, 16},
      {"Loanwords", "--katakana --sample 160 --seed 4", kLargeDictionary, kWordRules, 16},
      {"Stations", "--station --sample 250 --seed 3", kStationDictionary, EndRules{.skip_n = true}, 16},
      {"StationsFolded", "--station --sample 110 --seed 4", kStationDictionary,
       EndRules{.fold = true, .skip_n = true}, 16},
  };
}

INSTANTIATE_TEST_SUITE_P(Samples, RealSampleTest, ::testing::ValuesIn(RealSamples()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna
