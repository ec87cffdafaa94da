/*
 * Keeps a chart of the run being watched up to date without redrawing at every event. Signals from
 * the run only update one of two figure objects and set stale_; the actual drawing happens in
 * refresh, called by the owner's timer, when the window is shown and when the run ends. shown_
 * selects which of the two figure objects is drawn.
 */
#include "ui/chart/chain_chart_window.h"

#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/chart/chart_drawing.h"
#include "ui/chart/chart_texts.h"
#include "ui/exhaustive_run.h"
#include "ui/unbounded_run.h"
#include "ui/utf8.h"

namespace kototsuna {

// Qt::Window makes this a top-level window even though it has a parent; the parent still owns it.
ChainChartWindow::ChainChartWindow(QWidget* owner) : QWidget(owner, Qt::Window), view_(new QChartView(this)) {
  setObjectName(QStringLiteral("ChainChartWindow"));
  setWindowTitle(Utf8(kChartWindowTitle));
  view_->setObjectName(QStringLiteral("ChainChartView"));
  view_->setRenderHint(QPainter::Antialiasing);
  view_->chart()->legend()->setAlignment(Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  resize(720, 480);
}

// The figures are started over and shown_ is set before followTicks, because that call draws at
// once if the window is open. Watch a given run only once: a second call would connect its signals
// again and feed each event in twice.
void ChainChartWindow::watch(ExhaustiveRun& run, const QTimer& ticks) {
  chain_counts_.Start();
  shown_ = Shown::kChainCounts;
  followTicks(ticks);
  connect(&run, &ExhaustiveRun::forecastFigures, this, [this](const SearchForecast& forecast) {
    chain_counts_.TakeForecast(forecast);
    stale_ = true;
  });
  connect(&run, &ExhaustiveRun::phaseCounted, this, [this](int phase, double count) {
    chain_counts_.TakePhase(phase, count);
    stale_ = true;
  });
  connect(&run, &ExhaustiveRun::finished, this, [this](const ExhaustiveRunEnd& end) {
    // A failed run's result is not taken, but runEnded still follows, so the ticks stop and the
    // figures gathered until then are drawn.
    if (!end.failure) chain_counts_.TakeOutcome(end.result.outcome);
    runEnded();
  });
}

void ChainChartWindow::watch(UnboundedRun& run, const QTimer& ticks) {
  unbounded_run_.Start();
  shown_ = Shown::kUnboundedRun;
  followTicks(ticks);
  connect(&run, &UnboundedRun::progressed, this, [this](const UnboundedProgress& latest) {
    unbounded_run_.TakeProgress(latest.progress);
    stale_ = true;
  });
  connect(&run, &UnboundedRun::finished, this, [this](const UnboundedRunEnd& end) {
    if (!end.failure) unbounded_run_.TakeResult(end.result);
    runEnded();
  });
}

void ChainChartWindow::followTicks(const QTimer& ticks) {
  // Without this, each watched run would add another connection and one timeout would call refresh
  // several times. Before the first run ticks_ is an empty connection, and disconnecting it does
  // nothing.
  disconnect(ticks_);
  ticks_ = connect(&ticks, &QTimer::timeout, this, &ChainChartWindow::refresh);
  stale_ = true;
  refresh();
}

void ChainChartWindow::runEnded() {
  disconnect(ticks_);
  // Set even if no event came since the last tick, so that the final state is drawn.
  stale_ = true;
  refresh();
}

void ChainChartWindow::refresh() {
  // While the window is hidden stale_ stays set, so nothing is lost: the figures keep growing and
  // the next showEvent draws them.
  if (!stale_ || isHidden()) return;
  stale_ = false;
  draw();
}

void ChainChartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void ChainChartWindow::draw() {
  QChart& chart = *view_->chart();
  switch (shown_) {
    case Shown::kNoRun:
      DrawNoRun(chart);
      break;
    case Shown::kChainCounts:
      DrawChainCounts(chart, chain_counts_);
      break;
    case Shown::kUnboundedRun:
      DrawUnboundedRun(chart, unbounded_run_);
      break;
  }
}

}  // namespace kototsuna
