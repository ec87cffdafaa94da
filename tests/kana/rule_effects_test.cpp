// The words that each end rule which is off would treat otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kana/rule_effects.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::Sjis;
using testing::SjisList;

// Pins down how many words of a list each end rule that is off would read differently. A row pairs
// a UTF-8 list and a rule set with the expected counts; CountRuleEffects gets the list as
// Shift-JIS through SjisList, and its result is compared whole, so a stray count in another field
// fails the row too. The last test puts single words to RuleEffectsOf, which answers with a flag
// per rule instead of a count.
struct EffectCase {
  const char* name;
  std::vector<std::string> items;  // UTF-8
  EndRules rules;
  RuleEffects effects;
};

std::ostream& operator<<(std::ostream& os, const EffectCase& c) { return os << c.name; }

class CountRuleEffectsTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(CountRuleEffectsTest, Counts) {
  EXPECT_EQ(CountRuleEffects(SjisList(GetParam().items), GetParam().rules), GetParam().effects);
}

// The arguments fill RuleEffects by position, so their order must follow its fields; two swapped
// counts would still compile.
RuleEffects Effects(std::size_t katakana, std::size_t long_vowel, std::size_t wave_dash, std::size_t skip_n,
                    bool length_mark_head = false) {
  return RuleEffects{katakana, long_vowel, wave_dash, skip_n, length_mark_head};
}

constexpr EndRules kOff{};
// Folding stays off here: no count stands for it, and it only changes how the others come out, as
// VuFolded shows.
constexpr EndRules kAllOn{.fold = false, .katakana = true, .long_vowel = true, .skip_n = true};

// In NEnd, みかん gives the one skip_n count. ラーメン counts for katakana alone, because its ン is not
// read as ん while that rule is off.
INSTANTIATE_TEST_SUITE_P(
    Lists, CountRuleEffectsTest,
    ::testing::Values(
        EffectCase{"PlainHiragana", {"りす", "すずめ", "めだか"}, kOff, Effects(0, 0, 0, 0)},
        EffectCase{"Katakana", {"アイス", "スイカ", "かめ"}, kOff, Effects(2, 0, 0, 0)},
        // Inside a word katakana change nothing at the ends.
        EffectCase{"KatakanaInsideOnly", {"あイう"}, kOff, Effects(0, 0, 0, 0)},
        // ヴ has no hiragana: without folding the rule leaves it as it is.
        EffectCase{"VuAlone", {"ヴぃ"}, kOff, Effects(0, 0, 0, 0)},
        EffectCase{"VuFolded", {"ヴぃ"}, EndRules{.fold = true}, Effects(1, 0, 0, 0)},
        EffectCase{"LongVowelAndWaveDash", {"かー", "らら～", "とーと"}, kOff, Effects(0, 2, 1, 0)},
        EffectCase{"NEnd", {"みかん", "りんご", "ラーメン"}, kOff, Effects(1, 0, 0, 1)},
        // Under the katakana rule ン counts as ん, and skip_n would leave it out.
        EffectCase{"KatakanaNEndUnderKatakana", {"ラーメン"}, EndRules{.katakana = true}, Effects(0, 0, 0, 1)},
        EffectCase{"EveryRuleOnLeavesNothingToSay", {"ラーメン", "かー", "みかん"}, kAllOn, Effects(0, 0, 0, 0)},
        EffectCase{"DuplicatesCountOnce", {"かー", "かー", "アイ", "アイ"}, kOff, Effects(1, 1, 0, 0)},
        EffectCase{"NonKanaItemsAreNoWords", {"abー", "", "す?ん"}, kOff, Effects(0, 0, 0, 0)},
        EffectCase{"AWordBeginningWithAMark", {"かー", "ーと"}, kOff, Effects(0, 1, 0, 0, true)},
        EffectCase{"AMarkHeadCountsOfAnyItem", {"かー", "～ab"}, kOff, Effects(0, 1, 0, 0, true)}),
    [](const auto& info) { return std::string(info.param.name); });

// スーパー begins with katakana and ends in ー, so two flags are set at once, and any() turns false
// only when both rules are on.
TEST(RuleEffectsOfTest, NamesEachRuleThatWouldChangeTheWord) {
  const WordRuleEffects both = RuleEffectsOf(Sjis("スーパー"), EndRules{});
  EXPECT_TRUE(both.katakana);
  EXPECT_TRUE(both.long_vowel);
  EXPECT_FALSE(both.skip_n);
  EXPECT_FALSE(RuleEffectsOf(Sjis("スーパー"), EndRules{.katakana = true, .long_vowel = true}).any());
  EXPECT_TRUE(RuleEffectsOf(Sjis("みかん"), EndRules{}).skip_n);
  EXPECT_FALSE(RuleEffectsOf(Sjis("みかん"), EndRules{.skip_n = true}).any());
}

}  // namespace
}  // namespace kototsuna
