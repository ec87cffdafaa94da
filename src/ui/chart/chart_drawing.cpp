#include "ui/chart/chart_drawing.h"

#include <QAreaSeries>
#include <QChart>
#include <QColor>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/chain_count_chart.h"
#include "chart/unbounded_chart.h"
#include "ui/chart/chart_texts.h"
#include "ui/utf8.h"

namespace kototsuna {
namespace {

// Half a bar's width, in lengths: bars of neighbouring lengths stay apart.
constexpr double kBarHalfWidth = 0.35;
// A log axis with more decades than this labels every second one, or
// every third, so that its labels never run into each other.
constexpr int kLabelledDecades = 12;

const QColor kBandColor(70, 130, 210, 70);
const QColor kForecastColor(40, 90, 170);
const QColor kBarColor(240, 150, 40, 170);
const QColor kLongestColor(200, 30, 30);
const QColor kBoundColor(120, 120, 120);

void Clear(QChart& chart, const char* title) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setTitle(Utf8(title));
}

// An area between two lines it owns, outlined a shade darker than it is
// filled.
QAreaSeries* Area(const char* name, const char* object_name, const QColor& fill) {
  auto* area = new QAreaSeries;
  area->setUpperSeries(new QLineSeries(area));
  area->setLowerSeries(new QLineSeries(area));
  area->setName(Utf8(name));
  area->setObjectName(QString::fromUtf8(object_name));
  area->setBrush(fill);
  area->setPen(QPen(fill.darker(130), 1));
  return area;
}

QValueAxis* WholeNumberAxis(const char* title, double low, double high) {
  auto* axis = new QValueAxis;
  axis->setTitleText(Utf8(title));
  axis->setRange(low, high);
  axis->setLabelFormat(QStringLiteral("%.0f"));
  return axis;
}

QLogValueAxis* DecadeAxis(const DecadeSpan& span) {
  auto* axis = new QLogValueAxis;
  axis->setTitleText(Utf8(kChainsAxisTitle));
  const int decades = static_cast<int>(std::lround(std::log10(span.high / span.low)));
  axis->setBase(std::pow(10.0, (decades + kLabelledDecades - 1) / kLabelledDecades));
  axis->setRange(span.low, span.high);
  axis->setLabelFormat(QStringLiteral("%g"));
  return axis;
}

void Attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

// The forecast's range as a band and its figure as a line, from the
// first length it has a figure for to the last.
void AddForecast(QChart& chart, const std::vector<LengthFigures>& lengths, double floor, QAbstractAxis* x,
                 QAbstractAxis* y) {
  QAreaSeries* band = Area(kForecastRangeName, "ForecastBand", kBandColor);
  auto* line = new QLineSeries;
  line->setName(Utf8(kForecastName));
  line->setObjectName(QStringLiteral("ForecastLine"));
  line->setPen(QPen(kForecastColor, 2, Qt::DashLine));
  for (const LengthFigures& figures : lengths) {
    if (figures.forecast <= 0) continue;
    band->upperSeries()->append(figures.length, std::max(figures.high, floor));
    band->lowerSeries()->append(figures.length, std::max(figures.low, floor));
    line->append(figures.length, std::max(figures.forecast, floor));
  }
  Attach(chart, band, x, y);
  Attach(chart, line, x, y);
}

// The counted lengths as bars standing on the axis's floor: one area whose
// upper line rises to each count and falls back between them.
void AddCounted(QChart& chart, const std::vector<LengthFigures>& lengths, double floor, QAbstractAxis* x,
                QAbstractAxis* y) {
  QAreaSeries* bars = Area(kCountedName, "CountedBars", kBarColor);
  QLineSeries* top = bars->upperSeries();
  for (const LengthFigures& figures : lengths) {
    if (!figures.counted) continue;
    const double left = figures.length - kBarHalfWidth;
    const double right = figures.length + kBarHalfWidth;
    top->append({{left, floor}, {left, *figures.counted}, {right, *figures.counted}, {right, floor}});
  }
  if (top->count() > 0) {
    bars->lowerSeries()->append({{top->at(0).x(), floor}, {top->at(top->count() - 1).x(), floor}});
  }
  Attach(chart, bars, x, y);
}

void AddLongest(QChart& chart, const ChainCountChart& figures, const std::vector<LengthFigures>& lengths,
                QAbstractAxis* x, QAbstractAxis* y) {
  const int longest = figures.longest_length();
  if (longest < 1 || longest > static_cast<int>(lengths.size())) return;
  const LengthFigures& at = lengths[static_cast<std::size_t>(longest - 1)];
  const double value = at.counted.value_or(at.forecast);
  if (value <= 0) return;
  auto* mark = new QScatterSeries;
  mark->setObjectName(QStringLiteral("LongestMark"));
  const QString name = Utf8(figures.longest_found() ? kLongestFoundName : kLongestForecastName).arg(longest);
  mark->setName(name);
  mark->setColor(kLongestColor);
  mark->setMarkerSize(12);
  mark->setPointLabelsFormat(name);
  mark->setPointLabelsVisible(true);
  // At the last length the label reaches past the plot area's edge.
  mark->setPointLabelsClipping(false);
  mark->append(longest, value);
  Attach(chart, mark, x, y);
}

// Each figure held until the next point, where it steps to the new one.
QLineSeries* Steps(const char* name, const char* object_name, const QPen& pen,
                   const std::vector<UnboundedPoint>& points, int UnboundedPoint::*figure) {
  auto* steps = new QLineSeries;
  steps->setName(Utf8(name));
  steps->setObjectName(QString::fromUtf8(object_name));
  steps->setPen(pen);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) steps->append(points[i].seconds, points[i - 1].*figure);
    steps->append(points[i].seconds, points[i].*figure);
  }
  return steps;
}

}  // namespace

void DrawNoRun(QChart& chart) { Clear(chart, kNoRunChartTitle); }

void DrawChainCounts(QChart& chart, const ChainCountChart& figures) {
  Clear(chart, kChainsChartTitle);
  const std::vector<LengthFigures> lengths = figures.Lengths();
  const DecadeSpan span = figures.ValueSpan();
  const int last = std::max(static_cast<int>(lengths.size()), 1);
  // Short of a tick at a length beyond the last.
  QValueAxis* x = WholeNumberAxis(kLengthAxisTitle, 0.5, last + 0.9);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(1);
  x->setTickInterval(last > kLabelledDecades ? 2 : 1);
  QLogValueAxis* y = DecadeAxis(span);
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  AddForecast(chart, lengths, span.low, x, y);
  AddCounted(chart, lengths, span.low, x, y);
  AddLongest(chart, figures, lengths, x, y);
}

void DrawUnboundedRun(QChart& chart, const UnboundedChart& figures) {
  Clear(chart, kUnboundedChartTitle);
  QValueAxis* x = WholeNumberAxis(kSecondsAxisTitle, 0, std::max(figures.last_seconds(), 1.0));
  x->setLabelFormat(QStringLiteral("%g"));
  QValueAxis* y = WholeNumberAxis(kWordsAxisTitle, 0, figures.largest_figure() + 1);
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  Attach(chart,
         Steps(kProvenBoundName, "ProvenBound", QPen(kBoundColor, 2, Qt::DashLine), figures.points(),
               &UnboundedPoint::upper_bound),
         x, y);
  Attach(chart,
         Steps(kBestLengthName, "BestLength", QPen(kLongestColor, 2), figures.points(), &UnboundedPoint::best_length),
         x, y);
}

}  // namespace kototsuna
