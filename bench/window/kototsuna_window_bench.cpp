// kototsuna-window-bench: what the window adds to a search, and how long
// "結果表示" takes for many lines.
//
//   kototsuna-window-bench [--words N] [--no-fold] [--repeats R]
//
// 1. The first N words of the bench's everyday word list (default 90,
//    folded), searched R times (default 3) by the engine alone and R times
//    through a headless window's "検索実行"; the best times and their ratio.
// 2. A search stopped by a click on "中止" due 100 ms into it: how long after
//    the click was due the run was over.
// 3. The first search's result lines shown with "結果表示", to the first
//    paint.
// 4. The search through the window again R times with 連鎖数のグラフ open,
//    drawn as the phases come: the best time against the window's alone.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "hiragana_words.h"
#include "kana/shift_jis.h"
#include "no_dialogs.h"
#include "support/find_widget.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/line_view.h"
#include "window_search.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;
using testing::FindWidget;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Shows nothing: the engine's own cost.
class NullView final : public SearchObserver {};

struct Options {
  std::size_t words = 90;
  bool fold = true;
  int repeats = 3;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--words" && has_value) {
      options.words = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--repeats" && has_value) {
      options.repeats = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-fold") {
      options.fold = false;
    } else {
      std::fprintf(stderr, "usage: %s [--words N] [--no-fold] [--repeats R]\n", argv[0]);
      std::exit(2);
    }
  }
  return options;
}

// The best of `repeats` searches through the window with its chart open.
double BestWithChart(MainWindow& window, int repeats) {
  window.showChainChart();
  QApplication::processEvents();
  double best = 1e9;
  for (int r = 0; r < repeats; ++r) {
    const Clock::time_point start = Clock::now();
    SearchAndWait(window);
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

int Run(const Options& options) {
  std::vector<std::string> items;
  for (std::string_view word : bench::kHiraganaWords) {
    if (items.size() == options.words) break;
    items.push_back(Utf8ToShiftJis(word));
  }

  NoDialogs dialogs;
  MainWindowSetup setup;
  setup.dialogs = &dialogs;
  setup.app_dir = "/nonexistent-kototsuna-bench";  // no list.txt to read
  MainWindow window(std::move(setup));
  window.show();
  QApplication::processEvents();
  window.document().Load(items, {});
  FindWidget<QCheckBox>(window, "CheckBox1")->setChecked(options.fold);

  // Engine and window take turns, so that whatever else the machine does
  // weighs on both alike; the best time of each counts.
  double engine_best = 1e9;
  double window_best = 1e9;
  std::size_t engine_lines = 0;
  for (int r = 0; r < options.repeats; ++r) {
    NullView view;
    NeverStop poll;
    Clock::time_point start = Clock::now();
    {
      // The lines are dropped inside the timing, as the window drops the
      // previous run's lines inside its own.
      const SearchRunResult result = RunEngineSearch(items, EndRules{.fold = options.fold}, start, view, poll);
      engine_lines = result.result_lines.size();
    }
    engine_best = std::min(engine_best, Seconds(Clock::now() - start));

    start = Clock::now();
    SearchAndWait(window);
    window_best = std::min(window_best, Seconds(Clock::now() - start));
  }
  const std::size_t window_lines = window.results().lines().size();
  const ChainLines found = window.results().lines();  // the stopped run below empties it

  std::printf("list: %zu everyday words%s\n", items.size(), options.fold ? ", folded" : "");
  std::printf("result lines: engine %zu, window %zu\n", engine_lines, window_lines);
  std::printf("outcome: %s\n", FindWidget<ClickableLabel>(window, "L_Result")->text().toStdString().c_str());
  std::printf("engine alone:     %.3f s (best of %d)\n", engine_best, options.repeats);
  std::printf("through window:   %.3f s (best of %d)\n", window_best, options.repeats);
  std::printf("window / engine:  %.3f\n", window_best / engine_best);

  // A stop clicked while growth runs: the click waits for the next hand-over.
  const auto due_after = std::chrono::milliseconds(100);
  QTimer::singleShot(due_after, &window, [&window] { FindWidget<QPushButton>(window, "SB2")->click(); });
  const Clock::time_point start = Clock::now();
  const Clock::time_point due = start + due_after;
  SearchAndWait(window);
  const Clock::time_point over = Clock::now();
  if (FindWidget<ClickableLabel>(window, "L_Result")->text() == QStringLiteral("検索を中止しました")) {
    std::printf("stop: run over %.1f ms after the click was due\n", Seconds(over - due) * 1000);
  } else {
    std::printf("stop: the search ended before the click (%.3f s); use a larger list\n", Seconds(over - start));
  }

  // 結果表示 of the first search's lines: set, and the first paint.
  window.results().Set(found);
  FindWidget<LineView>(window, "Memo_Result")->clear();
  QApplication::processEvents();
  const Clock::time_point show_start = Clock::now();
  window.showResults();
  FindWidget<LineView>(window, "Memo_Result")->repaint();
  QApplication::processEvents();
  const double show_seconds = Seconds(Clock::now() - show_start);
  std::printf("結果表示 of %zu lines: %.3f s (memo shows %zu lines)\n", window.results().lines().size(), show_seconds,
              FindWidget<LineView>(window, "Memo_Result")->lineCount());

  const double chart_best = BestWithChart(window, options.repeats);
  std::printf("with the chart:   %.3f s (best of %d), %.3f of the window's alone\n", chart_best, options.repeats,
              chart_best / window_best);
  return 0;
}

}  // namespace
}  // namespace kototsuna

int main(int argc, char** argv) {
  const kototsuna::Options options = kototsuna::Parse(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kototsuna::RegisterFontSubstitutions();
  return kototsuna::Run(options);
}
