// The engine against the literal search under conditions on the chain:
// fixtures that each show one condition's effect, then generated lists
// with conditions drawn at random (differential_harness.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "conditions/chain_conditions.h"
#include "kana/shift_jis.h"
#include "reference/differential_harness.h"
#include "reference/literal_search.h"

namespace kototsuna::differential {
namespace {

struct ConditionedList {
  const char* name;
  std::vector<std::string> items;
  EndRules rules;
  ChainConditions conditions;
  // What the literal search finds, so that each fixture shows the effect
  // it is named for: words per chain and chains, or 0 and 0 for none.
  int longest;
  std::size_t chains;
};

std::ostream& operator<<(std::ostream& os, const ConditionedList& c) { return os << c.name; }

class ConditionedListTest : public ::testing::TestWithParam<ConditionedList> {};

TEST_P(ConditionedListTest, EngineAgreesWithLiteral) {
  const ConditionedList& c = GetParam();
  const literal::Trace literal = RunLiteral(c.items, c.rules, 0, 0, c.conditions);
  EXPECT_EQ(literal.longest_length, c.longest);
  EXPECT_EQ(literal.keys.size(), c.chains);
  EXPECT_TRUE(ExpectAgreement(c.items, c.rules, 0, 0, c.conditions));
}

// Conditions built a condition at a time: Ask().First(0).LastKana("ん").
struct Ask {
  Ask& First(int item) { return conditions.first_item = item, *this; }
  Ask& FirstKana(const char* utf8) { return conditions.first_kana = Utf8ToShiftJis(utf8), *this; }
  Ask& Last(int item) { return conditions.last_item = item, *this; }
  Ask& LastKana(const char* utf8) { return conditions.last_kana = Utf8ToShiftJis(utf8), *this; }
  Ask& Exclude(int item) { return conditions.excluded.push_back(item), *this; }
  Ask& Require(int item) { return conditions.required.push_back(item), *this; }
  operator ChainConditions() const { return conditions; }
  ChainConditions conditions;
};

// 300 words in one ring, each ending in the unit the next begins with
// (kanji, for units enough): one group too large for states, so growth
// keeps every class chain, and every length up to 24 has 300 chains.
std::vector<std::string> Ring() {
  std::vector<std::string> units;
  for (const char lead : {'\x89', '\x8A'}) {
    for (int trail = 0x40; trail <= 0xFC && units.size() < 300; ++trail) {
      if (trail != 0x7F) units.push_back(std::string{lead, static_cast<char>(trail)});
    }
  }
  std::vector<std::string> items;
  for (std::size_t i = 0; i < units.size(); ++i) items.push_back(units[i] + units[(i + 1) % units.size()]);
  return items;
}

std::vector<ConditionedList> ConditionedLists() {
  const std::vector<std::string> animals = Sjis({"りす", "すずめ", "めだか", "かめ"});
  // あい and あさい share their ends: one class, which a first word splits.
  const std::vector<std::string> mates = Sjis({"あい", "あさい", "いあ", "いか", "かい"});
  const std::vector<std::string> forks = Sjis({"しか", "かし", "した", "たし", "しま", "まし", "かた"});
  const std::vector<std::string> folded = Sjis({"はし", "ばか", "しは", "かば", "ぱん"});
  const std::vector<std::string> loanwords = Sjis({"カメラ", "ラッパー", "パンダ", "ダンス", "スイカ", "かラス"});
  const std::vector<std::string> to_n = Sjis({"しりとり", "りんご", "ごりら", "らっぱ", "ぱん", "りかん", "らいおん"});
  constexpr EndRules kPlain{};
  return {
      {"FirstWordLeavesItsClassMatesOut", mates, kPlain, Ask().First(0), 5, 2},
      {"FirstWordOfAClassOfOne", animals, kPlain, Ask().First(1), 3, 1},
      {"FirstKana", forks, kPlain, Ask().FirstKana("か"), 7, 6},
      {"LastKanaFallsBackToAShorterLength", animals, kPlain, Ask().LastKana("か"), 3, 1},
      {"LastWord", forks, kPlain, Ask().Last(6), 7, 2},
      {"ExcludedWord", animals, kPlain, Ask().Exclude(2), 2, 1},
      {"RequiredWord", forks, kPlain, Ask().Require(6), 7, 6},
      {"RequiredAndExcluded", forks, kPlain, Ask().Exclude(1).Require(6), 6, 4},
      {"RequiredWordFallsBackToAShorterLength", Sjis({"りす", "すずめ", "めだか", "かめ", "すし"}), kPlain,
       Ask().Require(4), 2, 1},
      {"FirstWordAndLastKana", to_n, kPlain, Ask().First(0).LastKana("ん"), 5, 1},
      // The words after がかか come from two classes, か-さ {1, 3} and か-は
      // {2}, whose order is not the words' order.
      {"AShorterLengthKeepsKeyOrderAcrossClasses", Sjis({"さば", "がさ", "がざば", "がさ", "がかか", "さる", "はか"}),
       EndRules{.fold = true}, Ask().First(4).LastKana("ば"), 5, 4},
      {"FoldedFirstKana", folded, EndRules{.fold = true}, Ask().FirstKana("ぱ"), 5, 2},
      {"FoldedLastKanaFallsBack", folded, EndRules{.fold = true}, Ask().LastKana("ぱ"), 4, 2},
      {"UnfoldedFirstKanaFindsNone", folded, kPlain, Ask().FirstKana("ぱ"), 0, 0},
      {"KatakanaLastKana", loanwords, EndRules{.katakana = true, .long_vowel = true}, Ask().LastKana("す"), 6, 2},
      {"KatakanaFirstKana", loanwords, EndRules{.katakana = true, .long_vowel = true}, Ask().FirstKana("ぱ"), 5, 1},
      {"LastKanaOfAWordThatARuleLeavesOut", to_n, EndRules{.skip_n = true}, Ask().LastKana("ん"), 0, 0},
      {"NoChainEndsSo", animals, kPlain, Ask().LastKana("り"), 0, 0},
      {"FirstIsLast", animals, kPlain, Ask().First(0).Last(0), 0, 0},
      {"ExcludedAndRequired", animals, kPlain, Ask().Exclude(1).Require(1), 0, 0},
      {"FirstKanaMismatch", animals, kPlain, Ask().First(0).FirstKana("か"), 0, 0},
      {"ClassChainsUnderAFirstWord", Ring(), kPlain, Ask().First(5).Require(20), 24, 1},
      {"ClassChainsFallBackToAShorterLength", Ring(), kPlain, Ask().First(5).Last(14), 10, 1},
      {"ClassChainsPickedByTheLastWord", Ring(), kPlain, Ask().Last(7).Require(0), 24, 1},
      // Left out, a word breaks the ring: growth over states.
      {"ABrokenRingFallsBackToAShorterLength", Ring(), kPlain, Ask().Last(7).Exclude(290), 17, 1},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, ConditionedListTest, ::testing::ValuesIn(ConditionedLists()),
                         [](const auto& info) { return std::string(info.param.name); });

// Conditions drawn for a list of `n` items, each condition with a fair
// chance: words as positions, kana from `kana`.
ChainConditions RandomConditions(std::mt19937& rng, std::size_t n, const std::vector<std::string>& kana) {
  auto below = [&rng](std::size_t bound) { return static_cast<int>(rng() % bound); };
  ChainConditions conditions;
  const int roll = below(8);  // which ends are fixed: a word, a kana or neither
  if (roll == 1 || roll == 5) conditions.first_item = below(n);
  if (roll == 2 || roll == 6) conditions.first_kana = kana[static_cast<std::size_t>(below(kana.size()))];
  if (roll == 3 || roll == 5) conditions.last_kana = kana[static_cast<std::size_t>(below(kana.size()))];
  if (roll == 4 || roll == 6) conditions.last_item = below(n);
  if (below(3) == 0) conditions.excluded.push_back(below(n));
  if (below(4) == 0) conditions.required.push_back(below(n));
  return conditions;
}

class ConditionedGeneratedListTest : public ::testing::TestWithParam<Family> {};

TEST_P(ConditionedGeneratedListTest, EngineAgreesWithLiteral) {
  const Family& family = GetParam();
  int compared = 0;
  int conditioned = 0;  // runs whose conditions left some chain
  for (int seed = 1; seed <= family.lists && !HasFailure(); ++seed) {
    Generator generator(static_cast<std::uint32_t>(seed));
    const std::vector<std::string> items = generator.List(family);
    std::mt19937 rng(static_cast<std::uint32_t>(1000 + seed));
    const ChainConditions conditions = RandomConditions(rng, items.size(), family.ends);
    const EndRules rules = RulesNumbered(seed % 16);
    SCOPED_TRACE(std::string(family.name) + " seed " + std::to_string(seed) + ", " + RulesText(rules) + ", " +
                 ConditionsText(conditions));
    if (!ExpectAgreement(items, rules, 0, kCombinationCap, conditions)) continue;
    ++compared;
    if (RunLiteral(items, rules, 0, 0, conditions).longest_length > 0) ++conditioned;
  }
  std::cout << family.name << ": " << compared << " of " << family.lists << " runs compared, " << conditioned
            << " with chains\n";
  if (!HasFailure()) {
    EXPECT_GE(compared * 4, family.lists * 3) << "too many lists were too big to compare";
    EXPECT_GE(conditioned * 4, compared) << "too few conditions left a chain";
  }
}

std::vector<Family> ConditionedFamilies() {
  const std::vector<std::string> hiragana = HiraganaUnits();
  const std::vector<std::string> foldable =
      Sjis({"か", "が", "さ", "ざ", "た", "だ", "は", "ば", "ぱ", "や", "ゃ", "つ", "っ", "よ", "ょ", "あ", "ぁ"});
  const std::vector<std::string> mixed_ends =
      Sjis({"か", "カ", "が", "ガ", "ヵ", "う", "ウ", "ヴ", "あ", "ア", "ァ", "つ", "ツ", "ッ", "ん", "ン"});
  return {
      {"SparseHiragana", 60, 2, 60, Sjis({"か", "さ", "た", "な", "は", "ま", "や", "ら"}), 1.0, 0, 0, 0},
      {"DenseFoldable", 60, 2, 40, foldable, 1.3, 0, 0, 5},
      {"SharedEnds", 80, 4, 12, Sjis({"か", "さ", "た", "な"}), 3.0, 0, 0, 10},
      {"OddItems", 40, 2, 60, foldable, 0.8, 15, 20, 15},
      {"Katakana", 40, 2, 30, mixed_ends, 1.2, 5, 5, 5, false, {}, Sjis({"ん", "ン"}), 25, 5},
      {"WideSlots", 10, 101, 130, Sjis({"か", "さ", "た", "な", "は"}), 1.0, 0, 0, 5},
  };
}

INSTANTIATE_TEST_SUITE_P(Families, ConditionedGeneratedListTest, ::testing::ValuesIn(ConditionedFamilies()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::differential
