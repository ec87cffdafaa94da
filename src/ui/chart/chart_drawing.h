// The chart's figures drawn as Qt Charts series, found by their
// objectNames (tests read the points back from them).
#pragma once

class QChart;

namespace kototsuna {

class ChainCountChart;
class UnboundedChart;

//   objectName      series                    what it shows
//   ForecastBand    QAreaSeries               the forecast's range per length
//   ForecastLine    QLineSeries               the forecast's figure per length
//   CountedBars     QAreaSeries               the chains counted, as bars
//   LongestMark     QScatterSeries            the longest length, on its figure
//   BestLength      QLineSeries (steps)       the unbounded search's best chain
//   ProvenBound     QLineSeries (steps)       and its proven bound

// Replaces what `chart` shows with nothing but its title.
void DrawNoRun(QChart& chart);
// Replaces what `chart` shows with the chains per length, on a
// logarithmic axis.
void DrawChainCounts(QChart& chart, const ChainCountChart& figures);
// Replaces what `chart` shows with the best length and the bound over the
// seconds of the run.
void DrawUnboundedRun(QChart& chart, const UnboundedChart& figures);

}  // namespace kototsuna
