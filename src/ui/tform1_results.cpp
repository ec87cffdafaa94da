// The results commands (show and save the result lines) and the debug panel.
#include <array>

#include "ui/tform1.h"
#include "ui/toolkit/t_line_view.h"
#include "ui/toolkit/t_panel.h"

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

void TForm1::SpeedButton3Click() {
  if (ResultLines) ShowResultLines(*ResultLines);
}

void TForm1::N39Click() {
  if (ResultLines) ShowResultLines(*ResultLines);
}

void TForm1::SpeedButton4Click() {
  if (const std::optional<std::string> path = Execute(SaveDialog2); path && ResultLines) WriteResults(*path);
}

void TForm1::N3Click() {
  if (const std::optional<std::string> path = Execute(SaveDialog2); path && ResultLines) WriteResults(*path);
}

bool TForm1::WriteResults(const std::string& path) {
  // The lines stay shared with the memo; the copy costs nothing.
  const ChainLines lines = *ResultLines;
  return WriteLines(path, lines.size(), [lines](const LineSink& put) { return lines.ForEachLine(put); });
}

void TForm1::Label1Click() { UnlockStep(kListLabel); }

void TForm1::Label2Click() { UnlockStep(kInputLabel); }

void TForm1::Label3Click() { UnlockStep(kResultLabel); }

void TForm1::UnlockStep(int label) {
  if (label != kDebugUnlockSequence[static_cast<std::size_t>(DebugUnlockStep)]) return;
  if (DebugUnlockStep + 1 < static_cast<int>(kDebugUnlockSequence.size())) {
    ++DebugUnlockStep;
  } else {
    Panel_Debug->show();
  }
}

void TForm1::SpeedButton1Click() { Panel_Debug->hide(); }

}  // namespace kototsuna
