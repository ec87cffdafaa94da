// The window on the desktop: a file named on the command line, dropped
// files, the recent files, Qt's Japanese dialogs and Qt's own settings file.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QTranslator>

#include "ui/desktop_setup.h"
#include "ui/recent_files.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Adds to the window fixture what a desktop does from outside: a drag and drop made of hand-sent
// events, and a reading of the recent files menu as the user sees it.
class DesktopTest : public WindowTest {
 protected:
  QString Q(const std::string& path) const { return QString::fromStdString(path); }

  // Drags `path` over the window and drops it, as a file manager would.
  // True when the window took the drop.
  bool Drop(const std::string& path) {
    // Both events below keep only a pointer to this data, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Q(path))});
    const QPoint at = FindWidget<QListView>(*window_, "LB_List")->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    // A refused enter ends the drag here, as no drop follows one on a real desktop; the caller
    // sees false.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    // The window opens the file once the drop is over.
    QCoreApplication::processEvents();
    // Comes after processEvents, which lets the opening start: waiting earlier could find no file
    // work running and return at once.
    AwaitFileWork();
    return drop.isAccepted();
  }

  // Captions come back raw, with the & of their shortcut digit, so comparisons have to include it.
  QStringList RecentMenu() const {
    QStringList captions;
    for (const QAction* item : FindWidget<QMenu>(*window_, "RecentFiles1")->actions()) captions << item->text();
    return captions;
  }
};

// The two files differ in words and in encoding, list.txt in Shift_JIS and mine.txt in UTF-8, so
// the checks tell which one was read and how. Items are Shift_JIS in either case.
TEST_F(DesktopTest, FileFromTheCommandLineIsOpenedInsteadOfListTxt) {
  WriteBytes(PathIn("list.txt"), Sjis("かめ\r\n"));
  WriteBytes(PathIn("mine.txt"), "りす\r\nすずめ\r\n");
  MainWindowSetup setup;
  setup.start_file = PathIn("mine.txt");
  Show(std::move(setup));
  EXPECT_EQ(Items(), SjisLines({"りす", "すずめ"}));
  EXPECT_EQ(window_->document().file_name(), PathIn("mine.txt"));
  EXPECT_EQ(window_->document().format().encoding, TextEncoding::kUtf8);
  EXPECT_EQ(Title(), "コトツナ　- mine.txt");
  EXPECT_EQ(Count(), "2");
  // Save writes it back where it came from, in its encoding.
  Add("めだか");
  FindWidget<QAction>(*window_, "Save1")->trigger();
  AwaitFileWork();
  // The added word must come out in UTF-8 with a CRLF ending, like the lines read; a save in
  // Shift_JIS would give other bytes.
  EXPECT_EQ(ReadBytes(PathIn("mine.txt")), "りす\r\nすずめ\r\nめだか\r\n");
}

TEST_F(DesktopTest, MissingFileFromTheCommandLineShowsTheErrorAndAnEmptyList) {
  WriteBytes(PathIn("list.txt"), Sjis("かめ\r\n"));
  MainWindowSetup setup;
  setup.start_file = PathIn("missing.txt");
  // Announced before Show, because the start file is read, and its error raised, while the window
  // is being shown.
  dialogs_.ExpectError();
  Show(std::move(setup));
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0],
            "ファイル " + Q(PathIn("missing.txt")) + " は開けません。" + Reason(ReadFailure::kCannotOpen));
  // list.txt exists and holds a word, so an empty list proves that the window did not fall back on
  // it.
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(Title(), "コトツナ");
}

// A case without an `answer` expects no question at all: the test then queues no prompt and
// requires a count of 0.
struct DropCase {
  const char* name;
  bool marked;                       // the list has unsaved words
  std::optional<SaveAnswer> answer;  // the prompt's answer, when it asks
  bool opened;
};

class DropTest : public DesktopTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, DroppedFileOpensThroughTheUnsavedChangesQuestion) {
  const DropCase& c = GetParam();
  WriteBytes(PathIn("list.txt"), Sjis("りす\r\n"));
  WriteBytes(PathIn("dropped.txt"), Sjis("かめ\r\nめだか\r\n"));
  Show();
  if (c.marked) Add("すずめ");
  // Taken after the unsaved word is added, so the cancelled case also checks that this word
  // survives.
  const Lines before = Items();
  if (c.answer) dialogs_.ExpectPrompt(*c.answer);
  // True in the cancelled case too: the drop itself is accepted, and the question about unsaved
  // words is answered afterwards.
  EXPECT_TRUE(Drop(PathIn("dropped.txt")));
  EXPECT_EQ(dialogs_.prompts, c.answer ? 1 : 0);
  if (c.opened) {
    EXPECT_EQ(Items(), SjisLines({"かめ", "めだか"}));
    EXPECT_EQ(Title(), "コトツナ　- dropped.txt");
  } else {
    EXPECT_EQ(Items(), before);
    EXPECT_EQ(Title(), "コトツナ *");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DropTest,
                         ::testing::Values(DropCase{"Unmarked", false, std::nullopt, true},
                                           DropCase{"MarkedNo", true, SaveAnswer::kNo, true},
                                           DropCase{"MarkedCancel", true, SaveAnswer::kCancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, DropOfSomethingThatIsNotAFileIsRefused) {
  Show();
  QMimeData data;
  data.setText(QStringLiteral("りす"));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(DesktopTest, RecentFilesAreKeptPerUserNewestFirstUpToEight) {
  QTemporaryDir state;
  ASSERT_TRUE(state.isValid());
  // The variable is needed only while DefaultPath works out the path; the windows below get the
  // result through their setup.
  qputenv("XDG_STATE_HOME", state.path().toUtf8());
  const QString store = RecentFiles::DefaultPath();
  qunsetenv("XDG_STATE_HOME");
  EXPECT_EQ(store, state.path() + "/kototsuna/recent-files");

  MainWindowSetup setup;
  setup.recent_files_path = store;
  // Passed without std::move, since the second window below starts from the same setup.
  Show(setup);
  EXPECT_FALSE(FindWidget<QMenu>(*window_, "RecentFiles1")->isEnabled());
  for (int i = 1; i <= 10; ++i) {
    // The joined string is a temporary that lives to the end of the full expression, so its
    // c_str() stays valid for the call.
    const std::string name = PathIn(("list" + std::to_string(i) + ".txt").c_str());
    WriteBytes(name, Sjis("りす\r\n"));
    window_->openListFile(name);
    // Waiting inside the loop keeps the openings one after another, which fixes the order of the
    // menu.
    AwaitFileWork();
  }
  // Opened again, a file moves to the top instead of appearing twice.
  window_->openListFile(PathIn("list5.txt"));
  AwaitFileWork();
  QStringList expected;
  // After ten openings the menu holds 10 down to 3, with 1 and 2 pushed out by the limit of eight.
  // Opening 5 again moves it to the front and leaves the others in order. The captions number
  // themselves from the list's size so far: the first is "&1 " and the path of list5.txt.
  for (int i : {5, 10, 9, 8, 7, 6, 4, 3})
    expected << QStringLiteral("&%1 %2list%3.txt").arg(expected.size() + 1).arg(Q(Dir())).arg(i);
  EXPECT_EQ(RecentMenu(), expected);
  EXPECT_TRUE(QFileInfo::exists(store));

  // Another window of the same user sees them, and an item opens its file.
  window_.reset();
  Show(setup);
  EXPECT_EQ(RecentMenu(), expected);
  // Index 2 is the third entry, list9.txt, after list5 and list10.
  FindWidget<QMenu>(*window_, "RecentFiles1")->actions().at(2)->trigger();
  AwaitFileWork();
  EXPECT_EQ(window_->document().file_name(), PathIn("list9.txt"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(RecentMenu().at(0).endsWith("list9.txt"));

  // A saved list is a recent file too; one that is gone leaves the menu.
  Add("すずめ");
  dialogs_.ExpectSave(Q(PathIn("saved.txt")));
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  EXPECT_EQ(RecentMenu().at(0), "&1 " + Q(PathIn("saved.txt")));
  // list10.txt is still in the menu at this point: list9 and then saved.txt went to the front,
  // which makes it the fourth entry and pushes list3 out. The failed opening is therefore what
  // removes it.
  ASSERT_TRUE(QFile::remove(Q(PathIn("list10.txt"))));
  dialogs_.ExpectError();
  window_->openListFile(PathIn("list10.txt"));
  AwaitFileWork();
  for (const QString& caption : RecentMenu()) EXPECT_FALSE(caption.endsWith("list10.txt")) << caption.toStdString();
}

// The list lies in a subfolder, so a dialog starting from the window's own folder would not match.
TEST_F(DesktopTest, SaveAsStartsFromTheListsFolderAndName) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
  WriteBytes(PathIn("sub/mine.txt"), Sjis("りす\r\n"));
  Show();
  dialogs_.ExpectOpen(Q(PathIn("sub/mine.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  dialogs_.ExpectSave();
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  // The scripted dialogs record every request in order: 0 is the Open, 1 the Save As. What matters
  // here is what the second was offered.
  ASSERT_EQ(dialogs_.file_dialogs.size(), 2u);
  EXPECT_EQ(dialogs_.file_dialogs[0].filters,
            QStringList({"テキストファイル (*.txt)|*.txt", "すべてのファイル (*)|*"}));
  EXPECT_EQ(dialogs_.file_dialogs[1].initial_folder, Q(PathIn("sub")));
  EXPECT_EQ(dialogs_.file_dialogs[1].file_name, Q(PathIn("sub/mine.txt")));
}

TEST(QtSetupTest, QtSpeaksJapaneseWhateverTheLocale) {
  // Establishes that the text is untranslated beforehand, so the change below can only come from
  // the translator just installed.
  ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  QTranslator* japanese = InstallQtJapanese(*QCoreApplication::instance());
  ASSERT_NE(japanese, nullptr) << "qtbase_ja.qm is missing (qt6-translations-l10n)";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "キャンセル");
  // The application object is shared by the tests of this process; a translator left installed
  // would keep them in Japanese.
  QCoreApplication::removeTranslator(japanese);
  delete japanese;
}

// Qt's own file dialog keeps its history in QtProject.conf when it closes;
// with the program's setup that file lands in a private temporary folder.
TEST(QtSetupTest, FileDialogStateStaysOutOfTheUsersConfiguration) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  // Set before QtStateKeptAway is made, so this folder plays the user's configuration, the place
  // that must stay untouched.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QString kept_away;
  {
    QtStateKeptAway qt_state;
    // Copied out because the folder is checked again after qt_state is destroyed.
    kept_away = qt_state.folder();
    FileDialogSettings settings{
        QStringLiteral("開く"), {QString::fromUtf8(kTextFilesFilter)}, {}, {}, config.path(), {}};
    QTimer::singleShot(0, [] {
      // Runs inside the dialog's own loop. The real dialog is not handed to the test, so it is
      // looked up among the visible top-level widgets and rejected; otherwise ChooseOpenFile would
      // not return.
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible())
          dialog->reject();
      }
    });
    QtDialogs dialogs;
    EXPECT_FALSE(dialogs.ChooseOpenFile(nullptr, settings));
    EXPECT_TRUE(QFileInfo::exists(kept_away + "/QtProject.conf")) << "the dialog saved no state: nothing was checked";
  }
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(QFileInfo::exists(config.path() + "/QtProject.conf"));
  // Leaving the block destroyed qt_state, which must take its temporary folder with it.
  EXPECT_FALSE(QFileInfo::exists(kept_away));
}

}  // namespace
}  // namespace kototsuna::testing
