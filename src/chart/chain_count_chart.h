// The chains of each length an exhaustive search meets, against what its
// forecast said, as the search's events bring them in.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/search_forecast.h"
#include "engine/search_outcome.h"

namespace kototsuna {

// One length of the chart.
struct LengthFigures {
  int length = 0;
  // The forecast's figure for the chains of this many words and the range
  // it put them in, as made after PHASE1; all 0 before there is a forecast.
  double forecast = 0;
  double low = 0;
  double high = 0;
  // The chains growth counted, once it reported them.
  std::optional<double> counted;
};

// A span of a logarithmic axis, from one power of ten to another.
struct DecadeSpan {
  double low = 1;
  double high = 10;
};

// Fed the run's events in the order they come (search_view.h). The
// forecast stays as PHASE1 made it, whatever the counts (the status bar's
// follows them): set beside the bars, its band shows how far off it was,
// and once the run is over it still shows what was forecast, where the
// forecast brought up to date would have become the counts themselves.
class ChainCountChart {
 public:
  // A new search: nothing shown.
  void Start() { *this = ChainCountChart(); }
  void TakeForecast(const SearchForecast& forecast);
  // PhaseStarted(phase, count): the chains of phase-1 words.
  void TakePhase(int phase, double count);
  // The last length's chains are handed over, not announced by a phase
  // when they reach the length limit.
  void TakeOutcome(const SearchOutcome& outcome);

  // Lengths 1 to the forecast's reach or the longest counted, whichever is
  // further; empty before anything came.
  std::vector<LengthFigures> Lengths() const;
  // The length of the longest chains: the outcome's once the search handed
  // them over, else the forecast's reach; 0 when neither says.
  int longest_length() const;
  // The longest length is the run's own, not the forecast's.
  bool longest_found() const { return found_length_ > 0; }
  // Every figure drawn, and a decade below the smallest, so that a length
  // with one chain still stands as a bar.
  DecadeSpan ValueSpan() const;

 private:
  std::optional<SearchForecast> forecast_;
  // [k]: the chains of k words as counted; 0 where not yet.
  std::array<double, kMaxChainLength + 1> counted_{};
  int counted_to_ = 0;
  int found_length_ = 0;
};

}  // namespace kototsuna
