/*
 * Turns solver reports and the final result into one time-ordered series of points, both passing
 * through Add(), which folds repeated figures together.
 */
#include "chart/unbounded_chart.h"

#include <algorithm>
#include <cstddef>

namespace kototsuna {
namespace {

bool SameFigures(const UnboundedPoint& a, const UnboundedPoint& b) {
  return a.best_length == b.best_length && a.upper_bound == b.upper_bound;
}

}  // namespace

void UnboundedChart::TakeProgress(const SolverProgress& progress) {
  Add({progress.elapsed_seconds, progress.best_length, progress.upper_bound});
}

void UnboundedChart::TakeResult(const SolverResult& result) {
  Add({result.elapsed_seconds, result.length, result.upper_bound});
}

void UnboundedChart::Add(const UnboundedPoint& point) {
  // Time never runs back: a report that came late is drawn when it came.
  UnboundedPoint at = point;
  if (!points_.empty()) at.seconds = std::max(at.seconds, points_.back().seconds);
  const std::size_t n = points_.size();
  // The last two points already mark the stretch's start and end, so only the end moves: equal
  // figures at 1, 2 and 5 seconds leave points at 1 and 5.
  if (n >= 2 && SameFigures(points_[n - 1], at) && SameFigures(points_[n - 2], at)) {
    points_.back().seconds = at.seconds;
    return;
  }
  points_.push_back(at);
}

int UnboundedChart::largest_figure() const {
  int largest = 0;
  for (const UnboundedPoint& point : points_) largest = std::max({largest, point.best_length, point.upper_bound});
  return largest;
}

}  // namespace kototsuna
