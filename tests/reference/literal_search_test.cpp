// The literal search against results worked out by hand.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kana/shift_jis.h"
#include "reference/literal_chains.h"
#include "reference/literal_search.h"
#include "support/shift_jis_text.h"

namespace kototsuna::literal {
namespace {

using Phases = std::vector<std::pair<int, std::string>>;
using Keys = std::vector<std::string>;

// Runs LiteralSearch on small lists and compares fields of the returned Trace with values derived
// by hand. Words are written in UTF-8 and converted by Sjis, because the search cuts and compares
// Shift-JIS bytes, while phase labels and outcome texts stay UTF-8. Keys are built from item
// positions, so reordering a list changes its expected keys. Parameterized tables cover the end
// rules, stopping and the memo limit. The last test draws random lists instead and takes its
// expected values from PlainLongestUnder.
std::vector<std::string> Sjis(std::initializer_list<std::string_view> words) {
  std::vector<std::string> out;
  for (std::string_view word : words) out.push_back(Utf8ToShiftJis(word));
  return out;
}

using testing::Sjis;

// Needed by tests that index trace.lists: without keep_lists that vector stays empty, and reading
// lists[2] would be out of bounds.
Options KeepLists() {
  Options options;
  options.keep_lists = true;
  return options;
}

// りす, すずめ, めだか, かめ: the longest chain is all four words.
const std::vector<std::string>& WorkedExample() {
  // Built on the first call and shared by reference afterwards, so the conversion runs once.
  static const std::vector<std::string> items = Sjis({"りす", "すずめ", "めだか", "かめ"});
  return items;
}

TEST(LiteralSearchTest, WorkedExampleGrowsLengthByLength) {
  Options options = KeepLists();
  options.elapsed_text = "0:00:07";
  const Trace trace = LiteralSearch(WorkedExample(), options);

  // Pairs come in order of the first word, then the second. す links 0 to 1, め links 1 to 2 and 3
  // to 2, and か links 2 to 3.
  EXPECT_EQ(trace.lists[2], (Keys{"0001", "0102", "0203", "0302"}));
  // 0203 and 0302 can only grow back into a word they already hold, so two of the four pairs drop
  // out here.
  EXPECT_EQ(trace.lists[3], (Keys{"000102", "010203"}));
  EXPECT_EQ(trace.lists[4], (Keys{"00010203"}));
  EXPECT_TRUE(trace.lists[5].empty());
  // Each label counts the chains about to be extended, not those found: PHASE3 shows the 4 pairs.
  // Phase 5 runs and finds nothing, which is what ends the growth.
  EXPECT_EQ(trace.phases, (Phases{{1, "PHASE1  "},
                                  {2, "PHASE2  4通り検索中"},
                                  {3, "PHASE3  4通り検索中"},
                                  {4, "PHASE4  2通り検索中"},
                                  {5, "PHASE5  1通り検索中"},
                                  {25, "結果出力中"},
                                  {26, "結果出力中"}}));
  EXPECT_EQ(trace.ending, Ending::kExhausted);
  EXPECT_EQ(trace.longest_length, 4);
  EXPECT_EQ(trace.keys, (Keys{"00010203"}));
  EXPECT_EQ(trace.result_lines, (Keys{Sjis("りす→すずめ→めだか→かめ")}));
  EXPECT_TRUE(trace.show_in_memo);
  EXPECT_EQ(trace.outcome_text, "最長4連続の組合せが1パターン見つかりました （0:00:07）");
  // 4×4 pairs tried, then 4, 2 and 1 chains against the 4 pairs.
  EXPECT_EQ(trace.examined_combinations, 16u + 16u + 8u + 4u);
  // Lists 0 to 24 are always counted, even those growth never reached. The assertion stops the
  // test before the indexing below if the vector is shorter.
  ASSERT_EQ(trace.chains_per_length.size(), 25u);
  EXPECT_EQ(trace.chains_per_length[2], 4u);
  EXPECT_EQ(trace.chains_per_length[3], 2u);
  EXPECT_EQ(trace.chains_per_length[4], 1u);
  EXPECT_EQ(trace.chains_per_length[5], 0u);
}

TEST(LiteralSearchTest, MutualPairHandsOverBothOrders) {
  const Trace trace = LiteralSearch(Sjis({"しか", "かし"}), Options{});
  EXPECT_EQ(trace.ending, Ending::kExhausted);
  EXPECT_EQ(trace.longest_length, 2);
  // Phase 3 tries both pairs on both chains, but each added word is already in the chain. List 3
  // stays empty and list 2 is handed over.
  EXPECT_EQ(trace.keys, (Keys{"0001", "0100"}));
  EXPECT_EQ(trace.result_lines, (Keys{Sjis("しか→かし"), Sjis("かし→しか")}));
  EXPECT_EQ(trace.phases, (Phases{{1, "PHASE1  "},
                                  {2, "PHASE2  2通り検索中"},
                                  {3, "PHASE3  2通り検索中"},
                                  {25, "結果出力中"},
                                  {26, "結果出力中"}}));
  EXPECT_EQ(trace.outcome_text, "最長2連続の組合せが2パターン見つかりました （0:00:00）");
}

TEST(LiteralSearchTest, TableLinesShowHeadAndTailTogether) {
  const Trace plain =
      LiteralSearch(Sjis({"あい", "いう", "うえ", "えお", "おか", "かき", "きく", "さかな"}), Options{});
  ASSERT_EQ(plain.tango_lines.size(), 8u);
  // The head is the first two bytes and the tail the last two, so さかな shows さ and な with nothing
  // between them.
  EXPECT_EQ(plain.tango_lines[7], Sjis("7 さかな さな"));

  Options fold;
  fold.fold = true;
  const Trace folded = LiteralSearch(Sjis({"ざんしょ", "よる"}), fold);
  // Folding changes only the ends, ざ to さ and ょ to よ; the word column keeps the text as entered.
  EXPECT_EQ(folded.tango_lines, (Keys{Sjis("0 ざんしょ さよ"), Sjis("1 よる よる")}));
}

TEST(LiteralSearchTest, FoldingJoinsWordsButResultsShowThemAsEntered) {
  Options fold;
  fold.fold = true;
  const Trace folded = LiteralSearch(Sjis({"ざんしょ", "よる"}), fold);
  // The folded tail よ equals the head of よる. Unfolded, ょ and よ are different bytes, so the second
  // search below finds no pair.
  EXPECT_EQ(folded.keys, (Keys{"0001"}));
  EXPECT_EQ(folded.result_lines, (Keys{Sjis("ざんしょ→よる")}));

  const Trace plain = LiteralSearch(Sjis({"ざんしょ", "よる"}), Options{});
  EXPECT_EQ(plain.ending, Ending::kNoPair);
  EXPECT_TRUE(plain.result_lines.empty());
  EXPECT_EQ(plain.outcome_text, "しりとりになる組み合わせが見つかりませんでした");
}

TEST(LiteralSearchTest, NoPairEndsAfterPhaseTwo) {
  const Trace trace = LiteralSearch(Sjis({"あい", "うえ", "おか"}), Options{});
  EXPECT_EQ(trace.ending, Ending::kNoPair);
  EXPECT_EQ(trace.longest_length, 0);
  EXPECT_TRUE(trace.keys.empty());
  EXPECT_TRUE(trace.show_in_memo);  // an empty memo is still "shown"
  // With no pair the run returns before phase 3, yet the output stage still adds gauge positions
  // 25 and 26.
  EXPECT_EQ(trace.phases,
            (Phases{{1, "PHASE1  "}, {2, "PHASE2  3通り検索中"}, {25, "結果出力中"}, {26, "結果出力中"}}));
  EXPECT_EQ(trace.outcome_text, "しりとりになる組み合わせが見つかりませんでした");
}

// Empty and one-byte items match each other's ends but must form no pair;
// a one-unit word is a full member with Head and Tail both that unit.
TEST(LiteralSearchTest, ShortItemsKeepTheirLineButNeverPair) {
  const Trace alone = LiteralSearch({"", "", "a", "a"}, Options{});
  EXPECT_EQ(alone.ending, Ending::kNoPair);
  // An empty item prints its number and two spaces, as both ends are empty too. A lone "a" is
  // shorter than a unit, so the same byte serves as head and tail.
  EXPECT_EQ(alone.tango_lines, (Keys{"0  ", "1  ", "2 a aa", "3 a aa"}));

  const Trace mixed = LiteralSearch({"", Sjis("か"), "a", Sjis("かい"), Sjis("いか")}, KeepLists());
  EXPECT_EQ(mixed.tango_lines[1], Sjis("1 か かか"));
  // か at 1 could follow itself by its ends, but a word never pairs with itself, so 0101 is absent.
  // It still links to かい at 3 and follows いか at 4.
  EXPECT_EQ(mixed.lists[2], (Keys{"0103", "0304", "0401", "0403"}));
  // Items 1, 3 and 4 form chains of three. Any fourth word would repeat one of them, so list 3 is
  // handed over.
  EXPECT_EQ(mixed.keys, (Keys{"010304", "030401", "040103"}));
}

TEST(LiteralSearchTest, ListsOverOneHundredUseFourDigitSlots) {
  // 101 is the smallest size that switches to four-digit slots. The filler words also have no
  // predecessor, as no item ends in あ.
  std::vector<std::string> items(101, Sjis("あん"));  // ends in ん: nothing follows
  items[0] = Sjis("しか");
  items[100] = Sjis("かし");
  const Trace trace = LiteralSearch(items, Options{});
  EXPECT_EQ(trace.phases[1], (std::pair<int, std::string>{2, "PHASE2  101通り検索中"}));
  EXPECT_EQ(trace.tango_lines[100], Sjis("100 かし かし"));
  // Positions 0 and 100 become 0000 and 0100, written together in chain order.
  EXPECT_EQ(trace.keys, (Keys{"00000100", "01000000"}));
  EXPECT_EQ(trace.result_lines, (Keys{Sjis("しか→かし"), Sjis("かし→しか")}));
}

// The end rules, one list per point of their wording: the table lines show
// the ends as read, the keys which words pair.
struct RuleCase {
  // Also becomes the test's name suffix, so it must be unique within the table and made of letters
  // and digits.
  const char* name;
  std::vector<std::string_view> words;  // UTF-8
  Options options;
  std::vector<std::string_view> lines;  // UTF-8
  // Only chains of the longest length are handed over, so a list that grows to three words shows
  // no pairs here.
  Keys keys;
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

Options Rules(bool fold, bool katakana, bool long_vowel, bool skip_n) {
  Options options;
  options.fold = fold;
  options.katakana = katakana;
  options.long_vowel = long_vowel;
  options.skip_n = skip_n;
  return options;
}

// Words linked 0 to 1 to 2 and back to 0 give one chain of three per starting word. This must stay
// above kRuleCases, which copies it during initialization in definition order.
const Keys kLoopOfThree = {"000102", "010200", "020001"};

// Neighbouring cases often share words and differ in one flag, so a changed result points to that
// rule. In SuupaaEndsInHa the final ー is dropped, パ becomes ぱ and folds to は, which links to はな.
// In LeftOutWhenEndingInN, ラーメン ends in ん and leaves both sides of every pair: まら may not lead to
// it either, so only 0102 remains. The ん test looks at the tail after conversion, so パン counts
// only with the katakana rule on.
const RuleCase kRuleCases[] = {
    {"KatakanaReadsAsHiragana",
     {"アイ", "いあ"},
     Rules(false, true, false, false),
     {"0 アイ あい", "1 いあ いあ"},
     {"0001", "0100"}},
    {"WithoutItScriptsStayApart", {"アイ", "いあ"}, Options{}, {"0 アイ アイ", "1 いあ いあ"}, {}},
    {"SmallKatakanaFoldsWithBoth",
     {"カァ", "あさ"},
     Rules(true, true, false, false),
     {"0 カァ かあ", "1 あさ あさ"},
     {"0001"}},
    {"SmallKatakanaStaysSmallUnfolded",
     {"カァ", "あさ"},
     Rules(false, true, false, false),
     {"0 カァ かぁ", "1 あさ あさ"},
     {}},
    {"VoicedKatakanaFoldsWithBoth",
     {"カガ", "かさ"},
     Rules(true, true, false, false),
     {"0 カガ かか", "1 かさ かさ"},
     {"0001"}},
    {"FoldingAloneLeavesKatakana",
     {"カガ", "かさ"},
     Rules(true, false, false, false),
     {"0 カガ カガ", "1 かさ かさ"},
     {}},
    {"VuFoldsToU", {"いヴ", "ウた"}, Rules(true, true, false, false), {"0 いヴ いう", "1 ウた うた"}, {"0001"}},
    {"VuUnfoldedStaysVu", {"いヴ", "ウた"}, Rules(false, true, false, false), {"0 いヴ いヴ", "1 ウた うた"}, {}},
    {"VuFoldedWithoutKatakanaStaysVu",
     {"いヴ", "ウた"},
     Rules(true, false, false, false),
     {"0 いヴ いヴ", "1 ウた ウた"},
     {}},
    {"SmallKaAndKeAreKaAndKe",
     {"いヵ", "かヶ", "けい"},
     Rules(false, true, false, false),
     {"0 いヵ いか", "1 かヶ かけ", "2 けい けい"},
     kLoopOfThree},
    {"FinalLongVowelIsSkipped",
     {"スーパー", "パン"},
     Rules(false, false, true, false),
     {"0 スーパー スパ", "1 パン パン"},
     {"0001"}},
    {"SuupaaEndsInHa",
     {"スーパー", "はな"},
     Rules(true, true, true, false),
     {"0 スーパー すは", "1 はな はな"},
     {"0001"}},
    {"FinalWaveDashesAreSkipped",
     {"あ～～", "あい"},
     Rules(false, false, true, false),
     {"0 あ～～ ああ", "1 あい あい"},
     {"0001"}},
    {"MarksAloneHaveNoTail", {"ーー", "ーあ"}, Rules(false, false, true, false), {"0 ーー ー", "1 ーあ ーあ"}, {}},
    {"MarksAreUnitsWithoutTheRule", {"ーー", "ーあ"}, Options{}, {"0 ーー ーー", "1 ーあ ーあ"}, {"0001"}},
    {"HeadKeepsItsMark", {"ーあ", "あー"}, Rules(false, false, true, false), {"0 ーあ ーあ", "1 あー ああ"}, {"0001"}},
    {"LeftOutWhenEndingInN",
     {"ラーメン", "んま", "まら"},
     Rules(false, true, true, true),
     {"0 ラーメン らん ×", "1 んま んま", "2 まら まら"},
     {"0102"}},
    {"EndingInNLinksWithoutSkipN",
     {"ラーメン", "んま", "まら"},
     Rules(false, true, true, false),
     {"0 ラーメン らん", "1 んま んま", "2 まら まら"},
     kLoopOfThree},
    {"KatakanaNIsNotNWithoutKatakana",
     {"パン", "ンご"},
     Rules(false, false, false, true),
     {"0 パン パン", "1 ンご ンご"},
     {"0001"}},
    {"KatakanaNIsNWithKatakana",
     {"パン", "ンご"},
     Rules(false, true, false, true),
     {"0 パン ぱん ×", "1 ンご んご"},
     {}},
    {"NBeforeFinalMarks", {"ふん～", "んぱ"}, Rules(false, false, true, true), {"0 ふん～ ふん ×", "1 んぱ んぱ"}, {}},
};

class LiteralRuleTest : public ::testing::TestWithParam<RuleCase> {};

// Both lists are converted to Shift-JIS first, since the table lines hold the items' own bytes.
// The keys are plain digits and need no conversion.
TEST_P(LiteralRuleTest, TableAndPairsFollowTheRules) {
  const RuleCase& c = GetParam();
  std::vector<std::string> items;
  for (std::string_view word : c.words) items.push_back(Sjis(word));
  std::vector<std::string> lines;
  for (std::string_view line : c.lines) lines.push_back(Sjis(line));
  const Trace trace = LiteralSearch(items, c.options);
  EXPECT_EQ(trace.tango_lines, lines);
  EXPECT_EQ(trace.keys, c.keys);
}

// The generator returns the case's own name, so a failure is reported by rule and not by index.
INSTANTIATE_TEST_SUITE_P(Cases, LiteralRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Byte-level marks: an odd byte before a final ー leaves less than a unit,
// so the word has no tail; without the rule its ends are cut by bytes.
TEST(LiteralSearchTest, OddByteBeforeAFinalMarkLeavesNoTail) {
  // Three bytes: dropping the two-byte mark leaves only "a", which is less than a unit.
  const std::vector<std::string> items = {"a\x81\x5B", Sjis("ーか")};
  const Trace skipped = LiteralSearch(items, Rules(false, false, true, false));
  // The head is cut from the whole word, so it takes "a" and the first byte of the mark. The empty
  // tail adds nothing to the line.
  EXPECT_EQ(skipped.tango_lines[0], "0 a\x81\x5B a\x81");
  EXPECT_TRUE(skipped.keys.empty());

  const Trace plain = LiteralSearch(items, Options{});
  EXPECT_EQ(plain.tango_lines[0], "0 a\x81\x5B a\x81\x81\x5B");
  // Without the rule the last two bytes are the mark itself, which matches the head of ーか.
  EXPECT_EQ(plain.keys, (Keys{"0001"}));
}

// Words that stop the run at a phase: the phase shows, then the output stage.
struct StopCase {
  const char* name;
  int stop_phase;
  Phases phases;
  // Includes the combination at which the stop was requested, because the counter rises before the
  // callback is asked.
  std::uint64_t examined;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

class LiteralStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(LiteralStopTest, HandsOverNothing) {
  Options options;
  const int stop_phase = GetParam().stop_phase;
  // Captures a copy of the phase. The first true answer ends the whole run, so the callback is not
  // asked again.
  options.stop = [stop_phase](int phase) { return phase >= stop_phase; };
  const Trace trace = LiteralSearch(WorkedExample(), options);
  EXPECT_EQ(trace.ending, Ending::kStopped);
  // Keys and length are set only when growth finishes, so pairs already found before a stop in
  // phase 4 are not handed over.
  EXPECT_EQ(trace.longest_length, 0);
  EXPECT_TRUE(trace.keys.empty());
  EXPECT_TRUE(trace.result_lines.empty());
  EXPECT_EQ(trace.phases, GetParam().phases);
  EXPECT_EQ(trace.examined_combinations, GetParam().examined);
  // The stop text is assigned last and replaces the no-pair text that the empty keys would
  // otherwise leave.
  EXPECT_EQ(trace.outcome_text, "検索を中止しました");
}

// A stop in phase 2 comes at the first of its combinations. A stop in phase 4 follows 4×4 word
// pairs and 4 chains against 4 pairs, plus the one being examined, giving 33.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralStopTest,
    ::testing::Values(
        StopCase{"InPhaseTwo", 2,
                 Phases{{1, "PHASE1  "}, {2, "PHASE2  4通り検索中"}, {25, "結果出力中"}, {26, "結果出力中"}}, 1},
        StopCase{"InPhaseFour", 4,
                 Phases{{1, "PHASE1  "},
                        {2, "PHASE2  4通り検索中"},
                        {3, "PHASE3  4通り検索中"},
                        {4, "PHASE4  2通り検索中"},
                        {25, "結果出力中"},
                        {26, "結果出力中"}},
                 16 + 16 + 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LiteralSearchTest, GivesUpPastTheCapWithoutOutput) {
  Options options;
  options.max_combinations = 20;
  const Trace trace = LiteralSearch(WorkedExample(), options);
  EXPECT_EQ(trace.ending, Ending::kGaveUp);
  // Phase 2 uses 16 of the 20. The fifth combination of phase 3 is the 21st, and it is counted
  // before the cap is compared.
  EXPECT_EQ(trace.examined_combinations, 21u);
  EXPECT_TRUE(trace.keys.empty());
  // Unlike a stopped run, one that gives up returns before the output stage, so positions 25 and
  // 26 and the outcome text are missing.
  EXPECT_EQ(trace.phases, (Phases{{1, "PHASE1  "}, {2, "PHASE2  4通り検索中"}, {3, "PHASE3  4通り検索中"}}));
  EXPECT_TRUE(trace.outcome_text.empty());
}

// 31 words in one line: あい, いう, ... Chains of 24 words exist and longer
// ones too, so growth stops after phase 24 with every 24-word window.
TEST(LiteralSearchTest, StopsAtTwentyFourWords) {
  // 32 different kana make 31 words. As no kana repeats, each word has at most one successor.
  const std::vector<std::string> units =
      Sjis({"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た",
            "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み"});
  std::vector<std::string> items;
  for (std::size_t i = 0; i + 1 < units.size(); ++i) items.push_back(units[i] + units[i + 1]);
  const Trace trace = LiteralSearch(items, Options{});
  EXPECT_EQ(trace.ending, Ending::kFullLength);
  EXPECT_EQ(trace.longest_length, 24);
  // 31 words hold 31 - 23 = 8 windows of 24. The assertion also guards the front() calls below
  // against an empty list.
  ASSERT_EQ(trace.keys.size(), items.size() - 23);
  EXPECT_EQ(trace.keys.front(), "000102030405060708091011121314151617181920212223");
  EXPECT_EQ(trace.phases.size(), 24u + 2u);
  // Index 23 is phase 24, whose label counts the chains of 23 words: 31 - 22 = 9. The label is
  // seven characters long, so padding adds one space.
  EXPECT_EQ(trace.phases[23], (std::pair<int, std::string>{24, "PHASE24 9通り検索中"}));
  const std::string& line = trace.result_lines.front();
  int arrows = 0;
  // Every word and arrow here consists of two-byte characters, so steps of two stay aligned and
  // cannot match across two characters.
  for (std::size_t i = 0; i + 1 < line.size(); i += 2) arrows += line.compare(i, 2, "\x81\xA8") == 0;
  EXPECT_EQ(arrows, 23);
}

// `from` words あい and `to` words いう give from×to pairs and nothing longer.
struct MemoCase {
  const char* name;
  int from;
  int to;
  bool shown;
};

std::ostream& operator<<(std::ostream& os, const MemoCase& c) { return os << c.name; }

class LiteralMemoTest : public ::testing::TestWithParam<MemoCase> {};

TEST_P(LiteralMemoTest, ShowsFewerThanOneThousandLines) {
  // Equal words at different positions are separate items, so each copy pairs on its own. No item
  // begins with う, which keeps every chain at two words.
  std::vector<std::string> items(GetParam().from, Sjis("あい"));
  items.insert(items.end(), GetParam().to, Sjis("いう"));
  const Trace trace = LiteralSearch(items, Options{});
  const std::size_t lines = static_cast<std::size_t>(GetParam().from * GetParam().to);
  EXPECT_EQ(trace.longest_length, 2);
  EXPECT_EQ(trace.result_lines.size(), lines);
  EXPECT_EQ(trace.show_in_memo, GetParam().shown);
  EXPECT_EQ(trace.outcome_text, "最長2連続の組合せが" + std::to_string(lines) + "パターン見つかりました （0:00:00）");
}

// 37×27 = 999 lies just under the limit and 40×25 = 1000 just on it, which is no longer shown.
INSTANTIATE_TEST_SUITE_P(Cases, LiteralMemoTest,
                         ::testing::Values(MemoCase{"NineHundredNinetyNine", 37, 27, true},
                                           MemoCase{"OneThousand", 40, 25, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The growth under the beginning's conditions and the pick by the rest
// give what every chain of the list, filtered by all the conditions, gives:
// the same longest length and as many chains, each meeting them.
TEST(LiteralSearchTest, ConditionsPickTheLongestChainsThatMeetThem) {
  // が is in the set because it equals か only when folding is on, so the two modes can link the
  // same list differently.
  const std::vector<std::string> kana = Sjis({"か", "さ", "た", "が"});
  // The fixed seed repeats the same rounds on every run, so a failing round can be reproduced.
  std::mt19937 random(20270104);
  auto below = [&](std::size_t bound) { return static_cast<int>(random() % bound); };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> items;
    // Draws 3 to 9 items. That keeps the exhaustive search affordable, uses two-digit slots and
    // stays clear of the 24-word limit, which PlainLongestUnder does not have.
    for (int n = 3 + below(7); n > 0; --n) {
      // About a quarter of the words get an ん in the middle, which must not affect linking because
      // only the ends are read.
      items.push_back(kana[below(kana.size())] + (below(4) == 0 ? Utf8ToShiftJis("ん") : "") +
                      kana[below(kana.size())]);
    }
    const int size = static_cast<int>(items.size());
    ChainConditions conditions;
    // Conditions are drawn independently and may contradict each other, such as the same item
    // being first and last. Both searches must then report length 0.
    if (below(3) == 0) conditions.first_item = below(size);
    if (below(4) == 0) conditions.first_kana = kana[below(kana.size())];
    if (below(3) == 0) conditions.last_item = below(size);
    if (below(4) == 0) conditions.last_kana = kana[below(kana.size())];
    if (below(3) == 0) conditions.excluded.push_back(below(size));
    if (below(3) == 0) conditions.required.push_back(below(size));
    Options options;
    options.fold = round % 2 == 1;
    options.conditions = conditions;
    // Must mirror the search options; otherwise the two sides would read the ends differently and
    // the comparison would mean nothing.
    const EndRules rules{.fold = options.fold};
    const Trace trace = LiteralSearch(items, options);
    const PlainLongest expected = PlainLongestUnder(items, rules, conditions);
    std::string described = "round " + std::to_string(round) + ":";
    for (const std::string& item : items) described += " " + ShiftJisToUtf8(item);
    if (conditions.first_item) described += " first " + std::to_string(*conditions.first_item);
    if (conditions.first_kana) described += " first kana " + ShiftJisToUtf8(*conditions.first_kana);
    if (conditions.last_item) described += " last " + std::to_string(*conditions.last_item);
    if (conditions.last_kana) described += " last kana " + ShiftJisToUtf8(*conditions.last_kana);
    for (const int item : conditions.excluded) described += " without " + std::to_string(item);
    for (const int item : conditions.required) described += " with " + std::to_string(item);
    // Attaches the list and its conditions to any failure in the rest of this round.
    SCOPED_TRACE(described);
    EXPECT_EQ(trace.longest_length, expected.length);
    EXPECT_EQ(trace.keys.size(), expected.count);
    // PlainMeets checks the conditions but not that neighbours link, so this complements the
    // length and count comparison.
    for (const std::string& key : trace.keys) {
      std::vector<int> chain;
      // Two digits per slot, so "0304" becomes positions 3 and 4. std::stoi reads base 10 by
      // default, so "08" is 8.
      for (std::size_t at = 0; at < key.size(); at += 2) chain.push_back(std::stoi(key.substr(at, 2)));
      EXPECT_TRUE(PlainMeets(items, rules, conditions, chain)) << key;
    }
    // Without conditions an empty result carries the general no-pair text, so that case is left
    // out here.
    if (expected.length == 0 && !conditions.empty()) {
      EXPECT_EQ(trace.outcome_text, "条件を満たすしりとりは見つかりませんでした");
    }
  }
}

}  // namespace
}  // namespace kototsuna::literal
