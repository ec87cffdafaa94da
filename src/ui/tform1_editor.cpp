// The word list editor: add, edit and delete one word, and the word count.
#include <QString>

#include "kana/shift_jis.h"
#include "kana/word_validation.h"
#include "ui/tform1.h"
#include "ui/toolkit/t_edit.h"
#include "ui/toolkit/t_label.h"
#include "ui/toolkit/t_list_box.h"
#include "wordlist/document_state.h"

namespace kototsuna {
namespace {

// The input box's text as the Shift-JIS bytes a word is held in.
std::string InputBytes(const TEdit* edit) { return Utf8ToShiftJis(edit->text().toStdString()); }

}  // namespace

// Validity is checked before duplicates, and both before the list is touched, so a refused word
// stays in the input box to be corrected.
void TForm1::Button1Click() {
  const std::string word = InputBytes(E_Input);
  if (!IsValidWord(word)) {
    L_Exist->SetCaption(QStringLiteral("不正な文字/文字数不足です"));
    return;
  }
  // The caption needs no update here: IsRegistered has set it for both outcomes.
  if (IsRegistered()) return;
  LB_List->Add(word);
  E_Input->clear();
  ShowWordCount();
  E_Input->setFocus();
  MarkModified();
}

// Sets the success caption first and overwrites it on a match, so a call changes L_Exist even when
// nothing is added. It compares the input box's Shift-JIS bytes with each item, so it has to run
// before the box is cleared.
bool TForm1::IsRegistered() {
  L_Exist->SetCaption(QStringLiteral("追加しました"));
  const std::string word = InputBytes(E_Input);
  for (const std::string& item : LB_List->Items()) {
    if (item == word) {
      L_Exist->SetCaption(QStringLiteral("すでに登録されています"));
      return true;
    }
  }
  return false;
}

void TForm1::ShowWordCount() { L_count->SetCaption(QString::number(LB_List->Count())); }

void TForm1::Edit1Click() {
  const int row = LB_List->ItemIndex();
  if (row < 0) return;
  // The text is copied before the row is deleted. From then on the word exists only in the input
  // box, until Button1Click adds it again.
  E_Input->setText(QString::fromStdString(ShiftJisToUtf8(LB_List->Item(row))));
  LB_List->Delete(row);
  MarkModified();
  ShowWordCount();
  L_Exist->SetCaption(QStringLiteral("編集して追加し直して下さい"));
}

void TForm1::Delete2Click() {
  const int row = LB_List->ItemIndex();
  if (row < 0) return;
  LB_List->Delete(row);
  MarkModified();
  ShowWordCount();
}


void TForm1::Button2Click() {
  setWindowTitle(IsValidWord(InputBytes(E_Input)) ? QStringLiteral("OK") : QStringLiteral("NG"));
}

void TForm1::MarkModified() {
  ListModified = true;
  // The title is built from ListFileName, so a caller that changes the name does so before
  // marking.
  setWindowTitle(QString::fromStdString(WindowTitle(ListFileName, true)));
}

void TForm1::MarkClean() {
  ListModified = false;
  setWindowTitle(QString::fromStdString(WindowTitle(ListFileName, false)));
}

}  // namespace kototsuna
