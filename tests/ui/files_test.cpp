// Word list files in the window: start-up read, Open, Save, Save As, Clear,
// closing, and the save prompt on every path.
#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QTimer>

#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Drives the main window through its menu actions and buttons, with real files in a test folder
// and scripted dialog answers, and checks the list, count, title and bytes on disk afterwards. A
// test writes its files, calls Show, queues the answers in dialogs_, triggers the action and then
// waits in AwaitFileWork, because file work can outlast the trigger. The helpers leave the list
// marked, so the next Open, Clear or close has to ask about saving. The parameterized suites run
// one body over a table of cases, among them the answers to the save prompt.
class FilesTest : public WindowTest {
 protected:
  // A shown window whose list came from list.txt and then got one more word,
  // so it is marked and has no file name.
  void ShowMarked() {
    WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\n"));
    Show();
    // Marks the list. The start-up read alone leaves it unmarked and without a file name, which is
    // why the title below has a star but no name.
    Add("めだか");
    ASSERT_EQ(Title(), "コトツナ *");
  }

  // A shown window whose list holds りす, すずめ and めだか and is marked,
  // with mine.txt (holding the first two) as its file or with no file name.
  // Returns the path that saying Yes to the prompt writes to.
  std::string ShowMarkedList(bool has_file_name) {
    WriteBytes(PathIn("mine.txt"), Sjis("りす\r\nすずめ\r\n"));
    Show();
    if (has_file_name) {
      // Opened while the list is still unmarked, so no prompt comes up; after an Add it would need
      // a scripted answer.
      OpenFile("mine.txt");
    } else {
      Add("りす");
      Add("すずめ");
    }
    Add("めだか");
    // saved.txt is also the name the case tables give as the save dialog's answer. The two must
    // stay the same, or the bytes are looked for in the wrong file.
    return has_file_name ? PathIn("mine.txt") : PathIn("saved.txt");
  }

  // Scripts the save prompt's answer and, unless `save_as` is null, the save
  // dialog's: a name in the program folder, "" cancels, "!" picks a path
  // that cannot be written (and so the error box).
  void ExpectPromptAndSaveAs(SaveAnswer answer, const char* save_as) {
    dialogs_.ExpectPrompt(answer);
    // Null means no save dialog is due, which differs from "", a dialog that is cancelled. The
    // check must come before the next line, since a std::string cannot be built from null.
    if (save_as == nullptr) return;
    const std::string name = save_as;
    // A null QString is the cancelled dialog. "saved.txt" becomes that name inside the test
    // folder, while "!" becomes the path whose folder is missing.
    dialogs_.ExpectSave(name.empty() ? QString() : Q(name == "!" ? Unwritable() : PathIn(save_as)));
    if (name == "!") dialogs_.ExpectError();
  }

  // Opens `name` in the program folder through the menu, no prompt expected.
  void OpenFile(const char* name) {
    dialogs_.ExpectOpen(QString::fromStdString(PathIn(name)));
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
  }

  QString Q(const std::string& path) const { return QString::fromStdString(path); }
  // A path whose folder does not exist: nothing can be written there.
  std::string Unwritable() const { return Dir() + "no-such-folder/out.txt"; }

  // Both helpers end with these three words in this order, so a save of the whole list gives
  // exactly these bytes, with a line end after the last word too.
  const std::string kMarkedBytes = Sjis("りす\r\nすずめ\r\nめだか\r\n");
};

TEST_F(FilesTest, StartWithoutListFile) {
  Show();
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(Title(), "コトツナ");
  EXPECT_EQ(QApplication::focusWidget(), FindWidget<QLineEdit>(*window_, "E_Input"));
  EXPECT_EQ(Status(), "文字を入力してENTER");
}

TEST_F(FilesTest, StartReadsListFileWithoutTakingItsName) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\n"));
  Show();
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ"}));
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Title(), "コトツナ");
  EXPECT_TRUE(window_->document().file_name().empty());
  EXPECT_FALSE(window_->document().modified());

  // Save asks for a name, since the list has none.
  dialogs_.ExpectSave();
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
}

TEST_F(FilesTest, UnreadableListFileAtStartShowsTheErrorAndAnEmptyList) {
  // A folder under that name exists but cannot be read as a file. Unlike a file without read
  // permission, it also fails for root.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("list.txt"));
  dialogs_.ExpectError();
  Show();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0],
            "ファイル " + Q(PathIn("list.txt")) + " は開けません。" + Reason(ReadFailure::kIsFolder));
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(Count(), "0");
}

struct FileCase {
  const char* name;
  // A std::string rather than a C string, because one case has a NUL byte in the middle.
  std::string bytes;
  Lines items;
  const char* line_end;  // the file's first, which Save As keeps
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.name; }

class FileContentTest : public FilesTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileContentTest, ReadsEveryLineAndSavesItBackWithItsLineEnd) {
  WriteBytes(PathIn("in.txt"), GetParam().bytes);
  Show();
  OpenFile("in.txt");
  EXPECT_EQ(Items(), GetParam().items);
  EXPECT_EQ(Count(), QString::number(GetParam().items.size()));

  // Save As to another file asks nothing, whatever the read saw.
  dialogs_.ExpectSave(Q(PathIn("out.txt")));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  std::string expected;
  // Built from the items, not from the input bytes, because a save evens out the line ends:
  // NoFinalLineEnd gains a last \r\n, BlankLines comes out with \r\n throughout, and Empty gives
  // an empty file.
  for (const std::string& item : GetParam().items) expected += item + GetParam().line_end;
  EXPECT_EQ(ReadBytes(PathIn("out.txt")), expected);
}

// In BlankLines the bytes split into りす, an empty line ended by \r\n, another ended by \n, すずめ
// ended by \n and a last empty line ended by \r: five items, since \n\r counts as two ends and
// \r\n as one. NulEndsTheRead keeps すず, the part of the line before the NUL, and drops what
// follows, かめ included. NotShiftJis expects its odd bytes to be held unchanged. The last argument
// turns the case name into the test name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, FileContentTest,
    ::testing::Values(
        FileCase{"CrLf", Sjis("りす\r\nすずめ\r\n"), SjisLines({"りす", "すずめ"}), "\r\n"},
        FileCase{"LfOnly", Sjis("りす\nすずめ\n"), SjisLines({"りす", "すずめ"}), "\n"},
        FileCase{"CrOnly", Sjis("りす\rすずめ\r"), SjisLines({"りす", "すずめ"}), "\r"},
        FileCase{"NoFinalLineEnd", Sjis("りす\r\nすずめ"), SjisLines({"りす", "すずめ"}), "\r\n"},
        FileCase{"NoLineEndAtAll", Sjis("りす"), SjisLines({"りす"}), "\r\n"},
        FileCase{"BlankLines", Sjis("りす\r\n\r\n\nすずめ\n\r"), SjisLines({"りす", "", "", "すずめ", ""}), "\r\n"},
        FileCase{"NulEndsTheRead", Sjis("りす\r\nすず") + std::string(1, '\0') + Sjis("め\r\nかめ"),
                 SjisLines({"りす", "すず"}), "\r\n"},
        FileCase{"Empty", "", {}, "\r\n"},
        FileCase{"NotShiftJis",
                 std::string("\x82\xa0\xff\r\n\x81\n\xe0\x20\xa0\xa0\r\n", 14),
                 {std::string("\x82\xa0\xff", 3), std::string("\x81", 1), std::string("\xe0\x20\xa0\xa0", 4)},
                 "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, SaveAsWritesTakesTheNameAndRemembersIt) {
  ShowMarked();
  dialogs_.ExpectSave(Q(PathIn("words.txt")));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("words.txt")), kMarkedBytes);
  EXPECT_EQ(window_->document().file_name(), PathIn("words.txt"));
  EXPECT_EQ(Title(), "コトツナ　- words.txt");

  // Save writes to the name without asking, even when nothing changed.
  WriteBytes(PathIn("words.txt"), "old");
  // The file was changed behind the window's back, so finding the three words again proves that
  // Save wrote although the list was unmarked.
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("words.txt")), kMarkedBytes);

  // The dialog offers the list's file, in its folder.
  dialogs_.ExpectSave();
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  ASSERT_EQ(dialogs_.file_dialogs.size(), 2u);
  const FileDialogSettings& second = dialogs_.file_dialogs[1];
  EXPECT_EQ(second.file_name, Q(PathIn("words.txt")));
  EXPECT_EQ(second.title, "【Save】 単語リスト をファイルに保存します");
  EXPECT_EQ(second.filters, QStringList({"テキストファイル UTF-8 (*.txt)|*.txt",
                                         "テキストファイル Shift-JIS (*.txt)|*.txt", "すべてのファイル (*)|*"}));
  // Shift-JIS is preselected although UTF-8 comes first in the filters, in line with the Shift-JIS
  // bytes the saves above wrote.
  EXPECT_EQ(second.selected_filter, "テキストファイル Shift-JIS (*.txt)|*.txt");
  EXPECT_EQ(second.default_suffix, "txt");
  EXPECT_EQ(second.initial_folder, dir_.path());
  EXPECT_EQ(Title(), "コトツナ　- words.txt");  // cancelled: nothing changes
}

// The name and the mark may change only after a write has succeeded. Changing them earlier would
// leave a list that looks saved under a file that does not exist.
TEST_F(FilesTest, FailedSaveShowsTheErrorAndChangesNothing) {
  ShowMarked();
  dialogs_.ExpectSave(Q(Unwritable()));
  dialogs_.ExpectError();
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "ファイル " + Q(Unwritable()) + " を作成できません。");
  EXPECT_TRUE(window_->document().file_name().empty());
  EXPECT_EQ(Title(), "コトツナ *");
  EXPECT_EQ(Items().size(), 3u);
}

TEST_F(FilesTest, OpenReplacesTheListAndClearsTheResults) {
  WriteBytes(PathIn("other.txt"), Sjis("かめ\r\nめだか\r\n"));
  Show();
  FindWidget<ClickableLabel>(*window_, "L_Result")->setCaption("前の結果");
  ShowInMemo(FindWidget<LineView>(*window_, "Memo_Result"), "入力");
  FindWidget<QAction>(*window_, "N3")->setEnabled(true);
  // Switched on together with N3 but expected to stay on: of the two, Open disables only N3.
  FindWidget<QAction>(*window_, "N39")->setEnabled(true);
  OpenFile("other.txt");
  EXPECT_EQ(Items(), SjisLines({"かめ", "めだか"}));
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Title(), "コトツナ　- other.txt");
  EXPECT_EQ(window_->document().file_name(), PathIn("other.txt"));
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")->text().isEmpty());
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->text().isEmpty());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "N3")->isEnabled());
  EXPECT_TRUE(FindWidget<QAction>(*window_, "N39")->isEnabled());
  ASSERT_EQ(dialogs_.file_dialogs.size(), 1u);
  EXPECT_EQ(dialogs_.file_dialogs[0].title, "【Open】　単語リスト をファイルから開きます");
  EXPECT_EQ(dialogs_.file_dialogs[0].initial_folder, Q(Dir()));
}

TEST_F(FilesTest, WindowKeepsRunningItsEventsWhileALargeFileIsRead) {
  // Some 4 million short lines: far more than a timer interval to read.
  std::string bytes;
  // 1 << 22 is 4194304 lines; at six bytes each that makes 25165824 bytes, or 24 MiB.
  for (int i = 0; i < (1 << 22); ++i) bytes += "\x82\xA0\x82\xA2\r\n";
  WriteBytes(PathIn("large.txt"), bytes);
  Show();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(1);
  OpenFile("large.txt");
  timer.stop();
  // One tick is enough. The timer can fire only when this thread runs its event loop, so a read
  // that blocked the thread would leave the count at zero.
  EXPECT_GT(ticks, 0) << "the window's events waited for the whole read";
  EXPECT_EQ(Items().size(), std::size_t{1} << 22);
  EXPECT_EQ(Count(), "4194304");
  EXPECT_EQ(Title(), "コトツナ　- large.txt");
}

TEST_F(FilesTest, AVeryLongLineIsShownByItsStartAndHeldWhole) {
  const std::string line(10 << 20, 'a');
  WriteBytes(PathIn("long.txt"), line + "\r\n" + Sjis("りす") + "\r\n");
  Show();
  OpenFile("long.txt");
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[0], line);
  const QAbstractItemModel* model = FindWidget<QListView>(*window_, "LB_List")->model();
  const QString shown = model->data(model->index(0, 0), Qt::DisplayRole).toString();
  // The exact cut is left open: the shown text must have fewer than 2000 of the line's 10485760
  // characters but begin with at least 100 of them.
  EXPECT_LT(shown.size(), 2000);
  EXPECT_TRUE(shown.startsWith(QString(100, QChar('a'))));
  EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), "りす");

  // Saving shows that the shortening stays in the display: the file gets the whole line back.
  dialogs_.ExpectSave(Q(PathIn("again.txt")));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(PathIn("again.txt")), line + "\r\n" + Sjis("りす") + "\r\n");
}

TEST_F(FilesTest, OpenFailingReadLeavesTheListAlone) {
  ShowMarked();
  // No gives up the unsaved words, yet they may go only when a new list has really been read. Here
  // the read fails, so the three words and the mark stay.
  dialogs_.ExpectPrompt(SaveAnswer::kNo);
  dialogs_.ExpectOpen(Q(PathIn("missing.txt")));
  dialogs_.ExpectError();
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  EXPECT_EQ(dialogs_.errors.at(0),
            "ファイル " + Q(PathIn("missing.txt")) + " は開けません。" + Reason(ReadFailure::kCannotOpen));
  EXPECT_EQ(Items().size(), 3u);
  EXPECT_EQ(Title(), "コトツナ *");
}

// One answer path of the save prompt in front of Open.
struct OpenPromptCase {
  const char* name;
  bool has_file_name;  // the marked list already has a file
  SaveAnswer answer;
  const char* save_as;  // Save As answer when it is shown: a name, "" cancels, "!" fails
  bool open_dialog;     // the open dialog is then shown (and picks "next.txt")
  bool saved;           // the marked list was written
};

std::ostream& operator<<(std::ostream& os, const OpenPromptCase& c) { return os << c.name; }

class OpenPromptTest : public FilesTest, public ::testing::WithParamInterface<OpenPromptCase> {};

TEST_P(OpenPromptTest, FollowsTheAnswer) {
  const OpenPromptCase& c = GetParam();
  WriteBytes(PathIn("next.txt"), Sjis("かめ\r\n"));
  const std::string target = ShowMarkedList(c.has_file_name);

  ExpectPromptAndSaveAs(c.answer, c.save_as);
  // Last in the queue: the prompt, and the save it may lead to, are settled before a new file is
  // chosen.
  if (c.open_dialog) dialogs_.ExpectOpen(Q(PathIn("next.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();

  if (c.saved) {
    EXPECT_EQ(ReadBytes(target), kMarkedBytes);
  }
  if (c.open_dialog) {
    EXPECT_EQ(Items(), SjisLines({"かめ"}));
    EXPECT_EQ(Title(), "コトツナ　- next.txt");
  } else {
    EXPECT_EQ(Items(), SjisLines({"りす", "すずめ", "めだか"}));
    // A refused or failed save must not take the star away, or the next close would not ask.
    EXPECT_EQ(Title(), c.has_file_name ? "コトツナ　- mine.txt *" : "コトツナ *");
  }
  EXPECT_EQ(Count(), QString::number(Items().size()));
}

// save_as is null in YesWithFileName because mine.txt is written without a dialog. For
// YesSaveAsFails the steps are: Yes, the dialog picks the unwritable path, the error box shows,
// and the open dialog does not come, so the three words stay.
INSTANTIATE_TEST_SUITE_P(
    Answers, OpenPromptTest,
    ::testing::Values(OpenPromptCase{"Cancel", false, SaveAnswer::kCancel, nullptr, false, false},
                      OpenPromptCase{"No", false, SaveAnswer::kNo, nullptr, true, false},
                      OpenPromptCase{"YesWithFileName", true, SaveAnswer::kYes, nullptr, true, true},
                      OpenPromptCase{"YesSaveAsChosen", false, SaveAnswer::kYes, "saved.txt", true, true},
                      // The user asked to keep the words: no other list may replace them.
                      OpenPromptCase{"YesSaveAsCancelled", false, SaveAnswer::kYes, "", false, false},
                      OpenPromptCase{"YesSaveAsFails", false, SaveAnswer::kYes, "!", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, OpenYesWithFailingWriteShowsNoOpenDialog) {
  WriteBytes(PathIn("mine.txt"), Sjis("りす\r\n"));
  Show();
  OpenFile("mine.txt");
  Add("すずめ");
  // Points the list at a path that cannot be written, so Yes saves without a save dialog and
  // fails. The table above reaches a failing write only through Save As.
  window_->document().SetFileName(Unwritable());
  dialogs_.ExpectPrompt(SaveAnswer::kYes);
  dialogs_.ExpectError();
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ"}));
  EXPECT_TRUE(window_->document().modified());
}

TEST_F(FilesTest, OpenCancelledLeavesEverything) {
  ShowMarked();
  dialogs_.ExpectPrompt(SaveAnswer::kNo);
  // With no path the dialog is cancelled. The earlier No must not have dropped the words or the
  // mark by itself.
  dialogs_.ExpectOpen();
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  EXPECT_EQ(Items().size(), 3u);
  EXPECT_EQ(Title(), "コトツナ *");
}

TEST_F(FilesTest, ClearWithoutChangesNeedsNoPrompt) {
  WriteBytes(PathIn("mine.txt"), Sjis("りす\r\nすずめ\r\n"));
  Show();
  OpenFile("mine.txt");
  FindWidget<ClickableLabel>(*window_, "L_Result")->setCaption("前の結果");
  ShowInMemo(FindWidget<LineView>(*window_, "Memo_Result"), "入力");
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "かき");
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton2"), Qt::LeftButton);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(Count(), "0");
  EXPECT_TRUE(window_->document().file_name().empty());
  EXPECT_EQ(Title(), "コトツナ");
  EXPECT_TRUE(FindWidget<ClickableLabel>(*window_, "L_Result")->text().isEmpty());
  EXPECT_TRUE(FindWidget<LineView>(*window_, "Memo_Result")->text().isEmpty());
  EXPECT_EQ(FindWidget<QLineEdit>(*window_, "E_Input")->text(), "かき");
  EXPECT_EQ(dialogs_.prompts, 0);
}

// One answer path of the save prompt in front of Clear.
struct ClearPromptCase {
  const char* name;
  bool has_file_name;
  SaveAnswer answer;
  const char* save_as;  // the save dialog's answer when shown: a name, "" cancels, "!" fails
  bool cleared;
  bool saved;
};

std::ostream& operator<<(std::ostream& os, const ClearPromptCase& c) { return os << c.name; }

class ClearPromptTest : public FilesTest, public ::testing::WithParamInterface<ClearPromptCase> {};

TEST_P(ClearPromptTest, FollowsTheAnswer) {
  const ClearPromptCase& c = GetParam();
  const std::string target = ShowMarkedList(c.has_file_name);

  ExpectPromptAndSaveAs(c.answer, c.save_as);
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "SpeedButton2"), Qt::LeftButton);
  AwaitFileWork();

  if (c.saved) {
    // Also shows the order: clearing before the save would have written an empty list.
    EXPECT_EQ(ReadBytes(target), kMarkedBytes);
  }
  if (c.cleared) {
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Count(), "0");
    // The name goes with the words, so a later Save asks for one and cannot write over the old
    // file by itself.
    EXPECT_TRUE(window_->document().file_name().empty());
    EXPECT_EQ(Title(), "コトツナ");
  } else {
    EXPECT_EQ(Items().size(), 3u);
    EXPECT_EQ(Title(), c.has_file_name ? "コトツナ　- mine.txt *" : "コトツナ *");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ClearPromptTest,
    ::testing::Values(ClearPromptCase{"Cancel", false, SaveAnswer::kCancel, nullptr, false, false},
                      ClearPromptCase{"No", true, SaveAnswer::kNo, nullptr, true, false},
                      ClearPromptCase{"YesWithFileName", true, SaveAnswer::kYes, nullptr, true, true},
                      ClearPromptCase{"YesPathChosen", false, SaveAnswer::kYes, "saved.txt", true, true},
                      ClearPromptCase{"YesDialogCancelled", false, SaveAnswer::kYes, "", false, false},
                      ClearPromptCase{"YesWriteFails", false, SaveAnswer::kYes, "!", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One answer path of the save prompt when the window is asked to close.
struct ClosePromptCase {
  const char* name;
  bool has_file_name;
  SaveAnswer answer;
  const char* save_as;  // Save As answer when shown: a name, "" cancels, "!" fails
  bool closes;
  bool saved;
};

std::ostream& operator<<(std::ostream& os, const ClosePromptCase& c) { return os << c.name; }

class ClosePromptTest : public FilesTest, public ::testing::WithParamInterface<ClosePromptCase> {};

TEST_P(ClosePromptTest, FollowsTheAnswer) {
  const ClosePromptCase& c = GetParam();
  const std::string target = ShowMarkedList(c.has_file_name);
  // Differs from both the two words that were opened and the three in the list, so the check below
  // can tell an untouched file from a written one.
  if (c.has_file_name) WriteBytes(target, "old");

  ExpectPromptAndSaveAs(c.answer, c.save_as);
  FindWidget<QAction>(*window_, "N1")->trigger();
  AwaitFileWork();

  EXPECT_EQ(window_->isVisible(), !c.closes);
  // The results are released exactly when the window closes; releasing them on a refused close
  // would leave a visible window without them.
  EXPECT_EQ(window_->results().released(), c.closes);
  if (c.saved) {
    EXPECT_EQ(ReadBytes(target), kMarkedBytes);
  } else if (c.has_file_name) {
    EXPECT_EQ(ReadBytes(target), "old");
  }
  if (!c.closes) {
    EXPECT_EQ(Title(), c.has_file_name ? "コトツナ　- mine.txt *" : "コトツナ *");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ClosePromptTest,
    ::testing::Values(ClosePromptCase{"Cancel", true, SaveAnswer::kCancel, nullptr, false, false},
                      ClosePromptCase{"No", true, SaveAnswer::kNo, nullptr, true, false},
                      ClosePromptCase{"YesWithFileName", true, SaveAnswer::kYes, nullptr, true, true},
                      ClosePromptCase{"YesSaveAsChosen", false, SaveAnswer::kYes, "saved.txt", true, true},
                      ClosePromptCase{"YesSaveAsCancelled", false, SaveAnswer::kYes, "", false, false},
                      ClosePromptCase{"YesSaveAsFails", false, SaveAnswer::kYes, "!", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, CloseYesWithFailingWriteKeepsTheWindowOpen) {
  ShowMarked();
  window_->document().SetFileName(Unwritable());
  dialogs_.ExpectPrompt(SaveAnswer::kYes);
  dialogs_.ExpectError();
  // Goes through the window's close event instead of the menu. False means that event was refused,
  // since the words are not on disk.
  EXPECT_FALSE(window_->close());
  AwaitFileWork();
  // Checked after the wait, so a late end of the failed save cannot close the window unnoticed.
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->document().modified());
}

TEST_F(FilesTest, UnmarkedListClosesAtOnceThroughTheCloseBox) {
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\n"));
  Show();
  // Words from list.txt are unmarked, so the close succeeds within this call, with no prompt and
  // no wait.
  EXPECT_TRUE(window_->close());
  EXPECT_TRUE(window_->results().released());
  EXPECT_EQ(dialogs_.prompts, 0);
}

}  // namespace
}  // namespace kototsuna::testing
