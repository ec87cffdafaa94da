/*
 * Gathers a run's forecast and its counted chains per length, and lays them side by side for
 * drawing. The Take methods only store what arrives. Lengths() merges both afresh on each call,
 * and ValueSpan() reads its figures through it, so the axis fits the same lengths.
 */
#include "chart/chain_count_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kototsuna {

void ChainCountChart::TakeForecast(const SearchForecast& forecast) { forecast_ = forecast; }

void ChainCountChart::TakePhase(int phase, double count) {
  // A phase's count is for the length before it: PHASE3's goes under length 2. PHASE1 would give
  // length 0 and is dropped; the upper check keeps the index inside counted_.
  const int length = phase - 1;
  if (length < 1 || length > kMaxChainLength) return;
  counted_[static_cast<std::size_t>(length)] = count;
  counted_to_ = std::max(counted_to_, length);
}

void ChainCountChart::TakeOutcome(const SearchOutcome& outcome) {
  const int length = outcome.longest_length;
  if (length < 1 || length > kMaxChainLength) return;
  found_length_ = length;
  counted_[static_cast<std::size_t>(length)] = static_cast<double>(outcome.chain_count);
  counted_to_ = std::max(counted_to_, length);
}

std::vector<LengthFigures> ChainCountChart::Lengths() const {
  const int reach = forecast_ ? forecast_->reach : 0;
  const int last = std::max({reach, counted_to_, found_length_});
  std::vector<LengthFigures> lengths;
  for (int k = 1; k <= last; ++k) {
    const auto at = static_cast<std::size_t>(k);
    LengthFigures figures;
    figures.length = k;
    if (forecast_ && k <= reach) {
      figures.forecast = forecast_->word_chains[at];
      figures.low = forecast_->word_chains_low[at];
      figures.high = forecast_->word_chains_high[at];
    }
    // A 0 here means that no count came, so it stays unset.
    if (k <= counted_to_ && counted_[at] > 0) figures.counted = counted_[at];
    lengths.push_back(figures);
  }
  return lengths;
}

int ChainCountChart::longest_length() const {
  if (found_length_ > 0) return found_length_;
  return forecast_ ? forecast_->reach : 0;
}

DecadeSpan ChainCountChart::ValueSpan() const {
  double smallest = std::numeric_limits<double>::infinity();
  double largest = 0;
  for (const LengthFigures& figures : Lengths()) {
    for (const double value : {figures.forecast, figures.low, figures.high, figures.counted.value_or(0)}) {
      if (value <= 0) continue;
      smallest = std::min(smallest, value);
      largest = std::max(largest, value);
    }
  }
  if (largest == 0) return {};
  // Figures from 3 to 250 give 0.1 to 1000: floor(0.48) - 1 = -1, ceil(2.4) = 3. The 1e-9 lifts an
  // exact power, so 100 also tops out at 1000.
  return {std::pow(10.0, std::floor(std::log10(smallest)) - 1), std::pow(10.0, std::ceil(std::log10(largest) + 1e-9))};
}

}  // namespace kototsuna
