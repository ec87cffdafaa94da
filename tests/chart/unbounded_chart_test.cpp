#include "chart/unbounded_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kototsuna::testing {
namespace {

SolverProgress Report(double seconds, int best, int bound, SolverPhase phase = SolverPhase::kSearching) {
  SolverProgress progress;
  progress.phase = phase;
  progress.elapsed_seconds = seconds;
  progress.best_length = best;
  progress.upper_bound = bound;
  return progress;
}

SolverResult Proven(double seconds, int length) {
  SolverResult result;
  result.elapsed_seconds = seconds;
  result.length = length;
  result.upper_bound = length;
  return result;
}

// "seconds:best/bound" for each point, to compare at a glance.
std::vector<std::string> Shown(const UnboundedChart& chart) {
  std::vector<std::string> shown;
  for (const UnboundedPoint& point : chart.points()) {
    shown.push_back(std::to_string(std::lround(point.seconds * 10)) + ":" + std::to_string(point.best_length) +
                    "/" + std::to_string(point.upper_bound));
  }
  return shown;
}

// A search that finds longer chains and lowers its bound until they meet,
// then counts with a report per multiset, then ends proven.
TEST(UnboundedChartTest, TheSeriesFollowsTheReportsToTheProvenLength) {
  UnboundedChart chart;
  chart.TakeProgress(Report(0.1, 3, 40));
  chart.TakeProgress(Report(0.4, 7, 40));
  chart.TakeProgress(Report(0.5, 7, 12));
  chart.TakeProgress(Report(0.9, 9, 9));
  for (int multiset = 1; multiset <= 50; ++multiset) {
    chart.TakeProgress(Report(1.0 + multiset * 0.01, 9, 9, SolverPhase::kCounting));
  }
  chart.TakeResult(Proven(1.6, 9));
  // Fifty reports of the count that change nothing are kept as the last.
  EXPECT_EQ(Shown(chart), (std::vector<std::string>{"1:3/40", "4:7/40", "5:7/12", "9:9/9", "16:9/9"}));
  EXPECT_EQ(chart.largest_figure(), 40);
  EXPECT_DOUBLE_EQ(chart.last_seconds(), 1.6);
  const UnboundedPoint& last = chart.points().back();
  EXPECT_EQ(last.best_length, last.upper_bound);
}

// A stop ends with the bound above the best: the gap stays in view.
TEST(UnboundedChartTest, AStoppedSearchEndsWithItsGap) {
  UnboundedChart chart;
  chart.TakeProgress(Report(0.2, 5, 30));
  SolverResult stopped;
  stopped.outcome = SolverOutcome::kStopped;
  stopped.elapsed_seconds = 0.3;
  stopped.length = 5;
  stopped.upper_bound = 30;
  chart.TakeResult(stopped);
  EXPECT_EQ(Shown(chart), (std::vector<std::string>{"2:5/30", "3:5/30"}));
}

// A report that reaches the window after a later one is drawn at the later
// time, so the lines never run back.
TEST(UnboundedChartTest, TimeNeverRunsBack) {
  UnboundedChart chart;
  chart.TakeProgress(Report(0.5, 4, 20));
  chart.TakeProgress(Report(0.3, 6, 20));
  EXPECT_EQ(Shown(chart), (std::vector<std::string>{"5:4/20", "5:6/20"}));
}

TEST(UnboundedChartTest, ANewSearchStartsEmpty) {
  UnboundedChart chart;
  chart.TakeProgress(Report(0.5, 4, 20));
  chart.Start();
  EXPECT_TRUE(chart.points().empty());
  EXPECT_EQ(chart.largest_figure(), 0);
  EXPECT_DOUBLE_EQ(chart.last_seconds(), 0);
}

}  // namespace
}  // namespace kototsuna::testing
