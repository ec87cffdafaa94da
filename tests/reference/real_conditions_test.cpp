// The engine against the literal search on samples of the SKK dictionaries
// under conditions drawn from each sample (drawn_conditions.h): the same
// table, gauge, keys and result lines, and every chain handed over meets
// the conditions. Skipped when the dictionaries are not installed.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "reference/differential_harness.h"
#include "support/made_word_list.h"

namespace kototsuna::differential {
namespace {

struct RealSample {
  testing::DictionarySample list;
  int seeds;  // conditions drawn per sample
  // The largest search size the comparison accepts, handed to ExpectAgreement; only the Loanwords
  // row below raises it, the others keep the default.
  std::uint64_t cap = kCombinationCap;
};

// GoogleTest prints the parameter through this when a case fails; without it the struct would show
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const RealSample& s) { return os << s.list; }

class RealSampleTest : public ::testing::TestWithParam<RealSample> {};

TEST_P(RealSampleTest, EngineAgreesWithLiteralUnderDrawnConditions) {
  const RealSample& sample = GetParam();
  const std::optional<std::vector<std::string>> items = testing::MadeSample(KOTOTSUNA_MAKE_WORD_LIST, sample.list);
  if (!items) GTEST_SKIP() << "no " << sample.list.dictionary;
  // A sample that was made but holds no words is a failure, not a skip.
  ASSERT_FALSE(items->empty());
  const DrawTally tally =
      CheckDrawnConditions(sample.list.name, *items, sample.list.rules, sample.seeds,
                           [&](const ChainConditions& conditions) -> std::optional<int> {
                             // No length comes back for a draw that ExpectAgreement turns down, so
                             // the literal search below runs only after it has returned true.
                             if (!ExpectAgreement(*items, sample.list.rules, 0, sample.cap, conditions)) {
                               return std::nullopt;
                             }
                             return RunLiteral(*items, sample.list.rules, 0, 0, conditions).longest_length;
                           });
  // After a mismatch the shares below would only add noise to the real failure.
  if (!HasFailure()) {
    // At least three quarters of the draws must be compared, multiplied out to stay in whole
    // numbers: 12 of 16 seeds, or 9 of 12.
    EXPECT_GE(tally.compared * 4, sample.seeds * 3) << "too many runs were too big for the literal search";
    // At least a third of the compared draws must leave a chain: with 12 compared, 4. Otherwise
    // the two searches could agree mostly on empty results.
    EXPECT_GE(tally.with_chains * 3, tally.compared) << "too few drawn conditions left a chain";
  }
}

std::vector<RealSample> RealSamples() {
  using testing::kLargeDictionary;
  using testing::kStationDictionary;
  // LoanwordsFolded spells out these same rules plus fold, so a change here needs the same change
  // there.
  constexpr EndRules kWordRules{.katakana = true, .long_vowel = true, .skip_n = true};
  return {
      {{"Loanwords", "--katakana --sample 120 --seed 1", kLargeDictionary, kWordRules}, 12, 30'000'000},
      {{"LoanwordsFolded", "--katakana --sample 60 --seed 3", kLargeDictionary,
        EndRules{.fold = true, .katakana = true, .long_vowel = true, .skip_n = true}},
       16},
      {{"Readings", "--sample 120 --seed 2", kLargeDictionary, EndRules{}}, 16},
      {{"ReadingsFolded", "--sample 80 --seed 4", kLargeDictionary, EndRules{.fold = true}}, 16},
      {{"Stations", "--station --sample 100 --seed 1", kStationDictionary, EndRules{.skip_n = true}}, 16},
      {{"StationsFolded", "--station --sample 80 --seed 2", kStationDictionary, EndRules{.fold = true, .skip_n = true}},
       16},
  };
}

// Each name becomes part of a test name, so it must be unique in the table and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Samples, RealSampleTest, ::testing::ValuesIn(RealSamples()),
                         [](const auto& info) { return std::string(info.param.list.name); });

}  // namespace
}  // namespace kototsuna::differential
