// The window's keys: the file commands, starting and stopping a search, and
// the menu items that carry the search buttons' keys.
#include <QAction>
#include <QMenu>

#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Each word ends with the kana the next one starts with: りす→すずめ→めだか→かめ. Nothing ends in り, so りす
// can only come first, and that order is the single chain of four. The expected "4" and "1" in the
// search tests follow from this.
const char* const kWorkedExample = "りす\r\nすずめ\r\nめだか\r\nかめ\r\n";

// Base for the key tests: it shows the window with a known list and sends keys the way a user
// would, waiting for the effect before a test checks it.
class KeyboardTest : public WindowTest {
 protected:
  // The list file has to exist before Show, which loads it. `on_poll` is kept as a pointer, so a
  // test can set, swap or clear the function after the window is up; the function must outlive the
  // polls.
  void ShowWithList(std::function<void()>* on_poll = nullptr) {
    WriteBytes(PathIn("list.txt"), Sjis(kWorkedExample));
    MainWindowSetup setup;
    // The hook has to run at least once even in a search of four words, or the tests that act in
    // the middle of a run would never get their turn.
    setup.poll_check_every = 1;
    if (on_poll != nullptr) {
      setup.poll_hook = [on_poll] {
        // Calling an empty std::function throws, and tests leave it empty before and after the run
        // they want to watch.
        if (*on_poll) (*on_poll)();
      };
    }
    Show(std::move(setup));
  }

  // Presses a key where the user types: the focused control, else the window.
  void Press(QKeyCombination key) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_.get();
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    // Waits after keys that start no search too, so the same helper serves Enter, Esc and the file
    // keys.
    AwaitRun();
  }

  QString Outcome() const { return FindWidget<ClickableLabel>(*window_, "L_Result")->text(); }
};

// `name` becomes the last part of the test's name, so it must be unique in the suite and hold only
// letters, digits or underscores.
struct SearchKey {
  const char* name;
  QKeyCombination key;
};

class SearchKeyTest : public KeyboardTest, public ::testing::WithParamInterface<SearchKey> {};

TEST_P(SearchKeyTest, StartsTheSearch) {
  ShowWithList();
  // Press sends the key to the focused control. The input box is the hard case, because there a
  // plain Enter adds a word.
  ASSERT_EQ(QApplication::focusWidget(), FindWidget<QLineEdit>(*window_, "E_Input"));
  Press(GetParam().key);
  EXPECT_TRUE(Outcome().startsWith("最長4連続の組合せが1パターン見つかりました")) << Outcome().toStdString();
  EXPECT_EQ(AllLines(window_->results().lines()), SjisLines({"りす→すずめ→めだか→かめ"}));
  EXPECT_TRUE(Items().size() == 4u) << "the key added a word instead";
}

// Qt has separate codes for the main Return key and the keypad's Enter, so each needs its own
// case.
INSTANTIATE_TEST_SUITE_P(Keys, SearchKeyTest,
                         ::testing::Values(SearchKey{"F5", QKeyCombination(Qt::Key_F5)},
                                           SearchKey{"CtrlReturn", Qt::CTRL | Qt::Key_Return},
                                           SearchKey{"CtrlEnter", Qt::CTRL | Qt::Key_Enter}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, PlainEnterStillAddsTheTypedWord) {
  ShowWithList();
  Type(FindWidget<QLineEdit>(*window_, "E_Input"), "かもめ");
  Press(QKeyCombination(Qt::Key_Return));
  EXPECT_EQ(Items().back(), Sjis("かもめ"));
  // An empty result label shows that no search was started.
  EXPECT_TRUE(Outcome().isEmpty());
}

TEST_F(KeyboardTest, EscapeStopsARunningSearchAndTheMenuFollowsTheButtons) {
  std::function<void()> on_poll;
  ShowWithList(&on_poll);
  EXPECT_TRUE(FindWidget<QAction>(*window_, "SearchRun1")->isEnabled());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "SearchStop1")->isVisible());

  // The hook can run at many polls; the flag lets only the first one check the menu and press Esc.
  bool seen_during_run = false;
  on_poll = [&] {
    if (seen_during_run) return;
    seen_during_run = true;
    EXPECT_FALSE(FindWidget<QAction>(*window_, "SearchRun1")->isEnabled());
    EXPECT_TRUE(FindWidget<QAction>(*window_, "SearchStop1")->isVisible());
    EXPECT_TRUE(FindWidget<QAction>(*window_, "SearchStop1")->isEnabled());
    EXPECT_TRUE(FindWidget<QAction>(*window_, "Search1")->isEnabled());
    // keyClick delivers the key before it returns, so the stop request can be checked on the next
    // line, while the search is still unfinished.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(window_->stopRequested());
  };
  Press(QKeyCombination(Qt::Key_F5));
  // Without this check the expectations inside the hook would pass unnoticed if it never ran.
  EXPECT_TRUE(seen_during_run);
  EXPECT_EQ(Outcome(), "検索を中止しました");
  EXPECT_TRUE(FindWidget<QAction>(*window_, "SearchRun1")->isEnabled());
  EXPECT_FALSE(FindWidget<QAction>(*window_, "SearchStop1")->isVisible());

  // Outside a run Esc does nothing at all.
  on_poll = nullptr;
  // The label keeps the text of the stopped run, so an unchanged text and no running search
  // together show that Esc had no effect.
  Press(QKeyCombination(Qt::Key_Escape));
  EXPECT_FALSE(window_->searching());
  EXPECT_EQ(Outcome(), "検索を中止しました");
}

TEST_F(KeyboardTest, SearchMenuItemsRunTheirCommands) {
  std::function<void()> on_poll;
  ShowWithList(&on_poll);
  QStringList items;
  // actions() returns invisible items as well, so the stop item is listed before any run. The
  // empty string is the separator.
  for (const QAction* action : FindWidget<QAction>(*window_, "Search1")->menu()->actions()) items << action->text();
  EXPECT_EQ(items, QStringList({"検索実行", "中止", "", "ルール"}));
  on_poll = [&] {
    on_poll = nullptr;
    FindWidget<QAction>(*window_, "SearchStop1")->trigger();
  };
  FindWidget<QAction>(*window_, "SearchRun1")->trigger();
  AwaitRun();
  EXPECT_EQ(Outcome(), "検索を中止しました");
}

struct FileKey {
  const char* name;
  QKeyCombination key;
  ScriptedDialogs::Kind dialog;
  const char* title;
};

class FileKeyTest : public KeyboardTest, public ::testing::WithParamInterface<FileKey> {};

TEST_P(FileKeyTest, OpensItsDialog) {
  const FileKey& c = GetParam();
  ShowWithList();
  // The dialog opens while Press is still running, so its answer must be queued beforehand.
  if (c.dialog == ScriptedDialogs::Kind::kOpen) {
    dialogs_.ExpectOpen();
  } else {
    dialogs_.ExpectSave();
  }
  Press(c.key);
  ASSERT_EQ(dialogs_.file_dialogs.size(), 1u);
  EXPECT_EQ(dialogs_.file_dialogs[0].title, QString::fromUtf8(c.title));
}

// The titles are compared exactly: after the bracket the Open title has a full-width space, the
// Save titles a plain one.
INSTANTIATE_TEST_SUITE_P(Keys, FileKeyTest,
                         ::testing::Values(FileKey{"CtrlO", Qt::CTRL | Qt::Key_O, ScriptedDialogs::Kind::kOpen,
                                                   "【Open】　単語リスト をファイルから開きます"},
                                           // The start-up list has no file yet: Save asks for one.
                                           FileKey{"CtrlS", Qt::CTRL | Qt::Key_S, ScriptedDialogs::Kind::kSave,
                                                   "【Save】 単語リスト をファイルに保存します"},
                                           FileKey{"CtrlShiftS", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
                                                   ScriptedDialogs::Kind::kSave,
                                                   "【Save】 単語リスト をファイルに保存します"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, CtrlQAsksAboutChangesThenCloses) {
  ShowWithList();
  Add("かもめ");
  // Cancel must keep the window open with the change still unsaved, which is why the second Ctrl+Q
  // asks again and the count ends at 2.
  dialogs_.ExpectPrompt(SaveAnswer::kCancel);
  Press(Qt::CTRL | Qt::Key_Q);
  EXPECT_TRUE(window_->isVisible());
  dialogs_.ExpectPrompt(SaveAnswer::kNo);
  Press(Qt::CTRL | Qt::Key_Q);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(dialogs_.prompts, 2);
}

TEST_F(KeyboardTest, EveryButtonLooksDifferentWhenDisabled) {
  ShowWithList();
  // findChildren searches all levels and includes hidden buttons, so those that appear only during
  // a run are checked too.
  for (const QPushButton* button : window_->findChildren<QPushButton*>()) {
    const QPalette& palette = button->palette();
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText),
              palette.color(QPalette::Active, QPalette::ButtonText))
        << button->objectName().toStdString();
  }
  const QColor disabled =
      FindWidget<QPushButton>(*window_, "SB1")->palette().color(QPalette::Disabled, QPalette::ButtonText);
  // Saturation 0 means equal red, green and blue parts; the active caption's pure red has the full
  // 255.
  EXPECT_EQ(disabled.saturation(), 0) << "the disabled caption is grey";
  EXPECT_EQ(FindWidget<QPushButton>(*window_, "SB1")->palette().color(QPalette::Active, QPalette::ButtonText),
            QColor(Qt::red));
}

}  // namespace
}  // namespace kototsuna::testing
