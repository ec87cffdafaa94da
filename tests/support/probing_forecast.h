// Forecast options for lists too small to need them, so that tests see
// the forecast a large list gets.
#pragma once

#include <cstddef>

#include "engine/search_forecast.h"

namespace kototsuna::testing {

// Leaves the counting to the class chains and their probes, as for lists
// too large for growth to count. The counted top is kept small, and growth
// does not count the first lengths: either would count most small lists
// whole.
inline ForecastOptions Probing() {
  ForecastOptions options;
  options.state_count_limit = 0;
  options.early_growth_pairs = 0;
  options.enumeration_limit = std::size_t{1} << 13;
  return options;
}

}  // namespace kototsuna::testing
