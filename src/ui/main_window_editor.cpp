// The word list editor: add, edit and delete one word, and the word count.
#include <QLineEdit>
#include <QListView>
#include <QString>

#include "kana/shift_jis.h"
#include "kana/word_validation.h"
#include "ui/main_window.h"
#include "ui/rule_texts.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/list_views.h"

namespace kototsuna {
namespace {

// The input box's text as the Shift-JIS bytes a word is held in.
std::string InputBytes(const QLineEdit* edit) { return Utf8ToShiftJis(edit->text().toStdString()); }

}  // namespace

void MainWindow::addWord() {
  const std::string word = InputBytes(wordInput);
  const EndRules rules = endRules();
  const WordCheck check = CheckWord(word, rules);
  switch (document_.Add(word, rules)) {
    case WordListDocument::AddOutcome::kInvalid:
      inputStatusLabel->setCaption(RefusalText(check));
      return;
    case WordListDocument::AddOutcome::kDuplicate:
      inputStatusLabel->setCaption(QStringLiteral("すでに登録されています"));
      return;
    case WordListDocument::AddOutcome::kAdded:
      inputStatusLabel->setCaption(QStringLiteral("追加しました"));
      break;
  }
  wordInput->clear();
  showWordCount();
  wordInput->setFocus();
  updateTitle();
}

void MainWindow::showWordCount() { wordCountLabel->setCaption(QString::number(document_.size())); }

void MainWindow::editWord() {
  const int row = SelectedRow(wordList);
  if (row < 0) return;
  const bool had_conditions = document_.has_conditions();
  const std::string word = document_.TakeForEdit(static_cast<std::size_t>(row));
  // The word's marks wait for it to come back; the others may have moved.
  if (had_conditions) showConditions();
  wordInput->setText(QString::fromStdString(ShiftJisToUtf8(word)));
  // The word left the list; nothing else becomes selected.
  wordList->clearSelection();
  updateTitle();
  showWordCount();
  inputStatusLabel->setCaption(QStringLiteral("編集して追加し直して下さい"));
}

void MainWindow::deleteWord() {
  const int row = SelectedRow(wordList);
  if (row < 0) return;
  const bool had_conditions = document_.has_conditions();
  document_.Remove(static_cast<std::size_t>(row));
  if (had_conditions) showConditions();
  wordList->clearSelection();
  updateTitle();
  showWordCount();
}

void MainWindow::checkCharacters() {
  setWindowTitle(CheckWord(InputBytes(wordInput), endRules()).ok() ? QStringLiteral("OK") : QStringLiteral("NG"));
}

void MainWindow::updateTitle() {
  // Qt reads "[*]" in a title as the place of its own modified mark; doubled
  // it shows as itself, as a file name holding it must.
  setWindowTitle(QString::fromStdString(document_.Title()).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

}  // namespace kototsuna
