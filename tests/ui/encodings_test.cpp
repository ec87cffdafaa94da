// Word lists in UTF-8 and Shift-JIS through the window's Open, Save and Save As.
#include <QAction>

#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Takes word lists through opening and saving and compares the files byte for byte, then checks
// what the status bar says about lines that are not words. Whatever the file's encoding, the
// window's items are compared as Shift-JIS; the encoding for writing comes from the file read or
// from the filter picked in the save dialog. Dialog answers must be queued in dialogs_ before the
// command is triggered, and AwaitFileWork() must come before results are checked, because the
// reading and writing go on after the trigger returns.
const std::string kBom = "\xEF\xBB\xBF";

struct RoundTrip {
  const char* name;
  std::string read;     // the file opened
  const char* filter;   // selected in the save dialog; "" leaves the offered one
  std::string written;  // the file Save As writes
};

class EncodingsTest : public WindowTest, public ::testing::WithParamInterface<RoundTrip> {
 protected:
  QString Q(const std::string& path) const { return QString::fromStdString(path); }
  // This is the message in StatusBar1, separate from Status(), which still shows the input prompt
  // after a start-up read.
  QString StatusBar() const { return FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage(); }
};

TEST_P(EncodingsTest, OpenedListIsWordsAndSavesInTheChosenEncoding) {
  const RoundTrip& c = GetParam();
  WriteBytes(PathIn("in.txt"), c.read);
  Show();
  dialogs_.ExpectOpen(Q(PathIn("in.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ", "めだか"}));
  EXPECT_EQ(Count(), "3");

  // An empty filter keeps the one the dialog offers, so the list is written in the encoding it was
  // read in.
  dialogs_.ExpectSave(Q(PathIn("out.txt")), QString::fromUtf8(c.filter));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("out.txt")), c.written);
  EXPECT_EQ(Title(), "コトツナ　- out.txt");

  // Save keeps writing the way Save As chose.
  WriteBytes(PathIn("out.txt"), "old");
  // The file has just been overwritten with "old", so the comparison can pass only if Save really
  // writes, even though the list is unchanged. No dialog answer is queued, as out.txt is now the
  // list's file.
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("out.txt")), c.written);
}

const std::string kUtf8 = "りす\r\nすずめ\r\nめだか\r\n";
// Must stay below kUtf8, since globals in one file are initialised in order. The eight kana take
// 24 bytes in UTF-8 and 16 here; with three CR LF pairs that makes 30 and 22 bytes.
const std::string kShiftJis = Utf8ToShiftJis(kUtf8);

// The byte-order mark survives when UTF-8 stays UTF-8, is dropped on the way to Shift-JIS, and is
// not added when Shift-JIS becomes UTF-8. The all-files filter names no encoding, so the list's
// own is kept.
INSTANTIATE_TEST_SUITE_P(Lists, EncodingsTest,
                         ::testing::Values(RoundTrip{"Utf8StaysUtf8", kUtf8, "", kUtf8},
                                           RoundTrip{"Utf8WithMarkKeepsIt", kBom + kUtf8, "", kBom + kUtf8},
                                           RoundTrip{"ShiftJisStaysByteForByte", kShiftJis, "", kShiftJis},
                                           RoundTrip{"Utf8ToShiftJis", kUtf8, kShiftJisListFilter, kShiftJis},
                                           RoundTrip{"Utf8WithMarkToShiftJis", kBom + kUtf8, kShiftJisListFilter,
                                                     kShiftJis},
                                           RoundTrip{"ShiftJisToUtf8", kShiftJis, kUtf8ListFilter, kUtf8},
                                           RoundTrip{"AllFilesKeepsTheListsEncoding", kUtf8, kAllFilesFilter, kUtf8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncodingsTest, SaveDialogOffersTheListsOwnEncodingFirst) {
  WriteBytes(PathIn("list.txt"), kUtf8);
  Show();
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ", "めだか"}));
  // The start-up list has no file: saving asks for one, offering UTF-8.
  Add("かめ");
  dialogs_.ExpectSave(Q(PathIn("saved.txt")));
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  // Checked with ASSERT because the next line indexes the recorded dialogs.
  ASSERT_EQ(dialogs_.file_dialogs.size(), 1u);
  EXPECT_EQ(dialogs_.file_dialogs[0].selected_filter, QString::fromUtf8(kUtf8ListFilter));
  EXPECT_EQ(ReadBytes(PathIn("saved.txt")), kUtf8 + "かめ\r\n");

  // Cleared, the list is a new one and is offered as Shift-JIS again.
  FindWidget<QPushButton>(*window_, "SpeedButton2")->click();
  Add("りす");
  // Without a path the dialog is cancelled; the filter it offered is all this step needs.
  dialogs_.ExpectSave();
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  // The record keeps growing over the test, so the second dialog is at index 1.
  ASSERT_EQ(dialogs_.file_dialogs.size(), 2u);
  EXPECT_EQ(dialogs_.file_dialogs[1].selected_filter, QString::fromUtf8(kShiftJisListFilter));
}

TEST_F(EncodingsTest, AUtf8LineOutsideShiftJisIsKeptAsAQuestionMarkAndSaidSo) {
  WriteBytes(PathIn("in.txt"), "りす\r\nす😀め\r\n");
  Show();
  dialogs_.ExpectOpen(Q(PathIn("in.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  EXPECT_EQ(Items(), Lines({Sjis("りす"), Sjis("す?め")}));
  // す😀め becomes す?め, and since ? cannot be used in a word, the line also counts as one with an
  // unusable character. That leaves one word and one other line, and the line number is counted
  // from 1.
  EXPECT_EQ(StatusBar(),
            "1語を読み込みました。単語でない行が1行あります（空行0、使えない文字1、重複0）。"
            "1行にShift-JISにない文字があり、「?」として読み込みました（2行目）。");
}

struct SummaryCase {
  const char* name;
  std::string bytes;
  const char* message;
};

// A fixture of its own is needed because GetParam() returns a SummaryCase here, not a RoundTrip.
class ReadSummaryTest : public WindowTest, public ::testing::WithParamInterface<SummaryCase> {};

// The list is left as read; only the status bar tells what is not a word.
TEST_P(ReadSummaryTest, StartUpAndOpenSayWhatIsNotAWord) {
  const SummaryCase& c = GetParam();
  WriteBytes(PathIn("list.txt"), c.bytes);
  Show();
  EXPECT_EQ(FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage(), QString::fromUtf8(c.message));
  const Lines started = Items();
  // The expected list comes from parsing the whole file, so empty, invalid and repeated lines have
  // to appear among the items too.
  EXPECT_EQ(started, ParseWordList(Utf8ToShiftJis(c.bytes)));

  // The same message is expected again after opening, so the old one is cleared first; otherwise
  // it would satisfy the check by itself.
  FindWidget<QStatusBar>(*window_, "StatusBar1")->clearMessage();
  dialogs_.ExpectOpen(QString::fromStdString(PathIn("list.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  EXPECT_EQ(FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage(), QString::fromUtf8(c.message));
  EXPECT_EQ(Items(), started);
}

// In the second case six lines are read: りす and すずめ are the two words, and two empty lines, abc
// and the repeated りす make four others. The final line end does not start a further empty line. In
// the third case the first りす counts as the word and the two after it as duplicates.
INSTANTIATE_TEST_SUITE_P(
    Lists, ReadSummaryTest,
    ::testing::Values(SummaryCase{"OnlyWords", "りす\r\nすずめ\r\n", "2語を読み込みました。"},
                      SummaryCase{"EmptyInvalidDuplicate", "りす\r\n\r\nabc\r\nりす\r\nすずめ\r\n\r\n",
                                  "2語を読み込みました。単語でない行が4行あります（空行2、使えない文字1、重複1）。"},
                      SummaryCase{"NothingButDuplicates", "りす\nりす\nりす\n",
                                  "1語を読み込みました。単語でない行が2行あります（空行0、使えない文字0、重複2）。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::testing
