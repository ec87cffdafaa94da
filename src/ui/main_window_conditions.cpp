// The conditions on the chain from the window: marks on the selected word,
// the 条件… dialog, and the status line that says what is in force.
#include <QListView>
#include <QStatusBar>

#include "kana/shift_jis.h"
#include "ui/condition_texts.h"
#include "ui/main_window.h"
#include "ui/widgets/list_views.h"

namespace kototsuna {

void MainWindow::markSelectedWord(WordMark mark) {
  const int row = SelectedRow(wordList);
  if (row < 0) return;
  document_.Mark(static_cast<std::size_t>(row), mark);
  showConditions();
}

void MainWindow::clearSelectedMarks() {
  const int row = SelectedRow(wordList);
  if (row < 0) return;
  document_.ClearMarks(static_cast<std::size_t>(row));
  showConditions();
}

void MainWindow::editConditions() {
  if (state_ != WindowState::kIdle) return;
  const EndRules rules = endRules();
  ConditionsDialogSettings settings;
  const auto shown = [](const std::optional<std::string>& kana) {
    return kana ? QString::fromStdString(ShiftJisToUtf8(*kana)) : QString();
  };
  settings.first_kana = shown(document_.first_kana());
  settings.last_kana = shown(document_.last_kana());
  settings.conditions_text = ConditionsListText(document_);
  settings.kana_refusal = [rules](const QString& kana) { return KanaConditionRefusal(kana, rules); };
  const std::optional<ConditionsAnswer> answer = dialogs().EditConditions(this, settings);
  if (!answer) return;
  if (answer->clear_all) {
    document_.ClearConditions();
    statusLine->showMessage(QStringLiteral("条件をすべて外しました"));
    return;
  }
  // The dialog checks as the user types; a kana it let through all the
  // same is refused here rather than searched under.
  for (const QString& kana : {answer->first_kana, answer->last_kana}) {
    if (const QString refusal = KanaConditionRefusal(kana, rules); !refusal.isEmpty()) {
      statusLine->showMessage(refusal);
      return;
    }
  }
  document_.SetFirstKana(KanaCondition(answer->first_kana));
  document_.SetLastKana(KanaCondition(answer->last_kana));
  showConditions();
}

void MainWindow::showConditions() {
  const QString line = ConditionsLine(document_);
  if (line.isEmpty()) {
    statusLine->clearMessage();
  } else {
    statusLine->showMessage(line);
  }
}

}  // namespace kototsuna
