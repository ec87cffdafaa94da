// The unbounded search's longest chain found and proven bound over time,
// as its reports bring them in.
#pragma once

#include <vector>

#include "solver/longest_chain.h"

namespace kototsuna {

// Where the search stood at one moment.
struct UnboundedPoint {
  double seconds = 0;  // since the search started
  int best_length = 0;
  int upper_bound = 0;
};

// Fed the run's reports and then its result. A stretch of reports that
// change neither figure (the count's, thousands of them) is kept as its
// first and its last, so that a long run holds a point per change.
class UnboundedChart {
 public:
  // A new search: nothing shown.
  void Start() { points_.clear(); }
  void TakeProgress(const SolverProgress& progress);
  // The search's end: its chain's length, and the bound it proved (equal
  // to the length once proven).
  void TakeResult(const SolverResult& result);

  const std::vector<UnboundedPoint>& points() const { return points_; }
  // The longest time, and the largest figure, among the points.
  double last_seconds() const { return points_.empty() ? 0 : points_.back().seconds; }
  int largest_figure() const;

 private:
  void Add(const UnboundedPoint& point);

  std::vector<UnboundedPoint> points_;
};

}  // namespace kototsuna
