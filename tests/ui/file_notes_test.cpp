// Files that are not plain word lists, and line ends, through the window:
// what the status line says after the read, the question before saving over
// such a file, and Save writing a list back the way it was read.
#include <QAction>

#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kNul(1, '\0');

// 150 kana words, CR LF after each, with a NUL after the fourth line.
std::string ListWithNulAfterLine4() {
  const char* const kana[] = {"か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と"};
  std::string list;
  for (int i = 0; i < 150; ++i) {
    list += Sjis(std::string(kana[i % 15]) + "り" + kana[i / 10]) + "\r\n";
    if (i == 3) list += kNul;
  }
  return list;
}

// The start of a real PNG file.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1F\xF3\xFF\x61", 33);

// りす, すずめ in UTF-16 little-endian, without a byte-order mark.
const std::string kUtf16(
    "\x8A\x30\x59\x30\r\0\n\0"
    "\x59\x30\x5A\x30\x81\x30\r\0\n\0",
    18);

class FileNotesTest : public WindowTest {
 protected:
  QString Q(const std::string& path) const { return QString::fromStdString(path); }
  QString StatusBar() const { return FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage(); }
  void OpenFile(const char* name) {
    dialogs_.ExpectOpen(Q(PathIn(name)));
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
  }
};

struct StrangeFile {
  const char* name;
  std::string bytes;
  std::size_t items;
  const char* notice;  // what the status line starts with
};

std::ostream& operator<<(std::ostream& os, const StrangeFile& c) { return os << c.name; }

class StrangeFileTest : public FileNotesTest, public ::testing::WithParamInterface<StrangeFile> {};

TEST_P(StrangeFileTest, SaysSoAndAsksBeforeSavingOverIt) {
  const StrangeFile& c = GetParam();
  WriteBytes(PathIn("in.txt"), c.bytes);
  Show();
  OpenFile("in.txt");
  EXPECT_EQ(Items().size(), c.items);
  EXPECT_TRUE(StatusBar().startsWith(QString::fromUtf8(c.notice))) << StatusBar().toStdString();
  Add("めだか");

  // いいえ: Save As instead; the file keeps every byte.
  dialogs_.ExpectQuestion(false);
  dialogs_.ExpectSave(Q(PathIn("other.txt")));
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_TRUE(dialogs_.questions[0].contains(Q(PathIn("in.txt"))));
  EXPECT_TRUE(dialogs_.questions[0].contains(QString::fromUtf8(c.notice)));
  EXPECT_EQ(ReadBytes(PathIn("in.txt")), c.bytes);
  EXPECT_EQ(Title(), "コトツナ　- other.txt");
  const std::string saved = ReadBytes(PathIn("other.txt"));
  const std::size_t added = saved.rfind(Sjis("めだか"));
  ASSERT_NE(added, std::string::npos);

  // The file saved is the list's own: saving again asks nothing.
  WriteBytes(PathIn("other.txt"), "old");
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("other.txt")), saved);

  // はい: the file is overwritten, and from then on holds just the list.
  OpenFile("in.txt");
  dialogs_.ExpectQuestion(true);
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_EQ(ReadBytes(PathIn("in.txt")), saved.substr(0, added));
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(dialogs_.questions.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StrangeFileTest,
    ::testing::Values(StrangeFile{"NulAfterLine4", ListWithNulAfterLine4(), 4,
                                  "33バイト目のNULバイトで読み込みを止めました。それより後ろは読み込んでいません。"},
                      StrangeFile{"Png", kPng, 2,
                                  "テキストファイルではないようです（NULバイトがあります）。"
                                  "9バイト目のNULバイトで読み込みを止めました。"},
                      StrangeFile{"Utf16WithoutMark", kUtf16, 1,
                                  "テキストファイルではないようです（UTF-16で書かれているようです）。"
                                  "6バイト目のNULバイトで読み込みを止めました。"},
                      StrangeFile{"ControlCharacters", Sjis("りす\r\n") + "\x1B$B$9$:$a\x1B(B\r\n", 2,
                                  "テキストファイルではないようです（制御文字があります）。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileNotesTest, PlainListsAndATrailingNulAreSavedWithoutAQuestion) {
  for (const std::string& bytes : {Sjis("りす\r\nすずめ\r\n"), Sjis("りす\r\nすずめ\r\n") + kNul,
                                   Sjis("りす\r\nすずめ\r\n") + std::string(300, '\0')}) {
    WriteBytes(PathIn("in.txt"), bytes);
    if (!window_) Show();
    OpenFile("in.txt");
    EXPECT_EQ(StatusBar(), "2語を読み込みました。");
    FindWidget<QAction>(*window_, "Save1")->trigger();
    AwaitFileWork();
    EXPECT_EQ(ReadBytes(PathIn("in.txt")), Sjis("りす\r\nすずめ\r\n"));
  }
  EXPECT_TRUE(dialogs_.questions.empty());
}

TEST_F(FileNotesTest, Utf16WithAByteOrderMarkIsRefusedAndTheListKept) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\n"));
  WriteBytes(PathIn("in.txt"), "\xFF\xFE" + kUtf16);
  Show();
  dialogs_.ExpectOpen(Q(PathIn("in.txt")));
  dialogs_.ExpectError();
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "ファイル " + Q(PathIn("in.txt")) + " は開けません。" + Reason(ReadFailure::kUtf16));
  EXPECT_EQ(Items(), SjisLines({"りす"}));
  EXPECT_EQ(Title(), "コトツナ");
}

TEST_F(FileNotesTest, StartUpListIsNeverSavedOverWithoutANameChosen) {
  WriteBytes(PathIn("list.txt"), ListWithNulAfterLine4());
  Show();
  EXPECT_TRUE(StatusBar().startsWith("33バイト目のNULバイトで読み込みを止めました。")) << StatusBar().toStdString();
  EXPECT_EQ(Items().size(), 4u);
  // No question: the list has no file, so Save asks for a name.
  dialogs_.ExpectSave();
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("list.txt")), ListWithNulAfterLine4());
}

TEST_F(FileNotesTest, ClosingWithChangesAsksTooAndNoThenCancelKeepsTheFileAndTheWindow) {
  WriteBytes(PathIn("in.txt"), kPng);
  Show();
  OpenFile("in.txt");
  Add("めだか");
  dialogs_.ExpectPrompt(SaveAnswer::kYes);
  dialogs_.ExpectQuestion(false);
  dialogs_.ExpectSave();  // cancelled
  EXPECT_FALSE(window_->close());
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("in.txt")), kPng);
  EXPECT_TRUE(window_->document().modified());
}

// Save on an unchanged list writes the file back byte for byte, whatever its
// line ends and encoding; a word added gets the same line end.
struct LineEndCase {
  const char* name;
  std::string bytes;
  std::string added;  // what adding めだか appends
};

std::ostream& operator<<(std::ostream& os, const LineEndCase& c) { return os << c.name; }

class LineEndSaveTest : public FileNotesTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEndSaveTest, SaveWritesTheListBackAsItWasRead) {
  const LineEndCase& c = GetParam();
  WriteBytes(PathIn("in.txt"), c.bytes);
  Show();
  OpenFile("in.txt");
  ASSERT_EQ(Items().size(), 3u);
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("in.txt")), c.bytes);
  Add("めだか");
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("in.txt")), c.bytes + c.added);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LineEndSaveTest,
    ::testing::Values(LineEndCase{"ShiftJisCrLf", Sjis("りす\r\nすずめ\r\n\r\n"), Sjis("めだか\r\n")},
                      LineEndCase{"ShiftJisLf", Sjis("りす\nすずめ\n\n"), Sjis("めだか\n")},
                      LineEndCase{"ShiftJisCr", Sjis("りす\rすずめ\r\r"), Sjis("めだか\r")},
                      LineEndCase{"Utf8CrLf", "りす\r\nすずめ\r\n\r\n", "めだか\r\n"},
                      LineEndCase{"Utf8Lf", "りす\nすずめ\n\n", "めだか\n"},
                      LineEndCase{"Utf8Cr", "りす\rすずめ\r\r", "めだか\r"},
                      LineEndCase{"Utf8WithMarkCrLf", kBom + "りす\r\nすずめ\r\n\r\n", "めだか\r\n"},
                      LineEndCase{"Utf8WithMarkLf", kBom + "りす\nすずめ\n\n", "めだか\n"},
                      LineEndCase{"Utf8WithMarkCr", kBom + "りす\rすずめ\r\r", "めだか\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileNotesTest, ANewListIsSavedWithCrLfAndTheLineEndSurvivesAnotherEncoding) {
  Show();
  Add("りす");
  dialogs_.ExpectSave(Q(PathIn("new.txt")));
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("new.txt")), Sjis("りす\r\n"));

  WriteBytes(PathIn("lf.txt"), "りす\nすずめ\n");
  OpenFile("lf.txt");
  dialogs_.ExpectSave(Q(PathIn("sjis.txt")), QString::fromUtf8(kShiftJisListFilter));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("sjis.txt")), Sjis("りす\nすずめ\n"));
}

}  // namespace
}  // namespace kototsuna::testing
