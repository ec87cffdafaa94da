// The window taking hostile typed text, opening hostile and large files and
// saving onto targets that fail: no crash, the error box where the file
// cannot be read or written, the user's words and the old file kept, and
// the window still working.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "await_run.h"
#include "hostile_fixtures.h"
#include "kana/shift_jis.h"
#include "scripted_dialogs.h"
#include "support/find_widget.h"
#include "support/shift_jis_text.h"
#include "ui/main_window.h"
#include "ui/widgets/clickable_label.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::reliability {
namespace {

using Lines = std::vector<std::string>;
using testing::AwaitRun;
using testing::FindWidget;
using testing::ScriptedDialogs;
using Clock = std::chrono::steady_clock;

using testing::Sjis;
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString Reason(ReadFailure failure) { return Q(std::string(ReadFailureMessage(failure))); }

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Scripted dialogs that can change the world between the open dialog's
// answer and the read that follows it, as another program might.
class HookedDialogs : public ScriptedDialogs {
 public:
  std::optional<QString> ChooseOpenFile(QWidget* owner, FileDialogSettings& settings) override {
    std::optional<QString> chosen = ScriptedDialogs::ChooseOpenFile(owner, settings);
    if (after_open_answer) after_open_answer();
    return chosen;
  }

  std::function<void()> after_open_answer;
};

class HostileWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }

  void TearDown() override {
    EXPECT_TRUE(dialogs_.Done()) << dialogs_.Pending() << " scripted dialog(s) never shown";
    window_.reset();
  }

  void Show() {
    MainWindowSetup setup;
    setup.dialogs = &dialogs_;
    setup.app_dir = folder_.path();
    window_ = std::make_unique<MainWindow>(std::move(setup));
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    AwaitFileWork();
  }

  void AwaitFileWork() { testing::AwaitFileWork(*window_); }

  // Types `utf8` into the input box as an input method would, and adds it.
  void Add(const char* utf8) {
    FindWidget<QLineEdit>(*window_, "E_Input")->clear();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(utf8));
    QApplication::sendEvent(FindWidget<QLineEdit>(*window_, "E_Input"), &commit);
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
  }

  // Chooses `path` in the open dialog of File > Open; returns the time the
  // command took, in milliseconds.
  long long Open(const std::string& path) {
    dialogs_.ExpectOpen(Q(path));
    const auto start = Clock::now();
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
    return MillisecondsSince(start);
  }

  // Draws the whole window once, as the screen would after a change;
  // returns the time it took, in milliseconds.
  long long Paint() {
    const auto start = Clock::now();
    const QPixmap picture = window_->grab();
    EXPECT_FALSE(picture.isNull());
    return MillisecondsSince(start);
  }

  // Adds a word to whatever list is there, and checks that it arrived.
  void ExpectStillWorking() {
    const int before = FindWidget<QListView>(*window_, "LB_List")->model()->rowCount();
    Add("しりとり");
    ASSERT_EQ(FindWidget<QListView>(*window_, "LB_List")->model()->rowCount(), before + 1);
    EXPECT_EQ(window_->document().item(before), Sjis("しりとり"));
    EXPECT_EQ(FindWidget<ClickableLabel>(*window_, "L_count")->text(), QString::number(before + 1));
    EXPECT_TRUE(window_->windowTitle().endsWith(" *")) << window_->windowTitle().toStdString();
  }

  QString Title() const { return window_->windowTitle(); }
  const Lines& Items() const { return window_->document().items(); }

  TempFolder folder_;
  HookedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

// Typed text that is no word: refused with the one message, nothing added,
// nothing marked.
struct TypedCase {
  const char* name;
  QString text;
  QString message;
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c) { return os << c.name; }

class RefusedTypingTest : public HostileWindowTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(RefusedTypingTest, RefusesAndKeepsTheList) {
  Show();
  FindWidget<QLineEdit>(*window_, "E_Input")->clear();
  QInputMethodEvent commit;
  commit.setCommitString(GetParam().text);
  QApplication::sendEvent(FindWidget<QLineEdit>(*window_, "E_Input"), &commit);
  QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(FindWidget<ClickableLabel>(*window_, "L_Exist")->text(), GetParam().message);
  EXPECT_EQ(Title(), "コトツナ");
  ExpectStillWorking();
}

QString Repeated(const QString& unit, int times) {
  QString out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTypingTest,
    ::testing::Values(
        TypedCase{"Emoji", QString::fromUtf8("あ\xF0\x9F\x98\x80い"), QString::fromUtf8("「?」は使えない文字です")},
        TypedCase{"OutsideTheCodePage", QString::fromUtf8("あéい"), QString::fromUtf8("「?」は使えない文字です")},
        TypedCase{"LoneSurrogate", QString::fromUtf8("ああ") + QChar(0xD800) + QString::fromUtf8("い"),
                  QString::fromUtf8("「?」は使えない文字です")},
        TypedCase{"Nul", QString::fromUtf8("ああ") + QChar(0) + QChar(0) + QString::fromUtf8("い"),
                  QString::fromUtf8("「0x00」は使えない文字です")},
        TypedCase{"Tab", QString::fromUtf8("ああ\tいい"), QString::fromUtf8("「0x09」は使えない文字です")},
        TypedCase{"Newline", QString::fromUtf8("ああ\nいい"), QString::fromUtf8("「0x0A」は使えない文字です")},
        TypedCase{"LongWithOneKatakana", Repeated(QString::fromUtf8("あ"), 30'000) + QString::fromUtf8("ア"),
                  QString::fromUtf8("「ア」は使えない文字です（ルール「カタカナとひらがなを区別しない」で使えます）")}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed word has no upper length of its own: a very long one (30000
// kana, near what a line edit holds) is added, shown, and refused the
// second time as a duplicate.
TEST_F(HostileWindowTest, VeryLongTypedWordIsAddedOnceAndShown) {
  Show();
  const QString word = Repeated(QString::fromUtf8("あい"), 15'000);
  for (int attempt = 0; attempt < 2; ++attempt) {
    FindWidget<QLineEdit>(*window_, "E_Input")->clear();
    QInputMethodEvent commit;
    commit.setCommitString(word);
    QApplication::sendEvent(FindWidget<QLineEdit>(*window_, "E_Input"), &commit);
    QTest::mouseClick(FindWidget<QPushButton>(*window_, "Button1"), Qt::LeftButton);
  }
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_TRUE(Items()[0] == Utf8ToShiftJis(word.toStdString()));
  EXPECT_EQ(Items()[0].size(), 60'000u);
  const long long paint_ms = Paint();
  std::cout << "[ timing   ] typed word of 30000 kana: first paint " << paint_ms << " ms" << std::endl;
  EXPECT_EQ(Title(), "コトツナ *");
}

// Large and binary files that open as lists.
struct LargeCase {
  const char* name;
  const char* file;
  std::function<std::string(const std::string& path)> make;  // writes it, returns its bytes
};

std::ostream& operator<<(std::ostream& os, const LargeCase& c) { return os << c.name; }

class OpenLargeFileTest : public HostileWindowTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(OpenLargeFileTest, OpensShowsAndKeepsWorking) {
  const LargeCase& c = GetParam();
  const std::string path = folder_.In(c.file);
  const std::string bytes = c.make(path);
  ASSERT_FALSE(bytes.empty());
  const ExpectedList expected = Expect(bytes);
  Show();

  const long long open_ms = Open(path);
  const long long paint_ms = Paint();
  std::cout << "[ timing   ] " << c.name << ": " << bytes.size() << " bytes, " << expected.lines << " lines: open "
            << open_ms << " ms, first paint " << paint_ms << " ms" << std::endl;
  RecordProperty("open_ms", static_cast<int>(open_ms));

  EXPECT_TRUE(dialogs_.errors.empty());
  ASSERT_EQ(Items().size(), expected.lines);
  std::string joined;
  for (const std::string& item : Items()) joined += item;
  EXPECT_TRUE(joined == expected.text_without_line_ends) << "the list differs from the file's lines";
  EXPECT_EQ(Title(), QString("コトツナ　- ") + c.file);
  EXPECT_EQ(FindWidget<ClickableLabel>(*window_, "L_count")->text(), QString::number(expected.lines));

  // A search on it ends with a guard message or an outcome, never a crash.
  FindWidget<QPushButton>(*window_, "SB1")->click();
  AwaitRun(*window_);
  EXPECT_FALSE(FindWidget<ClickableLabel>(*window_, "L_Result")->text().isEmpty());
  EXPECT_TRUE(FindWidget<QPushButton>(*window_, "SB1")->isEnabled());

  ExpectStillWorking();
}

std::string WriteAndReturn(const std::string& path, const std::string& bytes) {
  return WriteBytes(path, bytes) ? bytes : std::string();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenLargeFileTest,
    ::testing::Values(
        LargeCase{"HundredMegabytes", "huge.txt",
                  [](const std::string& path) {
                    return WriteKanaLines(path, (100u << 20) / 16, 7) ? ReadBytes(path) : std::string();
                  }},
        LargeCase{"OneTenMegabyteLine", "long-line.txt",
                  [](const std::string& path) { return WriteAndReturn(path, KanaRun((10u << 20) / 2, 0)); }},
        LargeCase{
            "HundredThousandLines", "many.txt",
            [](const std::string& path) { return WriteKanaLines(path, 100'000, 2) ? ReadBytes(path) : std::string(); }},
        LargeCase{"RandomBytesWithoutNul", "random.bin",
                  [](const std::string& path) { return WriteAndReturn(path, RandomBytes(4u << 20, false, 7)); }},
        LargeCase{"RandomBytesWithNul", "random-nul.bin",
                  [](const std::string& path) {
                    // The first NUL comes late enough to leave a list behind.
                    std::string bytes = RandomBytes(4u << 20, false, 8);
                    bytes[100'000] = '\0';
                    bytes[3'000'000] = '\0';
                    return WriteAndReturn(path, bytes);
                  }},
        // Few enough lines for a search to run over random words.
        LargeCase{"SearchableRandomBytes", "random-small.bin",
                  [](const std::string& path) { return WriteAndReturn(path, RandomBytes(64u << 10, false, 9)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that cannot be read once the open dialog has answered. The list, its
// file name and its unsaved mark stay as they were.
struct FailingOpen {
  const char* name;
  // Makes the target before the dialog; returns false if it cannot.
  std::function<bool(const std::string& path)> before;
  // Runs between the dialog's answer and the read.
  std::function<void(const std::string& path)> after_answer;
  ReadFailure reason;  // the sentence the error box gives after the name
};

std::ostream& operator<<(std::ostream& os, const FailingOpen& c) { return os << c.name; }

class FailingOpenTest : public HostileWindowTest, public ::testing::WithParamInterface<FailingOpen> {};

TEST_P(FailingOpenTest, ShowsTheErrorAndKeepsTheList) {
  const FailingOpen& c = GetParam();
  const std::string good = folder_.In("good.txt");
  ASSERT_TRUE(WriteBytes(good, Sjis("りす\r\nすずめ\r\n")));
  const std::string target = folder_.In("target.txt");
  ASSERT_TRUE(c.before(target));
  Show();
  Open(good);
  Add("めだか");
  ASSERT_EQ(Title(), "コトツナ　- good.txt *");

  dialogs_.after_open_answer = [&] { c.after_answer(target); };
  dialogs_.ExpectPrompt(SaveAnswer::kNo);
  dialogs_.ExpectOpen(Q(target));
  dialogs_.ExpectError();
  {
    WithoutFileOverride as_a_user;
    FindWidget<QAction>(*window_, "N5")->trigger();
    AwaitFileWork();
  }
  dialogs_.after_open_answer = nullptr;

  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "ファイル " + Q(target) + " は開けません。" + Reason(c.reason));
  const Lines words = {Sjis("りす"), Sjis("すずめ"), Sjis("めだか")};
  EXPECT_EQ(Items(), words);
  EXPECT_EQ(FindWidget<ClickableLabel>(*window_, "L_count")->text(), "3");
  EXPECT_EQ(Title(), "コトツナ　- good.txt *");
  EXPECT_EQ(window_->document().file_name(), good);
  EXPECT_TRUE(window_->document().modified());

  ExpectStillWorking();
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(good), JoinLinesCrLf(Items()));
  EXPECT_EQ(Title(), "コトツナ　- good.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingOpenTest,
    ::testing::Values(
        FailingOpen{"Vanishes", [](const std::string& path) { return WriteBytes(path, Sjis("かめ\r\n")); },
                    [](const std::string& path) { fs::remove(path); }, ReadFailure::kCannotOpen},
        FailingOpen{"LosesItsReadRight", [](const std::string& path) { return WriteBytes(path, Sjis("かめ\r\n")); },
                    [](const std::string& path) { ::chmod(path.c_str(), 0200); }, ReadFailure::kCannotOpen},
        FailingOpen{"BecomesAFolder", [](const std::string& path) { return WriteBytes(path, Sjis("かめ\r\n")); },
                    [](const std::string& path) {
                      fs::remove(path);
                      fs::create_directory(path);
                    },
                    ReadFailure::kIsFolder},
        FailingOpen{"FolderChosen", [](const std::string& path) { return fs::create_directory(path); },
                    [](const std::string&) {}, ReadFailure::kIsFolder},
        FailingOpen{"PipeChosen", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; },
                    [](const std::string&) {}, ReadFailure::kNotRegularFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Saves onto targets that fail. The old file keeps every byte, the list and
// its mark stay, a close that asked to save stays open, and saving elsewhere
// still works.
enum class Target { kReadOnlyFolder, kFullDisk };

struct FailingSave {
  const char* name;
  Target target;
};

std::ostream& operator<<(std::ostream& os, const FailingSave& c) { return os << c.name; }

class FailingSaveTest : public HostileWindowTest, public ::testing::WithParamInterface<FailingSave> {
 protected:
  void TearDown() override {
    HostileWindowTest::TearDown();
    mount_.reset();
  }

  // Makes the folder that will refuse the save, with `old_bytes` in
  // list.txt in it; returns its path, or empty after a skip.
  std::string Prepare(const std::string& old_bytes) {
    const std::string folder = folder_.In("target");
    switch (GetParam().target) {
      case Target::kReadOnlyFolder:
      case Target::kFullDisk:
        mount_ = std::make_unique<TmpfsMount>(folder, GetParam().target == Target::kFullDisk ? 64 << 10 : 1 << 20);
        if (!mount_->ok()) return {};
        break;
    }
    EXPECT_TRUE(WriteBytes(folder + "/list.txt", old_bytes));
    return folder;
  }

  // Makes the folder refuse the save, after the window has read the old file.
  void Refuse() {
    switch (GetParam().target) {
      case Target::kReadOnlyFolder:
        ASSERT_TRUE(mount_->RemountReadOnly()) << mount_->error();
        break;
      case Target::kFullDisk:
        ASSERT_TRUE(mount_->Fill("filler"));
        break;
    }
  }

  std::unique_ptr<TmpfsMount> mount_;
};

TEST_P(FailingSaveTest, KeepsTheOldFileAndTheWords) {
  const std::string old_bytes = Sjis("りす\r\nすずめ\r\n");
  const std::string folder = Prepare(old_bytes);
  if (folder.empty()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount_->error() << ")";
  const std::string path = folder + "/list.txt";
  const std::vector<std::string> names_before = {"list.txt"};
  Show();
  Open(path);
  for (const char* word : {"めだか", "かめ", "めだま", "まくら", "らっこ", "こあら", "らいおん"}) Add(word);
  const Lines words = Items();
  ASSERT_EQ(words.size(), 9u);
  ASSERT_NO_FATAL_FAILURE(Refuse());

  WithoutFileOverride as_a_user;

  // Save onto the file.
  dialogs_.ExpectError();
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "ファイル " + Q(path) + " を作成できません。");

  // Save As to a new name beside it.
  dialogs_.ExpectSave(Q(folder + "/other.txt"));
  dialogs_.ExpectError();
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();

  // Closing, Yes: the save fails, so the window stays open.
  dialogs_.ExpectPrompt(SaveAnswer::kYes);
  dialogs_.ExpectError();
  EXPECT_FALSE(window_->close());
  AwaitFileWork();
  EXPECT_TRUE(window_->isVisible());

  EXPECT_EQ(dialogs_.errors.size(), 3u);
  EXPECT_TRUE(ReadBytes(path) == old_bytes) << "the old file changed";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != "filler") names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, names_before) << "a failed save left a file behind";
  EXPECT_EQ(Items(), words);
  EXPECT_EQ(Title(), "コトツナ　- list.txt *");
  EXPECT_EQ(window_->document().file_name(), path);

  // Somewhere else the words are saved whole.
  const std::string elsewhere = folder_.In("elsewhere.txt");
  dialogs_.ExpectSave(Q(elsewhere));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(ReadBytes(elsewhere), JoinLinesCrLf(words));
  EXPECT_EQ(Title(), "コトツナ　- elsewhere.txt");
  ExpectStillWorking();
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingSaveTest,
                         ::testing::Values(FailingSave{"ReadOnlyFolder", Target::kReadOnlyFolder},
                                           FailingSave{"FullDisk", Target::kFullDisk}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list's file in a folder the user may not write in: Save writes the file
// in place, while a new name there still cannot be made.
TEST_F(HostileWindowTest, ListInAFolderWithoutWriteRightIsSavedInPlace) {
  const std::string folder = folder_.In("locked");
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string path = folder + "/list.txt";
  ASSERT_TRUE(WriteBytes(path, Sjis("りす\r\n")));
  Show();
  Open(path);
  Add("すずめ");
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  {
    WithoutFileOverride as_a_user;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0) {
      ::chmod(folder.c_str(), 0755);
      GTEST_SKIP() << "the folder stays writable here: the file override could not be dropped";
    }
    FindWidget<QAction>(*window_, "Save1")->trigger();
    AwaitFileWork();
    EXPECT_EQ(ReadBytes(path), Sjis("りす\r\nすずめ\r\n"));
    EXPECT_EQ(Title(), "コトツナ　- list.txt");

    const std::string other = folder + "/other.txt";
    dialogs_.ExpectSave(Q(other));
    dialogs_.ExpectError();
    FindWidget<QAction>(*window_, "SaveAs1")->trigger();
    AwaitFileWork();
    EXPECT_EQ(dialogs_.errors, std::vector<QString>{"ファイル " + Q(other) + " を作成できません。"});
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"list.txt"});
  }
  ::chmod(folder.c_str(), 0755);
}

}  // namespace
}  // namespace kototsuna::reliability
