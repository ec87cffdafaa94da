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
#include "support/recording_view.h"
#include "texts/failure_texts.h"
#include "texts/forecast_texts.h"

namespace kototsuna {
namespace {

using testing::CountingPoll;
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

// Forecast options that leave the counting to the class chains and their
// probes, as for lists too large for growth to count. The counted top is
// kept small: the default would count most lists here whole.
ForecastOptions Probing() {
  ForecastOptions options;
  options.state_count_limit = 0;
  options.enumeration_limit = std::size_t{1} << 13;
  return options;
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

// A list beyond the count's limit is estimated, not cut short.
TEST(ForecastExactTest, BeyondTheCountingLimitTheForecastEstimates) {
  const std::vector<std::string> items = SeededList(12, 30, 1);
  ForecastOptions options;
  options.state_count_limit = 50;
  const SearchForecast forecast = Forecast(items, options);
  EXPECT_FALSE(forecast.exact);
  EXPECT_GT(forecast.probes, 0u);
  options.state_count_limit = std::uint32_t{1} << 24;
  EXPECT_TRUE(Forecast(items, options).exact);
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
