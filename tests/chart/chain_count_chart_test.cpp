#include "chart/chain_count_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/search_run.h"
#include "engine/search_view.h"
#include "engine/stop_poll.h"
#include "engine/word_table.h"
#include "support/probing_forecast.h"
#include "support/shift_jis_text.h"

namespace kototsuna::testing {
namespace {

// Hands the run's events to a chart as the window's run does, and keeps
// what the chart showed after each phase.
class ChartFeed final : public SearchObserver {
 public:
  void PhaseStarted(int phase, const WideCount& count) override {
    chart.TakePhase(phase, count.ToDouble());
    after_phase.push_back(chart.Lengths());
  }
  void ForecastMade(const SearchForecast& forecast) override {
    chart.TakeForecast(forecast);
    forecast_made = forecast;
  }
  void Finished(const SearchOutcome& outcome) override { chart.TakeOutcome(outcome); }

  ChainCountChart chart;
  SearchForecast forecast_made;
  std::vector<std::vector<LengthFigures>> after_phase;
};

void Search(ChartFeed& feed, const std::vector<std::string>& items, const ForecastOptions& options = {}) {
  NeverStop poll;
  RunEngineSearch(items, EndRules{}, {}, feed, poll, {}, options);
}

// Every counted figure, by length; 0 where none was counted.
std::vector<double> Counted(const std::vector<LengthFigures>& lengths) {
  std::vector<double> counted;
  for (const LengthFigures& figures : lengths) counted.push_back(figures.counted.value_or(0));
  return counted;
}

const std::vector<std::string> kHiragana = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ",
                                            "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                                            "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ"};

// Words of two kana, the i-th from kHiragana[i] to kHiragana[i + 1]: one
// path of `words` words, so a chain of k words can start at any of the
// first words - k + 1.
std::vector<std::string> Path(int words) {
  std::vector<std::string> items;
  for (int i = 0; i < words; ++i) {
    items.push_back(kHiragana[static_cast<std::size_t>(i)] + kHiragana[static_cast<std::size_t>(i + 1)]);
  }
  return SjisList(items);
}

// Words over `units` kana, every head with every tail but its own, spelt
// apart by a middle kana: dense enough that the forecast estimates.
std::vector<std::string> Dense(int units) {
  std::vector<std::string> items;
  for (int head = 0; head < units; ++head) {
    for (int tail = 0; tail < units; ++tail) {
      if (head == tail) continue;
      items.push_back(kHiragana[static_cast<std::size_t>(head)] + kHiragana[static_cast<std::size_t>(20 + tail)] +
                      kHiragana[static_cast<std::size_t>(tail)]);
    }
  }
  return SjisList(items);
}

struct KnownCounts {
  const char* name;
  std::vector<std::string> items;
  std::vector<double> chains;  // [k - 1]: the chains of k words, counted by hand
};

// The bars are what growth counted, the last length included, which at
// the length limit only the outcome gives.
TEST(ChainCountChartTest, TheBarsAreTheCountsOfEveryLength) {
  std::vector<double> path_counts;
  for (int k = 1; k <= kMaxChainLength; ++k) path_counts.push_back(kMaxChainLength - k + 1);
  const KnownCounts cases[] = {
      {"the worked example", SjisList({"りす", "すずめ", "めだか", "かめ"}), {4, 4, 2, 1}},
      {"a path of 5", Path(5), {5, 4, 3, 2, 1}},
      {"a path to the length limit", Path(kMaxChainLength), path_counts},
  };
  for (const KnownCounts& known : cases) {
    SCOPED_TRACE(known.name);
    ChartFeed feed;
    Search(feed, known.items);
    EXPECT_EQ(Counted(feed.chart.Lengths()), known.chains);
    EXPECT_EQ(feed.chart.longest_length(), static_cast<int>(known.chains.size()));
    EXPECT_TRUE(feed.chart.longest_found());
  }
}

// A list of interchangeable words, whose counts only growth itself knows.
TEST(ChainCountChartTest, TheBarsMatchGrowthsOwnCounts) {
  const std::vector<std::string> items = SjisList({"かさ", "さた", "かな", "なた", "たか", "かさい", "さいた", "かなと"});
  ChartFeed feed;
  Search(feed, items);
  const WordTable table(items, EndRules{});
  SearchObserver quiet;
  NeverStop poll;
  const GrowthResult growth = GrowChains(table, quiet, poll);
  const std::vector<LengthFigures> lengths = feed.chart.Lengths();
  ASSERT_FALSE(lengths.empty());
  EXPECT_EQ(lengths[0].counted, static_cast<double>(items.size()));
  for (const LengthFigures& figures : lengths) {
    if (figures.length < 2) continue;
    EXPECT_EQ(figures.counted, growth.word_chains[static_cast<std::size_t>(figures.length)].ToDouble())
        << "length " << figures.length;
  }
}

// Phase by phase, the lengths counted so far have bars and the rest none.
TEST(ChainCountChartTest, BarsFillInPhaseByPhase) {
  ChartFeed feed;
  Search(feed, Path(6));
  ASSERT_FALSE(feed.after_phase.empty());
  for (const std::vector<LengthFigures>& shown : feed.after_phase) {
    // PHASE1 counts nothing; PHASE k+1 brings the chains of k words.
    const int phase = static_cast<int>(&shown - feed.after_phase.data()) + 1;
    for (const LengthFigures& figures : shown) {
      EXPECT_EQ(figures.counted.has_value(), figures.length < phase)
          << "after PHASE" << phase << ", length " << figures.length;
    }
  }
}

// An estimated forecast is drawn as its range around its figure, and stays
// so as growth's counts come in beside it, however far off it was.
TEST(ChainCountChartTest, TheBandIsTheForecastsRangeAsMade) {
  ChainCountChart chart;
  const WordTable table(Dense(5), EndRules{});
  const SearchForecast forecast = ForecastSearch(table, WordClasses(table), Probing());
  ASSERT_FALSE(forecast.exact);
  ASSERT_LT(forecast.counted_length, forecast.reach);
  chart.TakeForecast(forecast);
  // A count three times the estimate, at the first length estimated.
  const int length = forecast.counted_length + 1;
  const double count = forecast.word_chains[static_cast<std::size_t>(length)] * 3;
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "with a count" : "before any count");
    if (counted) chart.TakePhase(length + 1, count);
    const std::vector<LengthFigures> lengths = chart.Lengths();
    ASSERT_EQ(static_cast<int>(lengths.size()), forecast.reach);
    bool some_range = false;
    for (const LengthFigures& figures : lengths) {
      const auto k = static_cast<std::size_t>(figures.length);
      EXPECT_EQ(figures.forecast, forecast.word_chains[k]);
      EXPECT_EQ(figures.low, forecast.word_chains_low[k]);
      EXPECT_EQ(figures.high, forecast.word_chains_high[k]);
      EXPECT_LE(figures.low, figures.forecast);
      EXPECT_GE(figures.high, figures.forecast);
      some_range = some_range || figures.low < figures.high;
      EXPECT_EQ(figures.counted, counted && figures.length == length ? std::optional<double>(count) : std::nullopt);
    }
    EXPECT_TRUE(some_range);
    EXPECT_EQ(chart.longest_length(), forecast.reach);
    EXPECT_FALSE(chart.longest_found());
  }
}

// A whole run with a probed forecast: the band is there from the first
// phase, and the run's own counts end up as the bars and the mark.
TEST(ChainCountChartTest, ARunWithAnEstimatedForecastEndsAsCounted) {
  ChartFeed feed;
  Search(feed, Dense(5), Probing());
  ASSERT_FALSE(feed.forecast_made.exact);
  ASSERT_FALSE(feed.after_phase.size() < 2);
  EXPECT_EQ(static_cast<int>(feed.after_phase[1].size()), feed.forecast_made.reach);
  const std::vector<LengthFigures> lengths = feed.chart.Lengths();
  ASSERT_EQ(static_cast<int>(lengths.size()), feed.chart.longest_length());
  for (const LengthFigures& figures : lengths) {
    ASSERT_TRUE(figures.counted.has_value()) << "length " << figures.length;
    EXPECT_GT(*figures.counted, 0);
  }
  EXPECT_TRUE(feed.chart.longest_found());
}

TEST(ChainCountChartTest, ANewSearchStartsEmpty) {
  ChartFeed feed;
  Search(feed, Path(4));
  ASSERT_FALSE(feed.chart.Lengths().empty());
  feed.chart.Start();
  EXPECT_TRUE(feed.chart.Lengths().empty());
  EXPECT_EQ(feed.chart.longest_length(), 0);
  EXPECT_FALSE(feed.chart.longest_found());
}

// A stopped run hands nothing over: the bars stay as far as growth got,
// and the mark stays the forecast's.
TEST(ChainCountChartTest, AStoppedRunKeepsItsBarsAndTheForecastsLength) {
  ChainCountChart chart;
  SearchForecast forecast;
  forecast.reach = 3;
  for (int k = 1; k <= 3; ++k) {
    const auto at = static_cast<std::size_t>(k);
    forecast.word_chains[at] = forecast.word_chains_low[at] = forecast.word_chains_high[at] = 10;
  }
  chart.TakeForecast(forecast);
  chart.TakePhase(2, 10);
  SearchOutcome stopped;
  stopped.ending = GrowthEnding::kStopped;
  chart.TakeOutcome(stopped);
  EXPECT_EQ(Counted(chart.Lengths()), (std::vector<double>{10, 0, 0}));
  EXPECT_EQ(chart.longest_length(), 3);
  EXPECT_FALSE(chart.longest_found());
}

struct SpanCase {
  const char* name;
  std::vector<double> counts;  // [k - 1]: counted, no forecast
  double low;
  double high;
};

TEST(ChainCountChartTest, TheAxisSpansWholeDecadesWithOneBelowTheSmallest) {
  const SpanCase cases[] = {
      {"nothing yet", {}, 1, 10},
      {"one chain", {1}, 0.1, 10},
      {"a power of ten", {1000, 10}, 1, 10000},
      {"between powers", {2500, 37}, 1, 10000},
      {"beyond 2^64", {4e20, 3e19}, 1e18, 1e21},
  };
  for (const SpanCase& span : cases) {
    SCOPED_TRACE(span.name);
    ChainCountChart chart;
    for (std::size_t k = 0; k < span.counts.size(); ++k) chart.TakePhase(static_cast<int>(k) + 2, span.counts[k]);
    const DecadeSpan got = chart.ValueSpan();
    EXPECT_DOUBLE_EQ(got.low, span.low);
    EXPECT_DOUBLE_EQ(got.high, span.high);
  }
}

}  // namespace
}  // namespace kototsuna::testing
