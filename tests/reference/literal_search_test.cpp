// The literal search against results worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kana/shift_jis.h"
#include "reference/literal_search.h"
#include "support/shift_jis_text.h"

namespace kototsuna::literal {
namespace {

using Phases = std::vector<std::pair<int, std::string>>;
using Keys = std::vector<std::string>;

std::vector<std::string> Sjis(std::initializer_list<std::string_view> words) {
  std::vector<std::string> out;
  for (std::string_view word : words) out.push_back(Utf8ToShiftJis(word));
  return out;
}

using testing::Sjis;

Options KeepLists() {
  Options options;
  options.keep_lists = true;
  return options;
}

// りす, すずめ, めだか, かめ: the longest chain is all four words.
const std::vector<std::string>& WorkedExample() {
  static const std::vector<std::string> items = Sjis({"りす", "すずめ", "めだか", "かめ"});
  return items;
}

TEST(LiteralSearchTest, WorkedExampleGrowsLengthByLength) {
  Options options = KeepLists();
  options.elapsed_text = "0:00:07";
  const Trace trace = LiteralSearch(WorkedExample(), options);

  EXPECT_EQ(trace.lists[2], (Keys{"0001", "0102", "0203", "0302"}));
  EXPECT_EQ(trace.lists[3], (Keys{"000102", "010203"}));
  EXPECT_EQ(trace.lists[4], (Keys{"00010203"}));
  EXPECT_TRUE(trace.lists[5].empty());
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
  EXPECT_EQ(plain.tango_lines[7], Sjis("7 さかな さな"));

  Options fold;
  fold.fold = true;
  const Trace folded = LiteralSearch(Sjis({"ざんしょ", "よる"}), fold);
  EXPECT_EQ(folded.tango_lines, (Keys{Sjis("0 ざんしょ さよ"), Sjis("1 よる よる")}));
}

TEST(LiteralSearchTest, FoldingJoinsWordsButResultsShowThemAsEntered) {
  Options fold;
  fold.fold = true;
  const Trace folded = LiteralSearch(Sjis({"ざんしょ", "よる"}), fold);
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
  EXPECT_EQ(trace.phases,
            (Phases{{1, "PHASE1  "}, {2, "PHASE2  3通り検索中"}, {25, "結果出力中"}, {26, "結果出力中"}}));
  EXPECT_EQ(trace.outcome_text, "しりとりになる組み合わせが見つかりませんでした");
}

// Empty and one-byte items match each other's ends but must form no pair;
// a one-unit word is a full member with Head and Tail both that unit.
TEST(LiteralSearchTest, ShortItemsKeepTheirLineButNeverPair) {
  const Trace alone = LiteralSearch({"", "", "a", "a"}, Options{});
  EXPECT_EQ(alone.ending, Ending::kNoPair);
  EXPECT_EQ(alone.tango_lines, (Keys{"0  ", "1  ", "2 a aa", "3 a aa"}));

  const Trace mixed = LiteralSearch({"", Sjis("か"), "a", Sjis("かい"), Sjis("いか")}, KeepLists());
  EXPECT_EQ(mixed.tango_lines[1], Sjis("1 か かか"));
  EXPECT_EQ(mixed.lists[2], (Keys{"0103", "0304", "0401", "0403"}));
  EXPECT_EQ(mixed.keys, (Keys{"010304", "030401", "040103"}));
}

TEST(LiteralSearchTest, ListsOverOneHundredUseFourDigitSlots) {
  std::vector<std::string> items(101, Sjis("あん"));  // ends in ん: nothing follows
  items[0] = Sjis("しか");
  items[100] = Sjis("かし");
  const Trace trace = LiteralSearch(items, Options{});
  EXPECT_EQ(trace.phases[1], (std::pair<int, std::string>{2, "PHASE2  101通り検索中"}));
  EXPECT_EQ(trace.tango_lines[100], Sjis("100 かし かし"));
  EXPECT_EQ(trace.keys, (Keys{"00000100", "01000000"}));
  EXPECT_EQ(trace.result_lines, (Keys{Sjis("しか→かし"), Sjis("かし→しか")}));
}

// Words that stop the run at a phase: the phase shows, then the output stage.
struct StopCase {
  const char* name;
  int stop_phase;
  Phases phases;
  std::uint64_t examined;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

class LiteralStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(LiteralStopTest, HandsOverNothing) {
  Options options;
  const int stop_phase = GetParam().stop_phase;
  options.stop = [stop_phase](int phase) { return phase >= stop_phase; };
  const Trace trace = LiteralSearch(WorkedExample(), options);
  EXPECT_EQ(trace.ending, Ending::kStopped);
  EXPECT_EQ(trace.longest_length, 0);
  EXPECT_TRUE(trace.keys.empty());
  EXPECT_TRUE(trace.result_lines.empty());
  EXPECT_EQ(trace.phases, GetParam().phases);
  EXPECT_EQ(trace.examined_combinations, GetParam().examined);
  EXPECT_EQ(trace.outcome_text, "検索を中止しました");
}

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
  EXPECT_EQ(trace.examined_combinations, 21u);
  EXPECT_TRUE(trace.keys.empty());
  EXPECT_EQ(trace.phases, (Phases{{1, "PHASE1  "}, {2, "PHASE2  4通り検索中"}, {3, "PHASE3  4通り検索中"}}));
  EXPECT_TRUE(trace.outcome_text.empty());
}

// 31 words in one line: あい, いう, ... Chains of 24 words exist and longer
// ones too, so growth stops after phase 24 with every 24-word window.
TEST(LiteralSearchTest, StopsAtTwentyFourWords) {
  const std::vector<std::string> units =
      Sjis({"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た",
            "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み"});
  std::vector<std::string> items;
  for (std::size_t i = 0; i + 1 < units.size(); ++i) items.push_back(units[i] + units[i + 1]);
  const Trace trace = LiteralSearch(items, Options{});
  EXPECT_EQ(trace.ending, Ending::kFullLength);
  EXPECT_EQ(trace.longest_length, 24);
  ASSERT_EQ(trace.keys.size(), items.size() - 23);
  EXPECT_EQ(trace.keys.front(), "000102030405060708091011121314151617181920212223");
  EXPECT_EQ(trace.phases.size(), 24u + 2u);
  EXPECT_EQ(trace.phases[23], (std::pair<int, std::string>{24, "PHASE24 9通り検索中"}));
  const std::string& line = trace.result_lines.front();
  int arrows = 0;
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
  std::vector<std::string> items(GetParam().from, Sjis("あい"));
  items.insert(items.end(), GetParam().to, Sjis("いう"));
  const Trace trace = LiteralSearch(items, Options{});
  const std::size_t lines = static_cast<std::size_t>(GetParam().from * GetParam().to);
  EXPECT_EQ(trace.longest_length, 2);
  EXPECT_EQ(trace.result_lines.size(), lines);
  EXPECT_EQ(trace.show_in_memo, GetParam().shown);
  EXPECT_EQ(trace.outcome_text, "最長2連続の組合せが" + std::to_string(lines) + "パターン見つかりました （0:00:00）");
}

INSTANTIATE_TEST_SUITE_P(Cases, LiteralMemoTest,
                         ::testing::Values(MemoCase{"NineHundredNinetyNine", 37, 27, true},
                                           MemoCase{"OneThousand", 40, 25, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::literal
