// The search drawn as a chart: opened from the results menu, filled in by
// the exhaustive search phase by phase, and by the unbounded search's
// best length and bound.
#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/search_forecast.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"
#include "ui/chart/chain_chart_window.h"
#include "ui/chart/chart_texts.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

const char* const kWorkedExample = "りす\r\nすずめ\r\nめだか\r\nかめ\r\n";

const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す"};

// Words k0k1, k1k2, …: one line of `words` words, so there are
// words - k + 1 chains of k words.
std::string LineList(int words) {
  std::string list;
  for (int i = 0; i < words; ++i) list += Sjis((std::string(kKana[i]) + kKana[i + 1] + "\r\n").c_str());
  return list;
}

// A circuit of three words with a one-way bridge into a circuit of six
// and one into a circuit of four: the first integer program takes both
// circuits at once, so the first report is not yet a proof. The longest
// chain goes round the three, over the bridge and round the six: 10 words.
std::string CircuitsAndBridges() {
  const char* const words[] = {"あるい", "いるう", "うるあ", "あろえ", "えるお", "おるか", "かるき",
                               "きるく", "くるえ", "あろけ", "けるこ", "こるさ", "さるし",
                               "しるす", "するせ", "せるけ"};
  std::string list;
  for (const char* word : words) list += Sjis(word) + "\r\n";
  return list;
}

using Points = std::vector<std::pair<double, double>>;

Points PointsOf(const QXYSeries* series) {
  Points points;
  for (const QPointF& point : series->points()) points.emplace_back(point.x(), point.y());
  return points;
}

class ChartTest : public WindowTest {
 protected:
  // Shows the window with `list_bytes` as list.txt; every look at the stop
  // flag and every report of the unbounded search reaches on_poll_.
  void ShowWithList(const std::string& list_bytes) {
    WriteBytes(PathIn("list.txt"), list_bytes);
    MainWindowSetup setup;
    setup.poll_check_every = 1;
    setup.poll_hook = [this] {
      if (on_poll_) on_poll_();
    };
    Show(std::move(setup));
  }

  void OpenChart() { FindWidget<QAction>(*window_, "ChainChart")->trigger(); }
  void Search() {
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
    AwaitRun();
  }
  void PressF6() {
    QTest::keyClick(window_.get(), Qt::Key_F6);
    AwaitRun();
  }

  QWidget* ChartWindow() const { return FindWidget<QWidget>(*window_, "ChainChartWindow"); }
  QChart* Chart() const { return FindWidget<QChartView>(*window_, "ChainChartView")->chart(); }

  // The one series of the chart named `name`; none throws, as FindWidget.
  template <typename Series>
  Series* SeriesNamed(const char* name) const {
    Series* found = nullptr;
    int count = 0;
    for (QAbstractSeries* series : Chart()->series()) {
      if (series->objectName() != QLatin1String(name)) continue;
      found = qobject_cast<Series*>(series);
      ++count;
    }
    if (count != 1 || found == nullptr) throw std::logic_error(std::string("no one series named ") + name);
    return found;
  }
  bool HasSeries(const char* name) const {
    for (QAbstractSeries* series : Chart()->series()) {
      if (series->objectName() == QLatin1String(name)) return true;
    }
    return false;
  }

  // The bars as drawn: each bar's length and height, above the floor they
  // stand on.
  std::map<int, double> Bars() const {
    const QAreaSeries* bars = SeriesNamed<QAreaSeries>("CountedBars");
    std::map<int, double> heights;
    if (bars->lowerSeries()->count() == 0) return heights;
    const double floor = bars->lowerSeries()->at(0).y();
    for (const QPointF& point : bars->upperSeries()->points()) {
      if (point.y() > floor) heights[static_cast<int>(std::lround(point.x()))] = point.y();
    }
    return heights;
  }

  std::function<void()> on_poll_;
};

TEST_F(ChartTest, OpensFromTheResultsMenuInAWindowOfItsOwn) {
  Show();
  EXPECT_TRUE(ChartWindow()->isHidden());
  OpenChart();
  QWidget* chart_window = ChartWindow();
  EXPECT_TRUE(chart_window->isVisible());
  EXPECT_TRUE(chart_window->isWindow());
  EXPECT_EQ(chart_window->windowModality(), Qt::NonModal);
  EXPECT_EQ(chart_window->windowTitle(), kChartWindowTitle);
  EXPECT_EQ(Chart()->title(), kNoRunChartTitle);
  EXPECT_TRUE(Chart()->series().isEmpty());
  // The main window goes on taking input beside it.
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The worked example: 4 words, 4 pairs, 2 chains of three, 1 of four.
TEST_F(ChartTest, AfterASearchTheBarsAreThePhaseCountsWithinTheForecastsBand) {
  ShowWithList(Sjis(kWorkedExample));
  OpenChart();
  Search();
  EXPECT_EQ(Chart()->title(), kChainsChartTitle);
  EXPECT_EQ(Bars(), (std::map<int, double>{{1, 4}, {2, 4}, {3, 2}, {4, 1}}));

  const WordTable table(window_->document().items(), EndRules{});
  const SearchForecast forecast = ForecastSearch(table, WordClasses(table));
  Points high;
  Points low;
  Points central;
  for (int k = 1; k <= forecast.reach; ++k) {
    const auto at = static_cast<std::size_t>(k);
    high.emplace_back(k, forecast.word_chains_high[at]);
    low.emplace_back(k, forecast.word_chains_low[at]);
    central.emplace_back(k, forecast.word_chains[at]);
  }
  const QAreaSeries* band = SeriesNamed<QAreaSeries>("ForecastBand");
  EXPECT_EQ(PointsOf(band->upperSeries()), high);
  EXPECT_EQ(PointsOf(band->lowerSeries()), low);
  EXPECT_EQ(PointsOf(SeriesNamed<QLineSeries>("ForecastLine")), central);

  const QScatterSeries* longest = SeriesNamed<QScatterSeries>("LongestMark");
  EXPECT_EQ(PointsOf(longest), (Points{{4, 1}}));
  EXPECT_EQ(longest->name(), "最長4語");
}

// Growth's phases reach the chart as they come: at every look at the stop
// flag, the bars drawn are the lengths counted so far.
TEST_F(ChartTest, TheBarsFillInPhaseByPhase) {
  ShowWithList(LineList(6));
  OpenChart();
  std::vector<std::map<int, double>> drawn;
  on_poll_ = [&] {
    FindWidget<ChainChartWindow>(*window_, "ChainChartWindow")->refresh();
    std::map<int, double> bars = Bars();
    if (drawn.empty() || drawn.back() != bars) drawn.push_back(std::move(bars));
  };
  Search();
  const std::map<int, double> all = {{1, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}};
  EXPECT_EQ(Bars(), all);
  ASSERT_GE(drawn.size(), 3u);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // One more length each time, and never a figure other than the end's.
    const std::map<int, double> shown_first(all.begin(), std::next(all.begin(), static_cast<long>(drawn[i].size())));
    EXPECT_EQ(drawn[i], shown_first) << "drawing " << i;
    if (i > 0) {
      EXPECT_GT(drawn[i].size(), drawn[i - 1].size());
    }
  }
}

// A chart opened after the run shows how it ended; during a run, when the
// results menu is locked, F7 opens it.
TEST_F(ChartTest, OpenedAfterTheRunOrWithF7DuringIt) {
  ShowWithList(LineList(3));
  Search();
  OpenChart();
  EXPECT_EQ(Bars(), (std::map<int, double>{{1, 3}, {2, 2}, {3, 1}}));
  ChartWindow()->close();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  bool shown_during_run = false;
  on_poll_ = [&] {
    if (shown_during_run) return;
    QTest::keyClick(window_.get(), Qt::Key_F7);
    shown_during_run = ChartWindow()->isVisible();
  };
  Search();
  EXPECT_TRUE(shown_during_run);
}

// After F6 the chart shows the best length and the bound over time, which
// meet at the proven length; the next search draws its own chains again.
TEST_F(ChartTest, TheUnboundedSearchEndsWhereBestAndBoundMeet) {
  ShowWithList(CircuitsAndBridges());
  OpenChart();
  PressF6();
  ASSERT_TRUE(Outcome().contains("10")) << Outcome().toStdString();
  EXPECT_EQ(Chart()->title(), kUnboundedChartTitle);
  const Points best = PointsOf(SeriesNamed<QLineSeries>("BestLength"));
  const Points bound = PointsOf(SeriesNamed<QLineSeries>("ProvenBound"));
  ASSERT_FALSE(best.empty());
  ASSERT_EQ(best.size(), bound.size());
  EXPECT_EQ(best.back().second, 10);
  EXPECT_EQ(bound.back().second, 10);
  // The first report was no proof yet: the bound came down to the best.
  EXPECT_GT(bound.front().second, best.front().second);
  for (std::size_t i = 1; i < best.size(); ++i) {
    EXPECT_GE(best[i].first, best[i - 1].first);
    EXPECT_GE(best[i].second, best[i - 1].second);
    EXPECT_LE(bound[i].second, bound[i - 1].second);
  }
  EXPECT_FALSE(HasSeries("CountedBars"));

  Search();
  EXPECT_EQ(Chart()->title(), kChainsChartTitle);
  EXPECT_FALSE(HasSeries("BestLength"));
  ASSERT_TRUE(HasSeries("CountedBars"));
  EXPECT_EQ(Bars().size(), 10u);
  EXPECT_EQ(Bars().at(1), 16);
}

}  // namespace
}  // namespace kototsuna::testing
