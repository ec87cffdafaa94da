// The results commands (show and save the result lines) and the debug panel.
#include <array>

#include "ui/main_window.h"
#include "ui/widgets/bevel_panel.h"
#include "ui/widgets/line_view.h"

namespace kototsuna {
namespace {

// The header labels, as the unlock sequence names them.
enum HeaderLabel { kListLabel, kInputLabel, kResultLabel };

// The hidden order in which one click on each header label opens the debug
// panel: "結果", then "単語リスト", then "単語登録". Clicks out of turn are
// ignored and undo nothing, so 結果, 結果, 単語登録, 単語リスト, 単語登録
// opens it on the last click.
constexpr std::array<HeaderLabel, 3> kDebugUnlockSequence = {kResultLabel, kListLabel, kInputLabel};

}  // namespace

void MainWindow::showResults() { showResultLines(results_.lines()); }

void MainWindow::saveResults() {
  const std::optional<std::string> path = chooseFile(file_dialogs_.save_results, true);
  if (!path) return;
  // The lines stay shared with the view; the copy costs nothing.
  const ChainLines lines = results_.lines();
  writeLines(*path, lines.size(), [lines](const LineSink& put) { return lines.ForEachLine(put); }, LineEnd::kCrLf,
             {});
}

void MainWindow::listHeaderClicked() { unlockStep(kListLabel); }

void MainWindow::inputHeaderClicked() { unlockStep(kInputLabel); }

void MainWindow::resultHeaderClicked() { unlockStep(kResultLabel); }

void MainWindow::unlockStep(int label) {
  if (label != kDebugUnlockSequence[static_cast<std::size_t>(debug_unlock_step_)]) return;
  if (debug_unlock_step_ + 1 < static_cast<int>(kDebugUnlockSequence.size())) {
    ++debug_unlock_step_;
  } else {
    debugPanel->show();
  }
}

void MainWindow::closeDebugPanel() { debugPanel->hide(); }

}  // namespace kototsuna
