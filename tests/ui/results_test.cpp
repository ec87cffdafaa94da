// The results commands and the debug panel: showing and saving the result
// lines, the 999/1000 rule, and the hidden sequence that opens the panel.
#include <QAction>
#include <QScrollBar>

#include "ui/widgets/bevel_panel.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// A list whose longest chains are exactly `firsts` × `seconds` pairs: words
// "あ?か" can be followed by words "か?ん", and nothing follows those.
std::string PairList(int firsts, int seconds) {
  // 40 different kana, so neither argument of PairList may exceed 40. Different middles keep the
  // words distinct while first and last kana stay fixed. No word ends in あ and none starts with ん,
  // so a chain cannot grow beyond two words, and the number of longest chains is firsts × seconds.
  static const char* const kMiddles[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ",
                                         "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                                         "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ",
                                         "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り"};
  std::string list;
  for (int i = 0; i < firsts; ++i) list += Sjis((std::string("あ") + kMiddles[i] + "か\r\n").c_str());
  for (int j = 0; j < seconds; ++j) list += Sjis((std::string("か") + kMiddles[j] + "ん\r\n").c_str());
  return list;
}

// Two kana (UTF-8) standing for `n` < 1600.
std::string Utf8Of(int n) {
  // Reads `n` as a two-digit number in base 40, which is why it must stay below 1600: 399 gives
  // 399 / 40 = 9 and 399 % 40 = 39, so "こ" and "り". The text is UTF-8, and callers convert the
  // finished word with Sjis.
  static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ",
                                      "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                                      "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ",
                                      "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り"};
  return std::string(kKana[n / 40]) + kKana[n % 40];
}

// Adds a search over a given list to the window fixture, along with short ways to read what the
// result memo holds.
class ResultsTest : public WindowTest {
 protected:
  // The bytes must already be in the file's encoding. The file is written before Show loads it,
  // and the wait at the end means that callers see finished results.
  void ShowAndSearch(const std::string& list_bytes) {
    WriteBytes(PathIn("list.txt"), list_bytes);
    Show();
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "SB1"), Qt::LeftButton);
    AwaitRun();
  }
  int MemoLines() const { return static_cast<int>(FindWidget<LineView>(*window_, "Memo_Result")->lineCount()); }
  bool MemoEmpty() const { return FindWidget<LineView>(*window_, "Memo_Result")->text().isEmpty(); }
};

// 27 × 37 = 999 is the largest count that is still shown without being asked for.
TEST_F(ResultsTest, NineHundredNinetyNineLinesAreShownAtOnce) {
  ShowAndSearch(PairList(27, 37));
  ASSERT_EQ(window_->results().lines().size(), 999u);
  EXPECT_EQ(MemoLines(), 999);
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->placeholder().isEmpty());
  // The first line joins the first word of each group, so result lines follow the order of the
  // list.
  EXPECT_EQ(ShownLines(FindWidget<LineView>(*window_, "Memo_Result")).first(), "ああか→かあん");
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")
                  ->text()
                  .startsWith("最長2連続の組合せが999パターン見つかりました （"));
}

// 25 × 40 = 1000, one line more than the test above, is the first count that is held back. The
// results exist all the same; only the memo stays empty until the show button is clicked.
TEST_F(ResultsTest, AThousandLinesWaitForTheShowCommand) {
  ShowAndSearch(PairList(25, 40));
  ASSERT_EQ(window_->results().lines().size(), 1000u);
  EXPECT_TRUE(MemoEmpty());
  // The empty memo says why it is empty and what shows the lines.
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->placeholder().contains("「結果表示」"))
      << FindWidget<LineView>(*window_, "Memo_Result")->placeholder().toStdString();
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")
                  ->text()
                  .startsWith("最長2連続の組合せが1000パターン見つかりました （"));
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton3"), Qt::LeftButton);
  EXPECT_EQ(MemoLines(), 1000);
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->placeholder().isEmpty());
  // Middles number 25 and 40 are "の" and "り", so the last line joins the last word of each group.
  EXPECT_EQ(ShownLines(FindWidget<LineView>(*window_, "Memo_Result")).last(), "あのか→かりん");

  dialogs_.ExpectSave(QString::fromStdString(PathIn("result.txt")));
  FindWidget<QAction>(*window_, "N3")->trigger();
  // The file may be read only after the save has finished.
  AwaitFileWork();
  const std::string saved = ReadBytes(PathIn("result.txt"));
  // A count equal to the number of lines shows that the last line has its line end too.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1000);
  // 16 bytes are exactly one line: seven characters of two bytes each, plus CR and LF.
  EXPECT_EQ(saved.substr(0, 16), Sjis("ああか→かあん\r\n"));
}

TEST_F(ResultsTest, SaveWritesTheResultLinesNotTheMemoText) {
  ShowAndSearch(Sjis("りす\r\nすずめ\r\nめだか\r\nかめ\r\nかもめ\r\n"));
  // Puts a foreign text in the memo, so a save that read the memo would be noticed in the file.
  ShowInMemo(FindWidget<LineView>(*window_, "Memo_Result"), "手で書いた行");
  dialogs_.ExpectSave(QString::fromStdString(PathIn("result.txt")));
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton4"), Qt::LeftButton);
  AwaitFileWork();
  // The expected content is spelled out in bytes, so the check does not depend on the Sjis helper.
  // かめ and かもめ both start with か and end with め, so either can close the chain, which gives two
  // lines.
  EXPECT_EQ(
      ReadBytes(PathIn("result.txt")),
      "\x82\xe8\x82\xb7\x81\xa8\x82\xb7\x82\xb8\x82\xdf\x81\xa8\x82\xdf\x82\xbe\x82\xa9\x81\xa8\x82\xa9\x82\xdf\r\n"
      "\x82\xe8\x82\xb7\x81\xa8\x82\xb7\x82\xb8\x82\xdf\x81\xa8\x82\xdf\x82\xbe\x82\xa9\x81\xa8\x82\xa9\x82\xe0"
      "\x82\xdf\r\n");
  // Showing replaces what was typed.
  FindWidget<QAction>(*window_, "N39")->trigger();
  EXPECT_EQ(ShownLines(FindWidget<LineView>(*window_, "Memo_Result")),
            QStringList({"りす→すずめ→めだか→かめ", "りす→すずめ→めだか→かもめ"}));
  // The result dialog has its own title and memory; nothing else changes.
  ASSERT_EQ(dialogs_.file_dialogs.size(), 1u);
  EXPECT_EQ(dialogs_.file_dialogs[0].title, "【Save】 検索結果 をファイルに保存します");
  dialogs_.ExpectSave();
  FindWidget<QAction>(*window_, "N3")->trigger();
  AwaitFileWork();
  // The second dialog is offered the path chosen in the first one.
  EXPECT_EQ(dialogs_.file_dialogs[1].file_name, QString::fromStdString(PathIn("result.txt")));
  EXPECT_EQ(Title(), "コトツナ");
  // Saving results must not count as saving the word list: the document still has no file, and the
  // title has not changed.
  EXPECT_TRUE(window_->document().file_name().empty());
}

TEST_F(ResultsTest, FailedResultSaveShowsTheErrorOnly) {
  ShowAndSearch(Sjis("りす\r\nすずめ\r\n"));
  // The folder does not exist, so the file cannot be created. Both the dialog's answer and the
  // expected error are queued before the click.
  const std::string path = Dir() + "no-such-folder/result.txt";
  dialogs_.ExpectSave(QString::fromStdString(path));
  dialogs_.ExpectError();
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton4"), Qt::LeftButton);
  AwaitFileWork();
  EXPECT_EQ(dialogs_.errors.at(0), "ファイル " + QString::fromStdString(path) + " を作成できません。");
  // The results survive the failed save, so the user can try again elsewhere.
  EXPECT_EQ(window_->results().lines().size(), 1u);
}

TEST_F(ResultsTest, HundredsOfThousandsOfLinesShowAndSaveWhole) {
  // 400 × 400 pairs: 160,000 lines, far more than a memo of text could take.
  std::string list;
  for (int i = 0; i < 400; ++i) {
    const std::string middle = Utf8Of(i);
    list += Sjis(("あ" + middle + "か\r\n").c_str());
  }
  for (int j = 0; j < 400; ++j) list += Sjis(("か" + Utf8Of(j) + "ん\r\n").c_str());
  ShowAndSearch(list);
  // Stops here if the search went wrong, before the checks that read lines by number.
  ASSERT_EQ(window_->results().lines().size(), 160000u);
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton3"), Qt::LeftButton);
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->lineCount(), 160000u);
  // Lines are numbered from 0, with the second word changing fastest: 399 × 400 + 399 = 159999
  // joins the last word of each group.
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->line(159999),
            QString::fromStdString("あ" + Utf8Of(399) + "か→か" + Utf8Of(399) + "ん"));
  // The last line can be scrolled to and drawn.
  FindWidget<LineView>(*window_, "Memo_Result")->scrollToLine(159999);
  FindWidget<LineView>(*window_, "Memo_Result")->repaint();
  // The last page ends with the last line.
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->topLine() +
                FindWidget<LineView>(*window_, "Memo_Result")->verticalScrollBar()->pageStep(),
            160000u);

  dialogs_.ExpectSave(QString::fromStdString(PathIn("many.txt")));
  FindWidget<QAction>(*window_, "N3")->trigger();
  AwaitFileWork();
  const std::string saved = ReadBytes(PathIn("many.txt"));
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 160000);
  std::string expected;
  // Builds the expected file from the stored results, not from the memo. Returning true asks for
  // the next line.
  window_->results().lines().ForEachLine([&expected](std::string_view line) {
    expected.append(line).append("\r\n");
    return true;
  });
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on failure, at 160,000 ×
  // 20 bytes = 3.2 million bytes each.
  EXPECT_TRUE(saved == expected);
}

TEST_F(ResultsTest, AfterClearTheButtonsStillActOnThePreviousLines) {
  ShowAndSearch(Sjis("りす\r\nすずめ\r\n"));
  // Clearing empties the memo and disables the save item N3, but the result lines are kept. The
  // show command stays enabled and brings them back below.
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton2"), Qt::LeftButton);
  EXPECT_TRUE(MemoEmpty());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "N3")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "N39")->isEnabled());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SpeedButton3")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "R1")->isEnabled());
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton3"), Qt::LeftButton);
  EXPECT_EQ(FindWidget<LineView>(*window_, "Memo_Result")->text(), "りす→すずめ");
}

// A sequence of clicks on the header labels: 'L' 単語リスト, 'I' 単語登録,
// 'R' 結果, 'D' デバッグウィンドウ, 'C' 閉じる.
struct UnlockCase {
  // `clicks` is played from left to right, and `shown` is the panel's state after the last click.
  const char* name;
  const char* clicks;
  bool shown;
};

std::ostream& operator<<(std::ostream& os, const UnlockCase& c) { return os << c.name; }

class UnlockTest : public ResultsTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, OpensOnlyAfterTheSequence) {
  Show();
  for (const char* c = GetParam().clicks; *c != '\0'; ++c) {
    QWidget* target = nullptr;
    switch (*c) {
      case 'L':
        target = FindWidget<ClickableLabel>(*window_, "Label1");
        break;
      case 'I':
        target = FindWidget<ClickableLabel>(*window_, "Label2");
        break;
      case 'R':
        target = FindWidget<ClickableLabel>(*window_, "Label3");
        break;
      case 'D':
        target = FindWidget<ClickableLabel>(*window_, "Label4");
        break;
      case 'C':
        target = FindWidget<QPushButton>(*window_, "SpeedButton1");
        break;
    }
    // A letter that the switch does not know leaves the target null and fails the test here.
    ASSERT_NE(target, nullptr);
    // The panel's own controls can be clicked only while it is shown.
    if (target->isVisible()) QTest::mouseClick(target, Qt::LeftButton);
  }
  EXPECT_EQ(!FindWidget<BevelPanel>(*window_, "Panel_Debug")->isHidden(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, UnlockTest,
    ::testing::Values(UnlockCase{"InOrder", "RLI", true}, UnlockCase{"OtherClicksBetween", "RRIILLRI", true},
                      UnlockCase{"ListFirst", "LIR", false}, UnlockCase{"InputFirst", "ILR", false},
                      UnlockCase{"Reversed", "ILR", false}, UnlockCase{"OneShort", "RL", false},
                      UnlockCase{"RepeatsDoNotSkip", "RRRLLL", false}, UnlockCase{"ClosedAgain", "RLIC", false},
                      UnlockCase{"ReopenedWithTheLastLabel", "RLICI", true},
                      UnlockCase{"DebugTitleCountsAsResults", "RLICDI", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, PanelTitleLabelAdvancesLikeResults) {
  Show();
  // Label4 is hidden with the panel, so its handler runs as a click would.
  window_->resultHeaderClicked();
  EXPECT_EQ(window_->debugUnlockStep(), 1);
  window_->inputHeaderClicked();
  // The input header counts only after the list header, so the step stays at 1.
  EXPECT_EQ(window_->debugUnlockStep(), 1);
  window_->listHeaderClicked();
  window_->inputHeaderClicked();
  // Opening the panel does not reset the step, which is what lets a single click open it again
  // after closing.
  EXPECT_EQ(window_->debugUnlockStep(), 2);
  EXPECT_FALSE(FindWidget<BevelPanel>(*window_, "Panel_Debug")->isHidden());
}

}  // namespace
}  // namespace kototsuna::testing
