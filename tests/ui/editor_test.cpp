// The word list editor in the window: add, edit, delete, and their texts.
#include <QAction>
#include <QPushButton>

#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Drives the list editor through its real widgets, found by object name, and reads back what the
// user would see: the list, the count, the status text, the input box and the title. A test that
// needs words at the start writes list.txt before Show(), because the window reads it while
// starting up. Items() is compared as Shift-JIS lines. The title tells whether the list counts as
// changed: it gains " *" after an add or an F2, and stays plain when a command is refused or has
// nothing to act on.
class EditorTest : public WindowTest {};

TEST_F(EditorTest, AddAppendsTheWordEmptiesTheBoxAndMarksTheList) {
  Show();
  Add("しりとり");
  Add("りんご");
  EXPECT_EQ(Items(), SjisLines({"しりとり", "りんご"}));
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Status(), "追加しました");
  EXPECT_TRUE(FindWidget<QLineEdit>(*window_, "E_Input")->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), FindWidget<QLineEdit>(*window_, "E_Input"));
  EXPECT_EQ(Title(), "コトツナ *");
  EXPECT_TRUE(window_->document().modified());
}

// QLineEdit cuts its text at 32,767 characters unless maxLength is raised. The word here is 20,000
// times two kana, so with the default limit its last 7,233 characters would be lost and the byte
// comparison would fail.
TEST_F(EditorTest, AWordLongerThanQtsDefaultInputLimitIsTakenWhole) {
  Show();
  std::string word;
  for (int i = 0; i < 20000; ++i) word += "あい";  // 40,000 characters
  Add(word.c_str());
  // Stops the test here if nothing was added, since Items()[0] below needs an element.
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0], Utf8ToShiftJis(word));
  EXPECT_EQ(Status(), "追加しました");
}

TEST_F(EditorTest, EnterInTheInputBoxAdds) {
  Show();
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "ごりら");
  QTest::keyClick(FindWidget<QLineEdit>(*window_, "E_Input"), Qt::Key_Return);
  EXPECT_EQ(Items(), SjisLines({"ごりら"}));
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "らっぱ");
  // The keypad's Enter is a different Qt key from Return, so a handler that looks for Key_Return
  // alone would miss it.
  QTest::keyClick(FindWidget<QLineEdit>(*window_, "E_Input"), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Items(), SjisLines({"ごりら", "らっぱ"}));
  EXPECT_EQ(Status(), "追加しました");
}

// Enter works as "add" beyond the input box, but not everywhere: the check box passes it on to the
// add, while the result memo does not. らっぱ is waiting in the box for the second key press, so an
// add from the memo would show up as a second item.
TEST_F(EditorTest, EnterWithTheOptionFocusedAddsButNotInTheResultMemo) {
  Show();
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "ごりら");
  FindWidget<QCheckBox>(*window_, "CheckBox1")->setFocus();
  QTest::keyClick(FindWidget<QCheckBox>(*window_, "CheckBox1"), Qt::Key_Return);
  EXPECT_EQ(Items(), SjisLines({"ごりら"}));

  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "らっぱ");
  FindWidget<LineView>(*window_, "Memo_Result")->setFocus();
  QTest::keyClick(FindWidget<LineView>(*window_, "Memo_Result"), Qt::Key_Return);
  EXPECT_EQ(Items(), SjisLines({"ごりら"}));
}

// One input that must be turned down: name becomes the test's suffix, typed goes into E_Input and
// must still be there afterwards, and message is the exact status text.
struct RefusedCase {
  const char* name;
  const char* typed;
  const char* message;
};

// Lets GoogleTest print the case by name in a failure; without it the struct would be dumped as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

class RefusedWordTest : public EditorTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWordTest, ShowsTheMessageAndChangesNothing) {
  // One valid word is in the list beforehand, so that "nothing changed" can be told apart from a
  // list that was emptied.
  WriteBytes(PathIn("list.txt"), Sjis("さかな\r\n"));
  Show();
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), GetParam().typed);
  QTest::keyClick(FindWidget<QLineEdit>(*window_, "E_Input"), Qt::Key_Return);
  EXPECT_EQ(Status(), GetParam().message);
  EXPECT_EQ(Items(), SjisLines({"さかな"}));
  EXPECT_EQ(Count(), "1");
  // The refused text stays in the box to be corrected, unlike after a successful add, which
  // empties it.
  EXPECT_EQ(FindWidget<QLineEdit>(*window_, "E_Input")->text(), QString::fromUtf8(GetParam().typed));
  EXPECT_EQ(Title(), "コトツナ");
}

// The message names the first character that cannot be used: リ for リンゴ, r for ringo. Blanks are
// not trimmed, neither the ASCII one in front nor the full-width one at the end. んだ and らー are
// long enough at two characters and are refused for where ん and ー stand. The lambda turns each
// name into a test suffix, so names must be unique and made of letters, digits or underscores.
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
  // A file may hold the same word twice and both lines are kept; the duplicate check belongs to
  // adding, not to reading.
  WriteBytes(PathIn("list.txt"), Sjis("かっこう\r\nかっこう\r\n"));
  Show();
  Add("かっこう");
  EXPECT_EQ(Status(), "すでに登録されています");
  EXPECT_EQ(FindWidget<QLineEdit>(*window_, "E_Input")->text(), "かっこう");
  EXPECT_EQ(Items(), SjisLines({"かっこう", "かっこう"}));
  EXPECT_EQ(Title(), "コトツナ");

  // Folding never applies to the duplicate check, ticked or not.
  FindWidget<QCheckBox>(*window_, "CheckBox1")->setChecked(true);
  // がっこう differs from かっこう just in the voicing of its first kana, so its bytes differ and it is
  // accepted.
  Add("がっこう");
  EXPECT_EQ(Status(), "追加しました");
  EXPECT_EQ(Items(), SjisLines({"かっこう", "かっこう", "がっこう"}));
}

TEST_F(EditorTest, F2TakesTheSelectedWordBackForEditingAndAddPutsItLast) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\nめだか\r\n"));
  Show();
  // Unfinished text in the box is not kept: F2 replaces it with the word taken from the list.
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "かきかけ");
  FindWidget<QListView>(*window_, "LB_List")->setFocus();
  FindWidget<QListView>(*window_, "LB_List")
      ->setCurrentIndex(FindWidget<QListView>(*window_, "LB_List")->model()->index(0, 0));
  QTest::keyClick(FindWidget<QListView>(*window_, "LB_List"), Qt::Key_F2);
  EXPECT_EQ(FindWidget<QLineEdit>(*window_, "E_Input")->text(), "りす");
  EXPECT_EQ(Items(), SjisLines({"すずめ", "めだか"}));
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Status(), "編集して追加し直して下さい");
  EXPECT_EQ(Title(), "コトツナ *");
  EXPECT_EQ(QApplication::focusWidget(), FindWidget<QListView>(*window_, "LB_List"));

  // The word left row 0 when F2 was pressed, so adding it again appends it: りす moves from first to
  // last.
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
  EXPECT_EQ(Items(), SjisLines({"すずめ", "めだか", "りす"}));
}

TEST_F(EditorTest, DeleteKeyRemovesTheSelectedWordOnly) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\nめだか\r\n"));
  Show();
  // Adding a word first changes the status text from its starting prompt, which lets the check
  // below show that Delete leaves it alone.
  Add("かめ");
  FindWidget<QListView>(*window_, "LB_List")->setFocus();
  FindWidget<QListView>(*window_, "LB_List")
      ->setCurrentIndex(FindWidget<QListView>(*window_, "LB_List")->model()->index(1, 0));
  QTest::keyClick(FindWidget<QListView>(*window_, "LB_List"), Qt::Key_Delete);
  EXPECT_EQ(Items(), SjisLines({"りす", "めだか", "かめ"}));
  EXPECT_EQ(Count(), "3");
  EXPECT_EQ(Status(), "追加しました");  // delete leaves the status as it was
  // No neighbour becomes selected after the removal, so pressing Delete again cannot take out the
  // next word.
  EXPECT_EQ(SelectedRow(FindWidget<QListView>(*window_, "LB_List")), -1);

  // Nothing selected: neither key does anything.
  QTest::keyClick(FindWidget<QListView>(*window_, "LB_List"), Qt::Key_Delete);
  QTest::keyClick(FindWidget<QListView>(*window_, "LB_List"), Qt::Key_F2);
  EXPECT_EQ(Items(), SjisLines({"りす", "めだか", "かめ"}));
  EXPECT_TRUE(FindWidget<QLineEdit>(*window_, "E_Input")->text().isEmpty());
}

TEST_F(EditorTest, MenuCommandsWithoutSelectionDoNothing) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\n"));
  Show();
  // Triggering the actions directly goes past the keys and the focus, so the commands themselves
  // have to cope with an empty selection.
  FindWidget<QAction>(*window_, "Edit1")->trigger();
  FindWidget<QAction>(*window_, "Delete2")->trigger();
  EXPECT_EQ(Items(), SjisLines({"りす"}));
  EXPECT_EQ(Title(), "コトツナ");
  EXPECT_EQ(Status(), "文字を入力してENTER");
}

TEST_F(EditorTest, F2AndDeleteActOnTheListOnlyWhileItHasTheFocus) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\n"));
  Show();
  // A row is selected on purpose: if the keys reached the list in spite of the focus, they would
  // have a word to act on.
  FindWidget<QListView>(*window_, "LB_List")
      ->setCurrentIndex(FindWidget<QListView>(*window_, "LB_List")->model()->index(0, 0));
  FindWidget<QLineEdit>(*window_, "E_Input")->setFocus();
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "あいう");
  // With the cursor at the start, Delete has a character to remove: あいう becomes いう. F2 then has to
  // leave that text alone rather than replace it with りす.
  FindWidget<QLineEdit>(*window_, "E_Input")->setCursorPosition(0);
  QTest::keyClick(FindWidget<QLineEdit>(*window_, "E_Input"), Qt::Key_Delete);
  QTest::keyClick(FindWidget<QLineEdit>(*window_, "E_Input"), Qt::Key_F2);
  EXPECT_EQ(FindWidget<QLineEdit>(*window_, "E_Input")->text(), "いう");
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ"}));
  EXPECT_EQ(Title(), "コトツナ");
}

TEST_F(EditorTest, HiddenCheckButtonWritesOkOrNgIntoTheTitle) {
  Show();
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "Button2")->isHidden());
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "りんご");
  // click() works on a hidden button, so the check can be run without showing it.
  FindWidget<QPushButton>(*window_, "Button2")->click();
  EXPECT_EQ(Title(), "OK");
  FindWidget<QLineEdit>(*window_, "E_Input")->clear();
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "リンゴ");
  FindWidget<QPushButton>(*window_, "Button2")->click();
  EXPECT_EQ(Title(), "NG");
  // The check reports on the text in the box and adds nothing, even when the answer is OK.
  EXPECT_TRUE(Items().empty());
}

TEST_F(EditorTest, ListShowsDecodedWordsAndKeepsTheirBytes) {
  // 0xFF is no valid Shift-JIS byte, and 0x81 is a lead byte whose partner is missing. In the file
  // a CR follows it, so the reader must not swallow the line end as the second half of a
  // character.
  const std::string odd = std::string("\x82\xa0\xff\x81", 4);  // あ, then bytes no decoder accepts
  WriteBytes(PathIn("list.txt"), Sjis("ねこ") + "\r\n" + odd + "\r\n");
  Show();
  const QModelIndex first = FindWidget<QListView>(*window_, "LB_List")->model()->index(0, 0);
  const QModelIndex second = FindWidget<QListView>(*window_, "LB_List")->model()->index(1, 0);
  EXPECT_EQ(first.data().toString(), "ねこ");
  // Just the beginning is compared, as the text shown for the undecodable bytes is not fixed here.
  EXPECT_TRUE(second.data().toString().startsWith(QString::fromUtf8("あ")));
  // The displayed text cannot be turned back into the original bytes, so the model hands them out
  // under a role of their own.
  const QByteArray held = second.data(ShiftJisListModel::kBytesRole).toByteArray();
  EXPECT_EQ(std::string(held.constData(), static_cast<std::size_t>(held.size())), odd);
}

TEST_F(EditorTest, TabVisitsTheControlsInTheDesignedOrder) {
  Show();
  FindWidget<QLineEdit>(*window_, "E_Input")->setFocus();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 5; ++i) {
    visited.push_back(QApplication::focusWidget());
    // The widget is recorded before Tab is sent, so five rounds record five controls and the fifth
    // Tab leaves Memo_Result. That last step checks that the memo passes Tab on and that the order
    // wraps round to E_Input.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  const std::vector<QWidget*> expected = {
      FindWidget<QLineEdit>(*window_, "E_Input"), FindWidget<QCheckBox>(*window_, "CheckBox1"),
      FindWidget<QPushButton>(*window_, "Button1"), FindWidget<QListView>(*window_, "LB_List"),
      FindWidget<LineView>(*window_, "Memo_Result")};
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(QApplication::focusWidget(), FindWidget<QLineEdit>(*window_, "E_Input"));  // the debug panel is hidden
}

}  // namespace
}  // namespace kototsuna::testing
