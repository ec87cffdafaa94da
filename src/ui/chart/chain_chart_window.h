// The search drawn as a chart, in a window of its own beside the main one.
#pragma once

#include <QMetaObject>
#include <QWidget>

#include "chart/chain_count_chart.h"
#include "chart/unbounded_chart.h"

class QChartView;
class QTimer;

namespace kototsuna {

class ExhaustiveRun;
class UnboundedRun;

// Shows the last run: the exhaustive search's chains per length against
// the forecast, or the unbounded search's best length and bound over time.
// A run's events go into the figures as they come; the chart is drawn
// again at the owner's ticks while the run goes on, and once more as it
// ends, so a run of thousands of phases or reports draws a few times a
// second at most. Not modal: the main window stays usable beside it.
class ChainChartWindow final : public QWidget {
  Q_OBJECT

 public:
  // A window of its own, closed and destroyed with `owner`.
  explicit ChainChartWindow(QWidget* owner);

  // Starts over for `run`, whose events it takes until it finishes, drawn
  // again at each of `ticks`' timeouts.
  void watch(ExhaustiveRun& run, const QTimer& ticks);
  void watch(UnboundedRun& run, const QTimer& ticks);

  // Draws what came since it last drew, when it is on screen.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  enum class Shown { kNoRun, kChainCounts, kUnboundedRun };
  // Draws again at each of `ticks`' timeouts, and no longer at the last
  // run's.
  void followTicks(const QTimer& ticks);
  void runEnded();
  void draw();

  QChartView* view_;
  Shown shown_ = Shown::kNoRun;
  ChainCountChart chain_counts_;
  UnboundedChart unbounded_run_;
  bool stale_ = true;
  QMetaObject::Connection ticks_;
};

}  // namespace kototsuna
