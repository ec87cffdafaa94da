// The engine against the literal search, on hand-made and generated lists
// (differential_harness.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "kana/shift_jis.h"
#include "reference/differential_harness.h"
#include "reference/literal_search.h"

namespace kototsuna::differential {
namespace {

// 31 words in one line, あい→いう→…→みむ, so chains run past 24 words.
std::vector<std::string> LongLine() {
  // Neighbouring words share a kana and no kana repeats, so a word has at most one follower. The
  // number of chains falls by one with each added word: 30 of two words, 8 of 24 words, 1 of all
  // 31. That keeps the literal search small even at great lengths, so a kana used twice here would
  // change both the counts and the cost.
  const std::vector<std::string> units =
      Sjis({"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た",
            "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み"});
  std::vector<std::string> items;
  for (std::size_t i = 0; i + 1 < units.size(); ++i) items.push_back(units[i] + units[i + 1]);
  return items;
}

// Takes the list by value and appends, so calls can be nested to build blocks of equal words, the
// inner call's block first.
std::vector<std::string> Repeat(std::vector<std::string> items, std::size_t count, const std::string& word) {
  items.insert(items.end(), count, word);
  return items;
}

// The name becomes the test's suffix, so it has to be unique in the table and made only of
// characters GoogleTest allows in a test name.
struct NamedList {
  const char* name;
  std::vector<std::string> items;
  EndRules rules;
};

// GoogleTest prints a parameter through this, so a failure shows the case's name instead of raw
// Shift-JIS items.
std::ostream& operator<<(std::ostream& os, const NamedList& c) { return os << c.name; }

class HandMadeListTest : public ::testing::TestWithParam<NamedList> {};

// ExpectAgreement reports a disagreement itself. Its result is checked as well because false means
// the literal run gave up, and a hand-made list must not pass without having been compared.
TEST_P(HandMadeListTest, EngineAgreesWithLiteral) { EXPECT_TRUE(ExpectAgreement(GetParam().items, GetParam().rules)); }

std::vector<NamedList> HandMadeLists() {
  // Filler: no list that is padded with it has a word beginning with ん or ending in あ, so it takes
  // a slot without adding a chain.
  const std::string dead_end = Utf8ToShiftJis("あん");
  // The two words that link sit at indexes 0 and 100 with 99 fillers between them, so the only
  // chains join the far ends of the list.
  std::vector<std::string> wide_pair(101, dead_end);
  wide_pair[0] = Utf8ToShiftJis("しか");
  wide_pair[100] = Utf8ToShiftJis("かし");
  std::vector<std::string> wide_left_out = wide_pair;
  // As spelled, かン and ンか link to each other at ン and to the outer pair at か. The case runs them
  // with katakana and skip_n set, among 97 fillers.
  wide_left_out[50] = Utf8ToShiftJis("かン");
  wide_left_out[51] = Utf8ToShiftJis("ンか");
  // One list for three cases, so that only the rules differ between them. It mixes final long
  // vowel marks, small kana, words with ン at either end, an item of marks alone and a word in both
  // scripts.
  const std::vector<std::string> loanwords =
      Sjis({"スーパー",   "パーティー", "ティッシュ",   "ユーザー", "ザクロ",         "ロンドン", "ラーメン", "メロン",
            "ンジャメナ", "ナイフ",     "ふえ",         "エア",     "アイスクリーム", "ムービー", "ビール",   "ルーペ",
            "ペン",       "ーー",       "ヴァイオリン", "ヵ月",     "ヶ所",           "ショー",   "よーヨー"});
  constexpr EndRules kPlain{};
  constexpr EndRules kFolded{.fold = true};
  constexpr EndRules kAll{.fold = true, .katakana = true, .long_vowel = true, .skip_n = true};
  std::vector<std::string> shifted_line = LongLine();
  // With 90 fillers in front, the 31 linked words take indexes 90 to 120, so one long chain runs
  // across index 100.
  shifted_line.insert(shifted_line.begin(), 90, dead_end);
  // The repeated words fix the number of chains: 37 × 27 gives 999 two-word chains and 40 × 25
  // gives 1000, and no word begins with う to make a longer one. The three equal かか can be put in 3
  // × 2 × 1 = 6 orders. ざんしょ and よる are listed under both settings because ょ meets よ only when
  // folded.
  return {
      {"WorkedExample", Sjis({"りす", "すずめ", "めだか", "かめ"}), kPlain},
      {"WorkedExampleFolded", Sjis({"りす", "すずめ", "めだか", "かめ"}), kFolded},
      {"MutualPair", Sjis({"しか", "かし"}), kPlain},
      {"NoPair", Sjis({"あい", "うえ", "おか"}), kPlain},
      {"SelfLinkedWordsOnly", Sjis({"かか", "ささ", "たた"}), kFolded},
      {"ShortItemsOnly", {"", "", "a", "a"}, kPlain},
      {"ShortItemsAmongWords", {"", Utf8ToShiftJis("か"), "a", Utf8ToShiftJis("かい"), Utf8ToShiftJis("いか")}, kPlain},
      {"FoldedEndsJoin", Sjis({"ざんしょ", "よる"}), kFolded},
      {"UnfoldedEndsStayApart", Sjis({"ざんしょ", "よる"}), kPlain},
      {"EqualWordsAreTwoWords", Sjis({"かか", "かか", "かか"}), kPlain},
      {"NineHundredNinetyNineChains", Repeat(Repeat({}, 37, Utf8ToShiftJis("あい")), 27, Utf8ToShiftJis("いう")),
       kPlain},
      {"OneThousandChains", Repeat(Repeat({}, 40, Utf8ToShiftJis("あい")), 25, Utf8ToShiftJis("いう")), kPlain},
      {"FullLength", LongLine(), kPlain},
      {"FullLengthFourDigitSlots", shifted_line, kFolded},
      {"FourDigitSlots", wide_pair, kPlain},
      {"LoanwordsEveryRule", loanwords, kAll},
      {"LoanwordsKatakanaAndLongVowel", loanwords, EndRules{.katakana = true, .long_vowel = true}},
      {"LoanwordsNoRules", loanwords, kPlain},
      {"MarksAndMarksAlone", Sjis({"ーー", "ー", "～", "ーあ", "あー", "あ～ー", "a\u30FC"}),
       EndRules{.long_vowel = true}},
      {"LeftOutAmongFourDigitSlots", wide_left_out, EndRules{.katakana = true, .skip_n = true}},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, HandMadeListTest, ::testing::ValuesIn(HandMadeLists()),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop once the run reaches a phase: both must end there, show the same
// phases up to it and then report the stop.
struct StopCase {
  const char* name;
  std::vector<std::string> items;
  int stop_phase;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

class StopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopTest, BothStopInTheSamePhase) {
  const StopCase& c = GetParam();
  // The literal run is checked alone first, which shows that the case really stops where it says;
  // agreement by itself would also hold for a list that ended before the stop phase.
  const literal::Trace literal = RunLiteral(c.items, EndRules{}, c.stop_phase, 0);
  ASSERT_EQ(literal.ending, literal::Ending::kStopped) << "the list never reaches phase " << c.stop_phase;
  // The trace holds two entries more than the phase number, so 4 for phase 2 and 26 for phase 24.
  // A new case has to use a list long enough to get there.
  ASSERT_EQ(literal.phases.size(), static_cast<std::size_t>(c.stop_phase) + 2);
  EXPECT_EQ(literal.outcome_text, "検索を中止しました");
  EXPECT_TRUE(ExpectAgreement(c.items, EndRules{}, c.stop_phase));
}

INSTANTIATE_TEST_SUITE_P(Cases, StopTest,
                         ::testing::Values(StopCase{"PhaseTwo", Sjis({"りす", "すずめ", "めだか", "かめ"}), 2},
                                           StopCase{"PhaseFour", Sjis({"りす", "すずめ", "めだか", "かめ"}), 4},
                                           StopCase{"PhaseFive", Sjis({"りす", "すずめ", "めだか", "かめ"}), 5},
                                           StopCase{"PhaseSeventeenOfALongLine", LongLine(), 17},
                                           StopCase{"PhaseTwentyFour", LongLine(), 24}),
                         [](const auto& info) { return std::string(info.param.name); });

class GeneratedListTest : public ::testing::TestWithParam<Family> {};

TEST_P(GeneratedListTest, EngineAgreesWithLiteral) {
  const Family& family = GetParam();
  int compared = 0;  // runs compared, a list under one set of rules each
  int runs = 0;
  // Each seed gets a fresh generator, so a reported list can be made again from its family and
  // seed without drawing the earlier ones. Where one rule set is used per list, the sets go round
  // every sixteen seeds: seed 21 gives 21 % 16 = 5, which is fold with long_vowel.
  for (int seed = 1; seed <= family.lists; ++seed) {
    Generator generator(static_cast<std::uint32_t>(seed));
    const std::vector<std::string> items = generator.List(family);
    if (family.every_rule_set) {
      // The failure check in the condition ends the remaining rule sets of this list, and the
      // check after both branches then ends the seeds.
      for (int bits = 0; bits < 16 && !HasFailure(); ++bits) {
        const EndRules rules = RulesNumbered(bits);
        // The trace lives until the end of the loop body, so it has to stand before the comparison
        // to put family, seed and rules on its failures.
        SCOPED_TRACE(std::string(family.name) + " seed " + std::to_string(seed) + ", " + RulesText(rules));
        ++runs;
        if (ExpectAgreement(items, rules, 0, kCombinationCap)) ++compared;
      }
    } else {
      // Odd seeds fold, as they did before the other rules came; the seed's
      // next bits choose those.
      const EndRules rules = RulesNumbered(seed % 16);
      SCOPED_TRACE(std::string(family.name) + " seed " + std::to_string(seed) + ", " + RulesText(rules));
      ++runs;
      if (ExpectAgreement(items, rules, 0, kCombinationCap)) ++compared;
    }
    if (HasFailure()) break;  // one shrunk disagreement says more than many
  }
  std::cout << family.name << ": " << compared << " of " << runs << " runs compared\n";
  // After a failure the loop has stopped early and the share means little. Otherwise three
  // quarters of the runs must have been compared, in whole numbers: 80 runs need 60, and 24 lists
  // under sixteen sets make 384 runs and need 288. Without this, a family of oversized lists would
  // pass while comparing nothing.
  if (!HasFailure()) {
    EXPECT_GE(compared * 4, runs * 3) << "too many lists were too big to compare";
  }
}

std::vector<Family> Families() {
  // Units that folding merges: が→か, ゃ→や, っ→つ, ぁ→あ and so on.
  const std::vector<std::string> foldable =
      Sjis({"か", "が", "さ", "ざ", "た", "だ", "は", "ば", "ぱ", "や", "ゃ", "つ", "っ", "よ", "ょ", "あ", "ぁ"});
  const std::vector<std::string> hiragana = HiraganaUnits();
  const std::vector<std::string> few = Sjis({"か", "が", "さ"});
  const std::vector<std::string> mixed_ends =
      Sjis({"か", "カ", "が", "ガ", "ヵ", "け", "ケ", "ヶ", "う", "ウ", "ヴ", "あ", "ア", "ァ",
            "ぁ", "つ", "ツ", "ッ", "っ", "や", "ヤ", "ャ", "ゃ", "ん", "ン", "ー", "ワ", "ヮ"});
  // Most wide lists' words end in ん or ン: heads of ん would link them all.
  std::vector<std::string> mixed_ends_but_n = mixed_ends;
  // The bytes are ん and ン in Shift-JIS. Both go, since the katakana rule may read them alike.
  std::erase_if(mixed_ends_but_n, [](const std::string& end) { return end == "\x82\xF1" || end == "\x83\x93"; });
  const std::vector<std::string> few_mixed_ends = Sjis({"か", "カ", "ガ", "ヵ", "う", "ヴ", "ん", "ン", "ッ"});
  // These are dead ends only where no head is ん or ン. In the two families whose ends include them,
  // such a word can still be followed.
  const std::vector<std::string> n_ends = Sjis({"ん", "ン"});
  std::vector<std::string> katakana_middles = Sjis({"ー", "あ", "ん", "っ"});
  // The two-byte katakana have lead byte 83 and trail bytes 40 to 96, where 7F is not a valid
  // trail byte; that gives 86 units. The braces matter: with parentheses the first byte would be
  // taken as a repeat count.
  for (int trail = 0x40; trail <= 0x96; ++trail) {
    if (trail != 0x7F) katakana_middles.push_back(std::string{'\x83', static_cast<char>(trail)});
  }
  // The values are positional, in the order of Family's fields. Followers, ends and list size
  // together set how often a word gets a linking tail: SharedEnds has 3.0 × 4 = 12 against at most
  // 12 items, so every word does, while SharedEndsWideSlots has 1.0 × 5 against 101 or more, about
  // one in twenty. Changing a size range therefore changes the density too.
  return {
      {"SparseHiragana", 80, 2, 100, hiragana, 0.8, 0, 0, 0},
      {"DenseFoldable", 80, 2, 60, foldable, 1.3, 0, 0, 0},
      {"SmallDenseLists", 60, 2, 10, few, 3.0, 0, 0, 10},
      {"FourDigitSlots", 30, 101, 300, hiragana, 0.8, 2, 2, 5},
      {"OddItems", 60, 2, 100, foldable, 0.8, 15, 20, 15},
      {"ManyDuplicates", 60, 2, 100, hiragana, 0.6, 0, 0, 35},
      // Few ends: most words share their head and tail with others, so
      // growth works on classes of interchangeable words.
      {"SharedEnds", 80, 4, 12, Sjis({"か", "さ", "た", "な"}), 3.0, 0, 0, 10},
      {"SharedFoldedEnds", 40, 4, 14, Sjis({"か", "が", "ゃ", "や", "つ", "っ"}), 2.5, 5, 5, 5},
      {"SharedEndsWideSlots", 20, 101, 140, Sjis({"か", "さ", "た", "な", "は"}), 1.0, 0, 0, 5},
      // Katakana and hiragana that the rules read alike, final marks, words
      // of marks alone, ん and ン both as ends and dead ends.
      {"Katakana", 24, 2, 40, mixed_ends, 1.0, 5, 5, 5, true, katakana_middles, n_ends, 25, 5},
      {"DenseKatakana", 24, 4, 14, few_mixed_ends, 2.5, 5, 5, 10, true, katakana_middles, n_ends, 30, 8},
      {"KatakanaWideSlots", 4, 101, 130, mixed_ends_but_n, 0.5, 2, 2, 5, true, katakana_middles, n_ends, 5, 1},
  };
}

// A family is one test that loops over its seeds, so a disagreement ends that family's run and
// leaves the others to go on.
INSTANTIATE_TEST_SUITE_P(Families, GeneratedListTest, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::differential
