// Chain growth and the output stage, run end to end through the engine.
#include "engine/search_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "engine/chain_growth.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"
#include "support/all_lines.h"
#include "support/recording_view.h"
#include "texts/failure_texts.h"
#include "texts/forecast_texts.h"
#include "texts/search_texts.h"

namespace kototsuna {
namespace {

using testing::AllLines;
using testing::CountingPoll;
using testing::RecordingView;
using testing::Sjis;
using testing::SjisList;

using Phases = std::vector<std::pair<int, std::string>>;

const std::string kOutput(kOutputStageText);
const std::string kArrow = "\x81\xA8";

// Hiragana units that are not folded, so folding never joins them.
const std::vector<std::string> kUnits = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ",
                                         "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                                         "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ",
                                         "ま", "み", "む", "め", "も", "ら", "り", "る", "れ", "ろ"};

// A word (UTF-8) from `head` to `tail` made distinct by `tag`.
std::string Linked(const std::string& head, const std::string& tail, std::size_t tag) {
  return head + kUnits[tag / kUnits.size() % kUnits.size()] + kUnits[tag % kUnits.size()] + tail;
}

struct Outcome {
  RecordingView view;
  SearchRunResult result;
  std::vector<std::string> lines;  // the result lines, rendered
};

Outcome Search(const std::vector<std::string>& items, bool fold = false, StopPoll* poll = nullptr) {
  Outcome run;
  NeverStop never;
  run.result = RunEngineSearch(items, EndRules{.fold = fold}, {}, run.view, poll != nullptr ? *poll : never);
  run.lines = AllLines(run.result.result_lines);
  return run;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::vector<std::string> kWorkedExample = {"りす", "すずめ", "めだか", "かめ"};

TEST(SearchRunTest, WorkedExampleGoesThroughEveryStep) {
  RecordingView view({}, std::chrono::seconds(7));
  NeverStop poll;
  const SearchRunResult result = RunEngineSearch(SjisList(kWorkedExample), EndRules{}, {}, view, poll);

  EXPECT_EQ(view.phases, (Phases{{1, "PHASE1  "},
                                 {2, "PHASE2  4通り検索中"},
                                 {3, "PHASE3  4通り検索中"},
                                 {4, "PHASE4  2通り検索中"},
                                 {5, "PHASE5  1通り検索中"},
                                 {25, kOutput},
                                 {26, kOutput}}));
  EXPECT_EQ(view.output_began_after_phase, 6u);
  EXPECT_EQ(view.tango_lines, SjisList({"0 りす りす", "1 すずめ すめ", "2 めだか めか", "3 かめ かめ"}));
  EXPECT_EQ(view.keys, std::vector<std::string>{"00010203"});
  EXPECT_EQ(result.ending, GrowthEnding::kExhausted);
  EXPECT_EQ(result.longest_length, 4);
  const std::vector<std::string> lines = {Sjis("りす→すずめ→めだか→かめ")};
  EXPECT_EQ(AllLines(result.result_lines), lines);
  EXPECT_EQ(view.memo_lines, lines);
  EXPECT_TRUE(result.fewer_than_memo_limit);
  EXPECT_EQ(view.outcome, "最長4連続の組合せが1パターン見つかりました （0:00:07）");
  EXPECT_EQ(OutcomeText(result.outcome), *view.outcome);
  EXPECT_TRUE(view.has_results);
  // Pairs 01 12 23 32, chains 012 123, then 0123; nothing more.
  EXPECT_EQ(result.stored_chains, 4u + 2u + 1u);
}

TEST(SearchRunTest, PollComesOnceForEachPairTriedAgainstAChain) {
  // Heads and tails: 0 す-す, 1 す-な, 2 too short, 3 な-す; no two words
  // share both, so every class holds one word.
  // Phase 2 tries the words that may follow each word: 0→{1}, 1→{3},
  // 3→{0,1} (0 never follows itself, so is not tried): four tries, four
  // pairs: 01 13 30 31.
  // Phase 3 tries each pair's successors: 01→3, 13→0 1, 30→1, 31→3: five
  // tries, three chains: 013 130 301. Phase 4: 013→0 1, 130→1, 301→3: four
  // tries, none new.
  CountingPoll poll;
  const Outcome run = Search({Sjis("すいす"), Sjis("すな"), "a", Sjis("なす")}, false, &poll);
  EXPECT_EQ(poll.checks(), 4u + 5u + 4u);
  EXPECT_EQ(run.view.phases, (Phases{{1, "PHASE1  "},
                                     {2, "PHASE2  4通り検索中"},
                                     {3, "PHASE3  4通り検索中"},
                                     {4, "PHASE4  3通り検索中"},
                                     {25, kOutput},
                                     {26, kOutput}}));
  EXPECT_EQ(run.view.keys, (std::vector<std::string>{"000103", "010300", "030001"}));
  EXPECT_EQ(run.result.longest_length, 3);
}

TEST(SearchRunTest, InterchangeableWordsAreTriedOnceAndCountedEach) {
  // 0 and 2 run か-め, 1 め-か: classes A = {0, 2} and B = {1}.
  // Phase 2 tries A→B and B→A; they stand for 2 × 1 + 1 × 2 = 4 word pairs.
  // Phase 3 tries AB→A (A has a word left) and BA→B (B is used up): one
  // class chain A B A, standing for 0 1 2 and 2 1 0. Phase 4 tries ABA→B.
  CountingPoll poll;
  const Outcome run = Search(SjisList({"かめ", "めだか", "かもめ"}), false, &poll);
  EXPECT_EQ(poll.checks(), 2u + 2u + 1u);
  EXPECT_EQ(run.view.phases, (Phases{{1, "PHASE1  "},
                                     {2, "PHASE2  3通り検索中"},
                                     {3, "PHASE3  4通り検索中"},
                                     {4, "PHASE4  2通り検索中"},
                                     {25, kOutput},
                                     {26, kOutput}}));
  EXPECT_EQ(run.view.keys, (std::vector<std::string>{"000102", "020100"}));
  EXPECT_EQ(run.result.stored_chains, 2u + 1u);
}

TEST(SearchRunTest, CountsBeyondSixtyFourBitsAreShownInFull) {
  // 21 words from あ to あ can follow each other in any order: 21!/(21-j)!
  // chains of j of them. Apart from them, a path of 23 words from き on
  // (each word's tail the next one's head) gives 23 - j + 1 chains of j
  // words and the one longest chain. Phase 22 counts 21! + 3 chains of 21
  // words, more than 2^64.
  std::vector<std::string> items;
  for (std::size_t i = 0; i < 21; ++i) items.push_back(Sjis(Linked("あ", "あ", i)));
  for (std::size_t i = 0; i < 23; ++i) items.push_back(Sjis(kUnits[5 + i] + "ー" + kUnits[6 + i]));
  const Outcome run = Search(items);
  ASSERT_EQ(run.result.longest_length, 23);
  EXPECT_EQ(run.view.keys.size(), 1u);
  ASSERT_EQ(run.view.phases.size(), 26u);  // PHASE1 to PHASE24, two output steps
  // The expected counts, worked out in decimal: f(j) = 21!/(21-j)!.
  std::vector<WideCount> by_length(24);
  WideCount falling = 1;
  for (std::size_t j = 1; j <= 23; ++j) {
    if (j <= 21) falling *= 21 - (j - 1);
    by_length[j] = j <= 21 ? falling : WideCount(0);
    by_length[j] += 23 - j + 1;
  }
  EXPECT_EQ(by_length[21].ToString(), "51090942171709440003");
  for (int phase = 3; phase <= 24; ++phase) {
    EXPECT_EQ(run.view.phases[static_cast<std::size_t>(phase - 1)].second,
              PhaseText(phase, by_length[static_cast<std::size_t>(phase - 1)]))
        << phase;
  }
}

TEST(SearchRunTest, TwoWordsThatFollowEachOtherGiveBothOrders) {
  const Outcome run = Search(SjisList({"すいか", "かいす"}));
  EXPECT_EQ(run.result.ending, GrowthEnding::kExhausted);
  EXPECT_EQ(run.result.longest_length, 2);
  EXPECT_EQ(run.view.keys, (std::vector<std::string>{"0001", "0100"}));
  ASSERT_EQ(run.result.result_lines.size(), 2u);
  EXPECT_EQ(Count(run.lines[0], kArrow), 1u);
  EXPECT_EQ(run.lines[1], Sjis("かいす→すいか"));
}

TEST(SearchRunTest, WordNeverFollowsItself) {
  const Outcome alone = Search(SjisList({"すいす", "かいか"}));
  EXPECT_EQ(alone.result.ending, GrowthEnding::kNoPair);

  const Outcome paired = Search(SjisList({"すいす", "すな"}));
  EXPECT_EQ(paired.view.keys, std::vector<std::string>{"0001"});
}

TEST(SearchRunTest, EqualItemsAreDifferentWords) {
  const Outcome run = Search(SjisList({"りす", "すす", "すす"}));
  EXPECT_EQ(run.result.longest_length, 3);
  EXPECT_EQ(run.view.keys, (std::vector<std::string>{"000102", "000201"}));
  EXPECT_EQ(run.lines[0], Sjis("りす→すす→すす"));
}

TEST(SearchRunTest, NoPairEndsAfterPhaseTwoWithTheNotFoundText) {
  const Outcome run = Search(SjisList({"りす", "かめ", "いぬ"}));
  EXPECT_EQ(run.result.ending, GrowthEnding::kNoPair);
  EXPECT_EQ(run.result.longest_length, 0);
  EXPECT_EQ(run.view.phases, (Phases{{1, "PHASE1  "}, {2, "PHASE2  3通り検索中"}, {25, kOutput}, {26, kOutput}}));
  EXPECT_FALSE(run.view.keys_shown);
  EXPECT_TRUE(run.result.result_lines.empty());
  EXPECT_EQ(run.view.memo_lines, std::vector<std::string>{});
  EXPECT_EQ(run.view.outcome, kNotFoundText);
  EXPECT_FALSE(run.view.has_results);
}

TEST(SearchRunTest, FoldingJoinsEndsButShowsWordsAsEntered) {
  const std::vector<std::string> items = SjisList({"ざんしょ", "よる"});
  EXPECT_EQ(Search(items, false).result.ending, GrowthEnding::kNoPair);
  const Outcome folded = Search(items, true);
  EXPECT_EQ(folded.lines, std::vector<std::string>{Sjis("ざんしょ→よる")});
}

TEST(SearchRunTest, ItemsTooShortToPairStayNumbered) {
  const Outcome run = Search({"", Sjis("りす"), "x", Sjis("すし")});
  EXPECT_EQ(run.view.tango_lines[0], "0  ");
  EXPECT_EQ(run.view.tango_lines[2], "2 x xx");
  EXPECT_EQ(run.view.keys, std::vector<std::string>{"0103"});
}

TEST(SearchRunTest, HundredAndOneWordsUseFourDigitSlots) {
  std::vector<std::string> items;
  items.push_back(Sjis("すずめ"));
  for (std::size_t i = 1; i < 100; ++i) items.push_back(Sjis(Linked("あ", "い", i)));
  items.push_back(Sjis("りす"));
  const Outcome run = Search(items);
  EXPECT_EQ(run.view.phases[1].second, "PHASE2  101通り検索中");
  EXPECT_EQ(run.view.keys, std::vector<std::string>{"01000000"});
  EXPECT_EQ(run.lines, std::vector<std::string>{Sjis("りす→すずめ")});
}

// A ring of 30 words, each following the one before, after `padding` words
// that link to nothing: chains longer than 24 words exist.
class FullLengthTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FullLengthTest, StopsAfterPhaseTwentyFour) {
  const std::size_t padding = GetParam();
  std::vector<std::string> items;
  for (std::size_t i = 0; i < padding; ++i) items.push_back(Sjis(Linked("ゐ", "ゑ", i)));
  constexpr std::size_t kRing = 30;
  for (std::size_t i = 0; i < kRing; ++i) items.push_back(Sjis(kUnits[i] + kUnits[(i + 1) % kRing]));
  const Outcome run = Search(items);

  EXPECT_EQ(run.result.ending, GrowthEnding::kFullLength);
  EXPECT_EQ(run.result.longest_length, 24);
  ASSERT_EQ(run.view.keys.size(), kRing);
  const int width = SlotWidth(items.size());
  std::string first;
  for (int j = 0; j < 24; ++j) first += SlotText(static_cast<int>(padding) + j, width);
  EXPECT_EQ(run.view.keys.front(), first);
  EXPECT_EQ(run.view.phases.size(), 1u + 23u + 2u);
  EXPECT_EQ(run.view.phases[23], (std::pair<int, std::string>{24, "PHASE24 30通り検索中"}));
  EXPECT_EQ(Count(run.lines.back(), kArrow), 23u);
}

INSTANTIATE_TEST_SUITE_P(Padding, FullLengthTest, ::testing::Values(0u, 270u),
                         [](const auto& info) { return "padding_" + std::to_string(info.param); });

struct StopCase {
  const char* name;
  std::uint64_t stop_at;  // check number that asks for the stop
  int last_phase;         // the phase it falls in
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopTest, StopHandsNothingOver) {
  // The worked example tries 4 pairs in phase 2, 4 in phase 3, 2 in phase 4.
  CountingPoll poll(GetParam().stop_at);
  const Outcome run = Search(SjisList(kWorkedExample), false, &poll);
  EXPECT_EQ(poll.checks(), GetParam().stop_at);
  EXPECT_EQ(run.result.ending, GrowthEnding::kStopped);
  EXPECT_EQ(run.result.longest_length, 0);
  EXPECT_FALSE(run.view.keys_shown);
  EXPECT_TRUE(run.result.result_lines.empty());
  EXPECT_EQ(run.view.outcome, kStoppedText);
  EXPECT_FALSE(run.view.has_results);
  ASSERT_EQ(run.view.phases.size(), static_cast<std::size_t>(GetParam().last_phase) + 2);
  EXPECT_EQ(run.view.phases[static_cast<std::size_t>(GetParam().last_phase) - 1].first, GetParam().last_phase);
  EXPECT_EQ(run.view.phases.back(), (std::pair<int, std::string>{26, kOutput}));
}

INSTANTIATE_TEST_SUITE_P(Points, StopTest,
                         ::testing::Values(StopCase{"first_try", 1, 2}, StopCase{"in_phase_two", 3, 2},
                                           StopCase{"first_of_phase_four", 9, 4}, StopCase{"last_try", 11, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two groups whose every word links to every word of the other group, and
// no further: `first` times `second` chains of two words.
std::vector<std::string> Crossing(std::size_t first, std::size_t second) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < first; ++i) items.push_back(Sjis(Linked("か", "さ", i)));
  for (std::size_t i = 0; i < second; ++i) items.push_back(Sjis(Linked("さ", "た", i)));
  return items;
}

TEST(SearchRunTest, NineHundredNinetyNineLinesAreShownAtOnce) {
  const Outcome run = Search(Crossing(37, 27));
  ASSERT_EQ(run.result.result_lines.size(), 999u);
  EXPECT_TRUE(run.result.fewer_than_memo_limit);
  EXPECT_EQ(run.view.memo_lines, run.lines);
  EXPECT_EQ(run.view.outcome, "最長2連続の組合せが999パターン見つかりました （0:00:00）");
}

TEST(SearchRunTest, ThousandLinesWaitForTheUser) {
  const Outcome run = Search(Crossing(40, 25));
  ASSERT_EQ(run.result.result_lines.size(), 1000u);
  EXPECT_FALSE(run.result.fewer_than_memo_limit);
  EXPECT_FALSE(run.view.memo_lines.has_value());
  EXPECT_EQ(run.view.outcome, "最長2連続の組合せが1000パターン見つかりました （0:00:00）");
  EXPECT_TRUE(run.view.has_results);
}

// Words over few units link densely: their chains need far more than a
// small budget.
std::vector<std::string> Dense(std::size_t count) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < count; ++i) items.push_back(Sjis(Linked(kUnits[i % 3], kUnits[i / 3 % 3], i)));
  return items;
}

TEST(MemoryBudgetTest, GrowthBeyondTheBudgetFails) {
  RecordingView view;
  NeverStop poll;
  GrowthOptions options;
  options.memory_budget_bytes = 256 * 1024;
  EXPECT_THROW(RunEngineSearch(Dense(60), EndRules{}, {}, view, poll, options), MemoryBudgetExceeded);
  EXPECT_GT(view.phases.size(), 3u);  // it got past the first phases
  EXPECT_FALSE(view.outcome.has_value());

  options.memory_budget_bytes = 16;
  const WordTable table(Dense(60), EndRules{});
  EXPECT_THROW(GrowChains(table, view, poll, options), MemoryBudgetExceeded);
}

// The failure carries the budget the user set, not growth's share of it,
// and the front ends word it from that.
TEST(MemoryBudgetTest, TheFailureCarriesTheWholeBudget) {
  RecordingView view;
  NeverStop poll;
  GrowthOptions options;
  options.memory_budget_bytes = 256 * 1024;
  try {
    RunEngineSearch(Dense(60), EndRules{}, {}, view, poll, options);
    ADD_FAILURE() << "no failure";
  } catch (const MemoryBudgetExceeded& error) {
    EXPECT_EQ(error.budget_bytes(), 256u * 1024);
    EXPECT_EQ(BudgetExceededText(error.budget_bytes()),
              "検索に必要なメモリが上限の256 KBを超えたため、検索を続けられませんでした");
  }
}

TEST(MemoryBudgetTest, RunWithinTheBudgetReportsItsPeak) {
  RecordingView view;
  NeverStop poll;
  GrowthOptions options;
  options.memory_budget_bytes = 64 * 1024;
  const WordTable table(SjisList(kWorkedExample), EndRules{});
  const GrowthResult result = GrowChains(table, view, poll, options);
  EXPECT_EQ(result.longest_length, 4);
  EXPECT_GT(result.peak_storage_bytes, 0u);
  EXPECT_LE(result.peak_storage_bytes, *options.memory_budget_bytes);
}

TEST(MemoryBudgetTest, TheBudgetCoversTheTableAndTheResultsLeftBehind) {
  // Six layers of 4 words, each word followed by every word of the next
  // layer: 4^6 = 4096 longest chains of 6 words.
  std::vector<std::string> items;
  for (std::size_t layer = 0; layer < 6; ++layer) {
    for (std::size_t m = 0; m < 4; ++m) items.push_back(Sjis(kUnits[layer] + kUnits[20 + m] + kUnits[layer + 1]));
  }
  RecordingView view;
  NeverStop poll;
  const SearchRunResult result = RunEngineSearch(items, EndRules{}, {}, view, poll);
  ASSERT_EQ(result.result_lines.size(), 4096u);
  const std::size_t held = result.result_lines.HeldBytes();
  // A few bytes per chain, not a string per line.
  EXPECT_LT(held, 4096u * 8);

  // A budget that the chains alone fit but not with the table fails.
  GrowthOptions options;
  options.memory_budget_bytes = WordTable(items, EndRules{}).HeldBytes();
  EXPECT_THROW(RunEngineSearch(items, EndRules{}, {}, view, poll, options), MemoryBudgetExceeded);
  options.memory_budget_bytes = held * 4;
  EXPECT_EQ(RunEngineSearch(items, EndRules{}, {}, view, poll, options).result_lines.size(), 4096u);
}

// What plain depth-first enumeration, straight from the table's heads and
// tails, says a search must hand over, and how many combinations growth
// tries: it extends chains of classes of words with equal head and tail,
// merged where their futures are alike, trying each class that may follow
// the last one (a class follows itself only when it has two words or more).
struct Enumeration {
  std::vector<std::string> keys;  // of the longest chains, at most 24 words
  std::uint64_t combinations = 0;
};

Enumeration Enumerate(const WordTable& table) {
  const std::size_t n = table.size();
  Enumeration result;
  std::vector<std::vector<std::size_t>> next(n);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      if (!table.TakesPart(a) || !table.TakesPart(b) || table[a].tail != table[b].head) continue;
      if (a != b) next[a].push_back(b);
    }
  }
  std::size_t deepest = 0;
  std::vector<std::size_t> path;
  std::vector<bool> used(n);
  std::function<void(std::size_t)> visit = [&](std::size_t word) {
    path.push_back(word);
    used[word] = true;
    if (path.size() > deepest) {
      deepest = path.size();
      result.keys.clear();
    }
    if (path.size() == deepest) {
      std::string key;
      for (std::size_t w : path) key += SlotText(static_cast<int>(w), table.slot_width());
      result.keys.push_back(key);
    }
    if (path.size() < static_cast<std::size_t>(kMaxChainLength)) {
      for (std::size_t b : next[word]) {
        if (!used[b]) visit(b);
      }
    }
    used[word] = false;
    path.pop_back();
  };
  for (std::size_t a = 0; a < n; ++a) {
    if (table.TakesPart(a)) visit(a);
  }
  if (deepest < 2) result.keys.clear();

  // The classes, their sizes and successors.
  std::map<std::pair<std::string, std::string>, std::size_t> class_of;
  std::vector<std::size_t> size;
  std::vector<std::pair<std::string, std::string>> ends;
  for (std::size_t w = 0; w < n; ++w) {
    if (!table.TakesPart(w)) continue;
    const auto [it, added] = class_of.try_emplace({std::string(table[w].head), std::string(table[w].tail)}, size.size());
    if (added) {
      size.push_back(0);
      ends.push_back(it->first);
    }
    ++size[it->second];
  }
  std::vector<std::vector<std::size_t>> follows(size.size());
  for (std::size_t a = 0; a < size.size(); ++a) {
    for (std::size_t b = 0; b < size.size(); ++b) {
      if (ends[a].second == ends[b].first && (a != b || size[a] > 1)) follows[a].push_back(b);
    }
  }
  // Phase k extends the chains of k-1 classes; the last phase is the first
  // that finds nothing, or phase 24. Chains that end in the same class and
  // have used each class of its group (the classes it can reach and be
  // reached from) equally often are extended once, as one state; when a
  // group is too large for that, every class chain is extended.
  const std::size_t last_phase = std::min<std::size_t>(deepest + 1, kMaxChainLength);
  const std::size_t m = size.size();
  std::vector<std::vector<bool>> reach(m, std::vector<bool>(m));
  for (std::size_t a = 0; a < m; ++a) {
    for (std::size_t b : follows[a]) reach[a][b] = true;
  }
  for (std::size_t k = 0; k < m; ++k) {
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t b = 0; b < m; ++b) {
        if (reach[a][k] && reach[k][b]) reach[a][b] = true;
      }
    }
  }
  // Whether d's uses carry on after c: d can come back, within c's group.
  auto inside = [&](std::size_t c, std::size_t d) { return reach[d][d] && reach[c][d] && reach[d][c]; };
  std::size_t largest_group = 0;  // in uses a chain can make of it
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t bits = 0;
    for (std::size_t d = 0; d < m; ++d) {
      if (inside(c, d)) bits += std::min<std::size_t>(size[d], kMaxChainLength);
    }
    largest_group = std::max(largest_group, bits);
  }
  // The border between the two ways lies at 256 bits, where a class's uses
  // never straddle two 64-bit words and so may leave some unused: the
  // fixtures keep clear of it.
  EXPECT_TRUE(largest_group <= 160 || largest_group > 256) << largest_group;
  if (largest_group > 256) {
    std::vector<std::size_t> uses(m);
    std::function<void(std::size_t, std::size_t)> count = [&](std::size_t c, std::size_t length) {
      if (length + 1 > last_phase) return;
      result.combinations += follows[c].size();
      ++uses[c];
      for (std::size_t d : follows[c]) {
        if (uses[d] < size[d]) count(d, length + 1);
      }
      --uses[c];
    };
    for (std::size_t c = 0; c < m; ++c) count(c, 1);
    return result;
  }
  using State = std::pair<std::size_t, std::vector<std::size_t>>;  // last class, uses per class
  std::set<State> states;
  for (std::size_t c = 0; c < m; ++c) {
    std::vector<std::size_t> uses(m);
    if (reach[c][c]) uses[c] = 1;
    states.insert({c, uses});
  }
  for (std::size_t length = 1; length + 1 <= last_phase; ++length) {
    std::set<State> longer;
    for (const auto& [c, uses] : states) {
      result.combinations += follows[c].size();
      for (std::size_t d : follows[c]) {
        const std::size_t used = inside(c, d) ? uses[d] : 0;
        if (used >= size[d]) continue;
        std::vector<std::size_t> next_uses(m);
        if (inside(c, d)) next_uses = uses;
        if (reach[d][d]) next_uses[d] = used + 1;
        longer.insert({d, next_uses});
      }
    }
    states = std::move(longer);
  }
  return result;
}

// Seeded lists read back every way the chain set offers, and checked
// against plain enumeration, the poll checked at every combination. Ends
// are drawn from `units` two-byte units; the first `ring` words form a ring
// (word i leads to word i+1, the last to the first), one large group of
// words that can all reach each other. "dense_60" has phases of tens of
// thousands of chains.
struct ReadCase {
  const char* name;
  std::size_t words;
  std::size_t units;
  std::size_t ring;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ChainSetReadTest : public ::testing::TestWithParam<ReadCase> {};

std::vector<std::string> ReadList(const ReadCase& c) {
  std::mt19937 random(static_cast<unsigned>(c.words));
  std::uniform_int_distribution<std::size_t> unit(0, c.units - 1);
  auto unit_text = [](std::size_t code) {
    return std::string{static_cast<char>(0x88 + code / 150), static_cast<char>(0x40 + code % 150)};
  };
  std::vector<std::string> items;
  for (std::size_t i = 0; i < c.ring; ++i) items.push_back(unit_text(i) + "r" + unit_text((i + 1) % c.ring));
  for (std::size_t i = c.ring; i < c.words; ++i) {
    // Items that link to nothing leave parents without children.
    items.push_back(i % 7 == 0 ? "x" : unit_text(unit(random)) + std::to_string(i) + unit_text(unit(random)));
  }
  return items;
}

// Both ways of counting: growth over states, whose poll is counted for
// every pair tried, and depth-first enumeration (lists of up to 256 words),
// whose chains are held in a form of their own.
TEST_P(ChainSetReadTest, KeysWordsAndWalkAgree) {
  const std::vector<std::string> items = ReadList(GetParam());
  const WordTable table(items, EndRules{});
  const Enumeration expected = Enumerate(table);
  ASSERT_GT(expected.combinations, 1000u);
  for (const auto way : {GrowthOptions::DepthFirst::kNever, GrowthOptions::DepthFirst::kAlways}) {
    SCOPED_TRACE(way == GrowthOptions::DepthFirst::kNever ? "over states" : "depth first");
    RecordingView view;
    CountingPoll poll;
    GrowthOptions options;
    options.memory_budget_bytes = std::size_t{256} << 20;
    options.threads = 1;  // the poll is counted for every pair tried
    options.depth_first = way;
    const GrowthResult result = GrowChains(table, view, poll, options);
    const ChainSet& chains = result.chains;
    ASSERT_GT(chains.size(), 20u);
    const int length = chains.length();
    ASSERT_EQ(length, result.longest_length);

    const std::vector<std::string> keys = chains.Keys();
    EXPECT_EQ(keys, expected.keys);
    if (way == GrowthOptions::DepthFirst::kNever) {
      // Growth asks once per combination it examines; the output walk
      // once per 1024 chains it keeps.
      EXPECT_GE(poll.checks(), expected.combinations);
      EXPECT_LE(poll.checks(), expected.combinations + chains.size() / 1024 + 1);
    }
    std::size_t i = 0;
    chains.ForEachChain([&](const int* walked) {
      std::vector<int> words(static_cast<std::size_t>(length));
      chains.WordsOf(i, words.data());
      ASSERT_TRUE(std::equal(words.begin(), words.end(), walked)) << "chain " << i;
      ASSERT_EQ(chains.Key(i), keys[i]);
      ++i;
    });
    EXPECT_EQ(i, chains.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, ChainSetReadTest,
                         ::testing::Values(ReadCase{"sparse_60", 60, 25, 0}, ReadCase{"dense_60", 60, 27, 0},
                                           ReadCase{"sparse_150", 150, 86, 0}, ReadCase{"sparse_400", 400, 280, 0},
                                           ReadCase{"ring_of_100", 120, 100, 100},
                                           ReadCase{"ring_of_140", 150, 140, 140},
                                           ReadCase{"ring_of_280", 300, 280, 280}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every chain is found by its index as the walk over all of them meets it.
void ExpectEachChainByIndex(const ChainSet& chains) {
  std::size_t matched = 0;
  std::vector<int> words(static_cast<std::size_t>(chains.length()));
  chains.ForEachChainWhile([&](const int* walked) {
    chains.WordsOf(matched, words.data());
    if (!std::equal(words.begin(), words.end(), walked)) return false;
    ++matched;
    return true;
  });
  EXPECT_EQ(matched, chains.size());
}

// Large phases split over two threads must end exactly as on one: the
// same chains in the same order, the same labels, the same stored chains.
// The poll is asked for every pair tried, as on one thread, and a few
// times more while the first thread waits for the second.
TEST(ThreadsTest, TwoThreadsGrowWhatOneGrows) {
  struct Case {
    ReadCase list;
    std::size_t copies;  // of the list's first items, appended: interchangeable words
  };
  // With 12 copies, 63,312 longest chains: the walk to them runs on two
  // threads as well.
  for (const Case& c : {Case{ReadCase{"dense_60", 60, 27, 0}, 0}, Case{ReadCase{"dense_90", 90, 40, 0}, 0},
                        Case{ReadCase{"dense_60", 60, 27, 0}, 6}, Case{ReadCase{"dense_60", 60, 27, 0}, 12}}) {
    SCOPED_TRACE(std::string(c.list.name) + " copies " + std::to_string(c.copies));
    std::vector<std::string> items = ReadList(c.list);
    for (std::size_t i = 0; i < c.copies; ++i) items.push_back(items[i]);
    const WordTable table(items, EndRules{});
    RecordingView one_view;
    RecordingView two_view;
    CountingPoll one_poll;
    CountingPoll two_poll;
    GrowthOptions one;
    one.threads = 1;
    one.depth_first = GrowthOptions::DepthFirst::kNever;  // the split is over states
    GrowthOptions two = one;
    two.threads = 2;
    two.split_states = 256;  // these lists' phases are too small to be split otherwise
    const GrowthResult on_one = GrowChains(table, one_view, one_poll, one);
    const GrowthResult on_two = GrowChains(table, two_view, two_poll, two);
    EXPECT_EQ(on_two.ending, on_one.ending);
    EXPECT_EQ(on_two.longest_length, on_one.longest_length);
    EXPECT_EQ(on_two.stored_chains, on_one.stored_chains);
    EXPECT_EQ(two_view.phases, one_view.phases);
    EXPECT_EQ(on_two.chains.Keys(), on_one.chains.Keys());
    ExpectEachChainByIndex(on_two.chains);
    EXPECT_EQ(on_one.phases_on_two_threads, 0);
    EXPECT_GT(on_two.phases_on_two_threads, 0);
  }
}

// A stop asked for once growth is done, during the walk to the longest
// chains, ends the run as a stop in growth does: nothing is handed over.
// The poll asks for a stop at every check from the first one after
// growth's, whichever thread of the walk meets it. The output stage is on
// show from before the walk, and the walk moves the gauge as it goes.
TEST(ThreadsTest, StopDuringTheOutputWalkHandsNothingOver) {
  class StopFrom final : public StopPoll {
   public:
    explicit StopFrom(std::uint64_t first) : StopPoll(1), first_(first) {}

   protected:
    bool Check() override { return ++checks_ >= first_; }

   private:
    std::uint64_t first_;
    std::uint64_t checks_ = 0;
  };
  const WordTable table(ReadList(ReadCase{"dense_100", 100, 40, 0}), EndRules{});
  const Enumeration expected = Enumerate(table);
  for (const unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    GrowthOptions options;
    options.threads = threads;
    options.depth_first = GrowthOptions::DepthFirst::kNever;
    // Growth stays on one thread and asks once per combination; only the
    // walk is shared.
    options.split_states = std::size_t{1} << 40;
    RecordingView whole_view;
    NeverStop never;
    const GrowthResult whole = GrowChains(table, whole_view, never, options);
    ASSERT_GE(whole.chains.size(), 16384u);  // enough for the walk to take two threads
    ASSERT_FALSE(whole_view.phases.empty());
    EXPECT_EQ(whole_view.phases.back(), (std::pair<int, std::string>{25, kOutput}));
    EXPECT_TRUE(whole.output_began);
    // Rising shares of the longest chains; on one thread the last comes
    // within one poll's worth of chains of the end.
    ASSERT_GE(whole_view.output_shares.size(), 2u);
    EXPECT_TRUE(std::is_sorted(whole_view.output_shares.begin(), whole_view.output_shares.end()));
    EXPECT_GT(whole_view.output_shares.front(), 0.0);
    EXPECT_LE(whole_view.output_shares.back(), 1.0);
    if (threads == 1) {
      EXPECT_GE(whole_view.output_shares.back(), 0.9);
    }
    RecordingView view;
    StopFrom poll(expected.combinations + 1);
    const GrowthResult stopped = GrowChains(table, view, poll, options);
    EXPECT_EQ(stopped.ending, GrowthEnding::kStopped);
    EXPECT_EQ(stopped.longest_length, 0);
    EXPECT_TRUE(stopped.chains.empty());
    EXPECT_EQ(view.phases, whole_view.phases);  // growth itself ran to its end
  }
}

TEST(ThreadsTest, StopEndsBothThreads) {
  const WordTable table(ReadList(ReadCase{"dense_60", 60, 27, 0}), EndRules{});
  const std::uint64_t combinations = Enumerate(table).combinations;
  GrowthOptions two;
  two.threads = 2;
  two.split_states = 256;
  two.depth_first = GrowthOptions::DepthFirst::kNever;
  for (const std::uint64_t stop_at : {combinations / 3, combinations / 2}) {
    RecordingView view;
    CountingPoll poll(stop_at);
    const GrowthResult result = GrowChains(table, view, poll, two);
    EXPECT_EQ(result.ending, GrowthEnding::kStopped) << stop_at;
    EXPECT_TRUE(result.chains.empty());
    EXPECT_EQ(poll.checks(), stop_at);
  }
}

TEST(LargePhaseTest, StopHandsNothingOver) {
  const WordTable table(ReadList(ReadCase{"dense_60", 60, 27, 0}), EndRules{});
  const std::uint64_t combinations = Enumerate(table).combinations;
  ASSERT_GT(combinations, 100000u);
  for (const std::uint64_t stop_at : {combinations / 2, combinations - 1}) {
    RecordingView view;
    CountingPoll poll(stop_at);
    GrowthOptions options;
    options.threads = 1;
    options.depth_first = GrowthOptions::DepthFirst::kNever;
    const GrowthResult result = GrowChains(table, view, poll, options);
    EXPECT_EQ(result.ending, GrowthEnding::kStopped) << stop_at;
    EXPECT_EQ(result.longest_length, 0);
    EXPECT_TRUE(result.chains.empty());
    EXPECT_EQ(poll.checks(), stop_at);
  }
}

// Depth-first enumeration ends a run as growth over states does: the same
// labels, counts and chains; a stop ends it with nothing handed over; past
// its limit, growth over states takes over from where it left.
GrowthResult GrowWith(const WordTable& table, GrowthOptions::DepthFirst way, RecordingView& view, StopPoll& poll,
                      std::uint64_t depth_first_chains = 0, unsigned threads = 1) {
  GrowthOptions options;
  options.threads = threads;
  options.depth_first = way;
  options.depth_first_chains = depth_first_chains;
  return GrowChains(table, view, poll, options);
}

TEST(DepthFirstTest, EndsAsGrowthOverStates) {
  for (const ReadCase& c : {ReadCase{"dense_60", 60, 27, 0}, ReadCase{"ring_of_100", 120, 100, 100},
                            ReadCase{"sparse_150", 150, 86, 0}}) {
    SCOPED_TRACE(c.name);
    const WordTable table(ReadList(c), EndRules{});
    RecordingView states_view;
    RecordingView enumerated_view;
    RecordingView two_view;
    RecordingView limited_view;
    CountingPoll states_poll;
    CountingPoll enumerated_poll;
    CountingPoll two_poll;
    CountingPoll limited_poll;
    const GrowthResult states = GrowWith(table, GrowthOptions::DepthFirst::kNever, states_view, states_poll);
    const GrowthResult enumerated =
        GrowWith(table, GrowthOptions::DepthFirst::kAlways, enumerated_view, enumerated_poll);
    const GrowthResult on_two = GrowWith(table, GrowthOptions::DepthFirst::kAlways, two_view, two_poll, 0, 2);
    const GrowthResult limited =
        GrowWith(table, GrowthOptions::DepthFirst::kAlways, limited_view, limited_poll, 1000);
    for (const GrowthResult* other : {&enumerated, &on_two, &limited}) {
      EXPECT_EQ(other->ending, states.ending);
      EXPECT_EQ(other->longest_length, states.longest_length);
      EXPECT_EQ(other->word_chains, states.word_chains);
      EXPECT_EQ(other->chains.Keys(), states.chains.Keys());
    }
    EXPECT_EQ(enumerated_view.phases, states_view.phases);
    EXPECT_EQ(two_view.phases, states_view.phases);
    EXPECT_EQ(limited_view.phases, states_view.phases);
    // Past the limit, growth over states went on: it stored what it would have.
    EXPECT_EQ(limited.stored_chains, states.stored_chains);
    EXPECT_LT(enumerated.stored_chains, states.stored_chains);
    EXPECT_LT(enumerated_poll.checks(), states_poll.checks());
    EXPECT_GT(enumerated_poll.checks(), 0u);
  }
}

// Two threads keep the chains of the pairs they take, in stretches that
// interleave; the result puts them back in list order. With 12 copies of
// the list's first items, 63,312 longest chains: many stretches, each
// read by index from the middle.
TEST(DepthFirstTest, TwoThreadsKeepWhatOneKeeps) {
  std::vector<std::string> items = ReadList(ReadCase{"dense_60", 60, 27, 0});
  for (std::size_t i = 0; i < 12; ++i) items.push_back(items[i]);
  const WordTable table(items, EndRules{});
  RecordingView one_view;
  RecordingView two_view;
  CountingPoll one_poll;
  CountingPoll two_poll;
  const GrowthResult on_one = GrowWith(table, GrowthOptions::DepthFirst::kAlways, one_view, one_poll);
  const GrowthResult on_two = GrowWith(table, GrowthOptions::DepthFirst::kAlways, two_view, two_poll, 0, 2);
  ASSERT_EQ(on_one.chains.size(), 63312u);
  EXPECT_EQ(two_view.phases, one_view.phases);
  EXPECT_EQ(on_two.chains.Keys(), on_one.chains.Keys());
  ExpectEachChainByIndex(on_one.chains);
  ExpectEachChainByIndex(on_two.chains);
}

TEST(DepthFirstTest, StopHandsNothingOver) {
  const WordTable table(ReadList(ReadCase{"dense_60", 60, 27, 0}), EndRules{});
  RecordingView whole_view;
  CountingPoll whole_poll;
  GrowWith(table, GrowthOptions::DepthFirst::kAlways, whole_view, whole_poll);
  ASSERT_GT(whole_poll.checks(), 1000u);
  for (const std::uint64_t stop_at : {std::uint64_t{1}, whole_poll.checks() / 2, whole_poll.checks()}) {
    RecordingView view;
    CountingPoll poll(stop_at);
    const GrowthResult result = GrowWith(table, GrowthOptions::DepthFirst::kAlways, view, poll);
    EXPECT_EQ(result.ending, GrowthEnding::kStopped) << stop_at;
    EXPECT_EQ(result.longest_length, 0);
    EXPECT_TRUE(result.chains.empty());
    EXPECT_EQ(poll.checks(), stop_at);
  }
  // On two threads only the caller's asks the poll, and how much of the
  // enumeration it takes depends on the other thread; a stop asked at its
  // first check after PHASE2 (one check per link between classes) ends
  // both, whoever took which chains, and hands nothing over.
  const std::uint64_t before = WordClasses(table).LinkCount();
  RecordingView view;
  CountingPoll poll(before + 1);
  const GrowthResult result = GrowWith(table, GrowthOptions::DepthFirst::kAlways, view, poll, 0, 2);
  EXPECT_EQ(result.ending, GrowthEnding::kStopped);
  EXPECT_EQ(result.longest_length, 0);
  EXPECT_TRUE(result.chains.empty());
}

TEST(ChainLinesTest, LinesAndKeysAreMadeFromTheChainsInKeyOrder) {
  // 0 すいか 1 かいす 2 すし 3 しか 4 かし: three chains use every word.
  const Outcome run = Search(SjisList({"すいか", "かいす", "すし", "しか", "かし"}));
  const ChainLines& lines = run.result.result_lines;
  ASSERT_EQ(lines.chain_length(), 5);
  const std::vector<std::string> expected = {Sjis("すいか→かいす→すし→しか→かし"), Sjis("すいか→かし→しか→かいす→すし"),
                                             Sjis("すし→しか→かいす→すいか→かし")};
  EXPECT_EQ(run.lines, expected);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines.Line(i), expected[i]) << i;
  EXPECT_EQ(lines.Key(0), "0001020304");
  EXPECT_EQ(lines.Key(2), "0203010004");
  std::vector<std::string> keys;
  lines.ForEachKey([&keys](std::string_view key) {
    keys.emplace_back(key);
    return true;
  });
  EXPECT_EQ(keys, run.view.keys);
  // Five words of at most three units and four arrows.
  EXPECT_EQ(lines.widest_line_bytes(), 5 * 6 + 4 * 2u);

  // A reader that stops is told so, and gets no more lines.
  std::size_t taken = 0;
  EXPECT_FALSE(lines.ForEachLine([&taken](std::string_view) { return ++taken < 2; }));
  EXPECT_EQ(taken, 2u);

  const ChainLines none;
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.ForEachLine([](std::string_view) { return false; }));
  EXPECT_EQ(none.widest_line_bytes(), 0u);
}

TEST(ChainLinesTest, OneLineGivenWholeIsTheOnlyLineAndHasNoKey) {
  const std::string chain = Sjis("りす→すずめ→めだか→かめ");
  const ChainLines lines = ChainLines::OneLine(chain);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines.is_one_line());
  EXPECT_EQ(lines.Line(0), chain);
  EXPECT_EQ(lines.Key(0), "");
  EXPECT_EQ(lines.widest_line_bytes(), chain.size());
  std::vector<std::string> handed;
  EXPECT_TRUE(lines.ForEachLine([&handed](std::string_view line) {
    handed.emplace_back(line);
    return true;
  }));
  EXPECT_EQ(handed, std::vector<std::string>{chain});
  EXPECT_FALSE(lines.ForEachLine([](std::string_view) { return false; }));
  int keys = 0;
  EXPECT_TRUE(lines.ForEachKey([&keys](std::string_view) { return ++keys > 0; }));
  EXPECT_EQ(keys, 0);
  // Copies share the line.
  const ChainLines copy = lines;
  EXPECT_EQ(copy.Line(0), chain);
  EXPECT_FALSE(ChainLines().is_one_line());
}

}  // namespace
}  // namespace kototsuna

namespace kototsuna {
namespace {

// A forecast of growth that a first word shapes, when growth was too large
// to count ahead, is that of the search without it, and says so; one of
// growth that only left-out words change is the search's own.
TEST(ConditionedForecastTest, AFirstWordIsForecastWithoutIt) {
  const std::vector<std::string> items = SjisList({"りす", "すずめ", "めだか", "かめ", "めす"});
  ChainConditions first;
  first.first_item = 1;
  first.excluded = {4};
  const WordTable table(items, EndRules{}, first);
  ForecastOptions options;
  options.state_count_limit = 0;
  const SearchForecast forecast = ForecastSearchUnder(items, EndRules{}, table, first, options);
  EXPECT_TRUE(forecast.without_beginning);
  EXPECT_EQ(forecast.reach, 4);  // りす→すずめ→めだか→かめ, which the first word rules out
  EXPECT_EQ(ForecastText(forecast).rfind("予測（最初の語の条件を外した場合）: 最長4連続", 0), 0u) << ForecastText(forecast);

  ChainConditions left_out;
  left_out.excluded = {0};
  const WordTable fewer(items, EndRules{}, left_out);
  const SearchForecast own = ForecastSearchUnder(items, EndRules{}, fewer, left_out, options);
  EXPECT_FALSE(own.without_beginning);
  EXPECT_EQ(own.reach, 4);  // すずめ→めだか→かめ→めす and めす→すずめ→めだか→かめ
  EXPECT_EQ(ForecastText(own).rfind("予測: 最長4連続", 0), 0u) << ForecastText(own);
}

}  // namespace
}  // namespace kototsuna
