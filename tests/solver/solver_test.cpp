// The unbounded solver against a brute-force search, the exhaustive engine
// and hand-worked counts; every chain it returns is checked word by word.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/memory_budget.h"
#include "engine/resident_memory.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "kana/shift_jis.h"
#include "reference/literal_chains.h"
#include "reference/literal_ends.h"
#include "solver/chain_count.h"
#include "solver/chain_line.h"
#include "solver/class_graph.h"
#include "solver/longest_chain.h"
#include "solver/trail_program.h"
#include "support/unit_lists.h"
#include "texts/solver_texts.h"
#include "valid_chain.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

std::vector<std::string> SjisList(const std::vector<std::string>& utf8_items) {
  std::vector<std::string> items;
  for (const std::string& item : utf8_items) items.push_back(Utf8ToShiftJis(item));
  return items;
}

struct Longest {
  int length = 0;
  std::uint64_t count = 0;
};

// Every chain of distinct items by depth-first search; the longest length
// (0 when no two items link) and how many chains have it.
Longest BruteForce(const std::vector<std::string>& items, const EndRules& rules) {
  const literal::PlainLongest longest = literal::PlainLongestUnder(items, rules);
  return {longest.length, longest.count};
}

using testing::ExpectValidChain;

std::string Describe(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += ShiftJisToUtf8(item) + " ";
  return text;
}

// Random lists over a few kana. `alphabet` holds the kana a word may start
// or end with; words are one kana (a loop), two, or three with a middle one,
// and some are copies of earlier words, so classes hold several items.
// With `marks_percent`, that share of the words gets final ー or ～, or
// is marks alone.
struct ListShape {
  const char* name;
  std::vector<std::string> alphabet;
  int min_size;
  int max_size;
  int copy_percent;
  bool fold;
  int marks_percent = 0;
};

std::vector<std::string> RandomList(const ListShape& shape, std::mt19937& random) {
  std::uniform_int_distribution<int> size_of(shape.min_size, shape.max_size);
  std::uniform_int_distribution<std::size_t> kana(0, shape.alphabet.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> form(0, 5);
  const int size = size_of(random);
  std::vector<std::string> utf8;
  while (static_cast<int>(utf8.size()) < size) {
    if (!utf8.empty() && percent(random) < shape.copy_percent) {
      utf8.push_back(utf8[std::uniform_int_distribution<std::size_t>(0, utf8.size() - 1)(random)]);
      continue;
    }
    const std::string head = shape.alphabet[kana(random)];
    const std::string tail = shape.alphabet[kana(random)];
    const int shape_of_word = form(random);
    if (shape_of_word == 5) {
      utf8.push_back(percent(random) < 50 ? "" : "x");  // never links
      continue;
    }
    std::string word = shape_of_word == 0 ? head : shape_of_word == 1 ? head + "ん" + tail : head + tail;
    // Shapes without marks draw nothing for them, so their lists stay as they were.
    if (shape.marks_percent > 0 && percent(random) < shape.marks_percent) {
      static const char* const kMarks[] = {"ー", "～", "ーー", "ー～"};
      const char* marks = kMarks[percent(random) % 4];
      word = percent(random) < 20 ? std::string(marks) : word + marks;
    }
    utf8.push_back(word);
  }
  return SjisList(utf8);
}

const std::vector<ListShape> kShapes = {
    {"few kana", {"か", "さ", "た"}, 3, 9, 10, false},
    {"many copies", {"か", "さ"}, 4, 9, 45, false},
    {"sparse", {"か", "さ", "た", "な", "は", "ま"}, 5, 10, 5, false},
    {"folded ends", {"か", "が", "は", "ぱ", "つ", "っ"}, 4, 9, 15, true},
    {"folded, unfolded list", {"か", "が", "は", "ぱ", "つ", "っ"}, 4, 9, 15, false},
    {"twelve, sparse", {"か", "さ", "た", "な", "は", "ま", "や", "ら"}, 10, 12, 5, false},
};

TEST(SolverTest, MatchesBruteForceOnGeneratedLists) {
  for (const ListShape& shape : kShapes) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 120; ++round) {
      const std::vector<std::string> items = RandomList(shape, random);
      const Longest expected = BruteForce(items, EndRules{.fold = shape.fold});
      SolverOptions options;
      options.rules.fold = shape.fold;
      options.count = true;
      const SolverResult result = SolveLongestChain(items, options);
      SCOPED_TRACE(std::string(shape.name) + ": " + Describe(items));
      ASSERT_EQ(result.outcome, SolverOutcome::kProven);
      EXPECT_EQ(result.length, expected.length);
      EXPECT_EQ(result.upper_bound, expected.length);
      EXPECT_EQ(result.count_state, CountState::kExact);
      EXPECT_EQ(result.count, std::to_string(expected.count));
      ExpectValidChain(items, EndRules{.fold = shape.fold}, result);
    }
  }
}

// Lists where the rules matter: katakana and hiragana that read alike
// under the katakana rule, small and voiced kana that fold, ヴ ヵ ヶ, ん and
// ン as ends, final marks and marks alone. Each list is checked under all
// sixteen sets of rules.
const std::vector<std::string> kMixedKana = {"か", "カ", "ガ", "ヵ", "け", "ヶ", "う", "ウ",
                                             "ヴ", "ん", "ン", "つ", "ッ", "あ", "ァ"};

EndRules RulesNumbered(int bits) {
  return EndRules{
      .fold = (bits & 1) != 0, .katakana = (bits & 2) != 0, .long_vowel = (bits & 4) != 0, .skip_n = (bits & 8) != 0};
}

std::string RulesText(const EndRules& rules) {
  return std::string("rules") + (rules.fold ? " fold" : "") + (rules.katakana ? " katakana" : "") +
         (rules.long_vowel ? " long_vowel" : "") + (rules.skip_n ? " skip_n" : "");
}

TEST(SolverTest, MatchesBruteForceUnderEveryRuleSet) {
  const std::vector<ListShape> shapes = {
      {"mixed kana", kMixedKana, 4, 9, 10, false, 25},
      {"few mixed kana", {"か", "カ", "ガ", "ン", "ん", "ウ", "ヴ"}, 5, 9, 20, false, 30},
  };
  for (const ListShape& shape : shapes) {
    std::mt19937 random(20261218);
    for (int round = 0; round < 30; ++round) {
      const std::vector<std::string> items = RandomList(shape, random);
      for (int bits = 0; bits < 16; ++bits) {
        const EndRules rules = RulesNumbered(bits);
        SCOPED_TRACE(std::string(shape.name) + ", " + RulesText(rules) + ": " + Describe(items));
        const Longest expected = BruteForce(items, rules);
        SolverOptions options;
        options.rules = rules;
        options.count = true;
        const SolverResult result = SolveLongestChain(items, options);
        ASSERT_EQ(result.outcome, SolverOutcome::kProven);
        EXPECT_EQ(result.length, expected.length);
        EXPECT_EQ(result.upper_bound, expected.length);
        EXPECT_EQ(result.count_state, CountState::kExact);
        EXPECT_EQ(result.count, std::to_string(expected.count));
        ExpectValidChain(items, rules, result);
      }
    }
  }
}

// Conditions drawn at random over a list: each end fixed to a word or to a
// kana (plain, voiced or katakana, so that the rules matter), words left
// out and words required, any of them possibly at odds with another.
ChainConditions RandomConditions(const std::vector<std::string>& items, const std::vector<std::string>& kana,
                                 std::mt19937& random) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> item(0, static_cast<int>(items.size()) - 1);
  std::uniform_int_distribution<std::size_t> unit(0, kana.size() - 1);
  ChainConditions conditions;
  const int first = percent(random);
  if (first < 25) conditions.first_item = item(random);
  if (first >= 25 && first < 45) conditions.first_kana = Utf8ToShiftJis(kana[unit(random)]);
  const int last = percent(random);
  if (last < 25) conditions.last_item = item(random);
  if (last >= 25 && last < 45) conditions.last_kana = Utf8ToShiftJis(kana[unit(random)]);
  if (percent(random) < 30) {
    for (int k = 1 + percent(random) % 2; k > 0; --k) conditions.excluded.push_back(item(random));
  }
  if (percent(random) < 30) {
    for (int k = 1 + percent(random) % 2; k > 0; --k) conditions.required.push_back(item(random));
  }
  return conditions;
}

std::string DescribeConditions(const std::vector<std::string>& items, const ChainConditions& conditions) {
  auto word = [&](int item) { return std::to_string(item) + ":" + ShiftJisToUtf8(items[item]); };
  std::string text;
  if (conditions.first_item) text += " first " + word(*conditions.first_item);
  if (conditions.first_kana) text += " first kana " + ShiftJisToUtf8(*conditions.first_kana);
  if (conditions.last_item) text += " last " + word(*conditions.last_item);
  if (conditions.last_kana) text += " last kana " + ShiftJisToUtf8(*conditions.last_kana);
  for (const int item : conditions.excluded) text += " without " + word(item);
  for (const int item : conditions.required) text += " with " + word(item);
  return text;
}

// Under random conditions, the longest chain that meets them and how many
// there are, against every chain of the list filtered by the conditions'
// plain reading; every chain returned meets them.
TEST(SolverTest, MatchesBruteForceUnderConditions) {
  struct Shape {
    ListShape list;
    std::vector<std::string> condition_kana;
  };
  const std::vector<Shape> shapes = {
      {{"few kana", {"か", "さ", "た"}, 4, 9, 15, false}, {"か", "さ", "た", "な"}},
      {{"sparse", {"か", "さ", "た", "な", "は"}, 6, 11, 10, false}, {"か", "さ", "た", "な", "は"}},
      {{"mixed kana", kMixedKana, 5, 9, 10, false, 25}, {"か", "カ", "ガ", "け", "ウ", "ん", "つ"}},
  };
  for (const Shape& shape : shapes) {
    std::mt19937 random(20270104);
    for (int round = 0; round < 400; ++round) {
      const std::vector<std::string> items = RandomList(shape.list, random);
      const EndRules rules = RulesNumbered(round % 16);
      const ChainConditions conditions = RandomConditions(items, shape.condition_kana, random);
      SCOPED_TRACE(std::string(shape.list.name) + ", " + RulesText(rules) + ": " + Describe(items) + "|" +
                   DescribeConditions(items, conditions));
      const literal::PlainLongest expected = literal::PlainLongestUnder(items, rules, conditions);
      SolverOptions options;
      options.rules = rules;
      options.conditions = conditions;
      options.count = true;
      const SolverResult result = SolveLongestChain(items, options);
      ASSERT_EQ(result.outcome, SolverOutcome::kProven);
      EXPECT_TRUE(result.conditioned || conditions.empty());
      EXPECT_EQ(result.length, expected.length);
      EXPECT_EQ(result.upper_bound, expected.length);
      EXPECT_EQ(result.count_state, CountState::kExact);
      EXPECT_EQ(result.count, std::to_string(expected.count));
      ExpectValidChain(items, rules, result);
      if (result.length > 0) {
        EXPECT_TRUE(literal::PlainMeets(items, rules, conditions, result.chain));
      }
    }
  }
}

// A narrow use of the engine's result: its longest length and how many
// longest chains it lists.
struct EngineLongest {
  int length = 0;
  std::size_t count = 0;
};

EngineLongest RunEngine(const std::vector<std::string>& items, const EndRules& rules) {
  SearchObserver silent;
  NeverStop never;
  const SearchRunResult run = RunEngineSearch(items, rules, SearchObserver::Clock::now(), silent, never);
  return {run.longest_length, run.result_lines.size()};
}

TEST(SolverTest, MatchesTheEngineBelowItsLengthLimit) {
  const std::vector<ListShape> shapes = {
      {"engine sparse", {"か", "さ", "た", "な", "は", "ま", "や", "ら"}, 14, 22, 10, false},
      {"engine copies", {"か", "さ", "た", "な", "は"}, 10, 14, 30, false},
      {"engine folded", {"か", "が", "は", "ぱ", "つ", "っ", "し", "じ"}, 10, 16, 10, true},
  };
  int compared = 0;
  for (const ListShape& shape : shapes) {
    std::mt19937 random(1217);
    for (int round = 0; round < 25; ++round) {
      const std::vector<std::string> items = RandomList(shape, random);
      const EngineLongest engine = RunEngine(items, EndRules{.fold = shape.fold});
      if (engine.length >= 24) continue;
      SolverOptions options;
      options.rules.fold = shape.fold;
      options.count = true;
      const SolverResult result = SolveLongestChain(items, options);
      SCOPED_TRACE(std::string(shape.name) + ": " + Describe(items));
      ASSERT_EQ(result.outcome, SolverOutcome::kProven);
      EXPECT_EQ(result.length, engine.length);
      ASSERT_EQ(result.count_state, CountState::kExact);
      EXPECT_EQ(result.count, std::to_string(engine.count));
      ExpectValidChain(items, EndRules{.fold = shape.fold}, result);
      ++compared;
    }
  }
  EXPECT_GT(compared, 40);  // the shapes are meant to stay below 24 words
}

TEST(SolverTest, MatchesTheEngineUnderEveryRuleSet) {
  const ListShape shape{"engine mixed kana", kMixedKana, 12, 18, 10, false, 25};
  std::mt19937 random(1218);
  int compared = 0;
  for (int round = 0; round < 12; ++round) {
    const std::vector<std::string> items = RandomList(shape, random);
    for (int bits = 0; bits < 16; ++bits) {
      const EndRules rules = RulesNumbered(bits);
      const EngineLongest engine = RunEngine(items, rules);
      if (engine.length >= 24) continue;
      SolverOptions options;
      options.rules = rules;
      options.count = true;
      const SolverResult result = SolveLongestChain(items, options);
      SCOPED_TRACE(std::string(shape.name) + ", " + RulesText(rules) + ": " + Describe(items));
      ASSERT_EQ(result.outcome, SolverOutcome::kProven);
      EXPECT_EQ(result.length, engine.length);
      ASSERT_EQ(result.count_state, CountState::kExact);
      EXPECT_EQ(result.count, std::to_string(engine.count));
      ExpectValidChain(items, rules, result);
      ++compared;
    }
  }
  EXPECT_GT(compared, 150);  // the shape is meant to stay below 24 words
}

// A seeded sample of `size` of the SKK dictionary's readings, made by
// scripts/make-word-list; nothing when the script fails.
std::optional<std::vector<std::string>> DictionarySample(int size, int seed) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kototsuna-solver-sample-" + std::to_string(getpid()) + ".txt");
  const std::string command = std::string(KOTOTSUNA_MAKE_WORD_LIST) + " --sample " + std::to_string(size) +
                              " --seed " + std::to_string(seed) + " -o " + path.string() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::optional<std::vector<std::string>> items = ReadWordListFile(path.string());
  std::filesystem::remove(path);
  return items;
}

// Real words: seeded samples of the SKK dictionary's readings, whose
// longest chains stay below the engine's 24.
TEST(SolverTest, MatchesTheEngineOnDictionarySamples) {
  if (!std::filesystem::exists("/usr/share/skk/SKK-JISYO.L")) GTEST_SKIP() << "no SKK dictionary installed";
  struct Sample {
    int size;
    int seed;
  };
  for (const Sample sample : {Sample{120, 2}, Sample{120, 3}, Sample{160, 2}}) {
    SCOPED_TRACE(std::to_string(sample.size) + " words, seed " + std::to_string(sample.seed));
    const std::optional<std::vector<std::string>> items = DictionarySample(sample.size, sample.seed);
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), static_cast<std::size_t>(sample.size));
    const EngineLongest engine = RunEngine(*items, EndRules{});
    ASSERT_LT(engine.length, 24);
    SolverOptions options;
    options.count = true;
    const SolverResult result = SolveLongestChain(*items, options);
    EXPECT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.length, engine.length);
    EXPECT_EQ(result.count, std::to_string(engine.count));
    ExpectValidChain(*items, EndRules{}, result);
  }
}

// On dictionary samples whose count is known, counting held to one multiset
// leaves the estimate to samples of a budget of 16, too narrow to meet
// every multiset: the exact count lies within the factor it states, and a
// seed always gives the same estimate.
TEST(SolverTest, DictionarySampleCountsLieWithinTheEstimatesFactor) {
  if (!std::filesystem::exists("/usr/share/skk/SKK-JISYO.L")) GTEST_SKIP() << "no SKK dictionary installed";
  for (const auto& [size, seed] : {std::pair{160, 1}, std::pair{200, 1}, std::pair{200, 3}}) {
    SCOPED_TRACE(std::to_string(size) + " words, seed " + std::to_string(seed));
    const std::optional<std::vector<std::string>> items = DictionarySample(size, seed);
    ASSERT_TRUE(items.has_value());
    SolverOptions options;
    options.count = true;
    const SolverResult exact = SolveLongestChain(*items, options);
    ASSERT_EQ(exact.count_state, CountState::kExact);
    options.max_multisets = 1;
    options.estimate_budget = 16;
    const SolverResult estimated = SolveLongestChain(*items, options);
    ASSERT_EQ(estimated.count_state, CountState::kLowerBound);
    ASSERT_FALSE(estimated.estimate.empty());
    EXPECT_LE(mpz_class(estimated.count), mpz_class(exact.count));
    const mpf_class estimate(mpz_class(estimated.estimate), 128);
    const mpf_class truth(mpz_class(exact.count), 128);
    EXPECT_LE(estimate, truth * estimated.estimate_factor) << estimated.estimate;
    EXPECT_GE(estimate * estimated.estimate_factor, truth) << estimated.estimate;
    EXPECT_EQ(SolveLongestChain(*items, options).estimate, estimated.estimate);
  }
}

// Every reading of the dictionary: the chain is proven, and checked here
// word by word (forty thousand words and more).
TEST(SolverTest, ChainsThroughTheWholeDictionaryAreReal) {
  if (!std::filesystem::exists("/usr/share/skk/SKK-JISYO.L")) GTEST_SKIP() << "no SKK dictionary installed";
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kototsuna-solver-all-" + std::to_string(getpid()) + ".txt");
  const std::string command = std::string(KOTOTSUNA_MAKE_WORD_LIST) + " --all -o " + path.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::optional<std::vector<std::string>> items = ReadWordListFile(path.string());
  std::filesystem::remove(path);
  ASSERT_TRUE(items.has_value());
  for (const bool fold : {false, true}) {
    SolverOptions options;
    options.rules.fold = fold;
    const SolverResult result = SolveLongestChain(*items, options);
    EXPECT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.upper_bound, result.length);
    EXPECT_GT(result.length, 10000);
    ExpectValidChain(*items, EndRules{.fold = fold}, result);
  }
}

// Hand-worked counts, including the closed case where each rotation of a
// circuit is its own chain, and copies of a word standing in for each other.
struct CountCase {
  const char* name;
  std::vector<std::string> words;
  bool fold;
  int length;
  const char* count;
};

const std::vector<CountCase> kCountCases = {
    {"no two link", {"りす", "かめ", "x", ""}, false, 0, "0"},
    // Two separate loops: balance alone would take both.
    {"loops on two kana", {"か", "さ"}, false, 0, "0"},
    {"one pair", {"りす", "すずめ"}, false, 2, "1"},
    {"a circuit: every start", {"かさ", "さた", "たか"}, false, 3, "3"},
    {"two loops, either order", {"か", "か"}, false, 2, "2"},
    {"loop then leave", {"か", "かさ"}, false, 2, "1"},
    // Two copies of か→さ and one さ→か: か さ か or さ か さ patterns; the
    // open trail かさ→さか→かさ uses both copies in 2 orders.
    {"copies in an open trail", {"かさ", "かさ", "さか"}, false, 3, "2"},
    // Folded: か→か, か→は, は→か; every rotation of the circuit is a chain.
    {"fold joins ends", {"かが", "かば", "はか"}, true, 3, "3"},
    // Unfolded: か→が, か→ば, は→か; only はか may lead, into either.
    {"without fold they do not", {"かが", "かば", "はか"}, false, 2, "2"},
    // Four copies of one loop: 4! orders.
    {"one loop class", {"さ", "さ", "さ", "さ"}, false, 4, "24"},
};

TEST(SolverTest, CountsHandWorkedLists) {
  for (const CountCase& test : kCountCases) {
    SCOPED_TRACE(test.name);
    const std::vector<std::string> items = SjisList(test.words);
    SolverOptions options;
    options.rules.fold = test.fold;
    options.count = true;
    const SolverResult result = SolveLongestChain(items, options);
    EXPECT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.length, test.length);
    EXPECT_EQ(result.count, test.count);
    EXPECT_EQ(result.count_state, CountState::kExact);
    ExpectValidChain(items, EndRules{.fold = test.fold}, result);
    EXPECT_EQ(BruteForce(items, EndRules{.fold = test.fold}).count, std::stoull(test.count));
  }
}

// Big numbers keep every digit: forty copies of a loop are 40! chains.
TEST(SolverTest, CountsBeyondSixtyFourBits) {
  const std::vector<std::string> items(40, Utf8ToShiftJis("さ"));
  SolverOptions options;
  options.count = true;
  const SolverResult result = SolveLongestChain(items, options);
  EXPECT_EQ(result.length, 40);
  EXPECT_EQ(result.count, "815915283247897734345611269596115894272000000000");
}

// A hub circuit with a one-way bridge word into each of several spoke
// circuits. Balance alone takes every circuit at once, which falls apart,
// so the proof needs rounds of connectivity cuts. The longest chain walks
// the hub, crosses to the largest spoke and walks it: one chain only.
std::vector<std::string> HubAndSpokes(const std::vector<int>& spoke_sizes) {
  static const std::vector<std::string> kana = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ",
                                                "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に",
                                                "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み"};
  std::vector<std::string> utf8;
  std::size_t next = 0;
  auto circuit = [&](int size) {
    const std::size_t first = next;
    for (int k = 0; k < size; ++k) utf8.push_back(kana[first + k] + "る" + kana[first + (k + 1) % size]);
    next += size;
    return first;
  };
  const std::size_t hub = circuit(3);
  for (const int size : spoke_sizes) {
    const std::size_t spoke = circuit(size);
    utf8.push_back(kana[hub] + "ろ" + kana[spoke]);
  }
  return SjisList(utf8);
}

TEST(SolverTest, ProvesAcrossSeparateCircuitsWithRoundsOfCuts) {
  const std::vector<std::string> items = HubAndSpokes({3, 4, 6, 5});
  SolverOptions options;
  options.count = true;
  const SolverResult result = SolveLongestChain(items, options);
  ASSERT_EQ(result.outcome, SolverOutcome::kProven);
  EXPECT_EQ(result.length, 3 + 1 + 6);
  EXPECT_GE(result.rounds, 1);
  EXPECT_EQ(result.count, "1");
  EXPECT_EQ(BruteForce(items, EndRules{}).count, 1u);
  ExpectValidChain(items, EndRules{}, result);
}

TEST(SolverTest, SameListGivesSameChain) {
  std::mt19937 random(99);
  const ListShape shape{"repeat", {"か", "さ", "た", "な"}, 30, 30, 30, false};
  const std::vector<std::string> items = RandomList(shape, random);
  const SolverResult first = SolveLongestChain(items, {});
  const SolverResult second = SolveLongestChain(items, {});
  EXPECT_EQ(first.chain, second.chain);
  EXPECT_GT(first.length, 2);
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Pages the process really holds (every byte written), to push it over a
// memory cap at a chosen point.
void HoldResident(std::vector<char>& ballast, std::size_t bytes) { ballast.assign(bytes, 1); }

// A stop, a time limit or the memory cap before the proof never claims
// one: the outcome says why, the bound is honest and the chain, if any,
// real.
TEST(SolverTest, CutShortRunsClaimNoProof) {
  const std::vector<std::string> items = HubAndSpokes({3, 4, 6, 5});
  const std::atomic<bool> stop{true};
  SolverOptions stopped;
  stopped.stop = &stop;
  SolverOptions timed;
  timed.time_limit_seconds = 1e-9;
  timed.count = true;
  // Stopped after the first round, whose solution falls apart: its
  // longest piece is a chain, but not the longest.
  std::atomic<bool> stop_later{false};
  SolverOptions after_one_round;
  after_one_round.stop = &stop_later;
  after_one_round.progress = [&](const SolverProgress&) { stop_later = true; };
  // Over its memory cap after the first round: the check between solves
  // sees it.
  std::vector<char> ballast;
  SolverOptions over_memory;
  over_memory.memory_budget_bytes = 16 * kMiB;
  over_memory.memory_cap = ResidentCap::FromNow(16 * kMiB);
  over_memory.progress = [&](const SolverProgress&) { HoldResident(ballast, 96 * kMiB); };
  struct Case {
    SolverOptions options;
    SolverOutcome outcome;
    bool has_chain;
  };
  for (const Case& test :
       {Case{stopped, SolverOutcome::kStopped, false}, Case{timed, SolverOutcome::kTimeLimit, false},
        Case{after_one_round, SolverOutcome::kStopped, true}, Case{over_memory, SolverOutcome::kMemoryBudget, true}}) {
    const SolverResult result = SolveLongestChain(items, test.options);
    EXPECT_EQ(result.outcome, test.outcome);
    EXPECT_EQ(result.length > 0, test.has_chain);
    EXPECT_LT(result.length, 3 + 1 + 6);
    EXPECT_GE(result.upper_bound, 3 + 1 + 6);
    EXPECT_EQ(result.count_state, CountState::kNotCounted);
    ExpectValidChain(items, EndRules{}, result);
    EXPECT_EQ(SolverOutcomeText(result).find("最長を確認済み"), std::string::npos);
    EXPECT_EQ(result.over_memory_budget, test.outcome == SolverOutcome::kMemoryBudget);
    EXPECT_EQ(SolverOutcomeText(result).find("メモリが上限の16 MBに達したため中断") != std::string::npos,
              test.outcome == SolverOutcome::kMemoryBudget)
        << SolverOutcomeText(result);
    ballast = {};
  }
}

// A run whose cap is exceeded before its classes and program are set up
// has nothing to show: it fails, naming the budget.
TEST(SolverTest, ACapExceededBeforeTheSetUpFails) {
  SolverOptions options;
  options.memory_budget_bytes = 16 * kMiB;
  options.memory_cap = ResidentCap(0);
  try {
    SolveLongestChain(HubAndSpokes({3, 4}), options);
    ADD_FAILURE() << "no failure";
  } catch (const MemoryBudgetExceeded& error) {
    EXPECT_EQ(error.budget_bytes(), 16 * kMiB);
    EXPECT_EQ(SolverBudgetTooSmallText(error.budget_bytes()),
              "メモリの上限16 MBでは最長しりとりの探索を始められませんでした");
  }
}

// A cap that is never reached changes nothing: the same chain, count,
// rounds and solves as a run without one, through rounds of cuts and a
// count.
TEST(SolverTest, ACapNotReachedChangesNothing) {
  for (const std::vector<std::string>& items : {HubAndSpokes({3, 4, 6, 5}), testing::UnitRing(60)}) {
    SolverOptions free;
    free.count = true;
    SolverOptions capped = free;
    capped.memory_budget_bytes = std::size_t{4} << 30;
    capped.memory_cap = ResidentCap::FromNow(capped.memory_budget_bytes);
    const SolverResult expected = SolveLongestChain(items, free);
    const SolverResult result = SolveLongestChain(items, capped);
    EXPECT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.outcome, expected.outcome);
    EXPECT_EQ(result.chain, expected.chain);
    EXPECT_EQ(result.count, expected.count);
    EXPECT_EQ(result.count_state, CountState::kExact);
    EXPECT_EQ(result.rounds, expected.rounds);
    EXPECT_EQ(result.solves, expected.solves);
    EXPECT_FALSE(result.over_memory_budget);
  }
}

int LinkingItems(const ClassGraph& graph) {
  int items = 0;
  for (const ChainClass& cls : graph.classes) items += cls.capacity();
  return items;
}

// A stop set at a chosen check lands inside the first linear solve: it ends
// there with nothing found and no bound claimed. Left alone, the same solve
// checks many more times, so the stop did cut it short.
TEST(SolverStopTest, AStopLandsInsideTheFirstLinearSolve) {
  const ClassGraph graph = BuildClassGraph(testing::RandomUnitWords(4000, 400, 7), {});
  int unstopped_checks = 0;
  {
    SolveLimits limits;
    limits.at_check = [&] { ++unstopped_checks; };
    TrailProgram program(graph, limits);
    program.SetLength(2, LinkingItems(graph));
    ASSERT_EQ(program.Solve().status, TrailProgram::Status::kOptimal);
  }
  ASSERT_GT(unstopped_checks, 40);
  // Checks counted from the end of building the program: the first is
  // Solve's own on entry, the next ones inside the simplex.
  for (const int stop_after : {2, 10, 40}) {
    std::atomic<bool> stop{false};
    int checks = 0;
    int stop_at = -1;
    SolveLimits limits;
    limits.stop = &stop;
    limits.at_check = [&] {
      if (++checks == stop_at) stop = true;
    };
    TrailProgram program(graph, limits);
    program.SetLength(2, LinkingItems(graph));
    stop_at = checks + stop_after;
    const TrailProgram::Solution solution = program.Solve();
    SCOPED_TRACE(stop_after);
    EXPECT_EQ(solution.status, TrailProgram::Status::kStopped);
    EXPECT_FALSE(solution.has_counts);
    EXPECT_FALSE(solution.has_bound);  // CBC, had it started, would leave one
    EXPECT_EQ(checks, stop_at);
  }
}

// The same in a later round: once the first solution falls apart and is cut
// off, the next solve is stopped at its first check inside the simplex, and
// the cut rounds themselves give up when the stop is already set.
TEST(SolverStopTest, AStopLandsInsideALaterRoundAndItsCuts) {
  const ClassGraph graph = BuildClassGraph(HubAndSpokes({3, 4, 6, 5}), {});
  std::atomic<bool> stop{false};
  int checks = 0;
  int stop_at = -1;
  SolveLimits limits;
  limits.stop = &stop;
  limits.at_check = [&] {
    if (++checks == stop_at) stop = true;
  };
  TrailProgram program(graph, limits);
  program.SetLength(2, LinkingItems(graph));
  const TrailProgram::Solution first = program.Solve();
  ASSERT_EQ(first.status, TrailProgram::Status::kOptimal);
  ASSERT_GT(CountPieces(graph, first.counts).size(), 1u);
  ASSERT_GT(program.AddConnectivityCuts(first.counts, first.start), 0);
  // The check on entry, then the first one inside the simplex.
  stop_at = checks + 2;
  const TrailProgram::Solution second = program.Solve();
  EXPECT_EQ(second.status, TrailProgram::Status::kStopped);
  EXPECT_FALSE(second.has_counts);
  EXPECT_FALSE(second.has_bound);
  EXPECT_EQ(checks, stop_at);
  EXPECT_EQ(program.AddConnectivityCuts(first.counts, first.start), -1);
}

// The same in the rounds whose relaxation is fractional, where CBC sets out
// and branches: a stop anywhere in them ends the solve without a claim it
// cannot back, a bound no lower than the longest chain and a solution, if
// any, that balances.
TEST(SolverStopTest, AStopInsideBranchAndBoundKeepsAnHonestBound) {
  const ClassGraph graph = BuildClassGraph(testing::FractionalCopies(1), {});
  std::vector<int> rounds_checks;  // where each unstopped solve starts
  int longest = 0;
  {
    int checks = 0;
    SolveLimits limits;
    limits.at_check = [&] { ++checks; };
    TrailProgram program(graph, limits);
    for (int target = 2;;) {
      program.SetLength(target, LinkingItems(graph));
      rounds_checks.push_back(checks);
      const TrailProgram::Solution solution = program.Solve();
      if (solution.status == TrailProgram::Status::kInfeasible) break;
      ASSERT_EQ(solution.status, TrailProgram::Status::kOptimal);
      const std::vector<std::vector<int>> pieces = CountPieces(graph, solution.counts);
      if (pieces.size() == 1) {
        longest = std::accumulate(solution.counts.begin(), solution.counts.end(), 0);
        target = longest + 1;
      } else {
        ASSERT_GT(program.AddConnectivityCuts(solution.counts, solution.start), 0);
      }
      ASSERT_LT(rounds_checks.size(), 20u);
    }
    rounds_checks.push_back(checks);
  }
  ASSERT_GE(longest, 2);
  // Stops spread over the whole run, the rounds after the first included.
  const int total = rounds_checks.back();
  ASSERT_GT(total, 100);
  int stopped = 0;
  for (int stop_at = rounds_checks[1] + 1; stop_at < total; stop_at += std::max(1, total / 40)) {
    SCOPED_TRACE(stop_at);
    std::atomic<bool> stop{false};
    int checks = 0;
    SolveLimits limits;
    limits.stop = &stop;
    limits.at_check = [&] {
      if (++checks == stop_at) stop = true;
    };
    TrailProgram program(graph, limits);
    for (int target = 2;;) {
      program.SetLength(target, LinkingItems(graph));
      const TrailProgram::Solution solution = program.Solve();
      if (solution.status == TrailProgram::Status::kStopped) {
        ++stopped;
        if (solution.has_bound) {
          EXPECT_GE(solution.bound + 1e-6, longest);
        }
        if (solution.has_counts) {
          // One trail and closed pieces beside it: every node balanced but
          // a start and an end, each used within its class's words.
          std::vector<int> balance(graph.units.size(), 0);
          for (std::size_t c = 0; c < graph.classes.size(); ++c) {
            EXPECT_GE(solution.counts[c], 0);
            EXPECT_LE(solution.counts[c], graph.classes[c].capacity());
            balance[graph.classes[c].head] += solution.counts[c];
            balance[graph.classes[c].tail] -= solution.counts[c];
          }
          EXPECT_LE(std::count(balance.begin(), balance.end(), 1), 1);
          EXPECT_EQ(std::count(balance.begin(), balance.end(), 1), std::count(balance.begin(), balance.end(), -1));
          EXPECT_TRUE(std::all_of(balance.begin(), balance.end(), [](int b) { return b >= -1 && b <= 1; }));
        }
        break;
      }
      if (solution.status == TrailProgram::Status::kInfeasible) break;
      ASSERT_EQ(solution.status, TrailProgram::Status::kOptimal);
      if (CountPieces(graph, solution.counts).size() == 1) {
        target = std::accumulate(solution.counts.begin(), solution.counts.end(), 0) + 1;
      } else if (program.AddConnectivityCuts(solution.counts, solution.start) < 0) {
        ++stopped;
        break;
      }
    }
  }
  EXPECT_GT(stopped, 10);
}

// A time limit reaches the same checks: one already past leaves the
// program unbuilt at its first check, and the solve ends before the simplex
// starts without another.
TEST(SolverStopTest, AnElapsedDeadlineEndsTheSolveAtItsFirstCheck) {
  const ClassGraph graph = BuildClassGraph(HubAndSpokes({3, 4}), {});
  int checks = 0;
  SolveLimits limits;
  limits.has_deadline = true;
  limits.deadline = std::chrono::steady_clock::now();
  limits.at_check = [&] { ++checks; };
  TrailProgram program(graph, limits);
  program.SetLength(2, LinkingItems(graph));
  const TrailProgram::Solution solution = program.Solve();
  EXPECT_EQ(solution.status, TrailProgram::Status::kTimeLimit);
  EXPECT_FALSE(solution.has_counts);
  EXPECT_EQ(checks, 1);
}

// A stop asked after the first solve of a counting run, whose solution
// falls apart, ends the search there, and counting never starts.
TEST(SolverStopTest, AStopDuringTheSearchIsNotLostOnTheWayToCounting) {
  std::atomic<bool> stop{false};
  std::vector<SolverProgress> reports;
  SolverOptions options;
  options.count = true;
  options.stop = &stop;
  options.progress = [&](const SolverProgress& progress) {
    reports.push_back(progress);
    stop = true;
  };
  const SolverResult result = SolveLongestChain(HubAndSpokes({3, 4, 6, 5}), options);
  EXPECT_EQ(result.outcome, SolverOutcome::kStopped);
  EXPECT_EQ(result.solves, 1);
  EXPECT_LT(result.length, result.upper_bound);
  EXPECT_EQ(result.count_state, CountState::kNotCounted);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].phase, SolverPhase::kSearching);
}

// Counting that stops at its multiset limit gives a lower bound, and the
// exact count is the sum over every multiset.
TEST(SolverTest, MultisetLimitGivesALowerBound) {
  // Two interchangeable routes from か to た: さ or な in the middle, many
  // longest multisets once every word cannot be used.
  const std::vector<std::string> items =
      SjisList({"かさ", "さた", "かな", "なた", "たか", "かさ", "さた", "かな", "なた"});
  SolverOptions options;
  options.count = true;
  const SolverResult exact = SolveLongestChain(items, options);
  ASSERT_EQ(exact.count_state, CountState::kExact);
  ASSERT_GT(exact.multisets, 1u);
  EXPECT_EQ(exact.count, std::to_string(BruteForce(items, EndRules{}).count));
  options.max_multisets = 1;
  // Samples of the multisets left would meet them all and count them.
  options.estimate_budget = 0;
  const SolverResult partial = SolveLongestChain(items, options);
  EXPECT_EQ(partial.outcome, SolverOutcome::kProven);
  EXPECT_EQ(partial.count_state, CountState::kLowerBound);
  EXPECT_EQ(partial.multisets, 1u);
  EXPECT_LT(std::stoull(partial.count), std::stoull(exact.count));
  EXPECT_GT(std::stoull(partial.count), 0u);
}

TEST(SolverTest, ReportsProgressFromTheSolvingThread) {
  std::vector<SolverProgress> reports;
  SolverOptions options;
  options.count = true;
  options.progress = [&](const SolverProgress& progress) { reports.push_back(progress); };
  const SolverResult result = SolveLongestChain(HubAndSpokes({3, 4}), options);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().phase, SolverPhase::kSearching);
  EXPECT_EQ(reports.back().phase, SolverPhase::kCounting);
  for (const SolverProgress& progress : reports) EXPECT_LE(progress.best_length, progress.upper_bound);
  EXPECT_EQ(reports.back().best_length, result.length);
}

TEST(ChainCountTest, DeterminantOfSmallMatrices) {
  EXPECT_EQ(Determinant({}), 1);
  EXPECT_EQ(Determinant({{mpz_class(0), mpz_class(2)}, {mpz_class(3), mpz_class(4)}}), -6);
  EXPECT_EQ(Determinant({{mpz_class(2), mpz_class(-1), mpz_class(0)},
                         {mpz_class(-1), mpz_class(2), mpz_class(-1)},
                         {mpz_class(0), mpz_class(-1), mpz_class(2)}}),
            4);
}

// The determinant by expansion along the first row, for small matrices.
mpz_class ExpandedDeterminant(const std::vector<std::vector<mpz_class>>& matrix) {
  const std::size_t n = matrix.size();
  if (n == 0) return 1;
  mpz_class det = 0;
  for (std::size_t column = 0; column < n; ++column) {
    if (matrix[0][column] == 0) continue;
    std::vector<std::vector<mpz_class>> minor;
    for (std::size_t i = 1; i < n; ++i) {
      std::vector<mpz_class> row;
      for (std::size_t j = 0; j < n; ++j) {
        if (j != column) row.push_back(matrix[i][j]);
      }
      minor.push_back(std::move(row));
    }
    const mpz_class term = matrix[0][column] * ExpandedDeterminant(minor);
    det += column % 2 == 0 ? term : mpz_class(-term);
  }
  return det;
}

// Sparse matrices, where most rows sit out most elimination steps and zero
// pivots need rows swapped, against the expansion.
TEST(ChainCountTest, DeterminantMatchesTheExpansionOnSparseMatrices) {
  std::mt19937 random(20270104);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = 1 + random() % 7;
    const int zero_percent = static_cast<int>(random() % 90);
    std::vector<std::vector<mpz_class>> matrix(n, std::vector<mpz_class>(n));
    for (auto& row : matrix) {
      for (mpz_class& entry : row) {
        if (static_cast<int>(random() % 100) >= zero_percent) entry = static_cast<long>(random() % 11) - 5;
      }
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(Determinant(matrix), ExpandedDeterminant(matrix));
  }
}

TEST(ChainCountTest, SplitPiecesAreNotOneTrail) {
  const ClassGraph graph = BuildClassGraph(SjisList({"か", "さ"}), EndRules{});
  ASSERT_EQ(graph.classes.size(), 2u);
  EXPECT_EQ(CountPieces(graph, {1, 1}).size(), 2u);
  EXPECT_TRUE(EulerTrail(graph, {1, 1}).empty());
  EXPECT_EQ(CountChains(graph, {1, 1}), 0);
  EXPECT_EQ(CountChains(graph, {1, 0}), 1);
}

TEST(SolverTextsTest, ChainLineJoinsTheItemsInChainOrder) {
  const std::vector<std::string> items = SjisList({"めだか", "かめ", "りす", "すずめ"});
  EXPECT_EQ(SolverChainLine(items, {2, 3, 0, 1}), Utf8ToShiftJis("りす→すずめ→めだか→かめ"));
  EXPECT_EQ(SolverChainLine(items, {}), "");
}

struct TextCase {
  SolverOutcome outcome;
  int length;
  int bound;
  CountState count_state;
  const char* count;
  double seconds;
  const char* text;
  std::size_t over_budget = 0;  // the memory budget that cut the run short
  const char* estimate = "";    // of a count cut short
  double factor = 0;            // the estimate's
};

TEST(SolverTextsTest, OutcomeTexts) {
  const std::vector<TextCase> cases = {
      {SolverOutcome::kProven, 31, 31, CountState::kNotCounted, "0", 3.5,
       "最長31連続のしりとりが見つかりました（最長を確認済み） （0:00:03）"},
      {SolverOutcome::kProven, 31, 31, CountState::kExact, "12672", 3.5,
       "最長31連続のしりとりが見つかりました（最長を確認済み、全12672通り） （0:00:03）"},
      {SolverOutcome::kProven, 51, 51, CountState::kLowerBound, "4516503552", 10,
       "最長51連続のしりとりが見つかりました（最長を確認済み、4516503552通り以上） （0:00:10）"},
      {SolverOutcome::kTimeLimit, 29, 31, CountState::kNotCounted, "0", 61,
       "29連続のしりとりが見つかりました（時間切れ、最長は31連続以下） （0:01:01）"},
      {SolverOutcome::kStopped, 29, 31, CountState::kNotCounted, "0", 4,
       "29連続のしりとりが見つかりました（中止、最長は31連続以下） （0:00:04）"},
      {SolverOutcome::kStopped, 0, 12, CountState::kNotCounted, "0", 0,
       "しりとりはまだ見つかっていません（中止、最長は12連続以下） （0:00:00）"},
      {SolverOutcome::kProven, 0, 0, CountState::kExact, "0", 0,
       "しりとりになる組み合わせが見つかりませんでした （0:00:00）"},
      {SolverOutcome::kMemoryBudget, 29, 31, CountState::kNotCounted, "0", 4,
       "29連続のしりとりが見つかりました（メモリが上限の64 MBに達したため中断、最長は31連続以下） （0:00:04）",
       64 * kMiB},
      {SolverOutcome::kMemoryBudget, 0, 200000, CountState::kNotCounted, "0", 1,
       "しりとりはまだ見つかっていません（メモリが上限の1536 MBに達したため中断、最長は200000連続以下） （0:00:01）",
       1536 * kMiB},
      {SolverOutcome::kProven, 5000, 5000, CountState::kLowerBound, "1", 2,
       "最長5000連続のしりとりが見つかりました（最長を確認済み、1通り以上、メモリが上限の2 GBに達したため数え上げを中断"
       "） （0:00:02）",
       2048 * kMiB},
      // Estimates to two digits, rounded, with their factor rounded up to
      // one decimal below 10, beside the proven lower bound.
      {SolverOutcome::kProven, 279, 279, CountState::kLowerBound, "18472", 10,
       "最長279連続のしりとりが見つかりました（最長を確認済み、約3.1×10^175通り（±2.4倍、18472通り以上を確認）） "
       "（0:00:10）",
       0,
       "31459"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000",
       2.31},
      {SolverOutcome::kProven, 40, 40, CountState::kLowerBound, "500", 10,
       "最長40連続のしりとりが見つかりました（最長を確認済み、約1.0×10^11通り（±3倍、500通り以上を確認）） （0:00:10）", 0,
       "99960000000", 3.0},
      {SolverOutcome::kProven, 9, 9, CountState::kLowerBound, "500", 10,
       "最長9連続のしりとりが見つかりました（最長を確認済み、約1234通り（±10倍、500通り以上を確認）） （0:00:10）", 0, "1234",
       9.97},
      {SolverOutcome::kProven, 9, 9, CountState::kLowerBound, "500", 10,
       "最長9連続のしりとりが見つかりました（最長を確認済み、約1234通り（±130倍、500通り以上を確認）） （0:00:10）", 0,
       "1234", 129.2},
  };
  for (const TextCase& test : cases) {
    SolverResult result;
    result.outcome = test.outcome;
    result.length = test.length;
    result.upper_bound = test.bound;
    result.count_state = test.count_state;
    result.count = test.count;
    result.elapsed_seconds = test.seconds;
    result.over_memory_budget = test.over_budget != 0;
    result.memory_budget_bytes = test.over_budget;
    result.estimate = test.estimate;
    result.estimate_factor = test.factor;
    EXPECT_EQ(SolverOutcomeText(result), test.text);
  }
}

TEST(SolverTextsTest, LongCountsShortenToThreeDigitsAndAPowerOfTen) {
  const std::string forty_factorial = "815915283247897734345611269596115894272000000000";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "0"},
      {"999999999999", "999999999999"},
      {"1000000000000", "1.00×10^12"},
      {"1999999999999", "1.99×10^12"},  // cut, never rounded up
      {forty_factorial, "8.15×10^47"},
      {"117" + std::string(117228, '9'), "1.17×10^117230"},
  };
  for (const auto& [digits, text] : cases) EXPECT_EQ(ShortCountText(digits), text) << digits.substr(0, 20);
}

}  // namespace
}  // namespace kototsuna
