// The word list editor in the window: add, edit, delete, and their texts.
#include <QAction>
#include <QPushButton>

#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Drives the word list editor with typed text, key presses and clicks, and reads the outcome back
// from the list, the count, the status line and the title. Tests that need words at the start
// write list.txt before Show(), because the window reads that file as it starts. List items are
// compared as Shift-JIS bytes, the form in which the list holds them, while the input box and the
// messages are compared as text.
class EditorTest : public WindowTest {};

TEST_F(EditorTest, AddAppendsTheWordEmptiesTheBoxAndMarksTheList) {
  Show();
  Add("しりとり");
  Add("りんご");
  EXPECT_EQ(Items(), SjisLines({"しりとり", "りんご"}));
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Status(), "追加しました");
  EXPECT_TRUE(window_->wordInput->text().isEmpty());
  // The focus returns to the emptied box, so the next word can be typed without a click.
  EXPECT_EQ(QApplication::focusWidget(), window_->wordInput);
  EXPECT_EQ(Title(), "コトツナ *");
  EXPECT_TRUE(window_->document().modified());
}

TEST_F(EditorTest, AWordLongerThanQtsDefaultInputLimitIsTakenWhole) {
  Show();
  std::string word;
  // 20,000 rounds of two kana give 40,000 characters, above the 32,767 that a QLineEdit accepts by
  // default; without a raised limit the word would be cut.
  for (int i = 0; i < 20000; ++i) word += "あい";  // 40,000 characters
  Add(word.c_str());
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0], Utf8ToShiftJis(word));
  EXPECT_EQ(Status(), "追加しました");
}

TEST_F(EditorTest, EnterInTheInputBoxAdds) {
  Show();
  Type(window_->wordInput, "ごりら");
  QTest::keyClick(window_->wordInput, Qt::Key_Return);
  EXPECT_EQ(Items(), SjisLines({"ごりら"}));
  Type(window_->wordInput, "らっぱ");
  // Qt reports the keypad's Enter as a key of its own, so handling only Key_Return would miss it.
  QTest::keyClick(window_->wordInput, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Items(), SjisLines({"ごりら", "らっぱ"}));
  EXPECT_EQ(Status(), "追加しました");
}

TEST_F(EditorTest, EnterWithTheOptionFocusedAddsButNotInTheResultMemo) {
  Show();
  Type(window_->wordInput, "ごりら");
  window_->foldCheckBox->setFocus();
  QTest::keyClick(window_->foldCheckBox, Qt::Key_Return);
  EXPECT_EQ(Items(), SjisLines({"ごりら"}));

  Type(window_->wordInput, "らっぱ");
  window_->resultView->setFocus();
  QTest::keyClick(window_->resultView, Qt::Key_Return);
  // らっぱ was typed but Return in the memo did not add it, so the list still holds the one word.
  EXPECT_EQ(Items(), SjisLines({"ごりら"}));
}

struct RefusedCase {
  const char* name;
  const char* typed;
  const char* message;
};

// googletest prints a failing parameter through this operator; without it the struct would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

// EditorTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedWordTest : public EditorTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWordTest, ShowsTheMessageAndChangesNothing) {
  // One word is there from the start, so a lost or added item would show.
  WriteBytes(PathIn("list.txt"), Sjis("さかな\r\n"));
  Show();
  Type(window_->wordInput, GetParam().typed);
  QTest::keyClick(window_->wordInput, Qt::Key_Return);
  EXPECT_EQ(Status(), GetParam().message);
  EXPECT_EQ(Items(), SjisLines({"さかな"}));
  EXPECT_EQ(Count(), "1");
  // A refused word stays in the box to be corrected, whereas an accepted one is removed from it.
  EXPECT_EQ(window_->wordInput->text(), QString::fromUtf8(GetParam().typed));
  EXPECT_EQ(Title(), "コトツナ");
}

// The message quotes the first character that is refused: リ for リンゴ, r for ringo. Blanks are not
// trimmed but refused, and half and full width are quoted as typed. んだ and らー fail only by their
// first or last character, so they get messages of their own.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedWordTest,
    ::testing::Values(RefusedCase{"Empty", "", "文字数不足です（2文字以上）"},
                      RefusedCase{"OneKana", "あ", "文字数不足です（2文字以上）"},
                      RefusedCase{"LeadingBlank", " りんご", "「 」は使えない文字です"},
                      RefusedCase{"TrailingFullWidthBlank", "りんご　", "「　」は使えない文字です"},
                      RefusedCase{"Katakana", "リンゴ",
                                  "「リ」は使えない文字です（ルール「カタカナとひらがなを区別しない」で使えます）"},
                      RefusedCase{"Latin", "ringo", "「r」は使えない文字です"},
                      RefusedCase{"StartsWithN", "んだ", "「ん」で始まる語は登録できません"},
                      RefusedCase{
                          "EndsWithBar", "らー",
                          "「ー」で終わる語は登録できません（ルール「語尾の「ー」は前の字で続ける」で使えます）"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, DuplicateIsRefusedByExactBytesWithoutMarking) {
  // Reading a file keeps repeated lines; only adding a word refuses a duplicate.
  WriteBytes(PathIn("list.txt"), Sjis("かっこう\r\nかっこう\r\n"));
  Show();
  Add("かっこう");
  EXPECT_EQ(Status(), "すでに登録されています");
  EXPECT_EQ(window_->wordInput->text(), "かっこう");
  EXPECT_EQ(Items(), SjisLines({"かっこう", "かっこう"}));
  EXPECT_EQ(Title(), "コトツナ");

  // Folding never applies to the duplicate check, ticked or not.
  window_->foldCheckBox->setChecked(true);
  // がっこう differs from かっこう in its first kana, so its bytes differ and it counts as a new word.
  Add("がっこう");
  EXPECT_EQ(Status(), "追加しました");
  EXPECT_EQ(Items(), SjisLines({"かっこう", "かっこう", "がっこう"}));
}

TEST_F(EditorTest, F2TakesTheSelectedWordBackForEditingAndAddPutsItLast) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\nめだか\r\n"));
  Show();
  // A half-typed word is put in the box to show that F2 replaces it.
  Type(window_->wordInput, "かきかけ");
  window_->wordList->setFocus();
  window_->wordList->setCurrentIndex(window_->wordList->model()->index(0, 0));
  QTest::keyClick(window_->wordList, Qt::Key_F2);
  EXPECT_EQ(window_->wordInput->text(), "りす");
  EXPECT_EQ(Items(), SjisLines({"すずめ", "めだか"}));
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Status(), "編集して追加し直して下さい");
  EXPECT_EQ(Title(), "コトツナ *");
  EXPECT_EQ(QApplication::focusWidget(), window_->wordList);

  // The focus is still on the list, so the word is added by the button. りす was first and comes
  // back last: an edit is a removal followed by an ordinary add.
  QTest::mouseClick(window_->addButton, Qt::LeftButton);
  EXPECT_EQ(Items(), SjisLines({"すずめ", "めだか", "りす"}));
}

TEST_F(EditorTest, DeleteKeyRemovesTheSelectedWordOnly) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\nめだか\r\n"));
  Show();
  // This add sets the status text that the delete below must leave alone.
  Add("かめ");
  window_->wordList->setFocus();
  window_->wordList->setCurrentIndex(window_->wordList->model()->index(1, 0));
  QTest::keyClick(window_->wordList, Qt::Key_Delete);
  EXPECT_EQ(Items(), SjisLines({"りす", "めだか", "かめ"}));
  EXPECT_EQ(Count(), "3");
  EXPECT_EQ(Status(), "追加しました");  // delete leaves the status as it was
  // No neighbour is selected after a delete, so pressing the key again cannot remove a second
  // word.
  EXPECT_EQ(SelectedRow(window_->wordList), -1);

  // Nothing selected: neither key does anything.
  QTest::keyClick(window_->wordList, Qt::Key_Delete);
  QTest::keyClick(window_->wordList, Qt::Key_F2);
  EXPECT_EQ(Items(), SjisLines({"りす", "めだか", "かめ"}));
  EXPECT_TRUE(window_->wordInput->text().isEmpty());
}

TEST_F(EditorTest, MenuCommandsWithoutSelectionDoNothing) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\n"));
  Show();
  window_->editWordAction->trigger();
  window_->deleteWordAction->trigger();
  EXPECT_EQ(Items(), SjisLines({"りす"}));
  EXPECT_EQ(Title(), "コトツナ");
  // The status is still the start-up prompt, since a command without a selection does not even
  // write a message.
  EXPECT_EQ(Status(), "文字を入力してENTER");
}

TEST_F(EditorTest, F2AndDeleteActOnTheListOnlyWhileItHasTheFocus) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\n"));
  Show();
  // A row is selected on purpose: the keys must follow the focus, not the selection.
  window_->wordList->setCurrentIndex(window_->wordList->model()->index(0, 0));
  window_->wordInput->setFocus();
  Type(window_->wordInput, "あいう");
  window_->wordInput->setCursorPosition(0);
  QTest::keyClick(window_->wordInput, Qt::Key_Delete);
  QTest::keyClick(window_->wordInput, Qt::Key_F2);
  // Delete acted on the text: with the cursor at 0 it took あ out of あいう.
  EXPECT_EQ(window_->wordInput->text(), "いう");
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ"}));
  EXPECT_EQ(Title(), "コトツナ");
}

TEST_F(EditorTest, HiddenCheckButtonWritesOkOrNgIntoTheTitle) {
  Show();
  EXPECT_TRUE(window_->checkCharactersButton->isHidden());
  Type(window_->wordInput, "りんご");
  // click() works on a hidden button too, so the check can be run without showing it.
  window_->checkCharactersButton->click();
  EXPECT_EQ(Title(), "OK");
  window_->wordInput->clear();
  Type(window_->wordInput, "リンゴ");
  window_->checkCharactersButton->click();
  // The katakana word is NG here because the folding option is not ticked.
  EXPECT_EQ(Title(), "NG");
  EXPECT_TRUE(Items().empty());
}

TEST_F(EditorTest, ListShowsDecodedWordsAndKeepsTheirBytes) {
  const std::string odd = std::string("\x82\xa0\xff\x81", 4);  // あ, then bytes no decoder accepts
  WriteBytes(PathIn("list.txt"), Sjis("ねこ") + "\r\n" + odd + "\r\n");
  Show();
  const QModelIndex first = window_->wordList->model()->index(0, 0);
  const QModelIndex second = window_->wordList->model()->index(1, 0);
  EXPECT_EQ(first.data().toString(), "ねこ");
  // Only the start is compared, because how the undecodable rest is displayed does not matter.
  EXPECT_TRUE(second.data().toString().startsWith(QString::fromUtf8("あ")));
  // The exact bytes come through a role of their own, since the displayed text could not be turned
  // back into them.
  const QByteArray held = second.data(ShiftJisListModel::kBytesRole).toByteArray();
  EXPECT_EQ(std::string(held.constData(), static_cast<std::size_t>(held.size())), odd);
}

TEST_F(EditorTest, TabVisitsTheControlsInTheDesignedOrder) {
  Show();
  window_->wordInput->setFocus();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 5; ++i) {
    // The focus is noted before each Tab, so the first entry is the starting control and the fifth
    // Tab must lead back to it.
    visited.push_back(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  const std::vector<QWidget*> expected = {window_->wordInput, window_->foldCheckBox, window_->addButton,
                                          window_->wordList, window_->resultView};
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(QApplication::focusWidget(), window_->wordInput);  // the debug panel is hidden
}

}  // namespace
}  // namespace kototsuna::testing
