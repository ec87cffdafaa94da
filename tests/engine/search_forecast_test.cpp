// The forecast against what growth really meets, its exact counts on small
// trees, its place in a run, and the texts it is shown in.
#include "engine/search_forecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/memory_budget.h"
#include "engine/search_run.h"
#include "engine/word_classes.h"
#include "support/probing_forecast.h"
#include "support/recording_view.h"
#include "texts/failure_texts.h"
#include "texts/forecast_texts.h"

namespace kototsuna {
namespace {

using testing::CountingPoll;
using testing::Probing;
using testing::RecordingView;
using testing::Sjis;
using testing::SjisList;

// Hiragana units that are not folded.
const std::vector<std::string> kUnits = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ",
                                         "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                                         "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ",
                                         "ま", "み", "む", "め", "も", "ら", "り", "る", "れ", "ろ"};

// `words` distinct words whose heads and tails are drawn, seeded, from the
// first `units` units. Few units make few classes of many interchangeable
// words each; many units make classes of one or two words.
std::vector<std::string> SeededList(int units, int words, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> items;
  for (int i = 0; i < words; ++i) {
    const std::string& head = kUnits[random() % static_cast<unsigned>(units)];
    const std::string& tail = kUnits[random() % static_cast<unsigned>(units)];
    items.push_back(
        Sjis(head + kUnits[static_cast<std::size_t>(i / 40 % 40)] + kUnits[static_cast<std::size_t>(i % 40)] + tail));
  }
  return items;
}

// What a run really met: the word chains of each length, as its phase
// labels show them ("PHASE5  1通り検索中" holds the chains of 4 words), and
// the longest length.
struct TrueCounts {
  std::vector<double> word_chains = std::vector<double>(kMaxChainLength + 1, 0);
  int longest = 0;
  std::size_t peak_storage_bytes = 0;
};

TrueCounts RunAndCount(const std::vector<std::string>& items) {
  RecordingView view;
  NeverStop poll;
  const SearchRunResult result = RunEngineSearch(items, EndRules{}, {}, view, poll);
  TrueCounts counts;
  for (const auto& [phase, text] : view.phases) {
    if (phase < 2 || phase > kMaxChainLength) continue;
    const std::size_t end = text.find("通り");
    counts.word_chains[static_cast<std::size_t>(phase - 1)] = std::stod(text.substr(8, end - 8));
  }
  counts.longest = result.longest_length;
  counts.peak_storage_bytes = result.peak_storage_bytes;
  if (result.longest_length == kMaxChainLength) {
    counts.word_chains[kMaxChainLength] = static_cast<double>(result.result_lines.size());
  }
  return counts;
}

SearchForecast Forecast(const std::vector<std::string>& items, const ForecastOptions& options = {}) {
  const WordTable table(items, EndRules{});
  return ForecastSearch(table, WordClasses(table), options);
}

struct Shape {
  int units;
  int words;
};

// Every seed of every shape, none left out: sparse lists of classes of one
// word, and lists of 3 or 4 units whose classes hold two words or more.
// All of them finish within a fraction of a second.
TEST(ForecastAccuracyTest, MostPhasesWithinTenfoldAndTheLengthWithinOne) {
  const Shape shapes[] = {{3, 12}, {4, 14}, {4, 16}, {8, 20}, {12, 30}, {20, 40}};
  int phases = 0;
  int within_tenfold = 0;
  int estimated_lists = 0;
  for (const Shape& shape : shapes) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const std::vector<std::string> items = SeededList(shape.units, shape.words, seed);
      const SearchForecast forecast = Forecast(items, Probing());
      const TrueCounts truth = RunAndCount(items);
      if (!forecast.exact) ++estimated_lists;
      EXPECT_LE(std::abs(forecast.reach - truth.longest), 1)
          << shape.units << " units, " << shape.words << " words, seed " << seed;
      // The ratios, estimate over truth, from 2 words on, for the record.
      std::string ratios;
      for (int k = 2; k <= std::max(forecast.reach, truth.longest); ++k) {
        const double estimate = forecast.word_chains[static_cast<std::size_t>(k)];
        const double real = truth.word_chains[static_cast<std::size_t>(k)];
        const double ratio = real > 0 ? estimate / real : (estimate > 0 ? INFINITY : 1);
        ++phases;
        if (ratio >= 0.1 && ratio <= 10) ++within_tenfold;
        char text[16];
        std::snprintf(text, sizeof text, " %.2f", ratio);
        ratios += text;
      }
      std::printf("%2d units %2d words seed %u: %s, %llu probes, length %d (true %d), ratios%s\n", shape.units,
                  shape.words, seed, forecast.exact ? "exact" : "estimated",
                  static_cast<unsigned long long>(forecast.probes), forecast.reach, truth.longest, ratios.c_str());
    }
  }
  std::printf("%d of %d phases within tenfold\n", within_tenfold, phases);
  EXPECT_GE(within_tenfold * 10, phases * 8) << within_tenfold << " of " << phases;
  EXPECT_GE(estimated_lists, 6);  // the probes, not only the exact count, were put to the test
}

// Lists small enough to be counted, by growth itself or, without it, by
// their class chains: every figure is the run's own.
TEST(ForecastExactTest, SmallListsAreCountedExactly) {
  const std::vector<std::vector<std::string>> lists = {
      SjisList({"りす", "すずめ", "めだか", "かめ"}),
      // Two classes of interchangeable words: か-め twice, め-か twice.
      SjisList({"かめ", "かもめ", "めだか", "めばちか", "りす"}),
      SeededList(3, 10, 1),
      SeededList(3, 10, 2),
      SeededList(4, 14, 1),
      SeededList(6, 18, 1),
  };
  for (const bool by_growth : {true, false}) {
    for (const auto& items : lists) {
      SCOPED_TRACE(std::to_string(items.size()) + (by_growth ? " words, counted by growth" : " words, class chains"));
      const SearchForecast forecast = Forecast(items, by_growth ? ForecastOptions{} : Probing());
      const TrueCounts truth = RunAndCount(items);
      ASSERT_TRUE(forecast.exact);
      EXPECT_EQ(forecast.probes, 0u);
      EXPECT_EQ(forecast.reach, truth.longest);
      for (int k = 2; k <= truth.longest; ++k) {
        EXPECT_EQ(forecast.word_chains[static_cast<std::size_t>(k)], truth.word_chains[static_cast<std::size_t>(k)])
            << "length " << k;
      }
      EXPECT_EQ(forecast.word_chains[1], static_cast<double>(items.size()));
      if (by_growth) {
        // Counted, the memory is what growth held, plus the walk's output.
        EXPECT_GE(forecast.memory_bytes, 0.5 * static_cast<double>(truth.peak_storage_bytes));
        EXPECT_LE(forecast.memory_bytes, 2.0 * static_cast<double>(truth.peak_storage_bytes));
      }
    }
  }
}

// A list beyond the count's limit is estimated, not cut short; growth's
// count of the first lengths, given pairs enough, counts it whole after all.
TEST(ForecastExactTest, BeyondTheCountingLimitTheForecastEstimates) {
  const std::vector<std::string> items = SeededList(12, 30, 1);
  ForecastOptions options;
  options.state_count_limit = 50;
  options.early_growth_pairs = 0;
  const SearchForecast forecast = Forecast(items, options);
  EXPECT_FALSE(forecast.exact);
  EXPECT_GT(forecast.probes, 0u);
  options.state_count_limit = std::uint32_t{1} << 24;
  EXPECT_TRUE(Forecast(items, options).exact);

  options.state_count_limit = 50;
  options.early_growth_pairs = ForecastOptions{}.early_growth_pairs;
  const SearchForecast grown = Forecast(items, options);
  const TrueCounts truth = RunAndCount(items);
  ASSERT_TRUE(grown.exact);
  EXPECT_EQ(grown.reach, truth.longest);
  for (int k = 2; k <= kMaxChainLength; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    EXPECT_EQ(grown.word_chains[at], truth.word_chains[at]) << "length " << k;
    EXPECT_EQ(grown.word_chains_low[at], truth.word_chains[at]) << "length " << k;
    EXPECT_EQ(grown.word_chains_high[at], truth.word_chains[at]) << "length " << k;
  }
}

TEST(ForecastExactTest, EachClassComesAsOftenAsItHasWords) {
  // か-め has two words, め-か one: class chains か-め め-か か-め stand for
  // two word chains; the chain of three stops there (め-か is used up).
  for (const bool by_growth : {true, false}) {
    const SearchForecast forecast =
        Forecast(SjisList({"かめ", "かもめ", "めだか"}), by_growth ? ForecastOptions{} : Probing());
    ASSERT_TRUE(forecast.exact);
    // Here every state is one class chain.
    EXPECT_EQ(forecast.stored[2], 2);  // か-め め-か, め-か か-め
    EXPECT_EQ(forecast.word_chains[2], 4);
    EXPECT_EQ(forecast.stored[3], 1);  // か-め め-か か-め
    EXPECT_EQ(forecast.word_chains[3], 2);
    EXPECT_EQ(forecast.reach, 3);
    EXPECT_EQ(forecast.stored_in_all, 3);
    // Two bytes per stored class chain, 1.5 per longest word chain.
    if (!by_growth) {
      EXPECT_DOUBLE_EQ(forecast.memory_bytes, 3 * 2 + 2 * 1.5);
    }
  }
}

TEST(ForecastExactTest, NoLinkedWordsForecastNothing) {
  const SearchForecast forecast = Forecast(SjisList({"みかん", "やかん", "れもん"}));
  EXPECT_TRUE(forecast.exact);
  EXPECT_EQ(forecast.reach, 0);
  EXPECT_EQ(forecast.memory_bytes, 0);
  EXPECT_EQ(forecast.seconds, 0);
  EXPECT_EQ(ForecastText(forecast), "予測: しりとりになる組み合わせはありません");
}

TEST(ForecastProbeTest, TheSameListAlwaysGivesTheSameForecast) {
  const std::vector<std::string> items = SeededList(12, 30, 1);
  const SearchForecast first = Forecast(items, Probing());
  const SearchForecast second = Forecast(items, Probing());
  ASSERT_FALSE(first.exact);
  EXPECT_GT(first.probes, 0u);
  EXPECT_EQ(first.probes, second.probes);
  EXPECT_EQ(first.word_chains, second.word_chains);
  EXPECT_EQ(first.stored, second.stored);
  EXPECT_EQ(first.memory_bytes, second.memory_bytes);
}

TEST(ForecastProbeTest, TheCountedTopIsExactAndProbesOnlyGoBelowIt) {
  // A small enumeration limit leaves most of the tree to the probes; the
  // first lengths are still the true counts.
  const std::vector<std::string> items = SeededList(12, 30, 2);
  ForecastOptions options = Probing();
  options.enumeration_limit = 200;
  const SearchForecast forecast = Forecast(items, options);
  const TrueCounts truth = RunAndCount(items);
  ASSERT_FALSE(forecast.exact);
  EXPECT_GT(forecast.probes, 0u);
  EXPECT_EQ(forecast.word_chains[2], truth.word_chains[2]);
}

// The probed lists of the accuracy test, each with its forecast and the
// run's counts.
struct ProbedList {
  std::string name;
  SearchForecast forecast;
  TrueCounts truth;
};

std::vector<ProbedList> ProbedLists() {
  const Shape shapes[] = {{4, 14}, {4, 16}, {8, 20}, {12, 30}, {20, 40}};
  std::vector<ProbedList> lists;
  for (const Shape& shape : shapes) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const std::vector<std::string> items = SeededList(shape.units, shape.words, seed);
      SearchForecast forecast = Forecast(items, Probing());
      if (forecast.exact) continue;
      lists.push_back({std::to_string(shape.units) + " units, " + std::to_string(shape.words) + " words, seed " +
                           std::to_string(seed),
                       std::move(forecast), RunAndCount(items)});
    }
  }
  return lists;
}

double LogError(double estimate, double truth) { return std::abs(std::log(estimate / truth)); }

// Counted lengths are their count; estimated ones are a range around the
// central figure that holds the truth nine times in ten, and the memory
// and the time have ranges of their own.
TEST(ForecastRangeTest, RangesHoldTheTruthOnProbedLists) {
  const std::vector<ProbedList> lists = ProbedLists();
  ASSERT_GE(lists.size(), 8u);
  int estimated = 0;
  int held = 0;
  for (const ProbedList& list : lists) {
    SCOPED_TRACE(list.name);
    const SearchForecast& forecast = list.forecast;
    EXPECT_GE(forecast.counted_length, 2);
    for (int k = 2; k <= list.truth.longest; ++k) {
      const std::size_t at = static_cast<std::size_t>(k);
      const double truth = list.truth.word_chains[at];
      EXPECT_LE(forecast.word_chains_low[at], forecast.word_chains[at]) << "length " << k;
      EXPECT_GE(forecast.word_chains_high[at], forecast.word_chains[at]) << "length " << k;
      if (k <= forecast.counted_length) {
        EXPECT_EQ(forecast.word_chains_low[at], truth) << "length " << k;
        EXPECT_EQ(forecast.word_chains_high[at], truth) << "length " << k;
      } else {
        ++estimated;
        if (forecast.word_chains_low[at] <= truth && truth <= forecast.word_chains_high[at]) ++held;
      }
    }
    EXPECT_LT(forecast.memory_bytes_low, forecast.memory_bytes);
    EXPECT_GT(forecast.memory_bytes_high, forecast.memory_bytes);
    EXPECT_LT(forecast.seconds_low, forecast.seconds);
    EXPECT_GT(forecast.seconds_high, forecast.seconds);
  }
  std::printf("%d of %d estimated lengths within their range\n", held, estimated);
  EXPECT_GE(estimated, 20);
  EXPECT_GE(held * 10, estimated * 9) << held << " of " << estimated;
}

// Growth's counts, taken in as its phases report them, replace the
// estimates length by length and bring the deeper ones nearer the truth.
TEST(ForecastRefineTest, PhaseCountsMoveTheForecastToTheTruth) {
  double error_before = 0;
  double error_after = 0;
  for (const ProbedList& list : ProbedLists()) {
    SCOPED_TRACE(list.name);
    const int longest = list.truth.longest;
    if (longest - 3 <= list.forecast.counted_length) continue;
    const std::size_t at_longest = static_cast<std::size_t>(longest);
    SearchForecast refined = list.forecast;
    for (int k = 2; k <= longest - 3; ++k) {
      refined = RefineForecast(refined, k, list.truth.word_chains[static_cast<std::size_t>(k)]);
      EXPECT_EQ(refined.counted_length, std::max(k, list.forecast.counted_length));
      EXPECT_EQ(refined.word_chains[static_cast<std::size_t>(k)], list.truth.word_chains[static_cast<std::size_t>(k)]);
    }
    EXPECT_FALSE(refined.exact);
    if (list.forecast.word_chains[at_longest] > 0) {  // the probes met the longest length
      error_before += LogError(list.forecast.word_chains[at_longest], list.truth.word_chains[at_longest]);
      error_after += LogError(refined.word_chains[at_longest], list.truth.word_chains[at_longest]);
    }
    // With every length counted the forecast is the run's own.
    for (int k = longest - 2; k <= longest + 1 && k <= kMaxChainLength; ++k) {
      refined = RefineForecast(refined, k, list.truth.word_chains[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(refined.reach, longest);
    EXPECT_EQ(refined.word_chains[at_longest], list.truth.word_chains[at_longest]);
    EXPECT_EQ(refined.word_chains_low[at_longest], refined.word_chains_high[at_longest]);
  }
  std::printf("longest count off by e^%.2f in all before the phase counts, e^%.2f after\n", error_before,
              error_after);
  EXPECT_GT(error_before, 0);
  EXPECT_LT(error_after, error_before);
}

// A count of no chains ends the forecast there; an exact forecast and a
// length already counted take nothing in.
TEST(ForecastRefineTest, NoChainsEndTheForecastAndCountsAreKept) {
  const ProbedList list = ProbedLists().front();
  const int length = list.forecast.counted_length + 1;
  const SearchForecast ended = RefineForecast(list.forecast, length, 0);
  EXPECT_EQ(ended.reach, length - 1);
  EXPECT_EQ(ended.word_chains[static_cast<std::size_t>(length)], 0);
  EXPECT_EQ(ended.word_chains_low[static_cast<std::size_t>(length - 1)],
            ended.word_chains_high[static_cast<std::size_t>(length - 1)]);
  EXPECT_LT(ended.memory_bytes, list.forecast.memory_bytes);

  const SearchForecast counted = RefineForecast(list.forecast, list.forecast.counted_length, 12345);
  EXPECT_EQ(counted.word_chains, list.forecast.word_chains);
  const SearchForecast exact = Forecast(SjisList({"りす", "すずめ", "めだか", "かめ"}));
  ASSERT_TRUE(exact.exact);
  const SearchForecast unchanged = RefineForecast(exact, 3, 999);
  EXPECT_EQ(unchanged.word_chains, exact.word_chains);
  EXPECT_EQ(unchanged.memory_bytes, exact.memory_bytes);
}

// A run that the forecast puts far beyond its budget asks; declined, it
// ends before growth with its own outcome.
TEST(ForecastRunTest, FarBeyondTheBudgetTheObserverDecides) {
  const std::vector<std::string> dense = SeededList(5, 20, 2);
  GrowthOptions options;
  options.memory_budget_bytes = 16 * 1024;
  NeverStop poll;

  RecordingView declining;
  declining.proceed_despite_forecast = false;
  const SearchRunResult declined = RunEngineSearch(dense, EndRules{}, {}, declining, poll, options);
  EXPECT_TRUE(declined.declined);
  EXPECT_EQ(declining.forecast_questions, 1);
  ASSERT_EQ(declining.forecasts.size(), 1u);
  EXPECT_EQ(declining.forecast_after_phases, 1u);  // right after PHASE1
  EXPECT_EQ(declining.phases.size(), 1u);          // no growth, no output stage
  EXPECT_EQ(declining.forecasts[0].budget_bytes, *options.memory_budget_bytes);
  EXPECT_GT(declining.forecasts[0].held_outside_growth_bytes, 0u);
  EXPECT_TRUE(FarBeyondBudget(declining.forecasts[0]));
  EXPECT_EQ(declining.outcome, std::string(kDeclinedText));
  EXPECT_EQ(OutcomeText(declined.outcome), std::string(kDeclinedText));
  EXPECT_EQ(declined.result_lines.size(), 0u);
  EXPECT_FALSE(declining.has_results);

  // Going on, it grows until the budget stops it.
  RecordingView proceeding;
  EXPECT_THROW(RunEngineSearch(dense, EndRules{}, {}, proceeding, poll, options), MemoryBudgetExceeded);
  EXPECT_EQ(proceeding.forecast_questions, 1);
  EXPECT_GT(proceeding.phases.size(), 2u);

  // An observer that asks nobody declines.
  SearchObserver silent;
  EXPECT_TRUE(RunEngineSearch(dense, EndRules{}, {}, silent, poll, options).declined);
}

// Making the forecast asks the run's poll, every 4096 pairs while growth
// counts, every 256 probes while probes estimate: a stop then ends the run
// at once, as a stop in growth would, with the phases counted so far and
// no forecast.
TEST(ForecastRunTest, AStopWhileTheForecastIsMadeEndsTheRunWithoutAForecast) {
  const std::vector<std::string> dense = SeededList(5, 20, 2);  // far more pairs and probes than asked for
  GrowthOptions options;
  options.memory_budget_bytes = std::size_t{64} << 20;
  for (const bool probing : {false, true}) {
    SCOPED_TRACE(probing ? "probing" : "counting");
    ForecastOptions forecast_options;
    if (probing) forecast_options = Probing();
    RecordingView view;
    CountingPoll poll(2);
    const SearchRunResult result = RunEngineSearch(dense, EndRules{}, {}, view, poll, options, forecast_options);
    EXPECT_EQ(result.ending, GrowthEnding::kStopped);
    EXPECT_FALSE(result.declined);
    EXPECT_EQ(poll.checks(), 2u);  // not asked again once stopped
    EXPECT_TRUE(view.forecasts.empty());
    EXPECT_EQ(view.forecast_questions, 0);
    EXPECT_EQ(view.outcome, std::string(kStoppedText));
    EXPECT_FALSE(view.has_results);
    EXPECT_TRUE(result.result_lines.empty());
    // PHASE1, the phases counted until the stop (none while probing), then
    // the output steps.
    ASSERT_GE(view.phases.size(), 3u);
    EXPECT_EQ(view.phases[1].first, probing ? 25 : 2);
    EXPECT_EQ(view.phases.back().first, 26);
  }
}

TEST(ForecastRunTest, WithinReachNobodyIsAsked) {
  RecordingView view;
  NeverStop poll;
  GrowthOptions options;
  options.memory_budget_bytes = 64 * 1024;
  const SearchRunResult result =
      RunEngineSearch(SjisList({"りす", "すずめ", "めだか", "かめ"}), EndRules{}, {}, view, poll, options);
  EXPECT_FALSE(result.declined);
  EXPECT_EQ(view.forecast_questions, 0);
  ASSERT_EQ(view.forecasts.size(), 1u);
  EXPECT_EQ(view.forecast_after_phases, 1u);
  EXPECT_EQ(result.forecast.reach, 4);
  EXPECT_EQ(result.longest_length, 4);
  // Counted by growth: the memory is what it held for the count.
  EXPECT_GT(result.forecast.memory_bytes, 0);
  EXPECT_LE(result.forecast.memory_bytes, static_cast<double>(*options.memory_budget_bytes));
  EXPECT_EQ(ForecastText(result.forecast),
            "予測: 最長4連続、1通り、メモリ約" + BytesText(result.forecast.memory_bytes) + "、1秒未満");
}

struct NumberCase {
  double value;
  const char* count;
  const char* bytes;
  const char* duration;  // of `value` seconds
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.value; }

class ForecastNumbersTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ForecastNumbersTest, ReadAtAGlance) {
  EXPECT_EQ(CountText(GetParam().value), GetParam().count);
  EXPECT_EQ(BytesText(GetParam().value), GetParam().bytes);
  EXPECT_EQ(DurationText(GetParam().value), GetParam().duration);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ForecastNumbersTest,
    ::testing::Values(NumberCase{0, "0", "0 B", "1秒未満"}, NumberCase{0.4, "0", "0 B", "1秒未満"},
                      NumberCase{40, "40", "40 B", "40秒"}, NumberCase{9999, "9999", "9.8 KB", "3時間"},
                      NumberCase{12345, "1.2万", "12 KB", "3時間"}, NumberCase{230e6, "2.3億", "219 MB", "7年"},
                      NumberCase{99999999, "1億", "95 MB", "3年"}, NumberCase{1.2e9, "12億", "1.1 GB", "38年"},
                      NumberCase{5.5e12, "5.5兆", "5.0 TB", "17万年"},
                      NumberCase{3.1e21, "3.1×10^21", "3.1×10^21 B", "98兆年"}));

// A budget reads as it was most likely given, whatever its size: a budget
// of 1 KB is not "0 MB".
TEST(BudgetTextTest, NamesTheUnitThatFits) {
  const std::pair<std::size_t, const char*> cases[] = {
      {1024, "1 KB"},          {64 << 20, "64 MB"}, {std::size_t{12} << 30, "12 GB"},
      {1536 << 20, "1536 MB"}, {1000, "1000 B"},   {(1 << 20) + 512, "1.0 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(BudgetText(bytes), text) << bytes;
  EXPECT_NE(BudgetExceededText(1024).find("上限の1 KBを超えた"), std::string::npos);
}

}  // namespace
}  // namespace kototsuna
