// The solver against the exhaustive engine on samples of the SKK
// dictionaries under conditions drawn from each sample
// (reference/drawn_conditions.h), and against brute force on the smallest:
// the same longest length, a count equal to the chains the engine lists,
// and chains, the solver's and the engine's, that link and meet the
// conditions. Skipped when the dictionaries are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/search_limits.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "reference/differential_harness.h"
#include "reference/drawn_conditions.h"
#include "reference/literal_chains.h"
#include "reference/literal_ends.h"
#include "solver/longest_chain.h"
#include "support/made_word_list.h"
#include "valid_chain.h"

namespace kototsuna {
namespace {

struct RealSample {
  testing::DictionarySample list;
  int seeds;                 // conditions drawn per sample
  bool brute_force = false;  // small enough to try every chain too
};

std::ostream& operator<<(std::ostream& os, const RealSample& s) { return os << s.list; }

void RunEngine(const std::vector<std::string>& items, const EndRules& rules, const ChainConditions& conditions,
               differential::EngineRun& run) {
  // A draw that would need more is declined by the forecast, not grown on
  // a shared machine.
  run.view.proceed_despite_forecast = false;
  GrowthOptions options;
  options.conditions = conditions;
  options.memory_budget_bytes = std::size_t{256} << 20;
  NeverStop never;
  run.result = RunEngineSearch(items, rules, SearchObserver::Clock::time_point{}, run.view, never, options);
}

// One draw: the longest length compared, or nothing when the engine
// declined to grow (its forecast asked for consent) or its chains reach its
// length limit, so that its count is not of the longest chains. The
// engine's chains too must link and meet the conditions.
std::optional<int> ExpectSolverAgrees(const std::vector<std::string>& items, const RealSample& sample,
                                      const ChainConditions& conditions) {
  differential::EngineRun run;
  RunEngine(items, sample.list.rules, conditions, run);
  const SearchRunResult& engine = run.result;
  if (engine.declined || engine.longest_length >= kMaxChainLength) return std::nullopt;
  EXPECT_EQ(differential::UnmetByChains(items, sample.list.rules, conditions, run), "");
  SolverOptions options;
  options.rules = sample.list.rules;
  options.conditions = conditions;
  options.count = true;
  const SolverResult result = SolveLongestChain(items, options);
  EXPECT_EQ(result.outcome, SolverOutcome::kProven);
  EXPECT_EQ(result.length, engine.longest_length);
  EXPECT_EQ(result.count_state, CountState::kExact);
  EXPECT_EQ(result.count, std::to_string(engine.result_lines.size()));
  testing::ExpectValidChainUnder(items, sample.list.rules, conditions, result);
  if (sample.brute_force) {
    const literal::PlainLongest expected = literal::PlainLongestUnder(items, sample.list.rules, conditions);
    EXPECT_EQ(result.length, expected.length);
    EXPECT_EQ(result.count, std::to_string(expected.count));
  }
  return engine.longest_length;
}

class RealSampleTest : public ::testing::TestWithParam<RealSample> {};

TEST_P(RealSampleTest, SolverAgreesWithEngineUnderDrawnConditions) {
  const RealSample& sample = GetParam();
  const std::optional<std::vector<std::string>> items = testing::MadeSample(KOTOTSUNA_MAKE_WORD_LIST, sample.list);
  if (!items) GTEST_SKIP() << "no " << sample.list.dictionary;
  ASSERT_FALSE(items->empty());
  const differential::DrawTally tally = differential::CheckDrawnConditions(
      sample.list.name, *items, sample.list.rules, sample.seeds,
      [&](const ChainConditions& conditions) { return ExpectSolverAgrees(*items, sample, conditions); });
  EXPECT_GE(tally.compared * 2, sample.seeds) << "too many draws left chains of the engine's full length";
  EXPECT_GE(tally.with_chains * 3, tally.compared) << "too few drawn conditions left a chain";
}

std::vector<RealSample> RealSamples() {
  using testing::kLargeDictionary;
  using testing::kStationDictionary;
  constexpr EndRules kWordRules{.katakana = true, .long_vowel = true, .skip_n = true};
  constexpr EndRules kEveryRule{.fold = true, .katakana = true, .long_vowel = true, .skip_n = true};
  return {
      {{"TinyReadings", "--sample 40 --seed 5", kLargeDictionary, EndRules{.fold = true}}, 16, true},
      {{"TinyLoanwords", "--katakana --sample 50 --seed 2", kLargeDictionary, kEveryRule}, 16, true},
      {{"Readings", "--sample 160 --seed 2", kLargeDictionary, EndRules{}}, 16},
      {{"ReadingsFolded", "--sample 90 --seed 3", kLargeDictionary, EndRules{.fold = true}}, 16},
      {{"Loanwords", "--katakana --sample 160 --seed 4", kLargeDictionary, kWordRules}, 16},
      {{"Stations", "--station --sample 250 --seed 3", kStationDictionary, EndRules{.skip_n = true}}, 16},
      {{"StationsFolded", "--station --sample 110 --seed 4", kStationDictionary,
        EndRules{.fold = true, .skip_n = true}},
       16},
  };
}

INSTANTIATE_TEST_SUITE_P(Samples, RealSampleTest, ::testing::ValuesIn(RealSamples()),
                         [](const auto& info) { return std::string(info.param.list.name); });

// Lists whose largest group of classes is too large for states, so that
// the engine grows every class chain (docs/ENGINE.md). Chains through such
// a group pass the engine's 24 words at once, so the draws begin outside
// it: a first word or kana from which the group cannot be reached.
struct ListGraph {
  std::vector<literal::PlainEnds> ends;
  std::map<std::string, std::set<std::string>> next;  // head unit to tail units, one per linking word
};

ListGraph GraphOf(const std::vector<std::string>& items, const EndRules& rules, const std::vector<int>& excluded) {
  ListGraph graph;
  for (const std::string& item : items) graph.ends.push_back(literal::PlainEndsOf(item, rules));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const literal::PlainEnds& ends = graph.ends[i];
    const bool left_out = std::find(excluded.begin(), excluded.end(), static_cast<int>(i)) != excluded.end();
    if (ends.links && ends.has_tail && !left_out) graph.next[ends.head].insert(ends.tail);
  }
  return graph;
}

std::set<std::string> Reach(const ListGraph& graph, const std::string& from) {
  std::set<std::string> seen{from};
  std::vector<std::string> open{from};
  while (!open.empty()) {
    const std::string unit = open.back();
    open.pop_back();
    const auto found = graph.next.find(unit);
    if (found == graph.next.end()) continue;
    for (const std::string& tail : found->second) {
      if (seen.insert(tail).second) open.push_back(tail);
    }
  }
  return seen;
}

// The units of the largest group: each reaches every other and itself.
std::set<std::string> LargestGroup(const ListGraph& graph) {
  std::map<std::string, std::set<std::string>> reach;
  for (const auto& [unit, tails] : graph.next) reach[unit] = Reach(graph, unit);
  std::set<std::string> largest;
  for (const auto& [unit, reached] : reach) {
    std::set<std::string> group;
    for (const std::string& other : reached) {
      if (reach.count(other) != 0 && reach[other].count(unit) != 0) group.insert(other);
    }
    if (group.size() > largest.size()) largest = group;
  }
  return largest;
}

// Fewest bits the engine gives the group's uses: a class (words with equal
// ends) takes as many as its words, up to 24; a first word of its own
// class and alignment only add to them.
std::size_t GroupBitsAtLeast(const std::vector<std::string>& items, const ListGraph& graph,
                             const std::set<std::string>& group, const std::vector<int>& excluded) {
  std::map<std::pair<std::string, std::string>, std::size_t> class_sizes;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const literal::PlainEnds& ends = graph.ends[i];
    const bool left_out = std::find(excluded.begin(), excluded.end(), static_cast<int>(i)) != excluded.end();
    if (!ends.links || !ends.has_tail || left_out) continue;
    if (group.count(ends.head) != 0 && group.count(ends.tail) != 0) ++class_sizes[{ends.head, ends.tail}];
  }
  std::size_t bits = 0;
  for (const auto& [ends, size] : class_sizes) bits += std::min<std::size_t>(size, kMaxChainLength);
  return bits;
}

// Words that may begin a chain that never reaches `group`: the unit they
// end in reaches no unit of it, and some word begins with that unit.
std::vector<int> BeginningsOutside(const ListGraph& graph, const std::set<std::string>& group) {
  std::vector<int> beginnings;
  for (std::size_t i = 0; i < graph.ends.size(); ++i) {
    const literal::PlainEnds& ends = graph.ends[i];
    if (!ends.links || !ends.has_tail || graph.next.count(ends.tail) == 0) continue;
    const std::set<std::string> reached = Reach(graph, ends.tail);
    const bool apart = std::none_of(reached.begin(), reached.end(),
                                    [&group](const std::string& unit) { return group.count(unit) != 0; });
    if (apart) beginnings.push_back(static_cast<int>(i));
  }
  return beginnings;
}

// The first unit of a word that begins with `head` as the rules read it.
std::string FirstUnitSpelling(const std::vector<std::string>& items, const ListGraph& graph, const std::string& head) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (graph.ends[i].links && graph.ends[i].head == head) return items[i].substr(0, 2);
  }
  return head;
}

// Conditions that begin at one of `beginnings`: every other draw with the
// word, the others with the kana it ends in, as a word that begins with it
// spells it; then, from the words a chain from there may reach, maybe a
// last word or last kana and up to two required words, and up to two
// left-out words from the whole list.
ChainConditions DrawBeginningOutside(const std::vector<std::string>& items, const ListGraph& graph,
                                     const std::vector<int>& beginnings, std::mt19937& rng, int seed) {
  const auto below = [&rng](std::size_t bound) { return static_cast<std::size_t>(rng() % bound); };
  const int first = beginnings[below(beginnings.size())];
  const std::string& tail = graph.ends[static_cast<std::size_t>(first)].tail;
  ChainConditions conditions;
  if (seed % 2 == 1) {
    conditions.first_item = first;
  } else {
    conditions.first_kana = FirstUnitSpelling(items, graph, tail);
  }
  const std::set<std::string> reached = Reach(graph, tail);
  std::vector<int> reachable;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (graph.ends[i].links && static_cast<int>(i) != first && reached.count(graph.ends[i].head) != 0) {
      reachable.push_back(static_cast<int>(i));
    }
  }
  const auto word = [&] { return reachable[below(reachable.size())]; };
  const std::size_t ending = below(3);  // none, a last word or a last kana
  if (ending == 1) conditions.last_item = word();
  if (ending == 2) conditions.last_kana = graph.ends[static_cast<std::size_t>(word())].tail;
  for (std::size_t k = below(3); k > 0; --k) conditions.required.push_back(word());
  for (std::size_t k = below(3); k > 0; --k) conditions.excluded.push_back(static_cast<int>(below(items.size())));
  return conditions;
}

class ClassChainSampleTest : public ::testing::TestWithParam<RealSample> {};

TEST_P(ClassChainSampleTest, SolverAgreesWithEngineBeginningOutsideTheLargestGroup) {
  const RealSample& sample = GetParam();
  const std::optional<std::vector<std::string>> items = testing::MadeSample(KOTOTSUNA_MAKE_WORD_LIST, sample.list);
  if (!items) GTEST_SKIP() << "no " << sample.list.dictionary;
  ASSERT_FALSE(items->empty());
  const ListGraph whole = GraphOf(*items, sample.list.rules, {});
  const std::set<std::string> group = LargestGroup(whole);
  const std::vector<int> beginnings = BeginningsOutside(whole, group);
  ASSERT_GE(beginnings.size(), 4u) << "too few words begin chains apart from the largest group";
  std::mt19937 rng(20270104);
  int compared = 0;
  int with_chains = 0;
  for (int seed = 1; seed <= sample.seeds && !HasFailure(); ++seed) {
    const ChainConditions conditions = DrawBeginningOutside(*items, whole, beginnings, rng, seed);
    SCOPED_TRACE(std::string(sample.list.name) + " seed " + std::to_string(seed) + ", " +
                 differential::ConditionsText(conditions));
    const ListGraph graph = GraphOf(*items, sample.list.rules, conditions.excluded);
    ASSERT_GE(GroupBitsAtLeast(*items, graph, LargestGroup(graph), conditions.excluded), 256u)
        << "the engine would grow over states";
    const std::optional<int> longest = ExpectSolverAgrees(*items, sample, conditions);
    compared += longest.has_value();
    with_chains += longest.value_or(0) > 0;
  }
  std::cout << sample.list.name << ": " << compared << " of " << sample.seeds << " drawn conditions compared, "
            << with_chains << " with chains\n";
  EXPECT_EQ(compared, sample.seeds);
  EXPECT_GE(with_chains * 3, compared) << "too few drawn conditions left a chain";
}

std::vector<RealSample> ClassChainSamples() {
  using testing::kLargeDictionary;
  using testing::kStationDictionary;
  return {
      {{"Stations", "--station --sample 500 --seed 3", kStationDictionary, EndRules{}}, 12},
      {{"MoreStations", "--station --sample 700 --seed 3", kStationDictionary, EndRules{}}, 12},
      {{"Readings", "--sample 1500 --seed 1", kLargeDictionary, EndRules{}}, 12},
  };
}

INSTANTIATE_TEST_SUITE_P(Samples, ClassChainSampleTest, ::testing::ValuesIn(ClassChainSamples()),
                         [](const auto& info) { return std::string(info.param.list.name); });

}  // namespace
}  // namespace kototsuna
